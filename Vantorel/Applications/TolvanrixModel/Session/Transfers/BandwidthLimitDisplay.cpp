/*
 * Turns an optional bandwidth into the limit editor's text and unit index, in whole megabits per
 * second or in whole gigabits.
 */
#include "Vantorel/Applications/TolvanrixModel/Session/Transfers/BandwidthLimitDisplay.h"

#include <cstdint>

namespace Vantorel::Applications::TolvanrixModel::Session::Transfers
{
    BandwidthLimitDisplay BandwidthLimitDisplay::FromLimit(const Core::Types::Network::OptionalBandwidth& limit)
    {
        BandwidthLimitDisplay display;
        if (!limit)
            return display;
        // 3,000,000,000 bit/s gives 3000, shown as "3" gigabits; 2,500,000,000 stays "2500"
        // megabits, and exactly 1000 stays megabits.
        std::int64_t value = limit->GetValue() / 1000000;
        // Only whole gigabits: 2500 Mbit/s shown as "2" Gbit/s would lower the limit once confirmed.
        if (value > 1000 && value % 1000 == 0)
        {
            value /= 1000;
            display.unitIndex = Gigabits;
        }
        display.text = std::to_string(value);
        return display;
    }
}
