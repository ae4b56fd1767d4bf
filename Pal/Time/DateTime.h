#pragma once

#include "Pal/Time/DateTimeBase.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <cstdint>
#include <string>

namespace Pal
{
    // A wall-clock date and time together with its offset from UTC in minutes (east positive, -840..840,
    // a multiple of 30). The instant it denotes is the wall-clock value minus the offset. This is the form
    // of most times that are stored or sent: "2018-01-17T09:05:00+01:00".
    class DateTime
    {
    public:
        // 1970-01-01 00:00:00, offset 0.
        DateTime();
        // "Invalid state." unless the value is in range and the offset valid.
        DateTime(const boost::posix_time::ptime& wallClock, int offsetMinutes);
        DateTime(const LocalDateTime& wallClock, int offsetMinutes);

        static DateTime FromComponents(std::int32_t year, std::int32_t month, std::int32_t day, std::int32_t hour,
                                       std::int32_t minute, std::int32_t second, int offsetMinutes);
        static DateTime FromDate(std::int32_t year, std::int32_t month, std::int32_t day, int offsetMinutes);
        // The wall-clock value with the current local offset (see Now for zones whose offset cannot be carried).
        static DateTime FromLocalTicks(const LocalDateTime& wallClock);
        // The UTC value cut to whole seconds, offset 0.
        static DateTime FromUtcTicks(const UtcDateTime& utc);
        // 9999-12-31 00:00:00, offset 0.
        static DateTime MaxValue();
        // The local wall-clock time to the second with the local offset. Where the local offset is not a
        // multiple of 30 minutes (UTC+05:45, for instance), which no peer accepts, it is the same instant
        // in UTC with offset 0.
        static DateTime Now();
        // The current UTC time to the second, offset 0.
        static DateTime UtcNow();

        // Text with two ":" is read as UTC without offset, with three as ISO with offset; any other text
        // throws "Bad date string format.".
        static DateTime Parse(const std::string& text);
        // "Could not parse ISO string." where TryParseIso gives false.
        static DateTime ParseIso(const std::string& text);
        // Reads "YYYY-MM-DDThh:mm:ss+hh:mm"; false (output the default value) for text of another shape.
        static bool TryParseIso(const std::string& text, DateTime* output);

        // "YYYY-MM-DDThh:mm:ss+hh:mm", UTC as "+00:00".
        std::string ToIsoString() const;
        // "+hh:mm" or "-hh:mm".
        static std::string FormatOffset(int offsetMinutes);

        // 1970-01-01 00:00:00 plus the whole wall-clock seconds moved by the seconds, same offset
        // (fractions are lost); "Invalid state." out of range.
        static DateTime AddSeconds(const DateTime& value, std::int64_t seconds);
        static DateTime AddSeconds(std::int64_t seconds, const DateTime& value);
        static DateTime SubtractSeconds(const DateTime& value, std::uint64_t seconds);

        // Exact moves of the wall-clock value, same offset, with the messages of DateTimeBase.
        DateTime AddHours(std::int64_t hours) const;
        DateTime AddMinutes(std::int64_t minutes) const;
        DateTime AddSecondsExact(std::int64_t seconds) const;
        DateTime AddThirtyDays() const;

        // Seconds from b's instant to a's instant.
        static std::int64_t DifferenceInSeconds(const DateTime& a, const DateTime& b);
        // Whole seconds of the instant since 1970-01-01 00:00:00 UTC.
        std::int64_t ToUtcSeconds() const;
        int GetOffsetMinutes() const { return offset_; }
        // True exactly for 1970-01-01 00:00:00 with offset 0.
        bool IsDefault() const;

        // Comparisons of the instants to the whole second.
        static bool Equals(const DateTime& a, const DateTime& b);
        static bool IsBefore(const DateTime& a, const DateTime& b);
        static bool IsAfter(const DateTime& a, const DateTime& b);
        // 1 when a is later than b, -1 when earlier, 0 when the same instant.
        static int Compare(const DateTime& a, const DateTime& b);

        friend bool operator==(const DateTime& a, const DateTime& b) { return Equals(a, b); }
        friend bool operator!=(const DateTime& a, const DateTime& b) { return !Equals(a, b); }
        friend bool operator<(const DateTime& a, const DateTime& b) { return IsBefore(a, b); }
        friend bool operator>=(const DateTime& a, const DateTime& b) { return !IsBefore(a, b); }
        friend bool operator>(const DateTime& a, const DateTime& b) { return IsAfter(a, b); }
        friend bool operator<=(const DateTime& a, const DateTime& b) { return !IsAfter(a, b); }

        // Calendar fields of the wall-clock value.
        int Year() const { return value_.Year(); }
        int Month() const { return value_.Month(); }
        int Day() const { return value_.Day(); }
        int Hour() const { return value_.Hour(); }
        int Minute() const { return value_.Minute(); }
        int Second() const { return value_.Second(); }

        // Boost's default stream forms of the wall-clock value: "Wed", "Jan", "2018-Jan-17", "09:05:00".
        std::string DayOfWeekText() const;
        std::string MonthText() const;
        std::string DateText() const;
        std::string TimeOfDayText() const;

        const LocalDateTime& Value() const { return value_; }

        // "Invalid state." unless the value is in range and the offset valid.
        void Validate() const;

    private:
        LocalDateTime value_;
        std::int16_t offset_;
    };
}
