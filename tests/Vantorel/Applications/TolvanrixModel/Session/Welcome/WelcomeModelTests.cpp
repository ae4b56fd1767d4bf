#include "Vantorel/Applications/TolvanrixModel/Session/Welcome/WelcomeModel.h"

#include "Pal/IO/FileSystem.h"
#include "Vantorel/Applications/TolvanrixModel/IRunTaskOnBackgroundThread.h"
#include "Vantorel/Applications/TolvanrixModel/Session/Configuration/IConfigurationModel.h"
#include "Vantorel/Core/Paths.h"
#include "Vantorel/Core/Types/Exceptions/UserException.h"
#include "support/EnvironmentOverride.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using TestSupport::DataFolderOverride;
using TestSupport::TemporaryFolder;

namespace
{
    namespace Configuration = Vantorel::Applications::TolvanrixModel::Session::Configuration;
    using Vantorel::Applications::TolvanrixModel::IRunTaskOnBackgroundThread;
    using Vantorel::Applications::TolvanrixModel::Session::Welcome::IWelcomeChanged;
    using Vantorel::Applications::TolvanrixModel::Session::Welcome::IWelcomeParentCallbacks;
    using Vantorel::Applications::TolvanrixModel::Session::Welcome::WelcomeCompletedFileExists;
    using Vantorel::Applications::TolvanrixModel::Session::Welcome::WelcomeModel;

    // Keeps the posted actions until the test runs them, as the worker would, in posting order.
    struct QueueRunner : IRunTaskOnBackgroundThread
    {
        bool IsBackgroundThreadAvailable() override { return true; }
        void RunTaskOnBackgroundThread(const std::function<void()>& action, const std::string& debugName,
                                       std::optional<int> errorCode) override
        {
            actions.push_back(action);
            names.push_back(debugName);
            codes.push_back(errorCode);
        }
        void RunAll()
        {
            for (std::size_t i = ran; i < actions.size(); ++i, ++ran)
                actions[i]();
        }
        std::vector<std::function<void()>> actions;
        std::vector<std::string> names;
        std::vector<std::optional<int>> codes;
        std::size_t ran = 0;
    };

    struct RecordingConfiguration : Configuration::IConfigurationModel
    {
        void SetConfigurationChanged(Configuration::IConfigurationChanged*) override {}
        void SaveAsync() override { calls.push_back("SaveAsync"); }
        void LoadAsync(bool select) override { calls.push_back(select ? "LoadAsync(true)" : "LoadAsync(false)"); }
        // Fail as the real model does: with the user error of the read or of the save.
        void Load(bool select) override
        {
            calls.push_back(select ? "Load(true)" : "Load(false)");
            if (failLoads > 0 && failLoads-- > 0)
                Vantorel::Core::Types::Exceptions::ThrowUserException(40);
        }
        void Save() override
        {
            calls.push_back("Save");
            if (failSaves > 0 && failSaves-- > 0)
                Vantorel::Core::Types::Exceptions::ThrowUserException(39);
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
            calls.push_back("AddShare(" + std::string(name.begin(), name.end()) + "," +
                            std::string(path.begin(), path.end()) + ")");
        }
        std::vector<std::string> calls;
        int failLoads = 0;
        int failSaves = 0;
    };

    struct RecordingParent : IWelcomeParentCallbacks
    {
        void WelcomeFinished() override { ++finished; }
        int finished = 0;
    };

    struct RecordingListener : IWelcomeChanged
    {
        void AdminPasswordChanged(const std::string& v) override { calls.push_back("password=" + v); }
        void AdminPasswordConfirmChanged(const std::string& v) override { calls.push_back("confirm=" + v); }
        void ShareFullPathChanged(const std::wstring& v) override { calls.push_back("path=" + Narrow(v)); }
        void ShareNameChanged(const std::wstring& v) override { calls.push_back("name=" + Narrow(v)); }
        void ShareScreenSkippedChanged(bool v) override { calls.push_back(v ? "skipped=1" : "skipped=0"); }
        static std::string Narrow(const std::wstring& v) { return std::string(v.begin(), v.end()); }
        std::vector<std::string> calls;
    };

    class WelcomeModelTests : public ::testing::Test
    {
    protected:
        WelcomeModelTests()
            : runner(std::make_shared<QueueRunner>()), configuration(std::make_shared<RecordingConfiguration>()),
              parent(std::make_shared<RecordingParent>()), model(std::make_shared<WelcomeModel>(runner, "admin"))
        {
            model->SetConfigurationModel(configuration);
            model->SetParentCallbacks(parent);
        }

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

TEST_F(WelcomeModelTests, AFailedLoadLeavesTheWelcomeUnloadedSoNothingIsSavedOverTheServersAccounts)
{
    model->SetAdminPassword("Secret1");
    configuration->failLoads = 1;
    model->LoadUsersAndShares();
    EXPECT_ANY_THROW(runner->actions.back()());
    runner->ran = runner->actions.size();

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

TEST_F(WelcomeModelTests, AFailedSaveWritesNoMarkerSoTheWelcomeComesAgain)
{
    Load();
    model->SetAdminPassword("Secret1");
    model->SetShareName(L"Data");
    model->SetShareFullPath(L"/srv/data");
    configuration->failSaves = 1;

    model->DoCompleteWelcome();
    try
    {
        runner->actions.back()();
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
    EXPECT_EQ("DoCompleteWelcome", runner->names.back());
    EXPECT_EQ(0, runner->codes.back().value_or(-1));
}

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
    other.reset();
    runner->RunAll();
    EXPECT_TRUE(configuration->calls.empty());
    EXPECT_FALSE(WelcomeCompletedFileExists());

    // The configuration model is gone when the completion runs.
    model->DoCompleteWelcome();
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

TEST_F(WelcomeModelTests, AMarkerThatCannotBeWrittenFailsTheActionAfterTheSave)
{
    Load();
    model->SetAdminPassword("Secret1");
    const auto marker = Vantorel::Core::Paths::GetWelcomeCompletedFilePath();
    std::filesystem::create_directories(std::filesystem::path(marker) / "blocked");

    model->DoCompleteWelcome();
    EXPECT_ANY_THROW(runner->actions.back()());
    EXPECT_EQ("Save", configuration->calls.back());
}
