/*
 * Single-thread tests of FileWatcher's visible behaviour: id numbering and failed watches, changes
 * delivered only inside Update, paths reported relative to each watch's folder with '/'
 * separators, recursive and non-recursive watches, removal by id and by path, listeners that throw
 * or remove their own watch, and listener lifetime when the watcher is moved or destroyed. Each
 * test works in a fresh TemporaryFolder and pumps with PumpUntil until the expected entries show
 * up in a ChangeLog. Waits therefore last only as long as the system takes to report changes, up
 * to PumpUntil's limit.
 */
#include "ChangeRecorder.h"

#include "Pal/IO/FileWatcher.h"
#include "Pal/RuntimeException.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <type_traits>

using Pal::IO::FileWatchAction;
using Pal::IO::FileWatcher;
using Pal::IO::FileWatcherFileNotFoundException;
using Pal::IO::FolderWatcherException;
using Pal::IO::WatchId;
using TestSupport::TemporaryFolder;
using namespace WatcherTests;

namespace fs = std::filesystem;

namespace
{
    // A fresh destruction flag for one listener; the flag turning true shows the watcher has
    // destroyed the listener it owned.
    std::shared_ptr<std::atomic<bool>> NewFlag()
    {
        return std::make_shared<std::atomic<bool>>(false);
    }
}

TEST(FileWatcherTests, IdsCountFromOneAndAFailedWatchStillUsesItsId)
{
    // Compile-time checks of the exception types: a path that cannot be watched raises a
    // FileWatcherFileNotFoundException, which can be caught as a std::runtime_error but not as the
    // Pal::RuntimeException these tests see for bad ids and wrong-thread calls.
    static_assert(std::is_base_of_v<std::runtime_error, FolderWatcherException>);
    static_assert(std::is_base_of_v<FolderWatcherException, FileWatcherFileNotFoundException>);
    static_assert(!std::is_base_of_v<Pal::RuntimeException, FolderWatcherException>);

    TemporaryFolder folder;
    const fs::path plainFile = folder.WriteFile("plain.txt", "x");
    FileWatcher watcher;
    auto log = std::make_shared<ChangeLog>();

    // AddWatch returns a WatchId, read through Value(), while AddWatchNonRecursive returns the
    // plain number; both take their ids from one counter that starts at 1.
    EXPECT_EQ(1, watcher.AddWatch(folder.WidePath(), MakeListener(log)).Value());
    EXPECT_EQ(2, watcher.AddWatchNonRecursive(folder.WidePath(), MakeListener(log)));

    // Each path that cannot be watched costs one id.
    const std::wstring unwatchable[] = {(folder.Path() / "missing").wstring(), plainFile.wstring(), L""};
    // Ids 1 and 2 are taken, so the three failing paths use up 3, 4 and 5, and the next good watch
    // must get 6.
    std::int32_t expectedNext = 3;
    for (const std::wstring& path : unwatchable)
    {
        SCOPED_TRACE(fs::path(path).string());
        auto destroyed = NewFlag();
        try
        {
            watcher.AddWatch(path, MakeListener(log, destroyed));
            ADD_FAILURE() << "no exception";
        }
        catch (const FileWatcherFileNotFoundException& error)
        {
            // The message holds the narrow form of the requested path, so the empty path gives
            // "File not found ()".
            EXPECT_STREQ(("File not found (" + fs::path(path).string() + ")").c_str(), error.what());
        }
        // The listener was handed over by unique_ptr, so even a failed watch has to destroy it by
        // the time the exception is caught.
        EXPECT_TRUE(*destroyed) << "the listener of a failed watch is destroyed";
        ++expectedNext;
    }
    EXPECT_EQ(expectedNext, watcher.AddWatchNonRecursive(folder.WidePath(), MakeListener(log)));
}

TEST(FileWatcherTests, WatchIdRefusesNegativeValuesAndLeavesNoneWhenMoved)
{
    // The default WatchId holds -1 and 0 is accepted, so -1 serves as the empty value; an explicit
    // -2 must throw.
    EXPECT_EQ(-1, WatchId().Value());
    EXPECT_EQ(0, WatchId(0).Value());
    try
    {
        WatchId invalid(-2);
        ADD_FAILURE() << "no exception";
    }
    catch (const Pal::RuntimeException& error)
    {
        EXPECT_STREQ("Invalid identifier", error.what());
    }

    WatchId source(7);
    WatchId target(std::move(source));
    EXPECT_EQ(7, target.Value());
    // A moved-from WatchId falls back to -1, whether it was emptied by move construction or by
    // move assignment.
    EXPECT_EQ(-1, source.Value()); // NOLINT(bugprone-use-after-move)
    WatchId assigned;
    assigned = std::move(target);
    EXPECT_EQ(7, assigned.Value());
    EXPECT_EQ(-1, target.Value()); // NOLINT(bugprone-use-after-move)
}

TEST(FileWatcherTests, ReportsCreateAppendRenameAndDeleteOnlyWhenPumped)
{
    TemporaryFolder folder;
    FileWatcher watcher;
    auto log = std::make_shared<ChangeLog>();
    // A recursive watch on the temporary folder; each reported change must carry this id and the
    // folder path exactly as it was passed in.
    const std::int32_t id = watcher.AddWatch(folder.WidePath(), MakeListener(log)).Value();

    WriteFile(folder.Path() / "a.txt", "first");
    // Nothing reaches a listener outside Update, so right after the write the log must still be
    // empty.
    EXPECT_EQ(0u, log->Size()) << "nothing is reported before the owner pumps";
    ASSERT_TRUE(PumpUntil(watcher, [&] { return log->ContainsName(L"a.txt"); }));
    const Change first = log->Changes().front();
    EXPECT_EQ((Change{id, folder.WidePath(), L"a.txt", FileWatchAction::Added}), first);

    // mark holds the log size before each step, so each check looks only at the changes caused by
    // that step.
    std::size_t mark = log->Size();
    AppendToFile(folder.Path() / "a.txt", " and more");
    ASSERT_TRUE(PumpUntil(watcher, [&] { return log->Size() > mark; }));
    // Appending may produce several changes, but each one for a.txt must be Modified; an Added or
    // a Deleted here fails the test.
    for (const FileWatchAction action : log->ActionsOf(L"a.txt", mark))
        EXPECT_EQ(FileWatchAction::Modified, action);

    mark = log->Size();
    fs::rename(folder.Path() / "a.txt", folder.Path() / "b.txt");
    ASSERT_TRUE(PumpUntil(watcher, [&] { return log->Contains(L"b.txt", FileWatchAction::Added); }));
    const std::vector<Change> all = log->Changes();
    // A rename inside the watched folder must give exactly two entries after mark: the old name as
    // Deleted, then the new name as Added, in that order.
    const std::vector<Change> renamed(all.begin() + static_cast<std::ptrdiff_t>(mark), all.end());
    const std::vector<Change> expectedRename = {
        {id, folder.WidePath(), L"a.txt", FileWatchAction::Deleted},
        {id, folder.WidePath(), L"b.txt", FileWatchAction::Added},
    };
    EXPECT_EQ(expectedRename, renamed);

    mark = log->Size();
    fs::remove(folder.Path() / "b.txt");
    ASSERT_TRUE(PumpUntil(watcher, [&] { return log->Size() > mark; }));
    // Deleting the file gives a single Deleted for b.txt and no other change under that name.
    EXPECT_EQ(std::vector<FileWatchAction>{FileWatchAction::Deleted}, log->ActionsOf(L"b.txt", mark));
}

TEST(FileWatcherTests, LongNamesAreDeliveredWhole)
{
    TemporaryFolder folder;
    FileWatcher watcher;
    auto log = std::make_shared<ChangeLog>();
    watcher.AddWatch(folder.WidePath(), MakeListener(log));

    // Two levels of 200-character folders and a 250-character file: over 600 characters in all,
    // far past any fixed-size name buffer.
    const std::string first(200, 'a');
    const std::string second(200, 'b');
    // The file name is 246 characters plus ".txt", which makes 250.
    const std::string file(246, 'c');
    fs::create_directories(folder.Path() / first / second);
    WriteFile(folder.Path() / first / second / (file + ".txt"), "x");
    WriteFile(folder.Path() / (file + ".txt"), "x");

    // Nested names are joined with '/', so the deep path is 200 + 1 + 200 + 1 + 250 = 652
    // characters, the length the size check below pins.
    const std::wstring deep = fs::path(first + "/" + second + "/" + file + ".txt").wstring();
    const std::wstring shallow = fs::path(file + ".txt").wstring();
    ASSERT_TRUE(PumpUntil(watcher, [&] { return log->ContainsName(deep) && log->ContainsName(shallow); }));
    EXPECT_TRUE(log->Contains(deep, FileWatchAction::Added));
    EXPECT_TRUE(log->Contains(shallow, FileWatchAction::Added));
    EXPECT_EQ(652u, deep.size());
}

TEST(FileWatcherTests, FilesInABrandNewFolderTreeAreReportedOnlyByARecursiveWatch)
{
    // Each case pairs the kind of watch with whether files under subfolders, new or pre-existing,
    // are expected to be reported.
    struct Case
    {
        bool recursive;
        bool deepFileReported;
    };
    for (const Case& test : {Case{true, true}, Case{false, false}})
    {
        SCOPED_TRACE(test.recursive ? "recursive" : "non-recursive");
        TemporaryFolder folder;
        fs::create_directories(folder.Path() / "existing");
        FileWatcher watcher;
        auto log = std::make_shared<ChangeLog>();
        if (test.recursive)
            watcher.AddWatch(folder.WidePath(), MakeListener(log));
        else
            watcher.AddWatchNonRecursive(folder.WidePath(), MakeListener(log));

        // The file exists before the watcher has seen its folders appear.
        fs::create_directories(folder.Path() / "sub" / "deeper");
        WriteFile(folder.Path() / "sub" / "deeper" / "file", "x");
        WriteFile(folder.Path() / "existing" / "old-folder.txt", "x");
        WriteFile(folder.Path() / "marker.txt", "x");

        // Both kinds of watch report marker.txt in the root, so it shows when the non-recursive
        // case has caught up; the recursive case also waits for both nested files.
        const auto seen = [&] {
            return log->ContainsName(L"marker.txt") && (!test.deepFileReported || (log->ContainsName(L"sub/deeper/file") &&
                                                                                  log->ContainsName(L"existing/old-folder.txt")));
        };
        ASSERT_TRUE(PumpUntil(watcher, seen));
        // The recursive watch must report a file written into folders that appeared after the
        // watch started, and also a file in a folder that existed before; the non-recursive watch
        // reports neither.
        EXPECT_EQ(test.deepFileReported, log->Contains(L"sub/deeper/file", FileWatchAction::Added));
        EXPECT_EQ(test.deepFileReported, log->Contains(L"existing/old-folder.txt", FileWatchAction::Added));
        // Folders are never reported for themselves.
        EXPECT_FALSE(log->ContainsName(L"sub"));
        EXPECT_FALSE(log->ContainsName(L"sub/deeper"));
    }
}

TEST(FileWatcherTests, FoldersMovedIntoOrWithinTheTreeKeepReportingUnderTheirNewNames)
{
    TemporaryFolder folder;
    TemporaryFolder outside;
    const fs::path root = folder.Path() / "watched";
    fs::create_directories(root / "a");
    // pack and its inner folder are built outside the watched tree, so they arrive through a
    // single rename with no change events of their own.
    outside.WriteFile("pack/x.txt", "x");
    outside.WriteFile("pack/inner/y.txt", "y");
    FileWatcher watcher;
    auto log = std::make_shared<ChangeLog>();
    watcher.AddWatch(root.wstring(), MakeListener(log));

    // Moving a folder that already holds files into the tree must report each of those files as
    // Added, at every depth.
    fs::rename(outside.Path() / "pack", root / "a" / "pack");
    ASSERT_TRUE(PumpUntil(watcher, [&] {
        return log->ContainsName(L"a/pack/x.txt") && log->ContainsName(L"a/pack/inner/y.txt");
    }));
    EXPECT_TRUE(log->Contains(L"a/pack/x.txt", FileWatchAction::Added));
    EXPECT_TRUE(log->Contains(L"a/pack/inner/y.txt", FileWatchAction::Added));

    // Renaming a subfolder moves its reported paths. The pump waits until the old contents show up
    // under b, and then a new file must appear under b and never under the old name a.
    fs::rename(root / "a", root / "b");
    ASSERT_TRUE(PumpUntil(watcher, [&] { return log->ContainsName(L"b/pack/inner/y.txt"); }));
    const std::size_t mark = log->Size();
    WriteFile(root / "b" / "pack" / "inner" / "z.txt", "z");
    ASSERT_TRUE(PumpUntil(watcher, [&] { return log->Contains(L"b/pack/inner/z.txt", FileWatchAction::Added); }));
    EXPECT_TRUE(log->ActionsOf(L"a/pack/inner/z.txt", mark).empty());

    // Moved out of the tree: nothing more from it.
    fs::rename(root / "b", outside.Path() / "gone");
    // A file written into the folder after it left the tree must not be reported. marker.txt in
    // the root is the sync point that shows the watcher has handled events past the move.
    WriteFile(outside.Path() / "gone" / "late.txt", "x");
    WriteFile(root / "marker.txt", "x");
    ASSERT_TRUE(PumpUntil(watcher, [&] { return log->ContainsName(L"marker.txt"); }));
    EXPECT_FALSE(log->ContainsName(L"b/late.txt"));
}

TEST(FileWatcherTests, OverlappingWatchesEachReportRelativeToTheirOwnFolder)
{
    TemporaryFolder folder;
    fs::create_directories(folder.Path() / "sub");
    const std::wstring subFolder = (folder.Path() / "sub").wstring();
    FileWatcher watcher;
    auto log = std::make_shared<ChangeLog>();
    // Two recursive watches, one nested inside the other; each gets its own id and reports paths
    // relative to its own folder.
    const std::int32_t outer = watcher.AddWatch(folder.WidePath(), MakeListener(log)).Value();
    const std::int32_t inner = watcher.AddWatch(subFolder, MakeListener(log)).Value();

    WriteFile(folder.Path() / "sub" / "f.txt", "x");
    ASSERT_TRUE(PumpUntil(watcher, [&] { return log->ContainsName(L"sub/f.txt") && log->ContainsName(L"f.txt"); }));
    const auto changes = log->Changes();
    EXPECT_NE(changes.end(), std::find(changes.begin(), changes.end(),
                                       Change{outer, folder.WidePath(), L"sub/f.txt", FileWatchAction::Added}));
    EXPECT_NE(changes.end(),
              std::find(changes.begin(), changes.end(), Change{inner, subFolder, L"f.txt", FileWatchAction::Added}));

    // The folder both watches see stays watched for the one that remains.
    watcher.RemoveWatch(inner);
    const std::size_t mark = log->Size();
    WriteFile(folder.Path() / "sub" / "g.txt", "x");
    ASSERT_TRUE(PumpUntil(watcher, [&] { return log->ContainsName(L"sub/g.txt"); }));
    EXPECT_TRUE(log->ActionsOf(L"g.txt", mark).empty());
}

TEST(FileWatcherTests, RemovingByPathTakesTheLowestMatchingIdAndUnknownRemovalsDoNothing)
{
    TemporaryFolder folder;
    FileWatcher watcher;
    auto firstLog = std::make_shared<ChangeLog>();
    auto secondLog = std::make_shared<ChangeLog>();
    auto firstDestroyed = NewFlag();
    auto secondDestroyed = NewFlag();
    // Two watches on the same folder, each with its own log and flag, taking ids 1 and 2.
    watcher.AddWatch(folder.WidePath(), MakeListener(firstLog, firstDestroyed));
    watcher.AddWatch(folder.WidePath(), MakeListener(secondLog, secondDestroyed));

    // Unknown paths, the path with a trailing separator, and the ids 99 and -1 remove nothing and
    // throw nothing, as both flags staying false confirms.
    watcher.RemoveWatch(L"/no/such/folder");
    watcher.RemoveWatch((folder.Path() / "").wstring()); // a trailing separator is another path
    watcher.RemoveWatch(99);
    watcher.RemoveWatch(-1);
    EXPECT_FALSE(*firstDestroyed);
    EXPECT_FALSE(*secondDestroyed);

    // Compared component by component: a doubled separator is the same path.
    const std::wstring sameFolder = folder.Path().parent_path().wstring() + L"//" + folder.Path().filename().wstring();
    // When two watches match, removal by path takes only the one with the lowest id, here the
    // first, and its listener is destroyed at once.
    watcher.RemoveWatch(sameFolder);
    EXPECT_TRUE(*firstDestroyed);
    EXPECT_FALSE(*secondDestroyed);

    WriteFile(folder.Path() / "a.txt", "x");
    ASSERT_TRUE(PumpUntil(watcher, [&] { return secondLog->ContainsName(L"a.txt"); }));
    // The removed watch's log stays empty while the remaining watch reports a.txt.
    EXPECT_EQ(0u, firstLog->Size());

    // A second removal by the same path now finds the remaining watch.
    watcher.RemoveWatch(folder.WidePath());
    EXPECT_TRUE(*secondDestroyed);
}

TEST(FileWatcherTests, AThrowingListenerLeavesUpdateAndTheRestIsDeliveredNextTime)
{
    // Throws on its first call only and logs every call after that.
    class ThrowOnce : public Pal::IO::IFileWatchListener
    {
    public:
        explicit ThrowOnce(std::shared_ptr<ChangeLog> log) : log_(std::move(log)) {}
        void OnFileAction(std::int32_t id, const std::wstring& folder, const std::wstring& name,
                          FileWatchAction action) override
        {
            if (!thrown_)
            {
                thrown_ = true;
                throw std::runtime_error("listener failed");
            }
            log_->Add(Change{id, folder, name, action});
        }

    private:
        std::shared_ptr<ChangeLog> log_;
        bool thrown_ = false;
    };

    TemporaryFolder folder;
    FileWatcher watcher;
    auto log = std::make_shared<ChangeLog>();
    watcher.AddWatchNonRecursive(folder.WidePath(), std::make_unique<ThrowOnce>(log));
    WriteFile(folder.Path() / "a.txt", "x");
    WriteFile(folder.Path() / "b.txt", "x");

    // The listener's exception passes out of Update to the caller, and the change that call was
    // handed is never logged.
    EXPECT_THROW(watcher.Update(), std::runtime_error);
    // Changes still pending after the throw, such as b.txt, are delivered by later Update calls,
    // and the watch goes on to report files created afterwards.
    ASSERT_TRUE(PumpUntil(watcher, [&] { return log->ContainsName(L"b.txt"); }));
    WriteFile(folder.Path() / "c.txt", "x");
    ASSERT_TRUE(PumpUntil(watcher, [&] { return log->ContainsName(L"c.txt"); })) << "the watch stays armed";
}

TEST(FileWatcherTests, AListenerMayRemoveItsOwnWatch)
{
    class RemovesItself : public Pal::IO::IFileWatchListener
    {
    public:
        RemovesItself(FileWatcher& watcher, std::shared_ptr<ChangeLog> log) : watcher_(watcher), log_(std::move(log)) {}
        void OnFileAction(std::int32_t id, const std::wstring& folder, const std::wstring& name,
                          FileWatchAction action) override
        {
            watcher_.RemoveWatch(id);
            // Still alive after its own removal: it goes once this call returns.
            log_->Add(Change{id, folder, name, action});
        }

    private:
        FileWatcher& watcher_;
        std::shared_ptr<ChangeLog> log_;
    };

    TemporaryFolder folder;
    FileWatcher watcher;
    auto log = std::make_shared<ChangeLog>();
    auto otherLog = std::make_shared<ChangeLog>();
    // Both watches see the same two files; the first one removes its own watch during its first
    // call.
    watcher.AddWatchNonRecursive(folder.WidePath(), std::make_unique<RemovesItself>(watcher, log));
    watcher.AddWatchNonRecursive(folder.WidePath(), MakeListener(otherLog));

    WriteFile(folder.Path() / "a.txt", "x");
    WriteFile(folder.Path() / "b.txt", "x");
    ASSERT_TRUE(PumpUntil(watcher, [&] { return otherLog->ContainsName(L"b.txt"); }));
    // Exactly one entry: the call that removed the watch logs its change, and b.txt never reaches
    // that listener, while the second watch keeps reporting.
    EXPECT_EQ(1u, log->Size()) << "no call after the removal";
}

TEST(FileWatcherTests, NamesTheSystemCannotCarryAreSkipped)
{
    TemporaryFolder folder;
    FileWatcher watcher;
    auto log = std::make_shared<ChangeLog>();
    watcher.AddWatch(folder.WidePath(), MakeListener(log));

    // Of the three names written, only the third may show up; the loop below fails on any entry
    // for the backslash name or the invalid-byte name.
    WriteFile(folder.Path() / "back\\slash.txt", "x");
    WriteFile(folder.Path() / std::string("bad-\xff-utf8.txt"), "x");
    WriteFile(folder.Path() / "caf\xc3\xa9.txt", "x");
    ASSERT_TRUE(PumpUntil(watcher, [&] { return log->ContainsName(L"caf\u00e9.txt"); }));
    for (const Change& change : log->Changes())
        EXPECT_EQ(L"caf\u00e9.txt", change.fileName);
}

TEST(FileWatcherTests, AMovedWatcherKeepsItsWatchesAndDestructionDestroysTheListeners)
{
    TemporaryFolder folder;
    auto log = std::make_shared<ChangeLog>();
    auto destroyed = NewFlag();
    {
        FileWatcher original;
        original.AddWatch(folder.WidePath(), MakeListener(log, destroyed));
        // The move carries the watches across, so the listener stays alive and reports through the
        // moved-to watcher.
        FileWatcher moved(std::move(original));
        WriteFile(folder.Path() / "a.txt", "x");
        ASSERT_TRUE(PumpUntil(moved, [&] { return log->ContainsName(L"a.txt"); }));
        EXPECT_FALSE(*destroyed);
    }
    // Destroying the watcher that holds the watches destroys their listeners, which is checked
    // once the scope has closed.
    EXPECT_TRUE(*destroyed);
}
