#pragma once

#include "Vantorel/Core/Types/Network/BandwidthBitsPerSecond.h"

#include <cstdint>
#include <functional>

namespace Vantorel::Core::Common::Channel
{
    // The system clock in milliseconds since 1970-01-01 UTC. Throws "Values since the epoch must by
    // definition be non-negative." for a clock set before then.
    std::int64_t GetPacingClockMilliseconds();

    // Where pacing reads the time and how it waits; tests and the tributary supply their own.
    struct PacingClock
    {
        std::function<std::int64_t()> nowMilliseconds;
        std::function<void(std::int64_t milliseconds)> sleepMilliseconds;

        // GetPacingClockMilliseconds and a plain sleep of the calling thread.
        static PacingClock System();
    };

    // Holds a sending tributary to its bandwidth limit: how many bytes go into each write call, and
    // after each write a sleep that makes the bytes written take the time the limit allows. The
    // difference between the time taken and the time allowed is carried to the next write within
    // +-200 ms, and no single sleep is longer than 2 s. Used by one thread only.
    class SendPacing
    {
    public:
        static constexpr std::int64_t ChunkUpdateIntervalMs = 5000;
        static constexpr std::int64_t CarryLimitMs = 200;
        static constexpr std::int64_t MaximumSleepMs = 2000;
        static constexpr std::int32_t ChunkGranularity = 4096;

        explicit SendPacing(PacingClock clock = PacingClock::System());

        // A send of this many bytes begins: until the next chunk computation it goes in one write.
        void BeginSend(std::int32_t byteCount);

        // The byte count of the next write call: everything without a limit; otherwise at most the
        // bytes the limit allows in 100 ms, recomputed when 5 s have passed since the last time.
        std::int32_t NextChunk(const Types::Network::OptionalBandwidth& limit, std::int64_t nowMs, std::int32_t remaining);

        // The tributary's current limit and whether it still runs, read after each write.
        struct LimitAndRunning
        {
            Types::Network::OptionalBandwidth limit;
            bool running = false;
        };
        using Query = std::function<LimitAndRunning()>;

        // After a write of at least one byte that started at startMs and took durationMs.
        void AfterWrite(const Query& query, std::int32_t bytesWritten, std::int64_t startMs, std::int64_t durationMs);

        std::int64_t NowMilliseconds() const;

        std::int64_t GetLastChunkUpdateMs() const { return lastChunkUpdateMs; }
        std::int64_t GetCarryMs() const { return carryMs; }
        std::int32_t GetChunkSize() const { return chunkSize; }

        // The bytes a limit allows in 100 ms, raised to a multiple of 4096 (at least 4096).
        static std::int32_t ChunkSizeForLimit(std::int64_t bitsPerSecond);
        // The milliseconds that the limit allows for the bytes.
        static std::int64_t IdealMilliseconds(std::int32_t bytes, std::int64_t bitsPerSecond);

    private:
        std::int64_t lastChunkUpdateMs = 0;
        std::int64_t carryMs = 0;
        std::int32_t chunkSize = 0;
        PacingClock clock;
    };
}
