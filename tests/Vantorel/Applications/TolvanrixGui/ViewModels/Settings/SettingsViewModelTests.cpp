/*
 * Checks SettingsViewModel and its general and bookmarks child view models against a real
 * SettingsModel whose settings file lives in a temporary folder. The fixture builds the view model
 * over the shared model and fetches the children through the same properties QML reads. It records
 * their change signals by name, so tests can compare the exact order of announcements. Tests
 * change settings either on the model directly or through the view models' properties and
 * invokable methods, then read the result back from both sides. A last group uses throwing or
 * released models to check that the view models give neutral values instead of passing failures
 * on.
 */
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Settings/SettingsViewModel.h"

#include "Vantorel/Applications/TolvanrixGui/GuiTestSupport.h"
#include "Vantorel/Applications/TolvanrixGui/SignalRecorder.h"
#include "Vantorel/Applications/TolvanrixModel/Settings/Bookmarks/BookmarksModel.h"
#include "Vantorel/Applications/TolvanrixModel/Settings/General/GeneralModel.h"
#include "Vantorel/Applications/TolvanrixModel/Settings/SettingsModel.h"
#include "Vantorel/Core/Paths.h"
#include "support/EnvironmentOverride.h"
#include "support/TemporaryFolder.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QVariant>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using Vantorel::Applications::TolvanrixGui::ViewModels::Settings::SettingsViewModel;
using Vantorel::Applications::TolvanrixGui::ViewModels::Settings::Bookmarks::BookmarksViewModel;
using Vantorel::Applications::TolvanrixGui::ViewModels::Settings::General::GeneralViewModel;
using Vantorel::Applications::TolvanrixModel::Settings::SettingsModel;
using Vantorel::Applications::TolvanrixModel::Settings::Bookmarks::BookmarksItem;
using Vantorel::Applications::TolvanrixModel::Settings::Bookmarks::BookmarksModel;
using Vantorel::Applications::TolvanrixModel::Settings::General::GeneralModel;
using Vantorel::Applications::TolvanrixModel::Settings::General::IGeneralModel;

namespace
{
    using Names = std::vector<std::string>;

    // The settings model on a settings file of its own, with the view models on top.
    struct SettingsFixture : testing::Test
    {
        // The view model is built in the body, after every member initialiser, so model already
        // exists; the children are read back through their QML properties, which also checks that
        // those properties hold objects of the right types.
        SettingsFixture()
        {
            viewModel = std::make_unique<SettingsViewModel>(model);
            general = qobject_cast<GeneralViewModel*>(viewModel->property("generalData").value<QObject*>());
            bookmarks = qobject_cast<BookmarksViewModel*>(viewModel->property("bookmarksData").value<QObject*>());

            // Each Watch ties a signal to a short name, and tests compare the recorded names as
            // whole lists, so watching another signal here changes the expected lists in several
            // tests.
            signalLog.Watch(viewModel.get(), &SettingsViewModel::IsDirtySignal, "IsDirty");
            signalLog.Watch(general, &GeneralViewModel::DontPromptForATransferNameSignal, "DontPrompt");
            signalLog.Watch(general, &GeneralViewModel::ThemeIsDarkSignal, "ThemeIsDark");
            signalLog.Watch(general, &GeneralViewModel::LeftBrowserIsVisibleSignal, "LeftBrowserIsVisible");
            signalLog.Watch(general, &GeneralViewModel::RightBrowserIsVisibleSignal, "RightBrowserIsVisible");
            signalLog.Watch(general, &GeneralViewModel::BothBrowsersAreVisibleSignal, "BothBrowsersAreVisible");
            signalLog.Watch(general, &GeneralViewModel::BottomPanelIsVisibleSignal, "BottomPanelIsVisible");
            signalLog.Watch(general, &GeneralViewModel::LeftBrowserOnlySignal, "LeftBrowserOnly");
            signalLog.Watch(general, &GeneralViewModel::RightBrowserOnlySignal, "RightBrowserOnly");
            signalLog.Watch(general, &GeneralViewModel::BothBrowsersSignal, "BothBrowsers");
            signalLog.Watch(bookmarks, &BookmarksViewModel::modelReset, "BookmarksReset");
        }

        QVariant Get(QObject* object, const char* name) const { return object->property(name); }
        void Set(QObject* object, const char* name, const QVariant& value)
        {
            // setProperty returns false for a name the object has no property for, so a misspelt
            // name fails here instead of doing nothing; the assertion ends only this helper, not
            // the calling test.
            ASSERT_TRUE(object->setProperty(name, value)) << name;
        }
        void Invoke(QObject* object, const char* name)
        {
            // invokeMethod likewise returns false for an unknown method name.
            ASSERT_TRUE(QMetaObject::invokeMethod(object, name)) << name;
        }

        QString Cell(int row, const char* roleName) const
        {
            // The role is looked up by name; key gives -1 for an unknown name, data then yields an
            // invalid QVariant, and that converts to an empty string.
            const auto roles = bookmarks->roleNames();
            const int role = roles.key(roleName, -1);
            return bookmarks->data(bookmarks->index(row), role).toString();
        }

        std::filesystem::path SettingsFile() const
        {
            return std::filesystem::path(Vantorel::Core::Paths::GetSettingsFilePath());
        }

        TestSupport::TemporaryFolder folder;
        // The override is built from the folder, so it must be declared after it; reverse
        // destruction then undoes the override before the folder is removed.
        TestSupport::DataFolderOverride dataFolders{folder};
        // Declared after the override, so the model is created while the data folders point into
        // the temporary folder and is destroyed before they are restored.
        std::shared_ptr<SettingsModel> model = SettingsModel::Create();
        std::unique_ptr<SettingsViewModel> viewModel;
        GeneralViewModel* general = nullptr;
        BookmarksViewModel* bookmarks = nullptr;
        GuiTests::SignalRecorder signalLog;
    };
}

TEST_F(SettingsFixture, TheChildViewModelsAreFixedObjectsOnTheSettingsSubModels)
{
    ASSERT_NE(nullptr, general);
    ASSERT_NE(nullptr, bookmarks);
    EXPECT_EQ(&viewModel->GetGeneralViewModel(), general);
    EXPECT_EQ(&viewModel->GetBookmarksViewModel(), bookmarks);
    EXPECT_EQ(general, Get(viewModel.get(), "generalData").value<QObject*>());

    // A change made on the model shows at once through the child view model, with no reload in
    // between.
    model->GetGeneralModel()->SetThemeIsDark(true);
    EXPECT_TRUE(Get(general, "themeIsDark").toBool());
    model->GetBookmarksModel()->AddBookmark({"host1", "admin"});
    EXPECT_EQ(1, bookmarks->rowCount());
}

TEST_F(SettingsFixture, DirtyFollowsChangesSavesAndReloadsOfTheFile)
{
    EXPECT_FALSE(Get(viewModel.get(), "isDirty").toBool());
    model->GetBookmarksModel()->AddBookmark({"host1", "admin"});
    model->GetBookmarksModel()->AddBookmark({"host2", "guest"});
    // Saves the two bookmarks, giving the file that loadAll later goes back to.
    viewModel->saveAll();
    ASSERT_TRUE(std::filesystem::exists(SettingsFile()));
    EXPECT_FALSE(Get(viewModel.get(), "isDirty").toBool());

    signalLog.Clear();
    // A write through the view model property marks the settings dirty just as a direct model
    // change does.
    Set(general, "themeIsDark", true);
    EXPECT_TRUE(Get(viewModel.get(), "isDirty").toBool());
    // A second change while already dirty: the log holds one IsDirty, then ThemeIsDark and
    // BookmarksReset.
    bookmarks->removeBookmarkAt(0);
    EXPECT_EQ((Names{"IsDirty", "ThemeIsDark", "BookmarksReset"}), signalLog.Names())
        << "only the change from clean to dirty is announced";
    EXPECT_EQ(1, bookmarks->rowCount());

    // Reloading undoes whatever was not saved, the removed bookmark included.
    signalLog.Clear();
    // loadAll replaces the settings in memory with the file: the theme goes back to light and the
    // removed first bookmark returns, giving two rows with admin at row 0.
    viewModel->loadAll();
    EXPECT_FALSE(Get(general, "themeIsDark").toBool());
    EXPECT_EQ(2, bookmarks->rowCount());
    EXPECT_EQ("admin", Cell(0, "username"));
    EXPECT_FALSE(Get(viewModel.get(), "isDirty").toBool());
    // On reload the property and list signals come first, and IsDirty, now false again, is
    // announced last.
    EXPECT_EQ((Names{"ThemeIsDark", "BookmarksReset", "IsDirty"}), signalLog.Names());

    // With nothing changed, reloading announces nothing.
    signalLog.Clear();
    viewModel->loadAll();
    EXPECT_TRUE(signalLog.Names().empty());
}

TEST_F(SettingsFixture, LayoutChoicesWriteOnlyOnTrueAndAnnounceAllSixLayoutSignals)
{
    // Whichever layout property is written, all six are announced together, since each is read
    // from the one stored layout number.
    const Names sixLayoutSignals = {"LeftBrowserIsVisible", "RightBrowserIsVisible", "BothBrowsersAreVisible",
                                    "LeftBrowserOnly",      "RightBrowserOnly",      "BothBrowsers"};
    struct Step
    {
        int start;
        const char* property;
        bool value;
        int expected;
    };
    // Each step stores start, writes one property and expects a stored value. Traced: start 0 with
    // bothBrowsers false keeps 0, since false writes nothing; start 1 with rightBrowserOnly true
    // stores 2; start 7, which is no known layout, with leftBrowserOnly true stores 1.
    const std::vector<Step> steps = {
        {0, "leftBrowserOnly", true, 1},  {0, "bothBrowsers", false, 0},   {0, "bothBrowsers", true, 0},
        {1, "rightBrowserOnly", true, 2}, {1, "leftBrowserOnly", false, 1}, {2, "bothBrowsers", true, 0},
        {7, "rightBrowserOnly", false, 7}, {7, "leftBrowserOnly", true, 1},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(std::to_string(step.start) + ": " + step.property + (step.value ? " = true" : " = false"));
        model->GetGeneralModel()->SetUpperPanelDisplay(step.start);
        signalLog.Clear();
        Set(general, step.property, step.value);
        EXPECT_EQ(step.expected, model->GetGeneralModel()->GetUpperPanelDisplay());
        // No layout signals are expected when the stored value did not change, as with every false
        // write and with bothBrowsers true on 0.
        const Names expectedSignals = step.expected != step.start ? sixLayoutSignals : Names{};
        Names layoutSignals;
        for (const auto& name : signalLog.Names())
        {
            // IsDirty is left out because whether it fires depends on whether an earlier step
            // already made the settings dirty.
            if (name != "IsDirty")
                layoutSignals.push_back(name);
        }
        EXPECT_EQ(expectedSignals, layoutSignals);
    }
}

TEST_F(SettingsFixture, LayoutReadsFollowTheStoredValueAndAnUnknownValueSelectsNothing)
{
    struct Row
    {
        int stored;
        bool left, right, both, leftOnly, rightOnly, bothOnly;
    };
    // Stored 0 shows both browsers, 1 only the left and 2 only the right; at 0
    // leftBrowserIsVisible and rightBrowserIsVisible are true while leftBrowserOnly and
    // rightBrowserOnly are false, and any other value, here 7, reads false for all six.
    const std::vector<Row> rows = {
        {0, true, true, true, false, false, true},
        {1, true, false, false, true, false, false},
        {2, false, true, false, false, true, false},
        {7, false, false, false, false, false, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.stored);
        model->GetGeneralModel()->SetUpperPanelDisplay(row.stored);
        EXPECT_EQ(row.left, Get(general, "leftBrowserIsVisible").toBool());
        EXPECT_EQ(row.right, Get(general, "rightBrowserIsVisible").toBool());
        EXPECT_EQ(row.both, Get(general, "bothBrowsersAreVisible").toBool());
        EXPECT_EQ(row.leftOnly, Get(general, "leftBrowserOnly").toBool());
        EXPECT_EQ(row.rightOnly, Get(general, "rightBrowserOnly").toBool());
        EXPECT_EQ(row.bothOnly, Get(general, "bothBrowsers").toBool());
    }
}

TEST_F(SettingsFixture, TheMainWindowsShowAndHideCommandsReachTheModel)
{
    const auto generalModel = model->GetGeneralModel();
    // Hiding the left browser from 0 leaves the right one only, 2; showing it returns to 0; hiding
    // the right one then gives 1.
    Invoke(general, "hideLeftBrowser");
    EXPECT_EQ(2, generalModel->GetUpperPanelDisplay());
    Invoke(general, "showLeftBrowser");
    EXPECT_EQ(0, generalModel->GetUpperPanelDisplay());
    Invoke(general, "hideRightBrowser");
    EXPECT_EQ(1, generalModel->GetUpperPanelDisplay());
    Invoke(general, "showRightBrowser");
    EXPECT_EQ(0, generalModel->GetUpperPanelDisplay());

    signalLog.Clear();
    Invoke(general, "hideBottomPanel");
    EXPECT_FALSE(Get(general, "bottomPanelIsVisible").toBool());
    Invoke(general, "showBottomPanel");
    Set(general, "dontPromptForATransferName", true);
    EXPECT_TRUE(generalModel->GetDontPromptForATransferName());
    // Hiding and showing the bottom panel announce once each, so its name appears twice before the
    // prompt setting's signal.
    EXPECT_EQ((Names{"BottomPanelIsVisible", "BottomPanelIsVisible", "DontPrompt"}), signalLog.Names());
}

TEST_F(SettingsFixture, TheLastServerAndLanguageAreNotShownHere)
{
    // With the settings already dirty, IsDirty cannot fire again, so an empty log shows that none
    // of these three settings has a signal of its own in the view models.
    model->GetGeneralModel()->SetThemeIsDark(true); // makes the settings dirty first
    signalLog.Clear();
    model->GetGeneralModel()->SetLastServer("host1");
    model->GetGeneralModel()->SetLastUsername("admin");
    model->GetGeneralModel()->SetLanguageString("de");
    EXPECT_TRUE(signalLog.Names().empty());
}

TEST_F(SettingsFixture, BookmarkRowsCarryServerUserAndUserAtServerUnderTheirRoles)
{
    const auto roles = bookmarks->roleNames();
    // Qt::UserRole is 256, so the three roles are numbered 257, 258 and 259 in this order.
    EXPECT_EQ("server", roles.value(257));
    EXPECT_EQ("username", roles.value(258));
    EXPECT_EQ("usernameAtServer", roles.value(259));
    EXPECT_EQ(3, roles.size());

    // SetBookmarks replaces the whole list; host2 has an empty username.
    model->GetBookmarksModel()->SetBookmarks({{"host1", "admin"}, {"host2", ""}});
    ASSERT_EQ(2, bookmarks->rowCount());
    EXPECT_EQ("host1", Cell(0, "server"));
    EXPECT_EQ("admin", Cell(0, "username"));
    EXPECT_EQ("admin@host1", Cell(0, "usernameAtServer"));
    EXPECT_EQ("host2", Cell(1, "server"));
    // With an empty username the combined cell is empty rather than "@host2".
    EXPECT_EQ("", Cell(1, "usernameAtServer"));

    EXPECT_FALSE(bookmarks->data(bookmarks->index(2), 257).isValid()) << "a row past the end";
    EXPECT_FALSE(bookmarks->data(bookmarks->index(0), Qt::DisplayRole).isValid()) << "a role it does not have";
    EXPECT_EQ(0, bookmarks->rowCount(bookmarks->index(0))) << "a list has no rows below its rows";
}

TEST_F(SettingsFixture, RemovingOutsideTheListChangesNothingAndResetsNothing)
{
    model->GetBookmarksModel()->SetBookmarks({{"host1", "admin"}, {"host2", "guest"}});
    signalLog.Clear();
    // Negative, one past the end and far past the end of a two-row list; none of them changes the
    // list or resets it.
    for (int index : {-1, 2, 100})
        bookmarks->removeBookmarkAt(index);
    EXPECT_TRUE(signalLog.Names().empty());
    EXPECT_EQ(2, bookmarks->rowCount());

    // Index 0 removes host1, so host2 moves up to row 0.
    bookmarks->removeBookmarkAt(0);
    EXPECT_EQ(1, bookmarks->rowCount());
    EXPECT_EQ("host2", Cell(0, "server"));
}

TEST_F(SettingsFixture, ABookmarkAddedOnAWorkerResetsTheListOnTheGuiThread)
{
    QThread* resetOn = nullptr;
    QThread* dirtyOn = nullptr;
    // The lambdas record the thread each signal arrives on.
    QObject::connect(bookmarks, &BookmarksViewModel::modelReset, [&] { resetOn = QThread::currentThread(); });
    QObject::connect(viewModel.get(), &SettingsViewModel::IsDirtySignal, [&] { dirtyOn = QThread::currentThread(); });

    std::atomic<bool> returned{false};
    // The bookmark is added from a plain std::thread, so the model reports the change on that
    // thread.
    std::thread worker([&] {
        model->GetBookmarksModel()->AddBookmark({"host1", "admin"});
        returned = true;
    });
    // The GUI thread keeps processing events while waiting, so work handed over to it can run; the
    // reset and the dirty signal are expected on the application's main thread.
    const bool done = GuiTests::ProcessEventsUntil([&] { return returned.load(); });
    worker.join();

    ASSERT_TRUE(done);
    EXPECT_EQ(QCoreApplication::instance()->thread(), resetOn);
    EXPECT_EQ(QCoreApplication::instance()->thread(), dirtyOn);
    EXPECT_EQ(1, bookmarks->rowCount());
}

TEST_F(SettingsFixture, BlockedThreadingObjectsDropAnnouncements)
{
    // All three view models are blocked before the worker changes the model, and no signal from
    // any of them is expected afterwards.
    viewModel->GetThreadingHelper().Block();
    general->GetThreadingHelper().Block();
    bookmarks->GetThreadingHelper().Block();
    std::thread([&] {
        model->GetGeneralModel()->SetThemeIsDark(true);
        model->GetBookmarksModel()->AddBookmark({"host1", "admin"});
    }).join();
    EXPECT_TRUE(signalLog.Names().empty());
}

TEST_F(SettingsFixture, TheViewModelsDetachFromTheirModelsWhenDestroyed)
{
    viewModel.reset();
    // With dangling listeners these would call into freed memory.
    model->GetGeneralModel()->SetThemeIsDark(true);
    model->GetBookmarksModel()->AddBookmark({"host1", "admin"});
    // The model still tracks its own changes after the view models listening to it are gone.
    EXPECT_TRUE(model->IsDirty());
}

namespace
{
    // Only the theme getter, the layout getter and the theme setter throw; the bottom panel
    // methods keep the base behaviour, which the test relies on.
    class FailingGeneralModel : public GeneralModel
    {
    public:
        bool GetThemeIsDark() const override { throw std::runtime_error("broken"); }
        std::int32_t GetUpperPanelDisplay() const override { throw std::runtime_error("broken"); }
        void SetThemeIsDark(bool) override { throw std::runtime_error("broken"); }
    };

    class FailingBookmarksModel : public BookmarksModel
    {
    public:
        std::int32_t GetBookmarkCount() const override { throw std::runtime_error("no count"); }
        bool RemoveBookmarkAt(std::int32_t) override { throw std::runtime_error("no removal"); }
    };
}

TEST(SettingsViewModelFailureTests, FailuresGiveNeutralValuesAndOnlyTheListLogsThem)
{
    GuiTests::LogCapture log;

    auto generalModel = std::make_shared<FailingGeneralModel>();
    // The child view models are built directly over the models, without a SettingsViewModel.
    GeneralViewModel general(generalModel);
    generalModel->SetBottomPanelDisplayed(true);
    // A throwing getter reads as false; bothBrowsers reads false because the layout getter throws.
    EXPECT_FALSE(general.property("themeIsDark").toBool());
    EXPECT_FALSE(general.property("bothBrowsers").toBool());
    // setProperty still reports success: the exception from SetThemeIsDark does not leave the view
    // model.
    EXPECT_TRUE(general.setProperty("themeIsDark", true));

    auto bookmarksModel = std::make_shared<FailingBookmarksModel>();
    BookmarksViewModel bookmarks(bookmarksModel);
    // A failing count reads as zero rows and, like the failing removal, is logged at Info level
    // with the exception's message.
    EXPECT_EQ(0, bookmarks.rowCount());
    bookmarks.removeBookmarkAt(0);
    EXPECT_TRUE(log.Contains(Pal::Logging::Info, "Get number of bookmarks failure: no count"));
    EXPECT_TRUE(log.Contains(Pal::Logging::Info, "Remove bookmark at failure: no removal"));

    // With the models gone, reads are neutral and writes do nothing.
    generalModel.reset();
    bookmarksModel.reset();
    // The bottom panel was shown above yet now reads false, so the general view model does not
    // keep its model alive once the test releases it.
    EXPECT_FALSE(general.property("bottomPanelIsVisible").toBool());
    EXPECT_EQ(0, bookmarks.rowCount());
    EXPECT_FALSE(bookmarks.data(bookmarks.index(0), 257).isValid());

    // Without a model the settings view model reads clean, ignores saveAll and loadAll, and still
    // provides an empty bookmarks child.
    SettingsViewModel withoutModel(nullptr);
    EXPECT_FALSE(withoutModel.property("isDirty").toBool());
    withoutModel.saveAll();
    withoutModel.loadAll();
    EXPECT_EQ(0, withoutModel.GetBookmarksViewModel().rowCount());
}
