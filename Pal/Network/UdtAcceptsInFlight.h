#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Pal::Network
{
    // The connections the UDT library has begun to accept on a listening socket and not yet
    // registered. The library accepts on its receiving thread: it answers the peer, registers the new
    // socket and then adds it to the listening socket's queue through a plain pointer to that socket.
    // A listening socket closed meanwhile is deleted by the library's collecting thread a few seconds
    // later, or a second after the library's cleanup began; that thread takes the library's lock
    // again and again meanwhile, so the receiving thread may wait that long for it and then write into
    // freed memory. Closing a listening socket therefore waits until every connection begun for it is
    // registered (or gone). That narrows the window, it does not close it: the library reads the
    // listening socket a little before it starts a connection's rate control and a little after it
    // registers the connection; only a cleanup that comes right after a close can meet that.
    //
    // The rate control of each new connection tells of it (Began, on the receiving thread) and of its
    // end (Ended). Whoever must know the address of every connection the library began learns it as
    // soon as the library has registered the connection (LearnPeers), or at its accept if that comes
    // first: until then the connection waits here, unresolved, whatever the accept queue holds. mutex
    // guards begun and unresolved.
    class UdtAcceptsInFlight
    {
    public:
        void Began(std::int32_t socketId);
        // True when the connection ended before its peer was learned: the library remembers its
        // peer, whose address nobody here learned.
        bool Ended(std::int32_t socketId);
        // Takes the connection out of those whose peer is to be learned; true when it was one.
        bool Resolve(std::int32_t socketId);
        // The peer of each unresolved connection the library has registered: its IPv4 address as text,
        // or empty when the library no longer tells it (the connection broke). Each is resolved.
        // Polls the library outside the lock.
        std::vector<std::pair<std::int32_t, std::string>> LearnPeers();
        // Connections begun whose peer is not learned and that have not ended.
        std::size_t CountUnresolved() const;

        // Waits until the library knows every connection begun so far, or has let it go, for at most
        // the limit (logged when reached). False when the limit was reached.
        bool WaitUntilRegistered(std::chrono::milliseconds limit);

        std::size_t CountBegun() const;

    private:
        // Drops what the library has registered; true when nothing is left.
        bool DropRegistered();

        mutable std::mutex mutex;
        std::set<std::int32_t> begun;
        std::set<std::int32_t> unresolved;
    };
}
