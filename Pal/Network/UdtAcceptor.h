#pragma once

#include "Pal/Network/UdtSilentConnections.h"
#include "Pal/Network/UdtSocket.h"

#include <chrono>
#include <cstdint>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <set>

namespace Pal::Network
{
    // Waits on a UDT epoll set for connections to one listening socket and hands each accepted
    // socket to a handler, on the calling thread. An acceptor that waits for first bytes hands a
    // connection over only once something arrived on it (or it ended): until then it waits silent
    // (UdtSilentConnections), costing no thread and no place of the handler's.
    class UdtAcceptor
    {
    public:
        using Handler = std::function<void(UdtSocket&&)>;

        // Connections waiting for their first bytes: at most limit of them (none: each is handed over
        // at once), and at most half of what a port that holds its connections (UdtAdmission) can list;
        // none for longer than timeLimit. A newcomer that port had no room for makes the longest
        // waiting one go, so that the next finds room.
        struct SilentWait
        {
            std::size_t limit = 0;
            std::chrono::milliseconds timeLimit{0};
        };

        // Takes the listening socket (or a bound one, which it then lets listen) over; the caller's object is left holding a fresh, unused UDT
        // socket. Throws "epoll_create failure" or "UDP::epoll_add_usock error".
        explicit UdtAcceptor(UdtSocket&& listening);
        UdtAcceptor(UdtSocket&& listening, SilentWait silentWait);
        ~UdtAcceptor();

        UdtAcceptor(const UdtAcceptor&) = delete;
        UdtAcceptor& operator=(const UdtAcceptor&) = delete;
        UdtAcceptor(UdtAcceptor&&) = delete;
        UdtAcceptor& operator=(UdtAcceptor&&) = delete;

        // Waits up to the time-out (negative: without limit) for connections. The connections taken
        // from the library's queue (each one it held then, and those that came meanwhile, at most
        // MostAcceptsPerWait), also those whose accepting or handler failed (that is logged at info
        // level); 0 when none came. A socket the handler leaves behind is closed, and so is, before
        // the handler sees it, one that a port holding its connections (UdtAdmission) found no room
        // for. A connection whose first bytes came while it was queued is handed over at once; the
        // others wait silent. Each wait keeps the port's request sources' ledger first (KeepLedger).
        // Waiting silent connections whose first bytes came meanwhile are handed over too, and
        // those silent too long closed; they count for nothing. Throws "Socket epoll_wait failed".
        std::size_t WaitAndAccept(const Handler& handler, std::int64_t timeoutSeconds);
        // The same with a time-out in milliseconds, for a loop that must notice its end quickly.
        std::size_t WaitAndAccept(const Handler& handler, std::chrono::milliseconds timeout);
        // Waits up to the time-out for waiting silent connections only, and hands over those whose
        // first bytes came; accepts nothing new: for a loop that accepts at a pace. Throws as
        // WaitAndAccept.
        void WaitForSilent(const Handler& handler, std::chrono::milliseconds timeout);
        // The connections waiting for their first bytes, and those of them closed so far.
        std::size_t SilentCount() const { return silent ? silent->Count() : 0; }
        std::uint64_t SilentClosedCount() const { return silent ? silent->ClosedCount() : 0; }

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
        // The most connections one wait takes: twice what the library queues.
        static constexpr std::size_t MostAcceptsPerWait = 20;

    private:

        struct QuietSince
        {
            std::uint64_t mark = 0;
            std::chrono::steady_clock::time_point since;
        };

        // Accepts the next connection of the library's queue: closes it, hands it over or lets it wait silent.
        void AcceptOne(const Handler& handler);
        // Whether the library still queues a connection.
        bool ListenerReady();
        // Hands the connection over to the handler; a failure is logged at info level, and paused after.
        void HandOver(UdtSocket&& accepted, const Handler& handler);
        // Waits on the epoll set; the readable sockets, none when the wait timed out.
        std::set<std::int32_t> Wait(std::int32_t epoll, std::chrono::milliseconds timeout);

        UdtSocket socket;
        std::int32_t epollId = -1;
        // The silent connections alone, for waits that accept nothing new; -1 without a silent wait.
        std::int32_t silentEpollId = -1;
        // Declared after the epoll sets, which it leaves before they are released.
        std::unique_ptr<UdtSilentConnections> silent;
        // When the port's queue was last seen read, with the sources' mark just before.
        std::optional<QuietSince> quietSince;
    };
}
