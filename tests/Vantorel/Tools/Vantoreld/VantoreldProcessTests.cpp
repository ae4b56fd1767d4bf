/*
 * Runs the built server as a child process and drives it as a user would: transfers over TCP and
 * UDT, the user-sync tool, refusal of taken ports and broken settings, a watch folder across other
 * logins and a restart, and file modes with the default-password warning. Start waits for the
 * ready line and returns null on failure, so callers assert the pointer. Stop sends SIGTERM and
 * requires exit code 0 within StopLimit; every test stops each server it starts. DataFolder points
 * into a temporary folder, and tests read its files directly to check what survives a restart.
 */
#include "Pal/Network/NetworkInitializer.h"
#include "Vantorel/Applications/Common/FolderWatching/WatchFolderTask.h"
#include "Vantorel/Core/Common/User/UserAccountFile.h"
#include "Pal/TaskService/TaskService.h"
#include "Vantorel/Core/Common/Channel/ChannelType.h"
#include "Vantorel/Core/Common/User/UserAccountData.h"
#include "Vantorel/Core/Types/IO/FileFolderTypes.h"
#include "Vantorel/Core/Types/LocalServerAccount.h"
#include "Vantorel/Core/Types/Network/ClientType.h"
#include "Vantorel/Core/Types/Transfer/TransferPhase.h"
#include "Vantorel/Engine/Client.h"
#include "Vantorel/Host/HostAccounts.h"
#include "Vantorel/Host/ServerSettings.h"

#include "Vantorel/EndToEnd/EndToEndSupport.h"
#include "support/ChildProcess.h"
#include "support/EnvironmentOverride.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <filesystem>
#include <memory>
#include <string>

// The built server program as a user runs it: on the fixed ports, in a machine-wide data folder of
// its own, reached by the engine's remote client and by the user-sync tool.
namespace
{
    using namespace EndToEndTests;
    using TlsTests::ChildProcess;
    using Vantorel::Core::Common::Channel::ChannelType;
    using Vantorel::Core::Common::User::UserAccountData;
    using Vantorel::Core::Types::IO::MountPointInformation;
    using Vantorel::Core::Types::Job::TransferAndSessionIDs;
    using Vantorel::Core::Types::Transfer::TransferPhase;
    namespace LocalServerAccount = Vantorel::Core::Types::LocalServerAccount;

    constexpr auto StartLimit = std::chrono::seconds(60);
    // Far past a busy machine's slowness; a server that hangs on its way out still fails.
    constexpr auto StopLimit = std::chrono::seconds(30);
    constexpr const char* ReadyText = "Vantoreld is listening";

    // Returns only the permission bits. On failure it returns 01000, above any value of mode &
    // 0777, so a missing file never matches an expected mode, and the failure message shows the
    // sentinel.
    unsigned ModeOf(const std::filesystem::path& path)
    {
        struct stat status = {};
        if (::stat(path.c_str(), &status) != 0)
            return 01000; // no such file
        return status.st_mode & 0777;
    }

    class VantoreldProcessTest : public ::testing::Test
    {
    protected:
        std::filesystem::path DataFolder() const
        {
            return std::filesystem::path(folders_.MachineConfigDir()) / "Pemvara" / "Vantorel";
        }

        // On failure the miss is recorded with the server's output and null is returned; callers
        // then ASSERT the pointer to end the test.
        std::unique_ptr<ChildProcess> Start()
        {
            auto server = std::make_unique<ChildProcess>(std::vector<std::string>{VANTORELD_PROGRAM});
            const bool ready = server->WaitForOutput(ReadyText, StartLimit);
            EXPECT_TRUE(ready) << server->Output();
            return ready ? std::move(server) : nullptr;
        }

        // SIGTERM ends the server within the limit with exit code 0.
        void Stop(std::unique_ptr<ChildProcess> server)
        {
            server->SendSignal(SIGTERM);
            // Timed from the signal, so an exit that only comes as WaitForExit gives up still
            // fails the second check.
            const auto started = std::chrono::steady_clock::now();
            const std::optional<int> code = server->WaitForExit(StopLimit);
            EXPECT_EQ(code, std::optional<int>(0)) << server->Output();
            EXPECT_LT(std::chrono::steady_clock::now() - started, StopLimit);
        }

        // The channel type is used both when the client is built and at Connect, so one test can
        // run the same steps over TCP and then UDT.
        std::shared_ptr<Vantorel::Engine::RemoteEngineClient> ConnectAsAdmin(ChannelType channelType)
        {
            auto client = std::make_shared<Vantorel::Engine::RemoteEngineClient>(
                service_, Pal::Guid::NewGuid(), false, channelType, std::nullopt, std::nullopt, std::nullopt,
                30303, 30304);
            client->Connect("127.0.0.1", LocalServerAccount::AdministratorName,
                            LocalServerAccount::DefaultAdministratorPassword, channelType,
                            Vantorel::Core::Types::Network::ClientType::Desktop);
            return client;
        }

        LogToStandardError log_;
        Pal::Network::NetworkInitializer network_;
        TestSupport::TemporaryFolder root_;
        // Built from root_, which is declared above it, so the data folders exist before any
        // server starts.
        TestSupport::DataFolderOverride folders_{root_};
        TestSupport::TemporaryFolder local_;
        TestSupport::TemporaryFolder share_;
        std::shared_ptr<Pal::TaskService> service_ = std::make_shared<Pal::TaskService>(8, "VantorelEngine");
    };

    TEST_F(VantoreldProcessTest, ServesTransfersAndTheSyncToolAndKeepsItsStateAcrossARestart)
    {
        std::unique_ptr<ChildProcess> server = Start();
        ASSERT_TRUE(server);
        // The certificate is created at the first start. It is kept here to compare after the
        // restart.
        const std::string certificate = ReadWhole(DataFolder() / "vantorel.crt");
        EXPECT_NE(certificate.find("BEGIN CERTIFICATE"), std::string::npos);

        // The administrator with the default password, from loopback, adds a share and sees it.
        {
            const auto client = ConnectAsAdmin(ChannelType::Tcp);
            // A fresh data folder starts with no shares.
            EXPECT_TRUE(client->GetMountPoints().empty());
            client->SetMountPointInformation({MountPointInformation(L"Share", share_.WidePath(), false)});
            const auto shares = client->GetMountPoints();
            ASSERT_EQ(shares.size(), 1u);
            EXPECT_EQ(shares[0].displayName, L"Share");
            client->Disconnect();
        }

        // A small tree goes up and comes back over each channel type, byte for byte.
        const std::string small = "a small file\n";
        // Just over one MiB: 1,048,579 bytes.
        const std::string large = Pattern(1024 * 1024 + 3);
        local_.WriteFile("out/Tree/small.txt", small);
        local_.WriteFile("out/Tree/inner/large.bin", large);
        // Both channel types move the same tree. Each pass removes the uploaded tree at its end,
        // so the next pass starts with an empty share.
        for (const ChannelType channelType : {ChannelType::Tcp, ChannelType::Udt})
        {
            SCOPED_TRACE(channelType == ChannelType::Tcp ? "over TCP" : "over UDT");
            const auto client = ConnectAsAdmin(channelType);
            const std::filesystem::path back = local_.Path() / (channelType == ChannelType::Tcp ? "backTcp" : "backUdt");
            std::filesystem::create_directories(back);

            const TransferAndSessionIDs upload = client->Upload(
                "upload", L"here", L"there", {(local_.Path() / "out" / "Tree").wstring()}, L"Share", L"", std::nullopt,
                true);
            // WaitForTransferEnd returns the final phase; anything but Completed fails the step.
            EXPECT_EQ(TransferPhase::Completed, WaitForTransferEnd(*client, upload));
            EXPECT_TRUE(Arrived(share_.Path() / "Tree" / "small.txt", small));
            EXPECT_TRUE(Arrived(share_.Path() / "Tree" / "inner" / "large.bin", large));
            // Two entries mean only Tree's direct children are listed, with the folder inner
            // before small.txt.
            const auto listed = client->ListFileOrDirectory(L"Share", L"Tree", 3);
            ASSERT_EQ(listed.size(), 2u);
            EXPECT_EQ(listed[0].GetRelativePath(), L"inner");
            EXPECT_EQ(listed[1].GetRelativePath(), L"small.txt");

            const TransferAndSessionIDs download = client->Download("download", L"there", L"here", L"Share",
                                                                    {L"Tree"}, back.wstring(), std::nullopt, true);
            EXPECT_EQ(TransferPhase::Completed, WaitForTransferEnd(*client, download));
            EXPECT_TRUE(Arrived(back / "Tree" / "small.txt", small));
            EXPECT_TRUE(Arrived(back / "Tree" / "inner" / "large.bin", large));
            // After both directions finish, no partial file may remain in the share.
            EXPECT_TRUE(PartialFilesBelow(share_.Path()).empty());
            client->Disconnect();
            std::filesystem::remove_all(share_.Path() / "Tree");
        }

        // The user-sync tool adds a user with a home folder below the share.
        const std::filesystem::path users =
            local_.WriteFile("users.csv", "dora,4102444800,0,1,0,0,,,/Share/dora,dora's-password\n");
        std::string output;
        // The tool logs in as admin with the default password, which is still valid because
        // nothing has changed it yet.
        EXPECT_EQ(0, TlsTests::RunProgram({MORVADEL_PROGRAM, users.string(), "--username", "admin", "--password",
                                           LocalServerAccount::DefaultAdministratorPassword},
                                          output))
            << output;
        const std::vector<UserAccountData> accounts =
            Vantorel::Host::HostAccounts::LoadAccounts((DataFolder() / "vantorel.passwd").wstring());
        ASSERT_EQ(accounts.size(), 2u);
        EXPECT_EQ(accounts[1].GetUserName(), "dora");
        // A home below the share root gets a share of its own named Share_dora, which the settings
        // file also records.
        EXPECT_EQ(accounts[1].GetLockedToHomeMountPoint(), L"Share_dora");
        const auto settings = Vantorel::Host::LoadServerSettings((DataFolder() / "vantorel.config").wstring());
        ASSERT_EQ(settings.shares.size(), 2u);
        EXPECT_EQ(settings.shares[1].displayName, L"Share_dora");
        EXPECT_TRUE(std::filesystem::is_directory(share_.Path() / "dora"));

        // Stop takes ownership, so server is empty until Start assigns it again.
        Stop(std::move(server));

        // After a restart: the same certificate, accounts and shares.
        server = Start();
        ASSERT_TRUE(server);
        // The same certificate after the restart shows it was loaded rather than made anew.
        EXPECT_EQ(ReadWhole(DataFolder() / "vantorel.crt"), certificate);
        {
            const auto client = ConnectAsAdmin(ChannelType::Tcp);
            // Counts come from the restarted server itself, so they show both files were reloaded.
            EXPECT_EQ(client->GetUserAccountData().size(), 2u);
            EXPECT_EQ(client->GetMountPointInformation().size(), 2u);
            client->Disconnect();
        }
        Stop(std::move(server));
    }

    TEST_F(VantoreldProcessTest, RefusesToStartOnTakenPortsOrWithABrokenConfigurationWithOneClearLine)
    {
        std::unique_ptr<ChildProcess> server = Start();
        ASSERT_TRUE(server);
        std::string output;
        // A second server on the same ports exits with 1 and names the taken port, while the first
        // keeps running.
        EXPECT_EQ(1, TlsTests::RunProgram({VANTORELD_PROGRAM}, output, StartLimit));
        EXPECT_NE(output.find("Vantoreld: already in use: TCP port 30303 on 127.0.0.1"), std::string::npos) << output;
        Stop(std::move(server));

        const std::filesystem::path configuration = DataFolder() / "vantorel.config";
        const std::string broken = "<vantorelConfiguration>\n<ports control=\"30303\" tcpData=\"-1\" udpData=\"0\"/>\n"
                                   "</vantorelConfiguration>\n";
        // Written only after Stop, so no running server holds the file.
        std::ofstream(configuration, std::ios::binary | std::ios::trunc) << broken;
        // The error has the form path:line: message, led by the program name.
        const std::string expected = "Vantoreld: " + configuration.string() +
                                     ":2: \"tcpData\" must be a whole number from 0 to 65535, not \"-1\"";
        // Both a check-only run and a normal start refuse the file with the same line.
        EXPECT_EQ(1, TlsTests::RunProgram({VANTORELD_PROGRAM, "--check"}, output, StartLimit));
        EXPECT_NE(output.find(expected), std::string::npos) << output;
        EXPECT_EQ(1, TlsTests::RunProgram({VANTORELD_PROGRAM}, output, StartLimit));
        EXPECT_NE(output.find(expected), std::string::npos) << output;
        // Refusing the settings leaves the file byte for byte as written.
        EXPECT_EQ(ReadWhole(configuration), broken);
    }

    TEST_F(VantoreldProcessTest, AWatchFolderKeepsSyncingThroughAnotherLoginOfItsUserAndADroppedConnection)
    {
        using Vantorel::Applications::Common::FolderWatching::RunWatchFolderPass;
        using Vantorel::Applications::Common::FolderWatching::WatchFolderTaskSettings;
        // The data folder is filled before the first start, so the server begins with this share
        // and these two accounts, and admin does not have the default password.
        std::filesystem::create_directories(DataFolder());
        Vantorel::Host::ServerSettings settings;
        settings.shares = {MountPointInformation(L"Share", share_.WidePath(), false)};
        Vantorel::Host::SaveServerSettings(settings, (DataFolder() / "vantorel.config").wstring());
        Vantorel::Core::Common::User::UserAccountFile::Save(
            {UserAccountData::Create("admin", "a better password", true, L""),
             UserAccountData::Create("anna", "secret", false, L"")},
            (DataFolder() / "vantorel.passwd").wstring());
        std::unique_ptr<ChildProcess> server = Start();
        ASSERT_TRUE(server);

        // The desktop program and its watch folders share one client application identifier.
        const Pal::Guid application = Pal::Guid::NewGuid();
        // Each call is another desktop login of anna under the same application identifier the
        // watch folder uses.
        const auto interactive = [&]() {
            auto client = std::make_shared<Vantorel::Engine::RemoteEngineClient>(
                service_, application, false, ChannelType::Tcp, std::nullopt, std::nullopt, std::nullopt, 30303,
                30304);
            client->Connect("127.0.0.1", "anna", "secret", ChannelType::Tcp,
                            Vantorel::Core::Types::Network::ClientType::Desktop);
            return client;
        };
        WatchFolderTaskSettings watch;
        watch.clientApplicationId = application;
        watch.user = "anna";
        watch.host = "127.0.0.1";
        watch.password = "secret";
        watch.preferredChannelType = ChannelType::Tcp;
        watch.sourceFolder = (local_.Path() / "watched").wstring();
        watch.destinationMountPoint = L"Share";
        std::filesystem::create_directories(local_.Path() / "watched");
        // Stays true throughout, so no pass is asked to stop early.
        const std::atomic<bool> running{true};
        // Writes a new file into the watched folder, runs one pass, and reports whether the file
        // arrived intact in the share. Exceptions become failures, so the later steps still run.
        const auto syncs = [&](const std::string& name) {
            const std::string content = "the file " + name + "\n";
            local_.WriteFile("watched/" + name, content);
            try
            {
                RunWatchFolderPass(watch, &running, 4);
            }
            catch (const std::exception& exception)
            {
                ADD_FAILURE() << "the pass failed: " << exception.what();
            }
            return Arrived(share_.Path() / name, content);
        };

        // The first pass logs in with the password and keeps the identifier it gets.
        EXPECT_TRUE(syncs("first.txt"));
        // The first pass stores its connection identifier in watch, and later passes reuse it.
        ASSERT_TRUE(watch.connectionId.has_value());

        // The user logs in interactively twice more; the watch folder's next pass still gets in.
        const auto desktop = interactive();
        // Kept to confirm the same identifier after the restart.
        const std::optional<Pal::Guid> desktopConnection = desktop->GetConnectionId();
        ASSERT_TRUE(desktopConnection.has_value());
        // A second interactive login, held open while the next pass runs.
        const auto secondDesktop = interactive();
        EXPECT_TRUE(syncs("second.txt"));

        // Every connection drops with a restart; the first session reconnects with its identifier on
        // its next request, and the watch folder's next pass gets in with its own.
        Stop(std::move(server));
        // The restart drops every connection, including the desktop ones.
        server = Start();
        ASSERT_TRUE(server);
        // Polls until a desktop request succeeds, because requests may fail while the client
        // reconnects.
        EXPECT_TRUE(ServerMainTests::WaitUntil([&]() {
            try
            {
                desktop->GetMountPoints();
                return true;
            }
            catch (const std::exception&)
            {
                return false;
            }
        }));
        // The reconnected session keeps the identifier it had before the restart.
        EXPECT_EQ(desktop->GetConnectionId(), desktopConnection);
        EXPECT_TRUE(syncs("third.txt"));
        desktop->Disconnect();
        Stop(std::move(server));
    }

    TEST_F(VantoreldProcessTest, OtherUsersSeeTheFolderButNoSecretAndTheDefaultPasswordIsCalledOutUntilChanged)
    {
        const std::string warning = "The administrator 'admin' still has the default password";
        std::unique_ptr<ChildProcess> server = Start();
        ASSERT_TRUE(server);
        // The default password is called out at every start until it is changed.
        EXPECT_TRUE(server->WaitForOutput(warning, StartLimit)) << server->Output();

        // Another user's desktop program must find "vantorel.config"; nobody else reads secrets or
        // the records of who did what.
        const auto client = ConnectAsAdmin(ChannelType::Tcp);
        client->SetMountPointInformation({MountPointInformation(L"Share", share_.WidePath(), false)});
        client->Disconnect();
        const std::filesystem::path folder = DataFolder();
        struct Expected
        {
            std::filesystem::path path;
            unsigned mode;
        };
        // The folders and the public files (settings and certificate) are readable by others; the
        // accounts, key and user report are owner-only files, and Logs is an owner-only folder.
        const auto checkModes = [&]() {
            for (const Expected& expected : {Expected{folder.parent_path(), 0755}, Expected{folder, 0755},
                                             Expected{folder / "vantorel.config", 0644},
                                             Expected{folder / "vantorel.crt", 0644},
                                             Expected{folder / "vantorel.passwd", 0600},
                                             Expected{folder / "vantorel.key", 0600},
                                             Expected{folder / "vantorel.userreport", 0600},
                                             Expected{folder / "Logs", 0700}})
                EXPECT_EQ(expected.mode, ModeOf(expected.path)) << expected.path;
        };
        checkModes();
        Stop(std::move(server));

        // A folder an earlier version made for its owner alone is opened at the next start.
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
        std::filesystem::permissions(folder.parent_path(), std::filesystem::perms::owner_all);
        std::filesystem::permissions(folder / "Logs", std::filesystem::perms::all);

        // The password set as the README says: the user-sync tool with the administrator's line.
        const std::filesystem::path users = local_.WriteFile("admin.csv", "admin,0,1,0,0,0,,,,a-better-password\n");
        server = Start();
        ASSERT_TRUE(server);
        // Confirms that the start restored every expected mode.
        checkModes();
        std::string output;
        EXPECT_EQ(0, TlsTests::RunProgram({MORVADEL_PROGRAM, users.string(), "--username", "admin", "--password",
                                           LocalServerAccount::DefaultAdministratorPassword},
                                          output))
            << output;
        Stop(std::move(server));
        // A fresh start is needed, because the warning is printed at startup.
        server = Start();
        ASSERT_TRUE(server);
        // One second without the warning counts as the warning no longer being printed.
        EXPECT_FALSE(server->WaitForOutput(warning, std::chrono::seconds(1))) << server->Output();
        Stop(std::move(server));
    }
}
