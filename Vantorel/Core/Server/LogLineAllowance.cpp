/*
 * A fixed-window limiter: Take counts the lines written since the window opened and counts any
 * beyond linesPerInterval_ as left out, handing that count to the next line allowed.
 */
#include "Vantorel/Core/Server/LogLineAllowance.h"

#include <utility>

namespace Vantorel::Core::Server
{
    LogLineAllowance::LogLineAllowance(std::size_t linesPerInterval, Clock::duration interval,
                                       std::function<Clock::time_point()> clock)
        : linesPerInterval_(linesPerInterval), interval_(interval), clock_(std::move(clock))
    {
    }

    bool LogLineAllowance::Take(std::size_t& leftOut)
    {
        const Clock::time_point now = clock_();
        std::lock_guard<std::mutex> lock(mutex_);
        // A window opens at the first call, and again at the first call an interval or more after
        // it started.
        if (!started_ || now - intervalStart_ >= interval_)
        {
            started_ = true;
            intervalStart_ = now;
            written_ = 0;
        }
        if (written_ >= linesPerInterval_)
        {
            ++leftOut_;
            return false;
        }
        ++written_;
        leftOut = std::exchange(leftOut_, 0);
        return true;
    }
}
