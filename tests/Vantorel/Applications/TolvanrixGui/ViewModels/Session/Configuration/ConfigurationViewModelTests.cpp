/*
 * Tests for ConfigurationViewModel over FakeConfigurationModel and its three child fakes. The view
 * model registers as listener on the parent and on each child, and exposes the advanced, shares
 * and users view models as properties. It reads dirty state and tab visibility from the model on
 * each read, and forwards save and load to the model's asynchronous calls. Notifications sent from
 * a worker thread are checked twice: once while the GUI thread pumps events, and once after
 * Shutdown while it pumps none.
 */
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Session/Configuration/ConfigurationViewModel.h"

#include "FakeConfigurationModels.h"
#include "Vantorel/Applications/TolvanrixGui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using Vantorel::Applications::TolvanrixGui::ViewModels::Session::Configuration::ConfigurationViewModel;
using Vantorel::Applications::TolvanrixGui::ViewModels::Session::Configuration::Shares::SharesViewModel;
using Vantorel::Applications::TolvanrixGui::ViewModels::Session::Configuration::Users::UsersViewModel;
using namespace ConfigurationTests;

namespace
{
    class ConfigurationViewModelTest : public testing::Test
    {
    protected:
        // Declared before viewModel so that it is constructed first, because the view model's
        // constructor takes it.
        std::shared_ptr<FakeConfigurationModel> model = std::make_shared<FakeConfigurationModel>();
        std::unique_ptr<ConfigurationViewModel> viewModel = std::make_unique<ConfigurationViewModel>(model);
    };
}

TEST_F(ConfigurationViewModelTest, RegistersItselfAndItsChildrenAndDetachesThemAll)
{
    EXPECT_EQ(viewModel.get(), model->listener);
    // Each child fake must get a non-null listener; which object that listener is, is not checked.
    EXPECT_NE(nullptr, model->advanced->listener);
    EXPECT_NE(nullptr, model->shares->listener);
    EXPECT_NE(nullptr, model->users->listener);
    // The Qt properties must return the same objects as the C++ getters.
    EXPECT_EQ(viewModel->GetAdvancedData(), viewModel->property("advancedData").value<QObject*>());
    EXPECT_EQ(viewModel->GetSharesData(), viewModel->property("sharesData").value<QObject*>());
    EXPECT_EQ(viewModel->GetUsersData(), viewModel->property("usersData").value<QObject*>());

    // Destroying the view model sets every listener back to null, so the fakes never call into a
    // destroyed object.
    viewModel.reset();
    EXPECT_EQ(nullptr, model->listener);
    EXPECT_EQ(nullptr, model->advanced->listener);
    EXPECT_EQ(nullptr, model->shares->listener);
    EXPECT_EQ(nullptr, model->users->listener);
}

TEST_F(ConfigurationViewModelTest, DirtyMarkersFollowTheModelPerTab)
{
    EXPECT_FALSE(viewModel->property("isDirty").toBool());
    EXPECT_EQ("", viewModel->property("sharesDirtyPrefix").toString());
    // Dirty flags are read from the model on each property read, so flipping a fake field is seen
    // without any notification. A dirty tab gets the prefix "*" and a clean one gets "".
    model->sharesDirty = true;
    EXPECT_TRUE(viewModel->property("isDirty").toBool());
    EXPECT_EQ("*", viewModel->property("sharesDirtyPrefix").toString());
    EXPECT_EQ("", viewModel->property("usersDirtyPrefix").toString());
    EXPECT_EQ("", viewModel->property("advancedDirtyPrefix").toString());
    model->usersDirty = true;
    model->advancedDirty = true;
    EXPECT_EQ("*", viewModel->property("usersDirtyPrefix").toString());
    EXPECT_EQ("*", viewModel->property("advancedDirtyPrefix").toString());
    EXPECT_TRUE(viewModel->property("showAdvancedTab").toBool());

    // When every model call throws, the properties read false or empty, and save and load swallow
    // the error.
    model->failing = true;
    EXPECT_FALSE(viewModel->property("isDirty").toBool());
    EXPECT_EQ("", viewModel->property("sharesDirtyPrefix").toString());
    EXPECT_FALSE(viewModel->property("showAdvancedTab").toBool());
    EXPECT_NO_THROW(viewModel->saveAll());
    EXPECT_NO_THROW(viewModel->loadAll(true));
}

TEST_F(ConfigurationViewModelTest, SavePostsNoReloadOfItsOwnAndLoadPassesItsFlag)
{
    // The save reads the configuration back only when it went through; a reload posted here would
    // drop the edits of a failed save.
    viewModel->saveAll();
    // loadAll passes its flag straight to LoadAsync. The recorded calls show that the synchronous
    // Load and Save are never used.
    viewModel->loadAll(true);
    viewModel->loadAll(false);
    EXPECT_EQ((std::vector<std::string>{"SaveAsync", "LoadAsync true", "LoadAsync false"}),
              model->calls);
}

TEST_F(ConfigurationViewModelTest, AfterTheModelIsGoneEverythingReadsNeutralAndDoesNothing)
{
    model->sharesDirty = true;
    // Keeps the advanced fake alive while the reset below destroys the configuration fake itself.
    auto advanced = model->advanced;
    model.reset();
    EXPECT_FALSE(viewModel->property("isDirty").toBool());
    EXPECT_EQ("", viewModel->property("sharesDirtyPrefix").toString());
    EXPECT_FALSE(viewModel->property("showAdvancedTab").toBool());
    viewModel->saveAll();
    viewModel->loadAll(true);
    // The child view models outlive the model and are still exposed through their properties.
    EXPECT_NE(nullptr, viewModel->property("usersData").value<QObject*>());
}

TEST_F(ConfigurationViewModelTest, DirtyChangeEmitsTheFourSignalsInOrder)
{
    std::vector<std::string> order;
    QObject::connect(viewModel.get(), &ConfigurationViewModel::IsDirtySignal, [&] { order.push_back("dirty"); });
    QObject::connect(viewModel.get(), &ConfigurationViewModel::SharesDirtyPrefixSignal, [&] { order.push_back("shares"); });
    QObject::connect(viewModel.get(), &ConfigurationViewModel::UsersDirtyPrefixSignal, [&] { order.push_back("users"); });
    QObject::connect(viewModel.get(), &ConfigurationViewModel::AdvancedDirtyPrefixSignal,
                     [&] { order.push_back("advanced"); });
    // The order a single IsDirtyChanged call must follow: the overall flag first, then the shares,
    // users and advanced prefixes.
    viewModel->IsDirtyChanged();
    EXPECT_EQ((std::vector<std::string>{"dirty", "shares", "users", "advanced"}), order);
}

TEST_F(ConfigurationViewModelTest, ALoadThatAsksForFirstRowsReachesSharesThenUsers)
{
    std::vector<std::string> order;
    QObject::connect(&viewModel->GetSharesViewModel(), &SharesViewModel::selectFirstRow,
                     [&] { order.push_back("shares"); });
    QObject::connect(&viewModel->GetUsersViewModel(), &UsersViewModel::selectFirstRow, [&] { order.push_back("users"); });
    std::atomic<bool> done{false};
    // Called from a worker thread while the GUI thread pumps events until the worker finishes.
    // Anything the call hands to the GUI thread can therefore run, and both selectFirstRow signals
    // arrive, shares first.
    std::thread worker([&] {
        viewModel->SelectFirstRowsOfEachTableview();
        done = true;
    });
    EXPECT_TRUE(GuiTests::ProcessEventsUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ((std::vector<std::string>{"shares", "users"}), order);
}

TEST_F(ConfigurationViewModelTest, ShutdownStopsEveryWorkerNotificationFromWaiting)
{
    // Gives the users list one row before shutdown, and provides the rows[0] that is edited below.
    model->users->AddRow("alice");
    model->users->Announce();
    ASSERT_EQ(1, static_cast<QAbstractItemModel*>(viewModel->GetUsersViewModel().GetUsers())->rowCount());
    viewModel->Shutdown();

    int signalsSeen = 0;
    QObject::connect(viewModel.get(), &ConfigurationViewModel::IsDirtySignal, [&] { ++signalsSeen; });
    QObject::connect(&viewModel->GetSharesViewModel(), &SharesViewModel::selectFirstRow, [&] { ++signalsSeen; });
    std::atomic<bool> done{false};
    // Each call below would reach the view models from this worker before Shutdown: some through
    // direct calls on the view model, others through the notifications each fake sends to its
    // listener.
    std::thread worker([&] {
        viewModel->IsDirtyChanged();
        viewModel->SelectFirstRowsOfEachTableview();
        model->advanced->SetDataChannelProtocolPreference(ChannelType::Tcp);
        // Calls SharesChanged directly on the listener the shares fake holds, with an empty list
        // and counter 7.
        model->shares->listener->SharesChanged({}, 7);
        model->users->Announce();
        model->users->Select(0);
        model->users->rows[0]->SetReadOnlyAccess(true);
        done = true;
    });
    // The GUI thread runs no event loop here, as when the program joins the model's worker: a view
    // model that still waited for it would never let the worker finish.
    EXPECT_TRUE(GuiTests::WaitWithoutEvents(done)) << "a notification waited for the GUI thread after shutdown";
    // Pumps events after the worker is done, so anything it still queued for the GUI thread is
    // delivered before signalsSeen is checked.
    GuiTests::ProcessEventsUntil([&] { return done.load(); });
    worker.join();
    EXPECT_EQ(0, signalsSeen);
}
