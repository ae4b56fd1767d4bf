#pragma once

#include "Pal/Stopwatch.h"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace Vantorel::Core::Common::Channel
{
    // A receiving tributary's rate in bytes per second, smoothed: at most every 500 ms the rate moves
    // a tenth of the way towards the rate of the bytes counted since the last update. The worker
    // counts; any thread may read the rate or reset the meter.
    class TransferRateMeter
    {
    public:
        static constexpr std::int64_t UpdateIntervalMicroseconds = 500000;

        // Starts timing at once.
        TransferRateMeter();

        TransferRateMeter(const TransferRateMeter&) = delete;
        TransferRateMeter& operator=(const TransferRateMeter&) = delete;

        // Updates the rate when due, then counts the bytes (so they count in the next interval).
        void AddBytes(std::int64_t count);
        double GetRate() const { return rate.load(); }
        // No bytes, no rate; timing stops (keeping its time) until the next count.
        void Reset();

        // One update: 0.1 x (bytes per second of the interval) + 0.9 x the previous rate, with the
        // single-precision weights that the rate has always been computed with.
        static double SmoothedRate(double previousRate, std::int64_t bytes, std::int64_t elapsedMicroseconds);

    private:
        // AddBytes and Reset may overlap; the counter and the stopwatch are kept together.
        std::mutex mutex;
        std::int64_t bytes = 0;
        Pal::Stopwatch stopwatch;
        std::atomic<double> rate{0.0};
    };
}
