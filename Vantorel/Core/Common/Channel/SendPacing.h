#pragma once

#include "Vantorel/Core/Types/Network/BandwidthBitsPerSecond.h"

#include <cstdint>
#include <functional>

namespace Vantorel::Core::Common::Channel
{
    // A monotonic clock in microseconds (steady_clock): a change of the wall clock neither stalls nor
    // speeds up pacing.
    std::int64_t GetPacingClockMicroseconds();

    // Where pacing reads the time and how it waits; tests and the tributary supply their own.
    struct PacingClock
    {
        std::function<std::int64_t()> nowMicroseconds;
        std::function<void(std::int64_t microseconds)> sleepMicroseconds;

        // GetPacingClockMicroseconds and a plain sleep of the calling thread.
        static PacingClock System();
    };

    // Holds a sending tributary to its bandwidth limit. Under a limit every write carries at most the
    // bytes the limit allows in 100 ms, and after each write pacing sleeps until the bytes written so
    // far have taken the time the limit allows them, counted from the first paced write. Time lost to
    // slow writes may be made up by at most 200 ms, so the average rate never exceeds the limit and a
    // stalled network is not followed by a long burst. Used by one thread only.
    class SendPacing
    {
    public:
        static constexpr std::int64_t CatchUpLimitUs = 200000;
        // The longest single sleep: the limit and the running flag are read again between slices.
        static constexpr std::int64_t SleepSliceUs = 2000000;
        static constexpr std::int32_t ChunkGranularity = 4096;

        explicit SendPacing(PacingClock clock = PacingClock::System());

        // The byte count of the next write call: everything without a limit; otherwise at most the
        // bytes the current limit allows in 100 ms.
        static std::int32_t NextChunk(const Types::Network::OptionalBandwidth& limit, std::int32_t remaining);

        // The tributary's current limit and whether it still runs, read after each write.
        struct LimitAndRunning
        {
            Types::Network::OptionalBandwidth limit;
            bool running = false;
        };
        using Query = std::function<LimitAndRunning()>;

        // After a write of at least one byte that started at startUs (a value of the pacing clock):
        // sleeps until the limit allows the next byte. Without a limit, or once the tributary stops,
        // returns at once and starts afresh at the next paced write. A limit changed during the sleep
        // applies to what remains of it.
        void AfterWrite(const Query& query, std::int32_t bytesWritten, std::int64_t startUs);

        std::int64_t NowMicroseconds() const;

        // The clock value from which the limit allows the next byte; 0 when no paced write is counted.
        std::int64_t GetNextAllowedUs() const { return nextAllowedUs; }

        // The bytes a limit allows in 100 ms, raised to a multiple of 4096 (at least 4096).
        static std::int32_t ChunkSizeForLimit(std::int64_t bitsPerSecond);
        // The microseconds that the limit allows for the bytes.
        static std::int64_t IdealMicroseconds(std::int32_t bytes, std::int64_t bitsPerSecond);

    private:
        void Forget();

        std::int64_t nextAllowedUs = 0;
        bool pacing = false;
        PacingClock clock;
    };
}
