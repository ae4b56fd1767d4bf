/*
 * Turns the library's full acknowledgements into a sending rate, a packet period and a window.
 * OnAcknowledged first advances the settling counter, then the minimum round trip over rolling
 * spans, then the measured acknowledged rate. In start-up it grows the window by what was
 * acknowledged until loss, a queue or the cap calls EndStartUp. Later it calls Decide once per
 * interval. OnSent and OnLost add to counters that StartInterval clears at each decision, and both
 * EndStartUp and Decide end in ApplyRate, which derives period and window from the rate.
 */
#include "Pal/Network/UdtRateLogic.h"

#include <algorithm>

namespace Pal::Network
{
    namespace
    {
        constexpr double Microsecond = 1e-6;
        constexpr int ShortestInterval = 10000;
        constexpr int LongestInterval = 20000;
        // A full acknowledgement comes every 10 ms; the window covers two of those periods.
        constexpr double AcknowledgementAllowance = 20000.0;
        constexpr double WindowRoundTrips = 1.5;
        constexpr double WindowReserve = 16.0;
        constexpr double UsedShare = 0.85;
        constexpr double Backoff = 0.97;
        constexpr double LargestLossShare = 0.25;
        constexpr double QueueStep = 0.98;
    }

    // Integer division: a minimum of 40000 with divisor 4 gives max(10000, 5000) = 10000, so 52000
    // is a queue; with divisor 2 and floor 10000 the bar is 20000, so it is not.
    bool UdtRateLogic::QueueAbove(int roundTrip, int divisor, int floor) const
    {
        return (!roundTripSettling || acknowledgements >= SettledAcknowledgements) && minimumRoundTrip > 0 &&
               roundTrip - minimumRoundTrip > std::max(minimumRoundTrip / divisor, floor);
    }

    // The cap never falls below the initial 16 packets, and settling applies only to a start below
    // the library's default.
    UdtRateLogic::UdtRateLogic(double maximumWindowPackets, int startRoundTripMicroseconds)
        : maximumWindow(std::max(maximumWindowPackets, InitialWindow)),
          roundTripSettling(startRoundTripMicroseconds < LibraryStartRoundTrip)
    {
    }

    UdtRateLogic::Decision UdtRateLogic::OnAcknowledged(std::int64_t nowMicroseconds, std::int64_t newlyAcknowledged,
                                                         int roundTripMicroseconds)
    {
        // Flooring at 1 keeps the divisions by the round trip in start-up from dividing by zero.
        const int roundTrip = std::max(roundTripMicroseconds, 1);
        // The count stops at the settled mark, so it cannot overflow on a long connection.
        if (acknowledgements < SettledAcknowledgements)
            ++acknowledgements;
        TrackMinimumRoundTrip(nowMicroseconds, roundTrip);
        // -1 marks that no interval has begun; the first acknowledgement opens one.
        if (intervalStart < 0)
            StartInterval(nowMicroseconds);
        MeasureAcknowledgedRate(nowMicroseconds, std::max<std::int64_t>(newlyAcknowledged, 0));

        if (startUp)
        {
            window = std::min(window + std::max<std::int64_t>(newlyAcknowledged, 0), maximumWindow);
            // With a 50000 µs round trip and a window of 100 this gives 250 µs, or 4000 packets/s:
            // twice the 2000 the window carries per round trip.
            period = std::max(1.0, roundTrip / (2.0 * window));
            if (nowMicroseconds - intervalStart >= ShortestInterval)
            {
                // Read before StartInterval, which clears the counters it uses.
                const bool lossy = IntervalWasLossy();
                StartInterval(nowMicroseconds);
                if (lossy)
                {
                    // With a window of 200 at 50000 µs (4000 packets/s) and an acknowledged rate
                    // of 3000, the new rate is 2000.
                    EndStartUp(nowMicroseconds,
                               0.5 * std::max(window / (roundTrip * Microsecond), acknowledgedRate));
                    return Decision::Decreased;
                }
            }
            if (window >= maximumWindow || QueueAbove(roundTrip, 4, 5000))
            {
                // The window per round trip overshoots once the queue holds part of it; what was
                // acknowledged is what the path carried.
                const double windowRate = window / (roundTrip * Microsecond);
                // An acknowledged rate of 0 means no measuring span has closed yet, so the window
                // rate stands alone.
                EndStartUp(nowMicroseconds, acknowledgedRate > 0 ? std::min(windowRate, acknowledgedRate) : windowRate);
                return Decision::Held;
            }
            return Decision::None;
        }

        // A minimum of 5000 gives 10000 and one of 30000 gives 20000; a minimum still 0 also gives
        // 10000.
        const int interval = std::clamp(minimumRoundTrip, ShortestInterval, LongestInterval);
        if (nowMicroseconds - intervalStart < interval)
            return Decision::None;
        return Decide(nowMicroseconds, roundTrip);
    }

    UdtRateLogic::Decision UdtRateLogic::Decide(std::int64_t nowMicroseconds, int roundTrip)
    {
        // The interval is at least 10000 µs here, so elapsedSeconds is never zero.
        const double elapsedSeconds = static_cast<double>(nowMicroseconds - intervalStart) * Microsecond;
        const double sentRate = static_cast<double>(sentInInterval) / elapsedSeconds;
        const bool lossy = IntervalWasLossy();
        const double lossShare = sentInInterval > 0 ? static_cast<double>(lostInInterval) / sentInInterval : 1.0;
        lossyIntervalsInARow = lossy ? lossyIntervalsInARow + 1 : 0;
        StartInterval(nowMicroseconds);

        Decision decision = Decision::Held;
        if (lossy && lossyIntervalsInARow >= 2)
        {
            // Restarting the count means the next decrease needs two more lossy intervals.
            lossyIntervalsInARow = 0;
            // Rate 10000 with 8000 sent and 5 % lost gives 8000 × 0.95 × 0.97 = 7372; with only
            // 3000 sent the base is 5000, half the rate.
            rate = std::min(rate, std::max(sentRate, rate / 2)) * (1.0 - std::min(lossShare, LargestLossShare)) * Backoff;
            decision = Decision::Decreased;
        }
        else if (lossy || QueueAbove(roundTrip, 4, 5000))
        {
            // A single lossy interval reaches here and holds; only a queue without loss of half
            // the minimum lowers the rate.
            if (!lossy && QueueAbove(roundTrip, 2, 10000))
            {
                rate *= QueueStep;
                decision = Decision::Decreased;
            }
        }
        else if (sentRate >= UsedShare * rate)
        {
            rate *= 1.0 + Gain;
            decision = Decision::Increased;
        }
        // Run even when held, so the window follows a changed minimum round trip.
        ApplyRate();
        return decision;
    }

    void UdtRateLogic::OnTimeout(std::int64_t nowMicroseconds)
    {
        // Needs a measured minimum to divide by; outside start-up a time-out changes nothing.
        if (startUp && minimumRoundTrip > 0)
            EndStartUp(nowMicroseconds, 0.5 * window / (minimumRoundTrip * Microsecond));
    }

    void UdtRateLogic::EndStartUp(std::int64_t nowMicroseconds, double newRate)
    {
        // The fresh interval and cleared loss streak make the first decision judge only what was
        // sent at the new rate.
        startUp = false;
        rate = newRate;
        StartInterval(nowMicroseconds);
        lossyIntervalsInARow = 0;
        ApplyRate();
    }

    void UdtRateLogic::ApplyRate()
    {
        // The floor of 1000 packets/s keeps the period at most 1000 µs.
        rate = std::max(rate, MinimumRate);
        period = 1.0 / (rate * Microsecond);
        const double span = WindowRoundTrips * minimumRoundTrip + AcknowledgementAllowance;
        // At 10000 packets/s and a 40000 µs minimum, the span is 80000 µs, giving 800 + 16 = 816
        // packets, then capped.
        window = std::min(rate * span * Microsecond + WindowReserve, maximumWindow);
    }

    void UdtRateLogic::StartInterval(std::int64_t nowMicroseconds)
    {
        intervalStart = nowMicroseconds;
        sentInInterval = 0;
        lostInInterval = 0;
    }

    bool UdtRateLogic::IntervalWasLossy() const
    {
        // Of 1000 sent, 11 lost is lossy (11 > 10) and 10 is not.
        return lostInInterval >= 2 && static_cast<double>(lostInInterval) > LossShareLimit * sentInInterval;
    }

    void UdtRateLogic::TrackMinimumRoundTrip(std::int64_t nowMicroseconds, int roundTrip)
    {
        // A new low counts at once; a higher minimum takes effect only at a span's end.
        if (minimumRoundTrip == 0 || roundTrip < minimumRoundTrip)
            minimumRoundTrip = roundTrip;
        // The first call only opens a span, since spanMinimumRoundTrip is still 0.
        if (spanStart < 0 || nowMicroseconds - spanStart >= MinimumRoundTripSpan)
        {
            // The minimum of the span that ended stands for the next one; nothing older counts.
            if (spanMinimumRoundTrip > 0)
                minimumRoundTrip = std::min(spanMinimumRoundTrip, roundTrip);
            spanStart = nowMicroseconds;
            spanMinimumRoundTrip = roundTrip;
            return;
        }
        spanMinimumRoundTrip = std::min(spanMinimumRoundTrip, roundTrip);
    }

    void UdtRateLogic::MeasureAcknowledgedRate(std::int64_t nowMicroseconds, std::int64_t newlyAcknowledged)
    {
        // What the first acknowledgement reports arrived before any window started.
        if (acknowledgedWindowStart < 0)
        {
            acknowledgedWindowStart = nowMicroseconds;
            return;
        }
        // The first acknowledgement's packets are dropped by the early return above.
        acknowledgedInWindow += newlyAcknowledged;
        const std::int64_t span = nowMicroseconds - acknowledgedWindowStart;
        // The span lasts at least 10 ms and at least the minimum round trip; 500 packets over
        // 25000 µs give 20000 packets/s.
        if (span >= std::max(minimumRoundTrip, ShortestInterval))
        {
            acknowledgedRate = static_cast<double>(acknowledgedInWindow) / (static_cast<double>(span) * Microsecond);
            acknowledgedWindowStart = nowMicroseconds;
            acknowledgedInWindow = 0;
        }
    }
}
