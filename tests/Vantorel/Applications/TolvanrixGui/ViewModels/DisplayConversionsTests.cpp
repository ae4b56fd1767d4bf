/*
 * Checks the free conversion helpers between model values and what QML shows: bandwidth limit
 * text, the shared transfer-unit list, date and date-time variants in both directions, whole byte
 * counts from doubles and two-digit padding. Most tests walk a table of cases and add the case to
 * the failure message.
 */
#include "Vantorel/Applications/TolvanrixGui/ViewModels/DisplayConversions.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/TransferLimitUnits.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <limits>

#include <gtest/gtest.h>

using namespace Vantorel::Applications::TolvanrixGui::ViewModels;
using Vantorel::Applications::TolvanrixModel::BitRateValue;

namespace
{
    // Builds an enabled limit; a test switches it off afterwards to cover the disabled case.
    BitRateValue Limit(std::int64_t number, std::int32_t unit)
    {
        BitRateValue value;
        value.SetEnabled(true);
        value.SetValue(BitRateValue::Value{number, unit});
        return value;
    }

    QVariant LocalDateTimeVariant(int year, int month, int day, int hour = 0, int minute = 0)
    {
        return QVariant(QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::LocalTime));
    }
}

TEST(FormatBandwidthLimitTextTests, ShowsTheLimitWithItsUnitOrUnlimited)
{
    BitRateValue switchedOff = Limit(40, BitRateValue::MegabitsPerSecond);
    switchedOff.SetEnabled(false);

    struct Case
    {
        bool show;
        BitRateValue value;
        QString expected;
    };
    // show false gives empty text whatever the value; with show true, a default or switched-off
    // limit reads Unlimited and an enabled one reads number, space and unit.
    const Case cases[] = {
        {true, Limit(250, BitRateValue::GigabitsPerSecond), "250 Gbits/s"},
        {true, Limit(12, BitRateValue::MegabitsPerSecond), "12 Mbits/s"},
        {true, BitRateValue(), "Unlimited"},
        {true, switchedOff, "Unlimited"},
        {false, Limit(250, BitRateValue::GigabitsPerSecond), ""},
        {false, BitRateValue(), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, FormatBandwidthLimitText(c.show, c.value)) << c.expected.toStdString();
}

TEST(TransferLimitUnitsTests, OneListOfMegabitsAndGigabits)
{
    QStringListModel* units = GetTransferLimitUnitsModel();
    ASSERT_NE(nullptr, units);
    // Every call returns the same model object.
    EXPECT_EQ(units, GetTransferLimitUnitsModel());
    EXPECT_EQ((QStringList{"Mbits/s", "Gbits/s"}), units->stringList());
}

TEST(DateConversionTests, APickedDateBecomesMidnightOfThatDay)
{
    // The 10:30 time is dropped and only the day is kept, at midnight.
    const std::optional<Pal::LocalDateTime> date = VariantToLocalDate(LocalDateTimeVariant(2017, 3, 5, 10, 30));
    ASSERT_TRUE(date);
    EXPECT_EQ(Pal::LocalDateTime::FromDate(2017, 3, 5), *date);

    const std::optional<Pal::DateTime> withOffset = VariantToDateTime(LocalDateTimeVariant(2017, 3, 5, 10, 30));
    ASSERT_TRUE(withOffset);
    EXPECT_EQ(Pal::LocalDateTime::FromDate(2017, 3, 5), withOffset->Value());
    // The offset is the one DateTime::Now reports, not one taken from the variant.
    EXPECT_EQ(Pal::DateTime::Now().GetOffsetMinutes(), withOffset->GetOffsetMinutes());
}

TEST(DateConversionTests, WhatIsNoDateConvertsToNoValue)
{
    // Each must give no value from both conversions: an empty variant, a string even in date form,
    // an invalid QDateTime and the two marked dates.
    const QVariant noDates[] = {
        QVariant(),
        QVariant(QStringLiteral("2017-03-05")),
        QVariant(QDateTime()),
        LocalDateTimeVariant(1, 1, 1),    // the pickers' "no date"
        LocalDateTimeVariant(1969, 12, 31), // before the first valid date
    };
    for (const QVariant& value : noDates)
    {
        EXPECT_FALSE(VariantToLocalDate(value)) << value.toString().toStdString();
        EXPECT_FALSE(VariantToDateTime(value)) << value.toString().toStdString();
    }
}

TEST(DateConversionTests, ValuesBecomeLocalMidnightsAndTheSmallestValueNone)
{
    // Both an empty optional and a default-constructed value become an invalid variant.
    EXPECT_FALSE(LocalDateToVariant(std::nullopt).isValid());
    EXPECT_FALSE(LocalDateToVariant(Pal::LocalDateTime()).isValid());
    EXPECT_EQ(LocalDateTimeVariant(2017, 3, 5), LocalDateToVariant(Pal::LocalDateTime::FromComponents(2017, 3, 5, 13, 0, 0)));

    EXPECT_FALSE(DateTimeToVariant(std::nullopt).isValid());
    EXPECT_FALSE(DateTimeToVariant(Pal::DateTime()).isValid());
    // The same wall clock with another offset is a real value; the offset is not applied.
    EXPECT_EQ(LocalDateTimeVariant(1970, 1, 1), DateTimeToVariant(Pal::DateTime::FromComponents(1970, 1, 1, 0, 0, 0, 60)));
    // Applying the offset of -300 minutes to 23:00 would give 04:00 on the next day, so keeping
    // the same day shows the wall clock is used as it stands.
    EXPECT_EQ(LocalDateTimeVariant(2017, 3, 5),
              DateTimeToVariant(Pal::DateTime::FromComponents(2017, 3, 5, 23, 0, 0, -300)));
}

TEST(WholeBytesTests, TruncatesAndHoldsTheValueWithinAByteCount)
{
    struct Case
    {
        double bytes;
        std::int64_t expected;
    };
    // Negative values and NaN give 0, fractions are truncated (1023.9 gives 1023), and anything
    // above the int64 range, infinity included, gives its maximum.
    const Case cases[] = {
        {0.0, 0},
        {-5.0, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {1023.9, 1023},
        {1e30, std::numeric_limits<std::int64_t>::max()},
        {std::numeric_limits<double>::infinity(), std::numeric_limits<std::int64_t>::max()},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(WholeBytes(c.bytes), c.expected) << c.bytes;
    }
}

TEST(TwoDigitsTests, PadsBelowTenAndKeepsLongerNumbers)
{
    // Values below ten get a leading zero; a three-digit value passes unchanged.
    EXPECT_EQ(TwoDigits(0), QStringLiteral("00"));
    EXPECT_EQ(TwoDigits(7), QStringLiteral("07"));
    EXPECT_EQ(TwoDigits(59), QStringLiteral("59"));
    EXPECT_EQ(TwoDigits(123), QStringLiteral("123"));
}
