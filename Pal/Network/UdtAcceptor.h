#pragma once

#include "Pal/Network/UdtSocket.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace Pal::Network
{
    // Waits on a UDT epoll set for connections to one listening socket and hands each accepted
    // socket to a handler, on the calling thread.
    class UdtAcceptor
    {
    public:
        using Handler = std::function<void(UdtSocket&&)>;

        // Takes the listening socket (or a bound one, which it then lets listen) over; the caller's object is left holding a fresh, unused UDT
        // socket. Throws "epoll_create failure" or "UDP::epoll_add_usock error".
        explicit UdtAcceptor(UdtSocket&& listening);
        ~UdtAcceptor();

        UdtAcceptor(const UdtAcceptor&) = delete;
        UdtAcceptor& operator=(const UdtAcceptor&) = delete;
        UdtAcceptor(UdtAcceptor&&) = delete;
        UdtAcceptor& operator=(UdtAcceptor&&) = delete;

        // Waits up to the time-out (negative: without limit) for a connection. False when none came;
        // true once one was ready, also when accepting it or the handler failed (that is logged at
        // info level). A socket the handler leaves behind is closed, and so is, before the handler
        // sees it, one that a port holding its connections (UdtAdmission) found no room for. Each
        // wait keeps the port's request sources' ledger first (KeepLedger). Throws "Socket epoll_wait
        // failed".
        bool WaitAndAccept(const Handler& handler, std::int64_t timeoutSeconds);
        // The same with a time-out in milliseconds, for a loop that must notice its end quickly.
        bool WaitAndAccept(const Handler& handler, std::chrono::milliseconds timeout);

        const UdtSocket& GetSocket() const { return socket; }

        // For a port with request sources: tells them the peer of every connection the library has
        // registered since, accepted or not, and whether the port was quiet long enough to give back
        // the room of addresses that left its filter (UdtRequestSources::GiveBackUpTo). For an accept
        // loop that pauses between waits, too.
        void KeepLedger(std::chrono::steady_clock::time_point now);

        // How long after its queue was seen read the port must have learned the peer of every
        // connection it began before the addresses that had left its filter give their room back: far longer than
        // the library takes from reading a request to beginning its connection.
        static constexpr std::chrono::seconds QuietSpan{1};

    private:

        struct QuietSince
        {
            std::uint64_t mark = 0;
            std::chrono::steady_clock::time_point since;
        };

        UdtSocket socket;
        std::int32_t epollId = -1;
        // When the port's queue was last seen read, with the sources' mark just before.
        std::optional<QuietSince> quietSince;
    };
}
