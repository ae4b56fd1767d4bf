#pragma once

#include "Vantorel/Core/Types/Network/BandwidthBitsPerSecond.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Vantorel::Core::Types::Network
{
    // One unit in which a bit rate is shown; factors are powers of 1,000, not of 1,024.
    struct BitRateUnit
    {
        const char* text;
        std::int64_t factor;
    };

    // The units from "bits/s" to "Tbits/s"; the limit editor offers the same list.
    std::size_t GetBitRateUnitCount();
    const BitRateUnit& GetBitRateUnit(std::size_t index);

    // "1 Mbits/s" for 1,500,000: truncated at each step, never rounded, no decimals.
    std::string FormatBitRate(std::int64_t bitsPerSecond);
    std::string FormatBitRate(BandwidthBitsPerSecond bandwidth);
}
