#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>

namespace Pal::Network
{
    // How many connections the UDT library takes in from each address: a burst at once, then a
    // steady pace. An address past its pace rests until it has earned a connection again, and pays
    // for what it sent meanwhile up to a burst's worth of debt, so that one address flooding valid
    // requests gets about its pace whatever it sends, and the library's short queue of connections
    // waiting to be accepted has room for everyone else's between its turns.
    //
    // Not synchronized: its owner's lock guards it. Holds an entry only for an address that has been
    // counted and has not yet earned back its whole burst.
    class UdtRequestPace
    {
    public:
        using Clock = std::chrono::steady_clock;

        UdtRequestPace(double burst, double perSecond);

        // The burst and pace from now on; what every address earned until now was earned at the
        // earlier pace, and none holds more than the new burst.
        void SetPace(double newBurst, double newPerSecond, Clock::time_point now);

        // A connection from the address was accepted; true when that made the address begin a rest.
        bool Accepted(std::uint32_t address, Clock::time_point now);
        // Ends the rests that are over and forgets addresses that have earned back their burst; true
        // when a rest ended.
        bool EndRests(Clock::time_point now);
        bool IsResting(std::uint32_t address) const;
        std::size_t TrackedCount() const { return buckets.size(); }

    private:
        struct Bucket
        {
            double tokens = 0;
            Clock::time_point refilled;
            bool resting = false;
        };
        void Refill(Bucket& bucket, Clock::time_point now) const;

        double burst;
        double perSecond;
        std::map<std::uint32_t, Bucket> buckets;
    };
}
