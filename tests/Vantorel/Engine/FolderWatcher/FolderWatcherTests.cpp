/*
 * Drives FolderWatcher passes against real temporary folders and a FakeWatchClient, checking what
 * is uploaded, where each file is filed afterwards and what is left alone. Each pass test builds a
 * source folder and a completed folder under one temporary root. It starts SyncItems on its own
 * thread with an atomic running flag, waits for a filesystem condition, then clears the flag and
 * collects the result. The client records uploads, resolved items and queued jobs, and the
 * assertions read these once the pass has ended. Separate tests cover the engine's ownership of
 * watchers and IsSendableFromWatchedFolder on links, special files and paths that leave the
 * folder.
 */
#include "Vantorel/Engine/FolderWatcher.h"

#include "FakeWatchClient.h"
#include "Pal/IO/FileSystem.h"
#include "Pal/Time/DateTimeBase.h"
#include "Vantorel/Engine/VantorelEngine.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <vector>

namespace
{
    using namespace FolderWatcherTests;
    using Vantorel::Engine::FolderWatcher;
    using Vantorel::Engine::FolderWatcherTimings;
    namespace fs = std::filesystem;

    // Seconds in one day, used to age files for the expiry cases: 3 * DaySeconds is 259200
    // seconds, which is older than a two-day expiry and younger than a four-day one.
    constexpr std::int64_t DaySeconds = 24 * 3600;

    std::wstring Wide(const std::string& text)
    {
        // Each char becomes one wchar_t, so the result matches only for ASCII names such as the
        // "sub/b.txt" used here.
        return std::wstring(text.begin(), text.end());
    }

    void SetAge(const fs::path& path, std::int64_t seconds)
    {
        // Sets the last write time to now minus the given seconds, so a file written a moment ago
        // looks settled or expired; 60 puts it one minute in the past.
        Pal::IO::SetLastWriteTime(path.wstring(), Pal::UtcDateTime::Now().SecondsSinceEpoch() - seconds);
    }

    FolderWatcherTimings FastTimings()
    {
        FolderWatcherTimings timings;
        // Short timings keep each pass quick: 20 ms between turns, and 100 ms before a freshly
        // written file counts as settled.
        timings.idleSleep = std::chrono::milliseconds(20);
        timings.settleTime = std::chrono::milliseconds(100);
        // Both intervals are zero; the tests below wait for the pending-transfers log line and for
        // emptied source subfolders such as "a" to vanish, all within their wait limits.
        timings.pendingLogSeconds = 0;
        timings.removeEmptyFoldersSeconds = 0;
        return timings;
    }

    // A source folder, a completed-transfers folder beside it and a fake client; a pass runs on its
    // own thread until the test stops it.
    class FolderWatcherPassTest : public ::testing::Test
    {
    protected:
        FolderWatcherPassTest()
        {
            // Only the source folder is made here; the completed folder appears when the watcher
            // files its first item.
            fs::create_directories(sourcePath);
        }

        ~FolderWatcherPassTest() override
        {
            // The pass thread dereferences watcher and running, so it must end before the watcher
            // is reset; jobs still queued on the client are dropped last.
            if (pass.valid())
                Stop();
            watcher.reset();
            client->DropQueue();
        }

        std::unique_ptr<FolderWatcher> MakeWatcher(const std::wstring& completedFolder,
                                                   const std::optional<std::int32_t>& expiryInDays = std::nullopt,
                                                   const FolderWatcherTimings& timings = FastTimings())
        {
            // Fixed mount point "Share", target "incoming" and bandwidth 123000, which the first
            // test finds again in every upload call.
            return std::make_unique<FolderWatcher>(client, sourcePath.wstring(), L"Share", L"incoming",
                                                   Vantorel::Core::Types::Network::OptionalBandwidth(123000),
                                                   completedFolder, expiryInDays, timings);
        }

        void Start(const std::wstring& completedFolder, const std::optional<std::int32_t>& expiryInDays = std::nullopt)
        {
            // A time budget of 3600 outlasts every wait here, so a pass started this way ends only
            // through Stop or an exception.
            watcher = MakeWatcher(completedFolder, expiryInDays);
            // Set before the thread starts, so the pass sees true on its first check.
            running = true;
            pass = std::async(std::launch::async, [this] { return watcher->SyncItems(&running, 3600); });
        }

        // Clears the flag; the pass ends within a turn and reports that it was stopped.
        bool Stop()
        {
            running = false;
            // On a timeout a failure is recorded, but get still blocks until the pass returns.
            if (pass.wait_for(std::chrono::seconds(60)) != std::future_status::ready)
                ADD_FAILURE() << "the pass did not stop";
            // get rethrows anything the pass threw; a pass stopped by the flag returns false,
            // whereas one that used up its budget returns true.
            return pass.get();
        }

        TestSupport::TemporaryFolder root;
        const fs::path sourcePath = root.Path() / "source";
        const fs::path completedPath = root.Path() / "completed";
        // Shared with the watcher; the tests that loop replace it with a new client before each
        // new watcher is made, so counts start from zero.
        std::shared_ptr<FakeWatchClient> client = std::make_shared<FakeWatchClient>();
        std::unique_ptr<FolderWatcher> watcher;
        // Atomic because the test thread writes it while the pass thread reads it.
        std::atomic<bool> running{false};
        std::future<bool> pass;
    };

    TEST_F(FolderWatcherPassTest, UploadsEachFileIntoTheMirroredFolderAndFilesItAwayAfterwards)
    {
        // Every file is a minute old, so it counts as settled at once; the partial and the hidden
        // name are present so that their skipping can be checked.
        for (const char* name : {"top.txt", "a/b.txt", "x.vantorel_part", ".hidden"})
            SetAge(root.WriteFile("source/" + std::string(name), name), 60);
        Start(completedPath.wstring());

        // Done once both files are filed and the emptied folder "a" is gone from the source.
        ASSERT_TRUE(WaitUntil([&] {
            return fs::exists(completedPath / "a" / "b.txt") && fs::exists(completedPath / "top.txt") &&
                   !fs::exists(sourcePath / "a");
        }));
        EXPECT_FALSE(Stop());

        const std::vector<UploadCall> uploads = client->Uploads();
        // Two uploads: the partial and hidden files never reach the client.
        ASSERT_EQ(2u, uploads.size());
        // "a/b.txt" sorts before "top.txt", the same order the resolved items show.
        const UploadCall& nested = uploads[0];
        EXPECT_EQ(sourcePath.string(), nested.name);
        EXPECT_EQ(L"b.txt", nested.sourceLabel);
        EXPECT_EQ(L"Share/b.txt", nested.destinationLabel);
        // Read beneath the watched folder, never by its path again.
        EXPECT_EQ(sourcePath.wstring(), nested.sourceFolder);
        EXPECT_EQ(std::vector<std::wstring>{L"a/b.txt"}, nested.items);
        EXPECT_EQ(sourcePath.wstring(), uploads[1].sourceFolder);
        EXPECT_EQ(std::vector<std::wstring>{L"top.txt"}, uploads[1].items);
        EXPECT_EQ(L"Share", nested.destinationMountPoint);
        // The target mirrors the file's subfolder below "incoming": "a/b.txt" goes to
        // "incoming/a", while "top.txt" goes to "incoming" itself.
        EXPECT_EQ(L"incoming/a", nested.target);
        EXPECT_EQ(Vantorel::Core::Types::Network::OptionalBandwidth(123000), nested.proposedBandwidthLimit);
        // Each upload carries one named file rather than a folder tree.
        EXPECT_FALSE(nested.isRecursive);
        EXPECT_EQ(L"incoming", uploads[1].target);
        EXPECT_EQ(L"Share/top.txt", uploads[1].destinationLabel);

        // Partial and hidden files are never looked at, and stay where they are.
        EXPECT_EQ((std::vector<std::wstring>{L"a/b.txt", L"top.txt"}), client->ResolvedItems());
        EXPECT_TRUE(fs::exists(sourcePath / "x.vantorel_part"));
        EXPECT_TRUE(fs::exists(sourcePath / ".hidden"));
        // Every upload finished, so nothing is left queued on the client.
        EXPECT_EQ(0u, client->QueuedJobs());
        // The expiry counts from the move.
        EXPECT_GE(Pal::IO::GetLastWriteTime((completedPath / "top.txt").wstring()).SecondsSinceEpoch(),
                  Pal::UtcDateTime::Now().SecondsSinceEpoch() - 30);
    }

    TEST_F(FolderWatcherPassTest, NeverSendsWhatALinkOutOfTheWatchedFolderLeadsTo)
    {
        SetAge(root.WriteFile("source/top.txt", "top"), 60);
        SetAge(root.WriteFile("outside/secret.txt", "secret"), 60);
        // Two links lead out of the folder, one absolute and one relative; inside.txt links to a
        // file within it.
        fs::create_symlink(root.Path() / "outside" / "secret.txt", sourcePath / "absolute.txt");
        fs::create_symlink("../outside/secret.txt", sourcePath / "relative.txt");
        fs::create_symlink(sourcePath / "top.txt", sourcePath / "inside.txt");
        Start(completedPath.wstring());

        // Only top.txt is waited for; by then the pass has looked at every entry.
        ASSERT_TRUE(WaitUntil([&] { return fs::exists(completedPath / "top.txt"); }));
        EXPECT_FALSE(Stop());
        const std::vector<std::wstring> resolved = client->ResolvedItems();
        // Links that leave the folder are never even resolved with the server.
        EXPECT_EQ(std::count(resolved.begin(), resolved.end(), L"absolute.txt"), 0);
        EXPECT_EQ(std::count(resolved.begin(), resolved.end(), L"relative.txt"), 0);
        // The link stays where it is and its target is untouched.
        EXPECT_TRUE(fs::is_symlink(sourcePath / "absolute.txt"));
        EXPECT_TRUE(fs::exists(root.Path() / "outside" / "secret.txt"));
    }

    TEST_F(FolderWatcherPassTest, AFileSwappedForALinkOutAfterTheCheckIsStillReadBeneathTheFolder)
    {
        SetAge(root.WriteFile("outside/secret.txt", "secret"), 60);
        SetAge(root.WriteFile("outside/b.txt", "secret"), 60);
        struct Swap
        {
            const char* what;
            std::string item;
            std::function<void()> apply;
        };
        const fs::path outside = root.Path() / "outside";
        // Each case replaces the item only after the watcher has checked it, by a different route
        // out of the folder.
        const Swap swaps[] = {
            {"the file for an absolute link", "a.txt",
             [&] {
                 fs::remove(sourcePath / "a.txt");
                 fs::create_symlink(outside / "secret.txt", sourcePath / "a.txt");
             }},
            {"the file for a relative link", "a.txt",
             [&] {
                 fs::remove(sourcePath / "a.txt");
                 fs::create_symlink("../outside/secret.txt", sourcePath / "a.txt");
             }},
            {"its folder for a link", "sub/b.txt",
             [&] {
                 fs::remove_all(sourcePath / "sub");
                 fs::create_directory_symlink(outside, sourcePath / "sub");
             }},
        };
        for (const Swap& swap : swaps)
        {
            SCOPED_TRACE(swap.what);
            // A fresh client per case, so Uploads and QueuedJobs reflect only this case.
            client = std::make_shared<FakeWatchClient>();
            SetAge(root.WriteFile("source/" + swap.item, "judged"), 60);
            // The watcher has judged the file when it asks the server about it.
            client->AfterResolving([&](const std::wstring&) { swap.apply(); });
            // No completed folder, so the item is not moved away after the upload.
            watcher = MakeWatcher(std::wstring());
            running = true;
            pass = std::async(std::launch::async, [this] { return watcher->SyncItems(&running, 3600); });

            // Done once the single upload has left the queue.
            ASSERT_TRUE(WaitUntil([&] { return client->Uploads().size() == 1 && client->QueuedJobs() == 0; }));
            Stop();
            const UploadCall upload = client->Uploads().front();
            // The upload names the watched folder and the item relative to it, not the link's
            // target.
            EXPECT_EQ(sourcePath.wstring(), upload.sourceFolder) << "the upload is read beneath the watched folder";
            EXPECT_EQ(std::vector<std::wstring>{Wide(swap.item)}, upload.items);
            // Clean-up between cases: the watcher goes first, then the queue, and the source
            // folder is made empty again.
            watcher.reset();
            client->DropQueue();
            fs::remove_all(sourcePath);
            fs::create_directories(sourcePath);
        }
    }

    TEST_F(FolderWatcherPassTest, SendsAFileCreatedDuringThePass)
    {
        Start(completedPath.wstring());
        // Gives the pass time to start and find the folder empty before the file appears.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // WriteFile also creates "later", and the file is not aged, so it must settle during the
        // pass.
        root.WriteFile("source/later/new.txt", "new");

        ASSERT_TRUE(WaitUntil([&] { return fs::exists(completedPath / "later" / "new.txt"); }));
        Stop();
        ASSERT_EQ(1u, client->Uploads().size());
        // Target mirrors the new subfolder.
        EXPECT_EQ(L"incoming/later", client->Uploads()[0].target);
    }

    TEST_F(FolderWatcherPassTest, FilesAwayWithoutUploadAFileTheServerAlreadyHas)
    {
        SetAge(root.WriteFile("source/same.txt", "same"), 60);
        // The client reports same.txt as unchanged, so the pass files it without an upload.
        client->SetUnchangedOnServer({L"same.txt"});
        Start(completedPath.wstring());

        ASSERT_TRUE(WaitUntil([&] { return fs::exists(completedPath / "same.txt"); }));
        Stop();
        EXPECT_TRUE(client->Uploads().empty());
        EXPECT_FALSE(fs::exists(sourcePath / "same.txt"));
    }

    TEST_F(FolderWatcherPassTest, LeavesFilesInPlaceWithoutADistinctCompletedTransfersFolder)
    {
        // Empty, or the source folder itself written with a trailing separator.
        for (const std::wstring& completed : {std::wstring(), sourcePath.wstring() + L"/"})
        {
            SCOPED_TRACE(std::string(completed.begin(), completed.end()));
            client = std::make_shared<FakeWatchClient>();
            const fs::path file = root.WriteFile("source/keep.txt", "keep");
            // Ten days old against the zero-day expiry given below: the file still existing
            // afterwards shows it was neither moved nor deleted as expired.
            SetAge(file, 10 * DaySeconds);
            watcher = MakeWatcher(completed, 0);
            running = true;
            pass = std::async(std::launch::async, [this] { return watcher->SyncItems(&running, 3600); });

            // Waits until the single upload has left the queue, then checks that the file stayed.
            ASSERT_TRUE(WaitUntil([&] { return client->Uploads().size() == 1 && client->QueuedJobs() == 0; }));
            Stop();
            EXPECT_TRUE(fs::exists(file));
        }
    }

    TEST_F(FolderWatcherPassTest, ACompletedFolderThatDiffersOnlyInLetterCaseIsAnotherFolder)
    {
        // File names keep their letter case: "source" and "SOURCE" are two folders.
        const fs::path completed = root.Path() / "SOURCE";
        // Started before the file exists, so the file is found during the pass.
        Start(completed.wstring());
        root.WriteFile("source/moved.txt", "moved");

        ASSERT_TRUE(WaitUntil([&] { return fs::exists(completed / "moved.txt"); }));
        Stop();
        // The file was moved out of "source", into "SOURCE".
        EXPECT_FALSE(fs::exists(sourcePath / "moved.txt"));
    }

    TEST_F(FolderWatcherPassTest, DeletesExpiredCompletedFilesAtTheStartOfAPass)
    {
        struct Case
        {
            std::optional<std::int32_t> expiryInDays;
            bool oldFileDeleted;
        };
        // Expiry 2 deletes the three-day file and keeps the one-day file; no expiry keeps both; -5
        // deletes both.
        for (const Case& test : {Case{2, true}, Case{std::nullopt, false}, Case{-5, true}})
        {
            SCOPED_TRACE(test.expiryInDays ? std::to_string(*test.expiryInDays) : "no expiry");
            // Nested in "deep", so that removal of the folder it leaves empty is checked as well.
            const fs::path old = root.WriteFile("completed/deep/old.txt", "old");
            SetAge(old, 3 * DaySeconds);
            const fs::path recent = root.WriteFile("completed/recent.txt", "recent");
            SetAge(recent, DaySeconds);

            // Budget 0: an idle pass ends once a whole second has passed.
            watcher = MakeWatcher(completedPath.wstring(), test.expiryInDays);
            running = true;
            // Runs on the test thread; true means the pass ended because the budget was used up,
            // not because it was stopped.
            EXPECT_TRUE(watcher->SyncItems(&running, 0));

            EXPECT_EQ(!test.oldFileDeleted, fs::exists(old));
            EXPECT_EQ(!test.oldFileDeleted, fs::exists(completedPath / "deep"));
            // With a negative expiry every file older than the current second goes.
            EXPECT_EQ(test.expiryInDays.value_or(0) >= 0, fs::exists(recent));
            // Clears the completed folder before the next case.
            fs::remove_all(completedPath);
        }
    }

    TEST_F(FolderWatcherPassTest, NeverDeletesUnsentFilesOfASourceFolderInsideTheCompletedFolder)
    {
        // The watched folder lies inside the completed folder.
        const fs::path nestedSource = completedPath / "outbox";
        const fs::path unsent = root.WriteFile("completed/outbox/unsent.txt", "unsent");
        // Both files are 30 days old against a one-day expiry, so only their location decides
        // between them.
        SetAge(unsent, 30 * DaySeconds);
        const fs::path expired = root.WriteFile("completed/expired.txt", "expired");
        SetAge(expired, 30 * DaySeconds);
        // The transfer never leaves the Transferring phase, so unsent.txt is never filed and stays
        // in "outbox".
        client->SetFinalPhase(TransferPhase::Transferring);

        FolderWatcher nested(client, nestedSource.wstring(), L"Share", L"incoming", std::nullopt,
                             completedPath.wstring(), 1, FastTimings());
        running = true;
        // Uses the fixture's client and running flag, but its own watcher and future.
        auto nestedPass = std::async(std::launch::async, [&] { return nested.SyncItems(&running, 3600); });
        // Old files are deleted before the pass looks at the source folder.
        EXPECT_TRUE(WaitUntil([&] { return client->Uploads().size() == 1; }));
        running = false;
        // Waited for directly, because Stop only handles the fixture's pass.
        ASSERT_EQ(std::future_status::ready, nestedPass.wait_for(std::chrono::seconds(60)));

        // Older than the expiry, yet kept because it lies in the watched source folder.
        EXPECT_TRUE(fs::exists(unsent));
        EXPECT_FALSE(fs::exists(expired));
    }

    TEST_F(FolderWatcherPassTest, NeverSendsAgainWhatItFiledInACompletedFolderInsideTheSource)
    {
        SetAge(root.WriteFile("source/done/earlier.txt", "earlier"), 60);
        SetAge(root.WriteFile("source/fresh.txt", "fresh"), 60);
        // The completed folder "done" lies inside the source folder and already holds earlier.txt.
        Start((sourcePath / "done").wstring());

        ASSERT_TRUE(WaitUntil([&] { return fs::exists(sourcePath / "done" / "fresh.txt"); }));
        // Time for the watch to report the move and for the pass to look at it.
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        Stop();
        ASSERT_EQ(1u, client->Uploads().size());
        // earlier.txt was never uploaded, and fresh.txt was uploaded only once, before it was
        // filed.
        EXPECT_EQ(std::vector<std::wstring>{L"fresh.txt"}, client->Uploads()[0].items);
        // No "done" folder filed inside itself.
        EXPECT_FALSE(fs::exists(sourcePath / "done" / "done"));
    }

    TEST_F(FolderWatcherPassTest, WaitsForItsOwnTransferWhenTheStatusStillShowsAnEarlierOne)
    {
        SetAge(root.WriteFile("source/file.txt", "content"), 60);
        // The first 5 status polls are set up by ReportStaleStatus(5); filing must wait for more
        // polls than that.
        client->ReportStaleStatus(5);
        Start(completedPath.wstring());

        int pollsWhenFiled = 0;
        ASSERT_TRUE(WaitUntil([&] {
            if (!fs::exists(completedPath / "file.txt"))
                return false;
            // Poll count read the first time the file appears filed.
            pollsWhenFiled = client->StatusPolls();
            return true;
        }));
        Stop();
        EXPECT_GT(pollsWhenFiled, 5);
    }

    TEST_F(FolderWatcherPassTest, AnAbortedUploadLeavesItsFileForTheNextPass)
    {
        SetAge(root.WriteFile("source/file.txt", "content"), 60);
        // Every transfer ends as aborted or cancelled.
        client->SetFinalPhase(TransferPhase::AbortedOrCancelled);
        Start(completedPath.wstring());

        // One attempt, and nothing left queued: the file stays where it is rather than being
        // filed.
        ASSERT_TRUE(WaitUntil([&] { return client->Uploads().size() == 1 && client->QueuedJobs() == 0; }));
        Stop();
        EXPECT_TRUE(fs::exists(sourcePath / "file.txt"));
        EXPECT_FALSE(fs::exists(completedPath / "file.txt"));
    }

    TEST_F(FolderWatcherPassTest, AStopDuringAnUploadLeavesTheJobQueuedAndLogsIt)
    {
        LogCapture log;
        SetAge(root.WriteFile("source/file.txt", "content"), 60);
        // The transfer never finishes, so the pass keeps waiting on it.
        client->SetFinalPhase(TransferPhase::Transferring);
        Start(completedPath.wstring());

        // Built from the client's server id; the zero pending-log interval from FastTimings lets
        // it appear while the job runs.
        const std::string pending = "1 pending transfers to VantorelID: " + client->serverId.ToString();
        ASSERT_TRUE(WaitUntil([&] { return log.Contains(pending); }));
        // Stopping leaves the job queued; the fixture's destructor drops it.
        EXPECT_FALSE(Stop());
        EXPECT_EQ(1u, client->QueuedJobs());
        EXPECT_TRUE(fs::exists(sourcePath / "file.txt"));
    }

    TEST_F(FolderWatcherPassTest, ALostStatusEndsThePass)
    {
        SetAge(root.WriteFile("source/file.txt", "content"), 60);
        // The client is set by LoseStatus to lose its status while the pass runs.
        client->LoseStatus();
        Start(completedPath.wstring());

        // The pass ends by itself while running is still true.
        ASSERT_EQ(std::future_status::ready, pass.wait_for(std::chrono::seconds(60)));
        try
        {
            // get rethrows the exception that ended the pass.
            pass.get();
            FAIL() << "no exception";
        }
        catch (const std::exception& e)
        {
            EXPECT_STREQ("Lost connection to server.", e.what());
        }
        // The file is neither filed nor removed.
        EXPECT_TRUE(fs::exists(sourcePath / "file.txt"));
    }

    TEST_F(FolderWatcherPassTest, RefusesANullRunningFlag)
    {
        watcher = MakeWatcher(L"");
        try
        {
            // Refused before any work starts; no thread is involved.
            watcher->SyncItems(nullptr, 300);
            FAIL() << "no exception";
        }
        catch (const std::exception& e)
        {
            EXPECT_STREQ("Null pointer: running", e.what());
        }
    }

    TEST(FolderWatcherFactoryTest, TheEngineOwnsItsWatchersUntilTheyAreReleased)
    {
        Vantorel::Engine::VantorelEngine engine(Pal::Guid::NewGuid());
        Vantorel::Engine::VantorelEngine other(Pal::Guid::NewGuid());
        const auto client = std::make_shared<FakeWatchClient>();

        // The engine returns a raw pointer and keeps ownership.
        Vantorel::Engine::IFolderWatcher* watcher =
            engine.CreateFolderWatcher(client, L"/source", L"Share", L"", std::nullopt, L"", std::nullopt);
        ASSERT_NE(nullptr, watcher);
        EXPECT_EQ(client, watcher->GetClient());
        // Another engine refuses a watcher it did not create.
        EXPECT_FALSE(other.ReleaseFolderWatcher(watcher));
        EXPECT_TRUE(engine.ReleaseFolderWatcher(watcher));
        // A second release of the same watcher fails, because the first one already gave it up.
        EXPECT_FALSE(engine.ReleaseFolderWatcher(watcher));

        // A watcher still held when the engine goes is destroyed with it.
        engine.CreateFolderWatcher(client, L"/source", L"Share", L"", std::nullopt, L"", std::nullopt);
    }
}

namespace
{
    namespace fs = std::filesystem;

    TEST(FolderWatcherCheckTest, OnlyARegularFileReachedInsideTheWatchedFolderMaySend)
    {
        const TestSupport::TemporaryFolder root;
        const fs::path source = root.Path() / "source";
        root.WriteFile("source/file.txt", "file");
        root.WriteFile("source/sub/b.txt", "b");
        root.WriteFile("outside/secret.txt", "secret");
        // A relative link whose target stays inside the folder may be sent, as may an absolute
        // one.
        fs::create_symlink("file.txt", source / "relative.txt");
        fs::create_symlink(source / "file.txt", source / "absolute.txt");
        fs::create_symlink(root.Path() / "outside" / "secret.txt", source / "outAbsolute.txt");
        fs::create_symlink("../outside/secret.txt", source / "outRelative.txt");
        fs::create_directory_symlink(root.Path() / "outside", source / "outFolder");
        // A link to itself and a link to a missing name, neither of which leads to a file.
        fs::create_symlink("loop", source / "loop");
        fs::create_symlink("nothing", source / "dangling");
        // A named pipe, which is not a regular file.
        ASSERT_EQ(0, mkfifo((source / "fifo").c_str(), 0600));

        const struct
        {
            const char* path;
            bool sendable;
        } cases[] = {
            {"file.txt", true},       {"sub/b.txt", true},           {"relative.txt", true},
            {"absolute.txt", true},   {"outAbsolute.txt", false},    {"outRelative.txt", false},
            {"outFolder/secret.txt", false}, {"loop", false},        {"dangling", false},
            {"fifo", false},          {"sub", false},                {"", false},
            {"missing.txt", false},   {"../outside/secret.txt", false},
        };
        // Each path is checked relative to the watched folder; a folder such as "sub", a link that
        // leaves the folder and a path climbing out with ".." all refuse.
        for (const auto& c : cases)
            EXPECT_EQ(Vantorel::Engine::IsSendableFromWatchedFolder(source.wstring(), Wide(c.path)), c.sendable)
                << c.path;
        // A watched folder that cannot be opened sends nothing either.
        EXPECT_FALSE(Vantorel::Engine::IsSendableFromWatchedFolder((root.Path() / "gone").wstring(), L"file.txt"));
        // A relative watched folder is refused, even when it names an existing file.
        EXPECT_FALSE(Vantorel::Engine::IsSendableFromWatchedFolder(L"relative/folder", L"file.txt"));
    }
}
