/*
 * Holds accepted UDT connections that have sent nothing yet in a deque ordered by arrival, each
 * registered in every given epoll set, until Take hands one on or it is closed. Add evicts from
 * the front when full, CloseExpired closes from the front while entries are past the time limit,
 * and every close, including a refused newcomer, adds to closed.
 */
#include "Pal/Network/UdtSilentConnections.h"

#include "Pal/Logging/Logging.h"
#include "Pal/Network/UdtError.h"
#include "Pal/Network/UdtLibrary.h"

#include <algorithm>
#include <utility>

namespace Pal::Network
{
    UdtSilentConnections::UdtSilentConnections(std::size_t limit, std::chrono::milliseconds timeLimit,
                                               std::vector<std::int32_t> epollIds)
        : limit(limit), timeLimit(timeLimit), epollIds(std::move(epollIds))
    {
    }

    UdtSilentConnections::~UdtSilentConnections()
    {
        while (!waiting.empty())
            CloseFront();
    }

    void UdtSilentConnections::Add(UdtSocket&& socket, std::chrono::steady_clock::time_point now)
    {
        // A zero limit keeps nothing: the newcomer is closed without joining any epoll set.
        if (limit == 0)
        {
            socket.Close();
            ++closed;
            return;
        }
        // Evicting until the size drops below the limit leaves room for the push; with limit 3 and
        // 3 waiting, the oldest is closed.
        while (waiting.size() >= limit)
            CloseFront();
        const std::int32_t handle = socket.GetHandle();
        for (std::size_t joined = 0; joined < epollIds.size(); ++joined)
        {
            if (LoadedUdt().epoll_add_usock(epollIds[joined], handle, nullptr) < 0)
            {
                LogUdtError("UDP::epoll_add_usock");
                // Only the sets joined before the failure are left, so no set keeps a closed
                // handle.
                for (std::size_t index = 0; index < joined; ++index)
                    LoadedUdt().epoll_remove_usock(epollIds[index], handle);
                socket.Close();
                ++closed;
                return;
            }
        }
        waiting.push_back(Waiting{std::move(socket), now});
    }

    std::optional<UdtSocket> UdtSilentConnections::Take(std::int32_t handle)
    {
        const auto found = std::find_if(waiting.begin(), waiting.end(),
                                        [handle](const Waiting& entry) { return entry.socket.GetHandle() == handle; });
        if (found == waiting.end())
            return std::nullopt;
        LeaveEpollSets(handle);
        UdtSocket socket = std::move(found->socket);
        waiting.erase(found);
        return socket;
    }

    void UdtSilentConnections::CloseExpired(std::chrono::steady_clock::time_point now)
    {
        // Entries sit in arrival order, so the first one younger than the limit ends the scan.
        while (!waiting.empty() && now - waiting.front().since >= timeLimit)
            CloseFront();
    }

    void UdtSilentConnections::CloseLongestWaiting()
    {
        if (!waiting.empty())
            CloseFront();
    }

    void UdtSilentConnections::LeaveEpollSets(std::int32_t handle) const
    {
        for (const std::int32_t epollId : epollIds)
            LoadedUdt().epoll_remove_usock(epollId, handle);
    }

    void UdtSilentConnections::CloseFront()
    {
        Waiting& front = waiting.front();
        // The socket leaves its sets and is closed before pop_front destroys the entry.
        LeaveEpollSets(front.socket.GetHandle());
        PAL_LOG(Logging::Debug, "UDT connection " << front.socket.GetHandle() << " closed: it sent nothing");
        front.socket.Close();
        waiting.pop_front();
        ++closed;
    }
}
