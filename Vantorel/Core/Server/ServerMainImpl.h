#pragma once

#include "Pal/Network/NetworkAdapter.h"
#include "Pal/Network/NetworkInitializer.h"
#include "Pal/Network/UdtPeerLedger.h"
#include "Pal/Network/UdtRequestSources.h"
#include "Pal/Network/WakeupEvent.h"
#include "Pal/TaskService/TaskService.h"
#include "Pal/Text/Utf8.h"
#include "Vantorel/Core/Common/Channel/ChannelType.h"
#include "Vantorel/Core/Common/Disk/DiskSegmentProcessor.h"
#include "Vantorel/Core/Common/Rpc/MessageMemoryBudget.h"
#include "Vantorel/Core/Common/Rpc/MessageSpool.h"
#include "Vantorel/Core/Common/Rpc/RequestSerializer.h"
#include "Vantorel/Core/Common/Rpc/RpcHandlerMap.h"
#include "Vantorel/Core/Paths.h"
#include "Vantorel/Core/Server/AddressStanding.h"
#include "Vantorel/Core/Server/AdministrationRequests.h"
#include "Vantorel/Core/Server/BrowseRequests.h"
#include "Vantorel/Core/Server/FileSystemRequests.h"
#include "Vantorel/Core/Server/HostCallbacks.h"
#include "Vantorel/Core/Server/KeptListLedger.h"
#include "Vantorel/Core/Server/LogRequests.h"
#include "Vantorel/Core/Server/LogLineAllowance.h"
#include "Vantorel/Core/Server/PendingConnections.h"
#include "Vantorel/Core/Server/ServerListeners.h"
#include "Vantorel/Core/Server/ServerMain.h"
#include "Vantorel/Core/Server/Session/ClientSession.h"
#include "Vantorel/Core/Server/Session/LoginThrottle.h"
#include "Vantorel/Core/Server/Session/ServerTlsIdentity.h"
#include "Vantorel/Core/Server/Session/SessionSlots.h"
#include "Vantorel/Core/Server/SessionTable.h"
#include "Vantorel/Core/Server/Shares.h"
#include "Vantorel/Core/Server/StatusRequests.h"
#include "Vantorel/Core/Server/TransferRequests.h"
#include "Vantorel/Core/Server/UdtConnectionBudget.h"

#include <atomic>
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Pal::Network
{
    class Socket;
    class UdtSocket;
}

namespace Vantorel::Core::Server
{
    // The state of a server and the work behind ServerMain's operations. Listener tasks and the
    // drops posted to the serializer hold their own reference, so the state lives until the last of
    // them ends. Request handlers reach it through the ServerMain.
    class ServerMain::Impl : public std::enable_shared_from_this<ServerMain::Impl>
    {
    public:
        using SessionPointer = std::shared_ptr<Session::ClientSession>;
        using SegmentProcessorMap = std::map<std::wstring, std::shared_ptr<Common::Disk::DiskSegmentProcessor>>;

        Impl() = default;
        ~Impl();

        Impl(const Impl&) = delete;
        Impl& operator=(const Impl&) = delete;

        // "The server is already open" / "The server is not currently open".
        void ThrowIfOpen() const;
        void ThrowIfNotOpen() const;

        // The configuration's QueryConfiguration, its answer dropped.
        void QueryConfiguration();
        // The interfaces of the configuration (or every adapter), logged with their ports.
        void UpdateInterfaceList();
        // The configuration's session limits, logged, for the logins of the next run.
        void UpdateSessionLimits();
        // Sizes the requests' memory budget from the configuration, or from the memory the server
        // may use.
        void UpdateMessageMemory();

        // Marks the run as open and running, with a new run promise.
        void BeginRun();
        // Binds every listening socket first (the control ports of every interface, then the TCP data
        // ports, then the UDT data ports), so that a port that cannot be bound fails the call before
        // any listener runs; then runs each listener as a task of its own.
        void StartListeners();
        // Ends a run whose listeners could not all start, without a report: the server is closed.
        void AbandonRun();
        // Ends the run (ServerMain::Close).
        void Close();

        // The UDT data port of an interface address: allotted in order of first use for the life of
        // the server, counting up from the first UDT data port of the configuration.
        std::int32_t AllocateUdtDataPort(const std::string& address);
        // The same for a port of the session table's allotment, which counts from its own first port.
        std::int32_t UdtDataPortOfAllotted(std::int32_t allottedPort) const;

        // A session for an accepted control connection, made and started (TLS, first request) on the
        // connection's own pending task, and kept when it authenticated.
        void CreateSession(std::unique_ptr<Pal::Network::Socket>& socket,
                           const std::optional<Common::Channel::ChannelType>& preferredChannelType,
                           PendingConnections::Connection& connection);

        // Data connections, on their own pending task: the handshake, read by the connection's
        // deadline, names the session and its transfer, which takes the connection over. Failures
        // throw; the task logs them and closes the connection.
        void AcceptTcpDataConnection(std::unique_ptr<Pal::Network::Socket>& socket,
                                     PendingConnections::Connection& connection);
        void AcceptUdtDataConnection(Pal::Network::UdtSocket& socket, PendingConnections::Connection& connection);
        // The session named by a data connection's handshake, once the connection came from the
        // session's own address and the handshake names its prepared, unclaimed transfer; throws
        // otherwise ("Session not found: ", "Open data channel invalid transfer identifier: ").
        SessionPointer FindTransferOfHandshake(const Common::Channel::TributaryHandshake& handshake,
                                               const std::string& peerAddress);
        // Writes the user report of a transfer the server received; failures are logged.
        ServerTransfer::CompletionCallback MakeTransferCompletion();

        // Removes the session, reports "login done" for it (unless its client is of type 3) and ends
        // it. Runs on the serializer; a session that is gone already is no failure.
        void DropSessionNow(const Types::Identifiers::SessionID& sessionId);
        // Posts DropSessionNow to the serializer without waiting.
        void PostDropSession(const Types::Identifiers::SessionID& sessionId);
        // Posts the drop of every session whose user is blocked under the accounts.
        void DropBlockedSessions(const std::vector<Common::User::UserAccountData>& accounts);

        // What the requesting session knows of itself: the version its client stated and the user
        // name it logged in with. "Session not found: " when it is gone.
        Types::SoftwareVersion GetClientVersion(const Common::Rpc::RequestContext& context);
        std::string GetSessionUserName(const Common::Rpc::RequestContext& context);

        // --- state, in the order the server relies on for destruction ---

        // The network layer stays up while the server exists.
        Pal::Network::NetworkInitializer network;
        // The five callbacks, the server's bandwidth limits and the transfer report switch.
        HostCallbacks callbacks;
        Shares shares{callbacks};
        std::atomic<bool> running{false};
        // What the requests in flight of every session of this server may cost in memory; before the
        // sessions, which charge it.
        Common::Rpc::MessageMemoryBudget messageMemory;
        // Where large requests wait until they are whole: the machine-wide data folder, which only the
        // server writes. One account's requests may take one message's limit of it, all together four,
        // and the disk keeps SpoolKeepsFree for everything else.
        static constexpr std::uint64_t SpoolKeepsFree = std::uint64_t{256} * 1024 * 1024;
        Common::Rpc::MessageSpool messageSpool{Pal::ToUtf8(Paths::GetProductDataFolder()), Common::Rpc::MessageLimit,
                                               4 * Common::Rpc::MessageLimit, SpoolKeepsFree};
        // What the sessions' prepared and running transfers keep of their file lists, apart from the
        // requests in flight: a 1 / KeptListsPartOfRequestMemory part of their memory. Before the
        // sessions, whose lists it charges (thread-safe itself).
        static constexpr std::size_t KeptListsPartOfRequestMemory = 2;
        KeptListLedger keptLists{0};
        std::vector<std::future<void>> listenerTasks;
        bool open = false;
        SessionTable<Session::ClientSession> sessions;
        std::vector<Pal::Network::NetworkAdapter> interfaces;
        std::atomic<std::int32_t> firstUdtDataPort{0};
        // The places of the UDT transfers prepared or running, per account and in total (thread-safe
        // itself; its tickets may outlive it).
        UdtConnectionBudget udtBudget;
        // The addresses the UDT data ports take connection requests from: sessions' with a UDT
        // transfer prepared and not yet connected (thread-safe itself).
        std::shared_ptr<Pal::Network::UdtRequestSources> udtRequestSources =
            std::make_shared<Pal::Network::UdtRequestSources>(Pal::Network::ProcessUdtPeerLedger());
        Session::ServerTlsIdentity tlsIdentity;
        SegmentProcessorMap simulatedSegmentProcessors;
        SegmentProcessorMap realSegmentProcessors;
        // Sessions that were dropped while their thread may still wait for the serializer: they are
        // ended off the serializer, by a later drop once their thread is done or by Close.
        std::mutex retiredMutex;
        std::vector<SessionPointer> retiredSessions;
        std::promise<void> runPromise;
        Common::Rpc::RpcHandlerMap handlers;
        AdministrationRequests administration{
            callbacks, shares,
            [this](const std::vector<Common::User::UserAccountData>& accounts) { DropBlockedSessions(accounts); }};
        DiskSegmentProcessors segmentProcessors{callbacks, simulatedSegmentProcessors, realSegmentProcessors};
        TransferRequests transfers{callbacks, sessions, segmentProcessors, udtBudget};
        StatusRequests status{callbacks, sessions};
        BrowseRequests browse{shares,
                              [this](const Types::Identifiers::SessionID& sessionId, std::size_t cost,
                                     std::string& reason) { return sessions.ChargeRequestMemory(sessionId, cost, reason); }};
        FileSystemRequests fileSystem{
            callbacks, [this](const Types::Identifiers::SessionID& sessionId, std::size_t cost, std::string& reason) {
                return sessions.ChargeRequestMemory(sessionId, cost, reason);
            }};
        LogRequests logs{callbacks};
        // Gives the heap back once sessions that held much of it have ended (PostHeapRelease), off
        // the serializer's turn, which everyone waits for. Before the serializer, whose reaps post to
        // it, so that it outlives them.
        std::atomic<bool> heapReleaseAsked{false};
        Pal::TaskService heapRelease{1, "ServerMain heap release"};
        // Runs every request handler and every drop, one at a time, in turns that go round the accounts.
        Common::Rpc::RequestSerializer serializer{"ServerMain serializer"};
        // Set by Close: the TCP accept loops end at once.
        Pal::Network::WakeupEvent acceptWakeup;
        Session::LoginThrottle loginThrottle;
        // Data connections that fail before they join their transfer, which anyone who reaches the
        // data ports can cause: at most a line a second on average, so that a flood of them cannot
        // rotate the log's history away.
        // Those among them whose handshake named a live session (a replay, a hijack attempt) are
        // charged to that session's own allowance instead, so that neither random handshakes nor an
        // account naming its own session again and again can hide an attempt on another's.
        LogLineAllowance dataFailureLines{60, std::chrono::minutes(1)};
        // Counts the live sessions against the configuration's limits; logins take their slots here.
        Session::SessionSlots sessionSlots;
        // What each source address wasted of the pending connections' places, shared by all of them.
        std::shared_ptr<AddressStanding> addressStanding = std::make_shared<AddressStanding>();
        // Last, so that their tasks, which use the state above, end first. The connections from the
        // server's own machine have places of their own, which no other address can take.
        PendingConnections pendingControl{SilentConnectionLimit,
                                          PendingConnectionLimit,
                                          PendingConnectionsPerAddressLimit,
                                          ControlLoginTimeLimit,
                                          addressStanding,
                                          FirstMessage::TlsHandshakeRecord()};
        PendingConnections pendingData{SilentConnectionLimit,
                                       PendingConnectionLimit,
                                       PendingConnectionsPerAddressLimit,
                                       DataHandshakeTimeLimit,
                                       addressStanding,
                                       FirstMessage::DataHandshake()};
        PendingConnections pendingOwnControl{PendingConnectionsOfServerMachineLimit,
                                             PendingConnectionsOfServerMachineLimit,
                                             PendingConnectionsOfServerMachineLimit,
                                             ControlLoginTimeLimit,
                                             addressStanding,
                                             FirstMessage::TlsHandshakeRecord()};
        PendingConnections pendingOwnData{PendingConnectionsOfServerMachineLimit,
                                          PendingConnectionsOfServerMachineLimit,
                                          PendingConnectionsOfServerMachineLimit,
                                          DataHandshakeTimeLimit,
                                          addressStanding,
                                          FirstMessage::DataHandshake()};

    private:
        void RunControlListener(std::unique_ptr<Pal::Network::Socket> listening);
        void RunTcpDataListener(std::unique_ptr<Pal::Network::Socket> listening);
        // The address is the interface's the listener is bound to.
        void RunUdtDataListener(Pal::Network::UdtSocket listening, const Pal::Network::NetworkAdapter& networkInterface);
        void AcceptControlConnection(Pal::Network::Socket& listening);
        void AcceptTcpDataSocket(Pal::Network::Socket& listening);
        void AcceptUdtDataSocket(Pal::Network::UdtSocket&& accepted, const std::string& localAddress);
        void LogDataAcceptFailure(const PendingConnections::Connection& connection, const std::exception& exception);
        // The places of the server's own machine when the connection comes from the address it
        // reached, the others' otherwise.
        PendingConnections& PendingControlOf(const std::string& source, const std::string& local);
        PendingConnections& PendingDataOf(const std::string& source, const std::string& local);
        // Ends the listener tasks and the pending connections, and wakes every waiting login.
        void StopListeners();
        // Resets the session's transfer at once and ends its loop; the session is destroyed once its
        // thread has ended (ReapRetiredSessions).
        void RetireSession(SessionPointer session);
        // Destroys the retired sessions whose thread has ended; on the serializer.
        void ReapRetiredSessions();
        void PostReapRetiredSessions();
        // Asks heapRelease for a pass that gives the freed heap back, unless one is asked already.
        void PostHeapRelease();
        // Ends the retired sessions, waiting for their threads.
        void EndRetiredSessions();
        // Waits until the serializer has run everything posted so far.
        void DrainSerializer();
    };
}
