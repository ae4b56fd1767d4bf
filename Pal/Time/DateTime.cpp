/*
 * Holds a wall-clock time with a fixed UTC offset in minutes, limited to ±840 in steps of 30;
 * every constructor checks the offset through CheckedOffset. Current-time factories read the
 * system clock once and fall back to UTC with offset 0 when the local offset cannot be carried.
 * Comparisons, equality and differences all go through ToUtcSeconds, so values with different
 * offsets that name the same instant compare equal. ISO text is the wall clock followed by the
 * offset as ±hh:mm.
 */
#include "Pal/Time/DateTime.h"

#include "Pal/ArgumentChecks.h"
#include "Pal/RuntimeException.h"
#include "Pal/Time/DateTimeFormat.h"
#include "Pal/Time/IsoDateTimeParts.h"

#include <boost/date_time/c_local_time_adjustor.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <sstream>

namespace Pal
{
    namespace
    {
        constexpr std::int64_t MaximumOffsetMinutes = 840;

        bool IsValidOffset(std::int64_t offsetMinutes) noexcept
        {
            // 840 minutes is 14 hours; +330 passes, while +345 fails the half-hour step.
            return offsetMinutes >= -MaximumOffsetMinutes && offsetMinutes <= MaximumOffsetMinutes &&
                   offsetMinutes % 30 == 0;
        }

        std::int16_t CheckedOffset(std::int64_t offsetMinutes)
        {
            if (!IsValidOffset(offsetMinutes))
                Throw("Invalid state.");
            return static_cast<std::int16_t>(offsetMinutes);
        }

        // The current time to the second on both clocks, read from one reading of the system clock.
        struct LocalClockReading
        {
            boost::posix_time::ptime utc;
            boost::posix_time::ptime local;
            // Local minus UTC.
            std::int64_t offsetSeconds;
        };

        LocalClockReading ReadLocalClock()
        {
            LocalClockReading reading;
            // One std::time call feeds both clocks, so utc and local cannot straddle a second
            // boundary.
            reading.utc = boost::posix_time::from_time_t(std::time(nullptr));
            reading.local = boost::date_time::c_local_adjustor<boost::posix_time::ptime>::utc_to_local(reading.utc);
            // Local minus UTC, so an offset east of UTC is positive.
            reading.offsetSeconds = (reading.local - reading.utc).total_seconds();
            return reading;
        }

        // Offsets in whole half hours are what the ISO form and every peer carry.
        bool IsCarriableOffset(std::int64_t offsetSeconds) noexcept
        {
            // Both tests are needed: 1830 seconds gives 30 whole minutes and passes IsValidOffset,
            // but it is not a multiple of 1800.
            return offsetSeconds % 1800 == 0 && IsValidOffset(offsetSeconds / 60);
        }

        template <typename Value>
        std::string StreamText(const Value& value)
        {
            std::ostringstream stream;
            stream << value;
            return stream.str();
        }
    }

    DateTime::DateTime() : value_(), offset_(0)
    {
    }

    // Checks only the offset and takes the wall clock as given, unlike the LocalDateTime
    // constructor below, which also runs Validate.
    DateTime::DateTime(const boost::posix_time::ptime& wallClock, int offsetMinutes)
        : value_(wallClock), offset_(CheckedOffset(offsetMinutes))
    {
    }

    DateTime::DateTime(const LocalDateTime& wallClock, int offsetMinutes)
        : value_(wallClock), offset_(CheckedOffset(offsetMinutes))
    {
        Validate();
    }

    DateTime DateTime::FromComponents(std::int32_t year, std::int32_t month, std::int32_t day, std::int32_t hour,
                                      std::int32_t minute, std::int32_t second, int offsetMinutes)
    {
        return DateTime(LocalDateTime::FromComponents(year, month, day, hour, minute, second), offsetMinutes);
    }

    DateTime DateTime::FromDate(std::int32_t year, std::int32_t month, std::int32_t day, int offsetMinutes)
    {
        return DateTime(LocalDateTime::FromDate(year, month, day), offsetMinutes);
    }

    DateTime DateTime::FromLocalTicks(const LocalDateTime& wallClock)
    {
        const LocalClockReading reading = ReadLocalClock();
        // The offset is that of the current moment, not of the given wall clock's own moment.
        if (IsCarriableOffset(reading.offsetSeconds))
            return DateTime(wallClock, static_cast<int>(reading.offsetSeconds / 60));
        // As in Now: the same instant in UTC.
        const std::int64_t utc = Detail::MicrosecondsSinceEpoch(wallClock.Value()) -
                                 reading.offsetSeconds * Detail::MicrosecondsPerSecond;
        // For example, at +5:45 (20700 seconds) a wall clock of 12:00 becomes 06:15 with offset 0.
        return DateTime(Detail::FromMicrosecondsSinceEpoch(utc), 0);
    }

    DateTime DateTime::FromUtcTicks(const UtcDateTime& utc)
    {
        // Rebuilt from its fields, so the UTC value is kept only down to whole seconds.
        return DateTime(
            LocalDateTime::FromComponents(utc.Year(), utc.Month(), utc.Day(), utc.Hour(), utc.Minute(), utc.Second()),
            0);
    }

    DateTime DateTime::MaxValue()
    {
        return DateTime(DateTimeMaximum, 0);
    }

    DateTime DateTime::Now()
    {
        const LocalClockReading reading = ReadLocalClock();
        // An offset such as +5:45 cannot be carried, so the instant is given as UTC with offset 0
        // instead.
        if (IsCarriableOffset(reading.offsetSeconds))
            return DateTime(reading.local, static_cast<int>(reading.offsetSeconds / 60));
        return DateTime(reading.utc, 0);
    }

    DateTime DateTime::UtcNow()
    {
        return FromUtcTicks(UtcDateTime::Now());
    }

    DateTime DateTime::Parse(const std::string& text)
    {
        // Two colons is a time without offset, read as UTC; three is ISO with a ±hh:mm offset; any
        // other count throws.
        switch (std::count(text.begin(), text.end(), ':'))
        {
        case 2:
            return FromUtcTicks(UtcDateTime::Parse(text));
        case 3:
            return ParseIso(text);
        default:
            Throw("Bad date string format.");
        }
    }

    DateTime DateTime::ParseIso(const std::string& text)
    {
        DateTime value;
        if (!TryParseIso(text, &value))
            Throw("Could not parse ISO string.");
        return value;
    }

    bool DateTime::TryParseIso(const std::string& text, DateTime* output)
    {
        // output must not be null; it is reset before parsing, so a false return leaves it at the
        // default value.
        CheckNotNull(output, "output");
        *output = DateTime();

        Detail::IsoDateTimeParts parts;
        if (!Detail::ParseIsoParts(text, true, parts))
            return false;

        const LocalDateTime wallClock =
            LocalDateTime::FromComponents(parts.year, parts.month, parts.day, parts.hour, parts.minute, parts.second);
        // Example: sign -1, 5 hours and 30 minutes give -330. An offset outside the accepted range
        // throws from CheckedOffset rather than returning false.
        const std::int64_t offset =
            (static_cast<std::int64_t>(parts.offsetHours) * 60 + parts.offsetMinutes) * parts.offsetSign;
        *output = DateTime(wallClock, CheckedOffset(offset));
        return true;
    }

    std::string DateTime::ToIsoString() const
    {
        return FormatIsoDateTime(value_) + FormatOffset(offset_);
    }

    std::string DateTime::FormatOffset(int offsetMinutes)
    {
        // Example: -330 gives magnitude 330, hours 5 and minutes 30, so the text is -05:30.
        const int magnitude = std::abs(offsetMinutes);
        const int hours = magnitude / 60;
        const int minutes = magnitude % 60;
        std::string text(1, offsetMinutes < 0 ? '-' : '+');
        if (hours < 10)
            text += '0';
        text += std::to_string(hours);
        text += ':';
        if (minutes < 10)
            text += '0';
        text += std::to_string(minutes);
        return text;
    }

    DateTime DateTime::AddSeconds(const DateTime& value, std::int64_t seconds)
    {
        return DateTime(value.value_ + seconds, value.offset_);
    }

    DateTime DateTime::AddSeconds(std::int64_t seconds, const DateTime& value)
    {
        return AddSeconds(value, seconds);
    }

    DateTime DateTime::SubtractSeconds(const DateTime& value, std::uint64_t seconds)
    {
        const std::int64_t wholeSeconds = value.value_.SecondsSinceEpoch();
        // Throws when the result would fall before second zero of the epoch; 100 seconds minus 101
        // is refused.
        if (seconds > static_cast<std::uint64_t>(wholeSeconds))
            Throw("Invalid state.");
        return DateTime(LocalDateTime::FromSecondsSinceEpoch(wholeSeconds - static_cast<std::int64_t>(seconds)),
                        value.offset_);
    }

    DateTime DateTime::AddHours(std::int64_t hours) const
    {
        return DateTime(value_.AddHours(hours), offset_);
    }

    DateTime DateTime::AddMinutes(std::int64_t minutes) const
    {
        return DateTime(value_.AddMinutes(minutes), offset_);
    }

    DateTime DateTime::AddSecondsExact(std::int64_t seconds) const
    {
        return DateTime(value_.AddSeconds(seconds), offset_);
    }

    // A fixed thirty days, not one calendar month.
    DateTime DateTime::AddThirtyDays() const
    {
        return DateTime(value_.AddDays(30), offset_);
    }

    // Positive when a is the later instant.
    std::int64_t DateTime::DifferenceInSeconds(const DateTime& a, const DateTime& b)
    {
        return a.ToUtcSeconds() - b.ToUtcSeconds();
    }

    std::int64_t DateTime::ToUtcSeconds() const
    {
        // Wall clock minus offset: 12:00 at +02:00 gives the seconds of 10:00 UTC.
        return value_.SecondsSinceEpoch() - 60 * static_cast<std::int64_t>(offset_);
    }

    bool DateTime::IsDefault() const
    {
        // True only for offset 0 with the wall clock at DateTimeMinimum.
        return offset_ == 0 && value_.Value() == DateTimeMinimum;
    }

    // The same instant, whatever the two offsets: 12:00 at +02:00 equals 10:00 at +00:00.
    bool DateTime::Equals(const DateTime& a, const DateTime& b)
    {
        return a.ToUtcSeconds() == b.ToUtcSeconds();
    }

    bool DateTime::IsBefore(const DateTime& a, const DateTime& b)
    {
        return a.ToUtcSeconds() < b.ToUtcSeconds();
    }

    bool DateTime::IsAfter(const DateTime& a, const DateTime& b)
    {
        return a.ToUtcSeconds() > b.ToUtcSeconds();
    }

    int DateTime::Compare(const DateTime& a, const DateTime& b)
    {
        const std::int64_t left = a.ToUtcSeconds();
        const std::int64_t right = b.ToUtcSeconds();
        return left > right ? 1 : (left < right ? -1 : 0);
    }

    std::string DateTime::DayOfWeekText() const
    {
        // The text is boost's stream output for the date part.
        return StreamText(value_.Value().date().day_of_week());
    }

    std::string DateTime::MonthText() const
    {
        return StreamText(value_.Value().date().month());
    }

    std::string DateTime::DateText() const
    {
        return StreamText(value_.Value().date());
    }

    std::string DateTime::TimeOfDayText() const
    {
        return StreamText(value_.Value().time_of_day());
    }

    void DateTime::Validate() const
    {
        value_.Validate();
        // Rechecks the offset, which throws when it is out of range.
        CheckedOffset(offset_);
    }
}
