/*
 * Exercises SingleWatcher, which lists a folder's files at start and then reports new or changed
 * files, relative to the folder, once they have settled. Tests poll GetChangedPaths, which
 * replaces its vector's contents and returns whether anything was handed out, while files in a
 * temporary folder are written, held open, grown, hidden or deleted. Across these tests a path is
 * handed out once, and folders and dot-files are not handed out. The optional constructor argument
 * is the settle time, shortened in most tests to keep them fast.
 */
#include "Vantorel/Engine/SingleWatcher.h"

#include "FakeWatchClient.h"
#include "Pal/IO/FileSystem.h"
#include "Pal/Time/DateTimeBase.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
    using namespace FolderWatcherTests;
    using Vantorel::Engine::SingleWatcher;

    // Files older than the settle time, so that listed files are handed out at once.
    void Age(const std::filesystem::path& path)
    {
        // An hour in the past, well beyond any settle time used here.
        Pal::IO::SetLastWriteTime(path.wstring(), Pal::UtcDateTime::Now().SecondsSinceEpoch() - 3600);
    }

    // Calls GetChangedPaths until it hands out something or the time is up, collecting every path.
    std::vector<std::wstring> NextSettled(SingleWatcher& watcher, std::chrono::milliseconds limit = std::chrono::seconds(60))
    {
        // Paths are appended across polls; if the limit passes with nothing handed out the result
        // is empty, which several tests expect.
        std::vector<std::wstring> collected;
        WaitUntil(
            [&] {
                std::vector<std::wstring> paths;
                watcher.GetChangedPaths(&paths);
                collected.insert(collected.end(), paths.begin(), paths.end());
                return !collected.empty();
            },
            limit);
        return collected;
    }

    void WriteText(const std::filesystem::path& path, const std::string& text, std::ios::openmode mode = std::ios::trunc)
    {
        // Binary mode; app adds to an existing file instead of truncating it.
        std::ofstream stream(path, std::ios::binary | mode);
        stream << text;
    }

    std::string ReadText(const std::filesystem::path& path)
    {
        std::ifstream stream(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    }

    TEST(SingleWatcherTest, HandsOutTheFilesPresentAtTheStartWithoutFoldersOrHiddenFiles)
    {
        TestSupport::TemporaryFolder folder;
        for (const char* name : {"top.txt", "a/b.txt", "a/c/d.txt", ".hidden", "a/.secret"})
            Age(folder.WriteFile(name, "x"));
        std::filesystem::create_directories(folder.Path() / "empty");

        SingleWatcher watcher(folder.WidePath());
        // The "stale" entry shows that the vector is replaced, not appended to.
        std::vector<std::wstring> paths{L"stale"};
        ASSERT_TRUE(watcher.GetChangedPaths(&paths));
        // Sorted, nested with '/', and without the "empty" folder, ".hidden" or "a/.secret".
        EXPECT_EQ((std::vector<std::wstring>{L"a/b.txt", L"a/c/d.txt", L"top.txt"}), paths);

        // Handed-out paths are not handed out again.
        EXPECT_FALSE(watcher.GetChangedPaths(&paths));
        EXPECT_TRUE(paths.empty());
    }

    TEST(SingleWatcherTest, ReportsANewFileOnceItHasSettled)
    {
        TestSupport::TemporaryFolder folder;
        SingleWatcher watcher(folder.WidePath());
        std::vector<std::wstring> paths;
        // An empty folder at start hands out nothing.
        EXPECT_FALSE(watcher.GetChangedPaths(&paths));

        // Written twice while the watch runs: handed out once.
        WriteText(folder.Path() / "new.txt", "first");
        WriteText(folder.Path() / "new.txt", "second", std::ios::app);
        EXPECT_EQ(std::vector<std::wstring>{L"new.txt"}, NextSettled(watcher));
        // 1.5 seconds without output shows the two writes gave only one report.
        EXPECT_TRUE(NextSettled(watcher, std::chrono::milliseconds(1500)).empty());
    }

    TEST(SingleWatcherTest, KeepsBackAFileWhileItsWriterHoldsItOpen)
    {
        TestSupport::TemporaryFolder folder;
        SingleWatcher watcher(folder.WidePath(), std::chrono::milliseconds(100));
        {
            std::ofstream writer(folder.Path() / "big.bin", std::ios::binary);
            writer << "part one" << std::flush;
            // Held open for 1.5 seconds, fifteen times the settle time, and still not handed out.
            EXPECT_TRUE(NextSettled(watcher, std::chrono::milliseconds(1500)).empty());
            writer << " and two";
        }
        // Handed out once the writer closes at the end of the block, with both parts in it.
        EXPECT_EQ(std::vector<std::wstring>{L"big.bin"}, NextSettled(watcher));
        EXPECT_EQ("part one and two", ReadText(folder.Path() / "big.bin"));
    }

    TEST(SingleWatcherTest, WaitsUntilAFileThatKeepsGrowingHasStoppedChanging)
    {
        TestSupport::TemporaryFolder folder;
        // The file grows for longer than the settle time, in steps far shorter than it: only a writer
        // held up for most of the settle time would let it settle early.
        SingleWatcher watcher(folder.WidePath(), std::chrono::seconds(2));
        // A writer that closes the file between its writes: nobody holds it open while it grows.
        std::string written;
        // 25 letters, 'a' to 'y', one every 100 ms: about 2.5 seconds of growth against a 2-second
        // settle time.
        for (int piece = 0; piece < 25; ++piece)
            written += static_cast<char>('a' + piece);
        std::thread writer([&] {
            for (const char piece : written)
            {
                WriteText(folder.Path() / "log.txt", std::string(1, piece), std::ios::app);
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });

        std::vector<std::wstring> settled;
        std::string contentWhenSettled;
        // Records the paths and the content at the first report.
        WaitUntil([&] {
            std::vector<std::wstring> paths;
            if (watcher.GetChangedPaths(&paths))
            {
                settled = paths;
                contentWhenSettled = ReadText(folder.Path() / "log.txt");
                return true;
            }
            return false;
        });
        writer.join();

        EXPECT_EQ(std::vector<std::wstring>{L"log.txt"}, settled);
        // Full content at the first report: the file was not handed out while it was still
        // growing.
        EXPECT_EQ(written, contentWhenSettled);
    }

    TEST(SingleWatcherTest, ReportsFilesOfNewSubfoldersRelativeToTheWatchedFolderAndDropsFolders)
    {
        TestSupport::TemporaryFolder folder;
        SingleWatcher watcher(folder.WidePath(), std::chrono::milliseconds(100));
        // The file may appear before the watch reaches its new folder.
        std::filesystem::create_directories(folder.Path() / "a" / "deeper");
        WriteText(folder.Path() / "a" / "deeper" / "b.txt", "b");

        // A single path relative to the watched folder; the folders "a" and "a/deeper" are not
        // reported.
        EXPECT_EQ(std::vector<std::wstring>{L"a/deeper/b.txt"}, NextSettled(watcher));
    }

    TEST(SingleWatcherTest, NeverHandsOutHiddenFilesCreatedDuringTheWatch)
    {
        TestSupport::TemporaryFolder folder;
        SingleWatcher watcher(folder.WidePath(), std::chrono::milliseconds(100));
        // A dot-file written during the watch, beside a visible file.
        WriteText(folder.Path() / ".partial.tmp", "temporary");
        WriteText(folder.Path() / "visible.txt", "v");

        EXPECT_EQ(std::vector<std::wstring>{L"visible.txt"}, NextSettled(watcher));
        EXPECT_TRUE(NextSettled(watcher, std::chrono::milliseconds(500)).empty());
    }

    TEST(SingleWatcherTest, KeepsADeletedPendingFileWithoutReportingIt)
    {
        TestSupport::TemporaryFolder folder;
        // A 300 ms settle time leaves room to delete the file while it is still pending.
        SingleWatcher watcher(folder.WidePath(), std::chrono::milliseconds(300));
        WriteText(folder.Path() / "gone.txt", "soon gone");
        ASSERT_TRUE(WaitUntil([&] {
            std::vector<std::wstring> paths;
            // Not settled yet: the file stays pending.
            watcher.GetChangedPaths(&paths);
            return paths.empty();
        }));
        // Removed while still pending.
        std::filesystem::remove(folder.Path() / "gone.txt");

        // The deleted file is never reported.
        EXPECT_TRUE(NextSettled(watcher, std::chrono::milliseconds(1000)).empty());
    }

    TEST(SingleWatcherTest, AFolderThatCannotBeWatchedOnlyEndsTheWatchThread)
    {
        TestSupport::TemporaryFolder folder;
        LogCapture log;
        {
            // A missing folder: construction does not throw and GetChangedPaths hands out nothing.
            SingleWatcher watcher((folder.Path() / "missing").wstring());
            std::vector<std::wstring> paths;
            EXPECT_FALSE(watcher.GetChangedPaths(&paths));
            // The failure appears only as a log line starting with this prefix; the watcher is
            // then destroyed at the end of the block.
            ASSERT_TRUE(WaitUntil([&] {
                for (const std::string& line : log.Lines())
                {
                    if (line.rfind("Error in folder watcher: ", 0) == 0)
                        return true;
                }
                return false;
            }));
        }
    }

    TEST(SingleWatcherTest, RefusesANullResult)
    {
        TestSupport::TemporaryFolder folder;
        SingleWatcher watcher(folder.WidePath());
        try
        {
            // Refused with an exception rather than written through.
            watcher.GetChangedPaths(nullptr);
            FAIL() << "no exception";
        }
        catch (const std::exception& e)
        {
            EXPECT_STREQ("Null pointer: result", e.what());
        }
    }
}
