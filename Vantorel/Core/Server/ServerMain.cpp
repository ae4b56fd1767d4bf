/*
 * Gives the host a server object whose methods forward to a shared Impl that holds the callbacks,
 * shares, session table, budgets and listeners. Construction wires the session callbacks and the
 * RPC handler map once, before any run. Open rebuilds everything a run needs from the host's
 * configuration callback, starts the listeners and returns a future that Impl's Close completes.
 * Authentication and login reporting go to free functions, which get the Impl's callbacks and, for
 * authentication, its shares. Open, Close and the setters expect one caller at a time.
 */
#include "Vantorel/Core/Server/ServerMain.h"

#include "Pal/Logging/Logging.h"
#include "Pal/RuntimeException.h"
#include "Vantorel/Core/Common/User/UserAccountData.h"
#include "Vantorel/Core/Server/Authentication.h"
#include "Vantorel/Core/Server/HostReports.h"
#include "Vantorel/Core/Server/IConfigurationCallback.h"
#include "Vantorel/Core/Server/ServerMainImpl.h"
#include "Vantorel/Core/Types/SoftwareVersion.h"

#include <exception>
#include <string>

namespace Vantorel::Core::Server
{
    // A shared pointer because listener tasks and posted serializer work take their own references
    // through shared_from_this, so the state can outlive a call into this object.
    ServerMain::ServerMain() : impl_(std::make_shared<Impl>())
    {
        // Done once here, so every later Open finds the session callbacks and handlers in place.
        RegisterSessionCallbacks();
        RpcHandlerRegistration();
    }

    ServerMain::~ServerMain()
    {
        // A destructor must not throw, so a std::exception from Close is only logged.
        try
        {
            Close();
        }
        catch (const std::exception& exception)
        {
            PAL_LOG(Pal::Logging::Error, "Failed to close the server: " << exception.what());
        }
    }

    std::future<void> ServerMain::Open(const Pal::Guid& serverId)
    {
        Impl& impl = *impl_;
        // Close does nothing on a closed server and ends a running one, so Open also restarts a
        // running server.
        Close();
        impl.ThrowIfOpen();
        impl.sessions.SetServerIdentifier(Types::Identifiers::ServerApplicationID(serverId));
        // These steps come before BeginRun: a throw here leaves open false and nothing to undo.
        impl.QueryConfiguration();
        impl.UpdateInterfaceList();
        impl.UpdateSessionLimits();
        impl.UpdateMessageMemory();
        impl.tlsIdentity.Load();
        WriteRestartBanner(impl.callbacks);

        // BeginRun replaces runPromise, so the future must be taken after it; each promise yields
        // its future only once.
        impl.BeginRun();
        impl.ThrowIfNotOpen();
        std::future<void> stopped = impl.runPromise.get_future();
        try
        {
            // Sockets are all bound before any listener task starts, so a port that cannot be
            // bound fails here.
            impl.StartListeners();
        }
        catch (...)
        {
            // Stops the listener tasks, closes the pending-connection sets and clears open; the
            // promise is never set, and the caller gets the exception instead of a future.
            impl.AbandonRun();
            throw;
        }
        // Logged only once every listener is running.
        PAL_LOG(Pal::Logging::Info, Types::BuildVersionText("Vantorel"));
        return stopped;
    }

    void ServerMain::Close()
    {
        impl_->Close();
    }

    bool ServerMain::IsOpen() const
    {
        return impl_->open;
    }

    void ServerMain::SetConfigurationCallback(IConfigurationCallback* callback)
    {
        impl_->callbacks.SetConfigurationCallback(callback);
    }

    void ServerMain::SetUserManagementCallback(IUserManagementCallback* callback)
    {
        impl_->callbacks.SetUserManagementCallback(callback);
    }

    void ServerMain::SetDiskOperationsCallback(IDiskOperationsCallback* callback)
    {
        impl_->callbacks.SetDiskOperationsCallback(callback);
    }

    void ServerMain::SetUserReportCallback(IUserReportCallback* callback)
    {
        impl_->callbacks.SetUserReportCallback(callback);
    }

    void ServerMain::SetTransferReportCallback(ITransferReportCallback* callback)
    {
        impl_->callbacks.SetTransferReportCallback(callback);
    }

    void ServerMain::ReplaceServerIdentifier(const Pal::Guid& serverId)
    {
        // Unlike SetServerIdentifier, this refuses a running server, so a run never changes its
        // identifier midway.
        impl_->ThrowIfOpen();
        SetServerIdentifier(serverId);
        impl_->QueryConfiguration();
        impl_->UpdateInterfaceList();
    }

    void ServerMain::SetServerIdentifier(const Pal::Guid& serverId)
    {
        impl_->sessions.SetServerIdentifier(Types::Identifiers::ServerApplicationID(serverId));
    }

    void ServerMain::QueryConfiguration()
    {
        impl_->QueryConfiguration();
    }

    void ServerMain::AuthenticateUser(const Types::Identifiers::ServerApplicationID& serverId,
                                      const std::optional<Pal::Guid>& clientApplicationId,
                                      const std::string& userName,
                                      const std::string& password,
                                      const std::string& clientEndpoint,
                                      Common::User::UserAccountData& account,
                                      std::optional<Types::Identifiers::ConnectionID>& connectionId,
                                      std::vector<std::wstring>& mountPoints)
    {
        // Qualified so the call reaches the free function and not this member of the same name.
        Server::AuthenticateUser(impl_->callbacks, impl_->shares, serverId, clientApplicationId, userName, password,
                                 clientEndpoint, account, connectionId, mountPoints);
    }

    void ServerMain::AuthenticateUserDirect(const Types::Identifiers::ServerApplicationID& serverId,
                                            const Pal::Guid& clientApplicationId,
                                            const std::string& userName,
                                            const Types::Identifiers::ConnectionID& connectionId,
                                            Common::User::UserAccountData& account,
                                            std::vector<std::wstring>& mountPoints)
    {
        Server::AuthenticateUserDirect(impl_->callbacks, impl_->shares, serverId, clientApplicationId, userName,
                                       connectionId, account, mountPoints);
    }

    void ServerMain::CheckSessionExists(const Types::Identifiers::SessionID& sessionId)
    {
        impl_->sessions.CheckSessionExists(sessionId);
    }

    void ServerMain::LogLoginSuccess(const std::string& userName, const Types::Identifiers::SessionID& sessionId,
                                     const std::string& clientEndpoint)
    {
        ReportLoginSuccess(impl_->callbacks, userName, sessionId, clientEndpoint);
    }

    void ServerMain::LogLoginFailure(const std::string& userName, const std::string& clientEndpoint,
                                     const std::string& failureText)
    {
        ReportLoginFailure(impl_->callbacks, userName, clientEndpoint, failureText);
    }

    void ServerMain::LogLoginDone(const std::string& userName, const Types::Identifiers::SessionID& sessionId,
                                  const std::string& clientEndpoint)
    {
        ReportLoginDone(impl_->callbacks, userName, sessionId, clientEndpoint);
    }

    void ServerMain::DropBlockedSessions(const std::vector<Common::User::UserAccountData>& accounts)
    {
        // Only collects the sessions and posts their drops to the serializer, so they end after
        // the work already queued there.
        impl_->DropBlockedSessions(accounts);
    }

    std::vector<Pal::Network::NetworkAdapter> ServerMain::GetInterfaces() const
    {
        return impl_->interfaces;
    }

    std::size_t ServerMain::GetSessionCount() const
    {
        return impl_->sessions.Size();
    }

    std::size_t ServerMain::GetAdmittedUdtConnectionCount() const
    {
        // Counts places in the UDT budget currently held, within the per-user and total limits set
        // by UpdateSessionLimits.
        return impl_->udtBudget.InUse();
    }

    std::size_t ServerMain::GetKeptRequestMemory() const
    {
        // File lists are kept out of the request memory.
        return 0;
    }
}
