#include "Vantorel/Core/Server/ServerMainImpl.h"

#include "Pal/Logging/Logging.h"
#include "Pal/Network/Socket.h"
#include "Pal/Network/UdtSocket.h"
#include "Pal/RuntimeException.h"
#include "Vantorel/Core/Common/Channel/TributaryHandshake.h"
#include "Vantorel/Core/Server/IConfigurationCallback.h"
#include "Vantorel/Core/Server/HostReports.h"
#include "Vantorel/Core/Server/PrivilegeChecks.h"
#include "Vantorel/Core/Server/ServerInterfaces.h"
#include "Vantorel/Core/Server/ServerListeners.h"
#include "Vantorel/Core/Server/ServerRequestDispatch.h"
#include "Vantorel/Core/Server/UdpPortAllotment.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <iterator>
#include <utility>

namespace Vantorel::Core::Server
{
    namespace
    {
        // A listener whose socket cannot be made ends its task with the failure. It is logged at once,
        // since the server runs on without that listener, unless the server is closing anyway.
        template <typename Listen>
        auto ListenOrLogFailure(const char* listenerName, const Pal::Network::NetworkAdapter& networkInterface,
                                std::int32_t port, const std::atomic<bool>& running, Listen&& listen)
            -> decltype(listen())
        {
            try
            {
                return listen();
            }
            catch (const std::exception& exception)
            {
                if (running)
                    PAL_LOG(Pal::Logging::Error, listenerName << ": cannot listen on "
                                                              << networkInterface.GetAddressText() << ":" << port
                                                              << ": " << exception.what());
                throw;
            }
        }
    }

    ServerMain::Impl::~Impl() = default;

    void ServerMain::Impl::ThrowIfOpen() const
    {
        if (open)
            Pal::Throw("The server is already open");
    }

    void ServerMain::Impl::ThrowIfNotOpen() const
    {
        if (!open)
            Pal::Throw("The server is not currently open");
    }

    void ServerMain::Impl::QueryConfiguration()
    {
        std::string configuration;
        callbacks.Configuration().QueryConfiguration(configuration);
    }

    void ServerMain::Impl::UpdateInterfaceList()
    {
        IConfigurationCallback& configuration = callbacks.Configuration();
        std::vector<std::string> configured;
        configuration.GetInterfaces(configured);
        interfaces = SelectServerInterfaces(configured, Pal::Network::GetNetworkAdapters());
        firstUdtDataPort = FirstUdtDataPortOrDefault(configuration);
        LogAvailableInterfaces(interfaces, configuration,
                               [this](const std::string& address) { return AllocateUdtDataPort(address); });
    }

    std::int32_t ServerMain::Impl::AllocateUdtDataPort(const std::string& address)
    {
        // The table keeps the order in which addresses got their ports; the configuration says where
        // the numbering starts.
        return UdtDataPortOfAllotted(sessions.AllocateUdpPort(address));
    }

    std::int32_t ServerMain::Impl::UdtDataPortOfAllotted(std::int32_t allottedPort) const
    {
        const std::int32_t first = firstUdtDataPort.load();
        return (first == 0 ? DefaultFirstUdtDataPort : first) + (allottedPort - UdpPortAllotment::FirstPort);
    }

    void ServerMain::Impl::BeginRun()
    {
        running = true;
        open = true;
        runPromise = std::promise<void>();
    }

    void ServerMain::Impl::StartListeners()
    {
        const std::shared_ptr<Impl> self = shared_from_this();
        IConfigurationCallback& configuration = callbacks.Configuration();
        for (const Pal::Network::NetworkAdapter& networkInterface : interfaces)
        {
            const std::int32_t port = ControlPortOrDefault(configuration, networkInterface);
            listenerTasks.push_back(std::async(std::launch::async, [self, networkInterface, port]() {
                self->RunControlListener(networkInterface, port);
            }));
        }
        for (const Pal::Network::NetworkAdapter& networkInterface : interfaces)
        {
            const std::int32_t port = TcpDataPortOrDefault(configuration, networkInterface);
            listenerTasks.push_back(std::async(std::launch::async, [self, networkInterface, port]() {
                self->RunTcpDataListener(networkInterface, port);
            }));
        }
        for (const Pal::Network::NetworkAdapter& networkInterface : interfaces)
        {
            const std::int32_t port = AllocateUdtDataPort(networkInterface.GetAddressText());
            listenerTasks.push_back(std::async(std::launch::async, [self, networkInterface, port]() {
                self->RunUdtDataListener(networkInterface, port);
            }));
        }
    }

    void ServerMain::Impl::Close()
    {
        if (!open)
            return;
        running = false;
        for (std::future<void>& task : listenerTasks)
        {
            try
            {
                task.get();
            }
            catch (const std::exception&)
            {
                // Logged by the listener when it failed; the run ends all the same.
            }
        }
        listenerTasks.clear();

        sessions.Clear();
        // Drops posted before the table was emptied may have retired sessions meanwhile.
        DrainSerializer();
        EndRetiredSessions();
        realSegmentProcessors.clear();
        open = false;

        PAL_LOG(Pal::Logging::Info, "Server stopped...");
        runPromise.set_value();
    }

    void ServerMain::Impl::RunControlListener(const Pal::Network::NetworkAdapter& networkInterface, std::int32_t port)
    {
        const std::unique_ptr<Pal::Network::Socket> listening =
            ListenOrLogFailure(ControlListenerName, networkInterface, port, running,
                               [&]() { return ListenTcpPort(ControlListenerName, networkInterface, port); });
        RunTcpAcceptLoop(
            *listening, running, [this](Pal::Network::Socket& socket) { AcceptControlConnection(socket); },
            ControlAcceptFailurePrefix);
        listening->Close();
    }

    void ServerMain::Impl::RunTcpDataListener(const Pal::Network::NetworkAdapter& networkInterface, std::int32_t port)
    {
        const std::unique_ptr<Pal::Network::Socket> listening =
            ListenOrLogFailure(TcpDataListenerName, networkInterface, port, running,
                               [&]() { return ListenTcpPort(TcpDataListenerName, networkInterface, port); });
        RunTcpAcceptLoop(
            *listening, running,
            [this](Pal::Network::Socket& socket) {
                std::unique_ptr<Pal::Network::Socket> accepted = socket.Accept(AcceptWaitSeconds);
                AcceptTcpDataConnection(accepted);
            },
            DataAcceptFailurePrefix);
        listening->Close();
    }

    void ServerMain::Impl::RunUdtDataListener(const Pal::Network::NetworkAdapter& networkInterface, std::int32_t port)
    {
        Pal::Network::UdtSocket listening =
            ListenOrLogFailure(UdtDataListenerName, networkInterface, port, running,
                               [&]() {
                                   return ListenUdpDataPortWhenFree(UdtDataListenerName, networkInterface, port, running);
                               });
        RunUdtAcceptLoop(std::move(listening), running,
                         [this](Pal::Network::UdtSocket&& accepted) { AcceptUdtDataConnection(accepted); });
    }

    void ServerMain::Impl::AcceptControlConnection(Pal::Network::Socket& listening)
    {
        const std::optional<Common::Channel::ChannelType> preferredChannelType =
            callbacks.Configuration().GetPreferredChannelType();
        std::unique_ptr<Pal::Network::Socket> accepted = listening.Accept(AcceptWaitSeconds);
        CreateSession(accepted, preferredChannelType);
    }

    void ServerMain::Impl::CreateSession(std::unique_ptr<Pal::Network::Socket>& socket,
                                         const std::optional<Common::Channel::ChannelType>& preferredChannelType)
    {
        Pal::CheckNotNull(socket, "socket");
        const Types::Network::UploadDownloadLimits serverLimits = callbacks.GetServerLimits();
        const std::string localHost = socket->GetLocalEndpoint().GetHost();
        SessionPointer started;
        const bool inserted = sessions.CreateSession(localHost, [&](const NewSessionSettings& settings) {
            auto session = std::make_shared<Session::ClientSession>(settings.serverId, settings.requestProcessor,
                                                                    settings.sessionClosed,
                                                                    UdtDataPortOfAllotted(settings.udpPort), serverLimits,
                                                                    preferredChannelType);
            if (!session->Start(socket, tlsIdentity, *settings.authentication, *settings.loginReport))
                return SessionPointer();
            started = session;
            return session;
        });
        if (!inserted)
            return;
        try
        {
            started->StartReading();
        }
        catch (...)
        {
            RetireSession(sessions.DropSession(started->GetSessionId()));
            throw;
        }
    }

    void ServerMain::Impl::AcceptTcpDataConnection(std::unique_ptr<Pal::Network::Socket>& socket)
    {
        Pal::CheckNotNull(socket, "socket");
        const Common::Channel::TributaryHandshake handshake = Common::Channel::TributaryHandshake::Read(*socket);
        // The session stays alive while it is held here, outside the table's lock.
        const SessionPointer session = sessions.GetSession(Types::Identifiers::SessionID(handshake.GetSessionID()));
        ServerTransfer& transfer = session->GetTransfer();
        transfer.CheckTransferId(handshake);
        transfer.AttachTcpDataChannel(handshake, std::move(socket), MakeTransferCompletion());
    }

    void ServerMain::Impl::AcceptUdtDataConnection(Pal::Network::UdtSocket& socket)
    {
        ConfigureAcceptedUdtSocket(socket);
        const Common::Channel::TributaryHandshake handshake = Common::Channel::TributaryHandshake::Read(socket);
        const SessionPointer session = sessions.GetSession(Types::Identifiers::SessionID(handshake.GetSessionID()));
        ServerTransfer& transfer = session->GetTransfer();
        transfer.CheckTransferId(handshake);
        transfer.AttachUdtDataChannel(handshake, std::move(socket), MakeTransferCompletion());
    }

    ServerTransfer::CompletionCallback ServerMain::Impl::MakeTransferCompletion()
    {
        // Runs on the channel's thread when a received transfer ends; the state may be going by then.
        std::weak_ptr<Impl> state = shared_from_this();
        return [state](const Types::Transfer::TransferData& record, const ServerTransfer::Files& files,
                       const std::string& reportText) {
            const std::shared_ptr<Impl> impl = state.lock();
            if (!impl)
                return;
            try
            {
                ReportTransfer(impl->callbacks, record, files, reportText);
            }
            catch (const std::exception& exception)
            {
                PAL_LOG(Pal::Logging::Error, exception.what());
            }
        };
    }

    void ServerMain::Impl::PostDropSession(const Types::Identifiers::SessionID& sessionId)
    {
        const std::shared_ptr<Impl> self = shared_from_this();
        serializer.Post([self, sessionId]() { self->DropSessionNow(sessionId); });
    }

    void ServerMain::Impl::DropBlockedSessions(const std::vector<Common::User::UserAccountData>& accounts)
    {
        const std::vector<Types::Identifiers::SessionID> blocked = sessions.CollectSessions(
            [&accounts](const std::string& userName) { return IsUserAccountBlocked(accounts, userName); });
        for (const Types::Identifiers::SessionID& sessionId : blocked)
            PostDropSession(sessionId);
    }

    Types::SoftwareVersion ServerMain::Impl::GetClientVersion(const Common::Rpc::RequestContext& context)
    {
        return sessions.WithSession(SessionOf(context),
                                    [](Session::ClientSession& session) { return session.GetClientVersion(); });
    }

    std::string ServerMain::Impl::GetSessionUserName(const Common::Rpc::RequestContext& context)
    {
        return sessions.WithSession(SessionOf(context),
                                    [](Session::ClientSession& session) { return session.GetUserName(); });
    }

    void ServerMain::Impl::DropSessionNow(const Types::Identifiers::SessionID& sessionId)
    {
        try
        {
            // Closing the server, or an earlier drop, may have ended the session already.
            if (!sessions.ContainsSession(sessionId))
                return;
            RetireSession(sessions.DropSession(sessionId));
        }
        catch (const std::exception& exception)
        {
            PAL_LOG(Pal::Logging::Error,
                    "Unexpected error trying to drop session " << sessionId.ToString() << ": " << exception.what());
        }
    }

    void ServerMain::Impl::RetireSession(SessionPointer session)
    {
        // The session's thread may be waiting for this very serializer, so it is not waited for here.
        session->BeginClose();
        std::vector<SessionPointer> ended;
        {
            std::lock_guard<std::mutex> lock(retiredMutex);
            retiredSessions.push_back(std::move(session));
            const auto firstEnded = std::partition(retiredSessions.begin(), retiredSessions.end(),
                                                   [](const SessionPointer& retired) { return !retired->HasEnded(); });
            ended.assign(std::make_move_iterator(firstEnded), std::make_move_iterator(retiredSessions.end()));
            retiredSessions.erase(firstEnded, retiredSessions.end());
        }
        // Their threads are done: destroying them waits for nothing but the threads' last steps.
    }

    void ServerMain::Impl::EndRetiredSessions()
    {
        std::vector<SessionPointer> retired;
        {
            std::lock_guard<std::mutex> lock(retiredMutex);
            retired.swap(retiredSessions);
        }
        retired.clear();
    }

    void ServerMain::Impl::DrainSerializer()
    {
        try
        {
            serializer.Enqueue([]() {}).wait();
        }
        catch (const std::exception& exception)
        {
            PAL_LOG(Pal::Logging::Error, "Server serializer unavailable while closing: " << exception.what());
        }
    }
}
