#include "Vantorel/Core/Common/Channel/SendPacing.h"
#include "Vantorel/Core/Common/Channel/TransferRateMeter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace
{
    using Vantorel::Core::Common::Channel::PacingClock;
    using Vantorel::Core::Common::Channel::SendPacing;
    using Vantorel::Core::Common::Channel::TransferRateMeter;
    using Vantorel::Core::Types::Network::BandwidthBitsPerSecond;
    using Vantorel::Core::Types::Network::OptionalBandwidth;

    // A clock that only moves when told to or when pacing sleeps.
    struct FakeClock
    {
        std::int64_t now = 1000000;
        std::vector<std::int64_t> sleeps;

        PacingClock Make()
        {
            PacingClock clock;
            clock.nowMilliseconds = [this] { return now; };
            clock.sleepMilliseconds = [this](std::int64_t ms) {
                sleeps.push_back(ms);
                now += ms;
            };
            return clock;
        }
    };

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
        return [] { return SendPacing::LimitAndRunning{std::nullopt, true}; };
    }

    // Lets a write of the given bytes take the given time on the fake clock, then paces it.
    void Write(SendPacing& pacing, FakeClock& clock, const SendPacing::Query& query, std::int32_t bytes, std::int64_t durationMs)
    {
        const std::int64_t start = clock.now;
        clock.now += durationMs;
        pacing.AfterWrite(query, bytes, start, durationMs);
    }

    TEST(SendPacingTests, ChunkIsTheBytesOf100MillisecondsRaisedToWholePages)
    {
        struct Case
        {
            std::int64_t limit;
            std::int32_t chunk;
        };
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

    TEST(SendPacingTests, ChunkIsRecomputedEveryFiveSecondsAndAppliesFromThenOn)
    {
        FakeClock clock;
        SendPacing pacing(clock.Make());
        const OptionalBandwidth limit = BandwidthBitsPerSecond(10000000);

        pacing.BeginSend(1000000);
        EXPECT_EQ(1000000, pacing.NextChunk(std::nullopt, clock.now, 1000000)) << "no limit: everything at once";

        EXPECT_EQ(126976, pacing.NextChunk(limit, clock.now, 1000000));
        EXPECT_EQ(clock.now, pacing.GetLastChunkUpdateMs());
        EXPECT_EQ(5000, pacing.NextChunk(limit, clock.now + 10, 5000)) << "the remainder when smaller";

        // A new send within 5 s of the computation goes in one write.
        pacing.BeginSend(900000);
        EXPECT_EQ(900000, pacing.NextChunk(limit, clock.now + 4999, 900000));
        // Exactly 5 s later the limit counts again, now a lower one.
        EXPECT_EQ(16384, pacing.NextChunk(BandwidthBitsPerSecond(1000000), clock.now + 5000, 900000));
        EXPECT_EQ(clock.now + 5000, pacing.GetLastChunkUpdateMs());
    }

    TEST(SendPacingTests, SleepsTheShortfallAndCarriesTheDifference)
    {
        FakeClock clock;
        SendPacing pacing(clock.Make());
        const auto limit = Limit(10000000);
        EXPECT_EQ(101, SendPacing::IdealMilliseconds(126976, 10000000));

        Write(pacing, clock, limit, 126976, 10);
        EXPECT_EQ(std::vector<std::int64_t>{91}, clock.sleeps);
        EXPECT_EQ(0, pacing.GetCarryMs());

        // A slow write needs no sleep and leaves a surplus that shortens the next sleep.
        Write(pacing, clock, limit, 126976, 150);
        EXPECT_EQ(49, pacing.GetCarryMs());
        Write(pacing, clock, limit, 126976, 10);
        EXPECT_EQ((std::vector<std::int64_t>{91, 42}), clock.sleeps);
        EXPECT_EQ(0, pacing.GetCarryMs()) << "the surplus is used up";

        // A very slow write saturates the surplus.
        Write(pacing, clock, limit, 126976, 5000);
        EXPECT_EQ(200, pacing.GetCarryMs());
        Write(pacing, clock, limit, 126976, 10);
        EXPECT_EQ(2u, clock.sleeps.size()) << "a surplus of 200 ms covers a write 91 ms too fast";
        EXPECT_EQ(109, pacing.GetCarryMs());
    }

    TEST(SendPacingTests, NoSleepIsLongerThanTwoSecondsAndTheDeficitStopsAt200)
    {
        FakeClock clock;
        SendPacing pacing(clock.Make());
        const auto limit = Limit(1000);
        EXPECT_EQ(1015808, SendPacing::IdealMilliseconds(126976, 1000));

        Write(pacing, clock, limit, 126976, 10);
        EXPECT_EQ(std::vector<std::int64_t>{2000}, clock.sleeps);
        EXPECT_EQ(-200, pacing.GetCarryMs());

        // The deficit lengthens the next sleep, which then makes up for all of it.
        clock.sleeps.clear();
        Write(pacing, clock, Limit(10000000), 126976, 10);
        EXPECT_EQ(std::vector<std::int64_t>{291}, clock.sleeps);
        EXPECT_EQ(0, pacing.GetCarryMs());
    }

    TEST(SendPacingTests, NoLimitOrAStoppedTributaryNeitherSleepsNorCarries)
    {
        FakeClock clock;
        SendPacing pacing(clock.Make());
        Write(pacing, clock, Limit(10000000), 126976, 150);
        ASSERT_EQ(49, pacing.GetCarryMs());

        Write(pacing, clock, NoLimit(), 126976, 0);
        Write(pacing, clock, Limit(1000, false), 126976, 0);
        EXPECT_TRUE(clock.sleeps.empty());
        EXPECT_EQ(49, pacing.GetCarryMs());
    }

    TEST(SendPacingTests, SystemClockCountsMillisecondsSince1970)
    {
        const std::int64_t before = std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::system_clock::now().time_since_epoch())
                                        .count();
        const std::int64_t now = SendPacing().NowMilliseconds();
        EXPECT_GE(now, before);
        EXPECT_GT(now, 1600000000000);
    }

    TEST(TransferRateMeterTests, SmoothingMovesATenthOfTheWayWithSinglePrecisionWeights)
    {
        EXPECT_DOUBLE_EQ(200000.00298023224, TransferRateMeter::SmoothedRate(0.0, 1000000, 500000));
        EXPECT_EQ(0.8999999761581421 * 100.0, TransferRateMeter::SmoothedRate(100.0, 0, 500000));
        EXPECT_EQ(0.10000000149011612 * 1000.0 + 0.8999999761581421 * 50.0,
                  TransferRateMeter::SmoothedRate(50.0, 1000, 1000000));
        EXPECT_EQ(123.0, TransferRateMeter::SmoothedRate(123.0, 1000, 0));
    }

    TEST(TransferRateMeterTests, RateMovesOnlyAtUpdatesAndResetClearsIt)
    {
        TransferRateMeter meter;
        meter.AddBytes(1000);
        EXPECT_EQ(0.0, meter.GetRate()) << "no update before 500 ms";

        // The update finds the bytes counted before it; the new bytes count in the next interval.
        std::this_thread::sleep_for(std::chrono::milliseconds(510));
        meter.AddBytes(1000);
        const double first = meter.GetRate();
        EXPECT_GT(first, 0.0);
        EXPECT_LE(first, 0.10000000149011612 * 1000 * 2 + 1e-9) << "a tenth of 1000 bytes over at least 500 ms";

        meter.Reset();
        EXPECT_EQ(0.0, meter.GetRate());
        meter.AddBytes(5000);
        EXPECT_EQ(0.0, meter.GetRate());
    }

    TEST(TransferRateMeterTests, ResetFromAnotherThreadWhileCountingIsSafe)
    {
        TransferRateMeter meter;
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
