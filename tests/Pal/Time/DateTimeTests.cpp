/*
 * Exercises Pal::DateTime, a wall-clock time paired with a UTC offset in minutes. The tests cover
 * the offset rules, ISO text in both directions checked against reference vectors, the form Parse
 * chooses, comparison by instant, and arithmetic that keeps the offset. They also check Now and
 * FromLocalTicks under several TZ settings. TimeZoneOverride sets TZ and calls tzset for one case,
 * then restores both when destroyed, so it is scoped to each loop pass. Failures are matched on
 * the exact message MessageOf returns.
 */
#include "Pal/RuntimeException.h"
#include "Pal/Time/DateTime.h"

#include "support/EnvironmentOverride.h"
#include "support/ExceptionText.h"

#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time.hpp>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

using TestSupport::MessageOf;

namespace
{
    using boost::gregorian::date;
    using boost::posix_time::microseconds;
    using boost::posix_time::ptime;
    using boost::posix_time::time_duration;


    // Points the C library's local time at a zone for the lifetime of the object.
    class TimeZoneOverride
    {
    public:
        // Setting TZ alone does not change the zone the C library has cached; tzset rereads it so
        // local-time conversions see the new zone at once.
        explicit TimeZoneOverride(const std::string& zone) : override_(std::make_unique<TestSupport::EnvironmentOverride>("TZ", zone))
        {
            tzset();
        }
        ~TimeZoneOverride()
        {
            // TZ is restored before tzset rereads it; in the other order the test zone would stay
            // cached for every later test.
            override_.reset();
            tzset();
        }

    private:
        // Held by unique_ptr so the destructor can restore TZ explicitly and then call tzset,
        // instead of restoring only after the destructor body has run.
        std::unique_ptr<TestSupport::EnvironmentOverride> override_;
    };

    Pal::DateTime FromUtcSeconds(std::int64_t seconds, int offsetMinutes)
    {
        // The wall clock is the UTC count plus the offset: 1516179900 (09:05 UTC) with offset 60
        // becomes 1516183500, which reads 10:05.
        return Pal::DateTime(Pal::LocalDateTime::FromSecondsSinceEpoch(seconds + offsetMinutes * 60), offsetMinutes);
    }
}

TEST(DateTime, DefaultAndMaximum)
{
    // The default value is the epoch at offset 0; IsDefault turns false once the offset or the
    // time differs, even by one microsecond.
    const Pal::DateTime value;
    EXPECT_TRUE(value.IsDefault());
    EXPECT_EQ(0, value.GetOffsetMinutes());
    EXPECT_EQ("1970-01-01T00:00:00+00:00", value.ToIsoString());
    EXPECT_EQ("9999-12-31T00:00:00+00:00", Pal::DateTime::MaxValue().ToIsoString());

    EXPECT_FALSE(Pal::DateTime(Pal::DateTimeMinimum, 60).IsDefault());
    EXPECT_FALSE(Pal::DateTime(Pal::DateTimeMinimum + microseconds(1), 0).IsDefault());
}

TEST(DateTime, OffsetsMustBeWholeHalfHoursWithinFourteenHours)
{
    // Accepted offsets are multiples of 30 minutes from -840 to +840 inclusive.
    for (const int offset : {-840, -330, -30, 0, 30, 60, 390, 840})
    {
        SCOPED_TRACE(offset);
        EXPECT_EQ(offset, Pal::DateTime(ptime(date(2018, 1, 17)), offset).GetOffsetMinutes());
    }
    // -870 and 870 pass fourteen hours, and -45, 1 and 345 are not multiples of 30. 65536 + 60 and
    // -65536 would become the valid 60 and 0 if cut to 16 bits, so they must still be refused.
    for (const int offset : {-870, -45, 1, 345, 870, 65536 + 60, -65536})
    {
        SCOPED_TRACE(offset);
        EXPECT_EQ("Invalid state.", MessageOf([&] { Pal::DateTime(ptime(date(2018, 1, 17)), offset); }));
        EXPECT_EQ("Invalid state.", MessageOf([&] { Pal::DateTime::FromDate(2018, 1, 17, offset); }));
    }
    // A wall clock before the epoch is refused with the same message as a bad offset.
    EXPECT_EQ("Invalid state.", MessageOf([] { Pal::DateTime(ptime(date(1969, 12, 31)), 0); }));
    // An impossible day is reported by FromComponents and FromDate, each with its own message.
    EXPECT_EQ("Invalid Date: 2018-2-30", MessageOf([] { Pal::DateTime::FromComponents(2018, 2, 30, 0, 0, 0, 0); }));
    EXPECT_EQ("Incorrect Date.2018-2-30", MessageOf([] { Pal::DateTime::FromDate(2018, 2, 30, 0); }));
}

TEST(DateTime, IsoTextAgreesWithPythonDatetime)
{
    // datetime.fromtimestamp(seconds, timezone(timedelta(minutes=offset))).isoformat(), and the same
    // instant in UTC without zone, from Python 3.11's standard library.
    struct Vector
    {
        // The instant as seconds since the epoch in UTC.
        std::int64_t utcSeconds;
        int offsetMinutes;
        // Expected ISO text of the instant in the zone, with the offset suffix.
        const char* iso;
        // The same instant in UTC without a suffix, the form Parse reads as UTC.
        const char* utcIso;
    };
    // The first rows are the edges. They hold the epoch and the counts on either side of
    // 2147483648 (2^31). Next is the maximum, 253402214400, at +00:00 and, 50400 seconds earlier,
    // at +14:00, both reading 9999-12-31 midnight. Last comes 50400 at -14:00, whose wall clock is
    // the epoch. The rest spread over later years and half-hour offsets.
    const Vector vectors[] = {
        {0LL, 0, "1970-01-01T00:00:00+00:00", "1970-01-01T00:00:00"},
        {1516179900LL, 60, "2018-01-17T10:05:00+01:00", "2018-01-17T09:05:00"},
        {1516179900LL, -330, "2018-01-17T03:35:00-05:30", "2018-01-17T09:05:00"},
        {2147483647LL, 0, "2038-01-19T03:14:07+00:00", "2038-01-19T03:14:07"},
        {2147483648LL, -330, "2038-01-18T21:44:08-05:30", "2038-01-19T03:14:08"},
        {253402214400LL, 0, "9999-12-31T00:00:00+00:00", "9999-12-31T00:00:00"},
        {253402164000LL, 840, "9999-12-31T00:00:00+14:00", "9999-12-30T10:00:00"},
        {50400LL, -840, "1970-01-01T00:00:00-14:00", "1970-01-01T14:00:00"},
        {7892367831LL, 300, "2220-02-07T01:23:51+05:00", "2220-02-06T20:23:51"},
        {99427806633LL, 690, "5120-09-29T06:40:33+11:30", "5120-09-28T19:10:33"},
        {239475326207LL, 510, "9558-09-03T12:26:47+08:30", "9558-09-03T03:56:47"},
        {3584822989LL, -150, "2083-08-06T21:39:49-02:30", "2083-08-07T00:09:49"},
        {187694392229LL, -420, "7917-10-19T12:10:29-07:00", "7917-10-19T19:10:29"},
        {167079721687LL, -270, "7264-07-17T21:18:07-04:30", "7264-07-18T01:48:07"},
        {5860404157LL, -630, "2155-09-16T07:32:37-10:30", "2155-09-16T18:02:37"},
        {203401604390LL, -60, "8415-07-17T04:39:50-01:00", "8415-07-17T05:39:50"},
        {166141664130LL, -270, "7234-10-26T17:45:30-04:30", "7234-10-26T22:15:30"},
        {2927779041LL, -690, "2062-10-10T20:27:21-11:30", "2062-10-11T07:57:21"},
        {86771102344LL, -810, "4719-09-01T14:29:04-13:30", "4719-09-02T03:59:04"},
        {82613321784LL, -840, "4587-11-29T02:56:24-14:00", "4587-11-29T16:56:24"},
        {9985631561LL, -270, "2286-06-07T06:02:41-04:30", "2286-06-07T10:32:41"},
        {224240707780LL, -90, "9075-11-27T11:59:40-01:30", "9075-11-27T13:29:40"},
        {187354226340LL, 30, "7907-01-08T17:09:00+00:30", "7907-01-08T16:39:00"},
        {9292472006LL, 540, "2264-06-20T03:13:26+09:00", "2264-06-19T18:13:26"},
        {232987300684LL, -60, "9353-01-27T05:38:04-01:00", "9353-01-27T06:38:04"},
        {157827558448LL, 510, "6971-05-11T04:57:28+08:30", "6971-05-10T20:27:28"},
        {8033176939LL, -360, "2224-07-24T08:02:19-06:00", "2224-07-24T14:02:19"},
        {228614535990LL, -120, "9214-07-04T11:46:30-02:00", "9214-07-04T13:46:30"},
        {40949152217LL, -450, "3267-08-17T05:00:17-07:30", "3267-08-17T12:30:17"},
        {5095999910LL, -30, "2131-06-27T11:01:50-00:30", "2131-06-27T11:31:50"},
        {184102933157LL, 720, "7803-12-29T11:39:17+12:00", "7803-12-28T23:39:17"},
        {5910492202LL, 780, "2157-04-19T00:23:22+13:00", "2157-04-18T11:23:22"},
    };
    for (const Vector& v : vectors)
    {
        SCOPED_TRACE(v.iso);
        // Each vector is checked both ways: built from seconds it must print the text, and the
        // text must parse back to the same offset and instant.
        const Pal::DateTime value = FromUtcSeconds(v.utcSeconds, v.offsetMinutes);
        EXPECT_EQ(v.iso, value.ToIsoString());
        EXPECT_EQ(v.utcSeconds, value.ToUtcSeconds());

        const Pal::DateTime parsed = Pal::DateTime::ParseIso(v.iso);
        EXPECT_EQ(v.offsetMinutes, parsed.GetOffsetMinutes());
        EXPECT_EQ(v.utcSeconds, parsed.ToUtcSeconds());
        EXPECT_EQ(v.iso, parsed.ToIsoString());
        // Parse must agree with ParseIso for text that carries an offset.
        EXPECT_EQ(v.iso, Pal::DateTime::Parse(v.iso).ToIsoString());

        // Without offset the text is read as UTC.
        const Pal::DateTime utc = Pal::DateTime::Parse(v.utcIso);
        EXPECT_EQ(0, utc.GetOffsetMinutes());
        EXPECT_EQ(v.utcSeconds, utc.ToUtcSeconds());
        // Equals compares instants, so the UTC reading and the offset reading match.
        EXPECT_TRUE(Pal::DateTime::Equals(utc, parsed));
    }
}

TEST(DateTime, ParseChoosesTheFormByItsColons)
{
    // With two colons the text has no offset and is read as UTC; with three it carries one.
    const Pal::DateTime utc = Pal::DateTime::Parse("2018-01-17T10:20:30");
    EXPECT_EQ(0, utc.GetOffsetMinutes());
    // Value().Value() unwraps to the stored ptime, here exactly the parsed wall clock.
    EXPECT_EQ(ptime(date(2018, 1, 17), time_duration(10, 20, 30)), utc.Value().Value());

    const Pal::DateTime withOffset = Pal::DateTime::Parse("2018-01-17T10:20:30+01:00");
    EXPECT_EQ(60, withOffset.GetOffsetMinutes());
    // Hour reads the wall clock, so it gives 10, not the UTC hour 9.
    EXPECT_EQ(10, withOffset.Hour());

    const Pal::DateTime zulu = Pal::DateTime::Parse("2018-01-17T10:20:30Z");
    EXPECT_EQ(0, zulu.GetOffsetMinutes());
    EXPECT_EQ(10, zulu.Hour());

    // Two colons: the seconds' number stops at the "+", so this reads as UTC.
    const Pal::DateTime compactOffset = Pal::DateTime::Parse("2018-01-17T10:20:30+0530");
    EXPECT_EQ(0, compactOffset.GetOffsetMinutes());
    EXPECT_EQ("2018-01-17T10:20:30+00:00", compactOffset.ToIsoString());

    // None of these has two or three colons: the first, second and last have none, "10:20" has
    // one, and the long offset brings the count to four.
    for (const char* text : {"2018-01-17", "", "10:20", "2018-01-17T10:20:30+01:00:00", "2018-01-17T10"})
    {
        SCOPED_TRACE(text);
        EXPECT_EQ("Bad date string format.", MessageOf([&] { Pal::DateTime::Parse(text); }));
    }
    // The shape is right but the day is impossible; the form without an offset and the form with
    // one fail with different messages.
    EXPECT_EQ("Could not recover value from ISO 8601 string.",
              MessageOf([] { Pal::DateTime::Parse("2018-02-30T10:20:30"); }));
    EXPECT_EQ("Could not parse ISO string.", MessageOf([] { Pal::DateTime::Parse("2018-02-30T10:20:30+01:00"); }));
}

TEST(DateTime, ParseIsoChecksTheOffset)
{
    struct Case
    {
        const char* text;
        int offset;
    };
    // The accepted offsets cover both ends of ±14 hours, ±30 minutes and zero.
    const Case accepted[] = {
        {"2018-01-17T10:20:30-14:00", -840},
        {"2018-01-17T10:20:30+14:00", 840},
        {"2018-01-17T10:20:30+00:30", 30},
        {"2018-01-17T10:20:30-00:30", -30},
        {"2018-01-17T10:20:30+00:00", 0},
        {"2018-01-17T10:20:30-05:30", -330},
    };
    for (const Case& c : accepted)
    {
        SCOPED_TRACE(c.text);
        Pal::DateTime value;
        // ASSERT ends the test on failure, since checking the fields of a value that did not parse
        // would mean nothing.
        ASSERT_TRUE(Pal::DateTime::TryParseIso(c.text, &value));
        EXPECT_EQ(c.offset, value.GetOffsetMinutes());
        EXPECT_EQ(10, value.Hour());
        // The text must come back unchanged, including the minus of -00:30.
        EXPECT_EQ(c.text, value.ToIsoString());
    }

    // ParseIso is stricter than Parse. It refuses a 45-minute offset, an offset over 14 hours, the
    // compact form, text with no offset or with Z, missing seconds, month 13, and a wall clock
    // before the epoch.
    const char* const refused[] = {
        "2018-01-17T10:20:30+05:45",
        "2018-01-17T10:20:30+14:30",
        "2018-01-17T10:20:30+0530",
        "2018-01-17T10:20:30",
        "2018-01-17T10:20:30Z",
        "2018-01-17T10:20+01:00",
        "2018-13-17T10:20:30+01:00",
        "1969-12-31T23:00:00+01:00",
    };
    for (const char* text : refused)
    {
        SCOPED_TRACE(text);
        // Starting from MaxValue shows that a failed TryParseIso resets the output to the default
        // value.
        Pal::DateTime value = Pal::DateTime::MaxValue();
        EXPECT_FALSE(Pal::DateTime::TryParseIso(text, &value));
        EXPECT_TRUE(value.IsDefault());
        EXPECT_EQ("Could not parse ISO string.", MessageOf([&] { Pal::DateTime::ParseIso(text); }));
    }

    // Valid shape, but the wall clock lies after the maximum.
    EXPECT_EQ("Invalid state.", MessageOf([] { Pal::DateTime::ParseIso("9999-12-31T00:00:01+01:00"); }));
    // An offset field far beyond 32 bits of minutes must not wrap into a valid offset.
    EXPECT_EQ("Invalid state.", MessageOf([] { Pal::DateTime::ParseIso("2018-01-17T10:20:30+-2147483648:00"); }));
}

TEST(DateTime, FieldsWithoutNumbersThrowConversionErrors)
{
    // Conversion errors are the standard exception types and escape even from TryParseIso, so
    // callers of the Try form must still handle them.
    EXPECT_THROW(Pal::DateTime::Parse("2018-xx-17T10:20:30"), std::invalid_argument);
    EXPECT_THROW(Pal::DateTime::Parse("2018-xx-17T10:20:30+01:00"), std::invalid_argument);
    EXPECT_THROW(Pal::DateTime::ParseIso("2018-01-17T10:20:30+01:xx"), std::invalid_argument);
    Pal::DateTime value;
    EXPECT_THROW(Pal::DateTime::TryParseIso("2018-01-17Tab:20:30+01:00", &value), std::invalid_argument);
    // 99999999999 does not fit an int, unlike -2147483648 above, so it fails at conversion with
    // out_of_range.
    EXPECT_THROW(Pal::DateTime::ParseIso("2018-01-17T10:20:30+99999999999:00"), std::out_of_range);
}

TEST(DateTime, ComparisonIsOfInstantsToTheSecond)
{
    // 10:00 at +01:00 and 09:00 at +00:00 are one instant.
    const Pal::DateTime paris = Pal::DateTime::ParseIso("2018-01-17T10:00:00+01:00");
    const Pal::DateTime london = Pal::DateTime::ParseIso("2018-01-17T09:00:00+00:00");
    EXPECT_TRUE(Pal::DateTime::Equals(paris, london));
    EXPECT_EQ(0, Pal::DateTime::Compare(paris, london));
    EXPECT_FALSE(Pal::DateTime::IsBefore(paris, london));
    EXPECT_FALSE(Pal::DateTime::IsBefore(london, paris));
    EXPECT_TRUE(paris == london);
    EXPECT_TRUE(paris <= london && paris >= london);

    // Fractions of a second do not count.
    EXPECT_TRUE(Pal::DateTime(london.Value().Value() + microseconds(900000), 0) == london);

    const Pal::DateTime in2030 = Pal::DateTime::ParseIso("2030-06-01T00:00:00+00:00");
    const Pal::DateTime in2040 = Pal::DateTime::ParseIso("2040-06-01T00:00:00-05:30");
    EXPECT_TRUE(Pal::DateTime::IsAfter(in2040, in2030));
    EXPECT_TRUE(Pal::DateTime::IsBefore(in2030, in2040));
    EXPECT_EQ(1, Pal::DateTime::Compare(in2040, in2030));
    EXPECT_EQ(-1, Pal::DateTime::Compare(in2030, in2040));
    EXPECT_TRUE(in2030 < in2040 && in2040 > in2030 && in2030 != in2040);
    // The wall clocks are 3653 days apart (ten years with three leap days), 315619200 seconds. The
    // -05:30 offset puts the 2040 instant a further 19800 seconds later in UTC.
    EXPECT_EQ(315619200 + 330 * 60, Pal::DateTime::DifferenceInSeconds(in2040, in2030));

    // The latest value still compares after everything else.
    EXPECT_TRUE(Pal::DateTime::IsAfter(Pal::DateTime::MaxValue(), in2040));
    EXPECT_EQ(253402214400, Pal::DateTime::MaxValue().ToUtcSeconds());
    // The minimum wall clock at +14:00 is an instant before the epoch, so ToUtcSeconds can be
    // negative.
    EXPECT_EQ(-50400, Pal::DateTime(Pal::DateTimeMinimum, 840).ToUtcSeconds());
}

TEST(DateTime, ArithmeticKeepsTheOffset)
{
    // 10:20:30.5 at -05:30, used by all the arithmetic below.
    const Pal::DateTime value(ptime(date(2018, 1, 17), time_duration(10, 20, 30) + microseconds(500000)), -330);

    // AddSeconds drops the fraction: 10:20:30.5 plus 30 gives 10:21:00, not 10:21:00.5.
    const Pal::DateTime added = Pal::DateTime::AddSeconds(value, 30);
    EXPECT_EQ(ptime(date(2018, 1, 17), time_duration(10, 21, 0)), added.Value().Value());
    EXPECT_EQ(-330, added.GetOffsetMinutes());
    // The overload with the count first gives the same result.
    EXPECT_EQ(added.Value(), Pal::DateTime::AddSeconds(30, value).Value());
    // A count beyond 32 bits is handled: 2147483648 seconds after 10:20:30 on 2018-01-17 is
    // 13:34:38 on 2086-02-04.
    EXPECT_EQ(ptime(date(2086, 2, 4), time_duration(13, 34, 38)),
              Pal::DateTime::AddSeconds(value, 2147483648LL).Value().Value());

    const Pal::DateTime subtracted = Pal::DateTime::SubtractSeconds(value, 30);
    EXPECT_EQ(ptime(date(2018, 1, 17), time_duration(10, 20, 0)), subtracted.Value().Value());
    EXPECT_EQ(-330, subtracted.GetOffsetMinutes());
    // 1516184430 is the wall clock's whole seconds since the epoch, so subtracting it lands
    // exactly on the minimum; one second more goes below it and throws.
    EXPECT_EQ(ptime(date(1970, 1, 1)), Pal::DateTime::SubtractSeconds(value, 1516184430).Value().Value());
    EXPECT_EQ("Invalid state.", MessageOf([&] { Pal::DateTime::SubtractSeconds(value, 1516184431); }));
    // The largest 32-bit unsigned count is refused as well.
    EXPECT_EQ("Invalid state.", MessageOf([&] { Pal::DateTime::SubtractSeconds(value, 4294967295u); }));
    EXPECT_EQ("Invalid state.", MessageOf([] { Pal::DateTime::AddSeconds(Pal::DateTime::MaxValue(), 1); }));

    // AddSecondsExact keeps the half second that AddSeconds drops.
    const Pal::DateTime exact = value.AddSecondsExact(1);
    EXPECT_EQ(ptime(date(2018, 1, 17), time_duration(10, 20, 31) + microseconds(500000)), exact.Value().Value());
    EXPECT_EQ(-330, exact.GetOffsetMinutes());
    EXPECT_EQ(12, value.AddHours(2).Hour());
    EXPECT_EQ(50, value.AddMinutes(30).Minute());
    const Pal::DateTime thirtyDays = value.AddThirtyDays();
    // Thirty days from 17 January crosses into February and lands on the 16th, with the same
    // offset.
    EXPECT_EQ("2018-02-16T10:20:30-05:30", thirtyDays.ToIsoString());
    EXPECT_EQ(30 * 86400, Pal::DateTime::DifferenceInSeconds(thirtyDays, value));

    // At the maximum, AddHours and AddThirtyDays throw messages that name the amount added.
    EXPECT_EQ("Incorrect Hour offset: 1", MessageOf([] { Pal::DateTime::MaxValue().AddHours(1); }));
    EXPECT_EQ("Invalid Day Offset: 30", MessageOf([] { Pal::DateTime::MaxValue().AddThirtyDays(); }));
}

TEST(DateTime, FromUtcTicksCutsToWholeSeconds)
{
    const Pal::UtcDateTime utc(ptime(date(2018, 1, 17), time_duration(10, 20, 30) + microseconds(999999)));
    const Pal::DateTime value = Pal::DateTime::FromUtcTicks(utc);
    EXPECT_EQ(0, value.GetOffsetMinutes());
    // Truncated, not rounded: .999999 is dropped, and the offset is 0.
    EXPECT_EQ(ptime(date(2018, 1, 17), time_duration(10, 20, 30)), value.Value().Value());
}

TEST(DateTime, TextsOfTheWallClock)
{
    // The texts read the wall clock: 09:05 at +01:00 prints 09:05, and 17 January 2018 is a
    // Wednesday.
    const Pal::DateTime value(ptime(date(2018, 1, 17), time_duration(9, 5, 0)), 60);
    EXPECT_EQ("Wed", value.DayOfWeekText());
    EXPECT_EQ("Jan", value.MonthText());
    EXPECT_EQ("2018-Jan-17", value.DateText());
    EXPECT_EQ("09:05:00", value.TimeOfDayText());
    EXPECT_EQ("-05:30", Pal::DateTime::FormatOffset(-330));
    EXPECT_EQ("+14:00", Pal::DateTime::FormatOffset(840));
    EXPECT_EQ("+00:00", Pal::DateTime::FormatOffset(0));
    // A negative offset under an hour keeps its sign even though the hours are 00.
    EXPECT_EQ("-00:30", Pal::DateTime::FormatOffset(-30));
}

TEST(DateTime, NowInZonesWithAndWithoutCarriableOffsets)
{
    struct Case
    {
        const char* zone;
        // Local minus UTC in seconds, or 0 when the zone's offset cannot be carried and UTC is used.
        int expectedOffsetMinutes;
        // What the C library actually applies, used to check the local clock and FromLocalTicks.
        int actualOffsetSeconds;
    };
    // In POSIX TZ strings the sign is inverted: IST-5:30 is +05:30 (330 minutes) and <-0330>3:30
    // is -03:30 (-210). +05:45, given directly or through the zone database, is not a multiple of
    // 30 minutes, so Now uses offset 0.
    const Case cases[] = {
        {"UTC0", 0, 0},
        {"IST-5:30", 330, 19800},
        {"<-0330>3:30", -210, -12600},
        {"<+0545>-5:45", 0, 20700},
        {"Asia/Kathmandu", 0, 20700},
        {"Asia/Kolkata", 330, 19800},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.zone);
        // Scoped to this iteration so TZ is restored before the next zone.
        const TimeZoneOverride zone(c.zone);

        // time(nullptr) before and after brackets the instant Now must return, whatever offset it
        // chooses.
        const std::int64_t before = static_cast<std::int64_t>(std::time(nullptr));
        Pal::DateTime now;
        ASSERT_NO_THROW(now = Pal::DateTime::Now());
        const std::int64_t after = static_cast<std::int64_t>(std::time(nullptr));
        EXPECT_EQ(c.expectedOffsetMinutes, now.GetOffsetMinutes());
        EXPECT_GE(now.ToUtcSeconds(), before);
        EXPECT_LE(now.ToUtcSeconds(), after);
        // Whatever the offset, the text parses back to the same instant.
        EXPECT_TRUE(Pal::DateTime::Equals(now, Pal::DateTime::Parse(now.ToIsoString())));

        // The local clock itself is unaffected.
        const Pal::LocalDateTime local = Pal::LocalDateTime::Now();
        const Pal::UtcDateTime utc = Pal::UtcDateTime::Now();
        // Two separate Now calls can straddle a second, hence the tolerance of 2.
        EXPECT_NEAR(c.actualOffsetSeconds, local.SecondsSinceEpoch() - utc.SecondsSinceEpoch(), 2);

        // A wall-clock value of this zone keeps its instant too.
        const Pal::LocalDateTime wallClock = Pal::LocalDateTime::FromComponents(2018, 1, 17, 10, 0, 0);
        const Pal::DateTime fromLocal = Pal::DateTime::FromLocalTicks(wallClock);
        EXPECT_EQ(c.expectedOffsetMinutes, fromLocal.GetOffsetMinutes());
        // The wall clock is converted with the zone's real offset even when it cannot be carried:
        // 10:00 in Kathmandu is 04:15 UTC, stored with offset 0.
        EXPECT_EQ(wallClock.SecondsSinceEpoch() - c.actualOffsetSeconds, fromLocal.ToUtcSeconds());

        const Pal::DateTime utcNow = Pal::DateTime::UtcNow();
        EXPECT_EQ(0, utcNow.GetOffsetMinutes());
        // UtcNow has offset 0 whatever TZ is.
        EXPECT_NEAR(static_cast<double>(after), static_cast<double>(utcNow.ToUtcSeconds()), 2);
    }
}
