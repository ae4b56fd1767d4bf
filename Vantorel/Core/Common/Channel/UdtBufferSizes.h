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

    // The segment size a client's UDT connection uses when none is given.
    constexpr std::int32_t UdtDefaultSegmentSize = 1400;

    // The library counts its buffers in packets of the segment size the socket has when they are set
    // (less 28 bytes of IP and UDP headers). A socket with a larger segment size (the server's
    // listening one, which allows jumbo frames) is given the bytes that make as many packets as these
    // limits make at the default size, so that its connections get the same window as a client.
    constexpr std::int32_t UdtBufferBytesAt(std::int32_t limit, std::int32_t segmentSize)
    {
        return limit / (UdtDefaultSegmentSize - 28) * (segmentSize - 28);
    }
}
