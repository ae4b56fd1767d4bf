#include "Vantorel/Core/Server/ServerListeners.h"

#include "Pal/Logging/Logging.h"
#include "Pal/Network/NetworkAdapter.h"
#include "Pal/Network/Socket.h"
#include "Pal/RuntimeException.h"

#include <chrono>
#include <exception>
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

        void CheckPort(std::int32_t port)
        {
            if (port < 0)
                Pal::Throw("Port numbers cannot be negative.");
        }

        void LogListening(const std::string& listenerName, const std::string& address, std::int32_t port)
        {
            PAL_LOG(Pal::Logging::Debug, listenerName << ": listening on " << address << ":" << port);
        }

        void PauseAfterFailure()
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(AcceptFailurePauseMilliseconds));
        }
    }

    std::unique_ptr<Pal::Network::Socket> ListenTcpPort(const std::string& listenerName,
                                                        const Pal::Network::NetworkAdapter& networkInterface,
                                                        std::int32_t port)
    {
        CheckPort(port);
        std::unique_ptr<Pal::Network::Socket> socket = Pal::Network::Socket::CreateTcp();
        socket->Open();
        socket->SetNoDelay(true);
        socket->BindAndListen(networkInterface.GetAddressText(), port);
        LogListening(listenerName, networkInterface.GetAddressText(), port);
        return socket;
    }

    Pal::Network::UdtSocket ListenUdpDataPort(const std::string& listenerName,
                                              const Pal::Network::NetworkAdapter& networkInterface, std::int32_t port)
    {
        CheckPort(port);
        Pal::Network::UdtSocket socket;
        ConfigureAcceptedUdtSocket(socket);
        socket.SetMaximumSegmentSize(UdtListenMaximumSegmentSize);
        socket.Bind(networkInterface.GetAddressText(), port);
        socket.Listen(UdtListenBacklog);
        LogListening(listenerName, networkInterface.GetAddressText(), port);
        return socket;
    }

    Pal::Network::UdtSocket ListenUdpDataPortWhenFree(const std::string& listenerName,
                                                      const Pal::Network::NetworkAdapter& networkInterface,
                                                      std::int32_t port, const std::atomic<bool>& running)
    {
        CheckPort(port);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(UdtListenRetrySeconds);
        while (true)
        {
            try
            {
                return ListenUdpDataPort(listenerName, networkInterface, port);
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
                          const ReadyListenerHandler& onReady, const char* failurePrefix)
    {
        while (running)
        {
            try
            {
                if (!listening.Poll(AcceptPollTimeoutMilliseconds, Pal::Network::PollRead))
                    continue;
                onReady(listening);
            }
            catch (const std::exception& exception)
            {
                PAL_LOG(Pal::Logging::Info, failurePrefix << exception.what());
                PauseAfterFailure();
            }
        }
    }

    void RunUdtAcceptLoop(Pal::Network::UdtSocket&& listening, const std::atomic<bool>& running,
                          const Pal::Network::UdtAcceptor::Handler& handler)
    {
        Pal::Network::UdtAcceptor acceptor(std::move(listening));
        while (running)
            acceptor.WaitAndAccept(handler, UdtAcceptWaitSeconds);
    }
}
