#include "Pal/Time/IsoDateTimeParts.h"

#include "Pal/Text/Text.h"
#include "Pal/Time/DateTimeRange.h"

#include <limits>
#include <stdexcept>
#include <vector>

namespace Pal
{
    namespace Detail
    {
        namespace
        {
            // std::stoi's reading, independent of the locale: leading white space, an optional sign,
            // decimal digits up to the first other character.
            std::int32_t ReadNumber(const std::string& field)
            {
                std::size_t i = 0;
                while (i < field.size() &&
                       (field[i] == ' ' || (field[i] >= '\t' && field[i] <= '\r')))
                    ++i;
                bool negative = false;
                if (i < field.size() && (field[i] == '+' || field[i] == '-'))
                {
                    negative = field[i] == '-';
                    ++i;
                }
                if (i >= field.size() || field[i] < '0' || field[i] > '9')
                    throw std::invalid_argument("invalid stoi argument");

                constexpr std::int64_t limit = static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1;
                std::int64_t magnitude = 0;
                bool tooLarge = false;
                for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i)
                {
                    magnitude = magnitude * 10 + (field[i] - '0');
                    if (magnitude > limit)
                    {
                        tooLarge = true;
                        magnitude = limit + 1;
                    }
                }
                if (tooLarge || (!negative && magnitude == limit))
                    throw std::out_of_range("stoi argument out of range");
                return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
            }
        }

        bool ParseIsoParts(const std::string& text, bool withOffset, IsoDateTimeParts& parts)
        {
            parts = IsoDateTimeParts();

            const std::size_t t = text.find('T');
            if (t == std::string::npos)
                return false;

            const std::vector<std::string> date = Split(text.substr(0, t), "-");
            if (date.size() != 3)
                return false;
            parts.year = ReadNumber(date[0]);
            parts.month = ReadNumber(date[1]);
            parts.day = ReadNumber(date[2]);
            if (!IsValidDate(parts.year, parts.month, parts.day))
                return false;

            std::string timePart = text.substr(t + 1);
            std::string offsetPart;
            if (withOffset)
            {
                const std::size_t sign = timePart.find_first_of("+-");
                if (sign == std::string::npos)
                    return false;
                offsetPart = timePart.substr(sign);
                timePart.erase(sign);
            }

            const std::vector<std::string> time = Split(timePart, ":");
            if (time.size() < 3)
                return false;
            parts.hour = ReadNumber(time[0]);
            parts.minute = ReadNumber(time[1]);
            parts.second = ReadNumber(time[2]);
            if (parts.hour < 0 || parts.hour > 23 || parts.minute < 0 || parts.minute > 59 || parts.second < 0 ||
                parts.second > 59)
                return false;

            if (!withOffset)
                return true;

            parts.offsetSign = offsetPart[0] == '-' ? -1 : 1;
            const std::vector<std::string> offset = Split(offsetPart.substr(1), ":");
            if (offset.size() != 2)
                return false;
            parts.offsetHours = ReadNumber(offset[0]);
            parts.offsetMinutes = ReadNumber(offset[1]);
            // 64-bit so that no field value can overflow the total.
            const std::int64_t totalSeconds =
                (static_cast<std::int64_t>(parts.offsetHours) * 60 + parts.offsetMinutes) * 60;
            return parts.offsetMinutes % 30 == 0 && totalSeconds <= 50400 && totalSeconds % 1800 == 0;
        }
    }
}
