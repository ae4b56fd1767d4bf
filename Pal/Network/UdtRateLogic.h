#pragma once

#include <cstdint>

namespace Pal::Network
{
    // The decisions of the UDT connections' congestion control (UdtRateControl), apart from the
    // library so that they can be followed step by step. It sets a sending rate, which the library
    // turns into a pause between packets, and a window of packets in flight.
    //
    // Why not the library's own control: it ends its start-up only once the window reaches the flow
    // window (35 MB here, three times the bandwidth-delay product of a 100 ms, 1 Gbit/s path), so the
    // path's queue overflows by thousands of packets at once; and it lowers its rate by an eighth, and
    // at random up to five times more, for every loss report, so that a path that drops 0.1 % of its
    // packets at random, or a receiver that falls behind for a moment, holds it at a small fraction
    // of the path.
    //
    // What this one does:
    // - Start-up: the window grows by every packet acknowledged (it doubles per round trip), paced at
    //   twice the window per round trip. It ends when a decision interval loses more than 1 % of its
    //   packets, when the round trip has grown by a quarter of its minimum (at least 5 ms; once the
    //   library's round trip has settled, see SettledAcknowledgements), or at the flow window.
    //   The rate is then the window per round trip, but no more than the rate at which packets were
    //   acknowledged over the last round trip (what the path carried); after loss, half the larger
    //   of the two.
    // - Then one decision per interval (the minimum round trip, between 10 and 20 ms):
    //   - more than 1 % of the interval's packets lost (and at least 2), in two intervals in a row:
    //     the rate falls to the rate actually sent (at most by half) less the loss share (at most a
    //     quarter) and 3 % more; packets sent before that decrease no longer count as lost, so one
    //     congestion event lowers the rate once;
    //   - such loss in one interval alone (a receiver that was late for a moment): the rate holds;
    //   - a queue (round trip above its minimum) of over half the minimum and at least 10 ms: 2 % down;
    //     over a quarter and at least 5 ms: the rate holds;
    //   - otherwise, if the rate was used (at least 85 % of it sent), 2 % up; if not, it holds.
    //   Loss below 1 % (random loss on a long path) never lowers the rate.
    // - The window is the rate times one and a half minimum round trips plus 20 ms, plus 16 packets:
    //   the library resumes a sender held by its window only on a full acknowledgement, which comes
    //   every 10 ms, so a smaller window starves a short path.
    // - A retransmission time-out ends the start-up as a loss does; the library itself resends.
    // - The minimum round trip is the smallest of the last 10 to 20 s, not of the whole connection:
    //   a round trip that rose for good (a busy receiver, a longer route) would otherwise read as a
    //   queue for ever, lower the rate to its floor and hold it there, and the window, which follows
    //   the minimum, would keep the sender from using even that.
    //
    // Not thread-safe: UdtRateControl calls it from the library's receiving thread only.
    class UdtRateLogic
    {
    public:
        enum class Decision
        {
            None,
            Increased,
            Held,
            Decreased
        };

        static constexpr double LossShareLimit = 0.01;
        static constexpr double Gain = 0.02;
        static constexpr double MinimumRate = 1000.0; // packets per second
        static constexpr double InitialWindow = 16.0;
        // The library's round trip for a connection starts at 100 ms, or at what the last connection
        // with the same peer ended with, and is smoothed twice from there (by the receiver, then by
        // the sender, an eighth per acknowledgement). Where the sender starts lower than the
        // receiver, its first values rise with no queue at all, for up to 20 acknowledgements; so
        // when it starts below the default, a growth counts as a queue only after this many.
        static constexpr int LibraryStartRoundTrip = 100000;
        static constexpr int SettledAcknowledgements = 24;
        // How long a minimum round trip stands before the smallest of the last such span replaces it.
        static constexpr std::int64_t MinimumRoundTripSpan = 10000000;

        // The round trip the library starts the connection with, in microseconds.
        UdtRateLogic(double maximumWindowPackets, int startRoundTripMicroseconds);

        // Every packet the library sends, retransmissions included.
        void OnSent(std::int64_t packets) { sentInInterval += packets; }
        // Packets the receiver reported lost that were sent after the last decrease.
        void OnLost(std::int64_t packets) { lostInInterval += packets; }
        // A full acknowledgement: the packets it newly acknowledges and the library's smoothed round
        // trip; times in microseconds.
        Decision OnAcknowledged(std::int64_t nowMicroseconds, std::int64_t newlyAcknowledged, int roundTripMicroseconds);
        void OnTimeout(std::int64_t nowMicroseconds);

        bool InStartUp() const { return startUp; }
        double RatePacketsPerSecond() const { return rate; }
        double PacketPeriodMicroseconds() const { return period; }
        double WindowPackets() const { return window; }
        int MinimumRoundTripMicroseconds() const { return minimumRoundTrip; }

    private:
        void EndStartUp(std::int64_t nowMicroseconds, double newRate);
        Decision Decide(std::int64_t nowMicroseconds, int roundTrip);
        void ApplyRate();
        void StartInterval(std::int64_t nowMicroseconds);
        bool IntervalWasLossy() const;
        // The round trip's growth above its minimum that counts as a standing queue.
        bool QueueAbove(int roundTrip, int divisor, int floor) const;
        void MeasureAcknowledgedRate(std::int64_t nowMicroseconds, std::int64_t newlyAcknowledged);
        void TrackMinimumRoundTrip(std::int64_t nowMicroseconds, int roundTrip);

        double maximumWindow;
        bool startUp = true;
        double rate = 0.0;
        double period = 1.0;
        double window = InitialWindow;
        int minimumRoundTrip = 0;
        // The smallest round trip of the span that started at spanStart (0 before the first).
        int spanMinimumRoundTrip = 0;
        std::int64_t spanStart = -1;
        bool roundTripSettling;
        int acknowledgements = 0;

        std::int64_t intervalStart = -1;
        std::int64_t sentInInterval = 0;
        std::int64_t lostInInterval = 0;
        int lossyIntervalsInARow = 0;

        std::int64_t acknowledgedWindowStart = -1;
        std::int64_t acknowledgedInWindow = 0;
        double acknowledgedRate = 0.0;
    };
}
