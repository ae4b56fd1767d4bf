#pragma once

#include <cstddef>
#include <cstdint>
#include <set>

namespace Pal::Network
{
    class Socket;

    // Sockets to wait on for readability, ordered by address. The set does not own them.
    class SocketSet
    {
    public:
        using Container = std::set<Socket*>;

        void Add(Socket* socket);
        void Remove(Socket* socket);
        bool Contains(Socket* socket) const;
        void Clear() { sockets.clear(); }
        bool IsEmpty() const { return sockets.empty(); }
        std::size_t GetCount() const { return sockets.size(); }

        Container::const_iterator begin() const { return sockets.begin(); }
        Container::const_iterator end() const { return sockets.end(); }

    private:
        Container sockets;
    };

    // Waits until at least one socket of the set is readable or the time-out (whole seconds,
    // negative without limit) passes. On success the sockets with a descriptor that are not
    // readable are removed and the result says whether any socket remains; a time-out gives false
    // and leaves the set as it was; a set without open descriptors is cleared and gives false.
    // There is no limit on descriptor values or on the number of sockets.
    bool Select(SocketSet& set, std::int64_t timeoutSeconds);
}
