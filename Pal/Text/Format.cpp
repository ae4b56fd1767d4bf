/*
 * Formats and parses numbers as text: byte and bit counts with K to P prefixes, fixed-decimal
 * numbers, 32-bit integers, booleans and two-digit BCD. Formatting uses string streams set to the
 * classic locale. FormatCount divides by the base until the value drops below it. Parsing goes
 * through ParseCountText, which scales the number by the unit's first letter and clamps the result
 * with TruncateToInt64. StringToInt32 relies on ReadInteger for the number and only turns its
 * error codes into exceptions.
 */
#include "Pal/Text/Format.h"

#include "Pal/Logging/Logging.h"
#include "Pal/Text/Numbers.h"
#include "Pal/Text/Utf8.h"

#include <cmath>
#include <iomanip>
#include <limits>
#include <locale>
#include <sstream>
#include <stdexcept>

namespace Pal
{
    namespace
    {
        constexpr const char* Prefixes[] = {"", "K", "M", "G", "T", "P"};
        // The index of "P"; it stops the loop below from running past the end of Prefixes.
        constexpr int LastPrefix = 5;

        std::string FormatCount(std::int64_t count, double base, const char* unit)
        {
            double value = static_cast<double>(count);
            int prefix = 0;
            // 1536 with base 1024 divides once to 1.5 with prefix "K", giving "1.5 KB". Negative
            // counts are never at least the base, so they keep prefix 0. Past "P" the value simply
            // grows: 2^62 bytes is "4096.0 PB".
            while (value >= base && prefix < LastPrefix)
            {
                value /= base;
                ++prefix;
            }
            std::ostringstream text;
            // The classic locale writes "." as the decimal point and no digit grouping.
            text.imbue(std::locale::classic());
            text << std::fixed << std::setprecision(1) << value << ' ' << Prefixes[prefix] << unit;
            return text.str();
        }

        // Truncates toward zero; values beyond the signed 64-bit range are held at its ends.
        std::int64_t TruncateToInt64(double value)
        {
            if (std::isnan(value))
                return 0;
            // 2^63 is exact as a double while the largest int64 is not, so the bound is compared
            // as 2^63. Every value strictly between the two limits converts without overflow.
            constexpr double Limit = 9223372036854775808.0; // 2^63
            if (value >= Limit)
                return std::numeric_limits<std::int64_t>::max();
            if (value <= -Limit)
                return std::numeric_limits<std::int64_t>::min();
            return static_cast<std::int64_t>(value);
        }

        std::int64_t ParseCountText(const std::string& text, double base)
        {
            std::istringstream stream(text);
            stream.imbue(std::locale::classic());
            double number = 0;
            // Text that does not start with a number, or empty text, gives 0.
            if (!(stream >> number))
                return 0;
            std::string unit;
            // The unit is the next blank-separated word; when there is none, the number is used as
            // it is.
            if (!(stream >> unit))
                return TruncateToInt64(number);

            double factor = 1;
            // Only the first letter is checked and the letters are case-sensitive: with base 1024,
            // "2 MB" and "2 Mega" both give 2097152, while "2 mb" logs the warning and gives 2.
            switch (unit[0])
            {
            case 'P':
                factor *= base;
                [[fallthrough]];
            case 'T':
                factor *= base;
                [[fallthrough]];
            case 'G':
                factor *= base;
                [[fallthrough]];
            case 'M':
                factor *= base;
                [[fallthrough]];
            case 'K':
                factor *= base;
                break;
            case 'B':
            case 'b':
                break;
            default:
                PAL_LOG(Logging::Warning, "Unknown unit value");
                break;
            }
            // A large number times a large factor can exceed the int64 range; the clamp keeps the
            // result at its ends.
            return TruncateToInt64(number * factor);
        }

        template <typename Number>
        std::string FormatFixedNumber(Number value, int decimals)
        {
            std::ostringstream text;
            text.imbue(std::locale::classic());
            text << std::fixed << std::setprecision(decimals < 0 ? 0 : decimals) << value;
            return text.str();
        }
    }

    std::string FormatByteCount(std::int64_t count)
    {
        // Steps of 1024 with unit "B".
        return FormatCount(count, 1024, "B");
    }

    std::wstring FormatByteCountWide(std::int64_t count)
    {
        return FromUtf8(FormatByteCount(count));
    }

    std::string FormatBitCount(std::int64_t count)
    {
        // Steps of 1000 with unit "bit": 1500000 gives "1.5 Mbit".
        return FormatCount(count, 1000, "bit");
    }

    std::wstring FormatBitCountWide(std::int64_t count)
    {
        return FromUtf8(FormatBitCount(count));
    }

    std::int64_t ParseByteCount(const std::string& text)
    {
        return ParseCountText(text, 1024);
    }

    std::int64_t ParseByteCount(const std::wstring& text)
    {
        return ParseCountText(ToUtf8(text), 1024);
    }

    std::int64_t ParseBitCount(const std::string& text)
    {
        return ParseCountText(text, 1000);
    }

    std::int64_t ParseBitCount(const std::wstring& text)
    {
        return ParseCountText(ToUtf8(text), 1000);
    }

    std::int64_t ParseCount(const std::string& text, bool binary)
    {
        return ParseCountText(text, binary ? 1024 : 1000);
    }

    std::int64_t ParseCount(const std::wstring& text, bool binary)
    {
        return ParseCountText(ToUtf8(text), binary ? 1024 : 1000);
    }

    std::string FormatFixed(double value, int decimals)
    {
        return FormatFixedNumber(value, decimals);
    }

    std::string FormatFixed(float value, int decimals)
    {
        return FormatFixedNumber(value, decimals);
    }

    std::int32_t StringToInt32(const std::string& field)
    {
        const IntegerReading reading = ReadInteger(field, std::numeric_limits<std::int32_t>::min(),
                                                   std::numeric_limits<std::int32_t>::max());
        if (reading.error == std::errc::invalid_argument)
            throw std::invalid_argument("invalid stoi argument");
        if (reading.error != std::errc())
            throw std::out_of_range("stoi argument out of range");
        // ReadInteger was given the int32 bounds, so a successful value always fits the cast.
        return static_cast<std::int32_t>(reading.value);
    }

    bool ParseBool(const std::string& text)
    {
        return text == "true" || text == "1";
    }

    const std::string& BoolToString(bool value)
    {
        // Static, so the reference returned stays valid after the call.
        static const std::string trueText = "1";
        static const std::string falseText = "0";
        return value ? trueText : falseText;
    }

    std::uint8_t FromBcd(std::uint8_t bcd)
    {
        // Low nibble units, high nibble tens: 0x42 gives 42. Nibbles above 9 are not refused: 0xFF
        // gives 15 + 150 = 165, held to 99.
        const int value = (bcd & 0x0F) + 10 * (bcd >> 4);
        return static_cast<std::uint8_t>(value > 99 ? 99 : value);
    }

    std::uint8_t ToBcd(std::uint8_t value)
    {
        // Two BCD digits cannot hold 100 or more.
        const int held = value > 99 ? 99 : value;
        // Tens go to the high nibble: 42 gives 4 * 16 + 2 = 0x42.
        return static_cast<std::uint8_t>((held / 10) * 16 + held % 10);
    }
}
