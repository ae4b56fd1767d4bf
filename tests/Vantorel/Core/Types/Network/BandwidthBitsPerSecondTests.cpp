/*
 * Checks BandwidthBitsPerSecond and its helpers. Construction refuses values at or below zero with
 * one fixed message. MinimumBandwidth treats an absent limit as no limit and otherwise picks the
 * smaller one. FormatBitRate writes a rate in the largest unit of a five-entry table of powers of
 * one thousand, truncating the quotient.
 */
#include "Vantorel/Core/Types/Network/BandwidthBitsPerSecond.h"
#include "Vantorel/Core/Types/Network/BitRateText.h"

#include "Pal/RuntimeException.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace Vantorel::Core::Types::Network
{
    namespace
    {
        const std::string NotPositiveText =
            "Bandwidth values should not be less than or equal to zero, did you mean to pass boost::none to a "
            "function expecting an optional<BandwidthBitsPerSecond>, or have you default constructed an instance?";

        // Catches only Pal::RuntimeException, so any other exception escapes and fails the test.
        template <typename Action>
        std::string FailureText(Action action)
        {
            try
            {
                action();
            }
            catch (const Pal::RuntimeException& exception)
            {
                return exception.what();
            }
            return "(no exception)";
        }

        // Wraps a value as an optional limit so the table entries stay short.
        OptionalBandwidth Limit(std::int64_t value)
        {
            return BandwidthBitsPerSecond(value);
        }
    }

    TEST(BandwidthBitsPerSecondTests, RefusesZeroAndNegativeValues)
    {
        EXPECT_EQ(NotPositiveText, FailureText([] { BandwidthBitsPerSecond(0); }));
        EXPECT_EQ(NotPositiveText, FailureText([] { BandwidthBitsPerSecond(-1); }));
        // The most negative input is checked through CheckBandwidthPositive.
        EXPECT_EQ(NotPositiveText, FailureText([] { CheckBandwidthPositive(INT64_MIN); }));
        EXPECT_EQ(1, BandwidthBitsPerSecond(1).GetValue());
        // Every positive value is accepted, from 1 up to INT64_MAX.
        EXPECT_EQ(INT64_MAX, BandwidthBitsPerSecond(INT64_MAX).GetValue());
    }

    TEST(BandwidthBitsPerSecondTests, ValidateBandwidthAcceptsNoLimitAndPositiveLimits)
    {
        EXPECT_NO_THROW(ValidateBandwidth(std::nullopt));
        EXPECT_NO_THROW(ValidateBandwidth(Limit(1)));
    }

    TEST(BandwidthBitsPerSecondTests, MinimumBandwidthPicksTheTighterLimit)
    {
        struct Case
        {
            OptionalBandwidth a;
            OptionalBandwidth b;
            OptionalBandwidth expected;
        };
        // An absent limit means unlimited, so a present one wins over it. Of two present limits
        // the lower wins, and equal limits give that value.
        const Case cases[] = {
            {std::nullopt, std::nullopt, std::nullopt},
            {Limit(5000000), std::nullopt, Limit(5000000)},
            {std::nullopt, Limit(3000), Limit(3000)},
            {Limit(4000), Limit(3000), Limit(3000)},
            {Limit(3000), Limit(4000), Limit(3000)},
            {Limit(4000), Limit(4000), Limit(4000)},
        };
        for (const Case& c : cases)
            EXPECT_EQ(c.expected, MinimumBandwidth(c.a, c.b));
    }

    TEST(BandwidthBitsPerSecondTests, ThreeWayMinimumIgnoresAbsentLimits)
    {
        EXPECT_EQ(Limit(2000), MinimumBandwidth(Limit(9000), std::nullopt, Limit(2000)));
        EXPECT_EQ(Limit(1000), MinimumBandwidth(std::nullopt, Limit(1000), Limit(2000)));
        EXPECT_EQ(std::nullopt, MinimumBandwidth(std::nullopt, std::nullopt, std::nullopt));
    }

    TEST(BitRateTextTests, FormatBitRateTruncatesToTheLargestFittingUnit)
    {
        struct Case
        {
            std::int64_t value;
            const char* text;
        };
        // The value is divided by the largest factor not above it, and the result is truncated.
        // 1500000 gives 1 Mbits/s, 2500000000 gives 2 Gbits/s, and 10^15 gives 1000 Tbits/s since
        // there is no larger unit. -5000 is below every factor but 1, so it stays in bits/s.
        // INT64_MAX divided by 10^12 truncates to 9223372.
        const Case cases[] = {
            {0, "0 bits/s"},
            {999, "999 bits/s"},
            {1000, "1 Kbits/s"},
            {999999, "999 Kbits/s"},
            {1500000, "1 Mbits/s"},
            {100000000, "100 Mbits/s"},
            {2500000000, "2 Gbits/s"},
            {1000000000000000, "1000 Tbits/s"},
            {-5000, "-5000 bits/s"},
            {INT64_MAX, "9223372 Tbits/s"},
        };
        for (const Case& c : cases)
            EXPECT_EQ(c.text, FormatBitRate(c.value)) << c.value;
        // A BandwidthBitsPerSecond formats the same as its raw value.
        EXPECT_EQ("100 Mbits/s", FormatBitRate(BandwidthBitsPerSecond(100000000)));
    }

    TEST(BitRateTextTests, UnitTableHoldsFivePowersOfOneThousand)
    {
        ASSERT_EQ(5u, GetBitRateUnitCount());
        EXPECT_STREQ("bits/s", GetBitRateUnit(0).text);
        EXPECT_EQ(1, GetBitRateUnit(0).factor);
        EXPECT_STREQ("Tbits/s", GetBitRateUnit(4).text);
        EXPECT_EQ(1000000000000, GetBitRateUnit(4).factor);
        // An index past the five entries throws.
        EXPECT_THROW(GetBitRateUnit(5), Pal::RuntimeException);
    }
}
