/*
 * Checks BitRateValue, which turns an optional bandwidth into the enabled flag, number text and
 * unit shown in a limit editor, and turns those back into a bandwidth. FromBandwidth fills a value
 * from a limit, the Set methods stand for edits and report whether anything changed, and
 * ToBandwidth or FromEditor convert back. An unedited limit comes back exact even when the display
 * rounded it. Failures are checked by their exception text through TestSupport::MessageOf.
 */
#include "Vantorel/Applications/TolvanrixModel/Session/Configuration/Users/BitRateValue.h"

#include "support/ExceptionText.h"

#include <gtest/gtest.h>

#include <stdexcept>

using Vantorel::Applications::TolvanrixModel::BitRateValue;
using Vantorel::Core::Types::Network::BandwidthBitsPerSecond;
using Vantorel::Core::Types::Network::OptionalBandwidth;

namespace
{
    // The bandwidth type's message for a rate of zero or less; the tests expect BitRateValue to
    // pass it on unchanged.
    const std::string BandwidthError =
        "Bandwidth values should not be less than or equal to zero, did you mean to pass boost::none to a function "
        "expecting an optional<BandwidthBitsPerSecond>, or have you default constructed an instance?";

    // Wraps a raw bits-per-second count as an optional bandwidth that holds a value.
    OptionalBandwidth Bits(std::int64_t bitsPerSecond)
    {
        return BandwidthBitsPerSecond(bitsPerSecond);
    }

    TEST(BitRateValueTest, NoLimitIsSwitchedOffWithoutValue)
    {
        // With no limit the value is disabled, holds no number, shows empty text and defaults to
        // megabits.
        const BitRateValue value = BitRateValue::FromBandwidth(std::nullopt);
        EXPECT_FALSE(value.IsEnabled());
        EXPECT_FALSE(value.GetValue());
        EXPECT_EQ("", value.GetBitRateString());
        EXPECT_EQ(BitRateValue::MegabitsPerSecond, value.GetSelectedUnit());
        EXPECT_FALSE(value.ToBandwidth());
    }

    TEST(BitRateValueTest, ALimitCountsInWholeMegabitsOrInGigabitsWhenAWholeNumberAboveAThousandMegabits)
    {
        struct Case
        {
            std::int64_t bitsPerSecond;
            const char* text;
            std::int32_t unit;
        };
        // The text is the rate in whole megabits, rounded down, so 999999 gives 0. Only a whole
        // number of gigabits above 1000 megabits switches to gigabits: 2000000000 gives 2, while
        // 1000000000 stays 1000 and 2500000000 stays 2500.
        const Case cases[] = {
            {100000000, "100", BitRateValue::MegabitsPerSecond},
            {1000000000, "1000", BitRateValue::MegabitsPerSecond},
            {1001000000, "1001", BitRateValue::MegabitsPerSecond},
            {1500000000, "1500", BitRateValue::MegabitsPerSecond},
            {2500000000, "2500", BitRateValue::MegabitsPerSecond},
            {2000000000, "2", BitRateValue::GigabitsPerSecond},
            {999999, "0", BitRateValue::MegabitsPerSecond},
            {2000000000000, "2000", BitRateValue::GigabitsPerSecond},
        };
        for (const Case& c : cases)
        {
            const BitRateValue value = BitRateValue::FromBandwidth(Bits(c.bitsPerSecond));
            EXPECT_TRUE(value.IsEnabled()) << c.bitsPerSecond;
            EXPECT_EQ(c.text, value.GetBitRateString()) << c.bitsPerSecond;
            EXPECT_EQ(c.unit, value.GetSelectedUnit()) << c.bitsPerSecond;
            ASSERT_TRUE(value.GetValue()) << c.bitsPerSecond;
            EXPECT_EQ(c.unit, value.GetValue()->unit) << c.bitsPerSecond;
            // Unedited, the limit goes back exactly as it came, even where the units cannot express it.
            EXPECT_EQ(Bits(c.bitsPerSecond), value.ToBandwidth()) << c.bitsPerSecond;
            // Typed again as shown, a limit in whole megabits comes back unchanged too.
            if (c.bitsPerSecond % 1000000 == 0)
            {
                // Rebuilt by hand the way an editor would be, to check that text and unit alone
                // carry the limit: 1500 megabits gives 1500000000 again.
                BitRateValue retyped;
                retyped.SetEnabled(true);
                retyped.SetSelectedUnit(value.GetSelectedUnit());
                retyped.SetBitRateString(value.GetBitRateString());
                EXPECT_EQ(Bits(c.bitsPerSecond), retyped.ToBandwidth()) << c.bitsPerSecond;
            }
        }
    }

    // The transfer-limit window shows FromBandwidth's text and unit and gives back what FromEditor
    // makes of them: a limit the units cannot express keeps its exact value unless it is edited.
    TEST(BitRateValueTest, ALimitEditorGivesBackTheExactLimitUnlessEdited)
    {
        struct Case
        {
            OptionalBandwidth shown;
            bool limited;
            const char* text; // nullptr: as shown
            int unit;         // -1: as shown
            OptionalBandwidth expected;
        };
        // Unchanged text and unit give back the exact shown limit, even 1500000 shown as 1 and
        // 500000 shown as 0. Typing 2 gives 2 megabits, 2000000. Switching to gigabits reads the
        // shown 1 as 1000000000. Unlimited gives no limit.
        const Case cases[] = {
            {Bits(1500000), true, nullptr, -1, Bits(1500000)},
            {Bits(500000), true, nullptr, -1, Bits(500000)},
            {Bits(2500000000), true, nullptr, -1, Bits(2500000000)},
            {Bits(3000000000), true, nullptr, -1, Bits(3000000000)},
            {Bits(1500000), true, "2", -1, Bits(2000000)},
            {Bits(1500000), true, nullptr, BitRateValue::GigabitsPerSecond, Bits(1000000000)},
            {Bits(1500000), false, nullptr, -1, std::nullopt},
            {std::nullopt, true, "7", BitRateValue::MegabitsPerSecond, Bits(7000000)},
            {std::nullopt, false, "", BitRateValue::MegabitsPerSecond, std::nullopt},
        };
        for (const Case& c : cases)
        {
            const BitRateValue shown = BitRateValue::FromBandwidth(c.shown);
            // A nullptr text or a -1 unit in a case means whatever FromBandwidth showed, as in an
            // editor left untouched.
            const std::string text = c.text != nullptr ? c.text : shown.GetBitRateString();
            const int unit = c.unit >= 0 ? c.unit : shown.GetSelectedUnit();
            EXPECT_EQ(c.expected, BitRateValue::FromEditor(c.shown, c.limited, text, unit))
                << (c.shown ? c.shown->GetValue() : -1) << " " << text << " " << unit;
        }

        // A limited editor needs a rate: none, zero, a negative one or an unknown unit fail.
        EXPECT_EQ("Empty bitrate string supplied.",
                  TestSupport::MessageOf([] { BitRateValue::FromEditor(std::nullopt, true, "", 0); }));
        // 0 and -5 parse as numbers but are not positive rates.
        EXPECT_EQ(BandwidthError, TestSupport::MessageOf([] { BitRateValue::FromEditor(std::nullopt, true, "0", 0); }));
        EXPECT_EQ(BandwidthError, TestSupport::MessageOf([] { BitRateValue::FromEditor(std::nullopt, true, "-5", 0); }));
        // The text 0 matches what 500000 shows, but unit 2 differs from the shown unit, so the
        // exact value is not kept and the conversion fails.
        EXPECT_EQ(BandwidthError, TestSupport::MessageOf([] { BitRateValue::FromEditor(Bits(500000), true, "0", 2); }));
    }

    TEST(BitRateValueTest, AnEditedNumberCountsInItsUnit)
    {
        // 3000000000 is shown as 3 gigabits, so typing 2 means 2 gigabits.
        BitRateValue value = BitRateValue::FromBandwidth(Bits(3000000000));
        EXPECT_TRUE(value.SetBitRateString("2"));
        EXPECT_EQ(Bits(2000000000), value.ToBandwidth());

        // Changing the unit keeps the number 2 and reads it in the new unit: 2 megabits.
        EXPECT_TRUE(value.SetSelectedUnit(BitRateValue::MegabitsPerSecond));
        EXPECT_EQ(2, value.GetValue()->number);
        EXPECT_EQ(Bits(2000000), value.ToBandwidth());

        // Disabling gives no limit but leaves the text as it was.
        EXPECT_TRUE(value.SetEnabled(false));
        EXPECT_FALSE(value.ToBandwidth());
        EXPECT_EQ("2", value.GetBitRateString());
    }

    TEST(BitRateValueTest, ChangingTheUnitOfAnUneditedLimitDropsTheExactValue)
    {
        // 2500000500 is shown as 2500 megabits. Leaving that unit and coming back counts as an
        // edit, so 2500 megabits, 2500000000, comes back and the extra 500 bits are lost.
        BitRateValue value = BitRateValue::FromBandwidth(Bits(2500000500));
        value.SetSelectedUnit(BitRateValue::GigabitsPerSecond);
        value.SetSelectedUnit(BitRateValue::MegabitsPerSecond);
        EXPECT_EQ(Bits(2500000000), value.ToBandwidth());
    }

    TEST(BitRateValueTest, TheTextIsReadAsStollReadsIt)
    {
        BitRateValue value;
        value.SetEnabled(true);
        // As with std::stoll, leading spaces are skipped and parsing stops at the first non-digit,
        // giving 12. The text is kept exactly as typed, and setting the same text again reports no
        // change.
        EXPECT_TRUE(value.SetBitRateString(" 12 Mbit"));
        EXPECT_EQ(12, value.GetValue()->number);
        EXPECT_EQ(" 12 Mbit", value.GetBitRateString());
        EXPECT_FALSE(value.SetBitRateString(" 12 Mbit"));

        // Empty text clears the number, so even an enabled value converts to no limit.
        EXPECT_TRUE(value.SetBitRateString(""));
        EXPECT_FALSE(value.GetValue());
        EXPECT_FALSE(value.ToBandwidth());
    }

    TEST(BitRateValueTest, ATextWithoutNumberFailsAndLeavesTheValue)
    {
        BitRateValue value = BitRateValue::FromBandwidth(Bits(5000000));
        // Text without a leading number throws invalid_argument, and a number beyond long long
        // throws out_of_range, as std::stoll does; both leave the text 5 and the exact limit in
        // place.
        EXPECT_THROW(value.SetBitRateString("fast"), std::invalid_argument);
        EXPECT_THROW(value.SetBitRateString("99999999999999999999"), std::out_of_range);
        EXPECT_EQ("5", value.GetBitRateString());
        EXPECT_EQ(Bits(5000000), value.ToBandwidth());
    }

    TEST(BitRateValueTest, AValueThatIsNotAPositiveRateFailsWhenConverted)
    {
        BitRateValue zero;
        zero.SetEnabled(true);
        // Zero passes parsing; only ToBandwidth rejects it.
        zero.SetBitRateString("0");
        EXPECT_EQ(BandwidthError, TestSupport::MessageOf([&] { zero.ToBandwidth(); }));

        BitRateValue negative = zero;
        negative.SetBitRateString("-3");
        EXPECT_EQ(BandwidthError, TestSupport::MessageOf([&] { negative.ToBandwidth(); }));

        BitRateValue strangeUnit = zero;
        // Unit 7 is none of the known units and is reported with the same message as a rate that
        // is not positive.
        strangeUnit.SetValue(BitRateValue::Value{5, 7});
        EXPECT_EQ(BandwidthError, TestSupport::MessageOf([&] { strangeUnit.ToBandwidth(); }));

        BitRateValue huge = zero;
        // 9000000000000 gigabits is 9e21 bits per second, more than a std::int64_t can hold, so
        // the conversion fails with its own message quoting the number.
        huge.SetValue(BitRateValue::Value{9000000000000, BitRateValue::GigabitsPerSecond});
        EXPECT_EQ("Bandwidth value is too large: 9000000000000", TestSupport::MessageOf([&] { huge.ToBandwidth(); }));
    }

    TEST(BitRateValueTest, SettingTheValueWritesItsTextAndUnit)
    {
        BitRateValue value;
        // SetValue writes the number as text and sets the unit; the same value again reports
        // false.
        EXPECT_TRUE(value.SetValue(BitRateValue::Value{7, BitRateValue::GigabitsPerSecond}));
        EXPECT_EQ("7", value.GetBitRateString());
        EXPECT_EQ(BitRateValue::GigabitsPerSecond, value.GetSelectedUnit());
        EXPECT_FALSE(value.SetValue(BitRateValue::Value{7, BitRateValue::GigabitsPerSecond}));

        // Clearing the value empties the text.
        EXPECT_TRUE(value.SetValue(std::nullopt));
        EXPECT_EQ("", value.GetBitRateString());
    }
}
