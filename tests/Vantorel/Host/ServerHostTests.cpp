/*
 * Tests ServerHost's start-up on a data folder under a temporary root. Load builds a host from the
 * folder and creates the missing files on a first start. Check, called where a start would happen,
 * must report the same failures. The tests inspect the configuration, accounts, certificate and
 * key that Load writes, the file modes it sets, the exact errors for broken or missing files, and
 * that a failed start leaves files as they were. A final test forks a child that drops to another
 * user and confirms that user can find the configuration but not read the secrets.
 */
#include "Vantorel/Host/ServerHost.h"

#include "Vantorel/Core/Common/User/PasswordHash.h"
#include "Vantorel/Core/Common/User/UserAccountData.h"
#include "Vantorel/Core/Types/LocalServerAccount.h"

#include "HostTestSupport.h"
#include "Pal/IO/FileSystem.h"
#include "Vantorel/Core/Paths.h"
#include "support/EnvironmentOverride.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <gtest/gtest.h>

namespace
{
    using namespace HostTests;
    using Vantorel::Core::Common::User::PasswordHash;
    using Vantorel::Core::Common::User::UserAccountData;
    using Vantorel::Host::ServerHost;

    class ServerHostTest : public ::testing::Test
    {
    protected:
        // The data folder sits two levels below the temporary root, so Load creates both it and
        // its parent, and both modes are checked.
        std::filesystem::path Folder() const { return root_.Path() / "Pemvara" / "Vantorel"; }
        std::filesystem::path File(const char* name) const { return Folder() / name; }

        TestSupport::TemporaryFolder root_;
    };

    TEST_F(ServerHostTest, FirstStartWritesDefaultsAdministratorAndAPrivateKeyThatLaterStartsKeep)
    {
        {
            // Scoped so the host is destroyed before the file checks that follow.
            const auto host = ServerHost::Load(Folder().wstring());
            std::vector<UserAccountData> accounts;
            host->Accounts().GetUserAccounts(accounts);
            ASSERT_EQ(accounts.size(), 1u);
            EXPECT_EQ(accounts[0].GetUserName(), "admin");
            EXPECT_TRUE(accounts[0].IsAdministrator());
            // The single account is the administrator with the default password.
            EXPECT_TRUE(PasswordHash::Verify("admin", Vantorel::Core::Types::LocalServerAccount::DefaultAdministratorPassword,
                                             accounts[0].GetPasswordHash()));
            EXPECT_TRUE(host->Configuration().GetSettings().shares.empty());
        }
        // Every user's desktop program looks for "vantorel.config" here; the secrets stay the owner's.
        EXPECT_EQ(ModeOf(Folder()), 0755u);
        EXPECT_EQ(ModeOf(Folder().parent_path()), 0755u);
        EXPECT_EQ(ModeOf(File("vantorel.config")), 0644u);
        EXPECT_EQ(ModeOf(File("vantorel.passwd")), 0600u);
        EXPECT_EQ(ModeOf(File("vantorel.key")), 0600u);
        EXPECT_TRUE(std::filesystem::is_regular_file(File("vantorel.config")));
        const std::string certificate = ReadWhole(File("vantorel.crt"));
        const std::string key = ReadWhole(File("vantorel.key"));
        // Only the certificate's form is checked; the key's text is kept to compare after the
        // later starts.
        EXPECT_NE(certificate.find("BEGIN CERTIFICATE"), std::string::npos);

        // A later Check and Load must not regenerate either credential: both files stay byte for
        // byte the same.
        ServerHost::Check(Folder().wstring());
        ServerHost::Load(Folder().wstring());
        EXPECT_EQ(ReadWhole(File("vantorel.crt")), certificate);
        EXPECT_EQ(ReadWhole(File("vantorel.key")), key);
    }

    TEST_F(ServerHostTest, ABrokenFileStopsTheStartNamingFileAndLineAndIsLeftAsItWas)
    {
        ServerHost::Load(Folder().wstring());
        const std::string goodConfiguration = ReadWhole(File("vantorel.config"));
        const std::string goodAccounts = ReadWhole(File("vantorel.passwd"));

        struct Case
        {
            const char* file;
            std::string text;
            std::string expected;
        };
        const std::string badRecord = "<data version=\"1.1\">\n<userAccountDatas>\n"
                                      "<userAccountData version=\"1.1\" username=\"\" passwordHash=\"$S$00\"/>\n"
                                      "</userAccountDatas>\n</data>\n";
        // Each case gives the prefix the failure must start with: the file's path, then its line
        // number; for the truncated accounts file only the path is pinned.
        const Case cases[] = {
            {"vantorel.config", "<vantorelConfiguration>\n<ports control=\"x\"", File("vantorel.config").string() + ":2:"},
            {"vantorel.passwd", "<data>\n<userAccountDatas>\n", File("vantorel.passwd").string() + ":"},
            {"vantorel.passwd", badRecord, File("vantorel.passwd").string() + ":3: "},
        };
        for (const Case& broken : cases)
        {
            SCOPED_TRACE(broken.file + (": " + broken.text));
            // Overwrites just this file with broken text while the other stays good.
            std::ofstream(File(broken.file), std::ios::binary | std::ios::trunc) << broken.text;

            const std::string failure = FailureOf([&]() { ServerHost::Load(Folder().wstring()); });
            // rfind from position 0 is a prefix test: it returns 0 only when the message begins
            // with the expected text.
            EXPECT_EQ(failure.rfind(broken.expected, 0), 0u) << failure;
            // Check must fail with the identical text, and the broken file must not be rewritten.
            EXPECT_EQ(FailureOf([&]() { ServerHost::Check(Folder().wstring()); }), failure);
            EXPECT_EQ(ReadWhole(File(broken.file)), broken.text);

            // Both files are restored so the next case breaks only its own file.
            std::ofstream(File("vantorel.config"), std::ios::binary | std::ios::trunc) << goodConfiguration;
            std::ofstream(File("vantorel.passwd"), std::ios::binary | std::ios::trunc) << goodAccounts;
        }
    }

    TEST_F(ServerHostTest, AMissingAccountsFileIsNotReplacedByANewAdministrator)
    {
        ServerHost::Load(Folder().wstring());
        std::filesystem::remove(File("vantorel.passwd"));

        // Losing the accounts file after a first start stops Load instead of creating a fresh
        // administrator, and the file stays absent.
        EXPECT_EQ(FailureOf([&]() { ServerHost::Load(Folder().wstring()); }).rfind(
                      File("vantorel.passwd").string() + ": missing; restore it", 0),
                  0u);
        EXPECT_FALSE(std::filesystem::exists(File("vantorel.passwd")));
    }

    TEST_F(ServerHostTest, AMissingConfigurationBesideAccountsStopsTheStartWithWhatToDo)
    {
        {
            const auto host = ServerHost::Load(Folder().wstring());
            // The changed password sets these accounts apart from a first start's defaults; in the
            // next test the same deletion with default accounts is repaired instead.
            host->Accounts().SetUserAccounts({UserAccountData::Create("admin", "changed", true, L"")}, false);
        }
        std::filesystem::remove(File("vantorel.config"));
        const std::string accounts = ReadWhole(File("vantorel.passwd"));

        const std::string expected = File("vantorel.config").string() +
                                     ": missing, while the accounts in vantorel.passwd are there; restore it, or write "
                                     "one that holds <vantorelConfiguration version=\"1\"/> to start with the default "
                                     "settings and no share";
        // Load and Check give the identical full message, and neither writes a configuration nor
        // touches the accounts.
        EXPECT_EQ(FailureOf([&]() { ServerHost::Load(Folder().wstring()); }), expected);
        EXPECT_EQ(FailureOf([&]() { ServerHost::Check(Folder().wstring()); }), expected);
        EXPECT_FALSE(std::filesystem::exists(File("vantorel.config")));
        EXPECT_EQ(ReadWhole(File("vantorel.passwd")), accounts);

        // What the text says works.
        std::ofstream(File("vantorel.config")) << "<vantorelConfiguration version=\"1\"/>\n";
        // The minimal file the message suggests loads with no shares and leaves the accounts
        // unchanged.
        EXPECT_TRUE(ServerHost::Load(Folder().wstring())->Configuration().GetSettings().shares.empty());
        EXPECT_EQ(ReadWhole(File("vantorel.passwd")), accounts);
    }

    TEST_F(ServerHostTest, AFirstStartThatStoppedBeforeItsSettingsIsFinishedByTheNext)
    {
        ServerHost::Load(Folder().wstring());
        std::filesystem::remove(File("vantorel.config"));
        // With the accounts still holding the default administrator password, a missing
        // configuration is taken as an interrupted first start and written anew.
        EXPECT_TRUE(ServerHost::Load(Folder().wstring())->Accounts().HasDefaultAdministratorPassword());
        EXPECT_TRUE(std::filesystem::is_regular_file(File("vantorel.config")));
    }

    TEST_F(ServerHostTest, AFolderOfAnEarlierVersionOpensToOtherUsersWhileRecordsAndLogsStayPrivate)
    {
        ServerHost::Load(Folder().wstring());
        std::filesystem::create_directories(Folder() / "Logs");
        for (const char* record : {"vantorel.userreport", "vantorel.transferreport"})
            std::ofstream(File(record)) << "a record\n";
        for (const std::filesystem::path& path : {File("vantorel.userreport"), File("vantorel.transferreport"),
                                                  File("Logs")})
            std::filesystem::permissions(path, std::filesystem::perms::all);
        // Owner-only modes on the folder and its parent, and wide-open records and Logs, set up
        // the state the next Load must correct.
        std::filesystem::permissions(Folder(), std::filesystem::perms::owner_all);
        std::filesystem::permissions(Folder().parent_path(), std::filesystem::perms::owner_all);

        ServerHost::Load(Folder().wstring());
        EXPECT_EQ(ModeOf(Folder()), 0755u);
        EXPECT_EQ(ModeOf(Folder().parent_path()), 0755u);
        EXPECT_EQ(ModeOf(File("vantorel.userreport")), 0600u);
        EXPECT_EQ(ModeOf(File("vantorel.transferreport")), 0600u);
        // Records become owner read-write and Logs owner-only, while the folder and its parent
        // open to 0755.
        EXPECT_EQ(ModeOf(File("Logs")), 0700u);

        // A mode an administrator chose is left alone.
        std::filesystem::permissions(Folder(), std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                                   std::filesystem::perms::group_exec);
        ServerHost::Load(Folder().wstring());
        // Only the owner-only mode above was widened; this 0750 survives a further Load.
        EXPECT_EQ(ModeOf(Folder()), 0750u);
    }

    TEST(ServerHostOtherUser, AnotherUsersDesktopProgramFindsTheServerButNoSecret)
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "acting as another user needs root";
        TestSupport::TemporaryFolder root;
        // The child's GetConfigFilePath must find the file Load writes under this overridden
        // machine-wide folder for the check to pass.
        const TestSupport::DataFolderOverride folders(root);
        const std::filesystem::path folder = std::filesystem::path(folders.MachineConfigDir()) / "Pemvara" / "Vantorel";
        ServerHost::Load(folder.wstring());
        // The test's own folders above the machine-wide one are open as /etc/xdg is.
        for (std::filesystem::path above = folders.MachineConfigDir(); above != root.Path().parent_path();
             above = above.parent_path())
            std::filesystem::permissions(above, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                                    std::filesystem::perms::group_exec |
                                                    std::filesystem::perms::others_read |
                                                    std::filesystem::perms::others_exec);

        // The child runs the other user's checks and reports them only through its exit status;
        // the parent just waits and reads it.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            constexpr uid_t Nobody = 65534;
            // Groups are dropped before the user, because after setuid the process can no longer
            // change its groups; _exit skips the forked copy's test-framework cleanup and static
            // destructors.
            if (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0)
                ::_exit(10);
            // What the desktop program's welcome looks for, and the files nobody else may read.
            int result = Pal::IO::Exists(Vantorel::Core::Paths::GetConfigFilePath()) ? 0 : 1;
            for (const char* secret : {"vantorel.passwd", "vantorel.key"})
            {
                // Only a refusal with EACCES passes; a successful open, or a failure for another
                // reason such as a missing file, sets bit 2.
                const int descriptor = ::open((folder / secret).c_str(), O_RDONLY | O_CLOEXEC);
                if (descriptor >= 0 || errno != EACCES)
                    result |= 2;
            }
            ::_exit(result);
        }
        int status = 0;
        // The result bits combine, so an exit status of 3 means the configuration was not found
        // and a secret was readable.
        ASSERT_EQ(child, ::waitpid(child, &status, 0));
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(0, WEXITSTATUS(status)) << "1: vantorel.config not found, 2: a secret readable, 10: no other user";
    }
}
