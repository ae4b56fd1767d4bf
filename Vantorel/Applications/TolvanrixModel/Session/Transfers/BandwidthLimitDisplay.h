#pragma once

#include "Vantorel/Core/Types/Network/BandwidthBitsPerSecond.h"

#include <string>

namespace Vantorel::Applications::TolvanrixModel::Session::Transfers
{
    // A bandwidth limit as the limit editor shows it: a whole number and the index of its unit.
    struct BandwidthLimitDisplay
    {
        // The unit indexes of the editor's unit list.
        static constexpr int Megabits = 0;
        static constexpr int Gigabits = 1;

        std::string text; // empty without a limit
        int unitIndex = Megabits;

        // Whole megabits per second (rounded down), or gigabits for a whole number of them above
        // 1000 Mbit/s, so that the shown value is the limit.
        static BandwidthLimitDisplay FromLimit(const Core::Types::Network::OptionalBandwidth& limit);
    };
}
