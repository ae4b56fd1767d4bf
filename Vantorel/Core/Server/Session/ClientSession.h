#pragma once

#include "Pal/Time/DateTime.h"
#include "Vantorel/Core/Common/Channel/ChannelType.h"
#include "Vantorel/Core/Common/Channel/OverallStatus.h"
#include "Vantorel/Core/Common/Rpc/MessageMemoryBudget.h"
#include "Vantorel/Core/Common/Rpc/RpcSession.h"
#include "Vantorel/Core/Server/KeptListLedger.h"
#include "Vantorel/Core/Server/LogLineAllowance.h"
#include "Vantorel/Core/Server/ServerTransfer.h"
#include "Vantorel/Core/Server/Session/SessionSlots.h"
#include "Vantorel/Core/Types/Transfer/TransferStatus.h"
#include "Vantorel/Core/Server/SessionTable.h"
#include "Vantorel/Core/Types/IO/AbsoluteFileInformation.h"
#include "Vantorel/Core/Types/IO/DiskStatus.h"
#include "Vantorel/Core/Types/IO/PackedFileList.h"
#include "Vantorel/Core/Types/Identifiers/IDType.h"
#include "Vantorel/Core/Types/Network/ClientType.h"
#include "Vantorel/Core/Types/Network/UploadDownloadLimits.h"
#include "Vantorel/Core/Types/SoftwareVersion.h"
#include "Vantorel/Core/Types/Transfer/PendingJobsSnapshot.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Pal::Network
{
    class Socket;
    class SslStream;
}

namespace tinyxml2
{
    class XMLElement;
}

namespace Vantorel::Core::Server::Session
{
    class IInitialAuthenticationCallbacksForRpc;
    class IUserReportLoggingForRpc;
    class LoginThrottle;
    class ServerTlsIdentity;

    // One accepted control connection of the server. Start wraps the connection in TLS and answers
    // its first request, which must be "authentication" or "verifySession"; once authenticated, the
    // session serves the connection's requests on a thread of its own (StartReading) until the
    // client closes it, the connection fails or the owner closes the session. Requests go to the
    // server's request processor; when the loop ends by itself the session asks the server to drop it.
    //
    // The server owns the session (its session table) and destroys it from the serializer, the
    // accepting listener or the closing thread, never from the session's own thread.
    class ClientSession
    {
    public:
        using FileList = std::vector<Types::IO::AbsoluteFileInformationWithResumeOffset>;
        using Snapshots = std::vector<Types::Transfer::PendingJobsSnapshot>;
        using DiskStatusList = std::vector<Types::IO::DiskStatus>;

        ClientSession(const Types::Identifiers::ServerApplicationID& serverId,
                      Common::Rpc::ForwardToProcessRequest requestProcessor,
                      SessionClosedFunction onClosed,
                      std::int32_t udpPort,
                      const Types::Network::UploadDownloadLimits& serverLimits,
                      const std::optional<Common::Channel::ChannelType>& preferredChannelType);
        // Closes a running session and waits for its thread.
        ~ClientSession();

        ClientSession(const ClientSession&) = delete;
        ClientSession& operator=(const ClientSession&) = delete;

        // The TLS handshake on the accepted socket (the stream takes it over), then the first request.
        // True when the client authenticated: the session is ready for StartReading. False when the
        // connection was answered and is over ("verifySession", a refused login, any other first
        // request, which is answered "Invalid request while trying to connect to server."). Failures
        // of the handshake and of reading the first request throw; nothing is answered then.
        bool Start(std::unique_ptr<Pal::Network::Socket>& socket, const ServerTlsIdentity& tls,
                   IInitialAuthenticationCallbacksForRpc& authentication, IUserReportLoggingForRpc& loginReport);

        // Before Start: the throttle that the login waits on and reports to; none by default.
        void SetLoginThrottle(LoginThrottle* throttle) { loginThrottle_ = throttle; }
        // Before Start: tells a login waiting for its turn that the server has let the connection go.
        void SetLoginAbandoned(std::function<bool()> abandoned) { loginAbandoned_ = std::move(abandoned); }
        // Before Start: called (on Start's thread) once the login is accepted, before it is answered;
        // false when the server let the connection go meanwhile, and the login ends unanswered.
        // None by default.
        void SetLoginAccepted(std::function<bool()> accepted) { loginAccepted_ = std::move(accepted); }
        // How far a connection has come in Start.
        enum class StartStep
        {
            Secured,    // its TLS handshake is done
            RequestRead // its first request is read whole
        };
        // Before Start: told of each step as the connection makes it (on Start's thread); none by
        // default.
        void SetStartProgress(std::function<void(StartStep)> progress) { startProgress_ = std::move(progress); }
        // Before Start: the slots a login must take one of; none (no limit) by default. The session
        // holds its slot until its connection is over: its loop ends, it is closed or destroyed.
        void SetSessionSlots(SessionSlots* sessionSlots) { sessionSlots_ = sessionSlots; }
        // Before Start: the server's budget that the session's large requests are charged to, for its
        // user; none by default (the session reads them uncharged).
        void SetMessageMemory(Common::Rpc::MessageMemoryBudget* budget, Common::Rpc::MessageSpool* spool = nullptr)
        {
            messageMemory_ = budget;
            messageSpool_ = spool;
        }
        // Where the lists that its transfers keep are charged; none keeps its lists uncharged.
        void SetKeptListLedger(KeptListLedger* ledger) { keptLists_ = ledger; }
        // The addresses the server's UDT data ports take connection requests from; before Start.
        void SetUdtRequestSources(std::shared_ptr<Pal::Network::UdtRequestSources> sources)
        {
            udtRequestSources_ = std::move(sources);
        }
        // For a UDT transfer being prepared: the session's address may ask the UDT data port for a
        // connection while the place lives. Throws AnsweredRefusal, with the reason, when the port
        // cannot take the address; none when the server's ports take requests from anyone.
        std::optional<Pal::Network::UdtRequestSources::Grant> AllowUdtRequests();
        // Before StartReading: called on the session thread as its very last step, however the loop
        // ended, so that an owner who dropped the session learns that it may now destroy it. It must
        // not wait for anything the owner may hold.
        void SetEndedHandler(std::function<void()> handler) { onEnded_ = std::move(handler); }

        // Starts the session thread of an authenticated session, once. The server calls it after it
        // has put the session into its table, so that the session's first request, and its end,
        // always find it there.
        void StartReading();

        // Ends the session's loop and closes the connection, which wakes a blocked read, without
        // waiting for the thread: for callers that the thread may itself be waiting for. A session
        // ended this way does not ask to be dropped.
        void BeginClose();
        // BeginClose, then waits for the session thread.
        void Close();
        // Waits for the session thread; a failure to join is logged and the thread left as it is.
        void Stop();
        // Whether the session thread has finished its work (or never ran), so that waiting for it
        // cannot block.
        bool HasEnded() const;
        bool IsRunning() const { return running_; }

        const Types::Identifiers::ServerApplicationID& GetServerId() const { return serverId_; }
        const Types::Identifiers::SessionID& GetSessionId() const { return sessionId_; }
        const std::optional<Types::Identifiers::ConnectionID>& GetConnectionId() const { return connectionId_; }
        const Pal::DateTime& GetConnectionTime() const { return connectionTime_; }
        const std::string& GetUserName() const { return userName_; }
        const Types::SoftwareVersion& GetClientVersion() const { return clientVersion_; }
        Types::Network::ClientType GetClientType() const { return clientType_; }
        bool IsAdministrator() const { return isAdministrator_; }
        bool IsReadOnly() const { return isReadOnly_; }
        // Address ":" port of the server's end (the listener's address and port) and of the client's.
        const std::string& GetLocalEndpoint() const { return localEndpoint_; }
        const std::string& GetRemoteEndpoint() const { return remoteEndpoint_; }
        // The client's address alone: the session's data connections must come from it.
        const std::string& GetRemoteAddress() const { return remoteAddress_; }
        // A client on the server's own machine reaches an interface's address from that same
        // address (from 127.0.0.1 to 127.0.0.1 over loopback).
        bool IsFromServerMachine() const { return !remoteAddress_.empty() && remoteAddress_ == localAddress_; }
        // Log lines for data connections refused although they named this session (from another
        // address, or for a transfer it does not have): its own, so that nobody's refusals hide
        // an attempt on it; any thread.
        LogLineAllowance& RefusedDataConnectionLines() { return refusedDataConnectionLines_; }
        std::int32_t GetUdpPort() const { return udpPort_; }
        const Types::Network::UploadDownloadLimits& GetServerLimits() const { return serverLimits_; }
        const std::optional<Common::Channel::ChannelType>& GetPreferredChannelType() const
        {
            return preferredChannelType_;
        }

        // The session as a status request shows it, with the disks given. The session reports no
        // transfer status while it has no data channel.
        Common::Channel::OverallStatus GetOverallStatus(DiskStatusList diskStatusList,
                                                        const std::optional<std::int32_t>& mountPointsVersion) const;

        // The files that the next "downloadPart2" sends, replacing earlier ones; taking them leaves
        // none. Kept packed: they wait between two requests, and the first one's documents are freed
        // around them.
        // The memory they hold stays charged to the session's account until they are taken or replaced.
        void SetPendingDownload(Types::IO::PackedFileList files, KeptList kept = {})
        {
            pendingDownload_ = std::move(files);
            pendingDownloadList_ = std::move(kept);
        }
        Types::IO::PackedFileList TakePendingDownload()
        {
            pendingDownloadList_.Release();
            return std::exchange(pendingDownload_, {});
        }
        // On the session's thread, while its request is handled: charges a list the request leaves kept
        // for the session to its account in the ledger of kept lists, judged net of the session's
        // transfer, which the request's would replace (KeptListLedger::Keep). Empty, with the reason,
        // when the ledger does not allow it; an empty charge without a ledger.
        std::optional<KeptList> KeepList(std::size_t cost, std::string& reason);
        // The same, for what the request's handler builds, up to cost in all (RpcSession::
        // ChargeRequestMemory): false, with the reason, when there is no room in time; true without
        // that budget.
        bool ChargeRequestMemory(std::size_t cost, std::string& reason);
        // The same, for the answer, before the handler commits what it reports
        // (RpcSession::ReserveAnswerMemory).
        bool ReserveAnswerMemory(std::size_t answerBytes, std::string& reason);
        // Whether its requests ever held a large part of the request memory at once
        // (RpcSession::HeldLargeMemory). Once the session thread has ended.
        bool HeldLargeMemory() const { return rpc_ && rpc_->HeldLargeMemory(); }

        // The client's queued jobs as it last told them.
        void SetClientJobs(Snapshots snapshots) { clientJobs_ = std::move(snapshots); }
        const Snapshots& GetClientJobs() const { return clientJobs_; }

        // The session's transfer: prepared by "upload" and "downloadPart2", joined by data connections.
        ServerTransfer& GetTransfer() { return transfer_; }
        // Takes the prepared record over, ending the transfer the session had; its channel is handed
        // back for the caller to close once it holds no lock.
        ServerTransfer::RetiredChannel AttachTransfer(std::unique_ptr<PendingTransferRecord> record)
        {
            return transfer_.Prepare(userName_, remoteEndpoint_, std::move(record));
        }
        // Ends the prepared transfer that no data connection has claimed; its record is handed back.
        std::unique_ptr<PendingTransferRecord> TakeUnclaimedTransfer() { return transfer_.TakeUnclaimed(); }
        ServerTransfer::RetiredChannel CancelTransfer(const Types::Identifiers::TransferID& transferId)
        {
            return transfer_.CancelIfTransfer(transferId);
        }
        void SetDynamicBandwidth(const Types::Network::OptionalBandwidth& limit) { transfer_.SetBandwidthLimit(limit); }
        void SetClientTransferStatus(const Types::Transfer::TransferStatus& status) { transfer_.SetTransferStatus(status); }
        FileList GetTransferredFiles(std::int32_t count) const { return transfer_.GetFirstFiles(count); }
        std::optional<ServerTransfer::DownloadOutcome> ConfirmDownload(const Types::Identifiers::TransferID& transferId,
                                                                       std::int32_t count)
        {
            return transfer_.ConfirmDownload(transferId, count);
        }

    private:
        bool AnswerFirstRequest(IInitialAuthenticationCallbacksForRpc& authentication,
                                IUserReportLoggingForRpc& loginReport);
        void AnswerVerifySession(const tinyxml2::XMLElement* methodElement,
                                 IInitialAuthenticationCallbacksForRpc& authentication);
        bool AnswerAuthentication(const tinyxml2::XMLElement* methodElement,
                                  IInitialAuthenticationCallbacksForRpc& authentication,
                                  IUserReportLoggingForRpc& loginReport);
        // As the reader names the session's next request: drops the lists that request will replace.
        void LetGoOfWhatTheRequestReplaces(const std::string& methodName);
        void Run();
        void CloseStream();
        void InterruptStream();
        void ReleaseSlot();

        Types::Identifiers::ServerApplicationID serverId_;
        Types::Identifiers::SessionID sessionId_;
        std::optional<Types::Identifiers::ConnectionID> connectionId_;
        Pal::DateTime connectionTime_;
        std::string userName_;
        Types::SoftwareVersion clientVersion_;
        Types::Network::ClientType clientType_ = Types::Network::ClientType::Unattended;
        bool isAdministrator_ = false;
        bool isReadOnly_ = false;
        std::unique_ptr<Pal::Network::SslStream> stream_;
        std::unique_ptr<Common::Rpc::RpcSession> rpc_;
        std::string localEndpoint_;
        std::string remoteEndpoint_;
        std::string remoteAddress_;
        std::string localAddress_;
        Common::Rpc::ForwardToProcessRequest requestProcessor_;
        SessionClosedFunction onClosed_;
        std::function<void()> onEnded_;
        LoginThrottle* loginThrottle_ = nullptr;
        std::function<bool()> loginAbandoned_;
        std::function<bool()> loginAccepted_;
        std::function<void(StartStep)> startProgress_;
        SessionSlots* sessionSlots_ = nullptr;
        Common::Rpc::MessageMemoryBudget* messageMemory_ = nullptr;
        Common::Rpc::MessageSpool* messageSpool_ = nullptr;
        KeptListLedger* keptLists_ = nullptr;
        std::shared_ptr<Pal::Network::UdtRequestSources> udtRequestSources_;
        // Only on the session's thread: by its requests' handlers and as its reader names a request.
        Types::IO::PackedFileList pendingDownload_;
        KeptList pendingDownloadList_;
        Snapshots clientJobs_;
        std::thread thread_;
        std::int32_t udpPort_;
        Types::Network::UploadDownloadLimits serverLimits_;
        std::optional<Common::Channel::ChannelType> preferredChannelType_;
        std::atomic<bool> running_{false};
        std::atomic<bool> closing_{false};
        std::atomic<bool> ended_{false};
        std::mutex closeMutex_; // BeginClose from the serializer and the closing thread; slot_
        // Guarded by its own lock. A few a minute: the first tries on a session each minute are written.
        LogLineAllowance refusedDataConnectionLines_{10, std::chrono::minutes(1)};
        SessionSlots::Slot slot_;
        // Last: its channel ends before the rest of the session goes.
        ServerTransfer transfer_;
    };
}
