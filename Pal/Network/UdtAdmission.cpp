/*
 * Keeps a UDT port's packet filter in step with three sets of connections: limited ones, admitted
 * ones, and gone ones the kernel still lists. Every change builds a whole new filter through
 * InstallLocked, and the sets are committed only once the kernel takes it. Attach must come first:
 * it copies the library's descriptor, measures the room, installs the first filter and drains what
 * came before it. Limit also records the connection in a process-wide table keyed by socket id,
 * which the static Admit reads to find the holding port; Forget removes that entry. The table's
 * lock and an instance's mutex are taken one after the other, never nested.
 */
#include "Pal/Network/UdtAdmission.h"

#include "Pal/IO/Detail/PosixHandles.h"
#include "Pal/Logging/Logging.h"
#include "Pal/Network/UdtRequestSources.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>
#include <utility>
#include <vector>

namespace Pal::Network
{
    namespace
    {
        // The library's IP and UDP headers and its own packet header, off each segment.
        constexpr int PacketOverhead = 28 + 16;
        // Many times the datagrams that a stock kernel's largest UDP receive buffer holds.
        constexpr int MaximumDrainedDatagrams = 1 << 16;
        // Sleep between queue checks in WaitUntilQueueRead; a limit of 100 ms allows about 50
        // checks.
        constexpr auto QueuePollInterval = std::chrono::milliseconds(2);

        // Guards Table() only; it is released before any port's own mutex is taken.
        std::mutex tableMutex;
        // Which port lists each socket; guarded by tableMutex.
        std::map<std::int32_t, std::weak_ptr<UdtAdmission>>& Table()
        {
            // The entries are weak, so the table keeps no port alive; a destroyed port's entry
            // locks to null, and Admit then returns false.
            static std::map<std::int32_t, std::weak_ptr<UdtAdmission>> table;
            return table;
        }

        void Unregister(std::int32_t socketId, const UdtAdmission* port)
        {
            std::lock_guard<std::mutex> lock(tableMutex);
            const auto found = Table().find(socketId);
            // Erases the entry only while it still names this port, since Limit on another port
            // may have overwritten the same socket id. An expired entry locks to null and is left
            // in place.
            if (found != Table().end() && found->second.lock().get() == port)
                Table().erase(found);
        }
    }

    // Nothing is installed here: udp starts closed, so InstallLocked fails until Attach has
    // succeeded.
    UdtAdmission::UdtAdmission(std::int32_t allowedBytes, std::shared_ptr<UdtRequestSources> sources,
                               bool replacesAPort)
        : allowedBytes(allowedBytes), sources(std::move(sources)), replacesAPort(replacesAPort)
    {
    }

    bool UdtAdmission::SharePortWithItsReplacement(bool shared)
    {
        std::lock_guard<std::mutex> lock(mutex);
        const int value = shared ? 1 : 0;
        // The option set on the copy applies to the library's socket as well, since both
        // descriptors refer to the same open socket. A port that is not attached fails here and
        // logs.
        if (udp.IsOpen() && ::setsockopt(udp.Get(), SOL_SOCKET, SO_REUSEPORT, &value, sizeof(value)) == 0)
            return true;
        // Saved before logging, which could change errno.
        const int error = errno;
        PAL_LOG(Logging::Error, "UDT port: cannot " << (shared ? "share" : "stop sharing") << " it (errno " << error
                                                    << ")");
        return false;
    }

    UdtAdmission::~UdtAdmission() = default;

    bool UdtAdmission::Attach(int udpDescriptor)
    {
        std::lock_guard<std::mutex> lock(mutex);
        // A copy of our own: the library closes its descriptor when its last socket on the port goes,
        // and the number could belong to another file by the time a connection's limit is lifted.
        udp.Reset(::fcntl(udpDescriptor, F_DUPFD_CLOEXEC, 0));
        if (!udp.IsOpen())
            return false;
        // Measured on a socket of its own (the option memory limit is the network namespace's): the
        // port's socket is bound already and must never be without its filter.
        int domain = AF_INET;
        // AF_INET stays the family if the query fails.
        socklen_t domainLength = sizeof(domain);
        ::getsockopt(udp.Get(), SOL_SOCKET, SO_DOMAIN, &domain, &domainLength);
        // A probe of the same family, so the filter sizes measured on it match the port's socket.
        const IO::Detail::Descriptor probe(::socket(domain, SOCK_DGRAM | SOCK_CLOEXEC, 0));
        capacity = probe.IsOpen() ? ProbeUdtHoldingCapacity(probe.Get()) : 0;
        PAL_LOG(Logging::Debug, "UDT port holds up to " << capacity << " connections");
        if (capacity == 0)
        {
            PAL_LOG(Logging::Error, "UDP packet filter for UDT: no room in the socket's option memory");
            return false;
        }
        // Told of every change from now on; the first filter already lists what is allowed.
        if (sources)
            sources->AddPort(weak_from_this());
        // Normally installs with both sets empty, so only request sources (if any) and handshakes
        // are judged.
        if (!InstallLocked(limited, admitted))
            return false;
        // What arrived between the bind and the filter never went through it. Bounded, so that a
        // flood of what the filter lets through cannot keep the drain going under the mutex.
        char discarded[1];
        // MSG_TRUNC with a one-byte buffer discards each datagram whole. The loop stops at the
        // first failure, EAGAIN once the queue is empty, or after 65536 datagrams.
        for (int drained = 0; drained < MaximumDrainedDatagrams &&
                              ::recv(udp.Get(), discarded, sizeof(discarded), MSG_DONTWAIT | MSG_TRUNC) >= 0;
             ++drained)
        {
        }
        return true;
    }

    void UdtAdmission::Detach()
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Once this runs, InstallLocked fails, RoomForRequestSources returns nullopt and
        // RefreshRequestSources returns true without installing.
        udp.Reset();
    }

    void UdtAdmission::Limit(std::int32_t socketId, std::int32_t firstSequence, int segmentSize)
    {
        // Segments of 44 bytes or fewer count as 1 byte of payload, so the division below never
        // divides by zero or a negative.
        const int payload = std::max(segmentSize - PacketOverhead, 1);
        UdtLimitedConnection connection;
        connection.socketId = socketId;
        connection.firstSequence = firstSequence;
        // Rounded up. For example, with segmentSize 1500 the payload is 1456, and 4000 allowed
        // bytes give (4000 + 1455) / 1456 = 3 packets.
        connection.allowedPackets = (allowedBytes + payload - 1) / payload;
        {
            std::lock_guard<std::mutex> lock(mutex);
            // A quick refusal counting request sources as well. InstallLocked checks the sizes it
            // actually builds again.
            if (limited.size() + admitted.size() + SourceCountLocked() >= capacity)
            {
                PAL_LOG(Logging::Info, "UDT connection " << socketId << " refused: " << limited.size()
                                                         << " connections wait for admission and "
                                                         << admitted.size() << " are admitted");
                return;
            }
            // Works on a copy, so a filter the kernel refuses leaves limited unchanged. A socket
            // id already listed has its entry replaced.
            std::map<std::int32_t, UdtLimitedConnection> nextLimited = limited;
            nextLimited[socketId] = connection;
            // On failure the connection is not put in the table, so Admit cannot find it and
            // IsHeld reports false.
            if (!InstallLocked(std::move(nextLimited), admitted))
                return;
        }
        std::lock_guard<std::mutex> lock(tableMutex);
        // Taken after the port's mutex was released, keeping the two locks apart.
        Table()[socketId] = weak_from_this();
    }

    void UdtAdmission::Forget(std::int32_t socketId)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Unknown ids, including those refused at Limit, leave the filter and the table alone.
            if (limited.count(socketId) == 0 && admitted.count(socketId) == 0)
                return;
            // Marked before installing so that InstallLocked leaves it out. If that install fails,
            // the mark makes IsHeld, IsAdmitted and AdmitListed treat the connection as absent.
            gone.insert(socketId);
            // A refusal leaves it listed (and marked gone) until a later filter goes in without it.
            InstallLocked(limited, admitted);
        }
        // Done outside the port's mutex, like the registration in Limit.
        Unregister(socketId, this);
    }

    bool UdtAdmission::RefuseConnections()
    {
        return SetRefusesConnections(true);
    }

    bool UdtAdmission::AcceptConnections()
    {
        return SetRefusesConnections(false);
    }

    bool UdtAdmission::SetRefusesConnections(bool refuses)
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Set before installing because InstallLocked reads refusesConnections as the filter's
        // closing flag; the old value restores it on failure.
        const bool before = std::exchange(refusesConnections, refuses);
        if (InstallLocked(limited, admitted))
            return true;
        refusesConnections = before;
        return false;
    }

    bool UdtAdmission::RefreshRequestSources()
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!udp.IsOpen())
            return true;
        // The kernel's copy lists these addresses already: nothing to install.
        if (sources && installedSources && gone.empty() && sources->Addresses() == *installedSources)
            return true;
        return InstallLocked(limited, admitted);
    }

    std::optional<std::size_t> UdtAdmission::RoomForRequestSources() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!udp.IsOpen())
            return std::nullopt;
        const std::size_t listed = limited.size() + admitted.size();
        // Clamped at zero so the unsigned subtraction cannot wrap.
        return listed < capacity ? capacity - listed : 0;
    }

    std::size_t UdtAdmission::SourceCountLocked() const
    {
        return sources ? sources->Count() : 0;
    }

    bool UdtAdmission::WaitUntilQueueRead(std::chrono::milliseconds limit) const
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;)
        {
            {
                std::lock_guard<std::mutex> lock(mutex);
                // The size of the next datagram queued, 0 when none is.
                int nextDatagram = 0;
                // FIONREAD on a UDP socket gives the size of the next datagram. A failed call or a
                // closed copy counts as an empty queue.
                if (!udp.IsOpen() || ::ioctl(udp.Get(), FIONREAD, &nextDatagram) != 0 || nextDatagram == 0)
                    return true;
            }
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            // The mutex is released while sleeping, so Admit, Limit and Forget can proceed between
            // checks.
            std::this_thread::sleep_for(QueuePollInterval);
        }
    }

    bool UdtAdmission::Admit(std::int32_t socketId)
    {
        std::shared_ptr<UdtAdmission> port;
        {
            std::lock_guard<std::mutex> lock(tableMutex);
            const auto found = Table().find(socketId);
            if (found == Table().end())
                return false;
            // The shared pointer keeps the port alive through AdmitListed after the table lock is
            // released.
            port = found->second.lock();
        }
        return port && port->AdmitListed(socketId);
    }

    bool UdtAdmission::AdmitListed(std::int32_t socketId)
    {
        std::lock_guard<std::mutex> lock(mutex);
        // A connection already admitted is no longer in limited, so a second Admit returns false.
        if (limited.count(socketId) == 0 || gone.count(socketId) != 0)
            return false;
        std::map<std::int32_t, UdtLimitedConnection> nextLimited = limited;
        nextLimited.erase(socketId);
        std::set<std::int32_t> nextAdmitted = admitted;
        nextAdmitted.insert(socketId);
        if (!InstallLocked(std::move(nextLimited), std::move(nextAdmitted)))
            return false;
        // Sticky: nothing resets it.
        hasAdmitted = true;
        return true;
    }

    bool UdtAdmission::IsHeld(std::int32_t socketId) const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return limited.count(socketId) != 0 && gone.count(socketId) == 0;
    }

    bool UdtAdmission::IsAdmitted(std::int32_t socketId) const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return admitted.count(socketId) != 0 && gone.count(socketId) == 0;
    }

    std::size_t UdtAdmission::ListedCount() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return limited.size() + admitted.size();
    }

    bool UdtAdmission::HasAdmitted() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return hasAdmitted;
    }

    std::size_t UdtAdmission::Capacity() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return capacity;
    }

    bool UdtAdmission::InstallLocked(std::map<std::int32_t, UdtLimitedConnection> nextLimited,
                                     std::set<std::int32_t> nextAdmitted)
    {
        if (!udp.IsOpen())
            return false;
        // Gone connections are removed from the proposed sets here, so every caller's filter
        // leaves them out.
        for (const std::int32_t socketId : gone)
        {
            nextLimited.erase(socketId);
            nextAdmitted.erase(socketId);
        }
        UdtHeldPort port;
        port.limited.reserve(nextLimited.size());
        for (const auto& entry : nextLimited)
            port.limited.push_back(entry.second);
        port.admitted.assign(nextAdmitted.begin(), nextAdmitted.end());
        port.closing = refusesConnections;
        if (sources)
        {
            port.restrictsRequests = true;
            // The addresses are copied under this port's mutex; the same copy is installed and, on
            // success, recorded as installedSources.
            port.requestSources = sources->Addresses();
        }
        // The room was measured for this many entries, whatever their kind.
        if (port.limited.size() + port.admitted.size() + port.requestSources.size() > capacity)
        {
            PAL_LOG(Logging::Info, "UDP packet filter for UDT: no room for " << port.limited.size() << " waiting, "
                                                                             << port.admitted.size() << " admitted and "
                                                                             << port.requestSources.size()
                                                                             << " request sources");
            return false;
        }
        // Attaching replaces the socket's previous filter in one call, so the socket is never left
        // without one.
        if (!AttachUdtPacketFilter(udp.Get(), BuildUdtHoldingFilter(port)))
        {
            const int error = errno;
            PAL_LOG(Logging::Error, "UDP packet filter for UDT: errno " << error);
            return false;
        }
        // Committed only after the kernel accepted the program, so the members always describe the
        // installed filter.
        limited = std::move(nextLimited);
        admitted = std::move(nextAdmitted);
        // The installed filter lists none of the gone connections, so their marks can go.
        gone.clear();
        if (sources)
            installedSources = std::move(port.requestSources);
        return true;
    }
}
