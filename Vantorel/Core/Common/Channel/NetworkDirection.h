#pragma once

#include <cstdint>

namespace Vantorel::Core::Common::Channel
{
    // Which way a data channel moves its segments over the network, carried as a signed 32-bit integer.
    enum class NetworkDirection : std::int32_t
    {
        Send = 0,    // reads from disk, writes to the network
        Receive = 1, // reads from the network, writes to disk
    };
}
