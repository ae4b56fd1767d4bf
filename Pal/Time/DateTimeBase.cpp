/*
 * Implements the range-checked date-time for both clocks. Every factory ends in the ptime
 * constructor, which validates against [DateTimeMinimum, DateTimeMaximum]. The Detail range
 * helpers do all epoch arithmetic on 64-bit microsecond or second counts. Exact moves go through
 * Moved, which keeps fractions of a second; the + and - operators go through whole seconds and
 * drop them. Parsing leaves field splitting to ParseIsoParts and builds the ptime itself. The two
 * clock instantiations compiled at the end match the extern declarations in the header.
 */
#include "Pal/Time/DateTimeBase.h"

#include "Pal/RuntimeException.h"
#include "Pal/Time/IsoDateTimeParts.h"

#include <boost/date_time/posix_time/posix_time.hpp>

#include <ctime>
#include <limits>

namespace Pal
{
    // DateTimeFormat casts 64-bit second counts to time_t, and a 32-bit time_t would wrap well
    // inside the range, so the build stops here instead.
    static_assert(sizeof(std::time_t) == 8, "times must be 64-bit seconds");

    namespace Detail
    {
        boost::posix_time::ptime UtcClock::Now()
        {
            // second_clock drops the fraction, so Now values hold whole seconds; the constructor
            // still range-checks them, so a clock set before 1970 makes Now throw "Invalid
            // state.".
            return boost::posix_time::second_clock::universal_time();
        }

        boost::posix_time::ptime LocalClock::Now()
        {
            return boost::posix_time::second_clock::local_time();
        }
    }

    template <typename Clock>
    DateTimeBase<Clock>::DateTimeBase() : value_(DateTimeMinimum)
    {
    }

    template <typename Clock>
    DateTimeBase<Clock>::DateTimeBase(const boost::posix_time::ptime& value) : value_(value)
    {
        // Every factory funnels through here, and special ptime values such as not_a_date_time are
        // refused too.
        Validate();
    }

    template <typename Clock>
    DateTimeBase<Clock> DateTimeBase<Clock>::FromDate(std::int32_t year, std::int32_t month, std::int32_t day)
    {
        if (!Detail::IsValidDate(year, month, day))
            Throw("Incorrect Date.", year, "-", month, "-", day);
        // FromDate(9999, 12, 31) gives exactly DateTimeMaximum, which is still accepted.
        return DateTimeBase(boost::posix_time::ptime(boost::gregorian::date(year, month, day)));
    }

    template <typename Clock>
    DateTimeBase<Clock> DateTimeBase<Clock>::FromComponents(std::int32_t year, std::int32_t month, std::int32_t day,
                                                            std::int32_t hour, std::int32_t minute,
                                                            std::int32_t second)
    {
        // IsValidDate also enforces years 1970..9999, so an earlier year gets the date message
        // rather than "Invalid state.".
        if (!Detail::IsValidDate(year, month, day))
            Throw("Invalid Date: ", year, "-", month, "-", day);
        // A negative field would silently move the value into another day.
        if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
            Throw("Invalid Time: ", hour, "-", minute, "-", second);
        // Fields on 9999-12-31 after 00:00:00 pass both checks above but fail here in the
        // constructor with "Invalid state.".
        return DateTimeBase(boost::posix_time::ptime(boost::gregorian::date(year, month, day),
                                                     boost::posix_time::time_duration(hour, minute, second)));
    }

    template <typename Clock>
    DateTimeBase<Clock> DateTimeBase<Clock>::FromSecondsSinceEpoch(std::int64_t seconds)
    {
        // A negative count or one past MaximumSecondsSinceEpoch throws "Invalid state." from the
        // helper.
        return DateTimeBase(Detail::FromWholeSecondsSinceEpoch(seconds));
    }

    template <typename Clock>
    DateTimeBase<Clock> DateTimeBase<Clock>::Now()
    {
        return DateTimeBase(Clock::Now());
    }

    template <typename Clock>
    DateTimeBase<Clock> DateTimeBase<Clock>::DateOnly() const
    {
        const boost::gregorian::date date = value_.date();
        // The date of a value in range is itself a valid date, so FromDate cannot throw here.
        return FromDate(date.year(), date.month(), date.day());
    }

    template <typename Clock>
    bool DateTimeBase<Clock>::TryParse(const std::string& text, DateTimeBase* output)
    {
        if (output == nullptr)
            Throw("Null pointer passed to DateTimeBase::TryParse.");
        *output = DateTimeBase();

        Detail::IsoDateTimeParts parts;
        // With withOffset false no offset is split off, and only the first three ':' fields of the
        // time are read.
        if (!Detail::ParseIsoParts(text, false, parts))
            return false;

        // The date is valid here, so only a time after midnight of the last day can be out of range.
        const boost::posix_time::ptime value(boost::gregorian::date(parts.year, parts.month, parts.day),
                                             boost::posix_time::time_duration(parts.hour, parts.minute, parts.second));
        *output = DateTimeBase(value);
        return true;
    }

    template <typename Clock>
    DateTimeBase<Clock> DateTimeBase<Clock>::Parse(const std::string& text)
    {
        // Starts at DateTimeMinimum, and TryParse overwrites it either way.
        DateTimeBase value;
        if (!TryParse(text, &value))
            Throw("Could not recover value from ISO 8601 string.");
        return value;
    }

    template <typename Clock>
    DateTimeBase<Clock> DateTimeBase<Clock>::Moved(std::int64_t count, std::int64_t unitSeconds,
                                                   const char* message) const
    {
        // Any count beyond the whole range leaves it; refusing it first keeps the arithmetic from overflowing.
        const std::int64_t limit = Detail::MaximumSecondsSinceEpoch / unitSeconds + 1;
        const std::int64_t microseconds = Detail::MicrosecondsSinceEpoch(value_);
        // The limit lies one unit past the whole range and only bounds the arithmetic; the check
        // on the moved count decides the exact edge. For days, 253402214400 / 86400 + 1 = 2932897.
        if (count > limit || count < -limit)
            Throw(message, count);
        // Example: AddDays(1) from 9999-12-30 12:00 lands past the maximum and throws "Invalid Day
        // Offset: " with the count 1. The bound on count keeps both the product and the sum far
        // from int64 overflow.
        const std::int64_t moved = microseconds + count * unitSeconds * Detail::MicrosecondsPerSecond;
        if (moved < 0 || moved > Detail::MaximumSecondsSinceEpoch * Detail::MicrosecondsPerSecond)
            Throw(message, count);
        // The microsecond remainder survives here, unlike in PlusWholeSeconds.
        return DateTimeBase(Detail::FromMicrosecondsSinceEpoch(moved));
    }

    template <typename Clock>
    DateTimeBase<Clock> DateTimeBase<Clock>::AddDays(std::int64_t days) const
    {
        // A day is always 86400 seconds, because ptime counts no leap seconds.
        return Moved(days, 86400, "Invalid Day Offset: ");
    }

    template <typename Clock>
    DateTimeBase<Clock> DateTimeBase<Clock>::AddHours(std::int64_t hours) const
    {
        return Moved(hours, 3600, "Incorrect Hour offset: ");
    }

    template <typename Clock>
    DateTimeBase<Clock> DateTimeBase<Clock>::AddMinutes(std::int64_t minutes) const
    {
        return Moved(minutes, 60, "Incorrect Minute offset: ");
    }

    template <typename Clock>
    DateTimeBase<Clock> DateTimeBase<Clock>::AddSeconds(std::int64_t seconds) const
    {
        return Moved(seconds, 1, "Incorrect Second offset: ");
    }

    template <typename Clock>
    DateTimeBase<Clock> DateTimeBase<Clock>::PlusWholeSeconds(std::int64_t seconds) const
    {
        // Example: 10:00:00.5 plus 1 gives 10:00:01, since SecondsSinceEpoch first cuts off the
        // half second.
        return FromSecondsSinceEpoch(Detail::AddWholeSeconds(SecondsSinceEpoch(), seconds));
    }

    template <typename Clock>
    DateTimeBase<Clock> DateTimeBase<Clock>::MinusWholeSeconds(std::int64_t seconds) const
    {
        // Negating the minimum int64 would overflow, so that count is refused first; any other
        // count is negated and then range-checked by AddWholeSeconds.
        if (seconds == std::numeric_limits<std::int64_t>::min())
            Throw("Invalid state.");
        return PlusWholeSeconds(-seconds);
    }

    template <typename Clock>
    int DateTimeBase<Clock>::Year() const
    {
        return value_.date().year();
    }

    template <typename Clock>
    int DateTimeBase<Clock>::Month() const
    {
        return value_.date().month();
    }

    template <typename Clock>
    int DateTimeBase<Clock>::Day() const
    {
        return value_.date().day();
    }

    template <typename Clock>
    int DateTimeBase<Clock>::Hour() const
    {
        // The time of day of a normal ptime is under 24 hours, so the cast loses nothing.
        return static_cast<int>(value_.time_of_day().hours());
    }

    template <typename Clock>
    int DateTimeBase<Clock>::Minute() const
    {
        return static_cast<int>(value_.time_of_day().minutes());
    }

    template <typename Clock>
    int DateTimeBase<Clock>::Second() const
    {
        return static_cast<int>(value_.time_of_day().seconds());
    }

    template <typename Clock>
    std::int64_t DateTimeBase<Clock>::SecondsSinceEpoch() const
    {
        // For a LocalDateTime this counts local wall-clock seconds, not UTC seconds.
        return Detail::WholeSecondsSinceEpoch(value_);
    }

    template <typename Clock>
    void DateTimeBase<Clock>::Validate() const
    {
        Detail::CheckDateTimeRange(value_);
    }

    // Member definitions live only in this file, so any Clock other than these two would need its
    // own instantiation to link.
    template class DateTimeBase<Detail::UtcClock>;
    template class DateTimeBase<Detail::LocalClock>;
}
