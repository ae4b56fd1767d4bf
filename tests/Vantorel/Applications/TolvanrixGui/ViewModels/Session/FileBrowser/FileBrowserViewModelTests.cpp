/*
 * Google tests for FileBrowserViewModel. Each test runs against a fresh FakeFileManagerModel held
 * through a shared_ptr and a MessageSink that collects user-facing texts. The tests read Qt
 * properties, call invokables and drive the Notify methods. They then check the fake's recorded
 * calls and stored arguments, the sink, captured log lines and emitted signals. Failure paths come
 * from the fake's failing flag, and a missing model from dropping the fixture's pointer. Two tests
 * call from a std::thread to check delivery to the GUI thread, and dropping while the threading
 * helper is blocked.
 */
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Session/FileBrowser/FileBrowserViewModel.h"

#include "FakeFileManagerModel.h"
#include "Vantorel/Applications/TolvanrixGui/GuiTestSupport.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/IMainViewModelDisplayTextChanged.h"

#include <QStringListModel>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

using Vantorel::Applications::TolvanrixGui::ViewModels::IMainViewModelDisplayTextChanged;
using Vantorel::Applications::TolvanrixGui::ViewModels::Session::FileBrowser::FileBrowserItemsListModel;
using Vantorel::Applications::TolvanrixGui::ViewModels::Session::FileBrowser::FileBrowserViewModel;
using namespace FileBrowserTests;

namespace
{
    // Keeps every text in arrival order. An exception code is stored as its decimal string.
    class MessageSink : public IMainViewModelDisplayTextChanged
    {
    public:
        void ShowExceptionToUser(const QString& fallbackText) override { messages.push_back(fallbackText); }
        void ShowMessageToUser(const QString& message) override { messages.push_back(message); }
        void ShowUserExceptionCodeToUser(int code) override { messages.push_back(QString::number(code)); }

        std::vector<QString> messages;
    };

    // Builds a row with mode 0644 and a fixed date. The trailing false gives the "0," type prefix
    // seen in the rows test, where the row built with true shows "1,".
    RelativeFileInformation File(const std::wstring& name, std::int64_t size = 0)
    {
        return RelativeFileInformation(name, size, 0644, Pal::UtcDateTime::FromDate(2017, 3, 5), false);
    }

    class FileBrowserViewModelTest : public testing::Test
    {
    protected:
        // Members are built in declaration order, so model and sink exist before viewModel is
        // constructed with them. They are destroyed in reverse, so viewModel goes first. Holding
        // it in a unique_ptr lets a test destroy it early.
        std::shared_ptr<FakeFileManagerModel> model = std::make_shared<FakeFileManagerModel>();
        MessageSink sink;
        std::unique_ptr<FileBrowserViewModel> viewModel = std::make_unique<FileBrowserViewModel>(
            "test browser", model, &sink, FileBrowserViewModel::FilesAndFolders);

        // Pushes a listing through the same notification the model would use, here from the test
        // thread.
        void ShowRows(const std::vector<RelativeFileInformation>& rows)
        {
            FileList list;
            list.ReplaceRows(rows);
            viewModel->NotifyFileAndFolderListingChanged(list);
        }

        // The static_cast relies on GetFileList returning a FileBrowserItemsListModel.
        FileBrowserItemsListModel& Rows() { return *static_cast<FileBrowserItemsListModel*>(viewModel->GetFileList()); }
    };
}

TEST_F(FileBrowserViewModelTest, RegistersWithTheModelAndDetachesWhenDestroyed)
{
    // Construction registers the view model and destruction sets the listener back to nullptr. The
    // count of 2 is one registration plus one detach.
    EXPECT_EQ(viewModel.get(), model->listener);
    viewModel.reset();
    EXPECT_EQ(nullptr, model->listener);
    EXPECT_EQ(2, model->listenerSets);
}

TEST_F(FileBrowserViewModelTest, RefusesAFileFolderCombinationOutsideOneToThree)
{
    // Values just outside the accepted range 1 to 3 on either side.
    for (int combination : {0, 4, -1})
    {
        auto other = std::make_shared<FakeFileManagerModel>();
        try
        {
            FileBrowserViewModel refused("refused", other, &sink, combination);
            ADD_FAILURE() << combination;
        }
        catch (const Pal::RuntimeException& e)
        {
            EXPECT_STREQ("Invalid file/folder combination", e.what());
        }
        // Holds whether the constructor never registered or detached before throwing.
        EXPECT_EQ(nullptr, other->listener) << "a refused view model must not stay registered";
    }
    for (int combination : {1, 2, 3})
        EXPECT_NO_THROW(FileBrowserViewModel("accepted", std::make_shared<FakeFileManagerModel>(), &sink, combination));
}

TEST_F(FileBrowserViewModelTest, PropertiesReadTheModelAndFallBackWhenItIsGoneOrFails)
{
    // Item type maps a directory to 2 and a file to 1. Later steps show 0 on failure or with no
    // model, and -1 for no mount point.
    model->selectedIndex = 2;
    model->isDirectorySelected = true;
    EXPECT_EQ(2, viewModel->property("selectedMountPointIndex").toInt());
    EXPECT_EQ("Data", viewModel->property("selectedMountPointName").toString());
    EXPECT_EQ("/srv/data", viewModel->property("selectedMountPointFullPath").toString());
    EXPECT_EQ("a/b", viewModel->property("selectedMountPointRelativeDirectory").toString());
    EXPECT_EQ("/srv/data/a/b", viewModel->property("selectedEffectiveFileOrFolderPath").toString());
    EXPECT_EQ(2, viewModel->property("currentlySelectedItemType").toInt());
    EXPECT_EQ("txt", viewModel->property("currentlySelectedFileExtensionMessage").toString());
    EXPECT_DOUBLE_EQ(42.5, viewModel->property("percentDiskUsed").toDouble());
    EXPECT_TRUE(viewModel->property("shouldDisplayContextMenu").toBool());
    EXPECT_FALSE(viewModel->property("singleSelectionMode").toBool());
    model->selectedIndex.reset();
    model->isDirectorySelected = false;
    EXPECT_EQ(-1, viewModel->property("selectedMountPointIndex").toInt());
    EXPECT_EQ(1, viewModel->property("currentlySelectedItemType").toInt());

    {
        // The block scopes the log capture, and failing is cleared at its end so the later steps
        // see a working model.
        GuiTests::LogCapture log;
        model->failing = true;
        EXPECT_EQ(-1, viewModel->property("selectedMountPointIndex").toInt());
        EXPECT_EQ(0, viewModel->property("currentlySelectedItemType").toInt());
        EXPECT_EQ("", viewModel->property("selectedMountPointName").toString());
        EXPECT_FALSE(viewModel->property("hasFolderSelected").toBool());
        EXPECT_TRUE(log.Contains(Pal::Logging::Info, "Cannot get the selected mountpoint index: model failure"));
        EXPECT_TRUE(log.Contains(Pal::Logging::Info, "Get currently selected item type failure: model failure"));
        model->failing = false;
    }

    // Drops the fixture's pointer. The expectations rely on the view model not keeping the fake
    // alive: each property falls back to -1, 0, false or empty, while fileList and mountPoints
    // stay non-null.
    model.reset();
    EXPECT_EQ(-1, viewModel->property("selectedMountPointIndex").toInt());
    EXPECT_EQ(0, viewModel->property("currentlySelectedItemType").toInt());
    EXPECT_FALSE(viewModel->property("canNavigateUpOneFolder").toBool());
    EXPECT_EQ(0, viewModel->property("freeBytes").toLongLong());
    EXPECT_EQ("", viewModel->property("currentFileOrDirectoryMessage").toString());
    EXPECT_NE(nullptr, viewModel->property("fileList").value<QObject*>());
    EXPECT_NE(nullptr, viewModel->property("mountPoints").value<QObject*>());
    // With no model even a letter key answers -1.
    EXPECT_EQ(-1, viewModel->handleFileOrFolderSelectedByHotkeys(0, Qt::Key_B, 0));
}

TEST_F(FileBrowserViewModelTest, FreeTotalTextShowsTheBytesInUseOutOfTheTotal)
{
    struct Case
    {
        std::int64_t total;
        std::int64_t free;
        QString text;
    };
    // The text is empty whenever total minus free is not positive. Otherwise it shows the bytes in
    // use, e.g. 4096 - 1024 = 3072 gives "3.0 KB of 4.0 KB", and 1536 - 0 gives "1.5 KB of 1.5
    // KB".
    const Case cases[] = {
        {0, 0, ""},
        {2048, 2048, ""},
        {1024, 2048, ""},
        {4096, 1024, "3.0 KB of 4.0 KB"},
        {1536, 0, "1.5 KB of 1.5 KB"},
    };
    for (const Case& c : cases)
    {
        model->totalBytes = c.total;
        model->freeBytes = c.free;
        EXPECT_EQ(c.text, viewModel->property("freeTotalBytesMessage").toString()) << c.total << " " << c.free;
    }
}

TEST_F(FileBrowserViewModelTest, RowsShowTypeAndNameDateAndSize)
{
    // The folder has a size of 4096 yet shows an empty size cell. Files show one decimal: 1536
    // gives "1.5 KB" and 100 gives "100.0 B".
    ShowRows({RelativeFileInformation(L"folder", 4096, 0755, Pal::UtcDateTime(), true), File(L"big", 1536),
              File(L"small", 100)});
    FileBrowserItemsListModel& rows = Rows();
    ASSERT_EQ(3, rows.rowCount());
    const auto names = rows.roleNames();
    // Roles start at Qt::UserRole + 1, and there are exactly three of them.
    EXPECT_EQ("typeCommaName", names.value(Qt::UserRole + 1));
    EXPECT_EQ("dateModified", names.value(Qt::UserRole + 2));
    EXPECT_EQ("size", names.value(Qt::UserRole + 3));
    EXPECT_EQ(3, names.size());

    const auto cell = [&rows](int row, int role) { return rows.data(rows.index(row), role).toString(); };
    EXPECT_EQ("1,folder", cell(0, Qt::UserRole + 1));
    EXPECT_EQ("", cell(0, Qt::UserRole + 3));
    EXPECT_EQ("0,big", cell(1, Qt::UserRole + 1));
    EXPECT_EQ("1.5 KB", cell(1, Qt::UserRole + 3));
    EXPECT_EQ("100.0 B", cell(2, Qt::UserRole + 3));
    EXPECT_FALSE(cell(1, Qt::UserRole + 2).isEmpty());
    // DisplayRole is not served, and a row past the end (7 of 3) yields an invalid value.
    EXPECT_FALSE(rows.data(rows.index(1), Qt::DisplayRole).isValid());
    EXPECT_FALSE(rows.data(rows.index(7), Qt::UserRole + 1).isValid());
}

TEST_F(FileBrowserViewModelTest, HotkeysSearchRowsByFirstLetterAndMoveHomeAndEnd)
{
    // Rows are a1 = 0, b1 = 1, B2 = 2, c1 = 3. The search starts after the current row and wraps.
    ShowRows({File(L"a1"), File(L"b1"), File(L"B2"), File(L"c1")});
    struct Case
    {
        int current;
        int key;
        int expected;
    };
    const Case cases[] = {
        {1, Qt::Key_B, 2},     // the next row starting with b, in any case
        {2, Qt::Key_B, 1},     // wraps around to the first match
        {1, Qt::Key_D, 1},     // no match: unchanged
        {3, Qt::Key_A, 0},     // wraps past the end
        {0, Qt::Key_A, 0},     // the only match is the start row itself
        {-5, Qt::Key_C, 3},    // a current row before the list starts from row 0
        {9, Qt::Key_A, 0},     // and one past the end from the last row
        {2, Qt::Key_Home, 0},
        {0, Qt::Key_End, 3},
        {2, Qt::Key_F2, 2},    // not a character key
        {2, Qt::Key_Space, 2}, // below the searchable range
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, viewModel->handleFileOrFolderSelectedByHotkeys(c.current, c.key, 0))
            << c.current << " " << c.key;
    // Hotkey navigation works only on the shown rows and never calls the model.
    EXPECT_TRUE(model->calls.empty());

    // With no rows, Home and End return the current row unchanged.
    ShowRows({});
    EXPECT_EQ(3, viewModel->handleFileOrFolderSelectedByHotkeys(3, Qt::Key_End, 0));
    EXPECT_EQ(3, viewModel->handleFileOrFolderSelectedByHotkeys(3, Qt::Key_Home, 0));
}

TEST_F(FileBrowserViewModelTest, EnterOpensTheCurrentRowAndBackspaceGoesUp)
{
    ShowRows({File(L"a1"), File(L"b1")});
    // Enter and Return open the row passed as current, Backspace goes up, and all three answer -1.
    EXPECT_EQ(-1, viewModel->handleFileOrFolderSelectedByHotkeys(1, Qt::Key_Return, 0));
    EXPECT_EQ(-1, viewModel->handleFileOrFolderSelectedByHotkeys(0, Qt::Key_Enter, 0));
    EXPECT_EQ(-1, viewModel->handleFileOrFolderSelectedByHotkeys(0, Qt::Key_Backspace, 0));
    EXPECT_EQ((std::vector<std::string>{"OpenFolder 1", "OpenFolder 0", "NavigateUpOneFolder"}), model->calls);

    GuiTests::LogCapture log;
    model->failing = true;
    // The failure is logged once and still answers -1 rather than propagating the exception.
    EXPECT_EQ(-1, viewModel->handleFileOrFolderSelectedByHotkeys(1, Qt::Key_Return, 0));
    EXPECT_EQ(1u, log.TextsStartingWith("Handle file/folder selected by hotkeys failure: ").size());
}

TEST_F(FileBrowserViewModelTest, InvokablesCallTheModelAndShowTheirMessageWhenItFails)
{
    // Each invokable forwards to one fake call, in the order checked below. sort without an order
    // records ascending.
    viewModel->handleSingleClickOnMountPoint(2);
    viewModel->handleDoubleClickOnFolder(4);
    viewModel->sort(1, Qt::DescendingOrder);
    viewModel->sort(2);
    viewModel->navigateUpOneFolder();
    viewModel->doTheInitialLoadCalledFromJavaScriptWhenAFolderBrowser(true);
    // The UTF-8 input must reach the model as the same text in wide characters.
    viewModel->selectRelativeDirectory(QString::fromUtf8("a/\xc3\xa9t\xc3\xa9"));
    EXPECT_EQ(L"a/\u00e9t\u00e9", model->lastName);
    viewModel->createNewFolder("New");
    EXPECT_EQ(L"New", model->lastName);
    viewModel->renameFirstSelectedFileOrFolder("Other");
    EXPECT_EQ(L"Other", model->lastName);
    viewModel->deleteSelectedFilesOrFolders();
    EXPECT_EQ((std::vector<std::string>{"SelectMountPoint 2", "OpenFolder 4", "Sort 1 descending", "Sort 2 ascending",
                                        "NavigateUpOneFolder", "InitializeWhenOnlyBrowsingFoldersAsync true",
                                        "SelectRelativeDirectory", "CreateFolderAsync", "RenameFileOrFolderAsync",
                                        "DeleteSelectedFilesOrFolders"}),
              model->calls);
    EXPECT_TRUE(sink.messages.empty());

    GuiTests::LogCapture log;
    model->failing = true;
    // Five calls fail but only four texts arrive. A failed double click on a folder is logged
    // without a user message.
    viewModel->handleSingleClickOnMountPoint(0);
    viewModel->selectRelativeDirectory("x");
    viewModel->createNewFolder("y");
    viewModel->deleteSelectedFilesOrFolders();
    viewModel->handleDoubleClickOnFolder(0);
    EXPECT_EQ((std::vector<QString>{"Cannot display files for mount point.", "Cannot select directory.",
                                    "Cannot create new folder.", "Cannot delete selected file/folders."}),
              sink.messages);
    EXPECT_TRUE(log.Contains(Pal::Logging::Info, "Handle single click on mount point failure: model failure"));
    EXPECT_TRUE(log.Contains(Pal::Logging::Info, "Handle double click on folder failure: model failure"));
    // These getters answer empty and false under failure instead of throwing.
    EXPECT_EQ("", viewModel->getFileOrFolderThatWillBeRenamed());
    EXPECT_FALSE(viewModel->anyFilesOrFoldersCurrentlySelected());
}

TEST_F(FileBrowserViewModelTest, RenamingToAnEmptyNameCallsNoModelOperation)
{
    GuiTests::LogCapture log;
    // An empty name is rejected before the model is touched. It is both logged and shown to the
    // user.
    viewModel->renameFirstSelectedFileOrFolder("");
    EXPECT_TRUE(model->calls.empty());
    EXPECT_TRUE(log.Contains(Pal::Logging::Info, "Rename file/folder failure: Must specify a new name."));
    EXPECT_EQ(std::vector<QString>{"Cannot rename file or folder."}, sink.messages);
}

TEST_F(FileBrowserViewModelTest, SelectionGoesToTheModelOnlyWhenEveryElementIsANumber)
{
    // The list mixes ints with a numeric string, and both convert.
    viewModel->updateFilesFoldersSelection({1, QString("3"), 5});
    EXPECT_EQ((std::vector<int>{1, 3, 5}), model->lastSelection);
    EXPECT_TRUE(viewModel->anyFilesOrFoldersCurrentlySelected());

    GuiTests::LogCapture log;
    // One non-numeric element rejects the whole list, so the previous selection stays.
    viewModel->updateFilesFoldersSelection({2, QString("three")});
    EXPECT_EQ((std::vector<int>{1, 3, 5}), model->lastSelection);
    EXPECT_TRUE(log.Contains(Pal::Logging::Info,
                             "Update files/folders selection failure: Non-numerical value in supplied items."));

    // An empty list is still forwarded and clears the selection.
    viewModel->updateFilesFoldersSelection({});
    EXPECT_TRUE(model->lastSelection.empty());
}

TEST_F(FileBrowserViewModelTest, TabDataAndTheContextMenuFlagGoToTheModel)
{
    // The view model passes actualFileSystem as false, against the fake's default of true. The
    // byte counts 10 and 5 go to parameters the fake ignores.
    viewModel->InitializeFromTabData({{L"Data", L"Data", L"/srv/data"}}, 0, L"a", {File(L"x"), File(L"y")}, 10, 5);
    EXPECT_EQ(1u, model->initializedMountPoints);
    EXPECT_EQ(2u, model->initializedRows);
    EXPECT_EQ(std::optional<std::int32_t>(0), model->initializedIndex);
    EXPECT_FALSE(model->initializedActualFileSystem);
    EXPECT_EQ(L"a", model->lastName);

    viewModel->SetShouldDisplayContextMenu(false);
    EXPECT_FALSE(model->contextMenu);

    GuiTests::LogCapture log;
    // A failing setter is only logged, with no user message.
    model->failing = true;
    viewModel->SetShouldDisplayContextMenu(true);
    EXPECT_TRUE(log.Contains(Pal::Logging::Info, "Cannot set context menu enable: model failure"));
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(FileBrowserViewModelTest, CurrentDirectoryBecomesAddressBarNames)
{
    std::vector<QStringList> names;
    int relative = 0;
    QObject::connect(viewModel.get(), &FileBrowserViewModel::currentVisibleDirectoryHasChangedSignal,
                     [&names](const QStringList& value) { names.push_back(value); });
    QObject::connect(viewModel.get(), &FileBrowserViewModel::SelectedMountPointRelativeDirectorySignal,
                     [&relative] { ++relative; });
    // Names are the mount point followed by the path parts. Both separators split, empty parts are
    // dropped and spaces around a part are trimmed, so "/x//y /" gives x and y. An empty path
    // gives the mount point alone.
    viewModel->NotifyCurrentDirectoryChanged(L"Data", RelativeFileInformation(L"a\\b", true));
    viewModel->NotifyCurrentDirectoryChanged(L"Projects", RelativeFileInformation(L"", true));
    viewModel->NotifyCurrentDirectoryChanged(L"Projects", RelativeFileInformation(L"/x//y /", true));
    ASSERT_EQ(3u, names.size());
    EXPECT_EQ((QStringList{"Data", "a", "b"}), names[0]);
    EXPECT_EQ((QStringList{"Projects"}), names[1]);
    EXPECT_EQ((QStringList{"Projects", "x", "y"}), names[2]);
    EXPECT_EQ(3, relative);

    GuiTests::LogCapture log;
    // A non-directory emits no names and is logged instead.
    viewModel->NotifyCurrentDirectoryChanged(L"Data", File(L"a.txt"));
    EXPECT_EQ(3u, names.size());
    EXPECT_TRUE(log.Contains(Pal::Logging::Info, "Failure invoking FileBrowserViewModel::NotifyCurrentDirectoryChanged,"
                                                 "Should only ever pass this a directory"));
}

TEST_F(FileBrowserViewModelTest, NotificationsEmitTheirSignalsInOrder)
{
    std::vector<std::string> order;
    // Connects one signal to a lambda that appends its label, so order records emission order
    // across all nine signals.
    const auto record = [&order, this](auto signal, const char* name) {
        QObject::connect(viewModel.get(), signal, [&order, name] { order.push_back(name); });
    };
    record(&FileBrowserViewModel::TotalBytesSignal, "total");
    record(&FileBrowserViewModel::FreeBytesSignal, "free");
    record(&FileBrowserViewModel::FreeTotalBytesMessageSignal, "message");
    record(&FileBrowserViewModel::PercentDiskUsedSignal, "percent");
    record(&FileBrowserViewModel::MountPointsSignal, "mountPoints");
    record(&FileBrowserViewModel::currentMountPointChangedSignal, "currentMountPoint");
    record(&FileBrowserViewModel::SelectedMountPointIndexSignal, "index");
    record(&FileBrowserViewModel::HasFolderSelectedSignal, "hasFolder");
    record(&FileBrowserViewModel::ShouldDisplayContextMenuSignal, "contextMenu");

    // Expected order: disk space emits total, free, message, percent; mount points emit
    // mountPoints then currentMountPoint; a selection change emits index then currentMountPoint.
    viewModel->NotifyDiskSpaceChanged(10, 5);
    viewModel->NotifyMountPointsChanged({{L"Home", L"home", L"/home"}, {L"Root", L"", L"/"}});
    viewModel->NotifySelectedMountPointChanged(std::nullopt, 1);
    viewModel->NotifyHasFolderSelectedChanged(true);
    viewModel->NotifyContextMenuIsEnabledChanged(false);
    EXPECT_EQ((std::vector<std::string>{"total", "free", "message", "percent", "mountPoints", "currentMountPoint",
                                        "index", "currentMountPoint", "hasFolder", "contextMenu"}),
              order);
    auto* mountPoints = static_cast<QStringListModel*>(viewModel->GetMountPoints());
    // The mount point list shows the first field of each entry.
    EXPECT_EQ((QStringList{"Home", "Root"}), mountPoints->stringList());
}

TEST_F(FileBrowserViewModelTest, ASelectionFromTheModelArrivesAsRowNumbers)
{
    std::vector<QVariantList> received;
    QObject::connect(viewModel.get(), &FileBrowserViewModel::setSelectedFilesAndFoldersSignal,
                     [&received](const QVariantList& rows) { received.push_back(rows); });
    // Each row number must arrive as an Int QVariant.
    viewModel->NotifySelectedFilesOrFoldersChanged({0, 2, 5});
    ASSERT_EQ(1u, received.size());
    const QVariantList rows = received[0];
    ASSERT_EQ(3, rows.size());
    EXPECT_EQ(QMetaType::Int, rows.at(1).userType());
    EXPECT_EQ(2, rows.at(1).toInt());
}

TEST_F(FileBrowserViewModelTest, AWorkerThreadsListingIsShownBeforeTheWorkerGoesOn)
{
    bool shownWhenReturned = false;
    std::atomic<bool> done{false};
    // The worker reads the rows right after the notify returns, so it only sees 2 if the call
    // waits for the GUI thread. ProcessEventsUntil keeps that thread running events meanwhile.
    std::thread worker([&] {
        FileList list;
        list.ReplaceRows({File(L"one"), File(L"two")});
        viewModel->NotifyFileAndFolderListingChanged(list);
        // The GUI thread has run the work item by now.
        shownWhenReturned = Rows().rowCount() == 2;
        done = true;
    });
    EXPECT_TRUE(GuiTests::ProcessEventsUntil([&done] { return done.load(); }));
    worker.join();
    EXPECT_TRUE(shownWhenReturned);
}

TEST_F(FileBrowserViewModelTest, ABlockedViewModelDropsWorkerNotificationsWithoutWaiting)
{
    // The worker is joined before any events are processed, so the notify must return without the
    // GUI thread running it. processEvents afterwards confirms nothing queued reached the list.
    viewModel->GetThreadingHelper().Block();
    std::thread worker([this] { viewModel->NotifyMountPointsChanged({{L"Home", L"home", L"/home"}}); });
    worker.join();
    QCoreApplication::processEvents();
    EXPECT_TRUE(static_cast<QStringListModel*>(viewModel->GetMountPoints())->stringList().isEmpty());
}
