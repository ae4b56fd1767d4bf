#pragma once

#include "Pal/Guid.h"
#include "Pal/RuntimeException.h"
#include "Vantorel/Core/Types/Identifiers/IDType.h"

#include <optional>
#include <string>
#include <vector>

namespace Vantorel::Core::Common::User
{
    class UserAccountData;
}

namespace Vantorel::Core::Server::Session
{
    // A login whose credentials were checked and refused: the only failure of a login that says
    // anything of its password, and the only one that counts as a guess.
    class CredentialsRefused : public Pal::RuntimeException
    {
    public:
        using Pal::RuntimeException::RuntimeException;
    };

    // What a new session asks of its server before it runs: the two ways to log in and whether a
    // session still exists. The server implements it; a session never owns it.
    class IInitialAuthenticationCallbacksForRpc
    {
    public:
        virtual ~IInitialAuthenticationCallbacksForRpc() = default;

        // A login with a password: fills the account, the connection identifier the host hands out
        // (or none) and the session's mount point list. A refusal throws CredentialsRefused "Cannot
        // validate user."; anything else thrown is a failure to check.
        virtual void AuthenticateUser(const Types::Identifiers::ServerApplicationID& serverId,
                                      const std::optional<Pal::Guid>& clientApplicationId,
                                      const std::string& userName,
                                      const std::string& password,
                                      const std::string& clientEndpoint,
                                      Common::User::UserAccountData& account,
                                      std::optional<Types::Identifiers::ConnectionID>& connectionId,
                                      std::vector<std::wstring>& mountPoints) = 0;

        // A login with a connection identifier handed out earlier; refused and failing as above.
        virtual void AuthenticateUserDirect(const Types::Identifiers::ServerApplicationID& serverId,
                                            const Pal::Guid& clientApplicationId,
                                            const std::string& userName,
                                            const Types::Identifiers::ConnectionID& connectionId,
                                            Common::User::UserAccountData& account,
                                            std::vector<std::wstring>& mountPoints) = 0;

        // Throws "Session not found: " followed by the identifier when the server has no such session.
        virtual void CheckSessionExists(const Types::Identifiers::SessionID& sessionId) = 0;
    };
}
