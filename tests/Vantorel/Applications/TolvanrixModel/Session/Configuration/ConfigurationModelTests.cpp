/*
 * Tests a configuration model that reads advanced settings, shares and user accounts from a remote
 * administration interface and writes them back. Reads and writes run as tasks posted to a
 * background runner. The model keeps a working copy split into advanced, shares and users
 * sub-models and derives its dirty state from them. The fixture answers server reads from its own
 * fields, so a test can change what the server returns between loads. One Recorder listens to both
 * the configuration model and the users model, so the order of their notifications can be checked.
 * Posted tasks run only when a test drains the queued runner, which returns the messages of the
 * tasks that failed.
 */
#include "Vantorel/Applications/TolvanrixModel/Session/Configuration/ConfigurationModel.h"

#include "Pal/RuntimeException.h"
#include "Vantorel/Core/Common/User/PasswordHash.h"
#include "Vantorel/Core/Types/Exceptions/UserException.h"
#include "support/MockRemoteAdministration.h"
#include "support/QueuedRunner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cwchar>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace Vantorel::Applications::TolvanrixModel::Session::Configuration;
using Vantorel::Applications::TolvanrixModel::IRunTaskOnBackgroundThread;
using Vantorel::Core::Common::Channel::ChannelType;
using Vantorel::Core::Common::Channel::OverallStatus;
using Vantorel::Core::Common::User::UserAccountData;
using Vantorel::Core::Types::IO::MountPointInformation;
using Vantorel::Core::Types::Logging::UserReportLogInformation;
using Vantorel::Core::Types::Network::AdvancedInformation;
using Vantorel::Core::Types::Network::ConnectionConfiguration;
using Vantorel::Core::Types::Network::OperatingSystemType;
using Vantorel::Core::Types::Network::OwnedAdvancedInformation;
using Vantorel::Core::Types::Network::UploadDownloadLimits;
using testing::_;
using testing::InSequence;
using testing::NiceMock;
using testing::Return;

namespace
{
    using FakeRunner = TestSupport::QueuedRunner;

    using MockAdministration = TestSupport::MockRemoteAdministration;

    // Keeps the configuration's and the users' notifications in one sequence.
    class Recorder : public IConfigurationChanged, public Users::IUsersChanged
    {
    public:
        void IsDirtyChanged() override { calls.push_back("IsDirtyChanged"); }
        void SelectFirstRowsOfEachTableview() override { calls.push_back("SelectFirstRows"); }
        void UsersChanged(const std::vector<std::shared_ptr<Users::UsersItem>>&, std::uint32_t) override
        {
            calls.push_back("UsersChanged");
        }
        // The row index is written into the entry so that a test can check which row was selected.
        void SelectedItemChanged(int index) override { calls.push_back("SelectedItemChanged(" + std::to_string(index) + ")"); }
        void AvailableSharesSnapshotChanged(const std::vector<Shares::SharesItem>&, std::uint32_t) override
        {
            calls.push_back("AvailableShares");
        }

        std::vector<std::string> calls;
    };

    // A plain account with no limits and a hash string built from the name, which gives each
    // account a different hash. The optional home is the name of the share the user is locked to.
    UserAccountData User(const std::string& name, const std::wstring& home = L"")
    {
        return UserAccountData(name, std::nullopt, false, false, false, UploadDownloadLimits(), home, "$S$" + name);
    }

    UserAccountData Administrator(const std::string& name)
    {
        // The same as User except that the first flag is true, which makes this account the
        // administrator in these tests.
        return UserAccountData(name, std::nullopt, true, false, false, UploadDownloadLimits(), L"", "$S$" + name);
    }

    class ConfigurationModelTest : public testing::Test
    {
    protected:
        // The defaults capture this and read the fixture fields when called, so a test that
        // changes serverPreference_ or serverShares_ before a load gets the new answer.
        ConfigurationModelTest()
        {
            // A true capability shows the advanced tab and lets the advanced settings be sent on
            // save.
            ON_CALL(*server_, GetServerVersionCapability()).WillByDefault(Return(true));
            ON_CALL(*server_, GetAdvancedInformation()).WillByDefault([this] {
                return AdvancedInformation::Create(ConnectionConfiguration{serverPreference_});
            });
            ON_CALL(*server_, GetMountPointInformation()).WillByDefault([this] { return serverShares_; });
            ON_CALL(*server_, GetUserAccountData()).WillByDefault([this] { return serverUsers_; });
            // Linux makes the model check share names and paths itself before saving, as the tests
            // for refused share lists and for other systems show.
            model_ = ConfigurationModel::Create(runner_, server_, OperatingSystemType::Linux);
            model_->SetConfigurationChanged(&recorder_);
            model_->GetUsersModel()->SetUsersChanged(&recorder_);
        }

        // Posts the load, runs it at once and expects it to succeed.
        void LoadNow(bool selectFirstRows = false)
        {
            model_->LoadAsync(selectFirstRows);
            EXPECT_TRUE(runner_->RunAllRecordingFailures().empty());
        }

        std::shared_ptr<FakeRunner> runner_ = std::make_shared<FakeRunner>();
        std::shared_ptr<NiceMock<MockAdministration>> server_ = std::make_shared<NiceMock<MockAdministration>>();
        std::optional<ChannelType> serverPreference_ = ChannelType::Udt;
        std::vector<MountPointInformation> serverShares_ = {MountPointInformation(L"Data", L"/srv/data", false),
                                                            MountPointInformation(L"Docs", L"/srv/docs", false)};
        // Index 0 is the administrator and index 3 is dora, who is locked to "Docs", the share at
        // index 1.
        std::vector<UserAccountData> serverUsers_ = {Administrator("admin"), User("amy"), User("bob"),
                                                     User("dora", L"Docs")};
        Recorder recorder_;
        std::shared_ptr<ConfigurationModel> model_;
    };

    TEST_F(ConfigurationModelTest, StartsEmptyAndClean)
    {
        EXPECT_FALSE(model_->IsDirty());
        EXPECT_TRUE(model_->GetSharesModel()->GetShares(nullptr).empty());
        EXPECT_TRUE(model_->GetUsersModel()->GetUserAccounts().empty());
        EXPECT_FALSE(model_->GetAdvancedModel()->GetDataChannelProtocolPreference());
    }

    TEST_F(ConfigurationModelTest, TheAdvancedTabIsShownOnlyWhenTheServerSupportsIt)
    {
        // An unknown answer counts as false, so only the first case shows the tab.
        const std::optional<bool> answers[] = {true, false, std::nullopt};
        for (const std::optional<bool>& answer : answers)
        {
            auto server = std::make_shared<NiceMock<MockAdministration>>();
            EXPECT_CALL(*server, GetServerVersionCapability()).WillOnce(Return(answer));
            EXPECT_EQ(answer.value_or(false), ConfigurationModel::Create(runner_, server, OperatingSystemType::Linux)->GetShowAdvancedTab());
        }
    }

    // Each action is posted with its name and its error code: 40 for a load and 39 for a save.
    TEST_F(ConfigurationModelTest, TheActionsArePostedWithTheirNamesAndCodes)
    {
        model_->LoadAsync(true);
        model_->SaveAsync();
        ASSERT_EQ(2u, runner_->posted.size());
        EXPECT_EQ("LoadAsync", runner_->posted[0].debugName);
        EXPECT_EQ(40, runner_->posted[0].errorCode);
        EXPECT_EQ("SaveAsync", runner_->posted[1].debugName);
        EXPECT_EQ(39, runner_->posted[1].errorCode);
    }

    // Once the runner is gone, nothing can be posted, so no task ever reaches the server.
    TEST_F(ConfigurationModelTest, NothingIsPostedOnceTheRunnerIsGone)
    {
        runner_.reset();
        EXPECT_CALL(*server_, GetUserAccountData()).Times(0);
        model_->LoadAsync(false);
        model_->SaveAsync();
    }

    // The queued tasks outlive the model. When they run, they find it gone and return without
    // calling the server and without reporting a failure.
    TEST_F(ConfigurationModelTest, AnActionWhoseModelIsGoneDoesNothing)
    {
        model_->LoadAsync(false);
        model_->SaveAsync();
        model_.reset();
        EXPECT_CALL(*server_, GetUserAccountData()).Times(0);
        EXPECT_CALL(*server_, SetUserAccountData(_, _)).Times(0);
        EXPECT_TRUE(runner_->RunAllRecordingFailures().empty());
    }

    // The last notification of a load is IsDirtyChanged, sent after every sub-model has been
    // filled.
    TEST_F(ConfigurationModelTest, ALoadFillsEverySubModelAndLeavesEverythingClean)
    {
        LoadNow();
        EXPECT_EQ(ChannelType::Udt, model_->GetAdvancedModel()->GetDataChannelProtocolPreference());
        EXPECT_EQ(2u, model_->GetSharesModel()->GetShares(nullptr).size());
        EXPECT_EQ(serverUsers_, model_->GetUsersModel()->GetUserAccounts());
        EXPECT_FALSE(model_->IsDirty());
        EXPECT_FALSE(model_->IsAdvancedDirty());
        EXPECT_FALSE(model_->IsSharesDirty());
        EXPECT_FALSE(model_->IsUsersDirty());
        EXPECT_EQ("IsDirtyChanged", recorder_.calls.back());
    }

    TEST_F(ConfigurationModelTest, RenamingAShareMakesOnlyTheSharesDirty)
    {
        LoadNow();
        // Share 0, "Data", keeps its path and only its name changes.
        model_->GetSharesModel()->EditShare(0, L"Archive", L"/srv/data");
        EXPECT_TRUE(model_->IsDirty());
        EXPECT_TRUE(model_->IsSharesDirty());
        EXPECT_FALSE(model_->IsUsersDirty());
        EXPECT_FALSE(model_->IsAdvancedDirty());
    }

    TEST_F(ConfigurationModelTest, EachSubModelsEditIsAnnouncedAsAPossibleDirtyChange)
    {
        LoadNow();
        recorder_.calls.clear();
        // Each edit in a sub-model produces one IsDirtyChanged on the configuration listener.
        model_->GetAdvancedModel()->SetDataChannelProtocolPreference(ChannelType::Tcp);
        model_->GetUsersModel()->ResetPassword(1, "pw");
        EXPECT_EQ((std::vector<std::string>{"IsDirtyChanged", "IsDirtyChanged"}), recorder_.calls);
        EXPECT_TRUE(model_->IsAdvancedDirty());
        EXPECT_TRUE(model_->IsUsersDirty());

        // A share change reaches the users first, then the dirty state is announced.
        recorder_.calls.clear();
        // AddShare first gives the users model the new list of available shares and only then
        // announces the dirty state. It also rewrites backslashes, so "C:\\new" is stored as
        // "C:/new".
        model_->AddShare(L"New", L"C:\\new");
        EXPECT_EQ((std::vector<std::string>{"AvailableShares", "IsDirtyChanged"}), recorder_.calls);
        EXPECT_EQ(L"C:/new", model_->GetSharesModel()->GetShares(nullptr).back().GetPath());
    }

    TEST_F(ConfigurationModelTest, RemovingAShareMovesTheUsersToTheirShareBeforeTheDirtyStateIsAnnounced)
    {
        LoadNow();
        auto users = std::static_pointer_cast<Users::UsersModel>(model_->GetUsersModel());
        // dora's lock points at index 1, which is "Docs" in the loaded list.
        EXPECT_EQ(1, users->GetUsers()[3]->GetLockUserToDirectoryShareSelected());

        // Removing "Data" moves "Docs" to index 0, and dora's lock follows it there. She still
        // names the same share, so the users stay clean.
        model_->GetSharesModel()->RemoveShareAt(0);
        EXPECT_EQ(0, users->GetUsers()[3]->GetLockUserToDirectoryShareSelected());
        EXPECT_FALSE(model_->IsUsersDirty());
        EXPECT_TRUE(model_->IsSharesDirty());
    }

    // Selects row 3 first, so the reset to row 0 is visible after the reload.
    TEST_F(ConfigurationModelTest, ALoadAskingForTheFirstRowsSelectsTheFirstUserAfterTellingTheViews)
    {
        LoadNow();
        model_->GetUsersModel()->SetSelectedUserIndex(3);
        recorder_.calls.clear();

        LoadNow(true);
        const std::vector<std::string> tail(recorder_.calls.end() - 3, recorder_.calls.end());
        // The views are told to select their first rows before the users model reports the new
        // selection.
        EXPECT_EQ((std::vector<std::string>{"IsDirtyChanged", "SelectFirstRows", "SelectedItemChanged(0)"}), tail);
        EXPECT_EQ(0, model_->GetUsersModel()->GetSelectedUserIndex());
    }

    // The server answers differently now, but the read of users throws. None of the partial
    // answers may reach the working copy.
    TEST_F(ConfigurationModelTest, AFailedReadLeavesTheWorkingCopyAsItWasAnnouncesNothingAndReports40)
    {
        LoadNow();
        model_->GetSharesModel()->EditShare(0, L"Archive", L"/srv/data");
        recorder_.calls.clear();

        serverPreference_ = ChannelType::Tcp;
        serverShares_.clear();
        EXPECT_CALL(*server_, GetUserAccountData()).WillOnce([]() -> std::vector<UserAccountData> {
            Pal::Throw("Closed, not connected or trying to reconnect.");
        });
        model_->LoadAsync(false);
        EXPECT_EQ(std::vector<std::string>{"Cannot get configuration from remote server."}, runner_->RunAllRecordingFailures());

        EXPECT_TRUE(recorder_.calls.empty());
        // Still Udt from the first load, although the server now answers Tcp.
        EXPECT_EQ(ChannelType::Udt, model_->GetAdvancedModel()->GetDataChannelProtocolPreference());
        EXPECT_EQ(L"Archive", model_->GetSharesModel()->GetShares(nullptr).at(0).GetName());
        EXPECT_TRUE(model_->IsSharesDirty());
    }

    // Three phases, each of which must refuse: before any load, after a failed load, and after a
    // good load followed by a failed one.
    TEST_F(ConfigurationModelTest, NothingIsSavedUnlessTheLastLoadSucceeded)
    {
        // Sent with replace-all, a list that was never read would delete every account on the
        // server, the administrator's included.
        EXPECT_CALL(*server_, SetAdvancedInformation(_)).Times(0);
        EXPECT_CALL(*server_, SetUserAccountData(_, _)).Times(0);
        EXPECT_CALL(*server_, SetMountPointInformation(_)).Times(0);

        // Before any load.
        model_->SaveAsync();
        EXPECT_EQ(std::vector<std::string>{"Cannot save configuration to remote server."}, runner_->RunAllRecordingFailures());

        // After a load whose user accounts request failed, with edits made in the empty copy.
        EXPECT_CALL(*server_, GetUserAccountData())
            .WillOnce([]() -> std::vector<UserAccountData> {
                Pal::Throw("Closed, not connected or trying to reconnect.");
            })
            .WillRepeatedly([this] { return serverUsers_; });
        model_->LoadAsync(false);
        model_->AddShare(L"First", L"/srv/first");
        model_->SaveAsync();
        EXPECT_EQ((std::vector<std::string>{"Cannot get configuration from remote server.",
                                            "Cannot save configuration to remote server."}),
                  runner_->RunAllRecordingFailures());

        // A good load followed by a failed one refuses too: the copy may no longer be the server's.
        LoadNow();
        EXPECT_CALL(*server_, GetMountPointInformation())
            .WillOnce([]() -> std::vector<MountPointInformation> {
                Pal::Throw("Closed, not connected or trying to reconnect.");
            });
        model_->LoadAsync(false);
        model_->SaveAsync();
        // One failure comes from the load and one from the save.
        EXPECT_EQ(2u, runner_->RunAllRecordingFailures().size());
    }

    // The expected order is advanced settings, then every user with replace-all, then the changed
    // shares, and then a read back. The save ends by announcing a clean state.
    TEST_F(ConfigurationModelTest, ASaveSendsTheAdvancedSettingsThenAllUsersThenTheChangedSharesAndReadsThemBack)
    {
        LoadNow();
        model_->GetSharesModel()->EditShare(1, L"Documents", L"/srv/docs");
        recorder_.calls.clear();

        std::vector<MountPointInformation> expectedShares = serverShares_;
        expectedShares[1].displayName = L"Documents";
        {
            InSequence order;
            // The advanced settings are sent even though they were not edited.
            EXPECT_CALL(*server_, SetAdvancedInformation(std::optional<ChannelType>(ChannelType::Udt)));
            EXPECT_CALL(*server_, SetUserAccountData(testing::SizeIs(4), true));
            // Storing the sent list in serverShares_ makes the read back return the renamed share.
            EXPECT_CALL(*server_, SetMountPointInformation(expectedShares)).WillOnce([this](const auto& shares) {
                serverShares_ = shares;
            });
            EXPECT_CALL(*server_, GetUserAccountData()).WillOnce(Return(serverUsers_));
        }
        model_->SaveAsync();
        EXPECT_TRUE(runner_->RunAllRecordingFailures().empty());

        EXPECT_EQ("IsDirtyChanged", recorder_.calls.front());
        EXPECT_FALSE(model_->IsDirty());
        EXPECT_EQ(L"Documents", model_->GetSharesModel()->GetShares(nullptr).at(1).GetName());
    }

    // Users are always sent with replace-all, and shares are sent only when they changed. Advanced
    // settings are sent only when the server reports the capability.
    TEST_F(ConfigurationModelTest, ASaveSendsOnlyWhatTheServerTakesAndNeedsToHear)
    {
        // Unchanged shares are not sent.
        LoadNow();
        model_->GetUsersModel()->ResetPassword(1, "pw");
        EXPECT_CALL(*server_, SetAdvancedInformation(_));
        EXPECT_CALL(*server_, SetUserAccountData(_, true));
        EXPECT_CALL(*server_, SetMountPointInformation(_)).Times(0);
        model_->SaveAsync();
        EXPECT_TRUE(runner_->RunAllRecordingFailures().empty());
        testing::Mock::VerifyAndClearExpectations(server_.get());

        // A server without connection preferences refuses them, so they are not sent to it.
        auto older = std::make_shared<NiceMock<MockAdministration>>();
        // This server has no capability and no share default, so its mock returns an empty share
        // list. After one share is added, exactly one share is sent.
        ON_CALL(*older, GetServerVersionCapability()).WillByDefault(Return(false));
        ON_CALL(*older, GetAdvancedInformation()).WillByDefault([] {
            return AdvancedInformation::Create(ConnectionConfiguration{});
        });
        ON_CALL(*older, GetUserAccountData()).WillByDefault([this] { return serverUsers_; });
        auto model = ConfigurationModel::Create(runner_, older, OperatingSystemType::Linux);
        model->LoadAsync(false);
        EXPECT_TRUE(runner_->RunAllRecordingFailures().empty());
        model->AddShare(L"First", L"/srv/first");
        EXPECT_CALL(*older, SetAdvancedInformation(_)).Times(0);
        EXPECT_CALL(*older, SetUserAccountData(_, true));
        EXPECT_CALL(*older, SetMountPointInformation(testing::SizeIs(1)));
        model->SaveAsync();
        EXPECT_TRUE(runner_->RunAllRecordingFailures().empty());
    }

    // The users write throws, so the shares are never sent and no read back replaces the edited
    // copy. No notification is sent either.
    TEST_F(ConfigurationModelTest, AFailedSaveReports39SendsNothingAfterTheFailureAndKeepsTheEdits)
    {
        LoadNow();
        model_->GetSharesModel()->EditShare(0, L"Archive", L"/srv/data");
        recorder_.calls.clear();
        EXPECT_CALL(*server_, SetAdvancedInformation(_));
        EXPECT_CALL(*server_, SetUserAccountData(_, _)).WillOnce([](const std::vector<UserAccountData>&, bool) {
            Pal::Throw("Not currently connected to Vantorel as an administrative user.");
        });
        EXPECT_CALL(*server_, SetMountPointInformation(_)).Times(0);
        // No reload, which would throw the edits away.
        EXPECT_CALL(*server_, GetUserAccountData()).Times(0);

        model_->SaveAsync();
        EXPECT_EQ(std::vector<std::string>{"Cannot save configuration to remote server."}, runner_->RunAllRecordingFailures());
        EXPECT_TRUE(recorder_.calls.empty());
        EXPECT_EQ(L"Archive", model_->GetSharesModel()->GetShares(nullptr).at(0).GetName());
        EXPECT_TRUE(model_->IsSharesDirty());
    }

    // The cases are a relative path, a name with a slash, "..", and a blank name. Each must be
    // refused with user error code 22 before anything is sent, before the checkpoint runs, and
    // with the edits left in place.
    TEST_F(ConfigurationModelTest, AShareListTheHostWouldRefuseIsRefusedBeforeAnythingIsSent)
    {
        struct Case
        {
            const wchar_t* name;
            const wchar_t* path;
        };
        const Case cases[] = {{L"Data2", L"relative/folder"}, {L"a/b", L"/srv/ab"}, {L"..", L"/srv/up"},
                              {L" ", L"/srv/blank"}};
        for (const Case& c : cases)
        {
            // Copies each wide character into a narrow one, which is enough for these ASCII names.
            SCOPED_TRACE(std::string(c.name, c.name + std::wcslen(c.name)));
            // Each case starts from a fresh load, which drops the previous case's added share.
            LoadNow();
            model_->SetUserPassword("admin", "NewSecret");
            model_->AddShare(c.name, c.path);
            EXPECT_CALL(*server_, SetAdvancedInformation(_)).Times(0);
            EXPECT_CALL(*server_, SetUserAccountData(_, _)).Times(0);
            EXPECT_CALL(*server_, SetMountPointInformation(_)).Times(0);
            bool checkpointReached = false;
            try
            {
                // The synchronous save throws instead of posting a task, so the test can catch the
                // code directly.
                model_->SaveWithUserAccountsCheckpoint([&] { checkpointReached = true; });
                ADD_FAILURE() << "saved";
            }
            catch (const Vantorel::Core::Types::Exceptions::UserException& e)
            {
                EXPECT_EQ(Vantorel::Core::Types::Exceptions::MakeUserErrorCode(22), e.GetCode());
            }
            EXPECT_FALSE(checkpointReached);
            EXPECT_TRUE(model_->IsDirty()) << "the edits stay for another try";
            testing::Mock::VerifyAndClearExpectations(server_.get());
        }
    }

    // A server on another system keeps other folder names ("C:/data" on a drive-letter server): its
    // own check judges the list, so the edit and the user edits of the same save all go out.
    TEST_F(ConfigurationModelTest, AServerOnAnotherSystemJudgesItsShareListItself)
    {
        // On these systems the program does not judge drive-letter paths itself, so the list goes
        // out as it is.
        for (const OperatingSystemType system : {OperatingSystemType::Windows, OperatingSystemType::Darwin})
        {
            SCOPED_TRACE(static_cast<int>(system));
            serverShares_ = {MountPointInformation(L"Data", L"C:/data", false),
                             MountPointInformation(L"Home", L"D:/home", false)};
            auto model = ConfigurationModel::Create(runner_, server_, system);
            model->LoadAsync(false);
            ASSERT_TRUE(runner_->RunAllRecordingFailures().empty());
            model->SetUserPassword("admin", "NewSecret");
            model->AddShare(L"Archive", L"E:\\archive");

            // The program writes the folder with forward slashes, as the server's own list has them.
            std::vector<MountPointInformation> expectedShares = serverShares_;
            expectedShares.emplace_back(L"Archive", L"E:/archive", false);
            EXPECT_CALL(*server_, SetUserAccountData(testing::SizeIs(serverUsers_.size()), true));
            EXPECT_CALL(*server_, SetMountPointInformation(expectedShares));
            model->SaveAsync();
            EXPECT_TRUE(runner_->RunAllRecordingFailures().empty());
            testing::Mock::VerifyAndClearExpectations(server_.get());
        }
    }

    // The expected steps are advanced settings, then users, then the checkpoint, then the failing
    // shares write. The failure is raised after the checkpoint, with a message that names the
    // share list.
    TEST_F(ConfigurationModelTest, ASharesFailureAfterTheUsersWentOutIsReportedAfterTheCheckpoint)
    {
        LoadNow();
        model_->SetUserPassword("admin", "NewSecret");
        model_->AddShare(L"First", L"/srv/first");
        std::vector<std::string> steps;
        EXPECT_CALL(*server_, SetAdvancedInformation(_)).WillOnce([&](const auto&) { steps.push_back("advanced"); });
        EXPECT_CALL(*server_, SetUserAccountData(_, true)).WillOnce([&](const auto&, bool) { steps.push_back("users"); });
        EXPECT_CALL(*server_, SetMountPointInformation(_)).WillOnce([&](const auto&) {
            steps.push_back("shares");
            Pal::Throw("the server cannot save its settings");
        });
        // A failed save does not reload, so the shares stay dirty.
        EXPECT_CALL(*server_, GetUserAccountData()).Times(0);

        try
        {
            model_->SaveWithUserAccountsCheckpoint([&] { steps.push_back("checkpoint"); });
            ADD_FAILURE() << "saved";
        }
        catch (const Vantorel::Core::Types::Exceptions::UserException& e)
        {
            EXPECT_EQ("Cannot save the updated list of shares to the remote server.", std::string(e.what()));
        }
        EXPECT_EQ((std::vector<std::string>{"advanced", "users", "checkpoint", "shares"}), steps);
        EXPECT_TRUE(model_->IsSharesDirty());
    }

    TEST_F(ConfigurationModelTest, TheWelcomesEditsChangeOnlyTheWorkingCopy)
    {
        LoadNow();
        EXPECT_CALL(*server_, SetUserAccountData(_, _)).Times(0);
        EXPECT_CALL(*server_, SetMountPointInformation(_)).Times(0);

        // An unknown account name changes nothing and leaves the copy clean.
        model_->SetUserPassword("nobody", "pw");
        EXPECT_EQ(serverUsers_, model_->GetUsersModel()->GetUserAccounts());
        EXPECT_FALSE(model_->IsDirty());

        // Names match regardless of case: "ADMIN" finds "admin", and the hash is built with the
        // stored name "admin".
        model_->SetUserPassword("ADMIN", "pw");
        EXPECT_TRUE(model_->IsUsersDirty());
        EXPECT_TRUE(Vantorel::Core::Common::User::PasswordHash::Verify(
            "admin", "pw", model_->GetUsersModel()->GetUserAccounts()[0].GetPasswordHash()));

        model_->AddShare(L"First", L"/srv/first");
        // The share lookup by name also ignores case.
        EXPECT_TRUE(model_->GetSharesModel()->FindShareByName(L"first"));
        EXPECT_TRUE(model_->IsSharesDirty());
    }

    TEST_F(ConfigurationModelTest, WithoutListenerNothingIsAnnounced)
    {
        model_->SetConfigurationChanged(nullptr);
        model_->GetUsersModel()->SetUsersChanged(nullptr);
        // Without listeners, a load that asks for the first rows still selects user 0.
        LoadNow(true);
        model_->AddShare(L"First", L"/srv/first");
        EXPECT_TRUE(recorder_.calls.empty());
        EXPECT_EQ(0, model_->GetUsersModel()->GetSelectedUserIndex());
    }

    TEST_F(ConfigurationModelTest, TheWindowCanReadWhileALoadReplacesTheRowsOnTheWorker)
    {
        LoadNow();
        model_->SetConfigurationChanged(nullptr);
        model_->GetUsersModel()->SetUsersChanged(nullptr);
        const std::vector<MountPointInformation> otherShares = {MountPointInformation(L"Docs", L"/srv/docs", false)};
        const std::vector<MountPointInformation> shares = serverShares_;

        // The worker calls the synchronous Load 200 times, alternating between one and two shares.
        // Both lists contain "Docs", so every read on this thread must find it and must never see
        // more rows than either list has.
        std::thread worker([&] {
            for (int i = 0; i < 200; ++i)
            {
                serverShares_ = i % 2 == 0 ? otherShares : shares;
                model_->Load(false);
            }
        });
        for (int i = 0; i < 200; ++i)
        {
            EXPECT_FALSE(model_->IsDirty());
            EXPECT_LE(model_->GetSharesModel()->GetShares(nullptr).size(), 2u);
            EXPECT_TRUE(model_->GetSharesModel()->FindShareByName(L"docs"));
            EXPECT_LE(model_->GetUsersModel()->GetUserAccounts().size(), 4u);
            // The result is ignored, and the call only exercises a concurrent read.
            model_->GetUsersModel()->GetUsersDependentOnShare(1);
        }
        worker.join();
        // Loading different share lists never changes the accounts the server returns.
        EXPECT_EQ(serverUsers_, model_->GetUsersModel()->GetUserAccounts());
    }
}
