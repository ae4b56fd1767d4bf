#include "Vantorel/Core/Server/ServerListeners.h"

#include "Pal/Logging/Logging.h"
#include "Pal/Network/NetworkAdapter.h"
#include "Pal/Network/NetworkError.h"
#include "Pal/Network/PortProbe.h"
#include "Pal/Network/Socket.h"
#include "Pal/Network/SocketBuffers.h"
#include "Pal/Network/UdtAdmission.h"
#include "Pal/Network/WakeupEvent.h"
#include "Pal/RuntimeException.h"
#include "Pal/SystemUtilities.h"
#include "Vantorel/Core/Common/Channel/UdtBufferSizes.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

namespace Vantorel::Core::Server
{
    namespace
    {
        // The library queues at most this many connections anyway.
        constexpr int UdtListenBacklog = 10;
        constexpr int UdtListenRetrySeconds = 10;
        constexpr int UdtListenRetryPauseMilliseconds = 250;
        // Each wait while a UDT handshake is read: short, so that the deadline, a closing server and a
        // connection given up for a newcomer are noticed at once. A UDT connection has no socket the
        // pending set could shut down, and its task holds a working place until it notices: a forger
        // who completes the library's handshake again and again from a user's address would otherwise
        // keep those places taken, and the user's own connection would find them full.
        constexpr int UdtHandshakeReceiveWaitMilliseconds = 50;

        void CheckPort(std::int32_t port)
        {
            if (port < 0)
                Pal::Throw("Port numbers cannot be negative.");
        }

        void LogListening(const std::string& listenerName, const std::string& address, std::int32_t port)
        {
            PAL_LOG(Pal::Logging::Debug, listenerName << ": listening on " << address << ":" << port);
        }

        int MillisecondsLeft(const PendingConnections::Connection& connection)
        {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                connection.Deadline() - PendingConnections::Clock::now());
            return static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, AcceptPollTimeoutMilliseconds));
        }

        void ReadTcpBeforeDeadline(Pal::Network::Socket& socket, const PendingConnections::Connection& connection,
                                   void* buffer, int length)
        {
            char* bytes = static_cast<char*>(buffer);
            int done = 0;
            while (done < length)
            {
                if (connection.IsOver())
                    Pal::Throw("No data connection handshake in time");
                if (!socket.Poll(MillisecondsLeft(connection), Pal::Network::PollRead))
                    continue;
                Pal::Network::NetworkError error;
                const int received = socket.Receive(bytes + done, length - done, &error);
                if (received == 0)
                    Pal::Throw("No data connection handshake in time");
                if (received < 0)
                {
                    if (error.IsRetryable())
                        continue;
                    Pal::Throw("No data connection handshake in time");
                }
                done += received;
            }
        }

        void ReadUdtBeforeDeadline(Pal::Network::UdtSocket& socket, const PendingConnections::Connection& connection,
                                   void* buffer, int length)
        {
            char* bytes = static_cast<char*>(buffer);
            int done = 0;
            while (done < length)
            {
                if (connection.IsOver())
                    Pal::Throw("Cannot read UDP data.");
                Pal::Network::NetworkError error;
                const int received = socket.Receive(bytes + done, length - done, &error);
                if (received < 0)
                    Pal::Throw("Cannot read UDP data.");
                done += received;
            }
        }
    }

    namespace
    {
        // bufferSize 0 leaves the socket buffers to the system.
        std::unique_ptr<Pal::Network::Socket> ListenTcp(const std::string& listenerName,
                                                        const Pal::Network::NetworkAdapter& networkInterface,
                                                        std::int32_t port, std::int32_t bufferSize)
        {
            CheckPort(port);
            std::unique_ptr<Pal::Network::Socket> socket = Pal::Network::Socket::CreateTcp();
            socket->Open();
            socket->SetNoDelay(true);
            // Before listen, since the connections take them over: an accepted connection's buffers set
            // later would pin its window where the handshake left it.
            if (bufferSize > 0)
                Pal::Network::SizeTcpBuffersBeforeConnect(*socket, bufferSize);
            socket->BindAndListen(networkInterface.GetAddressText(), port);
            LogListening(listenerName, networkInterface.GetAddressText(), port);
            return socket;
        }
    }

    std::unique_ptr<Pal::Network::Socket> ListenTcpPort(const std::string& listenerName,
                                                        const Pal::Network::NetworkAdapter& networkInterface,
                                                        std::int32_t port)
    {
        return ListenTcp(listenerName, networkInterface, port, 0);
    }

    std::unique_ptr<Pal::Network::Socket> ListenTcpDataPort(const std::string& listenerName,
                                                            const Pal::Network::NetworkAdapter& networkInterface,
                                                            std::int32_t port)
    {
        return ListenTcp(listenerName, networkInterface, port, TcpDataListenBufferSize);
    }

    Pal::Network::UdtSocket ListenUdpDataPort(const std::string& listenerName,
                                              const Pal::Network::NetworkAdapter& networkInterface, std::int32_t port,
                                              UdtListenStart start,
                                              const std::shared_ptr<Pal::Network::UdtRequestSources>& sources,
                                              Pal::Network::UdtPortBind bind)
    {
        CheckPort(port);
        Pal::Network::UdtSocket socket;
        ConfigureAcceptedUdtSocket(socket);
        // The library takes the size and buffer options only before the socket is bound, and the
        // accepted sockets take them over from it: they share its UDP socket, and it counts its own
        // buffers in packets of the segment size set first. A refused option is logged by the socket
        // layer; the port works without it.
        socket.SetMaximumSegmentSize(UdtListenMaximumSegmentSize);
        socket.SetUdpBufferSizes(UdtListenBufferSize);
        // Every packet received waits in a slot of the port's full segment size, whatever its own
        // size: the receive buffer is counted in those slots. Packets sent are kept at the size the
        // connection agreed on, the default one for the system's clients.
        socket.SetReceiveBufferSize(UdtListenReceivePackets * (UdtListenMaximumSegmentSize - 28));
        // No more in flight than that buffer holds: the library's default (25,600 packets) would only
        // size every connection's loss list for packets that could never be taken in.
        socket.SetMaximumFlowWindow(UdtListenReceivePackets);
        socket.SetSendBufferSize(Common::Channel::UdtBufferBytesAt(UdtListenBufferSize, UdtListenMaximumSegmentSize));
        // A connection may fill that buffer only once its handshake has named a live transfer.
        socket.HoldConnectionsUntilAdmitted(Common::Channel::TributaryHandshake::FullFormSize, sources, bind);
        socket.Bind(networkInterface.GetAddressText(), port);
        if (start == UdtListenStart::Now)
            socket.Listen(UdtListenBacklog);
        LogListening(listenerName, networkInterface.GetAddressText(), port);
        return socket;
    }

    Pal::Network::UdtSocket ListenUdpDataPortWhenFree(const std::string& listenerName,
                                                      const Pal::Network::NetworkAdapter& networkInterface,
                                                      std::int32_t port, const std::atomic<bool>& running,
                                                      UdtListenStart start,
                                                      const std::shared_ptr<Pal::Network::UdtRequestSources>& sources)
    {
        CheckPort(port);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(UdtListenRetrySeconds);
        while (true)
        {
            try
            {
                // Not beside sockets still bound to it (a server of this process that closed a moment
                // ago keeps its for seconds): only a reopening shares the port, with the one it replaces.
                if (!Pal::Network::IsUdpPortFree(networkInterface.GetAddressText(), port))
                    Pal::Throw("UDP port ", port, " on ", networkInterface.GetAddressText(), " is in use");
                return ListenUdpDataPort(listenerName, networkInterface, port, start, sources);
            }
            catch (const std::exception&)
            {
                if (!running || std::chrono::steady_clock::now() >= deadline)
                    throw;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(UdtListenRetryPauseMilliseconds));
        }
    }

    void ConfigureAcceptedUdtSocket(Pal::Network::UdtSocket& socket)
    {
        socket.DisableLinger(true);
        socket.SetSendTimeout(UdtDataTimeoutSeconds);
        socket.SetReceiveTimeout(UdtDataTimeoutSeconds);
    }

    void RunTcpAcceptLoop(Pal::Network::Socket& listening, const std::atomic<bool>& running,
                          const Pal::Network::WakeupEvent& wakeup, const ReadyListenerHandler& onReady,
                          const char* failurePrefix)
    {
        while (running)
        {
            try
            {
                if (!wakeup.WaitReadable(listening, AcceptPollTimeoutMilliseconds))
                    continue;
                onReady(listening);
            }
            catch (const std::exception& exception)
            {
                PAL_LOG(Pal::Logging::Info, failurePrefix << exception.what());
                std::this_thread::sleep_for(AcceptFailurePause);
            }
        }
    }

    void RunUdtAcceptLoop(Pal::Network::UdtSocket&& listening, const std::atomic<bool>& running,
                          const Pal::Network::UdtAcceptor::Handler& handler, const UdtPortOpener& reopen,
                          std::chrono::milliseconds idleDelay)
    {
        const Pal::Network::UdtAcceptor::SilentWait silentWait{UdtSilentConnectionLimit, UdtSilentTimeLimit};
        auto acceptor = std::make_unique<Pal::Network::UdtAcceptor>(std::move(listening), silentWait);
        UdtAcceptPace pace;
        EmptyUdtPortUpkeep upkeep(idleDelay);
        // The port the last reopening replaced, alive while the library still holds its socket.
        std::weak_ptr<Pal::Network::UdtAdmission> replacedPort;
        while (running)
        {
            const auto now = std::chrono::steady_clock::now();
            const std::chrono::steady_clock::duration paused = pace.PauseBeforeNext(now);
            if (paused > std::chrono::steady_clock::duration::zero())
            {
                // The connections already accepted are handed over as soon as they speak, pace or not.
                acceptor->WaitForSilent(handler, std::chrono::ceil<std::chrono::milliseconds>(
                                                     std::min<std::chrono::steady_clock::duration>(paused, UdtAcceptWait)));
                // The connections the library began meanwhile have their peers learned all the same.
                acceptor->KeepLedger(std::chrono::steady_clock::now());
            }
            else if (const std::size_t taken = acceptor->WaitAndAccept(handler, UdtAcceptWait))
                pace.Accepted(now, taken);
            const std::shared_ptr<Pal::Network::UdtAdmission> admission = acceptor->GetSocket().Admission();
            // An address that rested long enough for its pace sends requests again.
            if (admission && admission->Sources())
                admission->Sources()->EndRests(std::chrono::steady_clock::now());
            // The new socket shares the port with the old one until the library lets go of that, and
            // takes every datagram from its bind on; only one old socket may be there at a time.
            if (admission && reopen &&
                upkeep.ShouldReopen(*admission, std::chrono::steady_clock::now(), replacedPort.expired()))
            {
                // A connection the old port took in meanwhile would never be accepted: it stops taking
                // them first (clients ask again), and stays if one came all the same.
                if (!admission->RefuseConnections())
                    continue;
                admission->WaitUntilQueueRead(UdtQueuedRequestsWait);
                // The port is shared only while it is replaced.
                if (admission->ListedCount() != 0 || !admission->SharePortWithItsReplacement(true))
                {
                    admission->AcceptConnections();
                    continue;
                }
                PAL_LOG(Pal::Logging::Debug, "UDT data port idle: opened again to give its receive slots back");
                try
                {
                    auto replacement = std::make_unique<Pal::Network::UdtAcceptor>(reopen(), silentWait);
                    replacedPort = admission;
                    acceptor = std::move(replacement);
                    upkeep.Reopened();
                }
                catch (const std::exception& exception)
                {
                    PAL_LOG(Pal::Logging::Error, DataAcceptFailurePrefix << exception.what());
                    admission->SharePortWithItsReplacement(false);
                    admission->AcceptConnections();
                }
            }
        }
    }

    std::chrono::steady_clock::duration UdtAcceptPace::PauseBeforeNext(std::chrono::steady_clock::time_point now)
    {
        Refill(now);
        if (tokens_ >= 1.0)
            return std::chrono::steady_clock::duration::zero();
        return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>((1.0 - tokens_) / UdtAcceptsPerSecond));
    }

    void UdtAcceptPace::Accepted(std::chrono::steady_clock::time_point now, std::size_t count)
    {
        Refill(now);
        // A whole queue taken at once runs ahead of the pace; the pause after it pays that back.
        tokens_ -= static_cast<double>(count);
    }

    void UdtAcceptPace::Refill(std::chrono::steady_clock::time_point now)
    {
        if (last_)
            tokens_ = std::min(tokens_ + std::chrono::duration<double>(now - *last_).count() * UdtAcceptsPerSecond,
                               static_cast<double>(UdtAcceptBurst));
        last_ = now;
    }

    EmptyUdtPortUpkeep::EmptyUdtPortUpkeep(std::chrono::milliseconds reopenDelay,
                                           std::function<void()> releaseFreedMemory)
        : reopenDelay_(reopenDelay),
          releaseFreedMemory_(releaseFreedMemory ? std::move(releaseFreedMemory) : [] { Pal::ReleaseFreedHeapMemory(); })
    {
    }

    bool EmptyUdtPortUpkeep::ShouldReopen(const Pal::Network::UdtAdmission& admission,
                                          std::chrono::steady_clock::time_point now, bool replacedPortGone)
    {
        if (replacedPortGone && !replacedPortGone_)
            ReleaseAt(now + UdtReplacedPortFreedDelay);
        replacedPortGone_ = replacedPortGone;
        if (releaseDue_ && now >= *releaseDue_)
        {
            releaseDue_.reset();
            releaseFreedMemory_();
        }
        if (admission.ListedCount() != 0)
        {
            emptySince_.reset();
            heldSinceEmpty_ = true;
            return false;
        }
        if (!emptySince_)
        {
            emptySince_ = now;
            // The library frees a closed connection's buffers a second or two after it closed.
            if (std::exchange(heldSinceEmpty_, false))
                ReleaseAt(now + UdtFreedMemoryDelay);
        }
        if (!admission.HasAdmitted() || now - *emptySince_ < reopenDelay_ || !replacedPortGone)
            return false;
        emptySince_.reset();
        return true;
    }

    void EmptyUdtPortUpkeep::Reopened()
    {
        // The new port starts empty; what the old one held is freed once the library has let it go.
        emptySince_.reset();
        heldSinceEmpty_ = false;
        replacedPortGone_ = false;
    }

    void EmptyUdtPortUpkeep::ReleaseAt(std::chrono::steady_clock::time_point due)
    {
        // One release late enough covers both.
        releaseDue_ = releaseDue_ ? std::max(*releaseDue_, due) : due;
    }

    Common::Channel::TributaryHandshake ReadTcpHandshake(Pal::Network::Socket& socket,
                                                         const PendingConnections::Connection& connection)
    {
        return Common::Channel::TributaryHandshake::Read(
            [&](void* buffer, int length) { ReadTcpBeforeDeadline(socket, connection, buffer, length); });
    }

    Common::Channel::TributaryHandshake ReadUdtHandshake(Pal::Network::UdtSocket& socket,
                                                         const PendingConnections::Connection& connection)
    {
        Pal::Network::UdtSocket::SetOption(socket.GetHandle(), UdtHandshakeReceiveWaitMilliseconds,
                                           Pal::Network::UdtOptionReceiveTimeout);
        Common::Channel::TributaryHandshake handshake = Common::Channel::TributaryHandshake::Read(
            [&](void* buffer, int length) { ReadUdtBeforeDeadline(socket, connection, buffer, length); });
        socket.SetReceiveTimeout(UdtDataTimeoutSeconds);
        return handshake;
    }
}
