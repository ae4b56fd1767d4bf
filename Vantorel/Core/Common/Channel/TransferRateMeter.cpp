/*
 * Keeps a smoothed byte rate. AddBytes adds counts under the mutex; once at least
 * UpdateIntervalMicroseconds have passed, it folds the counted bytes into the atomic rate through
 * SmoothedRate and restarts timing. Reset clears the count and the rate and stops the stopwatch,
 * so GetRate can read without the lock.
 */
#include "Vantorel/Core/Common/Channel/TransferRateMeter.h"

namespace Vantorel::Core::Common::Channel
{
    TransferRateMeter::TransferRateMeter() : stopwatch(Pal::Stopwatch::StartNew())
    {
    }

    double TransferRateMeter::SmoothedRate(double previousRate, std::int64_t bytes, std::int64_t elapsedMicroseconds)
    {
        if (elapsedMicroseconds == 0)
            return previousRate;
        constexpr double newWeight = static_cast<double>(0.1f);
        constexpr double oldWeight = static_cast<double>(0.9f);
        // For example, 500000 bytes over 500000 µs measure 1,000,000 B/s; with a previous rate of
        // 1000 the result is about 100,000 + 900 = 100,900 B/s.
        const double measured = static_cast<double>(bytes) * 1000000.0 / static_cast<double>(elapsedMicroseconds);
        return newWeight * measured + oldWeight * previousRate;
    }

    void TransferRateMeter::AddBytes(std::int64_t count)
    {
        std::lock_guard<std::mutex> lock(mutex);
        // After Reset the stopwatch is stopped, and the first count afterwards starts it again.
        if (!stopwatch.IsRunning())
            stopwatch.Start();
        const std::int64_t elapsed = stopwatch.ElapsedMicroseconds();
        // The bytes folded in are those counted before this call; this call's count goes into the
        // next interval.
        if (elapsed >= UpdateIntervalMicroseconds)
        {
            rate.store(SmoothedRate(rate.load(), bytes, elapsed));
            bytes = 0;
            stopwatch.Restart();
        }
        bytes += count;
    }

    void TransferRateMeter::Reset()
    {
        std::lock_guard<std::mutex> lock(mutex);
        bytes = 0;
        stopwatch.Stop();
        rate.store(0.0);
    }
}
