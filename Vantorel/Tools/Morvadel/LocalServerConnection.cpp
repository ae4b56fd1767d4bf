#include "Vantorel/Tools/Morvadel/LocalServerConnection.h"

#include "Vantorel/Core/Paths.h"

namespace Morvadel
{
    using Vantorel::Core::Common::Channel::ChannelType;
    using Vantorel::Core::Common::User::UserAccountData;
    using Vantorel::Core::Types::IO::MountPointInformation;
    using Vantorel::Core::Types::Network::ClientType;

    namespace
    {
        // The client keeps this value with its control channel; watch-folder passes pass the same.
        constexpr std::int64_t SessionNumericValue = 60;
    }

    LocalServerConnection::LocalServerConnection(const std::string& userName, const std::string& password)
        : engine_(Vantorel::Core::Paths::GetApplicationID(ApplicationName), false, std::nullopt, std::nullopt,
                  SessionNumericValue)
    {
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

    std::unique_ptr<IServerAdministration> ConnectToLocalServer(const std::string& userName,
                                                                const std::string& password)
    {
        return std::make_unique<LocalServerConnection>(userName, password);
    }
}
