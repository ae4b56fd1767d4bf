#pragma once

#include "Pal/Guid.h"
#include "Vantorel/Core/Types/Identifiers/IDType.h"
#include "Vantorel/Core/Types/Network/OperatingSystemType.h"

#include <optional>
#include <string>
#include <vector>

namespace Vantorel::Core::Common::User
{
    class UserAccountData;
}

// The server's half of a login: the host decides who may log in, the server adds the mount point
// list of the session and tells the client which operating system it runs on.
namespace Vantorel::Core::Server
{
    class HostCallbacks;
    class Shares;

    // The operating system the server announces: the platform's name, unless "demo.config" in the
    // machine-wide data folder names another in the text of its first "ServerOperatingSystem"
    // element. The file is read at every login. "Unsupported operating system string type: " followed
    // by the name for a name other than "Windows", "Linux", "FreeBSD" and "Darwin".
    Types::Network::OperatingSystemType GetServerOperatingSystem();

    // A login with a password, checked by the host's user management with the server's limits.
    // A refusal (or an answer without an account) throws Session::CredentialsRefused "Cannot validate
    // user."; a failure of the host's check passes unchanged. On success the
    // account, the connection identifier the host handed out and the session's mount point list.
    void AuthenticateUser(const HostCallbacks& callbacks, const Shares& shares,
                          const Types::Identifiers::ServerApplicationID& serverId,
                          const std::optional<Pal::Guid>& clientApplicationId, const std::string& userName,
                          const std::string& password, const std::string& clientEndpoint,
                          Common::User::UserAccountData& account,
                          std::optional<Types::Identifiers::ConnectionID>& connectionId,
                          std::vector<std::wstring>& mountPoints);

    // A login with a connection identifier handed out earlier; the same outcome without a new one.
    void AuthenticateUserDirect(const HostCallbacks& callbacks, const Shares& shares,
                                const Types::Identifiers::ServerApplicationID& serverId,
                                const Pal::Guid& clientApplicationId, const std::string& userName,
                                const Types::Identifiers::ConnectionID& connectionId,
                                Common::User::UserAccountData& account, std::vector<std::wstring>& mountPoints);
}
