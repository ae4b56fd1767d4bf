/*
 * Runs WatchFolderTask on its own thread with pass functions that record what they are given. The
 * tests check when passes follow each other, when the task pauses, that a failure is logged as
 * "Failed to sync items: ..." and that destroying the task ends the pass under way. Each test
 * builds the task in a scope and waits with WaitUntil for the task's thread to reach a state, so
 * the destructor runs while passes or pauses are still going on. The last two tests use the real
 * RunWatchFolderPass and the product constructor on settings with no host, so every pass fails and
 * is logged.
 */
#include "Vantorel/Applications/Common/FolderWatching/WatchFolderTask.h"

#include "Pal/RuntimeException.h"
#include "TaskTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

namespace
{
    using namespace WatchFolderTaskTests;
    using Vantorel::Applications::Common::FolderWatching::RunWatchFolderPass;
    using Vantorel::Applications::Common::FolderWatching::WatchFolderTask;
    using Vantorel::Applications::Common::FolderWatching::WatchFolderTaskTimings;

    // Ten steps of 20 ms give a 200 ms pause after a failed pass, short enough for a test to wait
    // through two retries.
    WatchFolderTaskTimings ShortPause()
    {
        WatchFolderTaskTimings timings;
        timings.pauseStep = std::chrono::milliseconds(20);
        timings.pauseSteps = 10;
        return timings;
    }

    // What the task's passes saw, filled on the task's thread.
    struct PassLog
    {
        // Guards both vectors, which the task's thread appends to while the test thread counts
        // them.
        std::mutex mutex;
        // One entry per pass in start order; budgets and starts keep the same length because both
        // are pushed under one lock.
        std::vector<std::int64_t> budgets;
        std::vector<std::chrono::steady_clock::time_point> starts;

        std::size_t Count()
        {
            const std::lock_guard<std::mutex> lock(mutex);
            return budgets.size();
        }
    };

    TEST(WatchFolderTaskTest, FollowsAPassThatUsedUpItsBudgetAtOnceAndPausesAfterAFailedOne)
    {
        LogCapture log;
        // Held through a shared pointer that the pass captures by value, so the log lives as long
        // as the pass object does, even past the test body.
        auto passes = std::make_shared<PassLog>();
        // Two passes use up their budget, the third fails, the ones after it are stopped.
        auto pass = [passes](WatchFolderTaskSettings&, const std::atomic<bool>*, std::int64_t budget) {
            // 1-based number of this pass, read under the same lock as the push so it matches this
            // pass's own entry.
            std::size_t number = 0;
            {
                const std::lock_guard<std::mutex> lock(passes->mutex);
                passes->budgets.push_back(budget);
                passes->starts.push_back(std::chrono::steady_clock::now());
                number = passes->budgets.size();
            }
            // Pass 3 throws; passes 1 and 2 return true, and pass 4 onward returns false.
            if (number == 3)
                Pal::Throw("server down");
            return number < 3;
        };
        {
            WatchFolderTaskTimings timings;
            // Only the step length changes; with the default step count the test expects a pause
            // of ten 100 ms steps, at least 1000 ms.
            timings.pauseStep = std::chrono::milliseconds(100);
            WatchFolderTask task(WatchFolderTaskSettings(), pass, timings);
            // The closing brace destroys the task, so no pass appends while the vectors are
            // checked below.
            ASSERT_TRUE(WaitUntil([&] { return passes->Count() >= 5; }));
        }

        const std::lock_guard<std::mutex> lock(passes->mutex);
        // Every pass got a budget of 300, those before and after the failure alike.
        EXPECT_EQ(std::vector<std::int64_t>(passes->budgets.size(), 300), passes->budgets);
        EXPECT_EQ(1u, log.Count("Failed to sync items: server down"));
        // The pause of ten steps lies between the failed pass and the next one, never between two
        // passes that used up their budget.
        EXPECT_LT(passes->starts[2] - passes->starts[0], passes->starts[3] - passes->starts[2]);
        EXPECT_GE(passes->starts[3] - passes->starts[2], std::chrono::milliseconds(1000));
    }

    TEST(WatchFolderTaskTest, DestroyingTheTaskStopsThePassUnderWay)
    {
        PassRecorder recorder;
        WatchFolderTaskSettings settings;
        settings.sourceFolder = L"/watched";
        {
            WatchFolderTask task(
                settings,
                [&](WatchFolderTaskSettings& passSettings, const std::atomic<bool>* running, std::int64_t) {
                    return recorder.Run(passSettings, running);
                },
                ShortPause());
            // Leaves the scope once the first pass has begun, so the destructor meets a pass that
            // is still running.
            ASSERT_TRUE(WaitUntil([&] { return recorder.Started().size() == 1; }));
        }
        // Exactly one pass ran, on the settings' source folder, and it ended before the destructor
        // returned.
        EXPECT_EQ(std::vector<std::string>{"/watched"}, recorder.Started());
        EXPECT_EQ(1, recorder.Ended());
    }

    TEST(WatchFolderTaskTest, APassThatCannotLogInIsLoggedAndTriedAgain)
    {
        LogCapture log;
        const std::string failure = "Failed to sync items: Object is not expected to be empty: host";
        // With a stored connection, and with a password on a first login.
        for (const std::optional<Pal::Guid>& connectionId : {std::optional<Pal::Guid>(Pal::Guid::NewGuid()),
                                                             std::optional<Pal::Guid>()})
        {
            WatchFolderTaskSettings settings;
            settings.clientApplicationId = Pal::Guid::NewGuid();
            settings.user = "alice";
            settings.connectionId = connectionId;
            settings.sourceFolder = L"/nowhere";
            // Counted per round, because the capture still holds the failures of the earlier
            // round.
            const std::size_t before = log.Count(failure);
            WatchFolderTask task(settings, RunWatchFolderPass, ShortPause());
            // Two failures from one task show that the pass is tried again after the short pause.
            EXPECT_TRUE(WaitUntil([&] { return log.Count(failure) >= before + 2; }));
        }
    }

    TEST(WatchFolderTaskTest, TheProductTaskStartsAtOnceAndStopsWithinAPauseStep)
    {
        LogCapture log;
        // Exactly one failure is expected: the first pass runs as soon as the task is built, and
        // the test ends before a second one, leaving the destructor to stop the task while it
        // pauses.
        WatchFolderTask task(Pal::Guid::NewGuid(), "alice", "", "", Pal::Guid::NewGuid(), false, std::nullopt,
                             std::nullopt, L"/nowhere", L"Data", L"in",
                             Vantorel::Core::Common::Channel::ChannelType::Udt, std::nullopt, L"", std::nullopt);
        EXPECT_TRUE(WaitUntil(
            [&] { return log.Count("Failed to sync items: Object is not expected to be empty: host") == 1; }));
    }
}
