#pragma once

#include <cstdint>

namespace Vantorel::Core::Common::Channel
{
    // The UDT library keeps each connection's send and receive buffers in the process's own memory,
    // unlike TCP's, which the kernel holds: the server's listening socket gives its connections these
    // sizes, and a client trims a larger socket buffer size to them. The receive buffer is also the
    // connection's flow window, which a fast link needs whole (at half of it a loopback transfer ran
    // at a fraction of the rate); the send buffer only holds what the peer has not acknowledged yet.
    constexpr std::int32_t UdtReceiveBufferLimit = 12 * 1024 * 1024;
    constexpr std::int32_t UdtSendBufferLimit = 6 * 1024 * 1024;
}
