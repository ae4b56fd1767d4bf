/*
 * Keeps a token bucket for each address that the owner counts, filling it lazily from the time
 * each bucket was last touched. Accepted charges a connection and starts a rest when less than one
 * token is left. EndRests, called from outside, refills every bucket, ends the rests that have
 * earned a whole token and drops the buckets that are full again. SetPace settles every bucket at
 * the old pace before switching.
 */
#include "Pal/Network/UdtRequestPace.h"

#include <algorithm>

namespace Pal::Network
{
    namespace
    {
        // Refills in steps add up with rounding errors: a connection earned in two steps is still one.
        constexpr double Rounding = 1e-9;
    }

    UdtRequestPace::UdtRequestPace(double burst, double perSecond) : burst(burst), perSecond(perSecond)
    {
    }

    void UdtRequestPace::SetPace(double newBurst, double newPerSecond, Clock::time_point now)
    {
        // An unchanged pace skips the walk over every bucket.
        if (newBurst == burst && newPerSecond == perSecond)
            return;
        for (auto& entry : buckets)
        {
            Refill(entry.second, now);
            entry.second.tokens = std::min(entry.second.tokens, newBurst);
        }
        burst = newBurst;
        perSecond = newPerSecond;
    }

    bool UdtRequestPace::Accepted(std::uint32_t address, Clock::time_point now)
    {
        // A new address starts with a full burst as of now.
        const auto inserted = buckets.try_emplace(address, Bucket{burst, now, false});
        Bucket& bucket = inserted.first->second;
        Refill(bucket, now);
        // Connections that were already queued when the rest began still count, down to a burst of debt.
        bucket.tokens = std::max(bucket.tokens - 1.0, -burst);
        // True only on the accept that starts a rest: with a burst of 5, the fifth accept leaves 0
        // tokens and rests, and a rest that ran the debt to -5 at 1 per second needs 6 s to earn
        // back one.
        if (bucket.resting || bucket.tokens + Rounding >= 1.0)
            return false;
        bucket.resting = true;
        return true;
    }

    bool UdtRequestPace::EndRests(Clock::time_point now)
    {
        bool ended = false;
        for (auto entry = buckets.begin(); entry != buckets.end();)
        {
            Bucket& bucket = entry->second;
            Refill(bucket, now);
            // Ending a rest needs one whole token; forgetting the address needs a full burst and
            // no rest.
            if (bucket.resting && bucket.tokens + Rounding >= 1.0)
            {
                bucket.resting = false;
                ended = true;
            }
            if (!bucket.resting && bucket.tokens + Rounding >= burst)
                entry = buckets.erase(entry);
            else
                ++entry;
        }
        return ended;
    }

    bool UdtRequestPace::IsResting(std::uint32_t address) const
    {
        const auto found = buckets.find(address);
        return found != buckets.end() && found->second.resting;
    }

    void UdtRequestPace::Refill(Bucket& bucket, Clock::time_point now) const
    {
        // A time not after the last refill adds nothing.
        if (now > bucket.refilled)
        {
            bucket.tokens = std::min(bucket.tokens + std::chrono::duration<double>(now - bucket.refilled).count() * perSecond,
                                     burst);
            bucket.refilled = now;
        }
    }
}
