#include "Vantorel/Applications/TolvanrixGui/ViewModels/QObjectThreadingHelper.h"

#include "Pal/RuntimeException.h"
#include "Vantorel/Applications/TolvanrixGui/GuiTestSupport.h"

#include <QAbstractEventDispatcher>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using Vantorel::Applications::TolvanrixGui::ViewModels::QObjectThreadingHelper;

namespace
{
    enum class Variant
    {
        Const,
        NonConst
    };

    void Deliver(QObjectThreadingHelper& helper, Variant variant, std::function<void()> toRun, const std::string& name)
    {
        if (variant == Variant::Const)
            helper.InvokeNoThrowConst(toRun, name);
        else
            helper.InvokeNoThrow(toRun, name);
    }

    // Delivers from a worker thread while the GUI thread runs its event loop; returns whether the
    // work item had started by the time the delivery returned to the worker.
    bool DeliverFromWorker(QObjectThreadingHelper& helper, Variant variant, std::function<void()> toRun,
                           const std::string& name)
    {
        std::atomic<bool> returned{false};
        std::atomic<bool> startedBeforeReturn{false};
        std::atomic<bool> started{false};
        std::thread worker([&] {
            Deliver(
                helper, variant,
                [&] {
                    started = true;
                    toRun();
                },
                name);
            startedBeforeReturn = started.load();
            returned = true;
        });
        const bool finished = GuiTests::ProcessEventsUntil([&] { return returned.load(); });
        worker.join();
        EXPECT_TRUE(finished);
        return startedBeforeReturn;
    }

    class QObjectThreadingHelperTests : public testing::TestWithParam<Variant>
    {
    };

    INSTANTIATE_TEST_SUITE_P(BothDeliveries, QObjectThreadingHelperTests,
                             testing::Values(Variant::Const, Variant::NonConst));
}

TEST_P(QObjectThreadingHelperTests, OnTheGuiThreadTheWorkItemRunsInsideTheCall)
{
    QObjectThreadingHelper helper;
    bool ran = false;
    Deliver(helper, GetParam(), [&] { ran = true; }, "Test::Direct");
    EXPECT_TRUE(ran);
}

TEST_P(QObjectThreadingHelperTests, FromAWorkerTheWorkItemRunsOnTheGuiThreadAndTheWorkerWaitsForIt)
{
    QObjectThreadingHelper helper;
    QThread* ranOn = nullptr;
    const bool ranBeforeReturn =
        DeliverFromWorker(helper, GetParam(), [&] { ranOn = QThread::currentThread(); }, "Test::FromWorker");
    EXPECT_TRUE(ranBeforeReturn);
    EXPECT_EQ(QCoreApplication::instance()->thread(), ranOn);
}

TEST_P(QObjectThreadingHelperTests, AThrowingWorkItemIsLoggedAndDoesNotReachTheCaller)
{
    GuiTests::LogCapture log;
    QObjectThreadingHelper helper;

    EXPECT_NO_THROW(Deliver(
        helper, GetParam(), [] { Pal::Throw("No session view model available"); },
        "MainViewModel::NotifyNewActiveSession"));
    EXPECT_TRUE(DeliverFromWorker(
        helper, GetParam(), [] { throw std::runtime_error("from the worker"); }, "MainViewModel::DoneStatusPolling"));

    EXPECT_TRUE(log.Contains(Pal::Logging::Info,
                             "Failure invoking MainViewModel::NotifyNewActiveSession,No session view model available"));
    // The throwing work item ends the item only: the delivery returns normally to the worker.
    EXPECT_EQ(1u, log.TextsStartingWith("Failure invoking MainViewModel::DoneStatusPolling,").size());
}

TEST_P(QObjectThreadingHelperTests, AnEmptyWorkItemCountsAsAFailure)
{
    GuiTests::LogCapture log;
    QObjectThreadingHelper helper;
    EXPECT_NO_THROW(Deliver(helper, GetParam(), std::function<void()>(), "Test::Empty"));
    EXPECT_EQ(1u, log.TextsStartingWith("Failure invoking Test::Empty,").size());
}

TEST_P(QObjectThreadingHelperTests, OnceBlockedNothingRunsAndAWorkerDoesNotWait)
{
    QObjectThreadingHelper blocked;
    QObjectThreadingHelper open;
    blocked.Block();

    std::atomic<int> runs{0};
    Deliver(blocked, GetParam(), [&] { ++runs; }, "Test::BlockedOnGuiThread");

    // The GUI thread runs no event loop here: a worker that waited for it would never come back.
    auto worker = std::async(std::launch::async,
                             [&] { Deliver(blocked, GetParam(), [&] { ++runs; }, "Test::BlockedOnWorker"); });
    const bool returnedWithoutTheGuiThread = worker.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    if (!returnedWithoutTheGuiThread)
        GuiTests::ProcessEventsUntil([&] { return worker.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    EXPECT_TRUE(returnedWithoutTheGuiThread);
    QCoreApplication::processEvents();
    EXPECT_EQ(0, runs.load());

    // Blocking one threading object leaves another open.
    EXPECT_TRUE(DeliverFromWorker(open, GetParam(), [&] { ++runs; }, "Test::Open"));
    EXPECT_EQ(1, runs.load());
}

TEST(QObjectThreadingHelperQueueTests, AWorkItemQueuedBeforeTheBlockIsDroppedWhenItArrives)
{
    QObjectThreadingHelper helper;
    std::atomic<bool> ran{false};
    std::atomic<bool> returned{false};
    // Queue a delivery, then block before the GUI thread gets to it: the waiting worker is released
    // without the work item running.
    std::thread worker([&] {
        helper.InvokeNoThrowConst([&] { ran = true; }, "Test::Queued");
        returned = true;
    });
    // The delivery is queued once the event for the helper is posted; wait for it without running it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!QCoreApplication::instance()->thread()->eventDispatcher()->hasPendingEvents() &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    helper.Block();
    EXPECT_TRUE(GuiTests::ProcessEventsUntil([&] { return returned.load(); }));
    worker.join();
    EXPECT_FALSE(ran.load());
}
