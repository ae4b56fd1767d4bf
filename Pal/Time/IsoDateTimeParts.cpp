/*
 * Splits ISO-shaped text into numeric fields for the date-time parsers. The date before the first
 * 'T' is split on '-' and the time after it on ':'. When withOffset is set, a signed offset is
 * first cut off at the first '+' or '-' after the 'T'. Each group is range-checked as soon as it
 * is read, and any failure returns false.
 */
#include "Pal/Time/IsoDateTimeParts.h"

#include "Pal/Text/Format.h"
#include "Pal/Text/Text.h"
#include "Pal/Time/DateTimeRange.h"

#include <limits>
#include <stdexcept>
#include <vector>

namespace Pal
{
    namespace Detail
    {
        bool ParseIsoParts(const std::string& text, bool withOffset, IsoDateTimeParts& parts)
        {
            // The reset comes first so that a false result never carries fields from an earlier
            // call.
            parts = IsoDateTimeParts();

            const std::size_t t = text.find('T');
            if (t == std::string::npos)
                return false;

            const std::vector<std::string> date = Split(text.substr(0, t), "-");
            if (date.size() != 3)
                return false;
            parts.year = Pal::StringToInt32(date[0]);
            parts.month = Pal::StringToInt32(date[1]);
            parts.day = Pal::StringToInt32(date[2]);
            if (!IsValidDate(parts.year, parts.month, parts.day))
                return false;

            std::string timePart = text.substr(t + 1);
            std::string offsetPart;
            if (withOffset)
            {
                // The search runs only after the 'T', so the date's dashes are never taken as the
                // sign.
                const std::size_t sign = timePart.find_first_of("+-");
                if (sign == std::string::npos)
                    return false;
                offsetPart = timePart.substr(sign);
                timePart.erase(sign);
            }

            const std::vector<std::string> time = Split(timePart, ":");
            // At least three fields are needed; extra ':' fields after the seconds are ignored.
            if (time.size() < 3)
                return false;
            parts.hour = Pal::StringToInt32(time[0]);
            parts.minute = Pal::StringToInt32(time[1]);
            parts.second = Pal::StringToInt32(time[2]);
            if (parts.hour < 0 || parts.hour > 23 || parts.minute < 0 || parts.minute > 59 || parts.second < 0 ||
                parts.second > 59)
                return false;

            if (!withOffset)
                return true;

            // offsetPart is never empty here, because it starts at the sign found above.
            parts.offsetSign = offsetPart[0] == '-' ? -1 : 1;
            const std::vector<std::string> offset = Split(offsetPart.substr(1), ":");
            if (offset.size() != 2)
                return false;
            parts.offsetHours = Pal::StringToInt32(offset[0]);
            parts.offsetMinutes = Pal::StringToInt32(offset[1]);
            // 64-bit so that no field value can overflow the total.
            const std::int64_t totalSeconds =
                (static_cast<std::int64_t>(parts.offsetHours) * 60 + parts.offsetMinutes) * 60;
            // Example: "+05:45" fails because 45 is not a multiple of 30, "+14:00" gives 50400 and
            // passes, and "+14:30" gives 52200 and fails.
            return parts.offsetMinutes % 30 == 0 && totalSeconds <= 50400 && totalSeconds % 1800 == 0;
        }
    }
}
