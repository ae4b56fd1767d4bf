/*
 * Holds the fixed list of bit-rate units in order of size and formats a bit count as a whole
 * number in the largest unit that still keeps the number at one or more.
 */
#include "Vantorel/Core/Types/Network/BitRateText.h"

#include "Pal/RuntimeException.h"

#include <array>

namespace Vantorel::Core::Types::Network
{
    namespace
    {
        constexpr std::array<BitRateUnit, 5> Units{{
            {"bits/s", 1},
            {"Kbits/s", 1000},
            {"Mbits/s", 1000000},
            {"Gbits/s", 1000000000},
            {"Tbits/s", 1000000000000},
        }};
    }

    std::size_t GetBitRateUnitCount()
    {
        return Units.size();
    }

    const BitRateUnit& GetBitRateUnit(std::size_t index)
    {
        if (index >= Units.size())
            Pal::Throw("Bit-rate unit index out of range: ", index);
        return Units[index];
    }

    std::string FormatBitRate(std::int64_t bitsPerSecond)
    {
        std::int64_t value = bitsPerSecond;
        std::size_t unit = 0;
        // Example: 2,500,000,000 becomes 2,500,000, then 2,500, then 2 at unit 3, giving "2
        // Gbits/s". The unit bound keeps huge counts in Tbits/s, and a negative count never
        // divides, so it stays in bits/s.
        while (value >= 1000 && unit + 1 < Units.size())
        {
            value /= 1000;
            ++unit;
        }
        return std::to_string(value) + " " + Units[unit].text;
    }

    std::string FormatBitRate(BandwidthBitsPerSecond bandwidth)
    {
        return FormatBitRate(bandwidth.GetValue());
    }
}
