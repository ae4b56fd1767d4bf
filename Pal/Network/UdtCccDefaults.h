#pragma once

#include <cstdint>

namespace Pal::Network::UdtCccDefaults
{
    // The values the UDT library's CCC constructor gives its members, which this program's own copy
    // of that constructor gives them too (see UdtRateControl.h). The build compares them, and the
    // class's extent, with what the installed library's constructor writes (cmake/CheckUdtCcc.cpp),
    // and stops when they differ.
    constexpr std::int32_t SynInterval = 10000; // the library's fixed rate control interval, microseconds
    constexpr double PacketSendPeriod = 1.0;
    constexpr double CongestionWindow = 16.0;
    constexpr int Rto = -1;
}
