#pragma once

#include <cstdint>

namespace Pal
{
    // Elapsed time over the steady clock, accumulated in whole microseconds across start/stop
    // intervals. Belongs to one thread at a time.
    class Stopwatch
    {
    public:
        // A stopwatch that is not running and has no time.
        Stopwatch() noexcept = default;
        static Stopwatch StartNew();

        // Starts an interval unless one is running; the accumulated time is kept.
        void Start();
        // Adds the running interval to the accumulated time and stops.
        void Stop();
        // Clears the accumulated time and starts a new interval.
        void Restart();
        // Not running, no time.
        void Reset() noexcept;

        bool IsRunning() const noexcept { return running_; }
        std::int64_t ElapsedMicroseconds() const;
        std::int64_t ElapsedMilliseconds() const;
        std::int64_t ElapsedSeconds() const;

        // Adds the microseconds of the running interval to the given total.
        void AddRunningInterval(std::int64_t& total) const;

    private:
        static std::int64_t NowNanoseconds();

        std::int64_t total_ = 0;
        std::int64_t start_ = 0;
        bool running_ = false;
    };
}
