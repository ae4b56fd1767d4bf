/*
 * Checks SendPacing, which holds a sender to a bandwidth limit, and TransferRateMeter, which
 * smooths a measured byte rate. Under a limit, NextChunk splits a segment into chunks worth 100 ms
 * of data in whole 4096-byte pages. After each write, AfterWrite sleeps until the bytes sent so
 * far fit the limit, re-reading the limit and the running flag through a Query between sleep
 * slices of at most SleepSliceUs. Time lost to a slow write is made up by at most CatchUpLimitUs,
 * and no limit or a stopped sender resets the schedule to 0. The tests drive the pacing through a
 * fake PacingClock whose time moves only by writes and sleeps.
 */
#include "Vantorel/Core/Common/Channel/SendPacing.h"
#include "Vantorel/Core/Common/Channel/TransferRateMeter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace
{
    using Vantorel::Core::Common::Channel::GetPacingClockMicroseconds;
    using Vantorel::Core::Common::Channel::PacingClock;
    using Vantorel::Core::Common::Channel::SendPacing;
    using Vantorel::Core::Common::Channel::TransferRateMeter;
    using Vantorel::Core::Types::Network::BandwidthBitsPerSecond;
    using Vantorel::Core::Types::Network::OptionalBandwidth;

    // A clock that only moves when a write takes time or when pacing sleeps.
    struct FakeClock
    {
        // Fake time in microseconds, moved only by the sleep below and by the tests themselves.
        std::int64_t now = 1000000000;
        std::vector<std::int64_t> sleeps;

        PacingClock Make()
        {
            PacingClock clock;
            clock.nowMicroseconds = [this] { return now; };
            // Each sleep is recorded and advances the fake time by exactly the amount asked, so it
            // costs no real time.
            clock.sleepMicroseconds = [this](std::int64_t us) {
                sleeps.push_back(us);
                now += us;
            };
            return clock;
        }

        std::int64_t TotalSleep() const
        {
            std::int64_t total = 0;
            for (const std::int64_t us : sleeps)
                total += us;
            return total;
        }
    };

    // A query that answers the same limit and running flag on every call.
    SendPacing::Query Limit(std::int64_t bitsPerSecond, bool running = true)
    {
        return [bitsPerSecond, running] {
            SendPacing::LimitAndRunning state;
            state.limit = BandwidthBitsPerSecond(bitsPerSecond);
            state.running = running;
            return state;
        };
    }

    SendPacing::Query NoLimit()
    {
        // A running sender with no limit.
        return [] { return SendPacing::LimitAndRunning{std::nullopt, true}; };
    }

    // Sends bytes as the tributary does: chunks for the limit, each write taking writeUs on the fake clock.
    struct PacedSender
    {
        FakeClock clock;
        SendPacing pacing{clock.Make()};
        std::int64_t firstStart = -1;
        std::int64_t bytesSent = 0;
        // The highest rate, in bits per second, measured from the first write's start to the end of
        // any later pacing step.
        double peakAverage = 0.0;

        // Writes bytes in NextChunk pieces. Each write takes writeUs of fake time, and AfterWrite
        // is told the write's start so it can sleep off the rest of the chunk's ideal time.
        void Send(std::int64_t bitsPerSecond, std::int32_t bytes, std::int64_t writeUs)
        {
            const SendPacing::Query query = Limit(bitsPerSecond);
            while (bytes > 0)
            {
                const std::int32_t n = SendPacing::NextChunk(BandwidthBitsPerSecond(bitsPerSecond), bytes);
                const std::int64_t start = clock.now;
                if (firstStart < 0)
                    firstStart = start;
                clock.now += writeUs;
                pacing.AfterWrite(query, n, start);
                bytes -= n;
                bytesSent += n;
                // Sampled after every pacing step, so a burst that ran ahead of the limit would
                // push it above the limit.
                peakAverage = std::max(peakAverage, Average());
            }
        }

        // Bits per second over the span from the first write's start to the present fake time.
        double Average() const { return static_cast<double>(bytesSent) * 8.0 * 1e6 / static_cast<double>(clock.now - firstStart); }
    };

    TEST(SendPacingTests, ChunkIsTheBytesOf100MillisecondsRaisedToWholePages)
    {
        struct Case
        {
            std::int64_t limit;
            std::int32_t chunk;
        };
        // Worked: 10,000,000 bits per second move 125,000 bytes in 100 ms, raised to 31 pages of
        // 4096 = 126,976. 1,000,000 gives 12,500, raised to 16,384. 327,680,000 gives exactly
        // 4,096,000, which needs no raising. The cap 2,147,479,552 is 2^31 less one page.
        const Case cases[] = {
            {10000000, 126976}, {1000000, 16384}, {1000, 4096}, {8000000, 102400}, {327680000, 4096000},
            // Below 1000 bits per second: paced as 1000, never a chunk of 0 bytes.
            {999, 4096}, {1, 4096},
            // Beyond what one write call can carry.
            {1000000000000000, 2147479552},
        };
        for (const Case& c : cases)
            EXPECT_EQ(c.chunk, SendPacing::ChunkSizeForLimit(c.limit)) << c.limit;
    }

    TEST(SendPacingTests, UnderALimitEveryWriteIsOneChunkFromTheFirstByte)
    {
        const OptionalBandwidth limit = BandwidthBitsPerSecond(10000000);
        // The first write of a limited send is already a chunk, not the whole 32 MiB segment.
        EXPECT_EQ(126976, SendPacing::NextChunk(limit, 33554432)) << "a whole segment is still split";
        EXPECT_EQ(5000, SendPacing::NextChunk(limit, 5000)) << "the remainder when smaller";
        EXPECT_EQ(16384, SendPacing::NextChunk(BandwidthBitsPerSecond(1000000), 33554432)) << "a new limit applies at once";
        EXPECT_EQ(33554432, SendPacing::NextChunk(std::nullopt, 33554432)) << "no limit: everything at once";
    }

    TEST(SendPacingTests, FastWritesAreHeldToTheLimitOnAverage)
    {
        struct Case
        {
            std::int64_t limit;
            std::int64_t writeUs;
        };
        // The limits of the benchmark, a slow one whose chunk takes longer than the 2 s sleep slice,
        // and writes that return at once or take part of their time.
        const Case cases[] = {{40000000, 0}, {40000000, 1000}, {100000000, 300}, {10000000, 50000}, {1000, 10}};
        for (const Case& c : cases)
        {
            PacedSender sender;
            // 32 MiB for the fast limits and three pages for the 1000-bit one, whose single page
            // already takes 32.768 s of fake time.
            const std::int32_t bytes = c.limit >= 1000000 ? 32 * 1048576 : 3 * 4096;
            sender.Send(c.limit, bytes, c.writeUs);
            sender.Send(c.limit, bytes, c.writeUs);
            // The average must never rise above the limit at any sampled point, yet must end
            // within 1% of it, so pacing neither overshoots nor sleeps too long.
            EXPECT_LE(sender.peakAverage, static_cast<double>(c.limit)) << c.limit << " " << c.writeUs;
            EXPECT_GE(sender.Average(), 0.99 * static_cast<double>(c.limit)) << c.limit << " " << c.writeUs;
            // No sleep slice exceeds SleepSliceUs, even when a chunk's shortfall is far longer.
            for (const std::int64_t sleep : sender.clock.sleeps)
                EXPECT_LE(sleep, SendPacing::SleepSliceUs);
        }
    }

    TEST(SendPacingTests, TimeLostToASlowWriteIsMadeUpByAtMost200Milliseconds)
    {
        PacedSender sender;
        const std::int64_t limit = 10000000;
        // The ideal time of one chunk at 10,000,000 bits per second, about 101.6 ms.
        const std::int64_t chunkUs = SendPacing::IdealMicroseconds(126976, limit);
        sender.Send(limit, 126976, 1000);
        // The write took 1000 µs of the chunk's ideal time, so exactly one sleep covers the rest.
        ASSERT_EQ(std::vector<std::int64_t>{chunkUs - 1000}, sender.clock.sleeps);

        // A write that stalls for 5 s: the next writes go out without sleeps only until 200 ms are made up.
        sender.Send(limit, 126976, 5000000);
        sender.clock.sleeps.clear();
        const std::int64_t before = sender.clock.now;
        // Writes now take no time, so pacing alone decides how long the 20 chunks last.
        sender.Send(limit, 20 * 126976, 0);
        const std::int64_t elapsed = sender.clock.now - before;
        // Of the 5 s lost to the stall, only CatchUpLimitUs is won back as writes without sleeps;
        // the rest follows the ideal schedule.
        EXPECT_EQ(20 * chunkUs - SendPacing::CatchUpLimitUs, elapsed);
        EXPECT_LE(sender.peakAverage, static_cast<double>(limit));
    }

    TEST(SendPacingTests, ALongShortfallIsSleptWholeInSlices)
    {
        // 4096 bytes at 1000 bits per second take 32.768 s: all of it is slept, no slice over 2 s.
        FakeClock clock;
        SendPacing pacing(clock.Make());
        const std::int64_t start = clock.now;
        // One page at 1000 bits per second is 32,768 bits, or 32,768,000 µs: sixteen 2 s slices
        // and one of 0.768 s make the 17 sleeps.
        pacing.AfterWrite(Limit(1000), 4096, start);
        EXPECT_EQ(32768000, clock.now - start);
        EXPECT_EQ(17u, clock.sleeps.size());
        EXPECT_EQ(SendPacing::SleepSliceUs, clock.sleeps.front());
    }

    TEST(SendPacingTests, ALimitChangedDuringTheSleepAppliesToTheRestOfIt)
    {
        FakeClock clock;
        std::int64_t limit = 1000;
        // Reads limit by reference, so each slice sees its current value.
        const SendPacing::Query query = [&limit] {
            return SendPacing::LimitAndRunning{OptionalBandwidth(BandwidthBitsPerSecond(limit)), true};
        };
        // After the first 2 s slice the limit rises a thousandfold: the remaining 30.768 s shrink to 30.768 ms.
        PacingClock raising;
        raising.nowMicroseconds = [&clock] { return clock.now; };
        raising.sleepMicroseconds = [&clock, &limit](std::int64_t us) {
            clock.sleeps.push_back(us);
            clock.now += us;
            // The limit rises during the first slice, as if another thread had changed it.
            limit = 1000000;
        };
        SendPacing raised(raising);
        const std::int64_t start = clock.now;
        raised.AfterWrite(query, 4096, start);
        // After 2 s at 1000 bits per second, 2000 of the 32,768 bits are paid for; the remaining
        // 30,768 bits at 1,000,000 bits per second take 30,768 µs.
        EXPECT_EQ(2000000 + 30768, clock.now - start);
    }

    TEST(SendPacingTests, NoLimitOrAStoppedTributaryEndsTheSleepAndStartsAfresh)
    {
        FakeClock clock;
        bool running = true;
        PacingClock stopping;
        stopping.nowMicroseconds = [&clock] { return clock.now; };
        stopping.sleepMicroseconds = [&clock, &running](std::int64_t us) {
            clock.sleeps.push_back(us);
            clock.now += us;
            // The sender stops during the first slice.
            running = false;
        };
        SendPacing pacing(stopping);
        const SendPacing::Query query = [&running] {
            return SendPacing::LimitAndRunning{OptionalBandwidth(BandwidthBitsPerSecond(1000)), running};
        };
        pacing.AfterWrite(query, 4096, clock.now);
        EXPECT_EQ(1u, clock.sleeps.size()) << "the stop is seen after the first slice";
        // A stop also clears the schedule, which GetNextAllowedUs reports as 0.
        EXPECT_EQ(0, pacing.GetNextAllowedUs());

        clock.sleeps.clear();
        // Neither a missing limit nor a stopped sender sleeps, and each leaves the schedule
        // cleared.
        pacing.AfterWrite(NoLimit(), 4096, clock.now);
        pacing.AfterWrite(Limit(1000, false), 4096, clock.now);
        EXPECT_TRUE(clock.sleeps.empty());
        EXPECT_EQ(0, pacing.GetNextAllowedUs());

        // A paced write after that counts from its own start, with no credit for the idle time.
        clock.now += 60000000;
        const std::int64_t start = clock.now;
        pacing.AfterWrite(Limit(10000000), 126976, start);
        // The schedule restarts at this write's start, so 60 s of idle time grant no burst.
        EXPECT_EQ(start + SendPacing::IdealMicroseconds(126976, 10000000), pacing.GetNextAllowedUs());
    }

    TEST(SendPacingTests, TheClockIsMonotonicMicroseconds)
    {
        // Real time: the free function and a default SendPacing are compared directly, so they
        // must read the same monotonic microsecond clock.
        const std::int64_t first = GetPacingClockMicroseconds();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const std::int64_t second = SendPacing().NowMicroseconds();
        EXPECT_GE(second - first, 2000);
    }

    TEST(TransferRateMeterTests, SmoothingMovesATenthOfTheWayWithSinglePrecisionWeights)
    {
        // As these cases use it, SmoothedRate(previous, bytes, elapsed µs) adds a float tenth of
        // the new rate to a float nine tenths of the previous one. For example, 1,000,000 bytes in
        // 500,000 µs is 2,000,000 bytes per second, and a float tenth of that is 200,000.00298.
        EXPECT_DOUBLE_EQ(200000.00298023224, TransferRateMeter::SmoothedRate(0.0, 1000000, 500000));
        EXPECT_EQ(0.8999999761581421 * 100.0, TransferRateMeter::SmoothedRate(100.0, 0, 500000));
        EXPECT_EQ(0.10000000149011612 * 1000.0 + 0.8999999761581421 * 50.0,
                  TransferRateMeter::SmoothedRate(50.0, 1000, 1000000));
        // No elapsed time leaves the previous rate as it is.
        EXPECT_EQ(123.0, TransferRateMeter::SmoothedRate(123.0, 1000, 0));
    }

    TEST(TransferRateMeterTests, RateMovesOnlyAtUpdatesAndResetClearsIt)
    {
        TransferRateMeter meter;
        meter.AddBytes(1000);
        EXPECT_EQ(0.0, meter.GetRate()) << "no update before 500 ms";

        // The update finds the bytes counted before it; the new bytes count in the next interval.
        std::this_thread::sleep_for(std::chrono::milliseconds(510));
        // This call comes after the 500 ms interval, so it updates the rate from the 1000 bytes
        // counted before it.
        meter.AddBytes(1000);
        const double first = meter.GetRate();
        EXPECT_GT(first, 0.0);
        EXPECT_LE(first, 0.10000000149011612 * 1000 * 2 + 1e-9) << "a tenth of 1000 bytes over at least 500 ms";

        meter.Reset();
        EXPECT_EQ(0.0, meter.GetRate());
        meter.AddBytes(5000);
        // After Reset, newly counted bytes wait for the next interval before they show in the
        // rate.
        EXPECT_EQ(0.0, meter.GetRate());
    }

    TEST(TransferRateMeterTests, ResetFromAnotherThreadWhileCountingIsSafe)
    {
        TransferRateMeter meter;
        // AddBytes runs on one thread while the test thread resets and reads, and the rate must
        // never be seen negative.
        std::thread counter([&meter] {
            for (int i = 0; i < 20000; ++i)
                meter.AddBytes(100);
        });
        for (int i = 0; i < 2000; ++i)
        {
            meter.Reset();
            EXPECT_GE(meter.GetRate(), 0.0);
        }
        counter.join();
    }
}
