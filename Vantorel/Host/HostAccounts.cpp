/*
 * Keeps the host's user accounts and its remembered connection identifiers, reading both files at
 * construction and writing them back on change. Accounts come from an XML file into accounts_;
 * sessions come from a line file into connections_, a list ordered from least to most recently
 * used. Logins go through AuthenticateUser, which checks the password and may issue an identifier,
 * or AuthenticateUserDirect, which accepts such an identifier. mutex_ guards the accounts, the
 * connections and the change counter generation_. saveMutex_ serialises writes of the sessions
 * file and takes mutex_ only briefly to snapshot. Every change to connections_ gets a generation
 * number, so a writer whose change a later write already covered skips its own write.
 */
#include "Vantorel/Host/HostAccounts.h"

#include "Pal/IO/File.h"
#include "Pal/IO/FileSystem.h"
#include "Pal/Logging/Logging.h"
#include "Pal/RuntimeException.h"
#include "Pal/Text/Encoding.h"
#include "Pal/Text/Text.h"
#include "Pal/Text/Utf8.h"
#include "Pal/Xml/Xml.h"
#include "Vantorel/Core/Common/User/PasswordHash.h"
#include "Vantorel/Core/Common/User/UserAccountChecks.h"
#include "Vantorel/Core/Common/User/UserAccountFile.h"
#include "Vantorel/Core/Types/LocalServerAccount.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cstring>
#include <sstream>

namespace Vantorel::Host
{
    namespace
    {
        using Core::Common::User::PasswordHash;
        using Core::Common::User::UserAccountData;
        using Core::Common::User::UserFileSerialization;
        namespace LocalServerAccount = Core::Types::LocalServerAccount;

        // The name must equal AdministratorName exactly, letter case included, and the stored hash
        // must verify against the well-known default password.
        bool IsDefaultAdministrator(const UserAccountData& account)
        {
            return account.GetUserName() == LocalServerAccount::AdministratorName &&
                   PasswordHash::Verify(account.GetUserName(), LocalServerAccount::DefaultAdministratorPassword,
                                        account.GetPasswordHash());
        }

        std::string AddressOf(const std::string& endpoint)
        {
            std::string address = endpoint;
            const std::size_t bracket = address.find(']');
            if (!address.empty() && address.front() == '[' && bracket != std::string::npos)
                return address.substr(1, bracket - 1);
            const std::size_t colon = address.rfind(':');
            // An IPv6 address without brackets holds more than one colon and carries no port here.
            if (colon != std::string::npos && address.find(':') == colon)
                address.resize(colon);
            return address;
        }

        // A disabled administrator does not count.
        bool HasAdministrator(const std::vector<UserAccountData>& accounts)
        {
            return std::any_of(accounts.begin(), accounts.end(), [](const UserAccountData& account) {
                return account.IsAdministrator() && !account.IsDisabled();
            });
        }
    }

    // Leftover temporary copies are removed before anything is read. Accounts load before
    // connections because LoadConnections drops identifiers whose user Find cannot see. Any error
    // in the accounts file throws out of the constructor.
    HostAccounts::HostAccounts(std::wstring accountsPath, std::wstring sessionsPath)
        : accountsPath_(std::move(accountsPath)), sessionsPath_(std::move(sessionsPath))
    {
        // A write killed before its rename leaves its temporary copy, with every password hash or
        // connection identifier, beside the file; nothing else would ever remove it.
        for (const std::wstring* path : {&accountsPath_, &sessionsPath_})
        {
            // Logs only when at least one leftover was removed.
            if (const std::size_t removed = Pal::IO::RemoveInterruptedWrites(*path))
                PAL_LOG(Pal::Logging::Info, "Removed " << removed << " temporary file(s) of interrupted writes of "
                                                       << Pal::ToUtf8(*path));
        }
        accounts_ = LoadAccounts(accountsPath_);
        LoadConnections();
    }

    // A single account: the administrator name with the default password, marked as administrator.
    std::vector<UserAccountData> HostAccounts::InitialAccounts()
    {
        return {UserAccountData::Create(LocalServerAccount::AdministratorName,
                                        LocalServerAccount::DefaultAdministratorPassword, true, L"")};
    }

    // Every failure throws with the file name and, where known, "path:line: problem", so an
    // operator can find the faulty element.
    std::vector<UserAccountData> HostAccounts::LoadAccounts(const std::wstring& path)
    {
        const std::string file = Pal::ToUtf8(path);
        std::string text;
        try
        {
            text = Pal::IO::ReadAllText(path);
        }
        catch (const std::exception& exception)
        {
            Pal::Throw(file, ": ", exception.what());
        }
        tinyxml2::XMLDocument document;
        // tinyxml2 reports the line and the error name, which go into the message.
        if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS)
            Pal::Throw(file, ":", document.ErrorLineNum(), ": not well-formed XML (", document.ErrorName(), ")");
        const tinyxml2::XMLElement* const data = document.FirstChildElement("data");
        if (data == nullptr)
            Pal::Throw(file, ":1: the top element must be \"data\"");
        const char* const version = data->Attribute("version");
        // An absent or empty version is accepted; otherwise the first character must be '1'.
        if (version != nullptr && *version != '\0' && std::strncmp(version, "1", 1) != 0)
            Pal::Throw(file, ":", data->GetLineNum(), ": unsupported version \"", version, "\"");

        std::vector<UserAccountData> accounts;
        std::vector<tinyxml2::XMLElement*> elements;
        Pal::Xml::CollectElementsNamed(data, "userAccountData", elements);
        // Sorted by line number so accounts keep their order in the file, and a duplicate is
        // reported at its later line.
        std::sort(elements.begin(), elements.end(), [](const tinyxml2::XMLElement* a, const tinyxml2::XMLElement* b) {
            return a->GetLineNum() < b->GetLineNum();
        });
        for (const tinyxml2::XMLElement* element : elements)
        {
            UserAccountData account;
            std::string problem;
            try
            {
                // A thrown error and a returned problem text both end in the same message, which
                // carries the element's line.
                account = UserAccountData::ReadXml(element, UserFileSerialization);
                Core::Common::User::ValidateAccounts(account, problem);
            }
            catch (const std::exception& exception)
            {
                problem = exception.what();
            }
            if (!problem.empty())
                Pal::Throw(file, ":", element->GetLineNum(), ": ", problem);
            // Names are compared without regard to case: "Admin" after "admin" is rejected as
            // listed twice.
            for (const UserAccountData& other : accounts)
            {
                if (Pal::EqualsNoCase(other.GetUserName(), account.GetUserName()))
                    Pal::Throw(file, ":", element->GetLineNum(), ": the user \"", account.GetUserName(),
                               "\" is listed twice");
            }
            accounts.push_back(account);
        }
        return accounts;
    }

    bool HostAccounts::IsInitialAdministrator(const UserAccountData& account)
    {
        return IsDefaultAdministrator(account);
    }

    // The account is copied under the lock and the slow hash runs after it, so other sessions are
    // not held up.
    bool HostAccounts::HasDefaultAdministratorPassword() const
    {
        std::optional<UserAccountData> administrator;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (const UserAccountData* const found = Find(LocalServerAccount::AdministratorName))
                administrator = *found;
        }
        return administrator && IsDefaultAdministrator(*administrator);
    }

    bool HostAccounts::IsLoopbackEndpoint(const std::string& clientEndpoint)
    {
        const std::string address = AddressOf(clientEndpoint);
        return address.rfind("127.", 0) == 0 || address == "::1" || address == "::ffff:127.0.0.1";
    }

    // The caller holds mutex_. Matching ignores letter case and returns the first hit, as a
    // pointer into accounts_ that stays valid only until accounts_ is replaced.
    const UserAccountData* HostAccounts::Find(const std::string& userName) const
    {
        for (const UserAccountData& account : accounts_)
        {
            if (Pal::EqualsNoCase(account.GetUserName(), userName))
                return &account;
        }
        return nullptr;
    }

    // Logs why a known account is refused, so the reason appears in the log even though the client
    // only sees a failure.
    bool HostAccounts::CanLogIn(const UserAccountData& account)
    {
        if (account.IsDisabled())
        {
            PAL_LOG(Pal::Logging::Info, "Login refused: the account '" << account.GetUserName() << "' is disabled");
            return false;
        }
        if (account.HasExpired())
        {
            PAL_LOG(Pal::Logging::Info, "Login refused: the account '" << account.GetUserName() << "' has expired");
            return false;
        }
        return true;
    }

    bool HostAccounts::AuthenticateUser(const Core::Types::Identifiers::ServerApplicationID&,
                                        const std::optional<Pal::Guid>& clientApplicationId,
                                        const std::string& userName,
                                        const std::string& password,
                                        const std::string& clientEndpoint,
                                        const Core::Types::Network::UploadDownloadLimits&,
                                        UserAccountData& account,
                                        std::optional<Core::Types::Identifiers::ConnectionID>& connectionId)
    {
        // Cleared first, so every refusal, and every success that issues no identifier, leaves it
        // empty.
        connectionId.reset();
        // The password is checked on a copy: the hash takes its time, and every session's requests
        // wait for the lock.
        std::optional<UserAccountData> found;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (const UserAccountData* const known = Find(userName))
                found = *known;
        }
        if (!found)
        {
            // As long as a known name takes, so that the time does not tell which names exist.
            PasswordHash::ComputeSha2(userName.empty() ? std::string("-") : userName, password);
            // An unknown name and a wrong password both return false; only the log tells them
            // apart.
            PAL_LOG(Pal::Logging::Info, "Login refused: no account '" << userName << "'");
            return false;
        }
        if (!CanLogIn(*found))
            return false;
        bool matches = false;
        try
        {
            // An error while checking counts as a refusal, not as a failure of the call.
            matches = Core::Common::User::Authenticate(*found, password);
        }
        catch (const std::exception& exception)
        {
            PAL_LOG(Pal::Logging::Info, "Login refused: " << exception.what());
            return false;
        }
        if (!matches)
            return false;

        const bool defaultAdministrator = IsDefaultAdministrator(*found);
        // The default password may only be used from this machine; see IsLoopbackEndpoint.
        if (defaultAdministrator && !IsLoopbackEndpoint(clientEndpoint))
        {
            PAL_LOG(Pal::Logging::Info, "Login refused: '" << found->GetUserName()
                                                           << "' still has the default password and may only log "
                                                              "in from this machine, not from "
                                                           << clientEndpoint);
            return false;
        }

        // The account is filled in before any identifier is made. Every later path returns true,
        // with or without an identifier.
        account = *found;
        // The default password is known to everybody: a login with it gets nothing that outlives it.
        if (!clientApplicationId || defaultAdministrator)
            return true;

        // A fresh GUID, built outside the lock.
        const Connection connection{Core::Types::Identifiers::ConnectionID(Pal::Guid::NewGuid()),
                                    found->GetUserName(), *clientApplicationId};
        std::uint64_t change = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // The account may have changed or gone while the password was checked.
            const UserAccountData* const now = Find(userName);
            // If the account is gone or its hash changed meanwhile, the login still succeeds but
            // no identifier is kept for it.
            if (now == nullptr || now->GetPasswordHash() != found->GetPasswordHash())
                return true;
            // Appended at the end, the most recently used place, so the limit below removes the
            // user's older identifiers first.
            connections_.push_back(connection);
            LimitConnectionsOf(connection.userName);
            // The number is taken under mutex_ and used after it is released, because SaveSessions
            // takes saveMutex_ before mutex_.
            change = MarkSessionsChanged();
        }
        try
        {
            SaveSessions(change);
            // Set only when SaveSessions returns without throwing.
            connectionId = connection.id;
        }
        catch (const std::exception& exception)
        {
            // The login stands; only the later logins without a password are not offered.
            std::lock_guard<std::mutex> lock(mutex_);
            // Removed from memory again, so no identifier stays in use that no write carried.
            connections_.erase(std::remove_if(connections_.begin(), connections_.end(),
                                              [&](const Connection& known) { return known.id == connection.id; }),
                               connections_.end());
            PAL_LOG(Pal::Logging::Warning, "Cannot keep the connection identifier: " << exception.what());
        }
        return true;
    }

    // The caller holds mutex_. If the user has two entries more than MaximumConnectionsPerUser,
    // the first two of that user in list order are erased and the rest are kept.
    void HostAccounts::LimitConnectionsOf(const std::string& userName)
    {
        auto count = std::count_if(connections_.begin(), connections_.end(), [&](const Connection& known) {
            return Pal::EqualsNoCase(known.userName, userName);
        });
        // The list runs from the one used longest ago, so the first ones of the user go.
        for (auto connection = connections_.begin(); count > static_cast<std::ptrdiff_t>(MaximumConnectionsPerUser) && connection != connections_.end();)
        {
            if (Pal::EqualsNoCase(connection->userName, userName))
            {
                connection = connections_.erase(connection);
                --count;
            }
            else
                ++connection;
        }
    }

    // Needs no password hash, so the whole check runs under mutex_. The identifier, the user name
    // (ignoring case) and the client application identifier must all match. The account must still
    // exist and pass CanLogIn.
    bool HostAccounts::AuthenticateUserDirect(const Core::Types::Identifiers::ServerApplicationID&,
                                              const Pal::Guid& clientApplicationId,
                                              const std::string& userName,
                                              const Core::Types::Identifiers::ConnectionID& connectionId,
                                              UserAccountData& account)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto connection = std::find_if(connections_.begin(), connections_.end(), [&](const Connection& known) {
            return known.id == connectionId;
        });
        if (connection == connections_.end() || !Pal::EqualsNoCase(connection->userName, userName) ||
            connection->clientApplicationId != clientApplicationId)
        {
            PAL_LOG(Pal::Logging::Info, "Login refused: no such connection identifier for '" << userName << "'");
            return false;
        }
        const UserAccountData* const found = Find(connection->userName);
        if (found == nullptr || !CanLogIn(*found))
            return false;
        account = *found;
        // Used now, so it goes last when the user has too many; the file learns the order at its next write.
        std::rotate(connection, connection + 1, connections_.end());
        return true;
    }

    // Always empty, whatever the account or path.
    void HostAccounts::GetFileOwner(std::optional<Core::Server::FileOwner>& owner, const UserAccountData&,
                                    const std::wstring&)
    {
        // Everything received belongs to the user the server runs as.
        owner.reset();
    }

    // Every account is checked before the lock is taken. With replaceAll the stored list starts
    // empty; otherwise the incoming accounts replace entries of the same name (ignoring case) or
    // are appended. The result is written to the file before it replaces accounts_ in memory.
    std::int32_t HostAccounts::SetUserAccounts(const std::vector<UserAccountData>& accounts, bool replaceAll)
    {
        for (const UserAccountData& account : accounts)
        {
            std::string problem;
            if (account.IsEmpty())
                Pal::Throw("An account without a record cannot be stored");
            if (!Core::Common::User::ValidateAccounts(account, problem))
                Pal::Throw("Cannot store the account '", account.GetUserName(), "': ", problem);
        }

        std::int32_t version = 0;
        std::optional<std::uint64_t> change;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            std::vector<UserAccountData> changed = replaceAll ? std::vector<UserAccountData>() : accounts_;
            for (const UserAccountData& account : accounts)
            {
                const auto existing = std::find_if(changed.begin(), changed.end(), [&](const UserAccountData& other) {
                    return Pal::EqualsNoCase(other.GetUserName(), account.GetUserName());
                });
                if (existing != changed.end())
                    *existing = account;
                else
                    changed.push_back(account);
            }
            // Without one, nobody could ever administer the server again.
            if (!HasAdministrator(changed))
                Pal::Throw("The accounts must keep at least one administrator who is not disabled");

            // If the write throws, accounts_ and connections_ stay as they were.
            Core::Common::User::UserAccountFile::Save(changed, accountsPath_);
            const std::vector<UserAccountData> before = std::move(accounts_);
            accounts_ = std::move(changed);
            // Only removals of identifiers mark the sessions as changed.
            if (ForgetConnectionsOfChangedAccounts(before))
                change = MarkSessionsChanged();
            // Each successful store raises the number it returns by one.
            version = ++dataVersion_;
        }
        // Written after mutex_ is released, for the lock order that SaveSessions needs.
        if (change)
        {
            try
            {
                SaveSessions(*change);
            }
            catch (const std::exception& exception)
            {
                // They are refused from now on all the same: the list in memory decides.
                PAL_LOG(Pal::Logging::Warning, "Cannot update the connection identifiers: " << exception.what());
            }
        }
        return version;
    }

    // The caller holds mutex_. An identifier goes when its account is gone, was not in before, or
    // has a new hash. The match against before uses the exact name, so an account renamed only in
    // letter case counts as new. Returns whether anything was removed.
    bool HostAccounts::ForgetConnectionsOfChangedAccounts(const std::vector<UserAccountData>& before)
    {
        const std::size_t count = connections_.size();
        connections_.erase(std::remove_if(connections_.begin(), connections_.end(),
                                          [&](const Connection& connection) {
                                              const UserAccountData* const now = Find(connection.userName);
                                              if (now == nullptr)
                                                  return true;
                                              const auto old = std::find_if(
                                                  before.begin(), before.end(), [&](const UserAccountData& account) {
                                                      return account.GetUserName() == now->GetUserName();
                                                  });
                                              // A new password ends the logins the old one opened.
                                              return old == before.end() ||
                                                     old->GetPasswordHash() != now->GetPasswordHash();
                                          }),
                           connections_.end());
        return connections_.size() != count;
    }

    // A copy taken under the lock, so the caller never sees a list that is half replaced.
    void HostAccounts::GetUserAccounts(std::vector<UserAccountData>& accounts)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        accounts = accounts_;
    }

    // Throws for an unknown, disabled or expired account; otherwise copies it out under the lock.
    void HostAccounts::GetUserAccount(UserAccountData& account, const std::string& userName)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const UserAccountData* const found = Find(userName);
        if (found == nullptr)
            Pal::Throw("Unknown user: ", userName);
        if (found->IsDisabled() || found->HasExpired())
            Pal::Throw("The account of '", userName, "' can no longer be used");
        account = *found;
    }

    // Runs during construction after accounts_ is loaded, without taking mutex_. A missing file
    // means no identifiers. Lines that cannot be read are kept word for word and written back at
    // the top of every save.
    void HostAccounts::LoadConnections()
    {
        if (!Pal::IO::Exists(sessionsPath_))
            return;
        // Each line: connection identifier, client application identifier, URL-encoded user name.
        std::size_t lineNumber = 0;
        for (const std::string& line : Pal::IO::ReadLines(sessionsPath_))
        {
            ++lineNumber;
            // Lines made only of spaces, tabs or carriage returns are skipped.
            if (line.find_first_not_of(" \t\r") == std::string::npos)
                continue;
            std::istringstream fields(line);
            std::string id;
            std::string application;
            std::string user;
            Connection connection;
            Pal::Guid guid;
            // Three fields separated by whitespace; anything after the third is ignored.
            bool readable = (fields >> id >> application >> user) && Pal::Guid::TryParse(id, guid) &&
                            Pal::Guid::TryParse(application, connection.clientApplicationId);
            if (readable)
            {
                try
                {
                    // A name that fails to decode marks the whole line unreadable.
                    connection.userName = Pal::UrlDecodeString(user);
                }
                catch (const std::exception&)
                {
                    readable = false;
                }
            }
            if (!readable)
            {
                PAL_LOG(Pal::Logging::Warning, "Cannot read line " << lineNumber << " of " << Pal::ToUtf8(sessionsPath_)
                                                                   << "; it is kept as it is");
                unreadableLines_.push_back(line);
                continue;
            }
            connection.id = Core::Types::Identifiers::ConnectionID(guid);
            // The identifiers of an account that is gone are of no use to anybody.
            if (Find(connection.userName) != nullptr)
                connections_.push_back(std::move(connection));
        }
        // The names are copied first because LimitConnectionsOf erases from connections_.
        // Repeating a name is harmless, since later calls find the count already within the limit.
        std::vector<std::string> users;
        for (const Connection& connection : connections_)
            users.push_back(connection.userName);
        for (const std::string& user : users)
            LimitConnectionsOf(user);
    }

    std::uint64_t HostAccounts::MarkSessionsChanged()
    {
        // Called with mutex_ held. Each change gets a larger number than the last.
        return ++generation_;
    }

    // The caller holds mutex_. The text holds unreadable lines first, then one line per
    // connection, "id application url-encoded-name", from least to most recently used.
    HostAccounts::SessionsSnapshot HostAccounts::TakeSessionsSnapshot() const
    {
        SessionsSnapshot snapshot;
        snapshot.generation = generation_;
        for (const std::string& line : unreadableLines_)
            snapshot.text += line + "\n";
        for (const Connection& connection : connections_)
            snapshot.text += connection.id.GetGuid().ToString() + " " + connection.clientApplicationId.ToString() + " " +
                             Pal::UrlEncodeString(connection.userName) + "\n";
        return snapshot;
    }

    // Example: two logins get changes 5 and 6, and the first to take saveMutex_ snapshots
    // generation 6 with both in it. That write sets writtenGeneration_ to 6, so the second call
    // finds 6 <= 6 and returns without writing.
    void HostAccounts::SaveSessions(std::uint64_t change)
    {
        std::lock_guard<std::mutex> lock(saveMutex_);
        // A write since the change holds it already (or its undoing).
        if (change <= writtenGeneration_)
            return;
        // The list as it stands now holds this change and every one made since: the logins waiting
        // behind this lock find theirs written, so a storm of logins costs a few writes, not one each.
        SessionsSnapshot newest;
        {
            std::lock_guard<std::mutex> state(mutex_);
            newest = TakeSessionsSnapshot();
        }
        // writtenGeneration_ moves only after the write succeeds, so a failed write leaves the
        // next call to write again.
        Pal::IO::WriteAllText(sessionsPath_, newest.text, Pal::IO::NewFileAccess::Private);
        writtenGeneration_ = newest.generation;
    }
}
