#pragma once

#include "Pal/IO/Detail/PosixHandles.h"
#include "Pal/Network/UdtPacketFilter.h"
#include "Pal/Network/UdtRequestSourcesPort.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

namespace Pal::Network
{
    class UdtRequestSources;

    // Keeps a listening UDT port's new connections small until the system admits them. The library
    // gives every accepted connection the listening socket's receive buffer at once, and parks in it
    // every packet that arrives past a gap; a peer that completes the UDT handshake and skips its
    // first packet would fill it without proving anything. So the port's packet filter lets a new
    // connection's data through only up to allowedBytes (its first bytes, which name its transfer)
    // until Admit, and lets no data through to a connection it does not list.
    //
    // The filter lists every connection, limited or admitted, and the kernel charges it to the UDP
    // socket's option memory twice while one replaces another, so the port holds at most Capacity()
    // connections (measured on the socket when it is attached). It fails closed: a connection that
    // finds no room, or whose filter the kernel refuses, is never listed, so nothing it sends reaches
    // the library, and IsHeld tells its acceptor to close it. What this class believes is listed is
    // what the installed program lists: a replacement the kernel refuses changes nothing here.
    //
    // The library tells of each new connection through the rate control it makes for it
    // (UdtRateControlFactory), on its receiving thread, before it answers the peer; the filter is
    // replaced there, so that the connection's first packets find it listed.
    //
    // A port given request sources (UdtRequestSources) takes connection requests only from the
    // addresses listed there, which count against its room like its connections; one without them
    // takes requests from anyone.
    //
    // mutex guards udp, capacity, limited, admitted, gone, hasAdmitted, refusesConnections and
    // installedSources; the process-wide table of held sockets, which Admit reads, has its own lock,
    // never held together with this one. The request sources' lock is taken under this one, never the other way round.
    class UdtAdmission : public std::enable_shared_from_this<UdtAdmission>, public UdtRequestSourcesPort
    {
    public:
        // A port that replaces another binds beside it (see UdtPortBind).
        explicit UdtAdmission(std::int32_t allowedBytes, std::shared_ptr<UdtRequestSources> sources = nullptr,
                              bool replacesAPort = false);
        ~UdtAdmission() override;

        UdtAdmission(const UdtAdmission&) = delete;
        UdtAdmission& operator=(const UdtAdmission&) = delete;

        // The UDP socket the library received, before it carries traffic; a copy of the descriptor is
        // kept for the filter, which is installed at once. False when the filter cannot be attached
        // (errno logged) or has room for no connection.
        bool Attach(int udpDescriptor);
        // Closes the copy (the socket could not be bound after all).
        void Detach();

        // A new connection of this port: its socket, the sequence number of the peer's first packet
        // and the segment size agreed on. Listed as limited when there is room and the kernel takes
        // the new filter; otherwise left out (logged), so that its data never arrives.
        void Limit(std::int32_t socketId, std::int32_t firstSequence, int segmentSize);
        // The connection went (its rate control is closed or destroyed).
        void Forget(std::int32_t socketId);

        // The port is about to close: no connection request reaches the library from now on (false
        // when the kernel refuses that filter).
        bool RefuseConnections();
        // Takes connection requests again (a replacement of the port could not be opened after all);
        // false when the kernel refuses that filter.
        bool AcceptConnections();
        bool ReplacesAPort() const { return replacesAPort; }
        // Lets a replacement of this port bind beside it (a process of the same user only), or no
        // longer (its replacement could not be opened); false when the socket refuses (errno logged).
        bool SharePortWithItsReplacement(bool shared);

        // Installs the filter with the request sources' current addresses; false when the kernel or
        // the port's room refuses it (the filter stays as it was). True for a port not attached, and
        // without installing anything when the filter lists those addresses already.
        bool RefreshRequestSources() override;
        // How many request sources the filter has room for beside the connections it lists; none for
        // a port not attached, which installs nothing.
        std::optional<std::size_t> RoomForRequestSources() const override;
        // Waits, up to the limit, until the library has read everything queued on the port's socket,
        // such as requests that came before RefuseConnections. False when the limit was reached.
        bool WaitUntilQueueRead(std::chrono::milliseconds limit) const;

        // Lifts the limit of the held connection, whichever port holds it; false when none holds it
        // (a socket of a port without admission, one never listed, one that is gone) or the kernel
        // refuses the new filter: the connection then stays limited and should be closed.
        static bool Admit(std::int32_t socketId);

        std::int32_t AllowedBytes() const { return allowedBytes; }
        // The addresses the port takes requests from; none for a port that takes them from anyone.
        const std::shared_ptr<UdtRequestSources>& Sources() const { return sources; }
        // Whether the connection is listed as limited: false for one that found no room.
        bool IsHeld(std::int32_t socketId) const;
        bool IsAdmitted(std::int32_t socketId) const;
        // The connections listed, limited and admitted (not the request sources).
        std::size_t ListedCount() const;
        std::size_t Capacity() const;
        // Whether any connection was admitted since the port opened: the library's pool of receive
        // slots, shared by the port's connections, may have grown to what they parked, and never shrinks.
        bool HasAdmitted() const;

    private:
        bool AdmitListed(std::int32_t socketId);
        // Installs the filter with connection requests dropped or not; on failure nothing changes.
        bool SetRefusesConnections(bool refuses);
        // Installs the filter of these connections, less the gone ones; on success they become the
        // listed ones. On failure nothing changes (errno logged).
        bool InstallLocked(std::map<std::int32_t, UdtLimitedConnection> nextLimited, std::set<std::int32_t> nextAdmitted);

        // How many entries the request sources add to the filter.
        std::size_t SourceCountLocked() const;

        const std::int32_t allowedBytes;
        const std::shared_ptr<UdtRequestSources> sources;
        const bool replacesAPort;
        mutable std::mutex mutex;
        IO::Detail::Descriptor udp{-1}; // a copy of the library's UDP socket
        std::size_t capacity = 0;
        std::map<std::int32_t, UdtLimitedConnection> limited;
        std::set<std::int32_t> admitted;
        // Connections that went while the kernel refused the filter without them: still listed there,
        // so they keep their room until a filter without them is installed.
        std::set<std::int32_t> gone;
        bool hasAdmitted = false;
        bool refusesConnections = false;
        // The request sources' addresses the installed filter lists; none before the first install.
        std::optional<std::vector<std::uint32_t>> installedSources;
    };
}
