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

    // The connections of a holding port, as its filter knows them.
    struct UdtHeldPort
    {
        std::vector<UdtLimitedConnection> limited;
        std::vector<std::int32_t> admitted;
        // The port is closing: connection requests are dropped too, since the library answers them
        // for a while after its listening socket was closed, on behalf of a socket nobody accepts from.
        bool closing = false;
        // Connection requests pass only from these IPv4 source addresses (host order), read from the
        // packet's network header; with none listed, no request passes.
        bool restrictsRequests = false;
        std::vector<std::uint32_t> requestSources;
    };

    // The classic BPF program of a UDP socket that carries UDT: drops connection requests and answers
    // outside UdtHandshakeLimits (also a negative initial sequence number and a truncated handshake).
    // Everything else passes.
    std::vector<sock_filter> BuildUdtPacketFilter();
    // The same for a port that holds its connections until they are admitted: a data packet passes
    // only to an admitted connection, or to a limited one within its allowedPackets from its first
    // sequence number; data to any other socket is dropped, so that a connection the filter does not
    // know can deliver nothing. Its size grows by three instructions per connection, and by two per
    // request source.
    std::vector<sock_filter> BuildUdtHoldingFilter(const UdtHeldPort& port);
    constexpr std::size_t MaximumHeldConnections = 1024;

    // The most connections (limited or admitted) whose holding filter the socket can take while it
    // replaces one such filter by another: the kernel charges a new program to the socket's option
    // memory (net.core.optmem_max, 20,480 bytes on a stock kernel) before it frees the old one. Tried
    // on the socket given, a spare one of the same kind: it is left with a filter of that many.
    std::size_t ProbeUdtHoldingCapacity(int descriptor);

    // Attaches (or replaces, atomically for the packets) the program; false with errno kept.
    bool AttachUdtPacketFilter(int descriptor, const std::vector<sock_filter>& program);

    // For a port whose UDP sockets share it (SO_REUSEPORT) while one replaces another: every datagram
    // goes to the group's second socket, the replacement, while there are two; a socket alone in its
    // group gets them all (an index past the group falls back to the kernel's own choice, among one).
    // Attached through any socket of the group, for the whole group; false with errno kept.
    bool SteerUdpPortToItsReplacement(int descriptor);
}
