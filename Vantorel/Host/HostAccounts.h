#pragma once

#include "Vantorel/Core/Common/User/UserAccountData.h"
#include "Vantorel/Core/Server/IUserManagementCallback.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <mutex>
#include <string>
#include <vector>

namespace Vantorel::Host
{
    // The server's user accounts, kept in "vantorel.passwd", and the connection identifiers of
    // "vantorel.sessions" with which a client that logged in with a password may log in again without
    // one (a watch folder's later passes, a session reconnecting after a network blip). Both files are
    // readable by their owner only and replaced in one step after every change; a change that could
    // not be written is not made.
    //
    // Every password login gets an identifier of its own: the desktop program and its watch folders
    // share one client application identifier, so a later login must not end an earlier one's. Each
    // user keeps at most MaximumConnectionsPerUser; beyond it the one that user used longest ago goes,
    // so one user's logins never cost another user theirs.
    //
    // While the administrator "admin" still has the password that a new server starts with, it may
    // log in only from this machine: anybody who knows the product would know that password.
    class HostAccounts : public Core::Server::IUserManagementCallback
    {
    public:
        // At most this many connection identifiers are kept per user; the one used longest ago goes first.
        static constexpr std::size_t MaximumConnectionsPerUser = 64;

        // Removes the temporary files that writes of either file killed before their rename left, and
        // loads both files; a missing sessions file is an empty one. A broken accounts file throws one
        // line naming the file, the line and the reason, and is left as it is.
        HostAccounts(std::wstring accountsPath, std::wstring sessionsPath);

        // The accounts a first start writes: "admin", administrator, with the default password.
        static std::vector<Core::Common::User::UserAccountData> InitialAccounts();
        // Reads an accounts file, naming the file and line of what is wrong.
        static std::vector<Core::Common::User::UserAccountData> LoadAccounts(const std::wstring& path);

        // Whether the account is "admin" with the password a new server starts with.
        static bool IsInitialAdministrator(const Core::Common::User::UserAccountData& account);
        // Whether "admin" still has the password a new server starts with.
        bool HasDefaultAdministratorPassword() const;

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

        // The text of the sessions file as it stands, and the change it belongs to.
        struct SessionsSnapshot
        {
            std::uint64_t generation = 0;
            std::string text;
        };

        // The caller holds mutex_.
        const Core::Common::User::UserAccountData* Find(const std::string& userName) const;
        void LoadConnections();
        void LimitConnectionsOf(const std::string& userName);
        bool ForgetConnectionsOfChangedAccounts(const std::vector<Core::Common::User::UserAccountData>& before);
        // The number of the change just made to the sessions list.
        std::uint64_t MarkSessionsChanged();
        SessionsSnapshot TakeSessionsSnapshot() const;

        static bool CanLogIn(const Core::Common::User::UserAccountData& account);
        // Writes the list as it stands unless a write since the change holds it already; the caller
        // holds no lock. Throws when the file cannot be written.
        void SaveSessions(std::uint64_t change);

        const std::wstring accountsPath_;
        const std::wstring sessionsPath_;
        mutable std::mutex mutex_; // accounts_, connections_, unreadableLines_, dataVersion_ and generation_
        std::vector<Core::Common::User::UserAccountData> accounts_;
        std::vector<Connection> connections_; // the one used longest ago first
        // Lines of the sessions file this version cannot read: written back as they are, for whoever can.
        std::vector<std::string> unreadableLines_;
        std::int32_t dataVersion_ = 1;
        std::uint64_t generation_ = 0;
        // The file is written under this lock alone, so that the fsync of one login never holds the
        // requests of every session (they take mutex_). Taken before mutex_ when both are held.
        std::mutex saveMutex_; // writtenGeneration_
        std::uint64_t writtenGeneration_ = 0;
    };
}
