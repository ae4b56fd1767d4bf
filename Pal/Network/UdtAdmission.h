#pragma once

#include "Pal/Network/UdtPacketFilter.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace Pal::Network
{
    // Keeps a listening UDT port's new connections small until the system admits them. The library
    // gives every accepted connection the listening socket's receive buffer at once, and parks in it
    // every packet that arrives past a gap, in slots of the port's full segment size; a peer that
    // completes the UDT handshake and skips its first packet would fill it without proving anything.
    // So the port's packet filter lets each new connection's data through only up to allowedBytes
    // (its first bytes, which name its transfer, and the start of what follows), until Admit.
    //
    // The library tells of each new connection through the rate control it makes for it
    // (UdtRateControlFactory), on its receiving thread, before it answers the peer; the filter is
    // replaced there, so that no packet of the connection comes before its limit.
    //
    // mutex guards udp, limited and the filter installed; the process-wide table of limited sockets,
    // which Admit reads, has its own lock, never held together with this one.
    class UdtAdmission : public std::enable_shared_from_this<UdtAdmission>
    {
    public:
        explicit UdtAdmission(std::int32_t allowedBytes);
        ~UdtAdmission();

        UdtAdmission(const UdtAdmission&) = delete;
        UdtAdmission& operator=(const UdtAdmission&) = delete;

        // The UDP socket the library received; a copy of the descriptor is kept for the filter, which
        // is installed at once. False when the filter cannot be attached (errno logged).
        bool Attach(int udpDescriptor);
        // Closes the copy (the socket could not be bound after all).
        void Detach();

        // A new connection of this port: its socket, the sequence number of the peer's first packet
        // and the segment size agreed on.
        void Limit(std::int32_t socketId, std::int32_t firstSequence, int segmentSize);
        // The connection went (its rate control is closed or destroyed).
        void Forget(std::int32_t socketId);

        // Lifts the limit of the connection, whichever gate holds it; false when none does (a socket
        // of a port without admission, or one that is gone).
        static bool Admit(std::int32_t socketId);

        std::int32_t AllowedBytes() const { return allowedBytes; }
        // For tests: whether the connection is still limited here.
        bool IsLimited(std::int32_t socketId) const;

    private:
        bool Lift(std::int32_t socketId);
        bool InstallLocked();

        const std::int32_t allowedBytes;
        mutable std::mutex mutex;
        int udp = -1;
        std::map<std::int32_t, UdtLimitedConnection> limited;
    };
}
