#include "Vantorel/Tools/Morvadel/MessageText.h"

#include "Pal/Text/Utf8.h"

#include <stdexcept>

namespace Morvadel
{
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

    std::string Escaped(const std::string& text)
    {
        static const char* const hex = "0123456789ABCDEF";
        const bool escapeNonAscii = !IsUtf8(text);
        std::string escaped;
        for (const char c : text)
        {
            const auto byte = static_cast<unsigned char>(c);
            const bool control = byte < 0x20 || byte == 0x7F;
            if (control || (escapeNonAscii && byte >= 0x80))
                escaped += std::string("\\x") + hex[byte >> 4] + hex[byte & 0x0F];
            else
                escaped += c;
        }
        return escaped;
    }
}
