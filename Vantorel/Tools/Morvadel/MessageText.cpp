#include "Vantorel/Tools/Morvadel/MessageText.h"

#include "Pal/Text/Utf8.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>

namespace Morvadel
{
    namespace
    {
        const char* const HexDigits = "0123456789ABCDEF";

        void AppendByteEscape(std::string& out, unsigned char byte)
        {
            out += "\\x";
            out += HexDigits[byte >> 4];
            out += HexDigits[byte & 0x0F];
        }

        void AppendCodePointEscape(std::string& out, char32_t character)
        {
            out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += HexDigits[(character >> shift) & 0x0F];
        }

        // The length of the sequence that begins with this byte, by the lead-byte rule of the UTF-8
        // reading the text passed (which also takes the old five- and six-byte forms).
        std::size_t SequenceLength(unsigned char lead)
        {
            if (lead < 0x80)
                return 1;
            if (lead < 0xE0)
                return 2;
            if (lead < 0xF0)
                return 3;
            if (lead < 0xF8)
                return 4;
            return lead < 0xFC ? 5 : 6;
        }

        char32_t DecodeSequence(const std::string& text, std::size_t start, std::size_t length)
        {
            static const unsigned char leadMasks[] = {0, 0x7F, 0x1F, 0x0F, 0x07, 0x03, 0x01};
            char32_t character = static_cast<unsigned char>(text[start]) & leadMasks[length];
            for (std::size_t i = 1; i < length; ++i)
                character = (character << 6) | (static_cast<unsigned char>(text[start + i]) & 0x3F);
            return character;
        }

        // A sequence longer than the character needs (a terminal may still act on it) or a surrogate
        // half: not a character of UTF-8 proper, so shown as its bytes.
        bool IsIrregularSequence(char32_t character, std::size_t length)
        {
            const std::size_t shortest = character < 0x80 ? 1 : character < 0x800 ? 2 : character < 0x10000 ? 3 : 4;
            return length != shortest || (character >= 0xD800 && character <= 0xDFFF);
        }

        std::string EscapeText(const std::string& text, bool keepLineFeeds)
        {
            std::string escaped;
            escaped.reserve(text.size());
            if (!IsUtf8(text))
            {
                for (const char c : text)
                {
                    const auto byte = static_cast<unsigned char>(c);
                    if ((byte < 0x20 && !(keepLineFeeds && c == '\n')) || byte >= 0x7F)
                        AppendByteEscape(escaped, byte);
                    else
                        escaped += c;
                }
                return escaped;
            }
            for (std::size_t i = 0; i < text.size();)
            {
                const auto lead = static_cast<unsigned char>(text[i]);
                const std::size_t length = std::min(SequenceLength(lead), text.size() - i);
                const char32_t character = DecodeSequence(text, i, length);
                if (IsIrregularSequence(character, length))
                {
                    for (std::size_t k = i; k < i + length; ++k)
                        AppendByteEscape(escaped, static_cast<unsigned char>(text[k]));
                }
                else if (keepLineFeeds && character == U'\n')
                    escaped += '\n';
                else if (character < 0x20 || character == 0x7F)
                    AppendByteEscape(escaped, static_cast<unsigned char>(character));
                else if (IsDisplayControl(character))
                    AppendCodePointEscape(escaped, character);
                else
                    escaped.append(text, i, length);
                i += length;
            }
            return escaped;
        }
    }

    bool IsUtf8(const std::string& text)
    {
        try
        {
            Pal::FromUtf8(text);
            return true;
        }
        catch (const std::range_error&)
        {
            return false;
        }
    }

    bool IsDisplayControl(char32_t character)
    {
        return character < 0x20 || (character >= 0x7F && character <= 0x9F) || character == 0x061C ||
               character == 0x200E || character == 0x200F || (character >= 0x2028 && character <= 0x202E) ||
               (character >= 0x2066 && character <= 0x2069);
    }

    bool ContainsDisplayControl(const std::wstring& text)
    {
        return std::any_of(text.begin(), text.end(),
                           [](wchar_t c) { return IsDisplayControl(static_cast<char32_t>(c)); });
    }

    std::string Escaped(const std::string& text)
    {
        return EscapeText(text, false);
    }

    std::string EscapedMessage(const std::string& text)
    {
        return EscapeText(text, true);
    }
}
