/*
 * Exercises the file manager model in three settings: offline with no client, where only the
 * model's own state changes; over the engine's local client, whose Home share is a temporary
 * folder; and over a scripted client whose answers each test sets. Asynchronous work is posted to
 * a queued runner and runs only when a test drains it with RunAllRecordingFailures, which also
 * collects reported failures. Each test therefore acts, drains, then checks. A recording listener
 * captures notifications by name, and a recording parent captures the reported path pairs;
 * fixtures detach the listener before it is destroyed.
 */
#include "Vantorel/Applications/TolvanrixModel/Session/FileManager/FileManagerModel.h"

#include "FileManagerTestSupport.h"
#include "Vantorel/Applications/TolvanrixModel/Session/ScriptedClient.h"
#include "Pal/RuntimeException.h"
#include "Pal/Time/DateTimeBase.h"
#include "Vantorel/Engine/IClient.h"
#include "Vantorel/Engine/VantorelEngine.h"
#include "support/EnvironmentOverride.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>
#include <memory>
#include <string>
#include <vector>

using namespace Vantorel::Applications::TolvanrixModel::Session::FileManager;
using FileManagerTests::QueueRunner;
using FileManagerTests::RecordingFileManagerListener;
namespace fs = std::filesystem;

namespace
{
    // Stands in for the parent and keeps every pair of full path and root-relative path the model
    // reports, oldest first, so tests read the latest with back().
    class RecordingParent : public IFileManagerParentCallbacks
    {
    public:
        std::vector<std::pair<std::wstring, std::wstring>> calls;
        void NotifySelectedFilesAndFoldersChanged(const std::wstring& full, const std::wstring& rootRelative) override
        {
            calls.emplace_back(full, rootRelative);
        }
    };

    // Builds a file row in which only the name and size vary; the remaining arguments are fixed so
    // rows differ by nothing else.
    RelativeFileInformation File(const std::wstring& name, std::int64_t size)
    {
        return RelativeFileInformation(name, size, 0, Pal::UtcDateTime(), false);
    }

    // Builds a folder row from a name alone; selecting such a row alone makes
    // IsSingleFolderSelected true.
    RelativeFileInformation Folder(const std::wstring& name) { return RelativeFileInformation(name, true); }

    // A file manager without a client, for what never leaves the model.
    class OfflineFileManagerTest : public ::testing::Test
    {
    protected:
        // The model, runner and parent are built by the member initializers, which run before this
        // body, so the listener and parent can be attached here.
        OfflineFileManagerTest()
        {
            model->SetFileManagerChanged(&listener);
            model->SetParent(parent);
        }
        // Members are destroyed in reverse order, so the listener goes before the model; clearing
        // the raw pointer first keeps the model from notifying a destroyed listener.
        ~OfflineFileManagerTest() override { model->SetFileManagerChanged(nullptr); }

        // Makes count distinct shares as display name, root name and full path; index 1 gives
        // Share1, root1, /srv/s1, which the path checks below rely on.
        std::vector<MountPointData> MountPoints(int count)
        {
            std::vector<MountPointData> list;
            for (int i = 0; i < count; ++i)
                list.emplace_back(L"Share" + std::to_wstring(i), L"root" + std::to_wstring(i), L"/srv/s" + std::to_wstring(i));
            return list;
        }

        std::shared_ptr<QueueRunner> runner = std::make_shared<QueueRunner>();
        std::shared_ptr<RecordingParent> parent = std::make_shared<RecordingParent>();
        // No client and no location callback: posted work only queues in the runner, and this
        // fixture never drains it.
        std::shared_ptr<FileManagerModel> model = FileManagerModel::Create(runner, nullptr, {});
        RecordingFileManagerListener listener;
    };
}

// Before any initialization there is no share and no rows, so reading the location or creating a
// folder throws instead of acting on nothing.
TEST_F(OfflineFileManagerTest, ANewModelIsEmpty)
{
    EXPECT_FALSE(model->HasSelectedMountPoint());
    EXPECT_FALSE(model->AnyFilesOrFoldersCurrentlySelected());
    EXPECT_FALSE(model->GetHasFolderSelected());
    EXPECT_FALSE(model->GetCanNavigateUpOneFolder());
    EXPECT_EQ(model->GetTotalBytes(), 0);
    EXPECT_EQ(model->GetPercentDiskUsed(), 0.0);
    MountPointData mountPoint;
    RelativeFileInformation directory;
    std::vector<RelativeFileInformation> rows;
    EXPECT_THROW(model->GetCurrentLocation(mountPoint, directory, rows), Pal::RuntimeException);
    EXPECT_THROW(model->CreateFolderAsync(L"x"), Pal::RuntimeException);
}

TEST_F(OfflineFileManagerTest, InitializeFromTabDataShowsTheFirstView)
{
    // Arguments are the share list, selected index, relative folder, its rows, total bytes, free
    // bytes and a flag; the call returns true here, where totals are given for the first time.
    const bool diskChanged = model->InitializeFromTabData(MountPoints(2), 1, L"a/b", {Folder(L"z"), File(L"c.txt", 3)},
                                                          200, 50, false);
    EXPECT_TRUE(diskChanged);
    EXPECT_EQ(model->GetSelectedMountPointIndex(), 1);
    EXPECT_EQ(model->GetSelectedMountPointName(), L"Share1");
    EXPECT_EQ(model->GetSelectedMountPointRelativeDirectory().GetRelativePath(), L"a/b");
    EXPECT_TRUE(model->GetCanNavigateUpOneFolder());
    EXPECT_TRUE(model->GetHasFolderSelected());
    // Used percent is (total - free) / total: (200 - 50) / 200 = 75.
    EXPECT_EQ(model->GetPercentDiskUsed(), 75.0);
    // With no row selected, the effective path is the root name joined with the relative folder:
    // root1 + a/b.
    EXPECT_EQ(model->GetSelectedEffectiveFileOrFolderPath(), L"root1/a/b");
    ASSERT_FALSE(parent->calls.empty());
    // The parent gets the share's full path joined with the folder (/srv/s1/a/b) and the
    // root-relative path (root1/a/b).
    EXPECT_EQ(parent->calls.back(), std::make_pair(std::wstring(L"/srv/s1/a/b"), std::wstring(L"root1/a/b")));
    EXPECT_TRUE(listener.Saw("Listing"));
    EXPECT_TRUE(listener.Saw("CurrentDirectory"));
}

TEST_F(OfflineFileManagerTest, TheAddressBarIsToldTheFirstPlaceAtItsTop)
{
    model->InitializeFromTabData(MountPoints(2), 0, L"", {}, 200, 50, false);
    // At the top of a share the address is the root name, a colon and an empty folder.
    EXPECT_EQ(listener.directories, std::vector<std::wstring>{L"root0:"});
}

TEST_F(OfflineFileManagerTest, MountPointSelectionFallsBackAndFindsTheFirstEqualShare)
{
    auto list = MountPoints(5);
    // Index 2 now holds a copy of share 0, so selecting 2 resolves to the first equal entry, index
    // 0.
    list[2] = list[0];
    model->InitializeFromTabData(list, 2, L"", {}, std::nullopt, std::nullopt, false);
    EXPECT_EQ(model->GetSelectedMountPointIndex(), 0);

    EXPECT_TRUE(model->SetSelectedMountPointIndex(4));
    listener.events.clear();
    // Index 4 does not exist in a two-entry list, so the selection falls back to 0 and is
    // announced after the list itself.
    model->SetMountPoints(MountPoints(2));
    EXPECT_EQ(model->GetSelectedMountPointIndex(), 0);
    EXPECT_EQ(listener.lastSelectedIndex, 0);
    EXPECT_EQ(listener.events.front(), "MountPoints");
    EXPECT_TRUE(listener.Saw("SelectedMountPoint"));

    // The same list again changes nothing.
    listener.events.clear();
    model->SetMountPoints(MountPoints(2));
    EXPECT_TRUE(listener.events.empty());

    // Out of range and absent indexes give 0; an empty list gives none.
    EXPECT_FALSE(model->SetSelectedMountPointIndex(7));
    // Both return false: each falls back to index 0, which is already selected, so nothing
    // changes.
    EXPECT_FALSE(model->SetSelectedMountPointIndex(std::nullopt));
    model->SetMountPoints({});
    EXPECT_FALSE(model->HasSelectedMountPoint());
    EXPECT_EQ(model->GetSelectedMountPointName(), L"");
}

TEST_F(OfflineFileManagerTest, ANewListUnderTheSameIndexRenamesTheSelectedShare)
{
    model->InitializeFromTabData(MountPoints(2), 0, L"", {}, std::nullopt, std::nullopt, false);
    // Index 0 still exists in the new one-entry list, so it stays selected and now names the new
    // share and its full path.
    model->SetMountPoints({MountPointData(L"Other", L"other", L"/srv/other")});
    EXPECT_EQ(model->GetSelectedMountPointIndex(), 0);
    EXPECT_EQ(model->GetSelectedMountPointName(), L"Other");
    EXPECT_EQ(model->GetSelectedMountPointFullPath(), L"/srv/other");
}

TEST_F(OfflineFileManagerTest, SelectingOneFileDescribesItAndSeveralClearTheTexts)
{
    model->InitializeFromTabData(MountPoints(1), 0, L"", {File(L"report.txt", 1536), File(L"README", 10), Folder(L"dir")},
                                 std::nullopt, std::nullopt, false);

    // Rows sort folders first, then by name: dir, README, report.txt.
    EXPECT_TRUE(model->UpdateFilesFoldersSelection({2}));
    // 1536 bytes is 1536 / 1024 = 1.5 KB.
    EXPECT_EQ(model->GetCurrentFileOrDirectorySizeInBytesMessage(), "1.5 KB");
    EXPECT_EQ(model->GetCurrentFileOrDirectoryMessage(), "report.txt");
    EXPECT_EQ(model->GetCurrentlySelectedFileExtensionMessage(), "txt");
    EXPECT_FALSE(model->GetCurrentlySelectedItemType());
    // A single selected row is the one rename acts on, and the effective path joins the root and
    // that row's name.
    EXPECT_EQ(model->GetFileOrFolderThatWillBeRenamed(), L"report.txt");
    EXPECT_EQ(model->GetSelectedEffectiveFileOrFolderPath(), L"root0/report.txt");
    EXPECT_EQ(parent->calls.back().first, L"/srv/s0/report.txt");

    // README has no dot, so its extension text is empty.
    EXPECT_TRUE(model->UpdateFilesFoldersSelection({1}));
    EXPECT_EQ(model->GetCurrentlySelectedFileExtensionMessage(), "");

    // With two rows selected, the name, size and rename texts are empty and the effective path
    // falls back to the folder alone, root0.
    EXPECT_TRUE(model->UpdateFilesFoldersSelection({1, 2}));
    EXPECT_EQ(model->GetCurrentFileOrDirectorySizeInBytesMessage(), "");
    EXPECT_EQ(model->GetCurrentFileOrDirectoryMessage(), "");
    EXPECT_TRUE(model->GetCurrentlySelectedItemType());
    EXPECT_EQ(model->GetFileOrFolderThatWillBeRenamed(), L"");
    EXPECT_EQ(model->GetSelectedEffectiveFileOrFolderPath(), L"root0");
    EXPECT_EQ(listener.selections.back(), (std::vector<int>{1, 2}));

    // Unchanged selection: nothing to do; out of range: refused, selection kept.
    EXPECT_FALSE(model->UpdateFilesFoldersSelection({2, 1}));
    // Index 3 is one past the last of three rows and -1 is negative; both throw and leave {1, 2}
    // selected.
    EXPECT_THROW(model->UpdateFilesFoldersSelection({0, 3}), Pal::RuntimeException);
    EXPECT_THROW(model->UpdateFilesFoldersSelection({-1}), Pal::RuntimeException);
    EXPECT_TRUE(model->AnyFilesOrFoldersCurrentlySelected());
    EXPECT_FALSE(model->IsSingleFolderSelected());
    // Row 0 is the folder dir, so exactly one folder is now selected.
    EXPECT_TRUE(model->UpdateFilesFoldersSelection({0}));
    EXPECT_TRUE(model->IsSingleFolderSelected());
}

TEST(FileManagerDiskUse, PercentUsedFromTotalAndFree)
{
    struct Case
    {
        std::optional<std::int64_t> total, free;
        double percent;
    };
    // Each case is total, free, expected percent: no total gives 0; a zero total gives 0 instead
    // of dividing by zero; 200 and 50 give 75; no free figure counts the whole disk as used, 100.
    const std::vector<Case> cases = {{std::nullopt, 5, 0.0}, {0, 0, 0.0}, {200, 50, 75.0}, {200, std::nullopt, 100.0}};
    for (const auto& c : cases)
    {
        // An empty runner pointer is enough here, since only the disk figures are read.
        auto model = FileManagerModel::Create({}, nullptr, {});
        model->InitializeFromTabData({}, std::nullopt, L"", {}, c.total, c.free, false);
        EXPECT_EQ(model->GetPercentDiskUsed(), c.percent);
    }
}

TEST_F(OfflineFileManagerTest, OpeningRowsNeedsAMountPointAndResetsTheSort)
{
    model->InitializeFromTabData(MountPoints(1), 0, L"a/b", {File(L"f", 1), Folder(L"d")}, std::nullopt, std::nullopt,
                                 false);
    // true sorts descending by size, which puts the 1-byte file f above the folder d.
    model->Sort(FileList::SizeColumn, true);
    // Only rows 0 and 1 exist, so 2 throws.
    EXPECT_THROW(model->OpenFolder(2), Pal::RuntimeException);

    // Size descending puts files first: f, d. Opening the file resets the sort to name ascending
    // (d, f) and opens nothing.
    model->OpenFolder(0);
    // Opening a file row posts nothing to the runner.
    EXPECT_TRUE(runner->names.empty());
    EXPECT_EQ(listener.lastListing, (std::vector<std::wstring>{L"d", L"f"}));

    // Going up from a/b needs the client, so it is only queued by name and never run in this test.
    model->NavigateUpOneFolder();
    EXPECT_EQ(runner->names, (std::vector<std::string>{"SelectDirectoryAsync"}));

    // Without a runner nothing is posted and nothing fails.
    auto orphan = FileManagerModel::Create({}, nullptr, {});
    // A model with no runner can still be initialized and asked to change share without throwing.
    orphan->InitializeFromTabData(MountPoints(1), 0, L"", {}, std::nullopt, std::nullopt, false);
    orphan->SelectMountPoint(0);
}

namespace
{
    // A file manager over the engine's local client, whose "Home" share is a temporary folder.
    class LocalFileManagerTest : public ::testing::Test
    {
    protected:
        // Builds home/a/b, home/a/report.txt (5 bytes) and home/top.txt before the shares are
        // read, so Home lists folder a and file top.txt.
        LocalFileManagerTest()
        {
            fs::create_directories(home / "a" / "b");
            folder.WriteFile("home/a/report.txt", "12345");
            folder.WriteFile("home/top.txt", "x");
            // Finds Home by display name; if several match the last one wins, and -1 remains when
            // none does.
            const auto mountPoints = client->GetMountPoints();
            for (std::size_t i = 0; i < mountPoints.size(); ++i)
                if (mountPoints[i].displayName == L"Home")
                    homeIndex = static_cast<std::int32_t>(i);
            model->SetFileManagerChanged(&listener);
            // Starts on Home at its top with no rows and no disk figures; tests get real rows by
            // draining the runner.
            model->InitializeFromTabData(mountPoints, homeIndex, L"", {}, std::nullopt, std::nullopt, false);
        }
        ~LocalFileManagerTest() override { model->SetFileManagerChanged(nullptr); }

        // Declared before the engine and client: members are built in declaration order, so the
        // temporary folder exists and HOME points into it before the local client is created.
        TestSupport::TemporaryFolder folder;
        fs::path home = folder.Path() / "home";
        TestSupport::EnvironmentOverride homeOverride{"HOME", home.string()};
        Vantorel::Engine::VantorelEngine engine{Pal::Guid::NewGuid()};
        std::shared_ptr<Vantorel::Engine::IClient> client = engine.CreateLocalClient();
        std::shared_ptr<QueueRunner> runner = std::make_shared<QueueRunner>();
        std::vector<std::wstring> locations;
        // The location callback records share:path for each location the model reports, ignoring
        // the id, so tests can compare plain strings.
        std::shared_ptr<FileManagerModel> model = FileManagerModel::Create(
            runner, client, [this](const Pal::Guid&, const std::wstring& mountPoint, const std::wstring& path) {
                locations.push_back(mountPoint + L":" + path);
            });
        RecordingFileManagerListener listener;
        // Stays -1 until the constructor finds Home; tests assert that it was found.
        std::int32_t homeIndex = -1;
    };

}

TEST_F(LocalFileManagerTest, BrowsesDownAndUpThroughTheLocalClient)
{
    ASSERT_GE(homeIndex, 0);
    // Start on another place, so that choosing Home is a change of mount point, which reads its disk space.
    const auto mountPoints = client->GetMountPoints();
    ASSERT_GE(mountPoints.size(), 2u);
    // Any share other than Home will do; Home's own index decides whether 0 or 1 is picked.
    model->InitializeFromTabData(mountPoints, homeIndex == 0 ? 1 : 0, L"", {}, std::nullopt, std::nullopt, false);
    listener.directories.clear();
    model->SelectMountPoint(homeIndex);
    // Draining runs the posted share change, which reads the disk space and listing and reports
    // the new location.
    runner->RunAllRecordingFailures();
    EXPECT_TRUE(runner->failures.empty());
    EXPECT_GT(model->GetTotalBytes(), 0);
    ASSERT_EQ(locations, (std::vector<std::wstring>{L"Home:"}));
    // Another place at its top is a new address, although the relative folder is the same.
    ASSERT_EQ(listener.directories.size(), 1u);
    EXPECT_EQ(listener.directories[0], mountPoints[static_cast<std::size_t>(homeIndex)].rootName + L":");

    // Home's rows are folder a, then file top.txt, because folders come first; so row 0 is a.
    model->UpdateFilesFoldersSelection({0});
    EXPECT_EQ(model->GetFirstSelectedName(), L"a");
    // OpenFolder on a folder row only posts the change; the path moves once the runner is drained.
    model->OpenFolder(0);
    runner->RunAllRecordingFailures();
    EXPECT_EQ(model->GetSelectedMountPointRelativeDirectory().GetRelativePath(), L"a");
    // A new directory starts without a selection.
    EXPECT_FALSE(model->AnyFilesOrFoldersCurrentlySelected());
    EXPECT_EQ(locations.back(), L"Home:a");

    // Row 0 of a is b, ahead of report.txt.
    model->OpenFolder(0);
    runner->RunAllRecordingFailures();
    EXPECT_EQ(model->GetSelectedMountPointRelativeDirectory().GetRelativePath(), L"a/b");
    model->NavigateUpOneFolder();
    runner->RunAllRecordingFailures();
    EXPECT_EQ(model->GetSelectedMountPointRelativeDirectory().GetRelativePath(), L"a");
    // Going up from a reaches the share top, where going further up is no longer offered.
    model->NavigateUpOneFolder();
    runner->RunAllRecordingFailures();
    EXPECT_EQ(model->GetSelectedMountPointRelativeDirectory().GetRelativePath(), L"");
    EXPECT_FALSE(model->GetCanNavigateUpOneFolder());
    EXPECT_TRUE(runner->failures.empty());

    // An index beyond the shares changes nothing.
    const auto locationCount = locations.size();
    model->SelectMountPoint(99);
    runner->RunAllRecordingFailures();
    EXPECT_EQ(locations.size(), locationCount);
    EXPECT_EQ(model->GetSelectedMountPointIndex(), homeIndex);
}

TEST_F(LocalFileManagerTest, CreatesRenamesAndDeletesAndReportsAFailedCreate)
{
    // Choosing a relative folder directly is also posted work and needs a drain.
    model->SelectRelativeDirectory(L"a");
    runner->RunAllRecordingFailures();

    // The create runs through the client in the current folder, a.
    model->CreateFolderAsync(L"made");
    runner->RunAllRecordingFailures();
    EXPECT_TRUE(fs::is_directory(home / "a" / "made"));

    // Rows: b, made, report.txt.
    model->UpdateFilesFoldersSelection({2});
    // Rename acts on the single selected row, report.txt.
    model->RenameFileOrFolderAsync(L"renamed.txt");
    runner->RunAllRecordingFailures();
    EXPECT_TRUE(fs::is_regular_file(home / "a" / "renamed.txt"));
    EXPECT_FALSE(fs::exists(home / "a" / "report.txt"));

    // After the create and rename the rows are b, made, renamed.txt, so row 1 is the new folder.
    model->UpdateFilesFoldersSelection({1});
    model->DeleteSelectedFilesOrFolders();
    runner->RunAllRecordingFailures();
    EXPECT_FALSE(fs::exists(home / "a" / "made"));
    EXPECT_TRUE(runner->failures.empty());

    model->UpdateFilesFoldersSelection({});
    // With nothing selected, rename throws at once instead of posting work.
    EXPECT_THROW(model->RenameFileOrFolderAsync(L"x"), Pal::RuntimeException);
}

TEST_F(LocalFileManagerTest, ANewNameThatLeavesTheCurrentFolderIsRefusedAndReported)
{
    model->SelectRelativeDirectory(L"a/b");
    runner->RunAllRecordingFailures();
    ASSERT_TRUE(runner->failures.empty());
    // Each name climbs out with .., names the folder itself, holds a separator of either kind, or
    // is empty.
    const std::vector<std::wstring> names = {L"../x", L"..", L".", L"c/d", L"..\\x", L""};
    for (const std::wstring& name : names)
        model->CreateFolderAsync(name);
    runner->RunAllRecordingFailures();
    // Every name is posted and fails on its own: one failure per name, all with code 36.
    ASSERT_EQ(runner->failures.size(), names.size());
    for (const auto& failure : runner->failures)
        EXPECT_EQ(failure.code, 36);
    EXPECT_FALSE(fs::exists(home / "a" / "x"));
    EXPECT_FALSE(fs::exists(home / "a" / "b" / "c"));

    // The same holds for a rename: the file stays where it is.
    runner->failures.clear();
    model->SelectRelativeDirectory(L"a");
    runner->RunAllRecordingFailures();
    // In a the rows are b, then report.txt.
    model->UpdateFilesFoldersSelection({1}); // report.txt
    ASSERT_EQ(model->GetFirstSelectedName(), L"report.txt");
    model->RenameFileOrFolderAsync(L"../moved.txt");
    runner->RunAllRecordingFailures();
    ASSERT_EQ(runner->failures.size(), 1u);
    // A rename out of the folder fails with its own code, 34, which differs from the refused
    // create's.
    EXPECT_EQ(runner->failures[0].code, 34);
    EXPECT_TRUE(fs::is_regular_file(home / "a" / "report.txt"));
    EXPECT_FALSE(fs::exists(home / "moved.txt"));
}

TEST(FileManagerFailures, ACreateTheClientRefusesIsReportedAndLeavesTheListingAsItWas)
{
    auto runner = std::make_shared<QueueRunner>();
    // The scripted client answers listings from a table keyed by share, then relative path; with
    // createAnswer false it refuses creates but still records them.
    auto client = std::make_shared<SessionTests::ScriptedClient>();
    client->listings[L"Data"][L"a"] = {Folder(L"b")};
    client->createAnswer = false;
    auto model = FileManagerModel::Create(runner, client, {});
    RecordingFileManagerListener listener;
    model->SetFileManagerChanged(&listener);
    // The rows and totals are given directly, so nothing needs the client until the create.
    model->InitializeFromTabData(client->mountPoints, 0, L"a", {Folder(L"b")}, 1000, 250, false);
    // Events from the setup are dropped, so only the create's events are checked.
    listener.events.clear();

    model->CreateFolderAsync(L"new");
    runner->RunAllRecordingFailures();
    // The client was asked for the path relative to the share: the current folder a plus new.
    EXPECT_EQ(client->createdFolders, (std::vector<std::wstring>{L"a/new"}));
    ASSERT_EQ(runner->failures.size(), 1u);
    EXPECT_EQ(runner->failures[0].action, "CreateFolderAsync");
    // A refused create is reported through the runner with the action name, code 36 and the text
    // below, and no new listing follows.
    EXPECT_EQ(runner->failures[0].code, 36);
    EXPECT_EQ(runner->failures[0].text, "Unable to create new folder.");
    EXPECT_FALSE(listener.Saw("Listing"));
    model->SetFileManagerChanged(nullptr);
}

TEST_F(LocalFileManagerTest, FolderBrowserListsFoldersOnly)
{
    // A second model sharing the fixture's runner and client, with no location callback.
    auto browser = FileManagerModel::Create(runner, client, {});
    RecordingFileManagerListener browserListener;
    browser->SetFileManagerChanged(&browserListener);
    // Initializes itself from the client in folder-only mode; after draining, a share and a folder
    // are selected.
    browser->InitializeWhenOnlyBrowsingFoldersAsync(false);
    runner->RunAllRecordingFailures();
    EXPECT_TRUE(runner->failures.empty());
    EXPECT_TRUE(browser->GetHasFolderSelected());
    ASSERT_TRUE(browser->HasSelectedMountPoint());

    browser->SelectDirectoryAsync(homeIndex, RelativeFileInformation(L"a", true));
    runner->RunAllRecordingFailures();
    // Folder a holds b and report.txt, but only b is listed.
    EXPECT_EQ(browserListener.lastListing, (std::vector<std::wstring>{L"b"}));
    EXPECT_FALSE(browserListener.listedAFile);
    browser->SetFileManagerChanged(nullptr);
}

namespace
{
    // A view model whose notifications from the worker wait for the GUI thread, as the real one's do.
    class WaitingListener : public RecordingFileManagerListener
    {
    public:
        // Records the listing, signals that the worker is inside, then blocks until the test
        // releases it, for at most ten seconds so a hang cannot stall the run forever.
        void NotifyFileAndFolderListingChanged(const FileList& list) override
        {
            RecordingFileManagerListener::NotifyFileAndFolderListingChanged(list);
            // A promise can be set only once, so the run must produce a single listing
            // notification while this listener is attached.
            entered.set_value();
            guiDone.wait_for(std::chrono::seconds(10));
        }

        std::promise<void> entered;
        // Shared, so the worker can wait on it while the test keeps the promise that releases it.
        std::shared_future<void> guiDone;
    };
}

TEST(FileManagerThreads, TheGuiThreadCanSelectWhileTheWorkerWaitsForItInANotification)
{
    auto runner = std::make_shared<QueueRunner>();
    auto client = std::make_shared<SessionTests::ScriptedClient>();
    // The share top holds folder a and file b; the start folder x has no rows, so moving to the
    // top produces a listing of a, b.
    client->listings[L"Data"][L""] = {Folder(L"a"), File(L"b", 5)};
    auto model = FileManagerModel::Create(runner, client, {});
    model->InitializeFromTabData(client->mountPoints, 0, L"x", {}, std::nullopt, std::nullopt, false);

    WaitingListener listener;
    std::promise<void> guiDone;
    listener.guiDone = guiDone.get_future().share();
    std::future<void> entered = listener.entered.get_future();
    model->SetFileManagerChanged(&listener);

    // Posts the move to the share top; it runs on the worker thread started below.
    model->SelectMountPoint(0);
    std::thread worker([&runner] { runner->RunAllRecordingFailures(); });
    // Once entered is ready, the worker sits inside the listing notification with the new rows
    // already in place.
    ASSERT_EQ(entered.wait_for(std::chrono::seconds(10)), std::future_status::ready);

    // The worker is inside the notification: the rows are in place and the model is free.
    const auto selectionChanged = std::async(std::launch::async, [&model] {
        // Row 1 is file b. This call runs on a third thread; if the model held a lock while
        // notifying, it would wait on the worker, which waits for the GUI release, until the
        // ten-second limits ran out.
        return model->UpdateFilesFoldersSelection({1});
    });
    const bool finished = selectionChanged.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    // Release the worker and join before asserting: a failing ASSERT returns early, and a thread
    // left joinable ends the program in std::thread's destructor.
    guiDone.set_value();
    worker.join();
    ASSERT_TRUE(finished) << "selecting waited for the worker's notification";
    // The selection made during the notification is the one still in place after the worker
    // finishes.
    EXPECT_EQ(model->GetFirstSelectedName(), L"b");
    EXPECT_TRUE(runner->failures.empty());
    model->SetFileManagerChanged(nullptr);
}
