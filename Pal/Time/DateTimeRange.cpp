/*
 * Range checks and epoch arithmetic shared by the date-time types. Each conversion from a ptime
 * first calls CheckDateTimeRange. Each conversion back tests the count against the maximum before
 * Boost adds it, so results stay between 1970-01-01 and 9999-12-31 00:00:00.
 */
#include "Pal/Time/DateTimeRange.h"

#include "Pal/RuntimeException.h"

namespace Pal
{
    namespace Detail
    {
        namespace
        {
            // 253402214400 * 1000000 is about 2.5e17, well inside int64.
            constexpr std::int64_t MaximumMicrosecondsSinceEpoch = MaximumSecondsSinceEpoch * MicrosecondsPerSecond;

            bool IsLeapYear(std::int32_t year) noexcept
            {
                // The Gregorian rule makes 2024 and 2000 leap years, but not 2100.
                return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
            }
        }

        bool IsValidDate(std::int32_t year, std::int32_t month, std::int32_t day) noexcept
        {
            static constexpr std::int32_t daysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
            if (year < 1970 || year > 9999 || month < 1 || month > 12 || day < 1)
                return false;
            // Example: for 2100-02-29 lastDay is 28 + 0, so the date is refused; 2024-02-29 gets
            // 29 and passes.
            const std::int32_t lastDay = daysInMonth[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
            return day <= lastDay;
        }

        bool IsInDateTimeRange(const boost::posix_time::ptime& value) noexcept
        {
            // Special values are refused before any comparison is made.
            return !value.is_special() && value >= DateTimeMinimum && value <= DateTimeMaximum;
        }

        void CheckDateTimeRange(const boost::posix_time::ptime& value)
        {
            if (!IsInDateTimeRange(value))
                Throw("Invalid state.");
        }

        std::int64_t MicrosecondsSinceEpoch(const boost::posix_time::ptime& value)
        {
            CheckDateTimeRange(value);
            // The value is known to be in range here, so the result lies in
            // 0..MaximumMicrosecondsSinceEpoch.
            return (value - DateTimeMinimum).total_microseconds();
        }

        std::int64_t WholeSecondsSinceEpoch(const boost::posix_time::ptime& value)
        {
            // Not negative in range, so the division rounds down.
            return MicrosecondsSinceEpoch(value) / MicrosecondsPerSecond;
        }

        boost::posix_time::ptime FromMicrosecondsSinceEpoch(std::int64_t microseconds)
        {
            // Tested before Boost computes anything, so no count can overflow its arithmetic.
            if (microseconds < 0 || microseconds > MaximumMicrosecondsSinceEpoch)
                Throw("Invalid state.");
            // The count is non-negative here, so the remainder is too and the split into seconds
            // and microseconds is exact.
            return DateTimeMinimum + boost::posix_time::seconds(microseconds / MicrosecondsPerSecond) +
                   boost::posix_time::microseconds(microseconds % MicrosecondsPerSecond);
        }

        boost::posix_time::ptime FromWholeSecondsSinceEpoch(std::int64_t seconds)
        {
            if (seconds < 0 || seconds > MaximumSecondsSinceEpoch)
                Throw("Invalid state.");
            return DateTimeMinimum + boost::posix_time::seconds(seconds);
        }

        std::int64_t AddWholeSeconds(std::int64_t base, std::int64_t delta)
        {
            // The tests are rearranged so none of them overflows: base is checked to be
            // non-negative, so -base and the maximum minus base are safe. Example: base 100 with
            // delta -101 fails delta < -base.
            if (base < 0 || base > MaximumSecondsSinceEpoch || delta > MaximumSecondsSinceEpoch - base ||
                delta < -base)
                Throw("Invalid state.");
            return base + delta;
        }
    }
}
