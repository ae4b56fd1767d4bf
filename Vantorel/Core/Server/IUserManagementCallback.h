#pragma once

#include "Pal/Guid.h"
#include "Pal/IO/FileOwner.h"
#include "Vantorel/Core/Types/Identifiers/IDType.h"
#include "Vantorel/Core/Types/Network/UploadDownloadLimits.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Vantorel::Core::Common::User
{
    class UserAccountData;
}

namespace Vantorel::Core::Server
{
    // The owner the host wants new folders and received files to get. The server never looks inside
    // it: it passes it on unchanged.
    using FileOwner = Pal::IO::FileOwner;

    // The host's user accounts: logins, the account behind every request, and the account list that
    // administrators read and replace. Called from the listener tasks (logins) and the serializer at
    // the same time.
    class IUserManagementCallback
    {
    public:
        virtual ~IUserManagementCallback() = default;

        // A login with a password from the client's endpoint (address ":" port). The server's limits
        // are given so that the host can weigh them; on success the account and, when the host hands
        // one out, a connection identifier that the client may log in with later.
        virtual bool AuthenticateUser(const Types::Identifiers::ServerApplicationID& serverId,
                                      const std::optional<Pal::Guid>& clientApplicationId,
                                      const std::string& userName,
                                      const std::string& password,
                                      const std::string& clientEndpoint,
                                      const Types::Network::UploadDownloadLimits& serverLimits,
                                      Common::User::UserAccountData& account,
                                      std::optional<Types::Identifiers::ConnectionID>& connectionId) = 0;

        // A login with a connection identifier handed out earlier.
        virtual bool AuthenticateUserDirect(const Types::Identifiers::ServerApplicationID& serverId,
                                            const Pal::Guid& clientApplicationId,
                                            const std::string& userName,
                                            const Types::Identifiers::ConnectionID& connectionId,
                                            Common::User::UserAccountData& account) = 0;

        // The owner of what the account creates at the relative path (empty for no particular path).
        virtual void GetFileOwner(std::optional<FileOwner>& owner,
                                  const Common::User::UserAccountData& account,
                                  const std::wstring& relativePath) = 0;

        // Stores the accounts (merged, or replacing every account when replaceAll is set) and
        // returns the host's data version.
        virtual std::int32_t SetUserAccounts(const std::vector<Common::User::UserAccountData>& accounts, bool replaceAll) = 0;
        virtual void GetUserAccounts(std::vector<Common::User::UserAccountData>& accounts) = 0;

        // The current account of a user name, asked at the start of every request of a session. A
        // user the host no longer knows must throw, or leave the account empty (the request then fails).
        virtual void GetUserAccount(Common::User::UserAccountData& account, const std::string& userName) = 0;
    };
}
