#pragma once

#include "Vantorel/Core/Common/Rpc/MessageBudget.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Vantorel::Core::Common::Rpc
{
    // Measures a text's XML shape (MeasureXml) and its "%XX" escapes (a "%" and two hexadecimal digits,
    // none overlapping) as its bytes stream through, in pieces cut anywhere: once Finish is called, the
    // figures are the same however the text was cut. It holds a few bytes of state, never the text, so
    // a message spooled to disk is costed before it is loaded. One thread at a time.
    class XmlShapeMeter
    {
    public:
        explicit XmlShapeMeter(std::size_t maximumNodes = MaximumXmlNodes, std::size_t maximumDepth = MaximumXmlDepth,
                               std::size_t maximumAttributes = MaximumXmlAttributes);

        // The meter fed the whole text and finished.
        static XmlShapeMeter Measure(const std::string& text, std::size_t maximumNodes = MaximumXmlNodes,
                                     std::size_t maximumDepth = MaximumXmlDepth,
                                     std::size_t maximumAttributes = MaximumXmlAttributes);

        void Feed(const char* data, std::size_t size);
        void Feed(const std::string& text) { Feed(text.data(), text.size()); }
        // The text has ended there: what is left open is judged as it stands.
        void Finish();

        const XmlShape& Shape() const { return shape_; }
        std::size_t Escapes() const { return escapes_; }

    private:
        // Where the text is: between markup, in a text run, just past "<" (the markup's kind not yet
        // told), in a closing tag, a start tag or a quoted value in it, or in markup that runs to a
        // terminator (a declaration, comment, CDATA section or other "<!" markup).
        enum class Place
        {
            Between,
            Text,
            MarkupStart,
            ClosingTag,
            StartTag,
            QuotedValue,
            ToTerminator,
            Stopped,
        };

        // Whether every "&#" of a value or text is a whole character reference ("&#" and decimal digits,
        // or "&#x" and hexadecimal ones, then ";") to a character UTF-8 can hold, judged a byte at a
        // time. The parser decodes any other "&#" by searching the rest of the value for a ";"; a
        // reference to the character 0 would end the decoded value there ("a.txt&#0;.bak" names
        // "a.txt"), and one to a surrogate would decode to bytes that are no UTF-8.
        class CharacterReferenceCheck
        {
        public:
            void Reset() { state_ = State::Plain; }
            bool IsPlain() const { return state_ == State::Plain; }
            // False once the bytes so far hold a broken reference.
            bool Feed(char character);
            // False when the value or text ends inside a reference.
            bool End() const { return state_ == State::Plain || state_ == State::Ampersand; }

        private:
            enum class State
            {
                Plain,
                Ampersand,
                Hash,
                HexadecimalStart,
                Digits,
            };
            State state_ = State::Plain;
            bool hexadecimal_ = false;
            std::uint32_t value_ = 0;
        };

        // How many of the bytes can be passed over at once from where the meter is.
        std::size_t SkipPlainBytes(const char* data, std::size_t size);
        void Step(char character);
        void StepEscapes(char character);
        // Whether the text is measured on, past the piece of markup just ended.
        bool GoesOn() const;
        // The markup's kind is told by its first bytes (kept in markupStart_).
        void TellMarkup(char character);
        void BeginTerminator(const char* terminator);
        void EndStartTag(bool closesItself);
        void Fault(XmlFault fault);

        std::size_t maximumNodes_;
        std::size_t maximumDepth_;
        std::size_t maximumAttributes_;
        XmlShape shape_;
        std::size_t depth_ = 0;
        Place place_ = Place::Between;
        // The bytes after "<" while they may still begin "!--" or "![CDATA[".
        std::string markupStart_;
        const char* terminator_ = "";
        std::string recent_;
        std::size_t attributes_ = 0;
        char quote_ = 0;
        char previous_ = 0;
        CharacterReferenceCheck references_;
        // Of a "%XX" escape being read, the bytes seen (0 to 2).
        int escapeBytes_ = 0;
        std::size_t escapes_ = 0;
    };
}
