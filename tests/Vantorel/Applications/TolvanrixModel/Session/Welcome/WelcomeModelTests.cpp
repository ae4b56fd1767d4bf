/*
 * Tests the first-run welcome model: the administrator password and first share the user types,
 * and the completion that applies them and writes an empty marker file. LoadUsersAndShares and
 * DoCompleteWelcome post actions on a queued runner that the test runs, so state can change
 * between posting and running. The first fixture puts the welcome over a recording fake
 * configuration, to show which configuration calls happen and in what order. The second puts it
 * over the real configuration model and a mocked server, to see what reaches the server and when
 * the marker appears relative to it. In both, the marker path lies under a temporary data folder
 * owned by the test.
 */
#include "Vantorel/Applications/TolvanrixModel/Session/Welcome/WelcomeModel.h"

#include "Pal/IO/FileSystem.h"
#include "Pal/RuntimeException.h"
#include "Pal/Text/Utf8.h"
#include "Vantorel/Applications/TolvanrixModel/FailureReason.h"
#include "Vantorel/Applications/TolvanrixModel/IRunTaskOnBackgroundThread.h"
#include "Vantorel/Applications/TolvanrixModel/Session/Configuration/ConfigurationModel.h"
#include "Vantorel/Applications/TolvanrixModel/Session/Configuration/IConfigurationModel.h"
#include "Vantorel/Core/Common/User/PasswordHash.h"
#include "Vantorel/Core/Paths.h"
#include "Vantorel/Core/Types/Exceptions/UserException.h"
#include "support/EnvironmentOverride.h"
#include "support/MockRemoteAdministration.h"
#include "support/QueuedRunner.h"
#include "support/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

using TestSupport::DataFolderOverride;
using TestSupport::TemporaryFolder;

namespace
{
    namespace Configuration = Vantorel::Applications::TolvanrixModel::Session::Configuration;
    using Vantorel::Applications::TolvanrixModel::FailureKind;
    using Vantorel::Applications::TolvanrixModel::IRunTaskOnBackgroundThread;
    using Vantorel::Applications::TolvanrixModel::ReasonedFailure;
    using Vantorel::Applications::TolvanrixModel::Session::Welcome::IWelcomeChanged;
    using Vantorel::Applications::TolvanrixModel::Session::Welcome::IWelcomeParentCallbacks;
    using Vantorel::Applications::TolvanrixModel::Session::Welcome::WelcomeCompletedFileExists;
    using Vantorel::Applications::TolvanrixModel::Session::Welcome::WelcomeModel;

    using QueueRunner = TestSupport::QueuedRunner;

    // Fake configuration that records each call by name and arguments. failLoads and failSaves
    // count how many of the next Load or Save calls throw a user error, 40 and 39 respectively; at
    // zero those calls pass.
    struct RecordingConfiguration : Configuration::IConfigurationModel
    {
        void SetConfigurationChanged(Configuration::IConfigurationChanged*) override {}
        void SaveAsync() override { calls.push_back("SaveAsync"); }
        void LoadAsync(bool select) override { calls.push_back(select ? "LoadAsync(true)" : "LoadAsync(false)"); }
        // Fail as the real model does: with the user error of the read or of the save.
        void Load(bool select) override
        {
            calls.push_back(select ? "Load(true)" : "Load(false)");
            // Decrements only while the count is positive, so zero stays zero and every later load
            // passes.
            if (failLoads > 0 && failLoads-- > 0)
                Vantorel::Core::Types::Exceptions::ThrowUserException(40);
        }
        void Save() override
        {
            calls.push_back("Save");
            if (failSaves > 0 && failSaves-- > 0)
                Vantorel::Core::Types::Exceptions::ThrowUserException(39);
        }
        // Calls the checkpoint only after Save returns, so a save that throws never reaches it;
        // the test of a failing save relies on this order to see no marker.
        void SaveWithUserAccountsCheckpoint(const std::function<void()>& userAccountsSaved) override
        {
            Save();
            userAccountsSaved();
        }
        std::shared_ptr<Configuration::Advanced::IAdvancedModel> GetAdvancedModel() override { return nullptr; }
        std::shared_ptr<Configuration::Shares::ISharesModel> GetSharesModel() override { return nullptr; }
        std::shared_ptr<Configuration::Users::IUsersModel> GetUsersModel() override { return nullptr; }
        bool IsDirty() override { return false; }
        bool IsAdvancedDirty() override { return false; }
        bool IsSharesDirty() override { return false; }
        bool IsUsersDirty() override { return false; }
        bool GetShowAdvancedTab() override { return false; }
        void SetUserPassword(const std::string& user, const std::string& password) override
        {
            calls.push_back("SetUserPassword(" + user + "," + password + ")");
        }
        void AddShare(const std::wstring& name, const std::wstring& path) override
        {
            // Narrows each wide character to one char, which is enough for the ASCII names and
            // paths these tests use.
            calls.push_back("AddShare(" + std::string(name.begin(), name.end()) + "," +
                            std::string(path.begin(), path.end()) + ")");
        }
        std::vector<std::string> calls;
        int failLoads = 0;
        int failSaves = 0;
    };

    // Counts WelcomeFinished calls; tests compare the count before and after a completion.
    struct RecordingParent : IWelcomeParentCallbacks
    {
        void WelcomeFinished() override { ++finished; }
        int finished = 0;
    };

    // Records each notification as text in order, so a test can check that only real changes were
    // sent.
    struct RecordingListener : IWelcomeChanged
    {
        void AdminPasswordChanged(const std::string& v) override { calls.push_back("password=" + v); }
        void AdminPasswordConfirmChanged(const std::string& v) override { calls.push_back("confirm=" + v); }
        void ShareFullPathChanged(const std::wstring& v) override { calls.push_back("path=" + Narrow(v)); }
        void ShareNameChanged(const std::wstring& v) override { calls.push_back("name=" + Narrow(v)); }
        void ShareScreenSkippedChanged(bool v) override { calls.push_back(v ? "skipped=1" : "skipped=0"); }
        void ServerSharesLoaded() override { calls.push_back("loaded"); }
        // Casts each wide character to char, as AddShare does, which suits the ASCII values used
        // here.
        static std::string Narrow(const std::wstring& v) { return std::string(v.begin(), v.end()); }
        std::vector<std::string> calls;
    };

    class WelcomeModelTests : public ::testing::Test
    {
    protected:
        // Members are built in declaration order, so the data folder override is in place before
        // the runner and model exist, and is undone before the temporary folder goes. "admin" is
        // the account whose password the completion sets, as the recorded
        // SetUserPassword(admin,...) shows.
        WelcomeModelTests()
            : runner(std::make_shared<QueueRunner>()), configuration(std::make_shared<RecordingConfiguration>()),
              parent(std::make_shared<RecordingParent>()), model(std::make_shared<WelcomeModel>(runner, "admin"))
        {
            model->SetConfigurationModel(configuration);
            model->SetParentCallbacks(parent);
        }

        // Posts the load and runs it at once, which leaves the welcome loaded and ready to
        // complete.
        void Load()
        {
            model->LoadUsersAndShares();
            runner->RunAll();
        }

        TemporaryFolder folder;
        DataFolderOverride dataFolders{folder};
        std::shared_ptr<QueueRunner> runner;
        std::shared_ptr<RecordingConfiguration> configuration;
        std::shared_ptr<RecordingParent> parent;
        std::shared_ptr<WelcomeModel> model;
    };
}

// A password pair is valid only when both are equal byte for byte, non-empty and free of
// whitespace; a pair of non-ASCII UTF-8 bytes is accepted. The share details become valid only
// once both the path and the name are set.
TEST_F(WelcomeModelTests, PasswordsAreValidOnlyWhenEqualExactlyAndNotEmpty)
{
    struct Case
    {
        std::string password, confirm;
        bool valid;
    };
    const std::vector<Case> cases = {
        {"Secret1", "Secret1", true}, {"", "", false}, {"Secret1", "secret1", false}, {"a", "ab", false},
        // The login refuses whitespace, so such a password would lock the administrator out.
        {"Secret 1", "Secret 1", false}, {"Secret1\t", "Secret1\t", false}, {" ", " ", false},
        {"Gr\xc3\xbc\xc3\x9f", "Gr\xc3\xbc\xc3\x9f", true}};
    for (const auto& c : cases)
    {
        model->SetAdminPassword(c.password);
        model->SetAdminPasswordConfirm(c.confirm);
        EXPECT_EQ(c.valid, model->GetAdminPasswordsValid()) << c.password << " / " << c.confirm;
    }

    model->SetShareFullPath(L"/srv/data");
    EXPECT_FALSE(model->GetShareDetailsValid());
    model->SetShareName(L"Data");
    EXPECT_TRUE(model->GetShareDetailsValid());
}

// Each setter notifies only when its value differs. The repeated password and name, and
// skipped=false over the initial false, send nothing, leaving five notes. With the listener
// removed, setters still store their values but send nothing.
TEST_F(WelcomeModelTests, SettersNotifyOnlyRealChanges)
{
    RecordingListener listener;
    model->SetWelcomeChanged(&listener);
    model->SetAdminPassword("x");
    model->SetAdminPassword("x");
    model->SetAdminPasswordConfirm("x");
    model->SetShareFullPath(L"/p");
    model->SetShareName(L"n");
    model->SetShareName(L"n");
    model->SetShareScreenSkipped(false);
    model->SetShareScreenSkipped(true);
    EXPECT_EQ((std::vector<std::string>{"password=x", "confirm=x", "path=/p", "name=n", "skipped=1"}), listener.calls);

    model->SetWelcomeChanged(nullptr);
    model->SetAdminPassword("y");
    EXPECT_EQ("y", model->GetAdminPassword());
    EXPECT_EQ(5u, listener.calls.size());
}

// The completion is ignored until the load action has run. Only the load is posted, with code 0,
// and it issues Load(false); the parent is not told and no marker is written.
TEST_F(WelcomeModelTests, CompletingBeforeTheLoadHasRunDoesNothing)
{
    model->SetAdminPassword("Secret1");
    model->LoadUsersAndShares(); // posted, not yet run
    model->DoCompleteWelcome();
    runner->RunAll();

    EXPECT_EQ((std::vector<std::string>{"LoadUsersAndShares"}), runner->names);
    EXPECT_EQ(0, runner->codes[0].value_or(-1));
    EXPECT_EQ(0, parent->finished);
    EXPECT_EQ((std::vector<std::string>{"Load(false)"}), configuration->calls);
    EXPECT_FALSE(WelcomeCompletedFileExists());
}

// The failed load leaves the welcome unloaded, so the completion sends nothing that could
// overwrite the server's accounts. A second load that succeeds then allows completion, setting and
// saving the password after both loads and writing the marker.
TEST_F(WelcomeModelTests, AFailedLoadLeavesTheWelcomeUnloadedSoNothingIsSavedOverTheServersAccounts)
{
    model->SetAdminPassword("Secret1");
    configuration->failLoads = 1;
    model->LoadUsersAndShares();
    EXPECT_ANY_THROW(runner->RunLast());

    model->DoCompleteWelcome();
    runner->RunAll();
    EXPECT_EQ((std::vector<std::string>{"Load(false)"}), configuration->calls);
    EXPECT_EQ(0, parent->finished);
    EXPECT_FALSE(WelcomeCompletedFileExists());

    // Another try that reads the lists lets the welcome complete.
    Load();
    model->DoCompleteWelcome();
    runner->RunAll();
    EXPECT_EQ((std::vector<std::string>{"Load(false)", "Load(false)", "SetUserPassword(admin,Secret1)", "Save"}),
              configuration->calls);
    EXPECT_TRUE(WelcomeCompletedFileExists());
}

// A failed save fails the action with the save's own user error code. The fake never reaches the
// checkpoint, so no marker is written and the welcome is shown again next time.
TEST_F(WelcomeModelTests, ASaveThatFailsBeforeTheServerTookThePasswordWritesNoMarkerSoTheWelcomeComesAgain)
{
    Load();
    model->SetAdminPassword("Secret1");
    model->SetShareName(L"Data");
    model->SetShareFullPath(L"/srv/data");
    configuration->failSaves = 1;

    model->DoCompleteWelcome();
    try
    {
        runner->RunLast();
        ADD_FAILURE() << "the failed save must fail the action";
    }
    catch (const Vantorel::Core::Types::Exceptions::UserException& e)
    {
        // The runner shows the save's own text, not "Unknown error".
        EXPECT_EQ(Vantorel::Core::Types::Exceptions::MakeUserErrorCode(39), e.GetCode());
    }
    EXPECT_EQ("Save", configuration->calls.back());
    EXPECT_FALSE(WelcomeCompletedFileExists());
}

// Each case gets a fresh model and configuration, with the marker removed first. A skipped share
// screen adds no share, and an empty password sets none. A share with no path, not skipped, plus
// an empty password gives no configuration call at all. In every case the parent is told at once,
// and only the posted action writes the marker, as an empty file.
TEST_F(WelcomeModelTests, CompletionAppliesWhatWasTypedSavesItAndThenWritesTheMarker)
{
    struct Case
    {
        std::string password;
        std::wstring name, path;
        bool skipped;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"Secret1", L"", L"", true, {"SetUserPassword(admin,Secret1)", "Save"}},
        {"Secret1", L"Data", L"/srv/data", false, {"SetUserPassword(admin,Secret1)", "AddShare(Data,/srv/data)", "Save"}},
        {"Secret1", L"Data", L"/srv/data", true, {"SetUserPassword(admin,Secret1)", "Save"}},
        {"", L"Data", L"/srv/data", false, {"AddShare(Data,/srv/data)", "Save"}},
        {"", L"Data", L"", false, {}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        const auto& c = cases[i];
        std::filesystem::remove(Vantorel::Core::Paths::GetWelcomeCompletedFilePath());
        auto config = std::make_shared<RecordingConfiguration>();
        auto welcome = std::make_shared<WelcomeModel>(runner, "admin");
        welcome->SetConfigurationModel(config);
        welcome->SetParentCallbacks(parent);
        welcome->SetAdminPassword(c.password);
        welcome->SetShareName(c.name);
        welcome->SetShareFullPath(c.path);
        welcome->SetShareScreenSkipped(c.skipped);
        welcome->LoadUsersAndShares();
        runner->RunAll();
        // Drops the load's Load(false) so that only the completion's calls are compared with the
        // expected list.
        config->calls.clear();

        const int finishedBefore = parent->finished;
        welcome->DoCompleteWelcome();
        EXPECT_EQ(finishedBefore + 1, parent->finished) << "case " << i;
        EXPECT_FALSE(WelcomeCompletedFileExists()) << "case " << i; // only the worker writes it
        runner->RunAll();
        EXPECT_EQ(c.expected, config->calls) << "case " << i;
        EXPECT_TRUE(WelcomeCompletedFileExists()) << "case " << i;
        EXPECT_EQ(0u, std::filesystem::file_size(Vantorel::Core::Paths::GetWelcomeCompletedFilePath()));
    }
    // The runner is shared by every case and records each posted name; the last one is the
    // completion, posted with code 0.
    EXPECT_EQ("DoCompleteWelcome", runner->names.back());
    EXPECT_EQ(0, runner->codes.back().value_or(-1));
}

// Three ways the completion loses something it needs; none of them writes a marker, and none sends
// a configuration call.
TEST_F(WelcomeModelTests, GoneRunnerModelOrConfigurationDoNothing)
{
    Load();
    model->SetAdminPassword("Secret1");

    // The model is gone before its action runs: nothing is sent, no marker.
    auto other = std::make_shared<WelcomeModel>(runner, "admin");
    other->SetConfigurationModel(configuration);
    other->SetAdminPassword("Secret1");
    other->LoadUsersAndShares();
    runner->RunAll();
    configuration->calls.clear();
    other->DoCompleteWelcome();
    // Destroying the model after posting its completion makes the queued action do nothing when
    // run.
    other.reset();
    runner->RunAll();
    EXPECT_TRUE(configuration->calls.empty());
    EXPECT_FALSE(WelcomeCompletedFileExists());

    // The configuration model is gone when the completion runs.
    model->DoCompleteWelcome();
    // Once the test releases the configuration, running the completion writes no marker and throws
    // nothing.
    configuration.reset();
    runner->RunAll();
    EXPECT_FALSE(WelcomeCompletedFileExists());

    // The runner is gone: nothing is posted and the parent is not told.
    auto orphan = std::make_shared<WelcomeModel>(std::make_shared<QueueRunner>(), "admin");
    orphan->SetParentCallbacks(parent);
    const int finished = parent->finished;
    orphan->LoadUsersAndShares();
    orphan->DoCompleteWelcome();
    EXPECT_EQ(finished, parent->finished);
}

// The action fails after the save with a ReasonedFailure of kind WelcomeMarkerNotWritten that
// carries no code of its own.
TEST_F(WelcomeModelTests, AMarkerThatCannotBeWrittenFailsTheActionAfterTheSaveWithItsReason)
{
    Load();
    model->SetAdminPassword("Secret1");
    const auto marker = Vantorel::Core::Paths::GetWelcomeCompletedFilePath();
    // A non-empty directory at the marker path keeps the empty marker file from being created
    // there, so writing it fails.
    std::filesystem::create_directories(std::filesystem::path(marker) / "blocked");

    model->DoCompleteWelcome();
    try
    {
        runner->RunLast();
        ADD_FAILURE() << "the marker's failure was not reported";
    }
    catch (const ReasonedFailure& e)
    {
        EXPECT_FALSE(e.GetCode().has_value()) << "the action's own code stands";
        EXPECT_EQ(FailureKind::WelcomeMarkerNotWritten, e.GetReason().kind);
    }
    EXPECT_EQ("Save", configuration->calls.back());
}

// Without a new password the reason says so: no sentence claims a password that was never set.
TEST_F(WelcomeModelTests, AMarkerThatCannotBeWrittenWithoutANewPasswordIsToldWithoutClaimingOne)
{
    // With the password left empty, the same failure comes as WelcomeMarkerNotWrittenNoPassword,
    // both with a share and without one. The model is reused, so each round posts one completion,
    // which RunLast then runs.
    Load();
    const auto marker = Vantorel::Core::Paths::GetWelcomeCompletedFilePath();
    std::filesystem::create_directories(std::filesystem::path(marker) / "blocked");
    const std::pair<std::wstring, std::wstring> shares[] = {{L"Data", L"/srv/data"}, {L"", L""}};
    for (const auto& [name, path] : shares)
    {
        SCOPED_TRACE(Pal::ToUtf8(name));
        model->SetShareName(name);
        model->SetShareFullPath(path);
        model->DoCompleteWelcome();
        try
        {
            runner->RunLast();
            ADD_FAILURE() << "the marker's failure was not reported";
        }
        catch (const ReasonedFailure& e)
        {
            EXPECT_EQ(FailureKind::WelcomeMarkerNotWrittenNoPassword, e.GetReason().kind);
        }
    }
}

namespace
{
    using Vantorel::Core::Common::User::UserAccountData;
    using Vantorel::Core::Types::IO::MountPointInformation;
    using testing::_;

    // The welcome over the real configuration model and a scripted server, so that what reaches the
    // server and the marker are seen together.
    class WelcomeOverConfigurationTests : public ::testing::Test
    {
    protected:
        // Sets up a server with one admin account, no shares and default advanced information. It
        // then loads the welcome through the real configuration model and types a new password and
        // the share name Data. Each test sets the share path and the server calls it expects.
        WelcomeOverConfigurationTests()
        {
            using Vantorel::Core::Types::Network::AdvancedInformation;
            using Vantorel::Core::Types::Network::ConnectionConfiguration;
            // The server is a NiceMock, so calls with no expectation return these defaults instead
            // of failing the test.
            ON_CALL(*server, GetServerVersionCapability()).WillByDefault(testing::Return(true));
            ON_CALL(*server, GetAdvancedInformation()).WillByDefault([] {
                return AdvancedInformation::Create(ConnectionConfiguration{});
            });
            ON_CALL(*server, GetMountPointInformation()).WillByDefault([] { return std::vector<MountPointInformation>{}; });
            ON_CALL(*server, GetUserAccountData()).WillByDefault([] {
                return std::vector<UserAccountData>{UserAccountData("admin", std::nullopt, true, false, false, {}, L"",
                                                                    "$S$default")};
            });
            model->SetConfigurationModel(configuration);
            model->LoadUsersAndShares();
            runner->RunAll();
            model->SetAdminPassword("NewSecret1");
            model->SetAdminPasswordConfirm("NewSecret1");
            model->SetShareName(L"Data");
        }

        // Completes the welcome; returns the user error the action fails with, 0 when it succeeds. The
        // reason a failure carries is kept in refusal.
        int Complete()
        {
            // Cleared on each call so that a reason from an earlier completion is never read as
            // this one's.
            refusal.reset();
            model->DoCompleteWelcome();
            try
            {
                runner->RunAll();
            }
            catch (const Vantorel::Core::Types::Exceptions::UserException& e)
            {
                return static_cast<int>(e.GetCode());
            }
            catch (const ReasonedFailure& e)
            {
                refusal = e.GetReason();
                // A reasoned failure may carry no code, and then 0 is returned as for success;
                // refusal is what tells the two apart.
                return e.GetCode().value_or(0);
            }
            return 0;
        }

        std::optional<Vantorel::Applications::TolvanrixModel::FailureReason> refusal;

        TemporaryFolder folder;
        DataFolderOverride dataFolders{folder};
        // Declared before the configuration model, which is built from this runner and the server
        // below.
        std::shared_ptr<QueueRunner> runner = std::make_shared<QueueRunner>();
        std::shared_ptr<testing::NiceMock<TestSupport::MockRemoteAdministration>> server =
            std::make_shared<testing::NiceMock<TestSupport::MockRemoteAdministration>>();
        std::shared_ptr<Configuration::ConfigurationModel> configuration = Configuration::ConfigurationModel::Create(
            runner, server, Vantorel::Core::Types::Network::OperatingSystemType::Linux);
        std::shared_ptr<WelcomeModel> model = std::make_shared<WelcomeModel>(runner, "admin");
    };
}

// The users go out with the flag true, and the marker already exists when the share list is sent.
// A refused share list therefore fails the action with code 22, yet the server keeps a hash that
// verifies for admin and NewSecret1, and the marker stays.
TEST_F(WelcomeOverConfigurationTests, AShareListTheServerRefusesLeavesTheMarkerOnceTheServerTookThePassword)
{
    model->SetShareFullPath(L"/srv/data");
    std::vector<UserAccountData> sentUsers;
    EXPECT_CALL(*server, SetUserAccountData(_, true)).WillOnce([&](const std::vector<UserAccountData>& users, bool) {
        sentUsers = users;
    });
    EXPECT_CALL(*server, SetMountPointInformation(_)).WillOnce([](const std::vector<MountPointInformation>&) {
        EXPECT_TRUE(WelcomeCompletedFileExists()) << "the marker is there before the share list goes out";
        Pal::Throw("Share list refused.");
    });

    // The share's failure is reported with its own text, and the program can log in next time with
    // the password the server now has, without the welcome.
    EXPECT_EQ(22, Complete());
    ASSERT_EQ(1u, sentUsers.size());
    EXPECT_TRUE(Vantorel::Core::Common::User::PasswordHash::Verify("admin", "NewSecret1", sentUsers[0].GetPasswordHash()));
    EXPECT_TRUE(WelcomeCompletedFileExists());
}

// The password went out but neither the marker nor the share list could be stored: the message names
// the share list's failure and says that the marker is missing, since the window shows one at a time.
TEST_F(WelcomeOverConfigurationTests, AMarkerThatCannotBeWrittenIsReportedEvenWhenTheShareListFailsToo)
{
    model->SetShareFullPath(L"/srv/data");
    std::filesystem::create_directories(std::filesystem::path(Vantorel::Core::Paths::GetWelcomeCompletedFilePath()) /
                                        "blocked");
    EXPECT_CALL(*server, SetUserAccountData(_, true));
    EXPECT_CALL(*server, SetMountPointInformation(_)).WillOnce([](const std::vector<MountPointInformation>&) {
        Pal::Throw("Share list refused.");
    });

    model->DoCompleteWelcome();
    try
    {
        runner->RunAll();
        ADD_FAILURE() << "completed";
    }
    catch (const ReasonedFailure& e)
    {
        // The code comes from the share list's failure and the kind from the marker; the single
        // field is checked only for being non-empty.
        EXPECT_EQ(std::optional<int>(22), e.GetCode());
        EXPECT_EQ(FailureKind::WelcomeMarkerNotWritten, e.GetReason().kind);
        ASSERT_EQ(1u, e.GetReason().fields.size());
        EXPECT_FALSE(e.GetReason().fields[0].empty());
    }
}

// A share the host would refuse is not sent, and the completion says which; the new password the user
// typed is set all the same, and the marker written, since the default password no longer logs in.
TEST_F(WelcomeOverConfigurationTests, AShareTheHostWouldRefuseIsNotSentButThePasswordIsAndTheShareIsNamed)
{
    using Vantorel::Core::Types::IO::ShareProblem;
    // Free text of the welcome that the host refuses: a relative folder, a name with "/" or "..".
    const std::tuple<std::wstring, std::wstring, ShareProblem> shares[] = {
        {L"Data", L"srv/data", ShareProblem::FolderNotAbsolute},
        {L"Da/ta", L"/srv/data", ShareProblem::NameNotAllowed},
        {L"..", L"/srv/data", ShareProblem::NameNotAllowed}};
    // Each round removes the marker and, at its end, clears the mock's expectations, so every
    // share starts from the same point. The model already calls the share invalid, the share list
    // is never sent, and the refusal names the typed share and the problem as an integer. The
    // password and the marker still go through.
    for (const auto& [name, path, problem] : shares)
    {
        SCOPED_TRACE(Pal::ToUtf8(name + L" " + path));
        std::filesystem::remove(Vantorel::Core::Paths::GetWelcomeCompletedFilePath());
        model->SetShareName(name);
        model->SetShareFullPath(path);
        EXPECT_FALSE(model->GetShareDetailsValid());
        std::vector<UserAccountData> sentUsers;
        EXPECT_CALL(*server, SetUserAccountData(_, true)).WillOnce([&](const std::vector<UserAccountData>& users, bool) {
            sentUsers = users;
        });
        EXPECT_CALL(*server, SetMountPointInformation(_)).Times(0);

        EXPECT_EQ(22, Complete());
        ASSERT_TRUE(refusal.has_value());
        EXPECT_EQ(FailureKind::WelcomeShareNotAdded, refusal->kind);
        EXPECT_EQ((std::vector<std::string>{Pal::ToUtf8(name), std::to_string(static_cast<int>(problem))}),
                  refusal->fields);
        ASSERT_EQ(1u, sentUsers.size());
        EXPECT_TRUE(
            Vantorel::Core::Common::User::PasswordHash::Verify("admin", "NewSecret1", sentUsers[0].GetPasswordHash()));
        EXPECT_TRUE(WelcomeCompletedFileExists());
        testing::Mock::VerifyAndClearExpectations(server.get());
    }

    // Without a new password nothing is sent and no marker written: the default password still logs
    // in, so the welcome comes again and offers the share step once more.
    std::filesystem::remove(Vantorel::Core::Paths::GetWelcomeCompletedFilePath());
    // With an empty password neither list reaches the server and no marker is written, yet the
    // invalid share is still reported with code 22.
    model->SetAdminPassword("");
    EXPECT_CALL(*server, SetUserAccountData(_, _)).Times(0);
    EXPECT_CALL(*server, SetMountPointInformation(_)).Times(0);
    EXPECT_EQ(22, Complete());
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(FailureKind::WelcomeShareNotAdded, refusal->kind);
    EXPECT_FALSE(WelcomeCompletedFileExists());
}

// Adding a share replaces one of the same name: the welcome tells the user that the server already has a
// share so named, in any letter case, and so never moves that share's folder. A name typed before the
// server's list arrived is judged again when it arrives, and the completion judges it once more.
TEST_F(WelcomeOverConfigurationTests, AShareNameTheServerAlreadyHasIsToldAndNeverReplacesItsShare)
{
    using Vantorel::Core::Types::IO::ShareProblem;
    // The server now already has a share named Data.
    ON_CALL(*server, GetMountPointInformation()).WillByDefault([] {
        return std::vector<MountPointInformation>{MountPointInformation(L"Data", L"/srv/data", false)};
    });
    // A fresh welcome whose name is typed while the server's list is still on its way.
    model = std::make_shared<WelcomeModel>(runner, "admin");
    model->SetConfigurationModel(configuration);
    RecordingListener listener;
    model->SetWelcomeChanged(&listener);
    model->SetAdminPassword("NewSecret1");
    model->SetAdminPasswordConfirm("NewSecret1");
    model->SetShareFullPath(L"/srv/elsewhere");
    model->SetShareName(L"dATA");
    EXPECT_TRUE(model->GetShareDetailsValid()) << "the list read before has no such share";
    listener.calls.clear();
    // Loading reads the server's list, which holds Data. The listener gets only "loaded", with no
    // value change, as its cue to judge the typed name again.
    model->LoadUsersAndShares();
    runner->RunAll();
    EXPECT_EQ(std::vector<std::string>{"loaded"}, listener.calls) << "the window is told to judge the name again";
    // The name check ignores letter case, so both spellings give NameUsedTwice.
    for (const wchar_t* name : {L"Data", L"dATA"})
    {
        SCOPED_TRACE(Pal::ToUtf8(name));
        model->SetShareName(name);
        EXPECT_EQ(ShareProblem::NameUsedTwice, model->GetShareDetailsProblem());
        EXPECT_FALSE(model->GetShareDetailsValid());
    }
    // Completed all the same: the password is set, the server's share stays as it was, and the share
    // the user typed is named as the one not added.
    std::vector<UserAccountData> sentUsers;
    // Completion sends the password but not the share list, so the server's Data share keeps its
    // folder. The refusal names dATA, the last name set in the loop.
    EXPECT_CALL(*server, SetUserAccountData(_, true)).WillOnce([&](const std::vector<UserAccountData>& users, bool) {
        sentUsers = users;
    });
    EXPECT_CALL(*server, SetMountPointInformation(_)).Times(0);
    EXPECT_EQ(22, Complete());
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(FailureKind::WelcomeShareNotAdded, refusal->kind);
    EXPECT_EQ((std::vector<std::string>{"dATA", std::to_string(static_cast<int>(ShareProblem::NameUsedTwice))}),
              refusal->fields);
    ASSERT_EQ(1u, sentUsers.size());
    EXPECT_TRUE(Vantorel::Core::Common::User::PasswordHash::Verify("admin", "NewSecret1", sentUsers[0].GetPasswordHash()));
    EXPECT_TRUE(WelcomeCompletedFileExists());
    testing::Mock::VerifyAndClearExpectations(server.get());

    // A name the server does not have clears the problem.
    model->SetShareName(L"Archive");
    EXPECT_EQ(ShareProblem::None, model->GetShareDetailsProblem());
    EXPECT_TRUE(model->GetShareDetailsValid());
    // The listener is a local of this test while the model lives on in the fixture, so it is
    // detached before the local goes.
    model->SetWelcomeChanged(nullptr);
}
