#pragma once

#include <cstdint>

namespace Vantorel::Core::Common::Channel
{
    // The transport of a data channel, carried as a signed 32-bit integer.
    enum class ChannelType : std::int32_t
    {
        Tcp = 0,
        Udt = 1, // UDT over UDP
    };
}
