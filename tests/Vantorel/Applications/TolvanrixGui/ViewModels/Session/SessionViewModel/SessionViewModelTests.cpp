/*
 * Tests SessionViewModel against FakeSessionModel. Construction asks the fake for each sub-model
 * once, parents every child view model to the session, and registers the children as listeners.
 * Those listeners are cleared when the view model is destroyed, or when construction fails. The
 * tests also check that properties are read live from the session, that a failing or released
 * session gives neutral answers, and that tab data reaches only the main file manager. After
 * Shutdown, child notifications sent from a worker thread must not wait for the GUI thread. Make
 * reads the fixture's model at the moment it is called, so a test that swaps the model must call
 * Make afterwards.
 */
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Session/SessionViewModel.h"

#include "Vantorel/Applications/TolvanrixGui/GuiTestSupport.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/FakeSessionModel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <thread>

using Vantorel::Applications::TolvanrixGui::ViewModels::IMainViewModelDisplayTextChanged;
using Vantorel::Applications::TolvanrixGui::ViewModels::Session::SessionViewModel;
using Vantorel::Applications::TolvanrixGui::ViewModels::Session::FileBrowser::FileBrowserViewModel;
using Vantorel::Applications::TolvanrixModel::BitRateValue;
using namespace Vantorel::Applications::TolvanrixModel::Session;
using GuiTests::FakeSessionModel;

namespace
{
    // Discards every message, so the view model can report to a sink that shows nothing during the
    // tests.
    class NoMessages : public IMainViewModelDisplayTextChanged
    {
    public:
        void ShowExceptionToUser(const QString&) override {}
        void ShowMessageToUser(const QString&) override {}
        void ShowUserExceptionCodeToUser(int) override {}
    };

    // Builds an enabled limit, so the text and unit are what get displayed: Limit("250",
    // GigabitsPerSecond) reads back as "250 Gbits/s" in the property test.
    BitRateValue Limit(const char* text, std::int32_t unit)
    {
        BitRateValue value;
        value.SetEnabled(true);
        value.SetSelectedUnit(unit);
        value.SetBitRateString(text);
        return value;
    }

    class SessionViewModelTest : public testing::Test
    {
    protected:
        NoMessages messages;
        // Each test gets a fresh fake. Tests change its fields before calling Make to construct
        // over a different session.
        std::shared_ptr<FakeSessionModel> model = std::make_shared<FakeSessionModel>();

        // The view model keeps the address of messages, which is a fixture member and so outlives
        // the view model local to each test.
        std::unique_ptr<SessionViewModel> Make() { return std::make_unique<SessionViewModel>(model, &messages); }
    };
}

TEST_F(SessionViewModelTest, BuildsEveryChildFromItsSubModelWithTheSessionAsParent)
{
    auto viewModel = Make();
    // Each getter must be called exactly once, so the children are built at construction and not
    // re-fetched on later access.
    for (const char* getter :
         {"main", "alt", "folderOnly", "transfers", "transferReport", "history", "welcome", "configuration"})
        EXPECT_EQ(1, model->getterCalls[getter]) << getter;
    // The session has no Qt parent, so the unique_ptr returned by Make is its only owner.
    EXPECT_EQ(nullptr, viewModel->parent());

    EXPECT_EQ(&viewModel->GetMainBrowserViewModel(), model->mainFiles->listener);
    EXPECT_EQ(&viewModel->GetAltBrowserViewModel(), model->altFiles->listener);
    EXPECT_EQ(&viewModel->GetAltFolderOnlyBrowserViewModel(), model->folderFiles->listener);
    EXPECT_EQ(&viewModel->GetConfigurationViewModel(), model->configuration->listener);
    EXPECT_EQ("Main file browser for left/right panes", viewModel->GetMainBrowserViewModel().GetName());
    EXPECT_EQ("Alternative File/Folder Browser", viewModel->GetAltBrowserViewModel().GetName());
    EXPECT_EQ("Alternative Folder-only Browser", viewModel->GetAltFolderOnlyBrowserViewModel().GetName());
    EXPECT_EQ(3, viewModel->GetMainBrowserViewModel().GetFileFolderCombination());
    EXPECT_EQ(3, viewModel->GetAltBrowserViewModel().GetFileFolderCombination());
    EXPECT_EQ(2, viewModel->GetAltFolderOnlyBrowserViewModel().GetFileFolderCombination());

    // These are the Qt property names that QML reads. Looking them up through property() fails if
    // a name and its declaration drift apart.
    const char* children[] = {"mainBrowser", "altBrowser", "altFolderOnlyBrowser", "transfers",
                              "transferReport", "historyData", "welcome", "configuration"};
    for (const char* name : children)
    {
        QObject* child = viewModel->property(name).value<QObject*>();
        ASSERT_NE(nullptr, child) << name;
        EXPECT_EQ(viewModel.get(), child->parent()) << name;
    }

    // Destroying the view model must unregister the children. Otherwise the fake's listener fields
    // would still point at freed objects.
    viewModel.reset();
    EXPECT_EQ(nullptr, model->mainFiles->listener);
    EXPECT_EQ(nullptr, model->folderFiles->listener);
    EXPECT_EQ(nullptr, model->configuration->listener);
}

TEST_F(SessionViewModelTest, PropertiesReadTheSessionOnEveryAccess)
{
    model->clientId = Pal::Guid::NewGuid();
    model->uploadLimit = Limit("250", BitRateValue::GigabitsPerSecond);
    auto viewModel = Make();
    EXPECT_EQ(model->clientId, viewModel->GetClientID());
    const QString id = viewModel->property("clientID").toString();
    EXPECT_EQ(QString::fromStdString(model->clientId.ToString()), id);
    // The id must be the 36-character lowercase hyphenated form without braces, and must match the
    // model's own ToString.
    EXPECT_EQ(36, id.size());
    EXPECT_EQ(id.toLower(), id);
    EXPECT_FALSE(id.startsWith('{'));
    EXPECT_TRUE(viewModel->property("canClose").toBool());
    EXPECT_TRUE(viewModel->property("isRemote").toBool());
    EXPECT_FALSE(viewModel->property("isLocal").toBool());
    EXPECT_EQ("Linux", viewModel->property("operatingSystem").toString());
    EXPECT_EQ("(7.7 UDP)", viewModel->property("versionAndDataChannelType").toString());
    EXPECT_EQ("7.7", viewModel->property("serverVersionNumberAsString").toString());
    EXPECT_EQ("250 Gbits/s", viewModel->property("uploadBandwidthLimitAsString").toString());
    EXPECT_EQ("Unlimited", viewModel->property("downloadBandwidthLimitAsString").toString());
    EXPECT_TRUE(viewModel->property("canConfigureServer").toBool());
    EXPECT_TRUE(viewModel->property("isConnected").toBool());

    // Declared constant for QML, yet read afresh every time.
    model->remote = false;
    // These fields change after construction. The changed results below prove the properties are
    // not cached.
    model->showLimits = false;
    model->reconnecting = true;
    EXPECT_FALSE(viewModel->property("canClose").toBool());
    EXPECT_TRUE(viewModel->property("isLocal").toBool());
    // When limits are hidden, both limit strings are empty rather than "Unlimited".
    EXPECT_EQ("", viewModel->property("uploadBandwidthLimitAsString").toString());
    EXPECT_EQ("", viewModel->property("downloadBandwidthLimitAsString").toString());
    EXPECT_TRUE(viewModel->property("isReconnecting").toBool());
    EXPECT_FALSE(viewModel->property("isConnected").toBool());
}

TEST_F(SessionViewModelTest, AGoneOrFailingSessionAnswersNeutrally)
{
    model->clientId = Pal::Guid::NewGuid();
    model->simulated = true;
    auto viewModel = Make();
    // The check runs twice, once while every fake call fails and once after the fixture drops the
    // fake. Passing the second time requires that the view model does not keep the fake alive. The
    // client id and simulated flag are set, so a real value would be distinguishable from the
    // neutral one.
    const auto check = [&viewModel] {
        EXPECT_TRUE(viewModel->GetClientID().IsEmpty());
        EXPECT_EQ("", viewModel->property("clientID").toString());
        for (const char* flag : {"canClose", "isSimulatedIO", "isLocal", "isRemote", "isReadOnly", "isConnected",
                                 "isReconnecting", "showUploadDownloadLimitValues", "showTransferReport",
                                 "canConfigureServer"})
            EXPECT_FALSE(viewModel->property(flag).toBool()) << flag;
        for (const char* text : {"uploadBandwidthLimitAsString", "downloadBandwidthLimitAsString", "operatingSystem",
                                 "versionAndDataChannelType", "serverVersionNumberAsString"})
            EXPECT_EQ("", viewModel->property(text).toString()) << text;
        // Child view models stay reachable even when the session cannot answer.
        EXPECT_NE(nullptr, viewModel->property("mainBrowser").value<QObject*>());
        EXPECT_NE(nullptr, viewModel->property("configuration").value<QObject*>());
    };
    model->failing = true;
    check();
    // Failure is switched off before the fake is released, so the second check covers only the
    // released-session path.
    model->failing = false;
    model.reset();
    check();
}

TEST_F(SessionViewModelTest, TheContextMenuIsOfferedOnlyOnSessionsThatAreNotReadOnly)
{
    // The file model's own answer is false, yet the writable session still shows the menu. The
    // display follows the session's read-only flag, not the file model.
    model->mainFiles->contextMenu = false;
    auto writable = Make();
    EXPECT_TRUE(writable->GetMainBrowserViewModel().GetShouldDisplayContextMenu());

    // A new fake is assigned before Make, because Make passes whatever the fixture holds at call
    // time.
    model = std::make_shared<FakeSessionModel>();
    model->readOnly = true;
    auto readOnly = Make();
    EXPECT_FALSE(readOnly->GetMainBrowserViewModel().GetShouldDisplayContextMenu());
    // A read-only session must leave the alternative browser's file model untouched.
    EXPECT_TRUE(model->altFiles->calls.empty());
}

TEST_F(SessionViewModelTest, TabDataGoesToTheMainFileManager)
{
    auto viewModel = Make();
    viewModel->InitializeFromTabData({{L"Data", L"Data", L"/srv/data"}}, 0, L"a/b",
                                     {Vantorel::Core::Types::IO::RelativeFileInformation(L"x", false)}, 100, 40);
    // One mount point and one row were passed in, and the name reaches the main file manager
    // unchanged.
    EXPECT_EQ(1u, model->mainFiles->initializedMountPoints);
    EXPECT_EQ(1u, model->mainFiles->initializedRows);
    EXPECT_EQ(L"a/b", model->mainFiles->lastName);
    EXPECT_FALSE(model->mainFiles->initializedActualFileSystem);
    // The alternative browser receives none of the tab data.
    EXPECT_EQ(0u, model->altFiles->initializedRows);

    // Both the fixture's reference and this local copy are dropped, releasing the main file
    // manager. The following call with empty and absent arguments must then return without
    // throwing.
    auto mainFiles = model->mainFiles;
    model.reset();
    mainFiles.reset();
    EXPECT_NO_THROW(viewModel->InitializeFromTabData({}, std::nullopt, L"", {}, std::nullopt, std::nullopt));
}

TEST_F(SessionViewModelTest, AFailingSubModelFailsTheConstructionAndLeavesNothingRegistered)
{
    // History is the sixth getter in the order checked above, after the main and folder-only
    // browsers have registered. The throw must therefore undo those registrations.
    model->failingGetter = "history";
    EXPECT_THROW(Make(), Pal::RuntimeException);
    EXPECT_EQ(nullptr, model->mainFiles->listener);
    EXPECT_EQ(nullptr, model->folderFiles->listener);
}

TEST_F(SessionViewModelTest, ReconnectingSignalComesFromOutsideOnly)
{
    auto viewModel = Make();
    int signalsSeen = 0;
    QObject::connect(viewModel.get(), &SessionViewModel::IsReconnectingSignal, [&] { ++signalsSeen; });
    // Changing the model's flag alone emits nothing, because the view model does not watch for it.
    // Only an explicit emit reaches the connected slot.
    model->reconnecting = true;
    EXPECT_TRUE(viewModel->GetIsReconnecting());
    EXPECT_EQ(0, signalsSeen);
    emit viewModel->IsReconnectingSignal();
    EXPECT_EQ(1, signalsSeen);
}

TEST_F(SessionViewModelTest, AfterShutdownNoChildMakesAWorkerWait)
{
    auto viewModel = Make();
    // Shutdown comes before any notification, so every child below is already in its shut-down
    // state when the worker calls it.
    viewModel->Shutdown();

    std::atomic<bool> done{false};
    std::thread worker([&] {
        viewModel->GetMainBrowserViewModel().NotifyCanNavigateUpOneFolderChanged(true);
        viewModel->GetAltBrowserViewModel().NotifyCanNavigateUpOneFolderChanged(true);
        viewModel->GetAltFolderOnlyBrowserViewModel().NotifyHasFolderSelectedChanged(true);
        viewModel->GetTransfersViewModel().TransferSelectedChanged(0);
        viewModel->GetTransfersViewModel().TransfersChanged({}, 9);
        viewModel->GetTransferReportViewModel().TransferReportChanged({}, 9);
        viewModel->GetTransferReportViewModel().FilterChanged("x");
        viewModel->GetHistoryViewModel().HistoryChanged({}, 9);
        viewModel->GetWelcomeViewModel().AdminPasswordChanged("secret");
        viewModel->GetConfigurationViewModel().IsDirtyChanged();
        done = true;
    });
    // The GUI thread runs no event loop here, as when the program joins the model's worker: a child
    // that still waited for it would never let the worker finish.
    EXPECT_TRUE(GuiTests::WaitWithoutEvents(done)) << "a notification waited for the GUI thread after shutdown";
    // Events are processed before the join, so anything queued to the GUI thread gets delivered,
    // and the worker is joined before viewModel is destroyed.
    GuiTests::ProcessEventsUntil([&] { return done.load(); });
    worker.join();
}
