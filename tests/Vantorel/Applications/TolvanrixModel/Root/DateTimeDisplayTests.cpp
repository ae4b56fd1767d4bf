/*
 * Tests the formatting of date-times as this machine's local time in MM/DD/YY HH:MM form. Each
 * case sets TZ in POSIX form for its own scope. A value with an offset is converted to UTC and
 * then to local time. Instants before 1970 UTC, after the last displayable second, or landing
 * before 1970 local time are refused with "Invalid state." A negative raw seconds count throws
 * std::out_of_range instead.
 */
#include "Vantorel/Applications/TolvanrixModel/DateTimeDisplay.h"

#include "support/EnvironmentOverride.h"
#include "support/ExceptionText.h"

#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time.hpp>

#include <ctime>
#include <optional>
#include <stdexcept>

using Vantorel::Applications::TolvanrixModel::FormatDateTimeForDisplay;
using Vantorel::Applications::TolvanrixModel::FormatLocalDateTime;

namespace
{
    // Puts the process in a time zone given in POSIX form (no zone database needed) for one test.
    class TimeZone
    {
    public:
        // tzset makes the C time functions re-read TZ after it is changed.
        explicit TimeZone(const std::string& zone) : override_("TZ", zone) { tzset(); }
        ~TimeZone() { tzset(); }

    private:
        TestSupport::EnvironmentOverride override_;
    };

    // The text is a wall-clock time at offsetMinutes east of UTC. For example, 10:00 at +120 is
    // 08:00 UTC.
    Pal::DateTime WallClock(const char* text, int offsetMinutes)
    {
        return Pal::DateTime(boost::posix_time::time_from_string(text), offsetMinutes);
    }
}

TEST(DateTimeDisplayTest, AValueFromAnotherZoneShowsInThisComputersLocalTime)
{
    struct Case
    {
        const char* zone;
        const char* wallClock;
        int offsetMinutes;
        const char* shown;
    };
    // In POSIX TZ the sign is inverted: CET-1 is one hour east, so 08:00 UTC shows as 09:00.
    // Seconds are cut off, not rounded, so 10:00:59.9 shows 10:00. Years show only two digits, so
    // 9999 shows as 99.
    const Case cases[] = {
        {"UTC0", "2020-03-01 10:00:00", 120, "03/01/20 08:00"},
        {"CET-1", "2020-03-01 10:00:00", 120, "03/01/20 09:00"},
        {"UTC0", "2020-03-01 10:00:59.9", 0, "03/01/20 10:00"},
        {"UTC0", "1970-01-01 00:30:00", 0, "01/01/70 00:30"},
        {"UTC0", "2040-06-15 12:34:00", 0, "06/15/40 12:34"},
        {"UTC0", "9999-12-31 00:00:00", 0, "12/31/99 00:00"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.zone) + " " + c.wallClock);
        const TimeZone zone(c.zone);
        EXPECT_EQ(FormatDateTimeForDisplay(WallClock(c.wallClock, c.offsetMinutes)), c.shown);
    }
}

TEST(DateTimeDisplayTest, InstantsOutsideTheDisplayableRangeAreRefused)
{
    const TimeZone utc("UTC0");
    // 23:30 UTC on the day before 1970.
    EXPECT_EQ(TestSupport::MessageOf([] { FormatDateTimeForDisplay(WallClock("1970-01-01 00:30:00", 60)); }),
              "Invalid state.");
    // One second past 9999-12-31 00:00:00 is refused, although that exact midnight formats in the
    // previous test.
    EXPECT_EQ(TestSupport::MessageOf([] { FormatDateTimeForDisplay(WallClock("9999-12-31 00:00:01", 0)); }),
              "Invalid state.");

    // A zone west of UTC moves the first minutes of 1970 before the range.
    const TimeZone west("EST5");
    // EST5 is five hours west of UTC, so 60 seconds after the epoch is 19:01 local time on 31
    // December 1969.
    EXPECT_EQ(TestSupport::MessageOf([] { FormatLocalDateTime(Pal::UtcDateTime::FromSecondsSinceEpoch(60)); }),
              "Invalid state.");
}

TEST(DateTimeDisplayTest, AUtcTimeBefore1970IsARangeErrorInAnyZone)
{
    for (const char* zone : {"UTC0", "CET-1", "EST5"})
    {
        SCOPED_TRACE(zone);
        const TimeZone local(zone);
        // The values are -1 and -31536000 seconds, one 365-day year before the epoch. Each must
        // throw std::out_of_range in every zone.
        for (const std::int64_t seconds : {std::int64_t{-1}, std::int64_t{-86400} * 365})
        {
            try
            {
                FormatLocalDateTime(seconds);
                ADD_FAILURE() << seconds << " was formatted";
            }
            catch (const std::out_of_range& error)
            {
                EXPECT_STREQ("Cannot convert dates prior to Jan 1, 1970", error.what());
            }
        }
    }
}
