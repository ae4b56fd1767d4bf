#include "Vantorel/Core/Common/Rpc/MessageBudget.h"

#include "Pal/RuntimeException.h"
#include "Vantorel/Core/Common/Rpc/ControlChannelReader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace Vantorel::Core::Common::Rpc
{
    namespace
    {
        bool IsBlank(char character)
        {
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

        bool StartsAt(const std::string& text, std::size_t at, const char* prefix)
        {
            return text.compare(at, std::char_traits<char>::length(prefix), prefix) == 0;
        }

        // Just past the first terminator at or after from; the end when there is none.
        std::size_t PastNext(const std::string& text, std::size_t from, const char* terminator)
        {
            const std::size_t at = text.find(terminator, from);
            return at == std::string::npos ? text.size() : at + std::char_traits<char>::length(terminator);
        }

        // The first character at or after from before end, or end.
        std::size_t FindBefore(const std::string& text, std::size_t from, std::size_t end, char character)
        {
            if (from >= end)
                return end;
            const void* found = std::memchr(text.data() + from, character, end - from);
            return found == nullptr ? end : static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
        }

        // Whether every "&#" in the value or text from begin to end starts a whole character reference:
        // "&#" and decimal digits, or "&#x" and hexadecimal digits, then ";", to a character that UTF-8
        // can hold. The parser decodes any other "&#" by searching the rest of the value for a ";" and
        // reading back from it. A reference to the character 0 would end the decoded value there (a
        // path "a.txt&#0;.bak" would name "a.txt"), and one to a surrogate would decode to bytes that
        // are no UTF-8.
        bool CharacterReferencesAreWhole(const std::string& text, std::size_t begin, std::size_t end)
        {
            constexpr std::uint32_t LastCharacter = 0x10FFFF;
            for (std::size_t at = FindBefore(text, begin, end, '&'); at < end; at = FindBefore(text, at, end, '&'))
            {
                ++at;
                if (at == end || text[at] != '#')
                    continue;
                ++at;
                const bool hexadecimal = at < end && text[at] == 'x';
                at += hexadecimal ? 1 : 0;
                const std::size_t digits = at;
                std::uint32_t value = 0;
                for (; at < end && (hexadecimal ? IsHexDigit(text[at]) : IsDigit(text[at])); ++at)
                {
                    const char digit = text[at];
                    const std::uint32_t digitValue = IsDigit(digit) ? static_cast<std::uint32_t>(digit - '0')
                                                                    : static_cast<std::uint32_t>((digit | 0x20) - 'a' + 10);
                    // Past the last character it stays there, however many digits follow.
                    value = std::min<std::uint32_t>(value * (hexadecimal ? 16 : 10) + digitValue, LastCharacter + 1);
                }
                if (at == digits || at == end || text[at] != ';')
                    return false;
                if (value == 0 || value > LastCharacter || (value >= 0xD800 && value <= 0xDFFF))
                    return false;
            }
            return true;
        }

        // From just past the "</" of a closing tag to just past its ">". Anything but the name and
        // blanks (an attribute, a quote, a "/") is a fault: the parser would read attributes there,
        // possibly past a quoted ">", and "</x/>" is an element to it.
        std::size_t SkipClosingTag(const std::string& text, std::size_t at, XmlFault& fault)
        {
            const std::size_t size = text.size();
            for (; at < size && text[at] != '>'; ++at)
            {
                const char character = text[at];
                if (character == '=' || character == '"' || character == '\'' || character == '/')
                {
                    fault = XmlFault::ClosingTagWithMoreThanItsName;
                    return at;
                }
            }
            return at < size ? at + 1 : size;
        }

        // From just past the "<" of a start tag to just past its ">": counts the attributes (one "="
        // each outside the quoted values, which the parser needs for every attribute) and tells whether
        // the tag closes itself. Quoted values are skipped whole, their character references checked.
        std::size_t SkipStartTag(const std::string& text, std::size_t at, std::size_t& attributes, bool& closesItself,
                                 XmlFault& fault)
        {
            const std::size_t size = text.size();
            while (at < size)
            {
                const char character = text[at];
                if (character == '"' || character == '\'')
                {
                    const std::size_t close = FindBefore(text, at + 1, size, character);
                    if (!CharacterReferencesAreWhole(text, at + 1, close))
                    {
                        fault = XmlFault::BrokenCharacterReference;
                        return close;
                    }
                    at = close == size ? size : close + 1;
                    continue;
                }
                if (character == '=')
                    ++attributes;
                else if (character == '>')
                {
                    closesItself = text[at - 1] == '/';
                    return at + 1;
                }
                ++at;
            }
            return size;
        }
    }

    XmlShape MeasureXml(const std::string& text, std::size_t maximumNodes, std::size_t maximumDepth,
                        std::size_t maximumAttributes)
    {
        XmlShape shape;
        std::size_t depth = 0;
        const std::size_t size = text.size();
        std::size_t at = 0;
        while (at < size && shape.nodes <= maximumNodes && shape.depth <= maximumDepth &&
               shape.attributes <= maximumAttributes && shape.fault == XmlFault::None)
        {
            const char character = text[at];
            if (character != '<')
            {
                // Blanks between markup make no node; anything else starts a text that runs to the next "<".
                if (IsBlank(character))
                {
                    ++at;
                    continue;
                }
                ++shape.nodes;
                const std::size_t end = FindBefore(text, at, size, '<');
                if (!CharacterReferencesAreWhole(text, at, end))
                    shape.fault = XmlFault::BrokenCharacterReference;
                at = end;
                continue;
            }
            if (StartsAt(text, at, "</"))
            {
                depth -= depth > 0 ? 1 : 0;
                at = SkipClosingTag(text, at + 2, shape.fault);
                continue;
            }
            ++shape.nodes;
            ++shape.elements;
            if (StartsAt(text, at, "<?"))
                at = PastNext(text, at + 2, "?>");
            else if (StartsAt(text, at, "<!--"))
                at = PastNext(text, at + 4, "-->");
            else if (StartsAt(text, at, "<![CDATA["))
                at = PastNext(text, at + 9, "]]>");
            else if (StartsAt(text, at, "<!"))
                at = PastNext(text, at + 2, ">");
            else
            {
                std::size_t attributes = 0;
                bool closesItself = false;
                at = SkipStartTag(text, at + 1, attributes, closesItself, shape.fault);
                shape.nodes += attributes;
                shape.attributes = std::max(shape.attributes, attributes);
                if (!closesItself)
                    shape.depth = std::max(shape.depth, ++depth);
                else
                    shape.depth = std::max(shape.depth, depth + 1);
            }
        }
        return shape;
    }

    void CheckXmlBudget(const std::string& text, std::size_t maximumNodes)
    {
        const XmlShape shape = MeasureXml(text, maximumNodes);
        if (shape.nodes > maximumNodes)
            Pal::Throw("RPC data holds too many XML nodes");
        if (shape.depth > MaximumXmlDepth)
            Pal::Throw("RPC data nests XML elements too deeply");
        if (shape.attributes > MaximumXmlAttributes)
            Pal::Throw("RPC data holds an XML element of too many attributes");
        if (shape.fault == XmlFault::ClosingTagWithMoreThanItsName)
            Pal::Throw("RPC data holds an XML closing tag with more than its name");
        if (shape.fault == XmlFault::BrokenCharacterReference)
            Pal::Throw("RPC data holds a broken XML character reference");
    }

    std::optional<std::string> WhyPeerWouldRefuse(const std::string& text, const char* what, std::size_t maximumNodes)
    {
        std::ostringstream reason = Pal::MakeMessageStream();
        if (text.size() > MessageLimit)
        {
            reason << "The " << what << " is too large to send: " << text.size() << " bytes, more than the "
                   << MessageLimit << " bytes that one message may hold. Transfer or list fewer items at a time.";
            return reason.str();
        }
        const XmlShape shape = MeasureXml(text, maximumNodes);
        if (shape.nodes > maximumNodes)
        {
            reason << "The " << what << " holds too many entries to send: more than the " << maximumNodes
                   << " XML elements and attributes that one message may hold. Transfer or list fewer items at a time.";
            return reason.str();
        }
        if (shape.depth > MaximumXmlDepth)
        {
            reason << "The " << what << " nests its XML elements more than " << MaximumXmlDepth << " deep.";
            return reason.str();
        }
        if (shape.attributes > MaximumXmlAttributes)
        {
            reason << "The " << what << " holds an XML element of more than " << MaximumXmlAttributes
                   << " attributes.";
            return reason.str();
        }
        if (shape.fault != XmlFault::None)
        {
            reason << "The " << what << " holds XML markup that the peer refuses.";
            return reason.str();
        }
        return std::nullopt;
    }

    void CheckRequestFitsPeer(const std::string& requestText)
    {
        if (const std::optional<std::string> reason = WhyPeerWouldRefuse(requestText, "request"))
            Pal::Throw(*reason);
    }
}
