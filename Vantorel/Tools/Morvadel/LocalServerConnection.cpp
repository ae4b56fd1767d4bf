/*
 * Implements the administration interface over one engine whose remote client is logged in to the
 * server on this machine. The constructor logs in once, and each of the four list calls then
 * forwards unchanged to that client and returns its answer. ConnectToLocalServer builds such a
 * connection behind the interface for a real run.
 */
#include "Vantorel/Tools/Morvadel/LocalServerConnection.h"

#include "Vantorel/Core/Paths.h"

namespace Morvadel
{
    using Vantorel::Core::Common::Channel::ChannelType;
    using Vantorel::Core::Common::User::UserAccountData;
    using Vantorel::Core::Types::IO::MountPointInformation;
    using Vantorel::Core::Types::Network::ClientType;

    LocalServerConnection::LocalServerConnection(const std::string& userName, const std::string& password)
        // The administrator's password goes only to this machine's server: whatever else listens on the
        // control port while the server is down is refused by its certificate before anything is sent.
        : engine_(Vantorel::Core::Paths::GetApplicationID(ApplicationName),
                  Vantorel::Engine::EngineWithRemoteClient::LocalServerOnly{})
    {
        // Logging in inside the constructor means a refused or unreachable server throws before
        // any object exists, so a caller never holds an unconnected connection.
        engine_.client->Connect(LocalServerHost, userName, password, ChannelType::Tcp, ClientType::Unattended);
    }

    std::vector<MountPointInformation> LocalServerConnection::GetMountPointInformation()
    {
        return engine_.client->GetMountPointInformation();
    }

    std::vector<UserAccountData> LocalServerConnection::GetUserAccountData()
    {
        return engine_.client->GetUserAccountData();
    }

    void LocalServerConnection::SetMountPointInformation(const std::vector<MountPointInformation>& shares)
    {
        engine_.client->SetMountPointInformation(shares);
    }

    void LocalServerConnection::SetUserAccountData(const std::vector<UserAccountData>& users, bool replaceAll)
    {
        engine_.client->SetUserAccountData(users, replaceAll);
    }

    // The caller owns the result; releasing it ends the login.
    std::unique_ptr<IServerAdministration> ConnectToLocalServer(const std::string& userName,
                                                                const std::string& password)
    {
        return std::make_unique<LocalServerConnection>(userName, password);
    }
}
