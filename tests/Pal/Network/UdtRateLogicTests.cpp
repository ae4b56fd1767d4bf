#include "Pal/Network/UdtRateLogic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

using Pal::Network::UdtRateLogic;

namespace
{
    constexpr double FlowWindow = 25600;
    constexpr std::int64_t AcknowledgementPeriod = 10000; // microseconds, as the library sends them
    constexpr int PathRoundTrip = 20000;

    // A sender on a path: every 10 ms it sends what the rate allows (or a share of it), the receiver
    // reports a share of that lost, and a full acknowledgement comes back.
    class RateSender
    {
    public:
        // A connection to a peer the library has not met: its round trip starts at its default.
        UdtRateLogic logic{FlowWindow, UdtRateLogic::LibraryStartRoundTrip};
        std::int64_t now = 0;

        UdtRateLogic::Decision Step(int roundTrip, double lostShare, double usedShare = 1.0)
        {
            const auto sent = static_cast<std::int64_t>(logic.RatePacketsPerSecond() * 0.01 * usedShare);
            const auto lost = static_cast<std::int64_t>(std::llround(static_cast<double>(sent) * lostShare));
            logic.OnSent(sent);
            logic.OnLost(lost);
            now += AcknowledgementPeriod;
            return logic.OnAcknowledged(now, sent - lost, roundTrip);
        }

        void Acknowledge(std::int64_t packets, int roundTrip)
        {
            now += AcknowledgementPeriod;
            logic.OnAcknowledged(now, packets, roundTrip);
        }

        // Start-up on a path that carries 500 packets per 10 ms (50,000 per second) until its queue
        // shows: the round trip grows from 20 to 30 ms.
        void LeaveStartUpAtTheQueue()
        {
            for (int step = 0; step < 10; ++step)
                Acknowledge(500, PathRoundTrip);
            Acknowledge(500, PathRoundTrip + 10000);
        }
    };

    // A sender on a path with a bottleneck and a queue: every 10 ms it sends what both its rate and
    // its window allow (packets in flight for one round trip), the queue grows by what the path cannot
    // carry, one packet in every thousand is lost at random, and the round trip is the path's, plus
    // whatever the ends add (a busy machine's receiver), plus the queue's delay.
    class PathSimulation
    {
    public:
        UdtRateLogic logic{FlowWindow, UdtRateLogic::LibraryStartRoundTrip};

        PathSimulation(double capacityPerSecond, int baseRoundTrip)
            : capacity(capacityPerSecond), baseRoundTrip(baseRoundTrip)
        {
        }

        // Runs for the simulated time with the ends adding extraDelay to every round trip.
        void Run(std::int64_t microseconds, int extraDelay, std::int64_t lossEvery = 1000)
        {
            for (const std::int64_t end = now + microseconds; now < end;)
                Step(extraDelay, lossEvery);
        }

        std::int64_t SentInLast(std::int64_t microseconds) const
        {
            std::int64_t sent = 0;
            for (const Flight& flight : flights)
                if (now - flight.time <= microseconds)
                    sent += flight.sent;
            return sent;
        }

    private:
        struct Flight
        {
            std::int64_t time;
            std::int64_t sent;
            std::int64_t outstanding;
        };

        void Step(int extraDelay, std::int64_t lossEvery)
        {
            const int roundTrip = baseRoundTrip + extraDelay + static_cast<int>(queue / capacity * 1e6);
            // What left the flight one round trip ago is acknowledged now.
            std::int64_t acknowledged = 0;
            std::int64_t inFlight = 0;
            for (Flight& flight : flights)
            {
                if (now - flight.time >= roundTrip)
                {
                    acknowledged += flight.outstanding;
                    flight.outstanding = 0;
                }
                inFlight += flight.outstanding;
            }
            while (flights.size() > 1000)
                flights.pop_front();

            // The pace: the rate's, or the start-up's own.
            credit += 0.01 * 1e6 / logic.PacketPeriodMicroseconds();
            const auto room = static_cast<std::int64_t>(std::max(0.0, logic.WindowPackets() - inFlight));
            const std::int64_t sent = std::min(static_cast<std::int64_t>(credit), room);
            credit = std::min(credit - sent, 1.0);
            const std::int64_t lost = (totalSent + sent) / lossEvery - totalSent / lossEvery;
            totalSent += sent;
            queue = std::max(0.0, queue + sent - capacity * 0.01);
            flights.push_back(Flight{now, sent, sent});

            logic.OnSent(sent);
            logic.OnLost(lost);
            now += AcknowledgementPeriod;
            logic.OnAcknowledged(now, acknowledged, roundTrip);
        }

        const double capacity;
        const int baseRoundTrip;
        std::int64_t now = 0;
        double credit = 0.0;
        double queue = 0.0;
        std::int64_t totalSent = 0;
        std::deque<Flight> flights;
    };

    double WindowFor(double rate, int minimumRoundTrip)
    {
        return rate * (1.5 * minimumRoundTrip + 20000) / 1e6 + 16;
    }
}

// The start-up doubles its window per round trip; when the queue shows, what was acknowledged is what
// the path carried, not the window per round trip, and the window then covers one and a half round
// trips plus two acknowledgement periods at that rate.
TEST(UdtRateLogic, StartUpEndsAtTheQueueWithTheRateThePathCarried)
{
    RateSender sender;
    EXPECT_TRUE(sender.logic.InStartUp());
    EXPECT_EQ(UdtRateLogic::InitialWindow, sender.logic.WindowPackets());
    sender.now += AcknowledgementPeriod;
    sender.logic.OnAcknowledged(sender.now, 500, PathRoundTrip);
    EXPECT_EQ(516, sender.logic.WindowPackets());
    // Paced at twice the window per round trip.
    EXPECT_NEAR(PathRoundTrip / (2.0 * 516), sender.logic.PacketPeriodMicroseconds(), 1e-9);

    RateSender queued;
    queued.LeaveStartUpAtTheQueue();
    EXPECT_FALSE(queued.logic.InStartUp());
    EXPECT_NEAR(50000, queued.logic.RatePacketsPerSecond(), 1);
    EXPECT_NEAR(20, queued.logic.PacketPeriodMicroseconds(), 1e-6);
    EXPECT_NEAR(WindowFor(50000, PathRoundTrip), queued.logic.WindowPackets(), 1e-6);
}

// A connection to a peer the library met before starts from the last connection's round trip, and
// the sender's first values rise towards the receiver's, which starts from 100 ms: the start-up goes
// on through them, and ends at a queue that shows once they have settled.
TEST(UdtRateLogic, TheFirstRoundTripsFromAnEarlierConnectionDoNotEndTheStartUp)
{
    RateSender sender;
    sender.logic = UdtRateLogic(FlowWindow, 28000);
    for (const int roundTrip : {28000, 35000, 42000, 47000, 44000, 38000, 31000, 26000, 22000})
    {
        sender.Acknowledge(10, roundTrip);
        EXPECT_TRUE(sender.logic.InStartUp()) << roundTrip;
    }
    while (sender.logic.InStartUp() && sender.now < 2000000)
        sender.Acknowledge(500, PathRoundTrip + 10000);
    // The minimum came from the settling values (22 ms); the queue ended the start-up at the first
    // acknowledgement after they had settled, at the rate the path carried.
    EXPECT_EQ(UdtRateLogic::SettledAcknowledgements * AcknowledgementPeriod, sender.now);
    EXPECT_NEAR(50000, sender.logic.RatePacketsPerSecond(), 1);

    // From the library's default the values only fall as they settle, and a queue ends the start-up
    // as soon as it shows.
    RateSender fresh;
    for (const int roundTrip : {90000, 79000, 68000, 57000, 47000, 38000, 30000, 24000, 21000})
        fresh.Acknowledge(10, roundTrip);
    fresh.Acknowledge(500, 27000);
    EXPECT_FALSE(fresh.logic.InStartUp());
}

// Loss in start-up ends it at half of what the path carried; the window never exceeds the flow window.
TEST(UdtRateLogic, StartUpEndsOnLossAtHalfAndWithinTheFlowWindow)
{
    // The first acknowledgement starts the first interval.
    RateSender lossy;
    lossy.now += AcknowledgementPeriod;
    lossy.logic.OnAcknowledged(lossy.now, 0, PathRoundTrip);
    lossy.logic.OnSent(500);
    lossy.logic.OnLost(20);
    lossy.now += AcknowledgementPeriod;
    EXPECT_EQ(UdtRateLogic::Decision::Decreased, lossy.logic.OnAcknowledged(lossy.now, 480, PathRoundTrip));
    EXPECT_FALSE(lossy.logic.InStartUp());
    EXPECT_NEAR(0.5 * 496 / 0.02, lossy.logic.RatePacketsPerSecond(), 1e-6);

    // A single random loss is not the end of it.
    RateSender random;
    random.now += AcknowledgementPeriod;
    random.logic.OnAcknowledged(random.now, 0, PathRoundTrip);
    random.logic.OnSent(2000);
    random.logic.OnLost(1);
    random.now += AcknowledgementPeriod;
    random.logic.OnAcknowledged(random.now, 1999, PathRoundTrip);
    EXPECT_TRUE(random.logic.InStartUp());

    UdtRateLogic small(1000, UdtRateLogic::LibraryStartRoundTrip);
    small.OnAcknowledged(AcknowledgementPeriod, 5000, PathRoundTrip);
    EXPECT_FALSE(small.InStartUp());
    EXPECT_EQ(1000, small.WindowPackets());
}

// Random loss on a long path must not hold the rate down, nor must a receiver that fell behind once;
// loss above 1 % that lasts is congestion.
TEST(UdtRateLogic, OnlyLastingLossAboveOnePercentLowersTheRate)
{
    struct Case
    {
        std::string name;
        std::vector<double> lostShares; // per 10 ms step
        bool rises;
        bool falls;
    };
    const std::vector<double> clean(20, 0.0);
    std::vector<double> once(20, 0.0);
    once[0] = once[1] = 0.05;
    const std::vector<Case> cases = {
        {"no loss", clean, true, false},
        {"0.1 % loss", std::vector<double>(20, 0.001), true, false},
        {"5 % loss in one interval", once, true, false},
        {"5 % loss throughout", std::vector<double>(20, 0.05), false, true},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        RateSender sender;
        sender.LeaveStartUpAtTheQueue();
        const double start = sender.logic.RatePacketsPerSecond();
        double lowest = start;
        for (const double share : test.lostShares)
        {
            sender.Step(PathRoundTrip, share);
            lowest = std::min(lowest, sender.logic.RatePacketsPerSecond());
        }
        const double end = sender.logic.RatePacketsPerSecond();
        EXPECT_EQ(test.rises, end > start) << end;
        EXPECT_EQ(test.falls, lowest < start) << lowest;
        EXPECT_NEAR(WindowFor(end, PathRoundTrip), sender.logic.WindowPackets(), 1e-6);
    }
}

// A standing queue stops the increase, a long one lowers the rate by 2 %; a rate the sender does not
// use (it has too little data) does not grow either; and no loss takes the rate below its floor.
TEST(UdtRateLogic, QueuesUnusedRatesAndHeavyLossKeepTheRateInBounds)
{
    struct Case
    {
        std::string name;
        int roundTrip;
        double lostShare;
        double usedShare;
        double factorPerInterval;
    };
    for (const Case& test : {Case{"short queue", PathRoundTrip + 6000, 0.0, 1.0, 1.0},
                             Case{"long queue", PathRoundTrip + 11000, 0.0, 1.0, 0.98},
                             Case{"rate not used", PathRoundTrip, 0.0, 0.5, 1.0},
                             Case{"rate used", PathRoundTrip, 0.0, 0.9, 1.0 + UdtRateLogic::Gain}})
    {
        SCOPED_TRACE(test.name);
        RateSender sender;
        sender.LeaveStartUpAtTheQueue();
        const double start = sender.logic.RatePacketsPerSecond();
        // One decision per 20 ms interval, two steps each.
        for (int step = 0; step < 4; ++step)
            sender.Step(test.roundTrip, test.lostShare, test.usedShare);
        EXPECT_NEAR(start * test.factorPerInterval * test.factorPerInterval, sender.logic.RatePacketsPerSecond(),
                    start * 1e-9);
    }

    RateSender flooded;
    flooded.LeaveStartUpAtTheQueue();
    for (int step = 0; step < 200; ++step)
        flooded.Step(PathRoundTrip, 0.5);
    EXPECT_EQ(UdtRateLogic::MinimumRate, flooded.logic.RatePacketsPerSecond());
    EXPECT_NEAR(1e6 / UdtRateLogic::MinimumRate, flooded.logic.PacketPeriodMicroseconds(), 1e-9);
}

// On a 100 ms path that carries 20,000 packets a second and loses 0.1 %, a round trip that rose for
// good and not through the sender's own queue (a busy receiver) held the rate at its floor for as
// long as it lasted: it read as a queue, and the window, which follows the minimum round trip, kept
// the sender from using even the floor. The rate now leaves the floor, also after a stretch of heavy
// loss or a round trip beyond the window's span.
TEST(UdtRateLogic, TheRateLeavesItsFloorOnAPathThatCarriesMore)
{
    constexpr double Capacity = 20000;
    constexpr int RoundTrip = 100000;
    constexpr std::int64_t Second = 1000000;
    struct Case
    {
        std::string name;
        int extraDelay;
        std::int64_t floodMicroseconds;
    };
    for (const Case& test : {Case{"the ends add 60 ms for good", 60000, 0},
                             Case{"the ends add 200 ms for good", 200000, 0},
                             Case{"after half the packets were lost for 2 s", 0, 2 * Second},
                             Case{"after a flood, with 60 ms added for good", 60000, 2 * Second}})
    {
        SCOPED_TRACE(test.name);
        PathSimulation path(Capacity, RoundTrip);
        path.Run(3 * Second, 0);
        if (test.floodMicroseconds > 0)
        {
            path.Run(test.floodMicroseconds, test.extraDelay, 2);
            EXPECT_EQ(UdtRateLogic::MinimumRate, path.logic.RatePacketsPerSecond());
        }
        // Long enough for the delay to be the new normal; bounded as the path is.
        path.Run(45 * Second, test.extraDelay);
        EXPECT_GT(path.logic.RatePacketsPerSecond(), Capacity / 2);
        EXPECT_GT(path.SentInLast(Second), static_cast<std::int64_t>(Capacity / 2));
        EXPECT_LE(path.logic.RatePacketsPerSecond(), Capacity * 1.5);
    }
}
