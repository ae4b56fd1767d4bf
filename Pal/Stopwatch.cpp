/*
 * Accumulates finished intervals in total_ as microseconds and keeps the running interval's start
 * in start_ as steady-clock nanoseconds. The Elapsed readings add the running interval to a copy
 * of total_, so they leave the state unchanged. Start is ignored while running, whereas Restart
 * always clears and begins anew.
 */
#include "Pal/Stopwatch.h"

#include <chrono>

namespace Pal
{
    Stopwatch Stopwatch::StartNew()
    {
        Stopwatch stopwatch;
        stopwatch.Start();
        return stopwatch;
    }

    void Stopwatch::Start()
    {
        if (running_)
            return;
        start_ = NowNanoseconds();
        running_ = true;
    }

    void Stopwatch::Stop()
    {
        if (!running_)
            return;
        AddRunningInterval(total_);
        if (total_ < 0)
            total_ = 0;
        running_ = false;
    }

    void Stopwatch::Restart()
    {
        total_ = 0;
        start_ = NowNanoseconds();
        running_ = true;
    }

    void Stopwatch::Reset() noexcept
    {
        total_ = 0;
        start_ = 0;
        running_ = false;
    }

    std::int64_t Stopwatch::ElapsedMicroseconds() const
    {
        std::int64_t total = total_;
        if (running_)
            AddRunningInterval(total);
        return total;
    }

    std::int64_t Stopwatch::ElapsedMilliseconds() const
    {
        // Integer division truncates: 2,999 microseconds reads as 2 milliseconds.
        return ElapsedMicroseconds() / 1000;
    }

    std::int64_t Stopwatch::ElapsedSeconds() const
    {
        return ElapsedMicroseconds() / 1000000;
    }

    void Stopwatch::AddRunningInterval(std::int64_t& total) const
    {
        // Each interval is truncated to microseconds on its own, so 1,999 nanoseconds adds 1 and
        // the rest is lost at each Stop.
        total += (NowNanoseconds() - start_) / 1000;
    }

    std::int64_t Stopwatch::NowNanoseconds()
    {
        using namespace std::chrono;
        return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
    }
}
