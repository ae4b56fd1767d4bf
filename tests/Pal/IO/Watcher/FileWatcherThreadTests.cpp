/*
 * Thread tests for FileWatcher: which calls are tied to the owning thread, how that owner is
 * chosen, removal by id from another thread while the owner is inside Update, and delivery after
 * the system's event queue has overflowed. The first thread to use the watcher owns it. Guarded
 * calls from any other thread fail with a Pal::RuntimeException whose text must equal
 * WrongThreadText, while RemoveWatch by id works from any thread.
 */
#include "ChangeRecorder.h"

#include "Pal/IO/FileWatcher.h"
#include "Pal/RuntimeException.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <set>
#include <string>
#include <thread>

using Pal::IO::FileWatchAction;
using Pal::IO::FileWatcher;
using TestSupport::TemporaryFolder;
using namespace WatcherTests;

namespace fs = std::filesystem;

namespace
{
    // Compared by content with the caught text, so the wording must match the watcher's message
    // character for character.
    const char* const WrongThreadText = "Wrong thread, the underlying APIs must only be called from the same thread.";

    // Runs the call on a new thread and returns the text it threw ("" when it threw nothing).
    std::string FailureOnOtherThread(const std::function<void()>& call)
    {
        // Written only by the other thread and read only after join, so it needs no lock.
        std::string text;
        std::thread other([&] {
            // Only Pal::RuntimeException is caught; any other exception that escapes the thread
            // function ends the process through std::terminate.
            try
            {
                call();
            }
            catch (const Pal::RuntimeException& error)
            {
                text = error.what();
            }
        });
        other.join();
        return text;
    }
}

TEST(FileWatcherThreadTests, OnlyTheOwnerThreadMayAddPumpOrRemoveByPath)
{
    TemporaryFolder folder;
    FileWatcher watcher;
    auto log = std::make_shared<ChangeLog>();
    // The main thread's AddWatch makes it the owner.
    EXPECT_EQ(1, watcher.AddWatch(folder.WidePath(), MakeListener(log)).Value());

    const std::pair<const char*, std::function<void()>> guarded[] = {
        {"AddWatch", [&] { watcher.AddWatch(folder.WidePath(), MakeListener(log)); }},
        {"AddWatchNonRecursive", [&] { watcher.AddWatchNonRecursive(folder.WidePath(), MakeListener(log)); }},
        {"RemoveWatch by path", [&] { watcher.RemoveWatch(folder.WidePath()); }},
        {"Update", [&] { watcher.Update(); }},
    };
    // Each guarded call runs on a fresh thread and must fail with the wrong-thread text.
    for (const auto& [name, call] : guarded)
        EXPECT_EQ(WrongThreadText, FailureOnOtherThread(call)) << name;

    // The refused calls changed nothing: the first watch still reports and ids go on from 2.
    EXPECT_EQ(2, watcher.AddWatchNonRecursive(folder.WidePath(), MakeListener(log)));
    WriteFile(folder.Path() / "a.txt", "x");
    ASSERT_TRUE(PumpUntil(watcher, [&] { return log->ContainsName(L"a.txt"); }));

    // Removal by id is free to come from anywhere.
    EXPECT_EQ("", FailureOnOtherThread([&] { watcher.RemoveWatch(1); }));
}

TEST(FileWatcherThreadTests, TheFirstThreadToUseTheWatcherOwnsIt)
{
    TemporaryFolder folder;
    FileWatcher watcher;
    auto log = std::make_shared<ChangeLog>();
    // The other thread's AddWatch succeeds and makes that thread the owner, even though the thread
    // has already ended by the time Update runs here.
    EXPECT_EQ("", FailureOnOtherThread([&] { watcher.AddWatch(folder.WidePath(), MakeListener(log)); }));
    try
    {
        watcher.Update();
        ADD_FAILURE() << "no exception";
    }
    catch (const Pal::RuntimeException& error)
    {
        EXPECT_STREQ(WrongThreadText, error.what());
    }
}

TEST(FileWatcherThreadTests, RemovalFromAnotherThreadWhileTheOwnerPumpsEndsAllCalls)
{
    TemporaryFolder folder;
    // These counters live on the test's stack and the listener holds references to them; the owner
    // thread is joined before they go out of scope.
    std::atomic<bool> removalReturned{false};
    std::atomic<int> callsAfterRemoval{0};
    std::atomic<int> calls{0};
    auto destroyed = std::make_shared<std::atomic<bool>>(false);

    class Counting : public Pal::IO::IFileWatchListener
    {
    public:
        Counting(std::atomic<bool>& removalReturned, std::atomic<int>& callsAfterRemoval, std::atomic<int>& calls,
                 std::shared_ptr<std::atomic<bool>> destroyed)
            : removalReturned_(removalReturned), callsAfterRemoval_(callsAfterRemoval), calls_(calls),
              destroyed_(std::move(destroyed))
        {
        }
        ~Counting() override { *destroyed_ = true; }
        void OnFileAction(std::int32_t, const std::wstring&, const std::wstring& name, FileWatchAction) override
        {
            ++calls_;
            // Widen the window in which a removal meets a running call.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            // Plain member data touched on every call: a call racing with the destruction shows up
            // under the sanitizers.
            lastName_ = name;
            // Any part of a call after the removal returned is a fault.
            if (removalReturned_)
                ++callsAfterRemoval_;
        }

    private:
        std::atomic<bool>& removalReturned_;
        std::atomic<int>& callsAfterRemoval_;
        std::atomic<int>& calls_;
        std::shared_ptr<std::atomic<bool>> destroyed_;
        std::wstring lastName_;
    };

    // Made here, owned by the thread that first uses it.
    FileWatcher watcher;
    std::atomic<bool> running{true};
    std::atomic<int> pumpsAfterRemoval{0};
    std::promise<std::int32_t> watchIdPromise;
    std::future<std::int32_t> watchId = watchIdPromise.get_future();
    // The owner thread adds the watch, which makes it the owner, then pumps every millisecond
    // until told to stop; the id comes back through the promise.
    std::thread owner([&] {
        watchIdPromise.set_value(
            watcher.AddWatch(folder.WidePath(),
                             std::make_unique<Counting>(removalReturned, callsAfterRemoval, calls, destroyed))
                .Value());
        while (running)
        {
            watcher.Update();
            if (removalReturned)
                ++pumpsAfterRemoval;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });

    // Blocks until the owner thread has added the watch.
    const std::int32_t id = watchId.get();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Names cycle through f0 to f99 by way of written % 100, so the loop keeps rewriting the same
    // hundred files until 50 calls have started or 30 seconds have passed.
    int written = 0;
    // Keep changes flowing until the owner is busy calling the listener.
    while (calls < 50 && std::chrono::steady_clock::now() < deadline)
        WriteFile(folder.Path() / ("f" + std::to_string(written++ % 100)), "x");
    EXPECT_GE(calls, 50);
    // More changes queued for the watch as it goes.
    for (int i = 0; i < 200; ++i)
        WriteFile(folder.Path() / ("g" + std::to_string(i)), "x");

    // The removal comes from the main thread while the owner may be inside a listener call, so it
    // must wait for that call and destroy the listener before returning.
    watcher.RemoveWatch(id);
    removalReturned = true;
    EXPECT_TRUE(*destroyed) << "the listener is gone when the removal returns";

    for (int i = 0; i < 100; ++i)
        WriteFile(folder.Path() / ("h" + std::to_string(i)), "x");
    const auto pumpDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Waiting for 20 pumps after the removal gives the queued g changes and the new h changes a
    // chance to reach the removed watch, which must produce no call.
    while (pumpsAfterRemoval < 20 && std::chrono::steady_clock::now() < pumpDeadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    running = false;
    owner.join();
    EXPECT_EQ(0, callsAfterRemoval);
}

TEST(FileWatcherThreadTests, AFileCreatedAfterAFloodIsStillReportedAndNoFloodedFileIsMissed)
{
    constexpr int FloodSize = 20000;
    TemporaryFolder folder;
    FileWatcher watcher;
    auto log = std::make_shared<ChangeLog>();
    watcher.AddWatch(folder.WidePath(), MakeListener(log));

    // Far more events than the system queues by default (16384), none read meanwhile; a folder
    // created during the flood must be watched as well.
    for (int i = 0; i < FloodSize; ++i)
        WriteFile(folder.Path() / ("flood-" + std::to_string(i)), "x");
    fs::create_directories(folder.Path() / "late" / "inner");
    WriteFile(folder.Path() / "late" / "inner" / "early.txt", "x");

    // A set, so a name reported as Added more than once counts only once; seen keeps each scan
    // starting where the previous pump left off.
    std::set<std::wstring> added;
    std::size_t seen = 0;
    const auto collect = [&] {
        const std::vector<Change> changes = log->Changes();
        for (; seen < changes.size(); ++seen)
            if (changes[seen].action == FileWatchAction::Added)
                added.insert(changes[seen].fileName);
        // The 20000 flood files plus late/inner/early.txt make 20001 distinct names.
        return added.size() >= FloodSize + 1;
    };
    ASSERT_TRUE(PumpUntil(watcher, collect, std::chrono::seconds(60))) << added.size() << " files reported";
    // Spot-checks every 997th name, from 0 up to 19940, which is 21 names.
    for (int i = 0; i < FloodSize; i += 997)
        EXPECT_EQ(1u, added.count(L"flood-" + std::to_wstring(i)));
    EXPECT_EQ(1u, added.count(L"late/inner/early.txt"));

    // After the overflow the watch must still report new files in the root and in the folder that
    // was created during the flood.
    WriteFile(folder.Path() / "after.txt", "x");
    WriteFile(folder.Path() / "late" / "inner" / "after.txt", "x");
    ASSERT_TRUE(PumpUntil(watcher, [&] {
        return log->Contains(L"after.txt", FileWatchAction::Added) &&
               log->Contains(L"late/inner/after.txt", FileWatchAction::Added);
    }));
}
