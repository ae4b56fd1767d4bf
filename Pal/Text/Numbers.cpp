#include "Pal/Text/Numbers.h"

#include <charconv>
#include <limits>

namespace Pal
{
    namespace
    {
        bool IsCBlank(char c)
        {
            return c == ' ' || (c >= '\t' && c <= '\r');
        }

        // Skips blanks and one sign; true when the sign was a minus.
        bool SkipBlanksAndSign(const char*& first, const char* last)
        {
            while (first != last && IsCBlank(*first))
                ++first;
            if (first != last && (*first == '+' || *first == '-'))
                return *first++ == '-';
            return false;
        }
    }

    IntegerReading ReadInteger(std::string_view text, std::int64_t minimum, std::int64_t maximum)
    {
        const char* first = text.data();
        const char* const last = first + text.size();
        const bool negative = SkipBlanksAndSign(first, last);
        const char* digitsEnd = first;
        while (digitsEnd != last && *digitsEnd >= '0' && *digitsEnd <= '9')
            ++digitsEnd;
        if (digitsEnd == first)
            return {0, std::errc::invalid_argument};

        // The magnitude is read unsigned so that INT64_MIN, whose magnitude no int64 holds, is
        // reached without negating anything out of range.
        std::uint64_t magnitude = 0;
        if (std::from_chars(first, digitsEnd, magnitude).ec != std::errc())
            return {0, std::errc::result_out_of_range};
        constexpr std::uint64_t largestNegative = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1;
        std::int64_t value = 0;
        if (negative)
        {
            if (magnitude > largestNegative)
                return {0, std::errc::result_out_of_range};
            value = magnitude == largestNegative ? std::numeric_limits<std::int64_t>::min()
                                                 : -static_cast<std::int64_t>(magnitude);
        }
        else
        {
            if (magnitude > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                return {0, std::errc::result_out_of_range};
            value = static_cast<std::int64_t>(magnitude);
        }
        if (value < minimum || value > maximum)
            return {0, std::errc::result_out_of_range};
        return {value, std::errc()};
    }

    std::optional<std::int64_t> ReadIntegerOrNothing(std::string_view text, std::int64_t minimum, std::int64_t maximum)
    {
        const IntegerReading reading = ReadInteger(text, minimum, maximum);
        if (reading.error != std::errc())
            return std::nullopt;
        return reading.value;
    }

    std::optional<double> ReadDouble(std::string_view text)
    {
        const char* first = text.data();
        const char* const last = first + text.size();
        const bool negative = SkipBlanksAndSign(first, last);
        // std::from_chars takes a minus itself but no plus: one sign only.
        if (first == last || *first == '+' || *first == '-')
            return std::nullopt;
        double value = 0;
        const auto result = std::from_chars(first, last, value, std::chars_format::general);
        // A number too large or too small for a double is no number the system writes.
        if (result.ec != std::errc())
            return std::nullopt;
        return negative ? -value : value;
    }
}
