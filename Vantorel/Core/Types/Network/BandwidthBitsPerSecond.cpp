/*
 * Keeps the rule that a set bandwidth is above zero, both when a value is built and when an
 * optional one is checked. It also picks the tighter of two or three optional limits, where an
 * empty optional means no limit and so never wins.
 */
#include "Vantorel/Core/Types/Network/BandwidthBitsPerSecond.h"

#include "Pal/RuntimeException.h"

namespace Vantorel::Core::Types::Network
{
    void CheckBandwidthPositive(std::int64_t bitsPerSecond)
    {
        if (bitsPerSecond <= 0)
        {
            Pal::Throw("Bandwidth values should not be less than or equal to zero, did you mean to pass boost::none "
                       "to a function expecting an optional<BandwidthBitsPerSecond>, or have you default constructed "
                       "an instance?");
        }
    }

    BandwidthBitsPerSecond::BandwidthBitsPerSecond(std::int64_t bitsPerSecond)
        : bitsPerSecond_(bitsPerSecond)
    {
        // The check runs in the constructor body, so a value of 0 or less throws before
        // construction completes and no such object is ever handed out.
        CheckBandwidthPositive(bitsPerSecond);
    }

    void ValidateBandwidth(const OptionalBandwidth& bandwidth)
    {
        if (bandwidth && bandwidth->GetValue() <= 0)
            Pal::Throw("Invalid bandwidth: ", bandwidth->GetValue());
    }

    OptionalBandwidth MinimumBandwidth(const OptionalBandwidth& a, const OptionalBandwidth& b)
    {
        // An empty a places no bound, so b decides, whether b is set or not.
        if (!a)
            return b;
        if (b && *b < *a)
            return b;
        return a;
    }

    OptionalBandwidth MinimumBandwidth(const OptionalBandwidth& a, const OptionalBandwidth& b, const OptionalBandwidth& c)
    {
        return MinimumBandwidth(MinimumBandwidth(a, b), c);
    }
}
