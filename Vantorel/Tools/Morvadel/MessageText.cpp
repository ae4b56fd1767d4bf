/*
 * Makes text from outside safe to repeat in a message. Text that decodes as strict UTF-8 is
 * escaped character by character, so only controls and invisible characters change. Text that does
 * not decode is escaped byte by byte. Escaped and EscapedMessage differ only in whether line feeds
 * pass through.
 */
#include "Vantorel/Tools/Morvadel/MessageText.h"

#include "Pal/Text/Utf8.h"
#include "Vantorel/Tools/Morvadel/NameCharacters.h"

#include <algorithm>
#include <optional>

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

        // \uNNNN, or \UNNNNNNNN beyond the first plane (a tag character).
        void AppendCodePointEscape(std::string& out, char32_t character)
        {
            const bool wide = character > 0xFFFF;
            out += wide ? "\\U" : "\\u";
            for (int shift = wide ? 28 : 12; shift >= 0; shift -= 4)
                out += HexDigits[(character >> shift) & 0x0F];
        }

        std::string EscapeText(const std::string& text, bool keepLineFeeds)
        {
            std::string escaped;
            escaped.reserve(text.size());
            const std::optional<std::wstring> characters = Pal::DecodeStrictUtf8(text);
            if (!characters)
            {
                // Bytes of an unknown encoding: every byte from 0x7F up is escaped, so a lone byte
                // 0xE9 becomes \xE9 and printable ASCII stays.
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
            for (const wchar_t wide : *characters)
            {
                const auto character = static_cast<char32_t>(wide);
                // Tested before the control range, since a line feed is below 0x20 and would
                // otherwise become \x0A.
                if (keepLineFeeds && character == U'\n')
                    escaped += '\n';
                else if (character < 0x20 || character == 0x7F)
                    AppendByteEscape(escaped, static_cast<unsigned char>(character));
                else if (IsDisplayControl(character))
                    AppendCodePointEscape(escaped, character);
                else
                    escaped += Pal::ToUtf8(std::wstring(1, wide));
            }
            return escaped;
        }
    }

    bool IsUtf8(const std::string& text)
    {
        return Pal::IsStrictUtf8(text);
    }

    // The C1 range 0x80 to 0x9F matters only for decoded text; for undecodable text those bytes
    // are already escaped in EscapeText.
    bool IsDisplayControl(char32_t character)
    {
        return character < 0x20 || (character >= 0x7F && character <= 0x9F) || character == 0x2028 ||
               character == 0x2029 || IsInvisibleOrFormat(character);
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
