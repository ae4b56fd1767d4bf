/*
 * Exercises HostAccounts, which checks logins against an accounts file and records the connection
 * identifiers it issues in a sessions file. Each test gets a fresh temporary folder, and the
 * fixture writes the initial accounts plus a user anna before any HostAccounts is built. LogIn
 * does a password login and keeps any identifier handed out. LogInDirect logs in again with such
 * an identifier, so issuing and reuse can be checked across instances built on the same two files.
 * The cases cover the default administrator password, account states, per-user identifier limits,
 * concurrent logins, unreadable session lines, leftover temporary files and changes written at
 * once.
 */
#include "Vantorel/Host/HostAccounts.h"

#include "Vantorel/Core/Common/User/UserAccountData.h"
#include "Vantorel/Core/Common/User/UserAccountFile.h"
#include "Vantorel/Core/Types/LocalServerAccount.h"

#include "HostTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
    using namespace HostTests;
    using Vantorel::Core::Common::User::UserAccountData;
    using Vantorel::Core::Common::User::UserAccountFile;
    using Vantorel::Core::Types::Identifiers::ConnectionID;
    using Vantorel::Core::Types::Identifiers::ServerApplicationID;
    using Vantorel::Host::HostAccounts;

    // The tests rely on the initial accounts accepting this password for admin.
    const char* const DefaultPassword = Vantorel::Core::Types::LocalServerAccount::DefaultAdministratorPassword;

    class HostAccountsTest : public ::testing::Test
    {
    protected:
        HostAccountsTest()
        {
            // Saved before any HostAccounts exists, so every instance in a test loads these
            // accounts, anna included.
            std::vector<UserAccountData> accounts = HostAccounts::InitialAccounts();
            accounts.push_back(UserAccountData::Create("anna", "secret", false, L"Anna"));
            UserAccountFile::Save(accounts, AccountsPath());
        }

        // Both files live in the test's own folder, where the leftover test also plants its files.
        std::wstring AccountsPath() const { return (folder_.Path() / "vantorel.passwd").wstring(); }
        std::wstring SessionsPath() const { return (folder_.Path() / "vantorel.sessions").wstring(); }

        // Whether the login succeeds; the connection identifier it hands out.
        bool LogIn(HostAccounts& accounts, const std::string& user, const std::string& password,
                   const std::string& endpoint, const std::optional<Pal::Guid>& application = std::nullopt)
        {
            UserAccountData account;
            // Cleared first, so a login that issues no identifier leaves it empty rather than
            // holding one from an earlier login.
            connection_.reset();
            return accounts.AuthenticateUser(ServerApplicationID(), application, user, password, endpoint, {}, account,
                                             connection_);
        }

        bool LogInDirect(HostAccounts& accounts, const std::string& user, const Pal::Guid& application,
                         const ConnectionID& connection)
        {
            UserAccountData account;
            // No password: the user, the client application and the identifier must match what was
            // issued.
            return accounts.AuthenticateUserDirect(ServerApplicationID(), application, user, connection, account);
        }

        TestSupport::TemporaryFolder folder_;
        std::optional<ConnectionID> connection_;
    };

    TEST_F(HostAccountsTest, TheDefaultAdministratorPasswordWorksOnlyFromThisMachineUntilItIsReplaced)
    {
        HostAccounts accounts(AccountsPath(), SessionsPath());
        EXPECT_TRUE(LogIn(accounts, "admin", DefaultPassword, "127.0.0.1:50000"));
        EXPECT_TRUE(LogIn(accounts, "admin", DefaultPassword, "127.0.0.2:50000"));
        EXPECT_FALSE(LogIn(accounts, "admin", DefaultPassword, "192.168.1.5:50000"));
        EXPECT_FALSE(LogIn(accounts, "admin", DefaultPassword, "10.127.0.1:50000"));
        EXPECT_FALSE(LogIn(accounts, "admin", "wrong", "127.0.0.1:50000"));
        // Another user's password works from anywhere.
        EXPECT_TRUE(LogIn(accounts, "anna", "secret", "192.168.1.5:50000"));

        // Once admin has a password of its own, the default one is refused, even from loopback.
        accounts.SetUserAccounts({UserAccountData::Create("admin", "a new password", true, L"")}, false);
        EXPECT_TRUE(LogIn(accounts, "admin", "a new password", "192.168.1.5:50000"));
        EXPECT_FALSE(LogIn(accounts, "admin", DefaultPassword, "127.0.0.1:50000"));
    }

    TEST_F(HostAccountsTest, DisabledExpiredAndUnknownAccountsCannotLogIn)
    {
        // One hour in the past, so carl's account has already expired.
        const auto expired = Pal::DateTime::AddSeconds(Pal::DateTime::UtcNow(), -3600);
        const UserAccountData anna = UserAccountData::Create("anna", "secret", false, L"Anna");
        HostAccounts accounts(AccountsPath(), SessionsPath());
        // bert and carl carry anna's hash, so "secret" matches it and their refusals can only come
        // from their account state.
        accounts.SetUserAccounts({UserAccountData("bert", std::nullopt, false, false, true, {}, L"",
                                                  anna.GetPasswordHash()),
                                  UserAccountData("carl", expired, false, false, false, {}, L"", anna.GetPasswordHash())},
                                 false);

        EXPECT_FALSE(LogIn(accounts, "bert", "secret", "127.0.0.1:1"));
        EXPECT_FALSE(LogIn(accounts, "carl", "secret", "127.0.0.1:1"));
        EXPECT_FALSE(LogIn(accounts, "nobody", "secret", "127.0.0.1:1"));
        UserAccountData account;
        // FailureOf's no-exception text must not come back: looking up the disabled or the unknown
        // user throws.
        EXPECT_NE(FailureOf([&]() { accounts.GetUserAccount(account, "bert"); }), "<nothing thrown>");
        EXPECT_NE(FailureOf([&]() { accounts.GetUserAccount(account, "nobody"); }), "<nothing thrown>");
        // The lookup by "Anna" yields the account whose user name is "anna", although anna is not
        // in the list just set.
        accounts.GetUserAccount(account, "Anna");
        EXPECT_EQ(account.GetUserName(), "anna");
    }

    TEST_F(HostAccountsTest, AConnectionIdentifierLogsInTheSameApplicationAgainUntilThePasswordChanges)
    {
        const Pal::Guid application = Pal::Guid::NewGuid();
        ConnectionID issued;
        {
            HostAccounts accounts(AccountsPath(), SessionsPath());
            // A password login from a named client application is given a connection identifier.
            ASSERT_TRUE(LogIn(accounts, "anna", "secret", "192.168.1.5:1", application));
            ASSERT_TRUE(connection_.has_value());
            issued = *connection_;
            // None for the default administrator password: everybody knows it.
            ASSERT_TRUE(LogIn(accounts, "admin", DefaultPassword, "127.0.0.1:1", application));
            // LogIn reset the optional, so this shows that no identifier was issued at all.
            EXPECT_FALSE(connection_.has_value());
        }
        // After the first instance is gone, the sessions file has owner-only mode 0600.
        EXPECT_EQ(ModeOf(SessionsPath()), 0600u);

        HostAccounts reloaded(AccountsPath(), SessionsPath());
        // A new instance reads the identifier from the file. It works only for the same user,
        // application and identifier; changing any one of them fails.
        EXPECT_TRUE(LogInDirect(reloaded, "anna", application, issued));
        EXPECT_FALSE(LogInDirect(reloaded, "anna", Pal::Guid::NewGuid(), issued));
        EXPECT_FALSE(LogInDirect(reloaded, "admin", application, issued));
        EXPECT_FALSE(LogInDirect(reloaded, "anna", application, ConnectionID(Pal::Guid::NewGuid())));

        // A new password for anna revokes the identifier issued before it.
        reloaded.SetUserAccounts({UserAccountData::Create("anna", "changed", false, L"Anna")}, false);
        EXPECT_FALSE(LogInDirect(reloaded, "anna", application, issued));
    }

    TEST_F(HostAccountsTest, EveryLoginKeepsItsOwnIdentifierAndOneUsersLoginsNeverEvictAnothersOnes)
    {
        // The desktop program and its watch folders log in with one client application identifier.
        const Pal::Guid application = Pal::Guid::NewGuid();
        HostAccounts accounts(AccountsPath(), SessionsPath());
        accounts.SetUserAccounts({UserAccountData::Create("bert", "other", false, L"")}, false);
        // bert logs in first; anna then gets three identifiers from different endpoints.
        ASSERT_TRUE(LogIn(accounts, "bert", "other", "192.168.1.6:1", application));
        const ConnectionID bert = *connection_;
        ASSERT_TRUE(LogIn(accounts, "anna", "secret", "192.168.1.5:1", application));
        const ConnectionID watchFolder = *connection_;
        ASSERT_TRUE(LogIn(accounts, "anna", "secret", "192.168.1.5:2", application));
        const ConnectionID interactive = *connection_;
        ASSERT_TRUE(LogIn(accounts, "anna", "secret", "192.168.1.5:3", application));
        const ConnectionID leastUsed = *connection_;
        // Direct logins mark watchFolder and interactive as used, which leaves leastUsed as her
        // least recently used identifier.
        EXPECT_TRUE(LogInDirect(accounts, "anna", application, watchFolder));
        EXPECT_TRUE(LogInDirect(accounts, "anna", application, interactive));

        // Anna fills her own list; the identifiers she used last and Bert's stay.
        for (std::size_t login = 0; login + 2 < HostAccounts::MaximumConnectionsPerUser; ++login)
            ASSERT_TRUE(LogIn(accounts, "anna", "secret", "192.168.1.5:4", application));
        EXPECT_TRUE(LogInDirect(accounts, "anna", application, watchFolder));
        EXPECT_TRUE(LogInDirect(accounts, "anna", application, interactive));
        EXPECT_FALSE(LogInDirect(accounts, "anna", application, leastUsed));
        EXPECT_TRUE(LogInDirect(accounts, "bert", application, bert));

        // Far more logins of hers still leave Bert's alone, and a restart keeps what is left.
        for (std::size_t login = 0; login < HostAccounts::MaximumConnectionsPerUser; ++login)
            ASSERT_TRUE(LogIn(accounts, "anna", "secret", "192.168.1.5:5", application));
        const ConnectionID last = *connection_;
        // The reload shows that the file holds exactly what the running instance kept.
        HostAccounts reloaded(AccountsPath(), SessionsPath());
        EXPECT_TRUE(LogInDirect(reloaded, "bert", application, bert));
        EXPECT_TRUE(LogInDirect(reloaded, "anna", application, last));
        EXPECT_FALSE(LogInDirect(reloaded, "anna", application, watchFolder));
    }

    TEST_F(HostAccountsTest, LoginsAtOnceAllKeepTheirIdentifiersInTheFile)
    {
        // The file is written outside the accounts' lock, by whichever login comes first, with the
        // list as it stands then: no login's identifier may be missing from what is written last.
        const Pal::Guid application = Pal::Guid::NewGuid();
        std::vector<UserAccountData> users;
        // Six users, so their logins compete for the one sessions file and never for one user's
        // own list.
        for (int user = 0; user < 6; ++user)
            users.push_back(UserAccountData::Create("user" + std::to_string(user), "pw", false, L""));
        HostAccounts accounts(AccountsPath(), SessionsPath());
        accounts.SetUserAccounts(users, false);

        std::vector<std::vector<ConnectionID>> issued(users.size());
        std::vector<std::thread> threads;
        // One thread per user, each doing eight logins at the same time as the others.
        for (std::size_t user = 0; user < users.size(); ++user)
            threads.emplace_back([&, user]() {
                for (int login = 0; login < 8; ++login)
                {
                    UserAccountData account;
                    std::optional<ConnectionID> connection;
                    // An identifier is recorded only when the login succeeds and hands one out.
                    if (accounts.AuthenticateUser(ServerApplicationID(), application, users[user].GetUserName(), "pw",
                                                  "127.0.0.1:1", {}, account, connection) &&
                        connection)
                        issued[user].push_back(*connection);
                }
            });
        for (std::thread& thread : threads)
            thread.join();

        // After every join, a fresh instance knows only what was written, so each identifier must
        // have reached the file.
        HostAccounts reloaded(AccountsPath(), SessionsPath());
        for (std::size_t user = 0; user < users.size(); ++user)
        {
            // Every one of the eight logins must have succeeded and issued an identifier.
            ASSERT_EQ(issued[user].size(), 8u);
            for (const ConnectionID& connection : issued[user])
                EXPECT_TRUE(LogInDirect(reloaded, users[user].GetUserName(), application, connection));
        }
    }

    TEST_F(HostAccountsTest, LinesOfTheSessionsFileThatCannotBeReadAreKeptAtTheNextWrite)
    {
        const Pal::Guid application = Pal::Guid::NewGuid();
        {
            HostAccounts accounts(AccountsPath(), SessionsPath());
            ASSERT_TRUE(LogIn(accounts, "anna", "secret", "192.168.1.5:1", application));
        }
        const ConnectionID kept = *connection_;
        // Lines the sessions reader cannot parse, appended after the valid entry.
        const std::vector<std::string> unreadable = {"not a line this version can read",
                                                     "00000000-0000-0000-0000-00000000000g x anna", "%zz"};
        {
            // Opened in append mode, so the entry written by the first instance stays in front of
            // them.
            std::ofstream file(std::filesystem::path(SessionsPath()), std::ios::app);
            for (const std::string& line : unreadable)
                file << line << "\n";
        }

        HostAccounts accounts(AccountsPath(), SessionsPath());
        EXPECT_TRUE(LogInDirect(accounts, "anna", application, kept));
        // A new login makes the instance write the sessions file again.
        ASSERT_TRUE(LogIn(accounts, "anna", "secret", "192.168.1.5:2", application));
        const std::string text = ReadWhole(SessionsPath());
        // Each unreadable line must still be in the file, whole and ending in a newline.
        for (const std::string& line : unreadable)
            EXPECT_NE(text.find(line + "\n"), std::string::npos) << line;
        HostAccounts reloaded(AccountsPath(), SessionsPath());
        // Both the old identifier and the new one survive the rewrite and the reload.
        EXPECT_TRUE(LogInDirect(reloaded, "anna", application, kept));
        EXPECT_TRUE(LogInDirect(reloaded, "anna", application, *connection_));
    }

    // A server killed while writing either file leaves a temporary copy full of password hashes or
    // connection identifiers; the next start removes it and leaves every other file alone.
    TEST_F(HostAccountsTest, TemporaryCopiesOfInterruptedWritesAreRemovedAtStart)
    {
        const std::string hashes = ReadWhole(AccountsPath());
        // Named as a dot, the file's own name, a dot and six characters, and filled with real
        // password hashes.
        const std::vector<std::string> leftovers = {".vantorel.passwd.Ab12Cd", ".vantorel.sessions.x9Y8z7"};
        // Near misses that must stay: a five-character suffix, no leading dot, or a different base
        // name.
        const std::vector<std::string> others = {".vantorel.passwd.Ab12C", "vantorel.passwd.Ab12Cd",
                                                 ".vantorel.config.Ab12Cd", ".vantorel.key.Ab12Cd"};
        for (const std::string& name : leftovers)
            folder_.WriteFile(name, hashes);
        for (const std::string& name : others)
            folder_.WriteFile(name, "not a leftover");

        // Building the instance is all it takes to do the cleanup.
        HostAccounts accounts(AccountsPath(), SessionsPath());

        for (const std::string& name : leftovers)
            EXPECT_FALSE(std::filesystem::exists(folder_.Path() / name)) << name;
        for (const std::string& name : others)
            EXPECT_EQ(ReadWhole(folder_.Path() / name), "not a leftover") << name;
        // The real accounts file survives the cleanup and still logs anna in.
        EXPECT_TRUE(LogIn(accounts, "anna", "secret", "192.168.1.5:1"));
    }

    TEST_F(HostAccountsTest, ChangesAreWrittenAtOnceAndAListWithoutAdministratorIsRefused)
    {
        HostAccounts accounts(AccountsPath(), SessionsPath());
        // With true the list is written at once, and a positive version is returned.
        const std::int32_t version = accounts.SetUserAccounts(
            {UserAccountData::Create("root", "pw", true, L""), UserAccountData::Create("dora", "pw", false, L"Dora")},
            true);
        EXPECT_GT(version, 0);
        // Read back straight from the file, the accounts come in the order they were given.
        const std::vector<UserAccountData> stored = HostAccounts::LoadAccounts(AccountsPath());
        ASSERT_EQ(stored.size(), 2u);
        EXPECT_EQ(stored[0].GetUserName(), "root");
        EXPECT_EQ(stored[1].GetUserName(), "dora");
        // The accounts file is written with owner-only mode 0600.
        EXPECT_EQ(ModeOf(AccountsPath()), 0600u);

        // The current text is kept to show that the refused list does not touch the file.
        const std::string before = ReadWhole(AccountsPath());
        EXPECT_EQ(FailureOf([&]() {
                      // This list has no administrator, so it is refused with the message below.
                      accounts.SetUserAccounts({UserAccountData::Create("dora", "pw", false, L"Dora")}, true);
                  }),
                  "The accounts must keep at least one administrator who is not disabled");
        // Both the file and the in-memory list keep their two accounts.
        EXPECT_EQ(ReadWhole(AccountsPath()), before);
        std::vector<UserAccountData> current;
        accounts.GetUserAccounts(current);
        EXPECT_EQ(current.size(), 2u);
    }
}
