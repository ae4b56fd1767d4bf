/*
 * Runs the user-sync tool as its own process against a live server child process, then checks what
 * the server stored on disk. SetUp starts the server, waits for its ready line and logs in as the
 * default administrator to add one share; TearDown sends SIGTERM and expects exit code 0. Sync
 * writes the CSV to a temporary folder, runs the tool with administrator credentials and keeps its
 * output in output_. The helpers read the accounts and settings files directly, so each check sees
 * what was stored rather than what a session reports. The folder overrides keep the server's data
 * and the tool's own files inside temporary folders.
 */
#include "Pal/Network/NetworkInitializer.h"
#include "Pal/TaskService/TaskService.h"
#include "Vantorel/Core/Common/Channel/ChannelType.h"
#include "Vantorel/Core/Common/User/UserAccountData.h"
#include "Vantorel/Core/Types/IO/MountPointInformation.h"
#include "Vantorel/Core/Types/LocalServerAccount.h"
#include "Vantorel/Core/Types/Network/ClientType.h"
#include "Vantorel/Engine/Client.h"
#include "Vantorel/Host/HostAccounts.h"
#include "Vantorel/Host/ServerSettings.h"

#include "support/ChildProcess.h"
#include "support/EnvironmentOverride.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

// The user-sync tool as an administrator runs it: the built Morvadel against a started Vantoreld in
// a machine-wide data folder of its own.
namespace
{
    using TlsTests::ChildProcess;
    using Vantorel::Core::Common::Channel::ChannelType;
    using Vantorel::Core::Common::User::UserAccountData;
    using Vantorel::Core::Types::IO::MountPointInformation;
    namespace LocalServerAccount = Vantorel::Core::Types::LocalServerAccount;

    // Bounds both the wait for the server's ready line and each run of the tool in Sync.
    constexpr auto StartLimit = std::chrono::seconds(60);
    // Far past a busy machine's slowness; a server that hangs on its way out still fails.
    constexpr auto StopLimit = std::chrono::seconds(30);
    // SetUp waits for this line before logging in, so the first login never races the server's
    // startup.
    constexpr const char* ReadyText = "Vantoreld is listening";

    class MorvadelSyncTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Started with no arguments, so the server takes its settings from the data folder
            // that folders_ redirects into root_.
            server_ = std::make_unique<ChildProcess>(std::vector<std::string>{VANTORELD_PROGRAM});
            // server_ is assigned before this check, so even when the ready line never comes,
            // TearDown still signals the process.
            ASSERT_TRUE(server_->WaitForOutput(ReadyText, StartLimit)) << server_->Output();

            // One share to hold the home folders, set as an administrator would.
            std::filesystem::create_directories(share_.Path());
            // The default password is valid because every test starts the server on an empty data
            // folder.
            const auto client = Connect(LocalServerAccount::AdministratorName,
                                        LocalServerAccount::DefaultAdministratorPassword);
            // The CSV home paths such as /Share/Staff/dora are resolved below this share's folder.
            client->SetMountPointInformation({MountPointInformation(L"Share", share_.WidePath(), false)});
            client->Disconnect();
        }

        void TearDown() override
        {
            // Returns early when SetUp failed before the server was created, since there is
            // nothing to signal.
            if (!server_)
                return;
            server_->SendSignal(SIGTERM);
            // This check runs after every test, so a test that leaves the server stuck fails here,
            // and the server's output shows why.
            EXPECT_EQ(std::optional<int>(0), server_->WaitForExit(StopLimit)) << server_->Output();
        }

        // Each call makes a new client with a new identifier over loopback TCP. The tests call it
        // to prove that a stored password really logs in.
        std::shared_ptr<Vantorel::Engine::RemoteEngineClient> Connect(const std::string& user,
                                                                      const std::string& password)
        {
            auto client = std::make_shared<Vantorel::Engine::RemoteEngineClient>(
                service_, Pal::Guid::NewGuid(), false, ChannelType::Tcp, std::nullopt, std::nullopt, std::nullopt,
                30303, 30304);
            client->Connect("127.0.0.1", user, password, ChannelType::Tcp,
                            Vantorel::Core::Types::Network::ClientType::Desktop);
            return client;
        }

        std::filesystem::path DataFolder() const
        {
            return std::filesystem::path(folders_.MachineConfigDir()) / "Pemvara" / "Vantorel";
        }

        // The order of the returned accounts is the order the tests index: admin first, then the
        // users in the order they were added.
        std::vector<UserAccountData> Accounts() const
        {
            return Vantorel::Host::HostAccounts::LoadAccounts((DataFolder() / "vantorel.passwd").wstring());
        }

        std::vector<std::wstring> ShareNames() const
        {
            std::vector<std::wstring> names;
            for (const auto& share :
                 Vantorel::Host::LoadServerSettings((DataFolder() / "vantorel.config").wstring()).shares)
                names.push_back(share.displayName);
            return names;
        }

        // Changes whenever the server stores its accounts anew (they are replaced as a whole).
        ino_t AccountsFileIdentity() const
        {
            struct stat status{};
            // EXPECT rather than ASSERT because the helper returns a value; if stat fails, the
            // zero-initialised status yields inode 0.
            EXPECT_EQ(0, ::stat((DataFolder() / "vantorel.passwd").c_str(), &status));
            return status.st_ino;
        }

        // Runs the tool as the default administrator with the file and the extra options.
        int Sync(const std::string& csv, std::vector<std::string> options = {})
        {
            // The CSV is written into local_, outside the share the server serves.
            const std::filesystem::path source = local_.WriteFile("users.csv", csv);
            std::vector<std::string> arguments = {MORVADEL_PROGRAM, source.string(), "--username",
                                                  LocalServerAccount::AdministratorName, "--password",
                                                  LocalServerAccount::DefaultAdministratorPassword};
            arguments.insert(arguments.end(), options.begin(), options.end());
            // Cleared first so each check reads only this run's output.
            output_.clear();
            // The exit code is returned: the tests expect 0 when the file is accepted and 1 when
            // it is refused.
            return TlsTests::RunProgram(arguments, output_, StartLimit);
        }

        // Moves the last sync out of the tool's five-minute window.
        void AgeTheLastSync() const
        {
            // The tool keeps a copy of the last synced file here, and the copy's modification time
            // marks when that sync ran.
            const std::filesystem::path copy =
                std::filesystem::path(folders_.UserConfigHome()) / "Pemvara" / "Vantorel" / "morvadel.temp";
            // 301 seconds is one second past the 300-second window, so the next run is no longer
            // skipped as too recent.
            std::filesystem::last_write_time(copy, std::filesystem::last_write_time(copy) - std::chrono::seconds(301));
        }

        Pal::Network::NetworkInitializer network_;
        TestSupport::TemporaryFolder root_;
        // Built from root_, so root_ must be declared above it; members are constructed in
        // declaration order.
        TestSupport::DataFolderOverride folders_{root_};
        TestSupport::TemporaryFolder local_;
        TestSupport::TemporaryFolder share_;
        std::shared_ptr<Pal::TaskService> service_ = std::make_shared<Pal::TaskService>(8, "VantorelEngine");
        std::unique_ptr<ChildProcess> server_;
        std::string output_;
    };

    // Column order follows the header line. dora's password field holds commas, so everything
    // after the ninth field is taken as the password. The admin line keeps the default password,
    // so listing it changes nothing.
    const std::string Users = "# User, ExpiryInSecondsSince1970, IsAdministrator, IsLockedToHome, IsReadOnly, "
                              "IsDisabled, UploadLimit, DownloadLimit, HomeDirectory, PlaintextPassword\n"
                              "admin,0,1,0,0,0,,,,vantorel\n"
                              "dora,4102444800,0,1,0,0,2000000,,/Share/Staff/dora,dora's,pass,with,comma\n"
                              "eli,4102444800,0,1,1,0,,,/Share,eli\n";

    TEST_F(MorvadelSyncTest, AFirstSyncCreatesUsersAndHomesAndTheSameFileAgainSendsNothing)
    {
        // A successful run prints nothing, so any output here fails the test.
        ASSERT_EQ(0, Sync(Users)) << output_;
        EXPECT_EQ("", output_);
        const std::vector<UserAccountData> accounts = Accounts();
        ASSERT_EQ(3u, accounts.size());
        EXPECT_EQ("dora", accounts[1].GetUserName());
        // A home below the share root gets its own share, named share plus underscore plus user
        // (Share_dora). eli's home, the share root itself, stays locked to Share.
        EXPECT_EQ(L"Share_dora", accounts[1].GetLockedToHomeMountPoint());
        EXPECT_EQ(L"Share", accounts[2].GetLockedToHomeMountPoint());
        EXPECT_EQ((std::vector<std::wstring>{L"Share", L"Share_dora"}), ShareNames());
        // The tool also creates the home folder on disk.
        EXPECT_TRUE(std::filesystem::is_directory(share_.Path() / "Staff" / "dora"));
        // The password arrives as typed, its comma and inner blank included.
        Connect("dora", "dora's,pass,with,comma")->Disconnect();

        // Within the window the run is skipped; after it, the same file is merged and found unchanged,
        // the administrator's line included: nothing is stored anew either way.
        const ino_t stored = AccountsFileIdentity();
        // This run falls inside the five-minute window after the first one, so it is skipped yet
        // still exits with 0.
        EXPECT_EQ(0, Sync(Users)) << output_;
        // An unchanged inode shows the accounts file was not rewritten, because the server
        // replaces the file as a whole when it stores.
        EXPECT_EQ(stored, AccountsFileIdentity());
        AgeTheLastSync();
        // After aging, the run goes through, but the merge finds every account unchanged.
        EXPECT_EQ(0, Sync(Users)) << output_;
        EXPECT_EQ(stored, AccountsFileIdentity());
        EXPECT_EQ(3u, Accounts().size());
    }

    TEST_F(MorvadelSyncTest, AReplaceThatWouldDropTheAdministratorIsRefusedAndChangesNothing)
    {
        ASSERT_EQ(0, Sync(Users)) << output_;
        const ino_t stored = AccountsFileIdentity();

        // The three lists are: one without admin, one with only a comment, and one where admin's
        // IsDisabled column is 1. Each would leave no usable admin.
        for (const std::string& csv : {std::string("eli,4102444800,0,1,1,0,,,/Share,eli\n"), std::string("# none\n"),
                                       std::string("admin,0,1,0,0,1,,,,vantorel\n")})
        {
            // Each refusal exits with 1, and the message shows that nothing reached the server.
            EXPECT_EQ(1, Sync(csv, {"--replace"})) << csv;
            EXPECT_NE(std::string::npos, output_.find("Exception: Nothing was sent: the user list would no longer "
                                                      "hold 'admin'"))
                << output_;
            EXPECT_EQ(stored, AccountsFileIdentity());
        }
        EXPECT_EQ(3u, Accounts().size());
        // The administrator still logs in.
        Connect(LocalServerAccount::AdministratorName, LocalServerAccount::DefaultAdministratorPassword)
            ->Disconnect();

        // A replace that keeps the administrator goes through, even right after a plain run of a file.
        EXPECT_EQ(0, Sync("admin,0,1,0,0,0,,,,vantorel\neli,4102444800,0,1,1,0,,,/Share,eli\n", {"--replace"}))
            << output_;
        // The replace keeps exactly the two listed accounts, so dora is dropped.
        EXPECT_EQ(2u, Accounts().size());
    }

    TEST_F(MorvadelSyncTest, HostileNamesAndHomeFoldersAreRefusedWithTheirLine)
    {
        // A folder outside the share, reached through a symbolic link inside it, is the target of
        // the /Share/escape/bob case.
        const std::filesystem::path outside = local_.Path() / "outside";
        std::filesystem::create_directories(outside);
        std::filesystem::create_directory_symlink(outside, share_.Path() / "escape");

        // Each case pairs a CSV line with a substring of the expected error. Line numbers read 2
        // because the admin line always comes first.
        const struct
        {
            std::string line;
            std::string message;
        } cases[] = {
            {"bob/evil,0,0,0,0,0,,,/Share,pw", "Line 2 contains an invalid username"},
            {"<b>bob</b>,0,0,0,0,0,,,/Share,pw", "Line 2 contains an invalid username"},
            {"bob,0,0,0,0,0,,,/Share/../../etc,pw", "Line 2 contains a home directory outside its share"},
            {"bob,0,0,0,0,0,,,/Share/./x,pw", "Line 2 contains a home directory outside its share"},
            {"bob,0,0,0,0,0,,,/Share/escape/bob,pw",
             "/escape/bob\"' failed. Reason: a symbolic link on the way leads outside the share"},
            {"bob,0,0,0,0,0,,,/Share/B\xE2\x80\xAEob,pw",
             "Line 2 contains a home directory with a control, text-direction or invisible character: "
             "'/Share/B\\u202Eob'"},
            // A folder that would show as "Bob" beside the real one, and one whose name is no UTF-8.
            {"bob,0,0,0,0,0,,,/Share/Bo\xE2\x80\x8B" "b,pw",
             "Line 2 contains a home directory with a control, text-direction or invisible character: "
             "'/Share/Bo\\u200Bb'"},
            {"bob,0,0,0,0,0,,,/Share/B\xED\xA0\x80ob,pw", "Line 2 is not UTF-8 text."},
            {"bob,0,0,0,0,0,500000,,/Share,pw", "Line 2 contains an upload limit value below 1000000"},
            {"bob,0,0,0,0,0,,,/Share,  ", "Line 2 contains an empty password"},
            // The login refuses these passwords: stored, they would lock bob out.
            {"bob,0,0,0,0,0,,,/Share,pass word", "Line 2 contains a password with a blank, a tab"},
            {"bob,0,0,0,0,0,,,/Share,pass\tword", "Line 2 contains a password with a blank, a tab"},
        };
        // A failed run leaves no copy behind, so each case runs in full.
        for (const auto& c : cases)
        {
            // The valid admin line comes first so that only the case line can be refused.
            EXPECT_EQ(1, Sync("admin,0,1,0,0,0,,,,vantorel\n" + c.line + "\n")) << c.line;
            EXPECT_NE(std::string::npos, output_.find(c.message)) << c.line << ": " << output_;
            // Only admin and the one share remain, so a refused line adds neither an account nor a
            // share.
            EXPECT_EQ(1u, Accounts().size()) << c.line;
            EXPECT_EQ((std::vector<std::wstring>{L"Share"}), ShareNames()) << c.line;
        }
        // Shows that no case created anything through the symbolic link.
        EXPECT_TRUE(std::filesystem::is_empty(outside));
    }

    TEST_F(MorvadelSyncTest, AByteOrderMarkBeforeTheFirstLineIsNoPartOfIt)
    {
        // Before a comment, the comment is still skipped.
        ASSERT_EQ(0, Sync("\xEF\xBB\xBF# exported as UTF-8 with signature\nadmin,0,1,0,0,0,,,,vantorel\n"))
            << output_;
        // Before a user line, the user keeps a plain name.
        ASSERT_EQ(0, Sync("\xEF\xBB\xBF" "fay,4102444800,0,1,0,0,,,/Share,fay\nadmin,0,1,0,0,0,,,,vantorel\n"))
            << output_;
        // Two accounts, with admin still first even though fay leads the file, so new accounts go
        // after the ones already stored.
        const std::vector<UserAccountData> accounts = Accounts();
        ASSERT_EQ(2u, accounts.size());
        EXPECT_EQ("fay", accounts[1].GetUserName());
        // Logging in as "fay" proves the byte order mark was stripped rather than kept in the
        // stored name.
        Connect("fay", "fay")->Disconnect();
    }
}
