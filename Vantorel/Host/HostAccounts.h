#pragma once

#include "Vantorel/Core/Common/User/UserAccountData.h"
#include "Vantorel/Core/Server/IUserManagementCallback.h"

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace Vantorel::Host
{
    // The server's user accounts, kept in "vantorel.passwd", and the connection identifiers of
    // "vantorel.sessions" with which a client that logged in with a password may log in again without
    // one (a watch folder's later passes). Both files are readable by their owner only and replaced in
    // one step after every change; a change that could not be written is not made.
    //
    // While the administrator "admin" still has the password that a new server starts with, it may
    // log in only from this machine: anybody who knows the product would know that password.
    class HostAccounts : public Core::Server::IUserManagementCallback
    {
    public:
        // At most this many connection identifiers are kept; the oldest goes first.
        static constexpr std::size_t MaximumConnections = 4096;

        // Loads both files; a missing sessions file is an empty one. A broken accounts file throws one
        // line naming the file, the line and the reason, and is left as it is.
        HostAccounts(std::wstring accountsPath, std::wstring sessionsPath);

        // The accounts a first start writes: "admin", administrator, with the default password.
        static std::vector<Core::Common::User::UserAccountData> InitialAccounts();
        // Reads an accounts file, naming the file and line of what is wrong.
        static std::vector<Core::Common::User::UserAccountData> LoadAccounts(const std::wstring& path);

        // Whether the address part of "address:port" is a loopback address.
        static bool IsLoopbackEndpoint(const std::string& clientEndpoint);

        // IUserManagementCallback
        bool AuthenticateUser(const Core::Types::Identifiers::ServerApplicationID& serverId,
                              const std::optional<Pal::Guid>& clientApplicationId,
                              const std::string& userName,
                              const std::string& password,
                              const std::string& clientEndpoint,
                              const Core::Types::Network::UploadDownloadLimits& serverLimits,
                              Core::Common::User::UserAccountData& account,
                              std::optional<Core::Types::Identifiers::ConnectionID>& connectionId) override;
        bool AuthenticateUserDirect(const Core::Types::Identifiers::ServerApplicationID& serverId,
                                    const Pal::Guid& clientApplicationId,
                                    const std::string& userName,
                                    const Core::Types::Identifiers::ConnectionID& connectionId,
                                    Core::Common::User::UserAccountData& account) override;
        void GetFileOwner(std::optional<Core::Server::FileOwner>& owner,
                          const Core::Common::User::UserAccountData& account,
                          const std::wstring& relativePath) override;
        std::int32_t SetUserAccounts(const std::vector<Core::Common::User::UserAccountData>& accounts,
                                     bool replaceAll) override;
        void GetUserAccounts(std::vector<Core::Common::User::UserAccountData>& accounts) override;
        void GetUserAccount(Core::Common::User::UserAccountData& account, const std::string& userName) override;

    private:
        struct Connection
        {
            Core::Types::Identifiers::ConnectionID id;
            std::string userName;
            Pal::Guid clientApplicationId;
        };

        // The caller holds mutex_.
        const Core::Common::User::UserAccountData* Find(const std::string& userName) const;
        bool CanLogIn(const Core::Common::User::UserAccountData& account) const;
        void LoadConnections();
        void SaveConnections() const;
        void ForgetConnectionsOfChangedAccounts(const std::vector<Core::Common::User::UserAccountData>& before);

        const std::wstring accountsPath_;
        const std::wstring sessionsPath_;
        mutable std::mutex mutex_; // accounts_, connections_ and dataVersion_
        std::vector<Core::Common::User::UserAccountData> accounts_;
        std::vector<Connection> connections_; // oldest first
        std::int32_t dataVersion_ = 1;
    };
}
