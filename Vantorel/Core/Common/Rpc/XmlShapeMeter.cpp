/*
 * Counts the nodes, elements, largest attribute count and greatest depth of XML-like text, and its
 * "%XX" escapes, from bytes fed in pieces, keeping only a small state between them. Feed sends
 * each byte through StepEscapes and, until measuring stops, through Step, where place_ says which
 * piece of markup the byte is in. TellMarkup sorts out what follows "<", and EndStartTag adds a
 * start tag's attributes and depth once the tag ends. SkipPlainBytes lets Feed jump over runs that
 * cannot change the place or a reference check. Finish must follow the last Feed: it judges
 * whatever is still open and stops the meter, so later bytes leave the shape unchanged.
 */
#include "Vantorel/Core/Common/Rpc/XmlShapeMeter.h"

#include <algorithm>
#include <cstring>

namespace Vantorel::Core::Common::Rpc
{
    namespace
    {
        // The highest Unicode code point: a reference above it is broken, and digit values are
        // clamped one past it.
        constexpr std::uint32_t LastCharacter = 0x10FFFF;

        bool IsBlank(char character)
        {
            // Only these four bytes are blank, and a run of them between markup makes no text
            // node.
            return character == ' ' || character == '\n' || character == '\r' || character == '\t';
        }

        bool IsDigit(char character)
        {
            return character >= '0' && character <= '9';
        }

        bool IsHexDigit(char character)
        {
            return IsDigit(character) || (character >= 'a' && character <= 'f') || (character >= 'A' && character <= 'F');
        }

        std::uint32_t DigitValue(char digit)
        {
            // Setting bit 0x20 turns 'A'-'F' into 'a'-'f', so 'B' and 'b' both give 11.
            return IsDigit(digit) ? static_cast<std::uint32_t>(digit - '0')
                                  : static_cast<std::uint32_t>((digit | 0x20) - 'a' + 10);
        }

        bool BeginsWith(const char* whole, const std::string& start)
        {
            // True when start is a prefix of whole. TellMarkup passes the literal first, asking
            // whether the bytes seen so far may still grow into it, e.g. "![CD" against
            // "![CDATA[".
            return std::strncmp(whole, start.c_str(), start.size()) == 0 && std::strlen(whole) >= start.size();
        }
    }

    // Walks "&", "#", an optional lowercase "x", digits and ";" one byte at a time. Only a
    // malformed "&#" returns false; a lone "&" or any byte outside a reference is accepted.
    bool XmlShapeMeter::CharacterReferenceCheck::Feed(char character)
    {
        switch (state_)
        {
        case State::Plain:
        case State::Ampersand:
            // A "&" directly after "&" stays in Ampersand, so "&&#65;" is still read as a
            // reference.
            if (state_ == State::Ampersand && character == '#')
                state_ = State::Hash;
            else
                state_ = character == '&' ? State::Ampersand : State::Plain;
            return true;
        case State::Hash:
            // Only a lowercase "x" starts a hexadecimal reference; "&#X41;" returns false at the
            // "X", which is no decimal digit.
            if (character == 'x')
            {
                hexadecimal_ = true;
                state_ = State::HexadecimalStart;
                return true;
            }
            hexadecimal_ = false;
            value_ = DigitValue(character);
            state_ = State::Digits;
            // At least one digit is required: "&#;" and "&#a" return false here.
            return IsDigit(character);
        case State::HexadecimalStart:
            value_ = DigitValue(character);
            state_ = State::Digits;
            return IsHexDigit(character);
        case State::Digits:
            // The clamp keeps value_ at most 0x110000, so value_ * 16 stays well inside 32 bits
            // and a long run such as "&#99999999999;" still ends above LastCharacter.
            if (hexadecimal_ ? IsHexDigit(character) : IsDigit(character))
            {
                // Past the last character it stays there, however many digits follow.
                value_ = std::min<std::uint32_t>(value_ * (hexadecimal_ ? 16 : 10) + DigitValue(character),
                                                 LastCharacter + 1);
                return true;
            }
            state_ = State::Plain;
            // Any other byte ends the reference and must be ";", with a value that is nonzero, at
            // most 0x10FFFF and outside 0xD800-0xDFFF. "&#x41;" (65) passes, while "&#0;",
            // "&#xDC00;" and "&#65 " return false.
            return character == ';' && value_ != 0 && value_ <= LastCharacter && (value_ < 0xD800 || value_ > 0xDFFF);
        }
        return true;
    }

    XmlShapeMeter::XmlShapeMeter(std::size_t maximumNodes, std::size_t maximumDepth, std::size_t maximumAttributes)
        : maximumNodes_(maximumNodes), maximumDepth_(maximumDepth), maximumAttributes_(maximumAttributes)
    {
    }

    std::size_t XmlShapeMeter::SkipPlainBytes(const char* data, std::size_t size)
    {
        // Bytes that change nothing but previous_ and whole "%XX" escapes: none that begins a
        // reference or ends or divides the piece of markup the meter is in.
        if (escapeBytes_ != 0 || !references_.IsPlain())
            return 0;
        // The bytes to stop at, padded with repeats of one of them so that four compares always
        // cover the set. In a start tag "/" is no stop, since Feed sets previous_ from the last
        // skipped byte.
        char stops[4];
        if (place_ == Place::Text)
            std::memcpy(stops, "<&&&", 4);
        else if (place_ == Place::QuotedValue)
            std::memcpy(stops, quote_ == '"' ? "\"&&&" : "'&&&", 4);
        else if (place_ == Place::StartTag)
            std::memcpy(stops, "\"'=>", 4);
        else
            return 0;
        std::size_t index = 0;
        while (index < size)
        {
            const char character = data[index];
            if (character == stops[0] || character == stops[1] || character == stops[2] || character == stops[3])
                break;
            // A "%" whose two digits are not both in this piece ends the skip, so StepEscapes
            // reads it byte by byte and an escape cut between pieces still counts once.
            if (character != '%')
                ++index;
            else if (index + 2 < size && IsHexDigit(data[index + 1]) && IsHexDigit(data[index + 2]))
            {
                ++escapes_;
                index += 3;
            }
            else
                break;
        }
        return index;
    }

    XmlShapeMeter XmlShapeMeter::Measure(const std::string& text, std::size_t maximumNodes, std::size_t maximumDepth,
                                         std::size_t maximumAttributes)
    {
        XmlShapeMeter meter(maximumNodes, maximumDepth, maximumAttributes);
        meter.Feed(text);
        meter.Finish();
        return meter;
    }

    void XmlShapeMeter::Feed(const char* data, std::size_t size)
    {
        for (std::size_t index = 0; index < size; ++index)
        {
            if (const std::size_t plain = SkipPlainBytes(data + index, size - index))
            {
                index += plain;
                // previous_ must be the last skipped byte, so a "/" skipped in a start tag still
                // makes the ">" after it close the tag itself.
                previous_ = data[index - 1];
                if (index == size)
                    break;
            }
            // Escapes are counted even after measuring has stopped, so Escapes() covers the whole
            // text.
            StepEscapes(data[index]);
            if (place_ != Place::Stopped)
                Step(data[index]);
            previous_ = data[index];
        }
    }

    void XmlShapeMeter::Finish()
    {
        switch (place_)
        {
        case Place::Text:
            if (!references_.End())
                Fault(XmlFault::BrokenCharacterReference);
            break;
        case Place::MarkupStart:
            // A lone "<" at the end is a start tag that never closes; "<!" and more is markup to the end.
            if (markupStart_.empty())
            {
                ++shape_.nodes;
                ++shape_.elements;
                // The lone "<" counts as an element whose start tag ends without closing itself,
                // so the depth grows by one.
                EndStartTag(false);
            }
            break;
        case Place::StartTag:
            // An unfinished start tag still adds its attributes and its depth.
            EndStartTag(false);
            break;
        case Place::QuotedValue:
            EndStartTag(false);
            if (!references_.End())
                Fault(XmlFault::BrokenCharacterReference);
            break;
        default:
            break;
        }
        place_ = Place::Stopped;
    }

    bool XmlShapeMeter::GoesOn() const
    {
        // Limits may be reached but not passed: with maximumNodes 10, an eleventh node stops the
        // meter at the next byte read in Between.
        return shape_.nodes <= maximumNodes_ && shape_.depth <= maximumDepth_ &&
               shape_.attributes <= maximumAttributes_ && shape_.fault == XmlFault::None;
    }

    void XmlShapeMeter::Step(char character)
    {
        switch (place_)
        {
        case Place::Between:
            // Limits are checked only here, between pieces of markup, so the piece that passes a
            // limit is still measured whole.
            if (!GoesOn())
                place_ = Place::Stopped;
            else if (character == '<')
            {
                place_ = Place::MarkupStart;
                markupStart_.clear();
            }
            else if (!IsBlank(character))
            {
                // Each text run holding a non-blank byte counts as one node, and its first byte is
                // the first one fed to the reference check.
                ++shape_.nodes;
                place_ = Place::Text;
                references_.Reset();
                if (!references_.Feed(character))
                    Fault(XmlFault::BrokenCharacterReference);
            }
            break;
        case Place::Text:
            if (character == '<')
            {
                // A text run ending inside a reference, such as "&#6<", is broken.
                if (!references_.End())
                    return Fault(XmlFault::BrokenCharacterReference);
                place_ = Place::Between;
                // The "<" is stepped again in Between, which checks the limits before the markup
                // starts.
                Step(character);
            }
            else if (!references_.Feed(character))
                Fault(XmlFault::BrokenCharacterReference);
            break;
        case Place::MarkupStart:
            TellMarkup(character);
            break;
        case Place::ClosingTag:
            // The depth already fell when "</" was read. A "=", quote or "/" means more than a
            // name, e.g. "</a b='1'>".
            if (character == '>')
                place_ = Place::Between;
            else if (character == '=' || character == '"' || character == '\'' || character == '/')
                Fault(XmlFault::ClosingTagWithMoreThanItsName);
            break;
        // Attributes are counted by their "=" signs: <a b="1" c='2'> gives 2, and a "=" inside a
        // quoted value is never seen here.
        case Place::StartTag:
            if (character == '"' || character == '\'')
            {
                quote_ = character;
                references_.Reset();
                place_ = Place::QuotedValue;
            }
            else if (character == '=')
                ++attributes_;
            else if (character == '>')
                EndStartTag(previous_ == '/');
            break;
        case Place::QuotedValue:
            if (character == quote_ ? !references_.End() : !references_.Feed(character))
            {
                // EndStartTag runs before Fault because it sets place_ to Between, which would
                // otherwise undo the stop.
                EndStartTag(false);
                Fault(XmlFault::BrokenCharacterReference);
            }
            else if (character == quote_)
                place_ = Place::StartTag;
            break;
        case Place::ToTerminator:
        {
            const std::size_t length = std::strlen(terminator_);
            // recent_ keeps only the terminator's length of the latest bytes (the last three for
            // "-->"), so a terminator cut between pieces is still found.
            recent_.push_back(character);
            if (recent_.size() > length)
                recent_.erase(0, recent_.size() - length);
            if (recent_ == terminator_)
                place_ = Place::Between;
            break;
        }
        case Place::Stopped:
            break;
        }
    }

    void XmlShapeMeter::TellMarkup(char character)
    {
        if (markupStart_.empty())
        {
            if (character == '/')
            {
                // The depth never goes below 0, so an unmatched "</a>" leaves it at 0.
                depth_ -= depth_ > 0 ? 1 : 0;
                place_ = Place::ClosingTag;
                return;
            }
            // Everything except a closing tag counts as one node and one element, declarations,
            // comments and CDATA included.
            ++shape_.nodes;
            ++shape_.elements;
            if (character == '?')
                return BeginTerminator("?>");
            if (character == '!')
            {
                markupStart_ = "!";
                return;
            }
            place_ = Place::StartTag;
            attributes_ = 0;
            // This byte is the tag's first name byte, or ">" for "<>", so it is stepped as part of
            // the start tag.
            return Step(character);
        }
        markupStart_.push_back(character);
        if (markupStart_ == "!--")
            return BeginTerminator("-->");
        if (markupStart_ == "![CDATA[")
            return BeginTerminator("]]>");
        // While the bytes may still become "!--" or "![CDATA[", the kind stays untold.
        if (BeginsWith("!--", markupStart_) || BeginsWith("![CDATA[", markupStart_))
            return;
        // Other "<!" markup runs to the first ">" after the "!", which may have arrived already.
        BeginTerminator(">");
        // The bytes after "!" are replayed; for "<!->" the kept "->" ends the markup at once.
        const std::string rest = markupStart_.substr(1);
        for (const char each : rest)
        {
            if (place_ == Place::ToTerminator)
                Step(each);
        }
    }

    void XmlShapeMeter::BeginTerminator(const char* terminator)
    {
        terminator_ = terminator;
        recent_.clear();
        place_ = Place::ToTerminator;
    }

    void XmlShapeMeter::EndStartTag(bool closesItself)
    {
        shape_.nodes += attributes_;
        shape_.attributes = std::max(shape_.attributes, attributes_);
        // A self-closing tag reaches one level below the open ones without staying open: in
        // "<a><b/>" depth_ stays 1 while shape_.depth becomes 2.
        if (closesItself)
            shape_.depth = std::max(shape_.depth, depth_ + 1);
        else
            shape_.depth = std::max(shape_.depth, ++depth_);
        attributes_ = 0;
        place_ = Place::Between;
    }

    void XmlShapeMeter::Fault(XmlFault fault)
    {
        // Only the latest fault is kept; once set, GoesOn is false.
        shape_.fault = fault;
        place_ = Place::Stopped;
    }

    void XmlShapeMeter::StepEscapes(char character)
    {
        // "%" then two hexadecimal digits, none overlapping; a "%" always starts a new one.
        if (character == '%')
            escapeBytes_ = 1;
        else if (escapeBytes_ > 0 && IsHexDigit(character))
        {
            // The third byte completes an escape: "%41%4" counts 1, and so does "%%41", since its
            // second "%" starts over.
            if (++escapeBytes_ == 3)
            {
                ++escapes_;
                escapeBytes_ = 0;
            }
        }
        else
            escapeBytes_ = 0;
    }
}
