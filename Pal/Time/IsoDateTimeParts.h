#pragma once

#include <cstdint>
#include <string>

namespace Pal
{
    namespace Detail
    {
        // The fields that the ISO 8601 parser reads; all zero before each parse.
        struct IsoDateTimeParts
        {
            std::int32_t year = 0;
            std::int32_t month = 0;
            std::int32_t day = 0;
            std::int32_t hour = 0;
            std::int32_t minute = 0;
            std::int32_t second = 0;
            std::int32_t offsetHours = 0;
            std::int32_t offsetMinutes = 0;
            std::int32_t offsetSign = 0;
        };

        // Reads "YYYY-MM-DDThh:mm:ss", followed by "+hh:mm" or "-hh:mm" when withOffset is set. Returns false
        // for a text of another shape, an invalid date, a time or offset out of range. Each number is read
        // the way std::stoi reads it (it stops at the first character that is not a digit, so "30Z" and
        // "30.5" are 30); a field without any number throws std::invalid_argument and one beyond 32 bits
        // std::out_of_range, which the parse operations let through.
        bool ParseIsoParts(const std::string& text, bool withOffset, IsoDateTimeParts& parts);
    }
}
