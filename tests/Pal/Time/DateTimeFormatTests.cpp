/*
 * Checks the strftime-style formatting functions against fixed values. Patterns read the fields of
 * the value they are given, and output longer than 63 characters comes back as an empty string.
 * Counts reach the year 9999 without clamping. Counts before the epoch or past the representable
 * range throw, and the tests compare the exception text through MessageOf. A last test checks that
 * EpochMilliseconds refuses negative counts and that Now falls between two system_clock readings
 * taken around it.
 */
#include "Pal/RuntimeException.h"
#include "Pal/Time/DateTimeFormat.h"
#include "Pal/Time/EpochMilliseconds.h"
#include "support/ExceptionText.h"

#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time.hpp>

#include <chrono>
#include <functional>
#include <limits>
#include <string>

using TestSupport::MessageOf;

namespace
{
    using boost::gregorian::date;
    using boost::posix_time::ptime;
    using boost::posix_time::time_duration;

}

TEST(DateTimeFormat, PatternsUseTheValuesOwnFields)
{
    // All expected strings below come from these fields: 5 January 2018, 10:20:30.
    const Pal::LocalDateTime value = Pal::LocalDateTime::FromComponents(2018, 1, 5, 10, 20, 30);
    struct Case
    {
        const char* pattern;
        const char* expected;
    };
    // %e prints the day without a leading zero and %d with one, so the same day gives 5 and 05; an
    // empty pattern yields an empty string rather than throwing.
    const Case cases[] = {
        {"%e", "5"},
        {"%d", "05"},
        {"%T", "10:20:30"},
        {"%e.%m.%Y %T", "5.01.2018 10:20:30"},
        {"%Y-%m-%dT%H:%M:%S", "2018-01-05T10:20:30"},
        {"", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(c.expected, Pal::FormatDateTime(value, c.pattern));
    }
    EXPECT_EQ("2018-01-05T10:20:30", Pal::FormatIsoDateTime(value));
    // The boost ptime overload must print the same text as the LocalDateTime overload for the same
    // fields.
    EXPECT_EQ("2018-01-05T10:20:30", Pal::FormatIsoDateTime(ptime(date(2018, 1, 5), time_duration(10, 20, 30))));
    // The wide form takes the seconds count of the same value and prints the same fields, so the
    // count goes through the formatter without a shift of zone.
    EXPECT_EQ(L"5 10:20:30", Pal::FormatSecondsSinceEpochWide(value.SecondsSinceEpoch(), L"%e %T"));
}

TEST(DateTimeFormat, OutputsOver63CharactersAreEmpty)
{
    // 63 characters is the longest output kept; 64 literal characters, or 60 characters plus a
    // four-digit year (64 in all), give an empty string.
    const std::string sixtyThree(63, 'x');
    EXPECT_EQ(sixtyThree, Pal::FormatSecondsSinceEpoch(0, sixtyThree));
    EXPECT_EQ("", Pal::FormatSecondsSinceEpoch(0, sixtyThree + "x"));
    EXPECT_EQ("", Pal::FormatSecondsSinceEpoch(0, std::string(60, 'x') + "%Y"));
    // The wide variant keeps the same limit, counted in wide characters.
    EXPECT_EQ(L"", Pal::FormatSecondsSinceEpochWide(0, std::wstring(64, L'x')));
}

TEST(DateTimeFormat, RangeOfCounts)
{
    // Past 2038 and up to the last date of the range.
    EXPECT_EQ("2038-01-19T03:14:08", Pal::FormatSecondsSinceEpoch(2147483648LL, "%Y-%m-%dT%T"));
    EXPECT_EQ("9999-12-31T00:00:00", Pal::FormatIsoDateTime(Pal::UtcDateTime(Pal::DateTimeMaximum)));
    // Counts after the year 3000 print their own date, not a clamped one.
    EXPECT_EQ("3000-12-31 23:59:59", Pal::FormatSecondsSinceEpoch(32535215999LL, "%Y-%m-%d %T"));
    EXPECT_EQ("3001-01-01 00:00:00", Pal::FormatSecondsSinceEpoch(32535216000LL, "%Y-%m-%d %T"));
    EXPECT_EQ("9999-12-31 00:00:00", Pal::FormatSecondsSinceEpoch(253402214400LL, "%Y-%m-%d %T"));

    // A negative count, the largest int64 count, not_a_date_time and one microsecond before the
    // epoch all throw with this one message.
    const std::string failure = "Unable to convert value to an equivalent struct tm representation.";
    EXPECT_EQ(failure, MessageOf([] { Pal::FormatSecondsSinceEpoch(-1, "%Y"); }));
    EXPECT_EQ(failure, MessageOf([] { Pal::FormatSecondsSinceEpochWide(-1, L"%Y"); }));
    EXPECT_EQ(failure, MessageOf([] { Pal::FormatSecondsSinceEpoch(std::numeric_limits<std::int64_t>::max(), "%Y"); }));
    EXPECT_EQ(failure, MessageOf([] { Pal::FormatDateTime(ptime(boost::posix_time::not_a_date_time), "%Y"); }));
    EXPECT_EQ(failure, MessageOf([] {
                  Pal::FormatDateTime(ptime(date(1970, 1, 1)) - boost::posix_time::microseconds(1), "%Y");
              }));
}

TEST(EpochMilliseconds, CountIsNeverNegative)
{
    EXPECT_EQ(0, Pal::EpochMilliseconds(0).Count());
    EXPECT_EQ("Values since the epoch must by definition be non-negative.",
              MessageOf([] { Pal::EpochMilliseconds(-1); }));

    // The readings before and after bracket Now; the bounds are inclusive because all three can
    // fall in the same millisecond.
    const auto before = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    const Pal::EpochMilliseconds now = Pal::EpochMilliseconds::Now();
    const auto after = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    EXPECT_GE(now.Count(), before);
    EXPECT_LE(now.Count(), after);
}
