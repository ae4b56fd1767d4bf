/*
 * Draws values repeatedly and checks that each random helper stays within its range and, for the
 * digit helpers, reaches all ten values. It also checks that RandomEngine hands each thread its
 * own engine that stays the same across calls.
 */
#include "Pal/Random.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

TEST(Random, ValuesStayInTheirRangesAndCoverThem)
{
    std::set<int> ints;
    std::set<int> digits;
    // Each helper is drawn once per pass, so one pass exercises every range check.
    for (int draw = 0; draw < 2000; ++draw)
    {
        const std::int32_t value = Pal::RandomInt();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, 9);
        ints.insert(value);

        const std::uint8_t digit = Pal::RandomDigitByte();
        ASSERT_LE(digit, 9);
        digits.insert(digit);

        const double fraction = Pal::RandomDouble();
        ASSERT_GE(fraction, 0.0);
        ASSERT_LT(fraction, 1.0);
    }
    // 2000 draws miss one of ten values with a probability below 1e-90.
    EXPECT_EQ(ints.size(), 10u);
    EXPECT_EQ(digits.size(), 10u);
}

TEST(Random, EachThreadHasItsOwnEngine)
{
    const std::mt19937* mine = &Pal::RandomEngine();
    EXPECT_EQ(&Pal::RandomEngine(), mine);
    const std::mt19937* theirs = nullptr;
    // The engine's address is taken on a new thread; join makes that write visible before the
    // comparison.
    std::thread other([&theirs] { theirs = &Pal::RandomEngine(); });
    other.join();
    EXPECT_NE(theirs, mine);
}
