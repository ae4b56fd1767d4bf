#pragma once

#include "Pal/ArgumentChecks.h"
#include "Pal/RuntimeException.h"
#include "Vantorel/Core/Common/Channel/OverallStatus.h"
#include "Vantorel/Core/Common/Rpc/RpcSession.h"
#include "Vantorel/Core/Server/Session/IUserReportLoggingForRpc.h"
#include "Vantorel/Core/Server/UdpPortAllotment.h"
#include "Vantorel/Core/Types/IO/AbsoluteFileInformation.h"
#include "Vantorel/Core/Types/IO/DiskStatus.h"
#include "Vantorel/Core/Types/IO/PackedFileList.h"
#include "Vantorel/Core/Types/Identifiers/IDType.h"
#include "Vantorel/Core/Types/Network/BandwidthBitsPerSecond.h"
#include "Vantorel/Core/Types/Network/ClientType.h"
#include "Vantorel/Core/Types/Transfer/PendingJobsSnapshot.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace Vantorel::Core::Server
{
    namespace Session
    {
        class IInitialAuthenticationCallbacksForRpc;
    }

    // Called by a session when its read loop has ended, so that the server drops it.
    using SessionClosedFunction = std::function<void(const Types::Identifiers::SessionID& sessionId)>;

    // What every new session is given: how it reaches the server, the server's identifier, the UDP
    // data port of the interface its client reached, and the server's two session-facing interfaces.
    struct NewSessionSettings
    {
        Common::Rpc::ForwardToProcessRequest requestProcessor;
        SessionClosedFunction sessionClosed;
        Types::Identifiers::ServerApplicationID serverId;
        std::int32_t udpPort = 0;
        Session::IInitialAuthenticationCallbacksForRpc* authentication = nullptr;
        Session::IUserReportLoggingForRpc* loginReport = nullptr;
    };

    // The server's sessions, one per authenticated control connection, keyed by session identifier
    // in identifier order; and what every new session is given. Control listeners add sessions,
    // request handlers on the serializer read and change them, data listeners look them up and the
    // server's close empties the table, all at the same time: every operation on a session made
    // through the table runs under the table's mutex. An absent identifier fails with "Session not
    // found: " followed by the identifier.
    //
    // Sessions are destroyed outside the mutex (a session's destruction waits for its thread, which
    // may itself be waiting for the table), and a session handed out by GetSession stays alive while
    // its holder keeps it.
    //
    // SessionType provides GetSessionId, GetUserName, GetClientType, IsAdministrator and
    // GetRemoteEndpoint, and for the operations of the same names SetDynamicBandwidth,
    // CancelTransfer, TakeUnclaimedTransfer, SetPendingDownload, TakePendingDownload, KeepList,
    // ChargeRequestMemory, SetClientTransferStatus, SetClientJobs, GetOverallStatus (disk status list,
    // mount points version), GetTransferredFiles and AttachTransfer.
    template <typename SessionType>
    class SessionTable
    {
    public:
        using SessionID = Types::Identifiers::SessionID;
        using SessionPointer = std::shared_ptr<SessionType>;
        using FileList = std::vector<Types::IO::AbsoluteFileInformationWithResumeOffset>;
        using Snapshots = std::vector<Types::Transfer::PendingJobsSnapshot>;
        using DiskStatusList = std::vector<Types::IO::DiskStatus>;

        SessionTable() = default;
        ~SessionTable() { Clear(); }
        SessionTable(const SessionTable&) = delete;
        SessionTable& operator=(const SessionTable&) = delete;

        // Installs the functions and interfaces that every session made from now on receives.
        void SetSessionCallbacks(Common::Rpc::ForwardToProcessRequest requestProcessor,
                                 SessionClosedFunction sessionClosed,
                                 Session::IInitialAuthenticationCallbacksForRpc* authentication,
                                 Session::IUserReportLoggingForRpc* loginReport)
        {
            std::lock_guard<std::mutex> lock(mutex_);
            requestProcessor_ = std::move(requestProcessor);
            sessionClosed_ = std::move(sessionClosed);
            authentication_ = authentication;
            loginReport_ = loginReport;
        }

        // The identifier that every session made from now on carries.
        void SetServerIdentifier(const Types::Identifiers::ServerApplicationID& serverId)
        {
            std::lock_guard<std::mutex> lock(mutex_);
            serverId_ = serverId;
        }

        Types::Identifiers::ServerApplicationID GetServerIdentifier() const
        {
            std::lock_guard<std::mutex> lock(mutex_);
            return serverId_;
        }

        // The UDT data port of an interface address (UdpPortAllotment).
        std::int32_t AllocateUdpPort(const std::string& key) { return udpPorts_.Allocate(key); }

        // A new session of a control connection accepted on the interface with the local host text.
        // makeAndStart receives the NewSessionSettings (with the UDP port of that interface), makes the
        // session and starts it; it returns the session when it authenticated, or null when the
        // connection was answered and must be discarded. A started session is inserted under its
        // identifier; when the identifier is already taken it is destroyed. Returns whether a session
        // was inserted. Failures of makeAndStart pass through.
        template <typename MakeAndStart>
        bool CreateSession(const std::string& localHost, MakeAndStart&& makeAndStart)
        {
            NewSessionSettings settings;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                settings.requestProcessor = requestProcessor_;
                settings.sessionClosed = sessionClosed_;
                settings.serverId = serverId_;
                settings.authentication = authentication_;
                settings.loginReport = loginReport_;
            }
            settings.udpPort = AllocateUdpPort(localHost);

            SessionPointer session(makeAndStart(std::as_const(settings)));
            if (!session)
                return false;
            const SessionID sessionId = session->GetSessionId();
            std::unique_lock<std::mutex> lock(mutex_);
            if (!sessions_.emplace(sessionId, session).second)
            {
                lock.unlock();
                return false; // the duplicate goes with the last reference, outside the mutex
            }
            return true;
        }

        // Removes the session, reports "login done" for it unless its client type is 3, and hands it
        // back; the caller's last reference destroys it.
        SessionPointer DropSession(const SessionID& sessionId)
        {
            SessionPointer session;
            Session::IUserReportLoggingForRpc* loginReport = nullptr;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                const auto found = FindEntry(sessionId);
                session = std::move(found->second);
                sessions_.erase(found);
                loginReport = loginReport_;
            }
            if (loginReport != nullptr && session->GetClientType() != Types::Network::ClientType::Administrative)
                loginReport->LogLoginDone(session->GetUserName(), sessionId, session->GetRemoteEndpoint());
            return session;
        }

        // Destroys every session.
        void Clear()
        {
            std::map<SessionID, SessionPointer> sessions;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                sessions.swap(sessions_);
            }
        }

        // The identifiers, in table order, of the sessions whose user name satisfies the predicate.
        std::vector<SessionID> CollectSessions(const std::function<bool(const std::string& userName)>& predicate) const
        {
            std::lock_guard<std::mutex> lock(mutex_);
            std::vector<SessionID> identifiers;
            for (const auto& entry : sessions_)
            {
                if (predicate(entry.second->GetUserName()))
                    identifiers.push_back(entry.first);
            }
            return identifiers;
        }

        bool ContainsSession(const SessionID& sessionId) const
        {
            std::lock_guard<std::mutex> lock(mutex_);
            return sessions_.count(sessionId) != 0;
        }

        void CheckSessionExists(const SessionID& sessionId) const
        {
            std::lock_guard<std::mutex> lock(mutex_);
            FindEntry(sessionId);
        }

        SessionPointer GetSession(const SessionID& sessionId) const
        {
            std::lock_guard<std::mutex> lock(mutex_);
            return FindEntry(sessionId)->second;
        }

        std::size_t Size() const
        {
            std::lock_guard<std::mutex> lock(mutex_);
            return sessions_.size();
        }

        // Runs the operation on the session under the mutex and returns its result.
        template <typename Operation>
        decltype(auto) WithSession(const SessionID& sessionId, Operation&& operation)
        {
            std::lock_guard<std::mutex> lock(mutex_);
            SessionType& session = *FindEntry(sessionId)->second;
            return std::forward<Operation>(operation)(session);
        }

        // The same for an operation that ends the session's transfer: what it hands back (the data
        // channel it retired) goes only after the mutex is released, since closing a channel waits
        // for its thread, which may be inside the host's report and the host may ask about sessions.
        template <typename Operation>
        void WithSessionThenRelease(const SessionID& sessionId, Operation&& operation)
        {
            using Retired = decltype(operation(std::declval<SessionType&>()));
            if constexpr (std::is_void_v<Retired>)
            {
                WithSession(sessionId, std::forward<Operation>(operation));
            }
            else
            {
                Retired retired = WithSession(sessionId, std::forward<Operation>(operation));
                static_cast<void>(retired);
            }
        }

        // The session's current data channel, when it has one, applies the limit.
        void SetDynamicBandwidth(const SessionID& sessionId, const Types::Network::OptionalBandwidth& limit)
        {
            WithSession(sessionId, [&](SessionType& session) { session.SetDynamicBandwidth(limit); });
        }

        // Cancels the session's transfer when it is the one named; otherwise nothing happens.
        void CancelTransfer(const SessionID& sessionId, const Types::Identifiers::TransferID& transferId)
        {
            WithSessionThenRelease(sessionId, [&](SessionType& session) { return session.CancelTransfer(transferId); });
        }

        // Ends the session's prepared transfer that no data connection has claimed, which the transfer
        // being prepared would replace; what it held goes after the mutex is released.
        void DropUnclaimedTransfer(const SessionID& sessionId)
        {
            auto dropped = WithSession(sessionId, [](SessionType& session) { return session.TakeUnclaimedTransfer(); });
            dropped.reset();
        }

        // The files of the session's next download, replacing earlier ones. Packed and unpacked by the
        // caller, outside the table's lock.
        void SetPendingDownload(const SessionID& sessionId, Types::IO::PackedFileList files)
        {
            WithSession(sessionId, [&](SessionType& session) { session.SetPendingDownload(std::move(files)); });
        }
        // The same with the charge of the memory they hold, kept with them.
        template <typename Memory>
        void SetPendingDownload(const SessionID& sessionId, Types::IO::PackedFileList files, Memory memory)
        {
            WithSession(sessionId, [&](SessionType& session) {
                session.SetPendingDownload(std::move(files), std::move(memory));
            });
        }

        // Charges a list the session's request being handled leaves kept for it (KeepList):
        // empty, with the reason, when there is no room for it.
        auto KeepList(const SessionID& sessionId, std::size_t cost, std::string& reason)
        {
            return WithSession(sessionId,
                               [&](SessionType& session) { return session.KeepList(cost, reason); });
        }

        // Charges what the handler of the session's request builds, up to cost in all
        // (ChargeRequestMemory): false, with the reason, when there is no room for it. Only on the
        // session's own thread, which runs its handlers: the session outlives the call, since whoever
        // destroys it joins that thread first. The charge may wait for room, so it is not made under
        // the mutex; and no reference to the session is taken, whose release here could destroy the
        // session on its own thread while that thread still runs in it.
        bool ChargeRequestMemory(const SessionID& sessionId, std::size_t cost, std::string& reason)
        {
            SessionType* const session = WithSession(sessionId, [](SessionType& found) { return &found; });
            return session->ChargeRequestMemory(cost, reason);
        }
        // Charges the answer of the session's request being handled (ReserveAnswerMemory) before the
        // handler commits what the answer reports: false, with the reason, when there is no room.
        // Only on the session's own thread, as ChargeRequestMemory.
        bool ReserveAnswerMemory(const SessionID& sessionId, std::size_t answerBytes, std::string& reason)
        {
            SessionType* const session = WithSession(sessionId, [](SessionType& found) { return &found; });
            return session->ReserveAnswerMemory(answerBytes, reason);
        }

        // Moves the files of the session's next download out; the session keeps none.
        Types::IO::PackedFileList TakePendingDownload(const SessionID& sessionId)
        {
            return WithSession(sessionId, [](SessionType& session) { return session.TakePendingDownload(); });
        }

        // A client that receives a download reports its own view: the transfer status it carries (if
        // any) goes to the session's data channel, and its queued jobs replace the session's.
        void SetClientUploadStatus(const SessionID& sessionId, const Common::Channel::OverallStatus& clientStatus,
                                   Snapshots snapshots)
        {
            WithSession(sessionId, [&](SessionType& session) {
                if (const Types::Transfer::TransferStatus* transferStatus = clientStatus.TransferStatus())
                    session.SetClientTransferStatus(*transferStatus);
                session.SetClientJobs(std::move(snapshots));
            });
        }

        // The client's queued jobs replace the session's; then the session's status with the disks.
        Common::Channel::OverallStatus GetOverallStatus(const SessionID& sessionId, DiskStatusList diskStatusList,
                                                        const std::optional<std::int32_t>& mountPointsVersion,
                                                        Snapshots snapshots)
        {
            return WithSession(sessionId, [&](SessionType& session) {
                session.SetClientJobs(std::move(snapshots));
                return Common::Channel::OverallStatus(session.GetOverallStatus(std::move(diskStatusList), mountPointsVersion));
            });
        }

        // For an administrator every session's status, for anyone else only the requester's own, in
        // table order; sessions of client type 3 are never shown. Empty when the requester is no
        // longer in the table (the server is closing).
        std::vector<Common::Channel::OverallStatus> GetOverallStatusOfAllSessions(
            const SessionID& requesterId, const DiskStatusList& diskStatusList,
            const std::optional<std::int32_t>& mountPointsVersion) const
        {
            std::lock_guard<std::mutex> lock(mutex_);
            std::vector<Common::Channel::OverallStatus> statuses;
            const auto requester = sessions_.find(requesterId);
            if (requester == sessions_.end())
                return statuses;
            const bool isAdministrator = requester->second->IsAdministrator();
            for (const auto& entry : sessions_)
            {
                if (entry.second->GetClientType() == Types::Network::ClientType::Administrative)
                    continue;
                if (isAdministrator || entry.first == requesterId)
                    statuses.push_back(entry.second->GetOverallStatus(diskStatusList, mountPointsVersion));
            }
            return statuses;
        }

        // The first count files of the session's data channel; none without one.
        FileList GetTransferredFiles(const SessionID& sessionId, std::int32_t count)
        {
            return WithSession(sessionId,
                               [&](SessionType& session) { return FileList(session.GetTransferredFiles(count)); });
        }

        // The session's own download under that identifier, as the server knows it, once (see
        // ServerTransfer::ConfirmDownload); nothing for any other.
        decltype(auto) ConfirmDownload(const SessionID& sessionId, const Types::Identifiers::TransferID& transferId,
                                std::int32_t count)
        {
            return WithSession(sessionId, [&](SessionType& session) { return session.ConfirmDownload(transferId, count); });
        }

        // The session named by the record's sessionId takes the prepared transfer over, ending the one
        // it had.
        template <typename TransferRecord>
        void AttachTransfer(std::unique_ptr<TransferRecord> record)
        {
            Pal::CheckNotNull(record, "record");
            const SessionID sessionId = record->sessionId;
            WithSessionThenRelease(sessionId,
                                   [&](SessionType& session) { return session.AttachTransfer(std::move(record)); });
        }

    private:
        using Map = std::map<SessionID, SessionPointer>;

        typename Map::iterator FindEntry(const SessionID& sessionId)
        {
            const auto found = sessions_.find(sessionId);
            if (found == sessions_.end())
                Pal::Throw("Session not found: ", sessionId.ToString());
            return found;
        }

        typename Map::const_iterator FindEntry(const SessionID& sessionId) const
        {
            const auto found = sessions_.find(sessionId);
            if (found == sessions_.end())
                Pal::Throw("Session not found: ", sessionId.ToString());
            return found;
        }

        mutable std::mutex mutex_;
        Map sessions_;
        Common::Rpc::ForwardToProcessRequest requestProcessor_;
        SessionClosedFunction sessionClosed_;
        Types::Identifiers::ServerApplicationID serverId_;
        Session::IInitialAuthenticationCallbacksForRpc* authentication_ = nullptr;
        Session::IUserReportLoggingForRpc* loginReport_ = nullptr;
        UdpPortAllotment udpPorts_;
    };
}
