#pragma once

#include "Pal/Time/DateTimeRange.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <cstdint>
#include <string>

namespace Pal
{
    namespace Detail
    {
        // The current time to the whole second, split into calendar fields on the UTC clock. Throws Boost's
        // std::runtime_error "could not convert calendar time to UTC time" when the C library cannot.
        struct UtcClock
        {
            static boost::posix_time::ptime Now();
        };

        // The same on the local wall clock ("could not convert calendar time to local time").
        struct LocalClock
        {
            static boost::posix_time::ptime Now();
        };
    }

    // A calendar date and time of day, microsecond resolution, always within
    // [DateTimeMinimum, DateTimeMaximum]. Whole-second counts are 64-bit, so no date in the range wraps.
    // Every way of leaving the range throws Pal::RuntimeException.
    template <typename Clock>
    class DateTimeBase
    {
    public:
        // DateTimeMinimum.
        DateTimeBase();
        // "Invalid state." when out of range.
        explicit DateTimeBase(const boost::posix_time::ptime& value);

        // Midnight of that date; "Incorrect Date." followed by year-month-day when it is not a valid date.
        static DateTimeBase FromDate(std::int32_t year, std::int32_t month, std::int32_t day);
        // "Invalid Date: " or "Invalid Time: " followed by the fields when they are not valid.
        static DateTimeBase FromComponents(std::int32_t year, std::int32_t month, std::int32_t day,
                                           std::int32_t hour, std::int32_t minute, std::int32_t second);
        static DateTimeBase FromSecondsSinceEpoch(std::int64_t seconds);
        // The clock's current time to the whole second.
        static DateTimeBase Now();

        // Midnight at the start of the value's own day.
        DateTimeBase DateOnly() const;

        // Reads "YYYY-MM-DDThh:mm:ss" (anything after the seconds' digits is ignored). Returns false, with the
        // output set to DateTimeMinimum, for text of another shape or a date before 1970; throws "Invalid state."
        // for a time after the maximum.
        static bool TryParse(const std::string& text, DateTimeBase* output);
        // "Could not recover value from ISO 8601 string." where TryParse gives false.
        static DateTimeBase Parse(const std::string& text);

        // Exact moves that keep fractions of a second; each throws its own message followed by n when
        // the result leaves the range.
        DateTimeBase AddDays(std::int64_t days) const;
        DateTimeBase AddHours(std::int64_t hours) const;
        DateTimeBase AddMinutes(std::int64_t minutes) const;
        DateTimeBase AddSeconds(std::int64_t seconds) const;

        // 1970-01-01 00:00:00 plus the value's whole seconds moved by the given seconds (fractions are lost).
        friend DateTimeBase operator+(const DateTimeBase& value, std::int64_t seconds)
        {
            return value.PlusWholeSeconds(seconds);
        }
        friend DateTimeBase operator+(std::int64_t seconds, const DateTimeBase& value)
        {
            return value.PlusWholeSeconds(seconds);
        }
        friend DateTimeBase operator-(const DateTimeBase& value, std::int64_t seconds)
        {
            return value.MinusWholeSeconds(seconds);
        }
        // Difference of the whole seconds of the two values.
        friend std::int64_t operator-(const DateTimeBase& left, const DateTimeBase& right)
        {
            return left.SecondsSinceEpoch() - right.SecondsSinceEpoch();
        }

        // The full values, fractions of a second included.
        friend bool operator==(const DateTimeBase& a, const DateTimeBase& b) { return a.value_ == b.value_; }
        friend bool operator!=(const DateTimeBase& a, const DateTimeBase& b) { return a.value_ != b.value_; }
        friend bool operator<(const DateTimeBase& a, const DateTimeBase& b) { return a.value_ < b.value_; }
        friend bool operator<=(const DateTimeBase& a, const DateTimeBase& b) { return a.value_ <= b.value_; }
        friend bool operator>(const DateTimeBase& a, const DateTimeBase& b) { return a.value_ > b.value_; }
        friend bool operator>=(const DateTimeBase& a, const DateTimeBase& b) { return a.value_ >= b.value_; }

        int Year() const;
        int Month() const;
        int Day() const;
        int Hour() const;
        int Minute() const;
        int Second() const;

        // Whole seconds since 1970-01-01 00:00:00 on this value's own clock.
        std::int64_t SecondsSinceEpoch() const;

        const boost::posix_time::ptime& Value() const { return value_; }

        // "Invalid state." when out of range.
        void Validate() const;

    private:
        DateTimeBase PlusWholeSeconds(std::int64_t seconds) const;
        DateTimeBase MinusWholeSeconds(std::int64_t seconds) const;
        DateTimeBase Moved(std::int64_t count, std::int64_t unitSeconds, const char* message) const;

        boost::posix_time::ptime value_;
    };

    // File times and UTC time stamps.
    using UtcDateTime = DateTimeBase<Detail::UtcClock>;
    // The local wall clock.
    using LocalDateTime = DateTimeBase<Detail::LocalClock>;

    extern template class DateTimeBase<Detail::UtcClock>;
    extern template class DateTimeBase<Detail::LocalClock>;
}
