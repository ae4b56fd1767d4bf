#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>

namespace Vantorel::Core::Server
{
    // Log lines of a kind that anyone who reaches a port can cause at will (a stranger's data
    // connection that names no session writes one): at most so many of them reach the log in each
    // interval, so that a flood cannot rotate the log's history away; the rest are only counted, and
    // their number is told with the next line that is written.
    //
    // mutex_ guards every member but the clock.
    class LogLineAllowance
    {
    public:
        using Clock = std::chrono::steady_clock;

        LogLineAllowance(std::size_t linesPerInterval, Clock::duration interval,
                         std::function<Clock::time_point()> clock = &Clock::now);

        // Whether a line may be written now. When it may, leftOut is how many lines were left out
        // since the last one written (to be told first); otherwise the line is counted as left out.
        bool Take(std::size_t& leftOut);

    private:
        const std::size_t linesPerInterval_;
        const Clock::duration interval_;
        const std::function<Clock::time_point()> clock_;
        std::mutex mutex_;
        Clock::time_point intervalStart_;
        bool started_ = false;
        std::size_t written_ = 0;
        std::size_t leftOut_ = 0;
    };
}
