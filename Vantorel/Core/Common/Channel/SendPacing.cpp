#include "Vantorel/Core/Common/Channel/SendPacing.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>
#include <utility>

namespace Vantorel::Core::Common::Channel
{
    namespace
    {
        // Limits below 1000 bits per second are paced as 1000 bits per second: a chunk is never
        // 0 bytes and a write never waits for ever.
        std::int64_t EffectiveBitsPerSecond(std::int64_t bitsPerSecond)
        {
            return std::max<std::int64_t>(1000, bitsPerSecond);
        }
    }

    std::int64_t GetPacingClockMicroseconds()
    {
        using namespace std::chrono;
        return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
    }

    PacingClock PacingClock::System()
    {
        PacingClock clock;
        clock.nowMicroseconds = &GetPacingClockMicroseconds;
        clock.sleepMicroseconds = [](std::int64_t us) { std::this_thread::sleep_for(std::chrono::microseconds(us)); };
        return clock;
    }

    SendPacing::SendPacing(PacingClock pacingClock) : clock(std::move(pacingClock))
    {
    }

    std::int32_t SendPacing::ChunkSizeForLimit(std::int64_t bitsPerSecond)
    {
        constexpr std::int64_t largest = std::numeric_limits<std::int32_t>::max() / ChunkGranularity * ChunkGranularity;
        const std::int64_t bytesIn100Ms = EffectiveBitsPerSecond(bitsPerSecond) / 1000 * 100 / 8;
        const std::int64_t rounded = (std::min(bytesIn100Ms, largest) + ChunkGranularity - 1) / ChunkGranularity * ChunkGranularity;
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(rounded, ChunkGranularity, largest));
    }

    std::int64_t SendPacing::IdealMicroseconds(std::int32_t bytes, std::int64_t bitsPerSecond)
    {
        // Rounded up, so that the sum over many writes never runs ahead of the limit.
        const long double us = static_cast<long double>(bytes) * 8.0L * 1000000.0L / EffectiveBitsPerSecond(bitsPerSecond);
        return static_cast<std::int64_t>(us) + (us > static_cast<long double>(static_cast<std::int64_t>(us)) ? 1 : 0);
    }

    std::int32_t SendPacing::NextChunk(const Types::Network::OptionalBandwidth& limit, std::int32_t remaining)
    {
        if (!limit)
            return remaining;
        return std::min(ChunkSizeForLimit(limit->GetValue()), remaining);
    }

    void SendPacing::AfterWrite(const Query& query, std::int32_t bytesWritten, std::int64_t startUs)
    {
        LimitAndRunning state = query();
        if (!state.limit || !state.running)
        {
            Forget();
            return;
        }
        // The first paced write starts the count; after that the schedule moves on from where the
        // limit allowed the last byte, or, when writes fell further behind, from no more than the
        // catch-up limit before this write began.
        const std::int64_t from = pacing ? std::max(nextAllowedUs, startUs - CatchUpLimitUs) : startUs;
        pacing = true;
        std::int64_t bitsPerSecond = state.limit->GetValue();
        nextAllowedUs = from + IdealMicroseconds(bytesWritten, bitsPerSecond);

        for (;;)
        {
            const std::int64_t now = clock.nowMicroseconds();
            if (now >= nextAllowedUs)
                return;
            clock.sleepMicroseconds(std::min(nextAllowedUs - now, SleepSliceUs));
            state = query();
            if (!state.limit || !state.running)
            {
                Forget();
                return;
            }
            if (state.limit->GetValue() != bitsPerSecond)
            {
                // The rest of the wait is for bytes already sent: scale it to the new limit.
                const std::int64_t after = clock.nowMicroseconds();
                if (nextAllowedUs > after)
                {
                    const long double rest = static_cast<long double>(nextAllowedUs - after) *
                                             EffectiveBitsPerSecond(bitsPerSecond) /
                                             EffectiveBitsPerSecond(state.limit->GetValue());
                    nextAllowedUs = after + static_cast<std::int64_t>(rest);
                }
                bitsPerSecond = state.limit->GetValue();
            }
        }
    }

    void SendPacing::Forget()
    {
        pacing = false;
        nextAllowedUs = 0;
    }

    std::int64_t SendPacing::NowMicroseconds() const
    {
        return clock.nowMicroseconds();
    }
}
