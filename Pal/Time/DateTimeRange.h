#pragma once

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <cstdint>

namespace Pal
{
    // The valid range of every date-time value, both ends included. The maximum is midnight at the
    // start of 9999-12-31. Inline variables, so any static that includes this header and is
    // initialised after them in its own file sees them ready.
    inline const boost::posix_time::ptime DateTimeMinimum(boost::gregorian::date(1970, 1, 1));
    inline const boost::posix_time::ptime DateTimeMaximum(boost::gregorian::date(9999, 12, 31));

    namespace Detail
    {
        // Whole seconds from the minimum to the maximum.
        constexpr std::int64_t MaximumSecondsSinceEpoch = 253402214400;
        constexpr std::int64_t MicrosecondsPerSecond = 1000000;

        // Year 1970..9999, month 1..12, day within that month of the Gregorian calendar.
        bool IsValidDate(std::int32_t year, std::int32_t month, std::int32_t day) noexcept;

        // False for Boost's special values too.
        bool IsInDateTimeRange(const boost::posix_time::ptime& value) noexcept;

        // Throws "Invalid state." unless the value is in range.
        void CheckDateTimeRange(const boost::posix_time::ptime& value);

        // Microseconds and whole seconds since 1970-01-01 00:00:00 of a value in range (64-bit, so
        // every date up to the maximum counts correctly). Fractions are cut off.
        std::int64_t MicrosecondsSinceEpoch(const boost::posix_time::ptime& value);
        std::int64_t WholeSecondsSinceEpoch(const boost::posix_time::ptime& value);

        // 1970-01-01 00:00:00 plus the count; "Invalid state." when the result is out of range.
        boost::posix_time::ptime FromMicrosecondsSinceEpoch(std::int64_t microseconds);
        boost::posix_time::ptime FromWholeSecondsSinceEpoch(std::int64_t seconds);

        // base + delta for a base in range, without overflow; "Invalid state." when the result is out of range.
        std::int64_t AddWholeSeconds(std::int64_t base, std::int64_t delta);
    }
}
