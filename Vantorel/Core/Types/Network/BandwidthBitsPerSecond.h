#pragma once

#include <cstdint>
#include <optional>

namespace Vantorel::Core::Types::Network
{
    // Fails unless the value is above zero: "no limit" is an empty optional, never 0.
    void CheckBandwidthPositive(std::int64_t bitsPerSecond);

    // A bandwidth limit in bits per second; always greater than zero.
    class BandwidthBitsPerSecond
    {
    public:
        explicit BandwidthBitsPerSecond(std::int64_t bitsPerSecond);

        std::int64_t GetValue() const { return bitsPerSecond_; }

        friend bool operator==(BandwidthBitsPerSecond a, BandwidthBitsPerSecond b) { return a.bitsPerSecond_ == b.bitsPerSecond_; }
        friend bool operator!=(BandwidthBitsPerSecond a, BandwidthBitsPerSecond b) { return !(a == b); }
        friend bool operator<(BandwidthBitsPerSecond a, BandwidthBitsPerSecond b) { return a.bitsPerSecond_ < b.bitsPerSecond_; }

    private:
        std::int64_t bitsPerSecond_;
    };

    // An absent limit means "no limit".
    using OptionalBandwidth = std::optional<BandwidthBitsPerSecond>;

    // Fails with "Invalid bandwidth: " and the value when a set limit is not above zero.
    void ValidateBandwidth(const OptionalBandwidth& bandwidth);

    // The tighter of two limits; an absent limit never tightens, and a tie gives the first.
    OptionalBandwidth MinimumBandwidth(const OptionalBandwidth& a, const OptionalBandwidth& b);
    OptionalBandwidth MinimumBandwidth(const OptionalBandwidth& a, const OptionalBandwidth& b, const OptionalBandwidth& c);
}
