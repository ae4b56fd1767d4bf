#pragma once

#include <linux/filter.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Pal::Network
{
    // The ranges a UDT connection request may carry on the system's own UDP sockets. The library
    // takes the request's fields unchecked: it sizes a loss list by the flight-flag size (16 bytes
    // a packet, allocated and filled on its one receiving thread) and its buffers by the segment
    // size (0 makes it ask for a negative size). What the system's own peers send lies within these.
    namespace UdtHandshakeLimits
    {
        constexpr std::int32_t Version = 4;
        constexpr std::int32_t StreamSocketType = 1;
        // Below it a 4 KiB data-connection handshake would take dozens of packets.
        constexpr std::int32_t MinimumSegmentSize = 576;
        constexpr std::int32_t MaximumSegmentSize = 9000;
        // The library's flight-flag default and what a connection with its smallest buffer offers.
        constexpr std::int32_t MinimumFlightFlagSize = 32;
        constexpr std::int32_t MaximumFlightFlagSize = 25600;
    }

    // A connection whose data the filter limits: packets to the socket past its first ones are
    // dropped before the library sees (and parks) them.
    struct UdtLimitedConnection
    {
        std::int32_t socketId = 0;
        std::int32_t firstSequence = 0;
        std::int32_t allowedPackets = 0;
    };

    // The classic BPF program of a UDP socket that carries UDT: drops connection requests and answers
    // outside UdtHandshakeLimits (also a negative initial sequence number and a truncated handshake),
    // and each limited connection's data packets from allowedPackets past its first sequence number
    // on. Everything else passes. At most MaximumLimitedConnections entries fit the kernel's limit.
    std::vector<sock_filter> BuildUdtPacketFilter(const std::vector<UdtLimitedConnection>& limited);
    constexpr std::size_t MaximumLimitedConnections = 512;

    // Attaches (or replaces, atomically for the packets) the program; false with errno kept.
    bool AttachUdtPacketFilter(int descriptor, const std::vector<sock_filter>& program);
}
