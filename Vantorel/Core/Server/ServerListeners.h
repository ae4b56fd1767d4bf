#pragma once

#include "Pal/Network/UdtAcceptor.h"
#include "Pal/Network/UdtRequestSources.h"
#include "Pal/Network/UdtSocket.h"
#include "Vantorel/Core/Common/Channel/TributaryHandshake.h"
#include "Vantorel/Core/Server/PendingConnections.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Pal::Network
{
    class NetworkAdapter;
    class Socket;
    class WakeupEvent;
}

// The listening sockets of a server, the loops that accept their connections and the reading of a
// data connection's handshake. Each listener runs as its own task while the server's running flag
// is set; a TCP loop wakes as soon as the server's wake-up event is set, a UDT loop notices the flag
// within its short wait. An accepted connection's first exchange (login, handshake) runs on a task of
// its own (PendingConnections), never on the loop.
namespace Vantorel::Core::Server
{
    constexpr int AcceptPollTimeoutMilliseconds = 5000;
    constexpr std::int64_t AcceptWaitSeconds = 5;
    // After a failure in an accept loop: a listening socket that stays readable while accept fails
    // (no descriptors left) would otherwise spin a core and flood the log.
    constexpr std::chrono::milliseconds AcceptFailurePause{100};
    constexpr std::chrono::milliseconds UdtAcceptWait{200};
    constexpr std::chrono::seconds UdtIdleReopenDelay{2};
    constexpr std::chrono::seconds UdtFreedMemoryDelay{3};
    // The library frees the pool of a listening socket it lets go just after the socket itself.
    constexpr std::chrono::seconds UdtReplacedPortFreedDelay{1};
    // How long a port that is to be opened again waits for the library to read the requests that
    // came before it stopped taking them.
    constexpr std::chrono::milliseconds UdtQueuedRequestsWait{1000};
    constexpr int UdtAcceptBurst = 64;
    constexpr double UdtAcceptsPerSecond = 128.0;
    // Accepted UDT connections that have sent nothing yet wait at no thread's cost, at most this many
    // (the one waiting longest goes for a newcomer) and for this long: a real client sends its data
    // connection's handshake as soon as it is connected, within a round trip.
    constexpr std::size_t UdtSilentConnectionLimit = 64;
    constexpr std::chrono::milliseconds UdtSilentTimeLimit{3000};
    constexpr int TcpDataReceiveTimeoutMilliseconds = 5000;
    // From accept to the end of the first request (TLS handshake included) of a control connection,
    // and to the end of the handshake of a data connection.
    constexpr std::chrono::milliseconds ControlLoginTimeLimit{10000};
    constexpr std::chrono::milliseconds DataHandshakeTimeLimit{5000};
    // Connections in that phase at once, per kind: those at work (a task each) and those whose first
    // message has not arrived whole yet (a descriptor each), in total and, of each, from one source
    // address.
    constexpr std::size_t PendingConnectionLimit = 64;
    constexpr std::size_t SilentConnectionLimit = 128;
    constexpr std::size_t PendingConnectionsPerAddressLimit = 8;
    // And besides those, the places kept for connections from the server's own machine, of each.
    constexpr std::size_t PendingConnectionsOfServerMachineLimit = 8;
    // A data connection's sends and receives wait this long before they are tried again: a closing
    // transfer stops its UDT tributary, and so lets the connection's buffers go, within it.
    constexpr int UdtDataTimeoutSeconds = 1;
    // An Ethernet frame, what the system's clients use (1,400 by default); the peers agree on the
    // smaller of their sizes. It is also the size of every receive slot of the port's shared UDP
    // queue, whatever size a connection agreed on: a port open to jumbo frames made every received
    // packet cost 9,000 bytes.
    constexpr int UdtListenMaximumSegmentSize = 1500;
    // The buffer sizes, UDP and the library's own, of every UDT data connection: the size clients
    // ask for by default (the library takes no size on a connection it has accepted); but see below
    // for the library's receive buffer.
    constexpr int UdtListenBufferSize = 33554432;
    // The library's receive buffer of a UDT data connection, in packets, each in a receive slot of
    // the size above: a 1 Gbit/s path's bandwidth-delay product at a 100 ms round trip (12.5 MB,
    // 9,218 packets of the default size) and a third more for what a loss holds back until it is
    // resent. That is 18 MB of slots at most per connection, held only with data it does not read;
    // the server admits a bounded number of such connections (UdtConnectionBudget).
    constexpr int UdtListenReceivePackets = 12288;

    // The names the listeners log under.
    constexpr const char* ControlListenerName = "Control channel ";
    constexpr const char* TcpDataListenerName = "TCP data channel";
    constexpr const char* UdtDataListenerName = "UDP data channel";

    // The failure texts of the loops.
    constexpr const char* ControlAcceptFailurePrefix = "Server poll failure: ";
    constexpr const char* DataAcceptFailurePrefix = "Server data channel accept failure: ";

    // A TCP socket with TCP_NODELAY, bound (with address reuse) to the interface's address and the
    // port, listening. "Port numbers cannot be negative." for a negative port; bind and listen
    // failures pass through.
    std::unique_ptr<Pal::Network::Socket> ListenTcpPort(const std::string& listenerName,
                                                        const Pal::Network::NetworkAdapter& networkInterface,
                                                        std::int32_t port);

    // The buffer size the TCP data port's connections are sized for: the size clients ask for by
    // default (the server learns a client's own size only after the connection is accepted).
    constexpr int TcpDataListenBufferSize = 33554432;

    // ListenTcpPort with the buffers sized for TcpDataListenBufferSize before listening
    // (Pal::Network::SizeTcpBuffersBeforeConnect), for the data connections.
    std::unique_ptr<Pal::Network::Socket> ListenTcpDataPort(const std::string& listenerName,
                                                            const Pal::Network::NetworkAdapter& networkInterface,
                                                            std::int32_t port);

    // Whether a UDT data port listens as soon as it is bound, or only once an acceptor watches it: the
    // library tells a watcher only of connections that arrive after it started watching.
    enum class UdtListenStart
    {
        Now,
        ByAcceptor
    };

    // A UDT socket with lingering off, 5 s send and receive time-outs, the maximum segment size
    // UdtListenMaximumSegmentSize and the system's congestion control, holding its connections until
    // admitted, bound to the interface's address and the port, and listening (or left to its acceptor).
    // With request sources, it takes connection requests only from their addresses. A reopening binds
    // beside the port it replaces, which has let it.
    Pal::Network::UdtSocket ListenUdpDataPort(const std::string& listenerName,
                                              const Pal::Network::NetworkAdapter& networkInterface, std::int32_t port,
                                              UdtListenStart start = UdtListenStart::Now,
                                              const std::shared_ptr<Pal::Network::UdtRequestSources>& sources = nullptr,
                                              Pal::Network::UdtPortBind bind = Pal::Network::UdtPortBind::Exclusive);

    // ListenUdpDataPort once the port is free, tried again every 250 ms for up to 10 s while running:
    // the UDT library keeps the port of a closed listener for a few seconds, so a server that opens
    // again right after it closed finds its own old socket still there (a reopening of a running
    // port shares it with the one it replaces instead). The last failure is thrown.
    Pal::Network::UdtSocket ListenUdpDataPortWhenFree(const std::string& listenerName,
                                                      const Pal::Network::NetworkAdapter& networkInterface,
                                                      std::int32_t port, const std::atomic<bool>& running,
                                                      UdtListenStart start = UdtListenStart::Now,
                                                      const std::shared_ptr<Pal::Network::UdtRequestSources>& sources = nullptr);

    // What an accepted UDT data connection gets before its handshake is read: lingering off and 5 s
    // send and receive time-outs.
    void ConfigureAcceptedUdtSocket(Pal::Network::UdtSocket& socket);

    // Called when the listening socket has a connection waiting: accepts it and hands it on.
    using ReadyListenerHandler = std::function<void(Pal::Network::Socket& listening)>;

    // While running: waits up to the poll time-out for a connection, or until the wake-up event is
    // set, then lets the handler take the connection. A failure is logged at info level as the prefix
    // followed by its text and followed by the pause; it never ends the loop. A connection the handler
    // refuses without failing (the caps on pending connections) costs no pause.
    void RunTcpAcceptLoop(Pal::Network::Socket& listening, const std::atomic<bool>& running,
                          const Pal::Network::WakeupEvent& wakeup, const ReadyListenerHandler& onReady,
                          const char* failurePrefix);

    // Opens the port again beside the socket it replaces (ListenUdpDataPort with
    // UdtPortBind::BesideThePortItReplaces); throws when it cannot.
    using UdtPortOpener = std::function<Pal::Network::UdtSocket()>;
    // While running: waits in short steps for a UDT connection and hands the accepted socket to the
    // handler once its first bytes came (it waits silent meanwhile: UdtSilentConnectionLimit,
    // UdtSilentTimeLimit; the acceptor logs the handler's failures and closes what it leaves behind),
    // accepting a burst of UdtAcceptBurst (and one queue past it) and UdtAcceptsPerSecond on average
    // (UdtAcceptPace; each accept takes the library's whole queue, so none stays queued behind newer
    // ones; silent connections that speak are handed over meanwhile whatever the pace), and ends the rests
    // of request sources that went past their own pace (UdtRequestSources). Once the port holds
    // no connection for a while, freed heap memory goes back to the system; with an opener, a port
    // that has admitted connections and then held none for idleDelay is opened again
    // (EmptyUdtPortUpkeep): the old socket stops taking connections (and stays if one came
    // meanwhile) and lets the port be shared, the new one takes the port over at once and lets no
    // further socket share it, and the old one is closed. It is not opened
    // again while the library still holds the socket it last replaced. A failed reopening leaves the
    // old socket in place, taking connections again and sharing the port no more, and is tried again
    // after another idleDelay. The
    // listening socket is released with the acceptor at the end. A failure of the wait itself ends
    // the loop with it.
    void RunUdtAcceptLoop(Pal::Network::UdtSocket&& listening, const std::atomic<bool>& running,
                          const Pal::Network::UdtAcceptor::Handler& handler, const UdtPortOpener& reopen = nullptr,
                          std::chrono::milliseconds idleDelay = UdtIdleReopenDelay);

    // The library gives each UDT connection, admitted or not, its loss lists and buffer tables as it
    // answers the handshake (about 1 MB), and keeps them until a second or two after the connection
    // closed. A connection it cannot queue for accepting (its backlog is 10) it refuses before any of
    // that. So a port accepts at a pace, and what arrives faster waits in the library's queue or is
    // refused there: the memory of connections that never get admitted stays bounded however fast
    // they come. An honest client whose request is refused tries again. A connection that never
    // speaks costs the port only its wait among the silent ones, so the pace is set by that memory:
    // about a megabyte for each connection accepted in the last second or two.
    class UdtAcceptPace
    {
    public:
        // Zero when an accept may go now; otherwise how long until one may.
        std::chrono::steady_clock::duration PauseBeforeNext(std::chrono::steady_clock::time_point now);
        // Counts connections taken at once: more than the accepts allowed now lengthen the pause.
        void Accepted(std::chrono::steady_clock::time_point now, std::size_t count = 1);

    private:
        void Refill(std::chrono::steady_clock::time_point now);

        double tokens_ = UdtAcceptBurst;
        std::optional<std::chrono::steady_clock::time_point> last_;
    };

    // What a UDT port does while it holds no connection: the library's pool of receive slots never
    // shrinks and the heap keeps what the library freed, so once the port is empty the heap gives its
    // free memory back, and a port that had admitted connections is opened again after reopenDelay.
    // The socket a reopening replaced takes the old pool with it only when the library lets it go,
    // seconds after its close, so the heap gives its free memory back again once that socket has gone.
    class EmptyUdtPortUpkeep
    {
    public:
        explicit EmptyUdtPortUpkeep(std::chrono::milliseconds reopenDelay,
                                    std::function<void()> releaseFreedMemory = nullptr);

        // After each wait of the accept loop. Never while the socket the last reopening replaced is
        // still there (replacedPortGone false): the reopening waits until it has gone.
        bool ShouldReopen(const Pal::Network::UdtAdmission& admission, std::chrono::steady_clock::time_point now,
                          bool replacedPortGone = true);
        void Reopened();

    private:
        // The heap gives its free memory back at that time, or later when another release is due later.
        void ReleaseAt(std::chrono::steady_clock::time_point due);

        const std::chrono::milliseconds reopenDelay_;
        const std::function<void()> releaseFreedMemory_;
        std::optional<std::chrono::steady_clock::time_point> emptySince_;
        std::optional<std::chrono::steady_clock::time_point> releaseDue_;
        bool heldSinceEmpty_ = false;
        bool replacedPortGone_ = true;
    };

    // The handshake of an accepted data connection, read by the connection's deadline. A peer that
    // closes, sends too little in time, or is shut down by a closing server fails the read: "No data
    // connection handshake in time" for TCP, "Cannot read UDP data." for UDT. The UDT socket's receive
    // time-out is shortened while it reads and set back to 5 s after.
    Common::Channel::TributaryHandshake ReadTcpHandshake(Pal::Network::Socket& socket,
                                                         const PendingConnections::Connection& connection);
    Common::Channel::TributaryHandshake ReadUdtHandshake(Pal::Network::UdtSocket& socket,
                                                         const PendingConnections::Connection& connection);
}
