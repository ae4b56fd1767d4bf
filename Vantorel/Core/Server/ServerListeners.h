#pragma once

#include "Pal/Network/UdtAcceptor.h"
#include "Pal/Network/UdtSocket.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Pal::Network
{
    class NetworkAdapter;
    class Socket;
}

// The listening sockets of a server and the loops that accept their connections. Each listener runs
// as its own task while the server's running flag is set; a loop notices the flag within one poll
// time-out, so closing a server waits at most that long for its listeners.
namespace Vantorel::Core::Server
{
    constexpr int AcceptPollTimeoutMilliseconds = 5000;
    constexpr std::int64_t AcceptWaitSeconds = 5;
    constexpr std::int64_t UdtAcceptWaitSeconds = 5;
    constexpr int AcceptFailurePauseMilliseconds = 100;
    constexpr int TcpDataReceiveTimeoutMilliseconds = 5000;
    constexpr int UdtDataTimeoutSeconds = 5;
    constexpr int UdtListenMaximumSegmentSize = 9000;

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

    // A UDT socket with lingering off, 5 s send and receive time-outs and a maximum segment size of
    // 9000, bound to the interface's address and the port, listening.
    Pal::Network::UdtSocket ListenUdpDataPort(const std::string& listenerName,
                                              const Pal::Network::NetworkAdapter& networkInterface, std::int32_t port);

    // ListenUdpDataPort, tried again every 250 ms for up to 10 s while running: the UDT library keeps
    // the port of a closed listener for a few seconds, so a server that opens again right after it
    // closed finds its own old listener still there. The last failure is thrown.
    Pal::Network::UdtSocket ListenUdpDataPortWhenFree(const std::string& listenerName,
                                                      const Pal::Network::NetworkAdapter& networkInterface,
                                                      std::int32_t port, const std::atomic<bool>& running);

    // What an accepted UDT data connection gets before its handshake is read: lingering off and 5 s
    // send and receive time-outs.
    void ConfigureAcceptedUdtSocket(Pal::Network::UdtSocket& socket);

    // Called when the listening socket has a connection waiting: accepts it and hands it on.
    using ReadyListenerHandler = std::function<void(Pal::Network::Socket& listening)>;

    // While running: waits up to the poll time-out for a connection, then lets the handler take it.
    // A failure is logged at info level as the prefix followed by its text and followed by a pause
    // of 100 ms; it never ends the loop.
    void RunTcpAcceptLoop(Pal::Network::Socket& listening, const std::atomic<bool>& running,
                          const ReadyListenerHandler& onReady, const char* failurePrefix);

    // While running: waits up to 5 s for a UDT connection and hands the accepted socket to the handler
    // (the acceptor logs the handler's failures and closes what it leaves behind). The listening socket
    // is released with the acceptor at the end. A failure of the wait itself ends the loop with it.
    void RunUdtAcceptLoop(Pal::Network::UdtSocket&& listening, const std::atomic<bool>& running,
                          const Pal::Network::UdtAcceptor::Handler& handler);
}
