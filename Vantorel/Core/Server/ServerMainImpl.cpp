#include "Vantorel/Core/Server/ServerMainImpl.h"

#include "Pal/Logging/Logging.h"
#include "Pal/Network/Socket.h"
#include "Pal/Network/UdtSocket.h"
#include "Pal/RuntimeException.h"
#include "Pal/SystemMemory.h"
#include "Pal/SystemUtilities.h"
#include "Pal/Time/DateTimeBase.h"
#include "Vantorel/Core/Common/Channel/TributaryHandshake.h"
#include "Vantorel/Core/Common/Rpc/MessageBudget.h"
#include "Vantorel/Core/Common/Rpc/MessageMemoryCost.h"
#include "Vantorel/Core/Common/Rpc/TransferMessages.h"
#include "Vantorel/Core/Server/HostReports.h"
#include "Vantorel/Core/Server/IConfigurationCallback.h"
#include "Vantorel/Core/Server/PrivilegeChecks.h"
#include "Vantorel/Core/Server/Session/ClientSession.h"
#include "Vantorel/Core/Server/ServerInterfaces.h"
#include "Vantorel/Core/Server/ServerListeners.h"
#include "Vantorel/Core/Server/ServerRequestDispatch.h"
#include "Vantorel/Core/Server/UdpPortAllotment.h"
#include "Vantorel/Core/Types/IO/RelativeFileInformation.h"
#include "Vantorel/Core/Types/SoftwareVersion.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <sstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Vantorel::Core::Server
{
    namespace
    {
        // A port that cannot be bound fails the server's Open: a server that runs without one of its
        // listeners would look open while its clients fail. The failure is logged and thrown with the
        // listener's name, address and port.
        template <typename Listen>
        auto ListenOrFail(const char* listenerName, const Pal::Network::NetworkAdapter& networkInterface,
                          std::int32_t port, Listen&& listen) -> decltype(listen())
        {
            try
            {
                return listen();
            }
            catch (const std::exception& exception)
            {
                std::ostringstream text;
                text << listenerName << ": cannot listen on " << networkInterface.GetAddressText() << ":" << port
                     << ": " << exception.what();
                PAL_LOG(Pal::Logging::Error, text.str());
                Pal::Throw(text.str());
            }
        }

        // The characters of each path in the file list that the start-up line names.
        constexpr std::size_t LoggedListPathCharacters = 100;

        // What an upload of that many files of LoggedListPathCharacters-character paths costs the
        // memory budget once it has arrived.
        std::size_t UploadCost(std::size_t files)
        {
            std::vector<Types::IO::RelativeFileInformation> list;
            for (std::size_t index = 0; index < files; ++index)
                list.emplace_back(std::wstring(LoggedListPathCharacters, L'n'), 1048576, 0644, Pal::UtcDateTime(), false);
            const std::string text = Common::Rpc::UploadRequest::ToXml(Common::Rpc::UploadRequest(
                Pal::Guid::NewGuid(), Types::SenderSoftwareVersion, "transfer", L"source", L"destination", L"Share", list,
                Common::Channel::ChannelType::Tcp, std::nullopt, false, 65536, true));
            return Common::Rpc::MessageMemoryCostOf(text.size(), Common::Rpc::MeasureXml(text));
        }

        // The most files an upload may name and still fit a budget of that capacity, with paths of
        // LoggedListPathCharacters characters, as its own cost tells them apart.
        std::size_t LargestFileListFitting(std::size_t capacity)
        {
            const std::size_t one = UploadCost(1);
            const std::size_t perFile = UploadCost(2) - one;
            return capacity < one ? 0 : 1 + (capacity - one) / perFile;
        }

        // A data connection refused although its handshake named a live session: a replay or a
        // hijack attempt, never the noise a stranger makes with random handshakes. Holds the session
        // named, whose allowance of log lines it is charged to.
        class LiveSessionConnectionRefused : public Pal::RuntimeException
        {
        public:
            LiveSessionConnectionRefused(const std::string& message,
                                         std::shared_ptr<Session::ClientSession> session)
                : Pal::RuntimeException(message), session_(std::move(session))
            {
            }

            Session::ClientSession& NamedSession() const { return *session_; }

        private:
            std::shared_ptr<Session::ClientSession> session_;
        };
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

    void ServerMain::Impl::UpdateSessionLimits()
    {
        const SessionLimits limits = callbacks.Configuration().GetSessionLimits();
        sessionSlots.SetLimits(limits);
        // Each session may run one UDT transfer: a user gets as many UDT connections as sessions,
        // within the server's bound on what all of them may hold, which the memory it may use sizes.
        const auto sessionCount = [](std::int32_t count) { return static_cast<std::size_t>(std::max(count, 1)); };
        const std::uint64_t udtConnectionBytes =
            std::uint64_t{UdtListenReceivePackets} * std::uint64_t{UdtListenMaximumSegmentSize};
        const std::size_t udtTotal =
            std::min(sessionCount(limits.total),
                     UdtConnectionBudget::DefaultTotalFor(Pal::GetUsableMemoryBytes(), udtConnectionBytes));
        udtBudget.SetLimits(std::min(sessionCount(limits.perUser), udtTotal), udtTotal);
        PAL_LOG(Pal::Logging::Info,
                "Sessions: at most " << limits.perUser << " per user and " << limits.total << " in total");
        PAL_LOG(Pal::Logging::Info, "UDT data connections: at most " << udtTotal << ", each with up to "
                                        << udtConnectionBytes / (1024 * 1024) << " MiB of receive buffers");
    }

    void ServerMain::Impl::UpdateMessageMemory()
    {
        const std::optional<std::uint64_t> configured = callbacks.Configuration().GetRequestMemoryBudget();
        const std::uint64_t capacity = configured && *configured > 0
                                           ? *configured
                                           : Common::Rpc::MessageMemoryBudget::DefaultCapacityFor(Pal::GetUsableMemoryBytes());
        messageMemory.SetCapacity(static_cast<std::size_t>(
            std::min<std::uint64_t>(capacity, std::numeric_limits<std::size_t>::max())));
        // Large requests wait in the data folder until they are whole; without it they are refused.
        try
        {
            Paths::GetCommonDataFolder(true);
        }
        catch (const std::exception& exception)
        {
            PAL_LOG(Pal::Logging::Warning, "No folder for large requests: " << exception.what());
        }
        const std::size_t mib = 1024 * 1024;
        PAL_LOG(Pal::Logging::Info, "Requests in flight: at most " << messageMemory.Capacity() / mib
                                        << " MiB of memory" << (configured ? " (configured)" : "")
                                        << ", so a file list of up to " << LargestFileListFitting(messageMemory.Capacity())
                                        << " entries (of " << LoggedListPathCharacters << "-character paths)");
        keptLists.SetCapacity(messageMemory.Capacity() / KeptListsPartOfRequestMemory);
        PAL_LOG(Pal::Logging::Info, "File lists kept by transfers: at most " << keptLists.Capacity() / mib
                                        << " MiB, of them " << keptLists.AccountPart() / mib << " MiB for one account");
    }

    std::int32_t ServerMain::Impl::AllocateUdtDataPort(const std::string& address)
    {
        // The table keeps the order in which addresses got their ports; the configuration says where
        // the numbering starts.
        return UdtDataPortOfAllotted(sessions.AllocateUdpPort(address));
    }

    std::int32_t ServerMain::Impl::UdtDataPortOfAllotted(std::int32_t allottedPort) const
    {
        return Server::UdtDataPortOfAllotted(firstUdtDataPort.load(), allottedPort);
    }

    void ServerMain::Impl::BeginRun()
    {
        acceptWakeup.Clear();
        loginThrottle.Resume();
        // A login that waits for its turn looks whether its connection was let go.
        pendingControl.SetLetGoHandler([this]() { loginThrottle.Wake(); });
        pendingControl.SetDescription("Control connections before their login");
        pendingOwnControl.SetDescription("Control connections from the server's machine before their login");
        pendingData.SetDescription("Data connections before their handshake");
        pendingOwnData.SetDescription("Data connections from the server's machine before their handshake");
        pendingOwnControl.SetLetGoHandler([this]() { loginThrottle.Wake(); });
        pendingControl.Open();
        pendingData.Open();
        pendingOwnControl.Open();
        pendingOwnData.Open();
        running = true;
        open = true;
        runPromise = std::promise<void>();
    }

    void ServerMain::Impl::StartListeners()
    {
        IConfigurationCallback& configuration = callbacks.Configuration();
        std::vector<std::unique_ptr<Pal::Network::Socket>> controlSockets;
        std::vector<std::unique_ptr<Pal::Network::Socket>> tcpDataSockets;
        std::vector<Pal::Network::UdtSocket> udtDataSockets;
        std::vector<Pal::Network::NetworkAdapter> udtDataInterfaces;
        for (const Pal::Network::NetworkAdapter& networkInterface : interfaces)
        {
            const std::int32_t port = ControlPortOrDefault(configuration, networkInterface);
            controlSockets.push_back(ListenOrFail(ControlListenerName, networkInterface, port, [&]() {
                return ListenTcpPort(ControlListenerName, networkInterface, port);
            }));
        }
        for (const Pal::Network::NetworkAdapter& networkInterface : interfaces)
        {
            const std::int32_t port = TcpDataPortOrDefault(configuration, networkInterface);
            tcpDataSockets.push_back(ListenOrFail(TcpDataListenerName, networkInterface, port, [&]() {
                return ListenTcpDataPort(TcpDataListenerName, networkInterface, port);
            }));
        }
        for (const Pal::Network::NetworkAdapter& networkInterface : interfaces)
        {
            const std::int32_t port = AllocateUdtDataPort(networkInterface.GetAddressText());
            udtDataSockets.push_back(ListenOrFail(UdtDataListenerName, networkInterface, port, [&]() {
                return ListenUdpDataPortWhenFree(UdtDataListenerName, networkInterface, port, running,
                                                 UdtListenStart::Now, udtRequestSources);
            }));
            udtDataInterfaces.push_back(networkInterface);
        }

        const std::shared_ptr<Impl> self = shared_from_this();
        for (std::unique_ptr<Pal::Network::Socket>& socket : controlSockets)
            listenerTasks.push_back(std::async(std::launch::async, [self, listening = std::move(socket)]() mutable {
                self->RunControlListener(std::move(listening));
            }));
        for (std::unique_ptr<Pal::Network::Socket>& socket : tcpDataSockets)
            listenerTasks.push_back(std::async(std::launch::async, [self, listening = std::move(socket)]() mutable {
                self->RunTcpDataListener(std::move(listening));
            }));
        for (std::size_t index = 0; index < udtDataSockets.size(); ++index)
            listenerTasks.push_back(std::async(std::launch::async, [self, listening = std::move(udtDataSockets[index]),
                                                                    networkInterface = udtDataInterfaces[index]]() mutable {
                self->RunUdtDataListener(std::move(listening), networkInterface);
            }));
    }

    void ServerMain::Impl::StopListeners()
    {
        running = false;
        acceptWakeup.Set();
        loginThrottle.Stop();
        for (std::future<void>& task : listenerTasks)
        {
            try
            {
                task.get();
            }
            catch (const std::exception& exception)
            {
                PAL_LOG(Pal::Logging::Error, "Listener failed: " << exception.what());
            }
        }
        listenerTasks.clear();
        // Every connection that has not logged in or named its transfer yet is shut down.
        pendingControl.Close();
        pendingData.Close();
        pendingOwnControl.Close();
        pendingOwnData.Close();
    }

    void ServerMain::Impl::AbandonRun()
    {
        StopListeners();
        open = false;
    }

    void ServerMain::Impl::Close()
    {
        if (!open)
            return;
        StopListeners();

        sessions.Clear();
        // Drops posted before the table was emptied may have retired sessions meanwhile.
        DrainSerializer();
        EndRetiredSessions();
        realSegmentProcessors.clear();
        open = false;

        PAL_LOG(Pal::Logging::Info, "Server stopped...");
        runPromise.set_value();
    }

    void ServerMain::Impl::RunControlListener(std::unique_ptr<Pal::Network::Socket> listening)
    {
        RunTcpAcceptLoop(
            *listening, running, acceptWakeup, [this](Pal::Network::Socket& socket) { AcceptControlConnection(socket); },
            ControlAcceptFailurePrefix);
        listening->Close();
    }

    void ServerMain::Impl::RunTcpDataListener(std::unique_ptr<Pal::Network::Socket> listening)
    {
        RunTcpAcceptLoop(
            *listening, running, acceptWakeup, [this](Pal::Network::Socket& socket) { AcceptTcpDataSocket(socket); },
            DataAcceptFailurePrefix);
        listening->Close();
    }

    void ServerMain::Impl::RunUdtDataListener(Pal::Network::UdtSocket listening,
                                              const Pal::Network::NetworkAdapter& networkInterface)
    {
        const std::string localAddress = networkInterface.GetAddressText();
        const int port = listening.GetLocalPort();
        const UdtPortOpener reopen = [networkInterface, port, sources = udtRequestSources]() {
            return ListenUdpDataPort(UdtDataListenerName, networkInterface, port, UdtListenStart::ByAcceptor, sources,
                                     Pal::Network::UdtPortBind::BesideThePortItReplaces);
        };
        RunUdtAcceptLoop(
            std::move(listening), running,
            [this, localAddress](Pal::Network::UdtSocket&& accepted) { AcceptUdtDataSocket(std::move(accepted), localAddress); },
            reopen);
    }

    void ServerMain::Impl::AcceptControlConnection(Pal::Network::Socket& listening)
    {
        const std::optional<Common::Channel::ChannelType> preferredChannelType =
            callbacks.Configuration().GetPreferredChannelType();
        auto accepted = std::make_shared<std::unique_ptr<Pal::Network::Socket>>(listening.Accept(AcceptWaitSeconds));
        const std::string source = (*accepted)->GetRemoteEndpoint().GetHost();
        PendingConnections& pending = PendingControlOf(source, (*accepted)->GetLocalEndpoint().GetHost());
        // A connection the set refuses goes with the last reference; the set sums refusals up in the log.
        pending.Start(
            source, accepted->get(),
            [this, accepted, preferredChannelType](PendingConnections::Connection& connection) {
                try
                {
                    CreateSession(*accepted, preferredChannelType, connection);
                }
                catch (const std::exception& exception)
                {
                    // A flood's connections end before their login by the thousand: the set sums
                    // them up in the log.
                    if (running)
                        PAL_LOG(connection.HasSucceeded() ? Pal::Logging::Info : Pal::Logging::Debug,
                                ControlAcceptFailurePrefix << exception.what());
                }
            });
    }

    void ServerMain::Impl::AcceptTcpDataSocket(Pal::Network::Socket& listening)
    {
        auto accepted = std::make_shared<std::unique_ptr<Pal::Network::Socket>>(listening.Accept(AcceptWaitSeconds));
        const std::string source = (*accepted)->GetRemoteEndpoint().GetHost();
        PendingConnections& pending = PendingDataOf(source, (*accepted)->GetLocalEndpoint().GetHost());
        pending.Start(source, accepted->get(), [this, accepted](PendingConnections::Connection& connection) {
            try
            {
                AcceptTcpDataConnection(*accepted, connection);
            }
            catch (const std::exception& exception)
            {
                LogDataAcceptFailure(connection, exception);
            }
            // A refused connection ends now, not when its finished task is cleared away.
            accepted->reset();
        });
    }

    void ServerMain::Impl::AcceptUdtDataSocket(Pal::Network::UdtSocket&& socket, const std::string& localAddress)
    {
        auto accepted = std::make_shared<Pal::Network::UdtSocket>(std::move(socket));
        const std::string source = accepted->GetPeerHost();
        PendingConnections& pending = PendingDataOf(source, localAddress);
        pending.Start(source, nullptr, [this, accepted](PendingConnections::Connection& connection) {
            try
            {
                AcceptUdtDataConnection(*accepted, connection);
            }
            catch (const std::exception& exception)
            {
                LogDataAcceptFailure(connection, exception);
            }
            if (accepted->IsOpen())
                accepted->Close();
        });
    }

    void ServerMain::Impl::LogDataAcceptFailure(const PendingConnections::Connection& connection,
                                                const std::exception& exception)
    {
        if (!running)
            return;
        if (connection.HasSucceeded())
        {
            PAL_LOG(Pal::Logging::Info, DataAcceptFailurePrefix << exception.what());
            return;
        }
        // Those that named a live session are charged to that session's own allowance: neither a flood
        // of random handshakes nor one naming another session can hide them.
        const auto* const namedLiveSession = dynamic_cast<const LiveSessionConnectionRefused*>(&exception);
        LogLineAllowance& allowance =
            namedLiveSession != nullptr ? namedLiveSession->NamedSession().RefusedDataConnectionLines() : dataFailureLines;
        std::size_t leftOut = 0;
        if (!allowance.Take(leftOut))
            return;
        if (leftOut > 0)
        {
            if (namedLiveSession != nullptr)
                PAL_LOG(Pal::Logging::Info, "Data connections refused for a live session of "
                                                << namedLiveSession->NamedSession().GetRemoteAddress() << ": " << leftOut
                                                << " more were left out of the log since the last one written");
            else
                PAL_LOG(Pal::Logging::Info, "Data connections failing before they joined a transfer: "
                                                << leftOut << " more were left out of the log since the last one written");
        }
        PAL_LOG(Pal::Logging::Info, DataAcceptFailurePrefix << exception.what());
    }

    PendingConnections& ServerMain::Impl::PendingControlOf(const std::string& source, const std::string& local)
    {
        return !source.empty() && source == local ? pendingOwnControl : pendingControl;
    }

    PendingConnections& ServerMain::Impl::PendingDataOf(const std::string& source, const std::string& local)
    {
        return !source.empty() && source == local ? pendingOwnData : pendingData;
    }

    void ServerMain::Impl::CreateSession(std::unique_ptr<Pal::Network::Socket>& socket,
                                         const std::optional<Common::Channel::ChannelType>& preferredChannelType,
                                         PendingConnections::Connection& connection)
    {
        Pal::CheckNotNull(socket, "socket");
        const Types::Network::UploadDownloadLimits serverLimits = callbacks.GetServerLimits();
        const std::string localHost = socket->GetLocalEndpoint().GetHost();
        const std::weak_ptr<Impl> state = shared_from_this();
        SessionPointer started;
        const bool inserted = sessions.CreateSession(localHost, [&](const NewSessionSettings& settings) {
            auto session = std::make_shared<Session::ClientSession>(settings.serverId, settings.requestProcessor,
                                                                    settings.sessionClosed,
                                                                    UdtDataPortOfAllotted(settings.udpPort), serverLimits,
                                                                    preferredChannelType);
            session->SetLoginThrottle(&loginThrottle);
            // Only while it logs in, on this connection's task.
            session->SetLoginAbandoned([&connection]() { return connection.IsOver(); });
            // The login's place among the pending connections is free once it is accepted, before its
            // answer: the rest of its start is the session's, and holds the session's slot.
            session->SetLoginAccepted([&connection]() { return connection.Succeed(); });
            // Its progress keeps its place from those that show less.
            session->SetStartProgress([&connection](Session::ClientSession::StartStep step) {
                connection.Advance(step == Session::ClientSession::StartStep::Secured
                                       ? PendingConnections::Stage::Secured
                                       : PendingConnections::Stage::Request);
            });
            session->SetSessionSlots(&sessionSlots);
            session->SetMessageMemory(&messageMemory, &messageSpool);
            session->SetKeptListLedger(&keptLists);
            session->SetUdtRequestSources(udtRequestSources);
            // A dropped session is destroyed as soon as its thread is done.
            session->SetEndedHandler([state]() {
                if (const std::shared_ptr<Impl> impl = state.lock())
                    impl->PostReapRetiredSessions();
            });
            const bool authenticated =
                session->Start(socket, tlsIdentity, *settings.authentication, *settings.loginReport);
            session->SetLoginAbandoned(nullptr);
            session->SetLoginAccepted(nullptr);
            session->SetStartProgress(nullptr);
            // From its acceptance the connection is the session's: nothing shuts it down for a
            // newcomer.
            if (!authenticated || !connection.HasSucceeded())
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

    ServerMain::Impl::SessionPointer ServerMain::Impl::FindTransferOfHandshake(
        const Common::Channel::TributaryHandshake& handshake, const std::string& peerAddress)
    {
        // The session stays alive while it is held, outside the table's lock.
        const SessionPointer session = sessions.GetSession(Types::Identifiers::SessionID(handshake.GetSessionID()));
        try
        {
            // The handshake travels in clear: whoever saw it could send it again. Only the address the
            // session logged in from may join its transfer.
            if (peerAddress.empty() || peerAddress != session->GetRemoteAddress())
                Pal::Throw("Data connection from ", peerAddress.empty() ? std::string("an unknown address") : peerAddress,
                           " for a session of ", session->GetRemoteAddress(), " refused");
            session->GetTransfer().CheckTransferId(handshake);
        }
        catch (const std::exception& exception)
        {
            throw LiveSessionConnectionRefused(exception.what(), session);
        }
        return session;
    }

    void ServerMain::Impl::AcceptTcpDataConnection(std::unique_ptr<Pal::Network::Socket>& socket,
                                                   PendingConnections::Connection& connection)
    {
        Pal::CheckNotNull(socket, "socket");
        const Common::Channel::TributaryHandshake handshake = ReadTcpHandshake(*socket, connection);
        const SessionPointer session = FindTransferOfHandshake(handshake, socket->GetRemoteEndpoint().GetHost());
        // Its transfer's from here: nothing shuts it down for a newcomer.
        if (!connection.Succeed())
            Pal::Throw("Data connection from ", socket->GetRemoteEndpoint().GetHost(),
                       " let go before it joined its transfer");
        session->GetTransfer().AttachTcpDataChannel(handshake, std::move(socket), MakeTransferCompletion());
    }

    void ServerMain::Impl::AcceptUdtDataConnection(Pal::Network::UdtSocket& socket,
                                                   PendingConnections::Connection& connection)
    {
        ConfigureAcceptedUdtSocket(socket);
        const Common::Channel::TributaryHandshake handshake = ReadUdtHandshake(socket, connection);
        const SessionPointer session = FindTransferOfHandshake(handshake, socket.GetPeerHost());
        // Only now does the connection count against its address's and account's pace of requests: a
        // forger of the address completes the library's handshake, never this one.
        udtRequestSources->Proved(socket.GetPeerHost(), session->GetUserName(), std::chrono::steady_clock::now());
        // From here on the connection belongs to a live transfer of an authenticated session; the
        // transfer lets its data fill the buffers once the connection has claimed it, in the place
        // the transfer took when it was prepared.
        if (!connection.Succeed())
            Pal::Throw("UDT data connection from ", socket.GetPeerHost(), " let go before it joined its transfer");
        session->GetTransfer().AttachUdtDataChannel(handshake, std::move(socket), MakeTransferCompletion());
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
        // The transfer stops now, not when the session goes: a dropped user moves no more data.
        session->GetTransfer().Reset();
        // The session's thread may be waiting for this very serializer, so it is not waited for here.
        session->BeginClose();
        {
            std::lock_guard<std::mutex> lock(retiredMutex);
            retiredSessions.push_back(std::move(session));
        }
        ReapRetiredSessions();
    }

    void ServerMain::Impl::ReapRetiredSessions()
    {
        std::vector<SessionPointer> ended;
        {
            std::lock_guard<std::mutex> lock(retiredMutex);
            const auto firstEnded = std::partition(retiredSessions.begin(), retiredSessions.end(),
                                                   [](const SessionPointer& retired) { return !retired->HasEnded(); });
            ended.assign(std::make_move_iterator(firstEnded), std::make_move_iterator(retiredSessions.end()));
            retiredSessions.erase(firstEnded, retiredSessions.end());
        }
        // What their transfers held (the file lists of the last channel, its documents) is free only
        // once they are destroyed; it goes back to the system, not only to the heap, so that an idle
        // server holds no more than it needs. A pass over every thread's heap holds up those heaps,
        // so it is made only for sessions that held a large part of the request memory (many logins
        // that end at once leave little), and never in the serializer's turn.
        const bool heldLargeMemory = std::any_of(ended.begin(), ended.end(), [](const SessionPointer& session) {
            return session->HeldLargeMemory();
        });
        // Their threads are done: destroying them waits for nothing but the threads' last steps.
        ended.clear();
        if (heldLargeMemory)
            PostHeapRelease();
    }

    void ServerMain::Impl::PostHeapRelease()
    {
        // Ends that come while a pass is asked for and not begun share it.
        if (heapReleaseAsked.exchange(true))
            return;
        try
        {
            heapRelease.Post([this]() {
                heapReleaseAsked = false;
                Pal::ReleaseFreedHeapMemory();
            });
        }
        catch (const std::exception& exception)
        {
            heapReleaseAsked = false;
            PAL_LOG(Pal::Logging::Info, "Heap not given back: " << exception.what());
        }
    }

    void ServerMain::Impl::PostReapRetiredSessions()
    {
        const std::shared_ptr<Impl> self = shared_from_this();
        serializer.Post([self]() { self->ReapRetiredSessions(); });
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
            serializer.Drain();
        }
        catch (const std::exception& exception)
        {
            PAL_LOG(Pal::Logging::Error, "Server serializer unavailable while closing: " << exception.what());
        }
    }
}
