#pragma once

#include "Pal/Network/UdtSocket.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace Pal::Network
{
    // Accepted UDT connections from which nothing has arrived yet. Anyone can complete the library's
    // handshake blind from a forged source, but only a peer that sees the port's answers goes on to
    // send data: so a connection waits here, watched by the library's epoll sets and by no thread,
    // until its first bytes (or its end) arrive, and is handed on only then. A forger's connections
    // thus never take a place that a connection which spoke could have.
    //
    // The set is bounded: a newcomer that finds it full closes the one that has waited longest (a
    // real peer sends at once, so it has spoken long before that many came after it), and none waits
    // past the time limit. Each costs the library its buffers meanwhile (about a megabyte).
    //
    // Used on one thread only (the accept loop's); it takes no lock.
    class UdtSilentConnections
    {
    public:
        // Each connection joins every one of the epoll sets while it waits; they must outlive the set.
        UdtSilentConnections(std::size_t limit, std::chrono::milliseconds timeLimit, std::vector<std::int32_t> epollIds);
        // Closes every connection still waiting.
        ~UdtSilentConnections();

        UdtSilentConnections(const UdtSilentConnections&) = delete;
        UdtSilentConnections& operator=(const UdtSilentConnections&) = delete;

        // Takes the connection in; the longest waiting goes first when the set is full. A connection
        // the epoll sets refuse is closed (logged).
        void Add(UdtSocket&& socket, std::chrono::steady_clock::time_point now);
        // The connection leaves the set and its epoll sets, to be handed on; none when it is not here.
        std::optional<UdtSocket> Take(std::int32_t handle);
        // Closes those that waited the time limit or longer.
        void CloseExpired(std::chrono::steady_clock::time_point now);
        // Closes the one that has waited longest, if any: its room in the port's filter is wanted.
        void CloseLongestWaiting();

        std::size_t Count() const { return waiting.size(); }
        // Connections closed since the set was made: given up for a newcomer, or silent too long.
        std::uint64_t ClosedCount() const { return closed; }

    private:
        struct Waiting
        {
            UdtSocket socket;
            std::chrono::steady_clock::time_point since;
        };

        void LeaveEpollSets(std::int32_t handle) const;
        void CloseFront();

        const std::size_t limit;
        const std::chrono::milliseconds timeLimit;
        const std::vector<std::int32_t> epollIds;
        // In the order they came.
        std::deque<Waiting> waiting;
        std::uint64_t closed = 0;
    };
}
