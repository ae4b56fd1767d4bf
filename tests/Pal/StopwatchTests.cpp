/*
 * Checks Stopwatch as an accumulator of running intervals. Start and Stop open and close
 * intervals, and the elapsed getters add in the open one. Restart and Reset clear the total, and
 * AddRunningInterval adds elapsed time to a caller's total. Timing checks use only lower bounds,
 * because sleep_for may overrun.
 */
#include "Pal/Stopwatch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace
{
    void Pause(int milliseconds)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
}

TEST(Stopwatch, NewStopwatchHasNoTimeAndDoesNotRun)
{
    // A default-constructed stopwatch is not started, so even after a pause it reports zero.
    Pal::Stopwatch stopwatch;
    Pause(2);
    EXPECT_FALSE(stopwatch.IsRunning());
    EXPECT_EQ(stopwatch.ElapsedMicroseconds(), 0);
}

TEST(Stopwatch, RunningStopwatchIncludesTheRunningInterval)
{
    Pal::Stopwatch stopwatch = Pal::Stopwatch::StartNew();
    EXPECT_TRUE(stopwatch.IsRunning());
    Pause(15);
    EXPECT_GE(stopwatch.ElapsedMilliseconds(), 15);
    EXPECT_GE(stopwatch.ElapsedMicroseconds(), 15000);
}

TEST(Stopwatch, IntervalsAddUpAndAStoppedStopwatchStandsStill)
{
    Pal::Stopwatch stopwatch;
    stopwatch.Start();
    Pause(10);
    stopwatch.Stop();
    // Read after Stop, so the next pause must not change the value.
    const std::int64_t first = stopwatch.ElapsedMicroseconds();
    EXPECT_GE(first, 10000);

    Pause(5);
    EXPECT_EQ(stopwatch.ElapsedMicroseconds(), first);

    stopwatch.Start();
    // A second Start while running does not restart the interval.
    Pause(10);
    // Because this Start comes while the stopwatch is running, the interval keeps its earlier
    // beginning: a first of 10000 µs plus at least 10000 µs more gives at least 20000 µs, which is
    // 20 ms.
    stopwatch.Start();
    stopwatch.Stop();
    EXPECT_GE(stopwatch.ElapsedMicroseconds(), first + 10000);
    EXPECT_GE(stopwatch.ElapsedMilliseconds(), 20);
    EXPECT_FALSE(stopwatch.IsRunning());
}

TEST(Stopwatch, RestartAndResetClearTheTotal)
{
    Pal::Stopwatch stopwatch = Pal::Stopwatch::StartNew();
    Pause(20);
    stopwatch.Stop();
    ASSERT_GE(stopwatch.ElapsedMilliseconds(), 20);

    // Restart clears the total and runs again; Reset then clears and stops, so every getter reads
    // zero.
    stopwatch.Restart();
    EXPECT_TRUE(stopwatch.IsRunning());
    stopwatch.Reset();
    EXPECT_FALSE(stopwatch.IsRunning());
    EXPECT_EQ(stopwatch.ElapsedMicroseconds(), 0);
    EXPECT_EQ(stopwatch.ElapsedSeconds(), 0);
}

TEST(Stopwatch, AddRunningIntervalAddsToTheGivenTotal)
{
    Pal::Stopwatch stopwatch = Pal::Stopwatch::StartNew();
    Pause(5);
    std::int64_t total = 1000000;
    // Starting from 1,000,000 µs, a running interval of at least 5 ms must bring the total to at
    // least 1,005,000.
    stopwatch.AddRunningInterval(total);
    EXPECT_GE(total, 1005000);
}
