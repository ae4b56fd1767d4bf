/*
 * Drives RunTool in-process against a FakeServerAdministration and checks the connection, the
 * order of fetches and sends, the text on out and err, the exit code, and the copy kept for the
 * change check. Each test gets a temporary root holding a data folder shared as Data and one
 * administrator account, admin/secret. The user's data folders are redirected into root, so the
 * change-check file stays inside it. Connector gives RunTool a factory that records each
 * name/password pair and can be made to throw. Otherwise it wraps the fixture's one fake server in
 * a Proxy, so stored users and shares carry over between Run calls within a test.
 */
#include "Vantorel/Tools/Morvadel/ToolRun.h"

#include "FakeServerAdministration.h"
#include "Pal/IO/File.h"
#include "Pal/IO/FileSystem.h"
#include "Pal/RuntimeException.h"
#include "Pal/Text/Utf8.h"
#include "Vantorel/Core/Common/User/PasswordHash.h"
#include "Vantorel/Tools/Morvadel/ChangeCheck.h"
#include "support/EnvironmentOverride.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
    using MorvadelTests::FakeServerAdministration;
    using Vantorel::Core::Common::User::PasswordHash;
    using Vantorel::Core::Common::User::UserAccountData;
    using Vantorel::Core::Types::IO::MountPointInformation;
    using Vantorel::Core::Types::Network::UploadDownloadLimits;

    // Hands the tool a connection to the fake server, which outlives every run of a test.
    class Proxy : public Morvadel::IServerAdministration
    {
    public:
        // Holds a reference only, so the fixture's server must outlive every Proxy. RunTool owns
        // the Proxy through a unique_ptr and can destroy it without touching the fake.
        explicit Proxy(FakeServerAdministration& server)
            : server_(server)
        {
        }
        // Every call is forwarded as is, so server.requests shows exactly what the tool asked for.
        std::vector<MountPointInformation> GetMountPointInformation() override { return server_.GetMountPointInformation(); }
        std::vector<UserAccountData> GetUserAccountData() override { return server_.GetUserAccountData(); }
        void SetMountPointInformation(const std::vector<MountPointInformation>& shares) override
        {
            server_.SetMountPointInformation(shares);
        }
        void SetUserAccountData(const std::vector<UserAccountData>& users, bool replaceAll) override
        {
            server_.SetUserAccountData(users, replaceAll);
        }

    private:
        FakeServerAdministration& server_;
    };

    class ToolRunTests : public ::testing::Test
    {
    protected:
        // dataFolders is built from root; root is declared first, so it already exists.
        ToolRunTests()
            : dataFolders(root)
        {
            // The share's path must exist on disk, because the tests expect home folders to be
            // made beneath it and read the reason when that fails.
            const std::wstring dataRoot = root.WidePath() + L"/data";
            Pal::IO::CreateDirectories(dataRoot);
            server.shares = {MountPointInformation(L"Data", dataRoot, false)};
            // The account every test logs in with, so server.users starts with one entry and tests
            // count additions from one.
            server.users = {UserAccountData("admin", std::nullopt, true, false, false, UploadDownloadLimits(), L"",
                                            PasswordHash::ComputeSha2("admin", "secret"))};
        }

        Morvadel::ServerConnector Connector()
        {
            // Captures this, so the connector is only usable while the fixture lives.
            return [this](const std::string& userName, const std::string& password) {
                // Recorded before the failure check, so a refused connection still counts in
                // connections.
                connections.push_back(userName + "/" + password);
                // An empty connectionFailure lets the connection succeed.
                if (!connectionFailure.empty())
                    Pal::Throw(connectionFailure);
                return std::make_unique<Proxy>(server);
            };
        }

        int Run(const std::vector<std::string>& arguments)
        {
            // Both streams and the request log are cleared, but connections and the server's data
            // are not. Each Run's output therefore stands alone, while counts and stored users
            // build up over a test.
            out.str("");
            err.str("");
            server.requests.clear();
            std::vector<std::string> withName = arguments;
            // RunTool takes argv-style arguments with the program name first.
            withName.insert(withName.begin(), "Morvadel");
            return Morvadel::RunTool(withName, out, err, Connector());
        }

        std::wstring WriteSource(const std::string& content)
        {
            // Always the same file name, so a rewrite keeps the path and changes only the content,
            // which is what the change check compares.
            return root.WriteFile("users.csv", content).wstring();
        }


        TestSupport::TemporaryFolder root;
        TestSupport::DataFolderOverride dataFolders;
        FakeServerAdministration server;
        std::vector<std::string> connections;
        std::string connectionFailure;
        std::ostringstream out;
        std::ostringstream err;
    };

    TEST_F(ToolRunTests, ASyncFetchesMergesSendsAndRemembersTheFile)
    {
        // Ten comma-separated fields; the home /Data/Bob lies under the Data share.
        const std::string content = "bob,4102444800,0,0,0,0,,,/Data/Bob,pw\n";
        const std::string source = Pal::ToUtf8(WriteSource(content));

        EXPECT_EQ(0, Run({source, "--username", "admin", "--password", "secret"}));

        EXPECT_EQ("", out.str());
        EXPECT_EQ("", err.str());
        // Exactly one connection, made with the command-line credentials.
        EXPECT_EQ((std::vector<std::string>{"admin/secret"}), connections);
        // Shares are fetched before users, and both are sent back in the same order.
        EXPECT_EQ((std::vector<std::string>{"getMountPointInformation", "getUserAccountData",
                                            "setMountPointInformation", "setUserAccountData"}),
                  server.requests);
        ASSERT_EQ(2u, server.users.size());
        EXPECT_EQ("admin", server.users[0].GetUserName());
        // Bob's home is expected as a mount point named from the share and the user: Data_bob.
        EXPECT_EQ(L"Data_bob", server.users[1].GetLockedToHomeMountPoint());
        // The kept copy is expected to match the source byte for byte.
        EXPECT_EQ(content, Pal::IO::ReadAllText(Morvadel::GetChangeCheckFilePath()));
    }

    TEST_F(ToolRunTests, TheFileIsReadOnceSoTheCopyKeptIsWhatWasSynced)
    {
        // The file changes while the run connects: the users sent and the copy kept are both the
        // content read first, so the next run sees the change and syncs it.
        const std::string first = "bob,4102444800,0,0,0,0,,,/Data/Bob,pw\n";
        const std::wstring path = WriteSource(first);
        // Rewrites the source while the tool connects, which is after it has read the file.
        const Morvadel::ServerConnector connect = [&](const std::string&, const std::string&) {
            WriteSource("eve,0,0,0,0,0,,,/Data/Eve,pw\n");
            // Returns the interface pointer type so the lambda's return type matches
            // ServerConnector.
            return std::unique_ptr<Morvadel::IServerAdministration>(std::make_unique<Proxy>(server));
        };
        std::vector<std::string> arguments = {"Morvadel", Pal::ToUtf8(path), "--username", "admin", "--password", "secret"};

        // err is streamed on failure to show why the run failed.
        EXPECT_EQ(0, Morvadel::RunTool(arguments, out, err, connect)) << err.str();
        ASSERT_EQ(2u, server.users.size());
        // bob, not eve: the users sent come from the first read.
        EXPECT_EQ("bob", server.users[1].GetUserName());
        EXPECT_EQ(first, Pal::IO::ReadAllText(Morvadel::GetChangeCheckFilePath()));
    }

    TEST_F(ToolRunTests, TheSameFileSoonAfterIsSkippedWithoutConnecting)
    {
        const std::string source = Pal::ToUtf8(WriteSource("bob,4102444800,0,0,0,0,,,/Data,pw\n"));
        ASSERT_EQ(0, Run({source, "--username", "admin", "--password", "secret"}));

        // A second identical run inside the window makes no connection and no request.
        EXPECT_EQ(0, Run({source, "--username", "admin", "--password", "secret"}));
        EXPECT_EQ(1u, connections.size());
        EXPECT_TRUE(server.requests.empty());

        // A changed file goes through at once.
        WriteSource("bob,4102444800,0,0,0,0,,,/Data,pw\r\n");
        EXPECT_EQ(0, Run({source, "--username", "admin", "--password", "secret"}));
        EXPECT_EQ(2u, connections.size());
    }

    // The same file with other options is another run: --replace must take effect, and a wrong password
    // or another user must be told so rather than be skipped as already synced.
    TEST_F(ToolRunTests, TheSameFileWithOtherOptionsIsNeverSkipped)
    {
        // other can log in. eve exists only on the server, so a --replace run should drop her.
        server.users.push_back(UserAccountData("other", std::nullopt, true, false, false, UploadDownloadLimits(),
                                               L"", PasswordHash::ComputeSha2("other", "pw2")));
        server.users.push_back(UserAccountData("eve", std::nullopt, false, false, false, UploadDownloadLimits(),
                                               L"Data", PasswordHash::ComputeSha2("eve", "pw")));
        // The file lists admin and other as they already are, and adds bob.
        const std::string source = Pal::ToUtf8(
            WriteSource("admin,0,1,0,0,0,,,,secret\nother,0,1,0,0,0,,,,pw2\nbob,4102444800,0,0,0,0,,,/Data,pw\n"));
        ASSERT_EQ(0, Run({source, "--username", "admin", "--password", "secret"}));
        // admin, other, eve and bob.
        ASSERT_EQ(4u, server.users.size());

        // The connector throws with this text for this run. The expected err shows the message
        // passed on with the Exception prefix, and the run is not skipped as already synced.
        connectionFailure = "Cannot authenticate user.";
        EXPECT_EQ(1, Run({source, "--username", "admin", "--password", "wrong"}));
        EXPECT_EQ("Exception: Cannot authenticate user.\n", err.str());
        connectionFailure.clear();

        EXPECT_EQ(0, Run({source, "--username", "other", "--password", "pw2"}));
        // Three connections: the first sync, the refused one, and this one as other.
        EXPECT_EQ(3u, connections.size());

        EXPECT_EQ(0, Run({source, "--username", "admin", "--password", "secret", "--replace"}));
        EXPECT_EQ(4u, connections.size());
        // With --replace only the file's users are expected to reach the server: admin, other and
        // bob.
        EXPECT_EQ(3u, server.users.size()); // eve is gone

        // The same options once more within the window: skipped.
        EXPECT_EQ(0, Run({source, "--USERNAME", "ADMIN", "--password", "secret", "--replace"}));
        // --USERNAME and ADMIN still match the last run, so option names and the user name are
        // compared without regard to letter case.
        EXPECT_EQ(4u, connections.size());
    }

    TEST_F(ToolRunTests, ACopyThatCannotBeWrittenAfterASyncIsOnlyAWarning)
    {
        const std::string source = Pal::ToUtf8(WriteSource("bob,4102444800,0,0,0,0,,,/Data,pw\n"));
        // A folder where the copy goes cannot be replaced by a file.
        Pal::IO::CreateDirectories(Morvadel::GetChangeCheckFilePath());

        // Exit code zero although the copy failed, because the users reached the server.
        EXPECT_EQ(0, Run({source, "--username", "admin", "--password", "secret"}));

        EXPECT_EQ(2u, server.users.size());
        // find returning zero means err begins with the warning; the reason after the colon is
        // left unchecked.
        EXPECT_EQ(0u, err.str().find("Warning: the users were synced, but the copy for the change check could not "
                                     "be written: "))
            << err.str();
    }

    TEST_F(ToolRunTests, ABadLineFailsAfterTheFetchesAndSendsNothing)
    {
        const std::string source = Pal::ToUtf8(WriteSource("bob,4102444800,0,0,0,0,,,/Data,pw\namy,0,0,0,0,0,,,/Data,\n"));

        EXPECT_EQ(1, Run({source, "--username", "admin", "--password", "secret", "--replace"}));

        EXPECT_EQ("Exception: Line 2 is incorectly formatted: 'amy,0,0,0,0,0,,,/Data,'\nPlease check it contains "
                  "'User, ExpiryInSecondsSince1970, IsAdministrator, IsLockedToHome, IsReadOnly, IsDisabled, "
                  "UploadLimit, DownloadLimit, HomeDirectory, PlaintextPassword'\n",
                  err.str());
        // Only the shares were fetched before the bad line stopped the run. The users were never
        // fetched and nothing was sent.
        EXPECT_EQ((std::vector<std::string>{"getMountPointInformation"}), server.requests);
        // Still only admin.
        EXPECT_EQ(1u, server.users.size());
    }

    TEST_F(ToolRunTests, AnAccountExpiredAtCreationIsNamedInAWarning)
    {
        // 2100-01-01 is ahead; 1000000000 (2001) and 0 have passed. An administrator keeps no expiry.
        const std::string source = Pal::ToUtf8(WriteSource("bob,4102444800,0,0,0,0,,,/Data,pw\n"
                                                           "amy,1000000000,0,0,0,0,,,/Data,pw\n"
                                                           "root,0,1,0,0,0,,,/Data,pw\n"
                                                           "# an old one\n"
                                                           "old,0,0,0,0,0,,,/Data,pw\n"));

        EXPECT_EQ(0, Run({source, "--username", "admin", "--password", "secret"}));

        EXPECT_EQ("Warning: the account 'amy' (line 2) expires at 2001-09-09T01:46:40+00:00, which has passed: it "
                  "is stored expired and cannot log in.\n"
                  "Warning: the account 'old' (line 5) expires at 1970-01-01T00:00:00+00:00, which has passed: it "
                  "is stored expired and cannot log in.\n",
                  err.str());
        // Admin plus four accounts: the comment line adds no one, and the expired accounts are
        // still stored.
        EXPECT_EQ(5u, server.users.size());
    }

    TEST_F(ToolRunTests, TwoLinesOfOneUserSendNothing)
    {
        // The two names differ only in letter case.
        const std::string source = Pal::ToUtf8(WriteSource("Twin,4102444800,0,0,0,0,,,/Data/T,pw\n"
                                                           "twin,4102444800,1,0,0,0,,,/Data,pw\n"));

        EXPECT_EQ(1, Run({source, "--username", "admin", "--password", "secret"}));

        EXPECT_EQ("Exception: Lines 1 and 2 name the same user ('Twin' and 'twin'); the server does not tell user "
                  "names apart by letter case.\n",
                  err.str());
        // Both fetches happen, then the duplicate ends the run before any send.
        EXPECT_EQ((std::vector<std::string>{"getMountPointInformation", "getUserAccountData"}), server.requests);
        EXPECT_EQ(1u, server.users.size());
    }

    TEST_F(ToolRunTests, AFailedRunIsNotTakenForASyncedOne)
    {
        // /Missing matches no share.
        const std::string source = Pal::ToUtf8(WriteSource("bob,4102444800,0,0,0,0,,,/Missing/Bob,pw\n"));

        EXPECT_EQ(1, Run({source, "--username", "admin", "--password", "secret"}));
        // No copy is kept after a failure, so the next run cannot match it.
        EXPECT_FALSE(Pal::IO::Exists(Morvadel::GetChangeCheckFilePath()));

        // The same file right after fails again instead of being skipped as synced.
        EXPECT_EQ(1, Run({source, "--username", "admin", "--password", "secret"}));
        EXPECT_EQ("Exception: Cannot locate parent share for: '/Missing/Bob', line 1\n", err.str());
        // Both runs connected.
        EXPECT_EQ(2u, connections.size());
    }

    // The tool has no log: what the user reads is all there is. It says why a home folder could not
    // be made, and nothing it repeats from the file, the command line or the server can act on the
    // terminal (a control sequence, the 8-bit CSI, a text-direction override).
    TEST_F(ToolRunTests, MessagesSayWhyAFolderCouldNotBeMadeAndEscapeWhatTheyRepeat)
    {
        // A file stands at data/Blocked, so making a folder beneath it fails with Not a directory.
        root.WriteFile("data/Blocked", "a file where the folder should go");
        // The narrow form of the path, as it appears in the expected message.
        const std::string data = root.NarrowPath() + "/data";
        const struct
        {
            std::string content;
            std::string option;
            std::string failure;
            std::string err;
        } cases[] = {
            {"bob,4102444800,0,0,0,0,,,/Data/Blocked/Bob,pw\n", "", "",
             "Exception: Make directory '\"" + data + "/Blocked/Bob\"' failed. Reason: Not a directory\n"},
            {"bob,4102444800,0,0,0,0,,,Da\xC2\x9B" "31mta/Bob,pw\n", "", "",
             "Exception: Full path is not absolute: \"Da\\u009B31mta/Bob\"\n"},
            {"bob,4102444800,0,0,0,0,,,/Data/Sta\x1B[8mff\xE2\x81\xA6,pw\n", "", "",
             "Exception: Line 1 contains a home directory with a control, text-direction or invisible character: "
             "'/Data/Sta\\x1B[8mff\\u2066'\n"},
            {"bob,4102444800,0,0,0,0,,,/Data,pw\n", "--\xE2\x80\xAE" "x", "", "Exception: Unknown option: --\\u202Ex\n"},
            {"bob,4102444800,0,0,0,0,,,/Data,pw\n", "", "Refused\xC2\x9B" "2J\x1B]0;title\x07\nby the server",
             "Exception: Refused\\u009B2J\\x1B]0;title\\x07\nby the server\n"},
        };
        for (const auto& c : cases)
        {
            // Every case rewrites the same source and sets connectionFailure. An empty failure
            // lets the connection succeed, so the error must come from the file or the options.
            const std::string source = Pal::ToUtf8(WriteSource(c.content));
            std::vector<std::string> arguments = {source, "--username", "admin", "--password", "secret"};
            if (!c.option.empty())
                arguments.push_back(c.option);
            connectionFailure = c.failure;
            EXPECT_EQ(1, Run(arguments)) << c.err;
            EXPECT_EQ(c.err, err.str());
            // No case changes the server's users or shares.
            EXPECT_EQ(1u, server.users.size());
            EXPECT_EQ(1u, server.shares.size());
        }

        // The path given on the command line is escaped in the open error too.
        EXPECT_EQ(1, Run({"users\xE2\x80\xAE" "vsc.exe", "--username", "admin", "--password", "secret"}));
        EXPECT_EQ("Exception: Cannot open file: '\"users\\u202Evsc.exe\"'\n", err.str());
    }

    TEST_F(ToolRunTests, AFailedConnectionIsReportedBeforeAnyErrorInTheFile)
    {
        const std::string source = Pal::ToUtf8(WriteSource("not a user line\n"));
        connectionFailure = "Connection refused";

        EXPECT_EQ(1, Run({source, "--username", "admin", "--password", "secret"}));

        EXPECT_EQ("Exception: Connection refused\n", err.str());
        EXPECT_TRUE(server.requests.empty());
    }

    TEST_F(ToolRunTests, UsageAndCommandLineErrorsNeverConnect)
    {
        const std::string usage = "Usage: source_file --username name --password password [--replace] \n";
        const struct
        {
            std::vector<std::string> arguments;
            int exitCode;
            std::string out;
            std::string err;
        } cases[] = {
            {{}, 0, usage, ""},
            {{"users.csv"}, 0, usage, ""},
            {{"users.csv", "--username", "a", "--password", "p", "--help"}, 0, usage, ""},
            {{"users.csv", "--username", "a", "--password", "p", "--verbose"}, 1, "", "Exception: Unknown option: --verbose\n"},
            {{"users.csv", "--password", "p", "--username"}, 1, "",
             "Exception: Not enough arguments supplied for --username\n"},
            {{"missing.csv", "--username", "a", "--password", "p"}, 1, "",
             "Exception: Cannot open file: '\"missing.csv\"'\n"},
            // An option's value, a password above all, is never repeated where scheduled runs keep logs.
            {{"users.csv", "--username", "a", "--password", "sec\xE9ret"}, 1, "",
             "Exception: Argument 5, the value of --password, is not UTF-8 text.\n"},
            {{"users.csv", "--PASSWORD", "sec\xE9ret", "--username", "a"}, 1, "",
             "Exception: Argument 3, the value of --PASSWORD, is not UTF-8 text.\n"},
            {{"users.csv", "--username", "b\xF6" "b", "--password", "p"}, 1, "",
             "Exception: Argument 3, the value of --username, is not UTF-8 text.\n"},
            {{"users\xFF.csv", "--username", "a", "--password", "p"}, 1, "",
             "Exception: Argument 1 is not UTF-8 text: 'users\\xFF.csv'\n"},
            // A surrogate as CESU-8 writes it names no file this system could have made.
            {{"users\xED\xA0\x80.csv", "--username", "a", "--password", "p"}, 1, "",
             "Exception: Argument 1 is not UTF-8 text: 'users\\xED\\xA0\\x80.csv'\n"},
        };
        for (const auto& c : cases)
        {
            // Argument numbers count from the first argument after the program name: with
            // users.csv, --username, a, --password, the password is Argument 5.
            EXPECT_EQ(c.exitCode, Run(c.arguments)) << ::testing::PrintToString(c.arguments);
            EXPECT_EQ(c.out, out.str());
            EXPECT_EQ(c.err, err.str());
        }
        // No case reaches the connector, not even the file that cannot be opened.
        EXPECT_TRUE(connections.empty());
    }
}
