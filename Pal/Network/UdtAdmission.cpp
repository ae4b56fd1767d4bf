#include "Pal/Network/UdtAdmission.h"

#include "Pal/Logging/Logging.h"

#include <fcntl.h>
#include <linux/filter.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

namespace Pal::Network
{
    namespace
    {
        // The library's IP and UDP headers and its own packet header, off each segment.
        constexpr int PacketOverhead = 28 + 16;
        // What a fresh sender may put in flight before the admission: the window it starts with
        // (16 packets), twice, since the first acknowledgements can open it before the system admits.
        constexpr std::int32_t StartWindowAllowance = 32;

        std::mutex tableMutex;
        // Which gate limits each socket; guarded by tableMutex.
        std::map<std::int32_t, std::weak_ptr<UdtAdmission>>& Table()
        {
            static std::map<std::int32_t, std::weak_ptr<UdtAdmission>> table;
            return table;
        }
    }

    UdtAdmission::UdtAdmission(std::int32_t allowedBytes) : allowedBytes(allowedBytes)
    {
    }

    UdtAdmission::~UdtAdmission()
    {
        if (udp >= 0)
            ::close(udp);
    }

    bool UdtAdmission::Attach(int udpDescriptor)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (udp >= 0)
            ::close(udp);
        // A copy of our own: the library closes its descriptor when its last socket on the port goes,
        // and the number could belong to another file by the time a connection's limit is lifted.
        udp = ::fcntl(udpDescriptor, F_DUPFD_CLOEXEC, 0);
        return InstallLocked();
    }

    void UdtAdmission::Detach()
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (udp >= 0)
            ::close(udp);
        udp = -1;
    }

    void UdtAdmission::Limit(std::int32_t socketId, std::int32_t firstSequence, int segmentSize)
    {
        const int payload = std::max(segmentSize - PacketOverhead, 1);
        UdtLimitedConnection connection;
        connection.socketId = socketId;
        connection.firstSequence = firstSequence;
        connection.allowedPackets = (allowedBytes + payload - 1) / payload + StartWindowAllowance;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (limited.size() >= MaximumLimitedConnections)
            {
                PAL_LOG(Logging::Info, "UDT connection " << socketId << " not limited: " << limited.size()
                                                         << " connections wait for admission");
                return;
            }
            limited[socketId] = connection;
            InstallLocked();
        }
        std::lock_guard<std::mutex> lock(tableMutex);
        Table()[socketId] = weak_from_this();
    }

    void UdtAdmission::Forget(std::int32_t socketId)
    {
        if (!Lift(socketId))
            return;
        std::lock_guard<std::mutex> lock(tableMutex);
        const auto found = Table().find(socketId);
        if (found != Table().end() && found->second.lock().get() == this)
            Table().erase(found);
    }

    bool UdtAdmission::Admit(std::int32_t socketId)
    {
        std::shared_ptr<UdtAdmission> gate;
        {
            std::lock_guard<std::mutex> lock(tableMutex);
            const auto found = Table().find(socketId);
            if (found == Table().end())
                return false;
            gate = found->second.lock();
            Table().erase(found);
        }
        return gate && gate->Lift(socketId);
    }

    bool UdtAdmission::IsLimited(std::int32_t socketId) const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return limited.count(socketId) != 0;
    }

    bool UdtAdmission::Lift(std::int32_t socketId)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (limited.erase(socketId) == 0)
            return false;
        InstallLocked();
        return true;
    }

    bool UdtAdmission::InstallLocked()
    {
        if (udp < 0)
            return false;
        std::vector<UdtLimitedConnection> entries;
        entries.reserve(limited.size());
        for (const auto& entry : limited)
            entries.push_back(entry.second);
        if (AttachUdtPacketFilter(udp, BuildUdtPacketFilter(entries)))
            return true;
        const int error = errno;
        PAL_LOG(Logging::Error, "UDP packet filter for UDT: errno " << error);
        return false;
    }
}
