#pragma once

#include "Pal/Guid.h"
#include "Pal/Network/NetworkAdapter.h"
#include "Vantorel/Core/Common/Rpc/RpcHandlerMap.h"
#include "Vantorel/Core/Server/Session/IInitialAuthenticationCallbacksForRpc.h"
#include "Vantorel/Core/Server/Session/IUserReportLoggingForRpc.h"
#include "Vantorel/Core/Types/Identifiers/IDType.h"

#include <cstddef>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Vantorel::Core::Common::User
{
    class UserAccountData;
}

namespace Vantorel::Core::Server
{
    class IConfigurationCallback;
    class IDiskOperationsCallback;
    class ITransferReportCallback;
    class IUserManagementCallback;
    class IUserReportCallback;

    // The in-process server. It keeps no configuration of its own: ports, interfaces, limits,
    // accounts, shares and reports all come from the five callbacks of its host, which keeps them
    // alive while the server exists. A run lasts from Open to Close: the server listens on every
    // selected interface on a control port, a TCP data port and a UDT data port, keeps one session
    // per authenticated control connection, and runs the request handlers of all sessions one at a
    // time on its serializer.
    //
    // The host calls Open, Close and the setters from one thread at a time. Sessions reach the server
    // through its two session-facing interfaces.
    class ServerMain : public Session::IInitialAuthenticationCallbacksForRpc, public Session::IUserReportLoggingForRpc
    {
    public:
        class Impl;

        // The handler map is filled and the serializer started; the server is closed.
        ServerMain();
        // Closes the server first.
        ~ServerMain() override;

        ServerMain(const ServerMain&) = delete;
        ServerMain& operator=(const ServerMain&) = delete;
        ServerMain(ServerMain&&) = delete;
        ServerMain& operator=(ServerMain&&) = delete;

        // Closes a running server, then starts a run with the identifier: asks the configuration
        // (which must be set), rebuilds and logs the interface list, takes the session limits (a
        // login beyond either is refused with the reason), writes the restart banner to the
        // transfer report when that is on, and starts the listeners. The future becomes ready when
        // the run has been closed. Any failure, a port that cannot be bound included, leaves the
        // server closed.
        std::future<void> Open(const Pal::Guid& serverId);
        // Ends the run: wakes and stops the listeners, shuts down every connection that has not logged
        // in or named its transfer yet, ends and destroys every session, and makes the future of Open
        // ready. Nothing happens when the server is not open.
        void Close();
        bool IsOpen() const;

        // Stores the callback, then takes the server's bandwidth limits and the transfer-report
        // switch from it.
        void SetConfigurationCallback(IConfigurationCallback* callback);
        void SetUserManagementCallback(IUserManagementCallback* callback);
        void SetDiskOperationsCallback(IDiskOperationsCallback* callback);
        void SetUserReportCallback(IUserReportCallback* callback);
        void SetTransferReportCallback(ITransferReportCallback* callback);

        // For a closed server ("The server is already open" otherwise): the identifier of the next
        // sessions, then the configuration is asked and the interface list rebuilt.
        void ReplaceServerIdentifier(const Pal::Guid& serverId);
        // The identifier of the next sessions, without any check.
        void SetServerIdentifier(const Pal::Guid& serverId);
        // Asks the configuration callback's QueryConfiguration and drops the answer.
        void QueryConfiguration();

        // The login checks of the host's user management; a refusal throws "Cannot validate user.".
        void AuthenticateUser(const Types::Identifiers::ServerApplicationID& serverId,
                              const std::optional<Pal::Guid>& clientApplicationId,
                              const std::string& userName,
                              const std::string& password,
                              const std::string& clientEndpoint,
                              Common::User::UserAccountData& account,
                              std::optional<Types::Identifiers::ConnectionID>& connectionId,
                              std::vector<std::wstring>& mountPoints) override;
        void AuthenticateUserDirect(const Types::Identifiers::ServerApplicationID& serverId,
                                    const Pal::Guid& clientApplicationId,
                                    const std::string& userName,
                                    const Types::Identifiers::ConnectionID& connectionId,
                                    Common::User::UserAccountData& account,
                                    std::vector<std::wstring>& mountPoints) override;
        // "Session not found: " followed by the identifier when the server has no such session.
        void CheckSessionExists(const Types::Identifiers::SessionID& sessionId) override;

        // To the host's user report; a failure (a missing callback included) is logged, never thrown.
        void LogLoginSuccess(const std::string& userName, const Types::Identifiers::SessionID& sessionId,
                             const std::string& clientEndpoint) override;
        void LogLoginFailure(const std::string& userName, const std::string& clientEndpoint,
                             const std::string& failureText) override;
        void LogLoginDone(const std::string& userName, const Types::Identifiers::SessionID& sessionId,
                          const std::string& clientEndpoint) override;

        // Ends the sessions of every user who is blocked under the accounts (removed, disabled or
        // expired); the sessions are dropped on the serializer, after the caller's work.
        void DropBlockedSessions(const std::vector<Common::User::UserAccountData>& accounts);

        // One request of a running session: parsed, given the user's current account and dispatched
        // to the handler of its method on the serializer. Every failure throws; the session answers it.
        Common::Rpc::RpcResult ProcessRequest(std::string requestText, const Pal::Guid& sessionId,
                                              const std::string& userName, const std::string& localEndpoint,
                                              const std::string& remoteEndpoint);
        // Runs the handler of the context's method in the serializer's turn. "Unknown RPC
        // request: " followed by the name for a method without handler.
        Common::Rpc::RpcResult Dispatch(const Common::Rpc::RequestContext& context);

        // What the current run serves: the interfaces and the authenticated sessions.
        std::vector<Pal::Network::NetworkAdapter> GetInterfaces() const;
        std::size_t GetSessionCount() const;
        // The places in the server's UDT budget that transfers hold, prepared or running.
        std::size_t GetAdmittedUdtConnectionCount() const;
        // The memory that transfers' file lists keep charged to the ledger of kept lists.
        std::size_t GetKeptRequestMemory() const;

    private:
        // Hands the session table the functions and interfaces that every new session receives.
        void RegisterSessionCallbacks();
        // Fills the handler map, in the order of the method list.
        void RpcHandlerRegistration();

        // The request handlers. Each reads its request message from the context's method element,
        // does its work and returns the response document, whose header carries the request's
        // messageID and the server's software version. A refusal throws.
        std::string HandleCloseController(const Common::Rpc::RequestContext& context);
        std::string HandleGetAdvancedInformation(const Common::Rpc::RequestContext& context);
        std::string HandleGetMountPointInformation(const Common::Rpc::RequestContext& context);
        std::string HandleGetUserAccountData(const Common::Rpc::RequestContext& context);
        std::string HandleSetAdvancedInformation(const Common::Rpc::RequestContext& context);
        std::string HandleSetMountPointInformation(const Common::Rpc::RequestContext& context);
        std::string HandleSetUserAccountData(const Common::Rpc::RequestContext& context);
        std::string HandleUpload(const Common::Rpc::RequestContext& context);
        std::string HandleDownloadPart1(const Common::Rpc::RequestContext& context);
        std::string HandleDownloadPart2(const Common::Rpc::RequestContext& context);
        std::string HandleDownloadPart3(const Common::Rpc::RequestContext& context);
        std::string HandleCancelTransfer(const Common::Rpc::RequestContext& context);
        std::string HandleSetDynamicBandwidth(const Common::Rpc::RequestContext& context);
        std::string HandleGetMountPointStatus(const Common::Rpc::RequestContext& context);
        std::string HandleOverallStatus(const Common::Rpc::RequestContext& context);
        std::string HandleGetOverallStatusOfAllSessions(const Common::Rpc::RequestContext& context);
        std::string HandleSetClientUploadTransferOverallStatus(const Common::Rpc::RequestContext& context);
        std::string HandleGetMountPoints(const Common::Rpc::RequestContext& context);
        std::string HandleListFileOrDirectory(const Common::Rpc::RequestContext& context);
        std::string HandleGetCapacity(const Common::Rpc::RequestContext& context);
        std::string HandleCreateDirectory(const Common::Rpc::RequestContext& context);
        std::string HandleRemoveFilesOrDirectories(const Common::Rpc::RequestContext& context);
        std::string HandleRenameFileOrDirectory(const Common::Rpc::RequestContext& context);
        std::string HandleResolveFileDifference(const Common::Rpc::RequestContext& context);
        std::string HandleGetServerLogInformation(const Common::Rpc::RequestContext& context);
        std::string HandleGetUserReportLogInformation(const Common::Rpc::RequestContext& context);

        std::shared_ptr<Impl> impl_;
    };
}
