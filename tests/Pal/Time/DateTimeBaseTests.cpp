/*
 * Tests the UTC and local date-time types over a boost ptime. The range runs from 1970-01-01 to
 * 9999-12-31 at midnight, and construction from a ptime, from date fields, from components, from
 * seconds or from ISO text checks it. Whole-second arithmetic drops fractions, while the Add moves
 * keep them, and Now is cut to the second. Errors are compared by their exact message through
 * MessageOf, so each message string is part of what is tested.
 */
#include "Pal/RuntimeException.h"
#include "Pal/Time/DateTimeBase.h"
#include "support/ExceptionText.h"

#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time.hpp>

#include <ctime>
#include <functional>
#include <stdexcept>
#include <string>

using TestSupport::MessageOf;

namespace
{
    using boost::gregorian::date;
    using boost::posix_time::microseconds;
    using boost::posix_time::ptime;
    using boost::posix_time::time_duration;


    // The maximum is midnight at the start of 9999-12-31, so even one second into that day is
    // outside the range.
    const ptime MaximumPlusOneSecond = ptime(date(9999, 12, 31), time_duration(0, 0, 1));
}

TEST(DateTimeBase, RangeIsCheckedOnConstruction)
{
    // A default-constructed value of either type holds the minimum.
    EXPECT_EQ(Pal::DateTimeMinimum, Pal::UtcDateTime().Value());
    EXPECT_EQ(Pal::DateTimeMinimum, Pal::LocalDateTime().Value());
    EXPECT_EQ(ptime(date(1970, 1, 1)), Pal::DateTimeMinimum);
    EXPECT_EQ(ptime(date(9999, 12, 31)), Pal::DateTimeMaximum);

    // The maximum itself is inside the range, so the bound is inclusive.
    EXPECT_NO_THROW(Pal::UtcDateTime(Pal::DateTimeMaximum));
    // Besides values just outside either end, boost's special values (not-a-date-time and both
    // infinities) are refused with the same message.
    const ptime outside[] = {
        ptime(date(1969, 12, 31), time_duration(23, 59, 59)),
        MaximumPlusOneSecond,
        Pal::DateTimeMaximum + microseconds(1),
        ptime(boost::posix_time::not_a_date_time),
        ptime(boost::posix_time::pos_infin),
        ptime(boost::posix_time::neg_infin),
    };
    for (const ptime& value : outside)
    {
        SCOPED_TRACE(boost::posix_time::to_simple_string(value));
        EXPECT_EQ("Invalid state.", MessageOf([&] { Pal::UtcDateTime utc(value); }));
        EXPECT_EQ("Invalid state.", MessageOf([&] { Pal::LocalDateTime local(value); }));
    }
}

TEST(DateTimeBase, FromDateAndComponentsCheckTheCalendar)
{
    EXPECT_EQ(ptime(date(2024, 2, 29)), Pal::LocalDateTime::FromDate(2024, 2, 29).Value());
    EXPECT_EQ(ptime(date(2000, 2, 29)), Pal::UtcDateTime::FromDate(2000, 2, 29).Value());
    EXPECT_EQ(ptime(date(9999, 12, 31)), Pal::UtcDateTime::FromDate(9999, 12, 31).Value());

    struct Case
    {
        int year, month, day;
        const char* fields;
    };
    // 2100 is not a leap year because it is divisible by 100 but not by 400; 1969 falls before the
    // minimum and 10000 after the maximum.
    const Case invalidDates[] = {
        {2018, 2, 30, "2018-2-30"}, {2100, 2, 29, "2100-2-29"}, {2018, 13, 1, "2018-13-1"},
        {2018, 1, 0, "2018-1-0"},   {2018, 4, 31, "2018-4-31"}, {1969, 12, 31, "1969-12-31"},
        {10000, 1, 1, "10000-1-1"}, {2018, 0, 10, "2018-0-10"}, {2018, -1, 10, "2018--1-10"},
    };
    for (const Case& c : invalidDates)
    {
        SCOPED_TRACE(c.fields);
        // FromDate and FromComponents report the same fields with different prefixes; the fields
        // are joined by '-', so month -1 reads "2018--1-10".
        EXPECT_EQ(std::string("Incorrect Date.") + c.fields,
                  MessageOf([&] { Pal::LocalDateTime::FromDate(c.year, c.month, c.day); }));
        EXPECT_EQ(std::string("Invalid Date: ") + c.fields,
                  MessageOf([&] { Pal::LocalDateTime::FromComponents(c.year, c.month, c.day, 0, 0, 0); }));
    }

    const Pal::LocalDateTime value = Pal::LocalDateTime::FromComponents(2018, 1, 17, 9, 5, 7);
    EXPECT_EQ(2018, value.Year());
    EXPECT_EQ(1, value.Month());
    EXPECT_EQ(17, value.Day());
    EXPECT_EQ(9, value.Hour());
    EXPECT_EQ(5, value.Minute());
    EXPECT_EQ(7, value.Second());

    // Hour 24, minute 60 and second 60 are all refused, so no leap second or end-of-day 24:00 is
    // accepted.
    EXPECT_EQ("Invalid Time: 24-0-0", MessageOf([] { Pal::UtcDateTime::FromComponents(2018, 1, 17, 24, 0, 0); }));
    EXPECT_EQ("Invalid Time: 0-60-0", MessageOf([] { Pal::UtcDateTime::FromComponents(2018, 1, 17, 0, 60, 0); }));
    EXPECT_EQ("Invalid Time: 0-0-60", MessageOf([] { Pal::UtcDateTime::FromComponents(2018, 1, 17, 0, 0, 60); }));
    // A negative field would otherwise land on another day.
    EXPECT_EQ("Invalid Time: -1-0-0", MessageOf([] { Pal::UtcDateTime::FromComponents(2018, 1, 17, -1, 0, 0); }));
    EXPECT_EQ("Invalid Time: 0-0--5", MessageOf([] { Pal::UtcDateTime::FromComponents(2018, 1, 17, 0, 0, -5); }));
    // Valid fields that lie past the maximum give the range message, not a calendar one.
    EXPECT_EQ("Invalid state.", MessageOf([] { Pal::UtcDateTime::FromComponents(9999, 12, 31, 0, 0, 1); }));
}

TEST(DateTimeBase, WholeSecondsAre64Bit)
{
    struct Case
    {
        std::int64_t seconds;
        ptime value;
    };
    // 2147483647 is the largest 32-bit signed count (2038-01-19 03:14:07), and 4294967296 is 2 to
    // the 32nd (2106-02-07 06:28:16); both must round-trip through the 64-bit seconds.
    const Case cases[] = {
        {0, ptime(date(1970, 1, 1))},
        {2147483647, ptime(date(2038, 1, 19), time_duration(3, 14, 7))},
        {2147483648, ptime(date(2038, 1, 19), time_duration(3, 14, 8))},
        {4294967296, ptime(date(2106, 2, 7), time_duration(6, 28, 16))},
        {253402214400, Pal::DateTimeMaximum},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.seconds);
        const Pal::UtcDateTime value = Pal::UtcDateTime::FromSecondsSinceEpoch(c.seconds);
        EXPECT_EQ(c.value, value.Value());
        EXPECT_EQ(c.seconds, value.SecondsSinceEpoch());
    }
    EXPECT_EQ("Invalid state.", MessageOf([] { Pal::UtcDateTime::FromSecondsSinceEpoch(-1); }));
    EXPECT_EQ("Invalid state.", MessageOf([] { Pal::UtcDateTime::FromSecondsSinceEpoch(253402214401); }));

    const Pal::UtcDateTime in2030 = Pal::UtcDateTime::FromDate(2030, 1, 1);
    const Pal::UtcDateTime in2040 = Pal::UtcDateTime::FromDate(2040, 1, 1);
    EXPECT_TRUE(in2030 < in2040);
    // 2030 to 2040 spans 3652 days (ten years plus the leap days of 2032 and 2036); 3652 × 86400 =
    // 315532800.
    EXPECT_EQ(315532800, in2040 - in2030);
    EXPECT_EQ(-315532800, in2030 - in2040);
}

TEST(DateTimeBase, WholeSecondArithmeticDropsFractions)
{
    const Pal::LocalDateTime value(ptime(date(2018, 1, 17), time_duration(10, 20, 30) + microseconds(500000)));

    // value is 10:20:30.5; adding 30 gives 10:21:00, not 10:21:00.5, so the half second is dropped
    // before adding, and subtracting 30 gives 10:20:00.
    EXPECT_EQ(ptime(date(2018, 1, 17), time_duration(10, 21, 0)), (value + 30).Value());
    EXPECT_EQ(ptime(date(2018, 1, 17), time_duration(10, 21, 0)), (30 + value).Value());
    EXPECT_EQ(ptime(date(2018, 1, 17), time_duration(10, 20, 0)), (value - 30).Value());
    // Beyond the 32-bit range of seconds.
    EXPECT_EQ(ptime(date(2086, 2, 4), time_duration(13, 34, 38)), (value + 2147483648LL).Value());

    // 2018-01-17 is 17548 days after 1970-01-01, and 17548 × 86400 + 37230 (10:20:30) =
    // 1516184430, so subtracting one second more lands at 1969-12-31 23:59:59 and is refused.
    EXPECT_EQ("Invalid state.", MessageOf([&] { value - 1516184431LL; }));
    EXPECT_EQ("Invalid state.", MessageOf([] { Pal::LocalDateTime(Pal::DateTimeMaximum) + 1; }));
    // The extreme 64-bit counts are expected to give the range message and not to wrap into a
    // valid date.
    EXPECT_EQ("Invalid state.", MessageOf([&] { value + std::numeric_limits<std::int64_t>::max(); }));
    EXPECT_EQ("Invalid state.", MessageOf([&] { value - std::numeric_limits<std::int64_t>::min(); }));

    // The difference of two values counts whole seconds only.
    const Pal::LocalDateTime later(ptime(date(2018, 1, 17), time_duration(10, 20, 31) + microseconds(100000)));
    // The exact gap from 10:20:30.5 to 10:20:31.1 is 0.6 s, but the fractions are dropped first,
    // giving 31 − 30 = 1.
    EXPECT_EQ(1, later - value);
}

TEST(DateTimeBase, ExactMovesKeepFractionsAndReportTheirOffset)
{
    const Pal::UtcDateTime value(ptime(date(2018, 1, 17), time_duration(10, 20, 30) + microseconds(500000)));
    // The Add moves keep the half second, unlike the + and − operators above.
    EXPECT_EQ(ptime(date(2018, 1, 17), time_duration(10, 20, 31) + microseconds(500000)),
              value.AddSeconds(1).Value());
    EXPECT_EQ(ptime(date(2018, 1, 18), time_duration(10, 20, 30) + microseconds(500000)), value.AddDays(1).Value());
    EXPECT_EQ(ptime(date(2018, 1, 17), time_duration(8, 20, 30) + microseconds(500000)), value.AddHours(-2).Value());
    EXPECT_EQ(ptime(date(2018, 1, 17), time_duration(11, 0, 30) + microseconds(500000)),
              value.AddMinutes(40).Value());
    // Adding 30 days to January 17 crosses into February and gives February 16.
    EXPECT_EQ(ptime(date(2018, 2, 16), time_duration(10, 20, 30) + microseconds(500000)),
              value.AddDays(30).Value());

    const Pal::UtcDateTime maximum(Pal::DateTimeMaximum);
    // Each unit has its own message wording, and each message includes the offset that was asked
    // for.
    EXPECT_EQ("Invalid Day Offset: 1", MessageOf([&] { maximum.AddDays(1); }));
    EXPECT_EQ("Incorrect Hour offset: 1", MessageOf([&] { maximum.AddHours(1); }));
    EXPECT_EQ("Incorrect Minute offset: 1", MessageOf([&] { maximum.AddMinutes(1); }));
    EXPECT_EQ("Incorrect Second offset: 1", MessageOf([&] { maximum.AddSeconds(1); }));
    // 17548 days back from 2018-01-17 reaches exactly 1970-01-01, as the following check shows, so
    // one day more falls before the minimum.
    EXPECT_EQ("Invalid Day Offset: -17549", MessageOf([&] { value.AddDays(-17549); }));
    EXPECT_EQ(ptime(date(1970, 1, 1), time_duration(10, 20, 30) + microseconds(500000)),
              value.AddDays(-17548).Value());
    // Counts far beyond the range must not overflow into a valid value.
    EXPECT_EQ("Invalid Day Offset: 2147483647", MessageOf([&] { value.AddDays(2147483647); }));
    EXPECT_EQ("Invalid Day Offset: 106751991167",
              MessageOf([&] { value.AddDays(106751991167LL); }));
    // The message prints the smallest 64-bit value as it was passed.
    EXPECT_EQ("Incorrect Second offset: -9223372036854775808",
              MessageOf([&] { value.AddSeconds(std::numeric_limits<std::int64_t>::min()); }));

    // DateOnly drops both the time of day and the fraction, giving midnight.
    EXPECT_EQ(ptime(date(2018, 1, 17)), value.DateOnly().Value());
}

TEST(DateTimeBase, TryParseReadsIsoWithoutOffset)
{
    struct Case
    {
        const char* text;
        ptime expected;
    };
    const ptime tenTwentyThirty(date(2018, 1, 17), time_duration(10, 20, 30));
    const Case accepted[] = {
        {"1970-01-01T00:00:00", Pal::DateTimeMinimum},
        {"9999-12-31T00:00:00", Pal::DateTimeMaximum},
        {"2018-01-17T10:20:30", tenTwentyThirty},
        // The number stops at the first character after the seconds' digits; further fields are ignored.
        {"2018-01-17T10:20:30Z", tenTwentyThirty},
        {"2018-01-17T10:20:30.5", tenTwentyThirty},
        {"2018-01-17T10:20:30+01:00", tenTwentyThirty},
        {" 2018 - 1 - 17 T 10 : 20 : 30 ", tenTwentyThirty},
        {"2024-02-29T23:59:59", ptime(date(2024, 2, 29), time_duration(23, 59, 59))},
    };
    // TryParse and Parse are expected to agree on every accepted text, for both types.
    for (const Case& c : accepted)
    {
        SCOPED_TRACE(c.text);
        Pal::UtcDateTime utc;
        ASSERT_TRUE(Pal::UtcDateTime::TryParse(c.text, &utc));
        EXPECT_EQ(c.expected, utc.Value());
        EXPECT_EQ(c.expected, Pal::LocalDateTime::Parse(c.text).Value());
    }

    // These texts have missing fields, an extra date field, out-of-range calendar or clock values,
    // or a date before the minimum.
    const char* const refused[] = {
        "",
        "2018-01-17",
        "1969-12-31T23:59:59",
        "2018-02-30T10:20:30",
        "2018-13-17T10:20:30",
        "2018-01-00T10:20:30",
        "2018-01T10:20:30",
        "2018-01-17-1T10:20:30",
        "2018-01-17T10:20",
        "2018-01-17T24:00:00",
        "2018-01-17T10:60:00",
        "2018-01-17T10:20:60",
        "2018-01-17T-1:20:30",
    };
    for (const char* text : refused)
    {
        SCOPED_TRACE(text);
        // The output starts at 2000-01-01, so the check shows that a failed TryParse resets it to
        // the minimum instead of leaving it unchanged.
        Pal::LocalDateTime local = Pal::LocalDateTime::FromDate(2000, 1, 1);
        EXPECT_FALSE(Pal::LocalDateTime::TryParse(text, &local));
        EXPECT_EQ(Pal::DateTimeMinimum, local.Value());
        // Parse gives one fixed message for every refused text.
        EXPECT_EQ("Could not recover value from ISO 8601 string.",
                  MessageOf([&] { Pal::UtcDateTime::Parse(text); }));
    }

    Pal::UtcDateTime output;
    // Text that parses but lies past the maximum makes TryParse throw the range message instead of
    // returning false; a null output pointer throws its own message.
    EXPECT_EQ("Invalid state.", MessageOf([&] { Pal::UtcDateTime::TryParse("9999-12-31T00:00:01", &output); }));
    EXPECT_EQ("Null pointer passed to DateTimeBase::TryParse.",
              MessageOf([] { Pal::UtcDateTime::TryParse("2018-01-17T10:20:30", nullptr); }));
}

TEST(DateTimeBase, FieldsWithoutNumbersThrowConversionErrors)
{
    Pal::UtcDateTime output;
    // Fields with no digits raise std::invalid_argument out of TryParse, and numbers too large for
    // an int raise std::out_of_range; neither is turned into a false return.
    EXPECT_THROW(Pal::UtcDateTime::TryParse("2018-xx-17T10:20:30", &output), std::invalid_argument);
    EXPECT_THROW(Pal::UtcDateTime::TryParse("2018-01-17T10::30", &output), std::invalid_argument);
    EXPECT_THROW(Pal::LocalDateTime::Parse("2018-01-17T10:20: "), std::invalid_argument);
    EXPECT_THROW(Pal::UtcDateTime::TryParse("2147483648-01-17T10:20:30", &output), std::out_of_range);
    EXPECT_THROW(Pal::UtcDateTime::TryParse("2018-01-17T10:20:99999999999", &output), std::out_of_range);
    try
    {
        Pal::UtcDateTime::TryParse("2018-xx-17T10:20:30", &output);
    }
    catch (const std::invalid_argument& e)
    {
        EXPECT_STREQ("invalid stoi argument", e.what());
    }
}

TEST(DateTimeBase, NowIsTheClockToTheSecond)
{
    // std::time counts whole seconds, so a value truncated to the second must lie between the
    // readings taken before and after Now.
    const std::int64_t before = static_cast<std::int64_t>(std::time(nullptr));
    const Pal::UtcDateTime now = Pal::UtcDateTime::Now();
    const std::int64_t after = static_cast<std::int64_t>(std::time(nullptr));
    EXPECT_GE(now.SecondsSinceEpoch(), before);
    EXPECT_LE(now.SecondsSinceEpoch(), after);
    // Both types are checked for a zero fractional part in the value that Now returns.
    EXPECT_EQ(0, now.Value().time_of_day().fractional_seconds());
    EXPECT_EQ(0, Pal::LocalDateTime::Now().Value().time_of_day().fractional_seconds());
}
