/*
 * Tracks the connections the UDT library reports as begun on a listening socket, in two sets
 * guarded by one mutex: begun holds each until it is registered or ends, and unresolved holds each
 * until its peer is learned or it ends. Began adds to both sets, and Ended removes from both.
 * LearnPeers and DropRegistered copy a set under the lock, query the library without it, and then
 * update the sets. WaitUntilRegistered calls DropRegistered again and again until begun is empty
 * or the limit has passed.
 */
#include "Pal/Network/UdtAcceptsInFlight.h"

#include "Pal/Logging/Logging.h"
#include "Pal/Network/Ipv4Address.h"
#include "Pal/Network/UdtError.h"
#include "Pal/Network/UdtLibrary.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <udt/udt.h>

#include <thread>
#include <vector>

namespace Pal::Network
{
    namespace
    {
        // The pause between the DropRegistered checks in WaitUntilRegistered.
        constexpr auto PollInterval = std::chrono::milliseconds(2);
    }

    void UdtAcceptsInFlight::Began(std::int32_t socketId)
    {
        std::lock_guard<std::mutex> lock(mutex);
        begun.insert(socketId);
        unresolved.insert(socketId);
    }

    bool UdtAcceptsInFlight::Ended(std::int32_t socketId)
    {
        std::lock_guard<std::mutex> lock(mutex);
        begun.erase(socketId);
        // True only when the peer was never learned; a connection that LearnPeers or an accept
        // resolved earlier yields false here.
        return unresolved.erase(socketId) != 0;
    }

    bool UdtAcceptsInFlight::Resolve(std::int32_t socketId)
    {
        std::lock_guard<std::mutex> lock(mutex);
        // When an accept and LearnPeers race for the same id, only the first gets true, so each
        // peer is reported at most once.
        return unresolved.erase(socketId) != 0;
    }

    std::vector<std::pair<std::int32_t, std::string>> UdtAcceptsInFlight::LearnPeers()
    {
        std::vector<std::int32_t> pending;
        {
            std::lock_guard<std::mutex> lock(mutex);
            pending.assign(unresolved.begin(), unresolved.end());
        }
        std::vector<std::pair<std::int32_t, std::string>> learned;
        for (const std::int32_t socketId : pending)
        {
            // Not registered yet (its rate control tells of it before), or gone (which tells Ended).
            const UDTSTATUS state = LoadedUdt().getsockstate(socketId);
            if (state == NONEXIST)
                continue;
            std::string peer;
            sockaddr_in address = {};
            int length = sizeof(address);
            // A failed call or a non-IPv4 address leaves peer empty; the id is reported only if no
            // Ended or Resolve took it out since the copy.
            if (LoadedUdt().getpeername(socketId, reinterpret_cast<sockaddr*>(&address), &length) != UdtFailure &&
                address.sin_family == AF_INET)
                peer = InetNtop(&address.sin_addr);
            // Once its peer can no longer be told it never will be: unknown for good.
            if (Resolve(socketId))
                learned.emplace_back(socketId, std::move(peer));
        }
        return learned;
    }

    std::size_t UdtAcceptsInFlight::CountUnresolved() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return unresolved.size();
    }

    std::size_t UdtAcceptsInFlight::CountBegun() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return begun.size();
    }

    bool UdtAcceptsInFlight::DropRegistered()
    {
        std::vector<std::int32_t> pending;
        {
            std::lock_guard<std::mutex> lock(mutex);
            pending.assign(begun.begin(), begun.end());
        }
        // Asked outside the lock: the library takes its own, which its receiving thread may hold
        // while it tells of a connection here.
        std::vector<std::int32_t> registered;
        for (const std::int32_t socketId : pending)
            if (LoadedUdt().getsockstate(socketId) != NONEXIST)
                registered.push_back(socketId);
        // Ids that Ended removed in the meantime are simply not found here.
        std::lock_guard<std::mutex> lock(mutex);
        for (const std::int32_t socketId : registered)
            begun.erase(socketId);
        // Empty means nothing begun remains unregistered, whether it was dropped here or by Ended.
        return begun.empty();
    }

    bool UdtAcceptsInFlight::WaitUntilRegistered(std::chrono::milliseconds limit)
    {
        // A zero limit still makes one check before giving up with false.
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!DropRegistered())
        {
            if (std::chrono::steady_clock::now() >= deadline)
            {
                PAL_LOG(Logging::Warning, "UDT: " << CountBegun() << " connection(s) of a closed listening socket still "
                                                  << "being accepted after " << limit.count() << " ms; waiting no longer");
                return false;
            }
            std::this_thread::sleep_for(PollInterval);
        }
        return true;
    }
}
