#pragma once

#include <cstdint>

namespace Vantorel::Core::Common::Channel
{
    // The UDT library keeps each connection's send and receive buffers in the process's own memory,
    // unlike TCP's, which the kernel holds; a peer's or the user's larger size is trimmed to these.
    // The receive buffer is also the connection's flow window: much below 8,000 packets a fast link
    // idles while the receiver is between two segments. The send buffer only holds what the peer has
    // not acknowledged yet, which the frequent acknowledgements keep small.
    constexpr std::int32_t UdtReceiveBufferLimit = 12 * 1024 * 1024;
    constexpr std::int32_t UdtSendBufferLimit = 6 * 1024 * 1024;
}
