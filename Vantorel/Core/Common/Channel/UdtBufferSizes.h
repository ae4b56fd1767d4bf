#pragma once

#include <cstdint>

namespace Vantorel::Core::Common::Channel
{
    // The UDT library keeps each connection's send and receive buffers in the process's own memory,
    // filled as packets are in flight or wait to be read. The receive buffer is also the connection's
    // flow window and the send buffer holds what the peer has not acknowledged yet, so both need the
    // path's bandwidth-delay product (12.5 MB for 1 Gbit/s at a 100 ms round trip): they follow the
    // socket buffer size, as the UDP buffers do.

    // The segment size a client's UDT connection uses when none is given.
    constexpr std::int32_t UdtDefaultSegmentSize = 1400;

    // The library counts its buffers in packets of the segment size the socket has when they are set
    // (less 28 bytes of IP and UDP headers). A socket with a larger segment size (the server's
    // listening one, which allows jumbo frames) is given the bytes that make as many packets as these
    // bytes make at the default size, so that its connections keep as many packets as a client's.
    // That suits a send buffer, whose packets take the size the connection agreed on; received
    // packets each take a slot of the listening socket's full segment size, so a receive buffer is
    // given in those real bytes instead.
    constexpr std::int32_t UdtBufferBytesAt(std::int32_t bytes, std::int32_t segmentSize)
    {
        return static_cast<std::int32_t>(static_cast<std::int64_t>(bytes) / (UdtDefaultSegmentSize - 28) *
                                         (segmentSize - 28));
    }
}
