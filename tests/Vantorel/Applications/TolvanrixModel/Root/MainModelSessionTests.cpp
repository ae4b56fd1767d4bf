/*
 * Tests how the root main model handles sessions: the local computer at the initial load, the
 * first-start login to this machine's server, remote connections and their argument checks,
 * bookmarks, failure reporting, cancelling, and tab activation and closing. Most tests use the
 * fixture's model with fake sessions and fake clients, drive it through its async calls, wait for
 * its worker and then read what the recording listener heard. The first-start tests instead build
 * a separate model for each case over a temporary data folder through StartProgram, and stop it
 * with StopProgram before that folder goes away. The last of them runs a real server engine on
 * loopback ports with real remote clients, so password checks and certificate pinning run end to
 * end.
 */
#include "RootModelTestSupport.h"

#include "Pal/IO/File.h"
#include "Pal/Network/SelfSignedCertificate.h"
#include "Pal/Network/Socket.h"
#include "Pal/RuntimeException.h"
#include "Pal/TaskService/TaskService.h"
#include "Vantorel/Applications/TolvanrixModel/Settings/ISettingsModel.h"
#include "Vantorel/Core/Client/KnownServers.h"
#include "Vantorel/Core/Paths.h"
#include "Vantorel/Core/Types/Exceptions/UserException.h"
#include "Vantorel/Core/Types/LoginAnswers.h"
#include "Vantorel/Engine/Client.h"
#include "Vantorel/Engine/ServerAnswer.h"
#include "Vantorel/Engine/VantorelEngine.h"
#include "Vantorel/Core/Server/Main/MainTestSupport.h"
#include "Vantorel/Core/Server/ServerTestSupport.h"
#include "support/ExceptionText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>

using namespace TestSupport;
using namespace Vantorel::Applications::TolvanrixModel;
using Vantorel::Core::Common::Channel::ChannelType;
using Vantorel::Core::Types::Exceptions::UserException;

namespace
{
    // Creates any missing parent folders, then the file with no content; the callers only need the
    // file to exist.
    void WriteEmptyFile(const std::wstring& path)
    {
        const std::filesystem::path file(path);
        std::filesystem::create_directories(file.parent_path());
        // The unnamed stream creates the file, or truncates an existing one, and closes it at the
        // end of the statement.
        std::ofstream{file};
    }

    // Runs the action and returns the code of the UserException it throws, as an int, or 0 when it
    // throws nothing; any other exception type passes through to the caller.
    int UserErrorOf(const std::function<void()>& action)
    {
        try
        {
            action();
        }
        catch (const UserException& e)
        {
            return static_cast<int>(e.GetCode());
        }
        return 0;
    }

    // Adds helpers that start and stop extra program instances of their own, beside the fixture's
    // model, for tests whose behaviour is decided at start.
    class SessionsTest : public RootModelTest
    {
    protected:
        // One start of the program over the data folders in force: a root model of its own with fake
        // sessions and the given remote clients, started and its initial load run.
        std::shared_ptr<MainModel> StartProgram(RecordingListener& startListener,
                                                const std::shared_ptr<Vantorel::Engine::IClientFactory>& startClients,
                                                const std::shared_ptr<FakeSession::Made>& startSessions)
        {
            MainModelParts parts;
            parts.createSession = FakeSession::Factory(startSessions);
            parts.remoteClientFactory = startClients;
            const std::shared_ptr<MainModel> started = MainModel::Create(Pal::Guid::NewGuid(), std::move(parts));
            // The listener is attached before Start and the initial load, so errors and welcomes
            // raised while starting are recorded.
            started->SetMainModelChanged(&startListener);
            started->SetMainModelNotifyErrors(&startListener);
            started->Start();
            started->DoTheInitialLoad();
            // Waits until the model's worker has run the initial load, so the first-start login
            // and the local pane are finished before the caller counts clients and errors.
            WaitForWorkerOf(*started);
            return started;
        }

        // Ends a model made by StartProgram; each case calls it while its TemporaryFolder and
        // DataFolderOverride are still in scope.
        static void StopProgram(MainModel& started)
        {
            started.StopBackgroundPolling();
            started.Shutdown();
        }
    };
}

// The initial load adds exactly one local session, announced with its first mount point selected,
// no relative directory, a known total size and no error reported.
TEST_F(SessionsTest, TheInitialLoadAddsTheLocalComputerWithItsFirstView)
{
    StartModel();
    const std::shared_ptr<FakeSession> local = AddLocalSession();
    ASSERT_NE(local, nullptr);
    EXPECT_TRUE(local->IsLocal());

    const auto added = listener.Added();
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].session, local);
    const FileBrowserTabData& tab = added[0].tabData;
    ASSERT_FALSE(tab.GetMountPoints().empty());
    EXPECT_EQ(tab.GetSelectedMountPointIndex(), 0);
    EXPECT_EQ(tab.GetRelativeDirectory(), L"");
    EXPECT_TRUE(tab.GetTotalBytes().has_value());
    EXPECT_TRUE(listener.Errors().empty());
}

// Of the four combinations of welcome marker and server configuration, only "no marker, server
// configured" connects. It does so once, to localhost over TCP as a desktop client with the
// default admin password, and the listener hears one welcome carrying that client's id.
TEST_F(SessionsTest, TheFirstStartLogsInToTheLocalServerOnlyWithoutTheWelcomeMarkerAndWithAServerConfiguration)
{
    struct Case
    {
        const char* name;
        bool welcomeCompleted;
        bool serverConfigured;
        bool connects;
    };
    const Case cases[] = {
        {"welcome completed, server configured", true, true, false},
        {"welcome completed, no server", true, false, false},
        {"no marker, no server", false, false, false},
        {"no marker, server configured", false, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets its own data folder, so one case's marker and configuration file cannot
        // leak into the next.
        TemporaryFolder root;
        DataFolderOverride data(root);
        if (c.welcomeCompleted)
            WriteEmptyFile(Vantorel::Core::Paths::GetWelcomeCompletedFilePath());
        if (c.serverConfigured)
            WriteEmptyFile(Vantorel::Core::Paths::GetConfigFilePath());

        RecordingListener caseListener;
        const auto caseClients = std::make_shared<FakeClientFactory>();
        const auto caseSessions = std::make_shared<FakeSession::Made>();
        // A fresh model per case, because whether to log in is decided when the program starts.
        const std::shared_ptr<MainModel> caseModel = StartProgram(caseListener, caseClients, caseSessions);

        const auto created = caseClients->Created();
        ASSERT_EQ(created.size(), c.connects ? 1u : 0u);
        if (c.connects)
        {
            ASSERT_EQ(created[0]->connects.size(), 1u);
            const FakeClient::ConnectCall& call = created[0]->connects[0];
            EXPECT_EQ(call.host, "localhost");
            EXPECT_TRUE(created[0]->ofLocalServer) << "the default password goes only to this machine's server";
            EXPECT_EQ(call.userName, "admin");
            EXPECT_EQ(call.password, MainModel::LocalServerDefaultPassword);
            EXPECT_EQ(call.preferredChannelType, ChannelType::Tcp);
            EXPECT_EQ(call.clientType, Vantorel::Core::Types::Network::ClientType::Desktop);
            EXPECT_EQ(caseListener.Welcomes(), std::vector<Pal::Guid>{created[0]->GetClientId()});
        }
        else
        {
            EXPECT_TRUE(caseListener.Welcomes().empty());
        }
        // The local pane opens either way.
        EXPECT_NE(caseSessions->Of(Pal::Guid()), nullptr);
        StopProgram(*caseModel);
    }
}

// A remote connection's session is named user@host. Its first view comes from what the fake client
// serves: one mount point "Data", one listed row, 1000 bytes in total and 400 free. The new tab is
// activated once, and no welcome is sent, since this is not the first-start login.
TEST_F(SessionsTest, AConnectionNamesItsSessionUserAtHostAndAnnouncesItsFirstView)
{
    StartModel();
    const std::shared_ptr<FakeSession> remote = ConnectRemote("server1", "bob");
    ASSERT_NE(remote, nullptr);
    EXPECT_EQ(remote->GetSessionName(), "bob@server1");

    const auto added = listener.Added();
    ASSERT_EQ(added.size(), 1u);
    const FileBrowserTabData& tab = added[0].tabData;
    ASSERT_EQ(tab.GetMountPoints().size(), 1u);
    EXPECT_EQ(tab.GetMountPoints()[0].displayName, L"Data");
    EXPECT_EQ(tab.GetSelectedMountPointIndex(), 0);
    ASSERT_EQ(tab.GetRows().size(), 1u);
    EXPECT_EQ(tab.GetRows()[0].GetRelativePath(), L"listed.txt");
    EXPECT_EQ(tab.GetTotalBytes(), 1000);
    EXPECT_EQ(tab.GetFreeBytes(), 400);
    EXPECT_EQ(listener.Activated(), std::vector<Pal::Guid>{remote->GetClientID()});
    EXPECT_TRUE(listener.Welcomes().empty());
}

// The user's cancel reaches every server's request, on the caller's thread: the model's own worker is
// the one that waits for the answer.
TEST_F(SessionsTest, CancellingReachesTheRequestsOfEveryRemoteSession)
{
    StartModel();
    ASSERT_NE(ConnectRemote("server1", "bob"), nullptr);
    ASSERT_NE(ConnectRemote("server2", "amy"), nullptr);

    model->CancelServerRequestsInProgress();

    // One client per ConnectRemote; each must have seen exactly one cancel.
    const auto created = clients->Created();
    ASSERT_EQ(created.size(), 2u);
    for (const auto& client : created)
        EXPECT_EQ(client->cancelledRequests, 1);
}

// Empty fields fail with a user error whose code depends on the first empty field, in the order
// host, user, password. Whitespace anywhere in the user or password (inside, trailing, or a tab)
// fails with a message instead. Both throw synchronously, so no client is ever created.
TEST_F(SessionsTest, ConnectionArgumentsAreCheckedBeforeAnythingIsPosted)
{
    StartModel();
    struct Case
    {
        const char* host;
        const char* user;
        const char* password;
        int userError;
        const char* message;
    };
    const Case cases[] = {
        {"", "", "", 18, nullptr},
        {"host", "", "", 19, nullptr},
        {"host", "bob", "", 20, nullptr},
        {"host", "b ob", "secret", 0, "Supplied string cannot contain whitespace"},
        {"host", "bob", "secret ", 0, "Supplied string cannot contain whitespace"},
        {"host", "bob", "se\tcret", 0, "Supplied string cannot contain whitespace"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.host) + "|" + c.user + "|" + c.password);
        // The lambda is run inside UserErrorOf or MessageOf, so the synchronous throw from the
        // argument check is caught there and not by the test.
        const auto connect = [&] {
            model->DoConnectToVantorelAsync(c.host, c.user, c.password, std::nullopt, false, false, std::nullopt,
                                            std::nullopt, false);
        };
        if (c.message == nullptr)
            EXPECT_EQ(UserErrorOf(connect), c.userError);
        else
            EXPECT_EQ(MessageOf(connect), c.message);
    }
    // Waiting here lets any connection that had been posted run before clients are counted, so an
    // empty list proves nothing was posted.
    WaitForWorker();
    EXPECT_TRUE(clients->Created().empty());
}

// Connecting twice to the same server and user with the bookmark flag set keeps a single bookmark
// and writes the settings file, while each connection still adds its own tab.
TEST_F(SessionsTest, AddingToTheBookmarksHappensOnceAndIsSaved)
{
    StartModel();
    for (int i = 0; i < 2; ++i)
    {
        model->DoConnectToVantorelAsync("server1", "bob", "secret", std::nullopt, true, false, std::nullopt,
                                        std::nullopt, false);
        WaitForWorker();
    }
    const auto bookmarks = model->GetSettingsModel()->GetBookmarksModel()->GetBookmarks();
    ASSERT_EQ(bookmarks.size(), 1u);
    EXPECT_EQ(bookmarks[0].server, "server1");
    EXPECT_EQ(bookmarks[0].username, "bob");
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(Vantorel::Core::Paths::GetSettingsFilePath())));
    EXPECT_EQ(listener.Added().size(), 2u);
}

namespace
{
    // A server's "exception" answer as the client raises it: the server's words are all of its text.
    Vantorel::Engine::ServerAnswerException ServerAnswering(const std::string& words)
    {
        // The same words are given for both constructor arguments.
        return Vantorel::Engine::ServerAnswerException(words, words);
    }

    // Builds the session-limit sentence for a user. With a login as "bob", the model recognises
    // bob's limit as UserSessionLimit with the arguments "bob" and "2", while eve's limit stays
    // the server's own words.
    std::string BobsLimit(const std::string& user)
    {
        return "User " + user + " already has 2 sessions, the most the server allows for one user. Close one of them "
                                "and try again.";
    }
}

// Each case makes the created client's connect throw. A UserException keeps its own code (6 here),
// while every other failure is reported as 38 with a reason classifying it. Each failed attempt
// releases its client, and no session is added or announced dead.
TEST_F(SessionsTest, AFailedConnectionIsReportedWithItsReasonAndItsClientReleasedWithoutADeadSession)
{
    StartModel();
    struct Case
    {
        const char* name;
        std::function<void()> refusal;
        int reported;
        std::vector<FailureReason> reasons; // that came with the error
    };
    const Case cases[] = {
        {"a user error shows its own code", [] { throw UserException(6); }, 6, {}},
        {"any other failure shows the connection's code with its words", [] { throw Pal::RuntimeException("refused"); },
         38, {{FailureKind::Unrecognised, {"refused"}, "refused"}}},
        {"a refused login is told as such",
         [] { throw ServerAnswering(Vantorel::Core::Types::LoginAnswers::Refused); }, 38,
         {{FailureKind::LoginRefused, {}, Vantorel::Core::Types::LoginAnswers::Refused}}},
        {"a login the server could not check now is told as such",
         [] { throw ServerAnswering(Vantorel::Core::Types::LoginAnswers::NotCheckedNow); }, 38,
         {{FailureKind::LoginNotCheckedNow, {}, Vantorel::Core::Types::LoginAnswers::NotCheckedNow}}},
        // The login sent "bob": only a limit of bob's sessions is worded as the program's own sentence.
        {"a session limit of this login's user is told as such",
         [] { throw ServerAnswering(BobsLimit("bob")); }, 38, {{FailureKind::UserSessionLimit, {"bob", "2"}, BobsLimit("bob")}}},
        {"a session limit of another user is the server's words",
         [] { throw ServerAnswering(BobsLimit("eve")); }, 38, {{FailureKind::ServerAnswered, {BobsLimit("eve")}, BobsLimit("eve")}}},
        {"words of the server's in another failure are no server answer",
         [] { throw Pal::RuntimeException(Vantorel::Core::Types::LoginAnswers::Refused); }, 38,
         {{FailureKind::Unrecognised, {Vantorel::Core::Types::LoginAnswers::Refused},
           Vantorel::Core::Types::LoginAnswers::Refused}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The factory's prepare hook sets the throwing behaviour on each client it makes; c is
        // captured by reference and stays valid for the whole iteration.
        clients->prepare = [&](FakeClient& client) { client.connectBehaviour = c.refusal; };
        // The listener keeps everything from earlier cases, so counts are taken first and only
        // this attempt's additions are checked.
        const std::size_t errorsBefore = listener.Errors().size();
        const std::size_t reasonsBefore = listener.Reasons().size();
        const std::size_t failedBefore = listener.FailedConnections().size();
        model->DoConnectToVantorelAsync("server1", "bob", "secret", std::nullopt, false, false, std::nullopt,
                                        std::nullopt, false);
        WaitForWorker();
        const auto errors = listener.Errors();
        ASSERT_EQ(errors.size(), errorsBefore + 1);
        EXPECT_EQ(errors.back(), c.reported);
        // The listener hears the failure's own words first, then the error is reported.
        const auto failed = listener.FailedConnections();
        ASSERT_EQ(failed.size(), failedBefore + 1);
        std::string words;
        // The refusal is thrown again here only to read its what() text for the expected failure
        // entry.
        try
        {
            c.refusal();
        }
        catch (const std::exception& e)
        {
            words = e.what();
        }
        // The entry records how many errors the listener had when it heard the failure: in the
        // first case errorsBefore is 0, so it reads "... after 0 errors", which shows the failure
        // came before this attempt's error.
        EXPECT_EQ(failed.back(), words + " after " + std::to_string(errorsBefore) + " errors");
        const auto reasons = listener.Reasons();
        // Only the reasons added by this attempt, compared in order with the expected ones.
        EXPECT_EQ(std::vector<FailureReason>(reasons.begin() + static_cast<std::ptrdiff_t>(reasonsBefore), reasons.end()),
                  c.reasons);
        // The last released client is the one created for this attempt.
        EXPECT_EQ(clients->Released().back(), clients->Created().back());
    }
    // No failed connection produced a dead session, an added tab or a welcome.
    EXPECT_TRUE(listener.Dead().empty());
    EXPECT_TRUE(listener.Added().empty());
    EXPECT_TRUE(listener.Welcomes().empty());
    // Only the first-start login writes the welcome marker, whatever the failure.
    EXPECT_FALSE(std::filesystem::exists(Vantorel::Core::Paths::GetWelcomeCompletedFilePath()));
}

namespace
{
    using namespace Vantorel::Core::Server::Testing;

    // The server on this machine as the first start finds it: the real server, hosted by an engine of
    // its own on free loopback ports, whose accounts answer a password as the case says.
    class FirstStartServer
    {
    public:
        using PasswordCheck = std::function<bool(const std::string& password)>;

        explicit FirstStartServer(PasswordCheck check)
        {
            using ::testing::_;
            using ::testing::Return;
            ON_CALL(configuration, GetInterfaces(_)).WillByDefault([](std::vector<std::string>& interfaces) {
                interfaces = {"127.0.0.1"};
            });
            ON_CALL(configuration, GetControlPort(_)).WillByDefault(Return(controlPort));
            // Return captures the port value when the default is set, so FreeTcpPort and
            // FreeUdpPort are each called once here, not on every query.
            ON_CALL(configuration, GetTcpDataPort(_)).WillByDefault(Return(ServerMainTests::FreeTcpPort()));
            ON_CALL(configuration, GetUdpDataPort()).WillByDefault(Return(ServerMainTests::FreeUdpPort()));
            ON_CALL(accounts, AuthenticateUser(_, _, _, _, _, _, _, _))
                .WillByDefault([check](const auto&, const auto&, const std::string& userName,
                                       const std::string& password, const auto&, const auto&,
                                       UserAccountData& account, auto&) {
                    account = MakeAccount(userName, true);
                    return check(password);
                });
            engine.SetUserManagementCallback(&accounts);
            engine.SetDiskOperationsCallback(&disks);
            engine.SetUserReportCallback(&userReport);
            engine.SetTransferReportCallback(&transferReport);
            engine.SetConfigurationCallback(&configuration);
            // The future returned by Open is kept for the server's lifetime.
            run = engine.Open(Pal::Guid::NewGuid());
        }
        // The server is closed when the case's optional leaves scope, before the next case starts
        // another one.
        ~FirstStartServer() { engine.Close(); }

        // Whether it listens within the limit.
        bool WaitUntilListening() const
        {
            // Listening means a TCP connection to the control port succeeds; any exception from
            // the attempt counts as not yet, and the time limit is WaitUntil's.
            return ServerMainTests::WaitUntil([this] {
                try
                {
                    Pal::Network::Socket::CreateTcp()->Connect("127.0.0.1", controlPort);
                    return true;
                }
                catch (const std::exception&)
                {
                    return false;
                }
            });
        }

        // Public so the test can point its clients at it; picked from the free ports before the
        // engine opens.
        const int controlPort = ServerMainTests::FreeTcpPort();

    private:
        ::testing::NiceMock<MockConfigurationCallback> configuration;
        ::testing::NiceMock<MockUserManagementCallback> accounts;
        ::testing::NiceMock<MockDiskOperationsCallback> disks;
        ::testing::NiceMock<MockUserReportCallback> userReport;
        ::testing::NiceMock<MockTransferReportCallback> transferReport;
        Vantorel::Engine::VantorelEngine engine{Pal::Guid::NewGuid()};
        std::future<void> run;
    };

    // Real remote clients whose control channel goes to the test's port instead of the fixed one.
    class FirstStartClients : public Vantorel::Engine::IClientFactory
    {
    public:
        explicit FirstStartClients(int controlPort) : controlPort_(controlPort) {}

        std::shared_ptr<Vantorel::Engine::IClient> CreateLocalClient() override
        {
            Pal::Throw("The model makes its local client itself.");
        }
        std::shared_ptr<Vantorel::Engine::IClient> CreateRemoteClient(bool, ChannelType,
                                                                      const std::optional<std::int32_t>&,
                                                                      const std::optional<std::int32_t>&,
                                                                      const std::optional<std::int64_t>&) override
        {
            Pal::Throw("The first start logs in only with the client of this machine's server.");
        }
        // As the engine makes it, on the test's port.
        std::shared_ptr<Vantorel::Engine::IClient> CreateLocalServerClient() override
        {
            // A real client that prefers UDT and uses the test's control port. It is given the
            // machine-wide certificate path to require, which is how a listener with a certificate
            // of its own is told apart.
            auto client = std::make_shared<Vantorel::Engine::RemoteEngineClient>(
                service_, Pal::Guid::NewGuid(), false, ChannelType::Udt, std::nullopt, std::nullopt, std::nullopt,
                controlPort_);
            client->RequireServerCertificateOf(Vantorel::Core::Paths::GetServerCertificateFilePath());
            const std::lock_guard<std::mutex> guard(lock_);
            ++created_;
            clients_.push_back(client);
            return client;
        }
        // Unknown clients give false. Known ones are disconnected and dropped, but created_ is not
        // lowered, so Created() keeps counting tries.
        bool ReleaseClient(std::shared_ptr<Vantorel::Engine::IClient> client) override
        {
            const std::lock_guard<std::mutex> guard(lock_);
            const auto found = std::find(clients_.begin(), clients_.end(), client);
            if (found == clients_.end())
                return false;
            client->Disconnect();
            clients_.erase(found);
            return true;
        }

        std::size_t Created()
        {
            const std::lock_guard<std::mutex> guard(lock_);
            return created_;
        }

    private:
        const int controlPort_;
        // Two worker threads, shared by every client this factory makes.
        const std::shared_ptr<Pal::TaskService> service_ = std::make_shared<Pal::TaskService>(2, "FirstStartClients");
        std::mutex lock_;
        std::size_t created_ = 0;
        std::vector<std::shared_ptr<Vantorel::Engine::IClient>> clients_;
    };
}

namespace
{
    // The server's certificate and key as its first start leaves them in the machine-wide folder.
    void WriteMachineCertificate()
    {
        // A fresh self-signed pair; the key is written with private access and the certificate
        // with shared access, into the certificate's folder created first.
        const Pal::Network::PemCertificateAndKey pair =
            Pal::Network::GenerateSelfSignedCertificate("Vantorel Server", 30);
        std::filesystem::create_directories(
            std::filesystem::path(Vantorel::Core::Paths::GetServerCertificateFilePath()).parent_path());
        Pal::IO::WriteAllText(Vantorel::Core::Paths::GetServerKeyFilePath(), pair.keyText, Pal::IO::NewFileAccess::Private);
        Pal::IO::WriteAllText(Vantorel::Core::Paths::GetServerCertificateFilePath(), pair.certificateText,
                              Pal::IO::NewFileAccess::Shared);
    }
}

// Each start of the program without the welcome marker logs in to the local server with the default
// password. Only this machine's server (its certificate the machine-wide one) that checked that password
// and refused it (someone changed it) ends the tries for good, after one message; a server that turned
// the login away without checking it, or that cannot be reached, is tried again at every start, since
// the default password may still work. Another program on the control port gets no password, ends
// nothing and is pinned nowhere.
TEST_F(SessionsTest, TheFirstStartLoginEndsForGoodOnlyWhenTheServerCheckedTheDefaultPasswordAndRefusedIt)
{
    struct Case
    {
        const char* name;
        FirstStartServer::PasswordCheck check; // none: nothing listens
        bool machineCertificate; // the listener's certificate is the machine-wide one
        std::vector<std::size_t> triesAfterEachStart; // tries and messages so far, after each start
        FailureKind reason;
        bool markerWritten;
    };
    // Counts password checks reaching the other program's listener. It is shared by all cases but
    // read only in that case, where it must stay 0.
    std::atomic<int> asked{0};
    // triesAfterEachStart is cumulative over three starts: {1, 1, 1} means one try at the first
    // start and none after, while {1, 2, 3} means one try at every start. Errors must match, each
    // with code 38.
    const Case cases[] = {
        {"the server checked the default password and refused it",
         [](const std::string& password) { return password == "changed"; }, true, {1, 1, 1}, FailureKind::LoginRefused,
         true},
        {"the server failed to check it",
         [](const std::string&) -> bool { throw std::runtime_error("The accounts file cannot be read"); }, true,
         {1, 2, 3}, FailureKind::ServerAnswered, false},
        {"nothing listens", nullptr, true, {1, 2, 3}, FailureKind::ServerNotListening, false},
        {"another program listens and would refuse the default password",
         [&asked](const std::string&) {
             ++asked;
             return false;
         },
         false, {1, 2, 3}, FailureKind::LocalServerNotConfirmed, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TemporaryFolder root;
        DataFolderOverride data(root);
        WriteEmptyFile(Vantorel::Core::Paths::GetConfigFilePath());
        if (c.machineCertificate)
            WriteMachineCertificate();
        // Stays empty when the case has no check, so nothing binds the free port picked below and
        // the login finds no listener.
        std::optional<FirstStartServer> server;
        int controlPort = ServerMainTests::FreeTcpPort();
        if (c.check)
        {
            server.emplace(c.check);
            ASSERT_TRUE(server->WaitUntilListening());
            controlPort = server->controlPort;
        }
        // The listener made its own certificate; the machine's server left another in the folder.
        if (!c.machineCertificate)
            WriteMachineCertificate();
        // One listener across all starts of a case, so its errors and reasons accumulate just like
        // tries does.
        RecordingListener startsListener;
        std::size_t tries = 0;
        // Every start gets a fresh model and factory but the same data folder, so a marker written
        // at one start is seen by the next.
        for (std::size_t start = 0; start < c.triesAfterEachStart.size(); ++start)
        {
            const auto startClients = std::make_shared<FirstStartClients>(controlPort);
            const std::shared_ptr<MainModel> startModel =
                StartProgram(startsListener, startClients, std::make_shared<FakeSession::Made>());
            tries += startClients->Created();
            EXPECT_EQ(tries, c.triesAfterEachStart[start]) << "start " << start + 1;
            EXPECT_EQ(startsListener.Errors(), std::vector<int>(c.triesAfterEachStart[start], 38))
                << "start " << start + 1;
            StopProgram(*startModel);
        }
        // The kind of the first reason tells which of the four situations the model recognised.
        const auto reasons = startsListener.Reasons();
        ASSERT_FALSE(reasons.empty());
        EXPECT_EQ(reasons.front().kind, c.reason) << reasons.front().text;
        // The marker is written only when the server checked and refused the default password, and
        // that is what ends the tries.
        EXPECT_EQ(std::filesystem::exists(Vantorel::Core::Paths::GetWelcomeCompletedFilePath()), c.markerWritten);
        EXPECT_TRUE(startsListener.Welcomes().empty());
        // A listener with another certificate never sees the password and its certificate is not
        // stored: the known-servers file must not exist.
        if (!c.machineCertificate)
        {
            EXPECT_EQ(0, asked.load()) << "the password went to a program that is not this machine's server";
            EXPECT_FALSE(std::filesystem::exists(Vantorel::Core::Client::KnownServers::ForCurrentUser().GetFilePath()))
                << "its certificate was pinned";
        }
    }
}

// ConnectRemote already activated the new tab once, so activating the same id again must leave a
// single activation.
TEST_F(SessionsTest, ActivatingTheActiveTabAgainSendsNothing)
{
    StartModel();
    const std::shared_ptr<FakeSession> remote = ConnectRemote();
    ASSERT_NE(remote, nullptr);
    model->NotifyActivatedFileBrowserTabAsync(remote->GetClientID());
    WaitForWorker();
    EXPECT_EQ(listener.Activated().size(), 1u);
}

// Closing a tab only queues its removal: two closes before the poll still give one dead notice,
// one released client and no errors. Closing the same id again after it is gone reports user error
// 30.
TEST_F(SessionsTest, AClosedTabGoesAtTheNextPollAndIsAnnouncedDeadOnce)
{
    StartModel();
    AddLocalSession();
    const std::shared_ptr<FakeSession> remote = ConnectRemote();
    ASSERT_NE(remote, nullptr);
    const Pal::Guid id = remote->GetClientID();

    // What the window reads when it hears of the dead session already goes without it.
    std::vector<std::string> seenOnNotice;
    // Sampled inside the notice, to show the session has already left the model when the window
    // hears of it.
    listener.onDeadSession = [&](const Pal::Guid&) {
        seenOnNotice.push_back(model->CanShowVantorelServerActivity() ? "activity" : "no activity");
        seenOnNotice.push_back(model->CanCurrentlyStartAnUpload() ? "upload" : "no upload");
        seenOnNotice.push_back(MessageOf([&] { model->GetSuggestedTransferName(true); }));
    };
    // An administrator session makes server activity showable, so its disappearance at the notice
    // can be observed.
    remote->administrator = true;
    ASSERT_TRUE(model->CanShowVantorelServerActivity());

    // Closed twice before the poll comes.
    model->NotifyRemovedExistinFileBrowserTabAsync(id);
    model->NotifyRemovedExistinFileBrowserTabAsync(id);
    WaitForWorker();
    EXPECT_TRUE(listener.Dead().empty());

    // The poll is run directly, and it is what turns the queued removal into a dead session.
    model->RunBackgroundPolling();
    WaitForWorker();
    EXPECT_EQ(listener.Dead(), std::vector<Pal::Guid>{id});
    listener.onDeadSession = nullptr;
    EXPECT_EQ(seenOnNotice, (std::vector<std::string>{"no activity", "no upload", "No active remote session"}));
    EXPECT_EQ(clients->Released().size(), 1u);
    // No active remote session is left.
    EXPECT_EQ(MessageOf([&] { model->GetSuggestedTransferName(true); }), "No active remote session");

    // A tab that is no longer there cannot be closed.
    model->NotifyRemovedExistinFileBrowserTabAsync(id);
    // The third close is posted after the session is gone, so it is reported as the only error.
    WaitForWorker();
    EXPECT_EQ(listener.Errors(), std::vector<int>{30});
}
