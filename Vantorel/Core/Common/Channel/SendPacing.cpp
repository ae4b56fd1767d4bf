#include "Vantorel/Core/Common/Channel/SendPacing.h"

#include "Pal/RuntimeException.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>
#include <utility>

namespace Vantorel::Core::Common::Channel
{
    namespace
    {
        // Limits below 1000 bits per second would give no bytes per chunk and no time per bit; they
        // are paced as 1000 bits per second.
        std::int64_t KilobitsPerSecond(std::int64_t bitsPerSecond)
        {
            return std::max<std::int64_t>(1, bitsPerSecond / 1000);
        }
    }

    std::int64_t GetPacingClockMilliseconds()
    {
        using namespace std::chrono;
        const std::int64_t milliseconds = duration_cast<std::chrono::milliseconds>(system_clock::now().time_since_epoch()).count();
        if (milliseconds < 0)
            Pal::Throw("Values since the epoch must by definition be non-negative.");
        return milliseconds;
    }

    PacingClock PacingClock::System()
    {
        PacingClock clock;
        clock.nowMilliseconds = &GetPacingClockMilliseconds;
        clock.sleepMilliseconds = [](std::int64_t milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); };
        return clock;
    }

    SendPacing::SendPacing(PacingClock pacingClock) : clock(std::move(pacingClock))
    {
    }

    void SendPacing::BeginSend(std::int32_t byteCount)
    {
        chunkSize = byteCount;
    }

    std::int32_t SendPacing::ChunkSizeForLimit(std::int64_t bitsPerSecond)
    {
        constexpr std::int64_t largest = std::numeric_limits<std::int32_t>::max() / ChunkGranularity * ChunkGranularity;
        const std::int64_t bytesIn100Ms = KilobitsPerSecond(bitsPerSecond) * 100 / 8;
        const std::int64_t rounded = (bytesIn100Ms + ChunkGranularity - 1) / ChunkGranularity * ChunkGranularity;
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(rounded, ChunkGranularity, largest));
    }

    std::int64_t SendPacing::IdealMilliseconds(std::int32_t bytes, std::int64_t bitsPerSecond)
    {
        return static_cast<std::int64_t>(bytes) * 8 / KilobitsPerSecond(bitsPerSecond);
    }

    std::int32_t SendPacing::NextChunk(const Types::Network::OptionalBandwidth& limit, std::int64_t nowMs, std::int32_t remaining)
    {
        if (!limit)
            return remaining;
        if (nowMs - lastChunkUpdateMs >= ChunkUpdateIntervalMs)
        {
            lastChunkUpdateMs = nowMs;
            chunkSize = ChunkSizeForLimit(limit->GetValue());
        }
        return std::min(chunkSize, remaining);
    }

    void SendPacing::AfterWrite(const Query& query, std::int32_t bytesWritten, std::int64_t startMs, std::int64_t durationMs)
    {
        const LimitAndRunning state = query();
        if (!state.limit || !state.running)
            return;
        const std::int64_t ideal = IdealMilliseconds(bytesWritten, state.limit->GetValue());
        if (durationMs < ideal && carryMs < ideal - durationMs)
            clock.sleepMilliseconds(std::min(ideal - durationMs - carryMs, MaximumSleepMs));
        const std::int64_t now = clock.nowMilliseconds();
        carryMs = std::clamp(carryMs + (now - startMs) - ideal, -CarryLimitMs, CarryLimitMs);
    }

    std::int64_t SendPacing::NowMilliseconds() const
    {
        return clock.nowMilliseconds();
    }
}
