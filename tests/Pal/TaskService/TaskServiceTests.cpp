#include "Pal/Logging/Logging.h"
#include "Pal/RuntimeException.h"
#include "Pal/TaskService/TaskService.h"
#include "support/ExceptionText.h"

#include <gtest/gtest.h>

#include <boost/asio/strand.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using TestSupport::MessageOf;

namespace
{
    // Generous bound so that a broken service fails the test instead of hanging it.
    constexpr auto Patience = std::chrono::seconds(30);

    template <typename T>
    bool Ready(std::future<T>& future)
    {
        return future.wait_for(Patience) == std::future_status::ready;
    }

    bool IsBrokenPromise(std::future<void>& future)
    {
        try
        {
            future.get();
        }
        catch (const std::future_error& e)
        {
            return e.code() == std::future_errc::broken_promise;
        }
        return false;
    }


    // Holds jobs until the test lets them go.
    class Gate
    {
    public:
        void Open() { opened_.set_value(); }
        void Wait() const { opened_future_.wait_for(Patience); }

    private:
        std::promise<void> opened_;
        std::shared_future<void> opened_future_ = opened_.get_future().share();
    };

    // Collects the log lines written while it lives.
    class LogCapture
    {
    public:
        LogCapture() : previousLevel_(Pal::Logging::GlobalLevel())
        {
            Pal::Logging::SetGlobalLevel(Pal::Logging::Info);
            Pal::Logging::SetLogCallback(&LogCapture::Receive, this);
        }
        ~LogCapture()
        {
            Pal::Logging::SetLogCallback(nullptr, nullptr);
            Pal::Logging::SetGlobalLevel(previousLevel_);
        }

        std::vector<std::pair<std::int32_t, std::string>> Lines()
        {
            std::lock_guard<std::mutex> lock(mutex_);
            return lines_;
        }

    private:
        static void Receive(std::int32_t level, void* context, const char* text)
        {
            auto* self = static_cast<LogCapture*>(context);
            std::lock_guard<std::mutex> lock(self->mutex_);
            self->lines_.emplace_back(level, text);
        }

        Pal::Logging::LogLevel previousLevel_;
        std::mutex mutex_;
        std::vector<std::pair<std::int32_t, std::string>> lines_;
    };
}

TEST(TaskService, OneWorkerRunsJobsInPostingOrder)
{
    Pal::TaskService service(1, "MainModel");
    std::vector<int> order;
    std::vector<std::future<void>> futures;
    for (int job = 0; job < 50; ++job)
        futures.push_back(service.Enqueue([&order, job] { order.push_back(job); }));
    service.Post([&order] { order.push_back(50); });
    std::future<int> last = service.Enqueue([&order] { return static_cast<int>(order.size()); });
    ASSERT_TRUE(Ready(last));
    EXPECT_EQ(last.get(), 51);
    for (int job = 0; job <= 50; ++job)
        EXPECT_EQ(order[static_cast<std::size_t>(job)], job);
}

TEST(TaskService, EnqueueReturnsTheJobsResultOrException)
{
    // One worker, so that the job queued last shows when the worker has let go of the ones before:
    // the exception is then released on this thread. (The library counts references to an
    // exception out of the thread checker's sight, so a release on the worker reads as a race.)
    Pal::TaskService service(1, "VantorelEngine");
    std::future<std::string> text = service.Enqueue([] { return std::string("done"); });
    auto moveOnly = std::make_unique<int>(7);
    std::future<int> owned = service.Enqueue([value = std::move(moveOnly)] { return *value; });
    std::future<int> failed = service.Enqueue([]() -> int { throw std::runtime_error("job failed"); });
    std::future<void> behind = service.Enqueue([] {});

    ASSERT_TRUE(Ready(text));
    EXPECT_EQ(text.get(), "done");
    ASSERT_TRUE(Ready(owned));
    EXPECT_EQ(owned.get(), 7);
    ASSERT_TRUE(Ready(failed));
    ASSERT_TRUE(Ready(behind));
    try
    {
        failed.get();
        FAIL() << "no exception";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "job failed");
    }

    // The service runs on.
    std::future<int> after = service.Enqueue([] { return 1; });
    ASSERT_TRUE(Ready(after));
    EXPECT_EQ(after.get(), 1);
    EXPECT_FALSE(service.IsStopped());
}

TEST(TaskService, AThrowingPostJobIsLoggedAndTheWorkerRunsOn)
{
    LogCapture log;
    Pal::TaskService service(1, "MainModel");
    service.Post([] { throw std::runtime_error("background action failed"); });
    service.Post([] { throw 42; });
    std::future<int> next = service.Enqueue([] { return 5; });
    ASSERT_TRUE(Ready(next));
    EXPECT_EQ(next.get(), 5);

    const auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].first, Pal::Logging::Info);
    EXPECT_NE(lines[0].second.find("MainModel"), std::string::npos);
    EXPECT_NE(lines[0].second.find("background action failed"), std::string::npos);
    EXPECT_EQ(lines[1].first, Pal::Logging::Info);
}

TEST(TaskService, AfterStopNothingIsAcceptedAndQueuedJobsNeverRun)
{
    auto service = std::make_unique<Pal::TaskService>(1, "MainModel");
    Gate gate;
    std::promise<void> started;
    service->Post([&] {
        started.set_value();
        gate.Wait();
    });
    std::atomic<bool> queuedRan{false};
    std::future<void> queued = service->Enqueue([&queuedRan] { queuedRan = true; });
    started.get_future().wait();

    service->Stop();
    EXPECT_TRUE(service->IsStopped());
    service->Stop();
    EXPECT_EQ(MessageOf([&] { service->Enqueue([] { return 1; }); }), "Service stopped: MainModel");
    EXPECT_EQ(MessageOf([&] { service->Post([] {}); }), "Service stopped: MainModel");
    EXPECT_EQ(MessageOf([&] { service->ThrowIfStopped(); }), "Service stopped: MainModel");

    gate.Open();
    service.reset();
    EXPECT_FALSE(queuedRan);
    EXPECT_TRUE(IsBrokenPromise(queued));
}

TEST(TaskService, DestructionWaitsForTheJobInHandAndBreaksQueuedPromises)
{
    auto service = std::make_unique<Pal::TaskService>(1, "RpcRequestProcessor");
    Gate gate;
    std::promise<void> started;
    std::atomic<bool> finished{false};
    service->Post([&] {
        started.set_value();
        gate.Wait();
        finished = true;
    });
    std::future<void> queued = service->Enqueue([] {});
    started.get_future().wait();

    // Stopped first, so the queued job cannot slip in once the gate opens; then destroyed on
    // another thread while the job in hand is still held by the gate.
    service->Stop();
    std::atomic<bool> finishedWhenDestroyed{false};
    std::thread destroyer([&] {
        service.reset();
        finishedWhenDestroyed = finished.load();
    });
    gate.Open();
    destroyer.join();
    EXPECT_TRUE(finishedWhenDestroyed);
    EXPECT_TRUE(IsBrokenPromise(queued));
}

TEST(TaskService, JoinWaitsForTheJobInHandAndReleasesWhatItHeld)
{
    // An owner that joins before letting go knows that no job of the service still holds its
    // state, so the state is destroyed on the owner's thread and not on the worker's.
    Pal::TaskService service(1, "NetworkSegmentIO_2");
    auto held = std::make_shared<int>(7);
    const std::weak_ptr<int> watch = held;
    Gate gate;
    std::promise<void> started;
    service.Post([&started, &gate, held = std::move(held)] {
        started.set_value();
        gate.Wait();
    });
    std::atomic<bool> ran{false};
    std::future<void> queued = service.Enqueue([&ran] { ran = true; });
    started.get_future().wait();
    // The job in hand ends only once the join has stopped the service, so the queued job is never
    // taken, whichever thread gets where first.
    std::thread opener([&gate, &service] {
        const auto giveUp = std::chrono::steady_clock::now() + Patience;
        while (!service.IsStopped() && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        gate.Open();
    });
    service.Join();
    EXPECT_TRUE(watch.expired());
    opener.join();

    EXPECT_FALSE(ran);
    EXPECT_TRUE(service.IsStopped());
    EXPECT_THROW(service.Post([] {}), Pal::RuntimeException);
    // Joining again, and destroying after a join, do not wait for anything.
    service.Join();
}

TEST(TaskService, IdleServiceIsDestroyedPromptly)
{
    for (const std::int32_t count : {1, 8})
    {
        auto service = std::make_unique<Pal::TaskService>(count, "VantorelEngine");
        EXPECT_EQ(service->GetName(), "VantorelEngine");
        service.reset();
    }
}

TEST(TaskService, ServiceDestroyedByItsOwnWorkerDoesNotTerminate)
{
    auto service = std::make_unique<Pal::TaskService>(1, "NetworkSegmentIO_1");
    Gate gate;
    // The last owner of the service is released on its own worker.
    service->Post([&] {
        gate.Wait();
        service.reset();
    });
    std::future<void> queued = service->Enqueue([] {});
    gate.Open();
    // The queued job's promise is broken once the worker has left the io_context and released it.
    ASSERT_TRUE(Ready(queued));
    EXPECT_TRUE(IsBrokenPromise(queued));
    EXPECT_EQ(service, nullptr);
}

TEST(TaskService, ServiceDestroyedByOneOfSeveralWorkersJoinsTheOthers)
{
    auto service = std::make_unique<Pal::TaskService>(4, "VantorelEngine");
    Gate release;
    std::atomic<int> othersFinished{0};
    std::promise<void> othersStarted;
    std::atomic<int> startedCount{0};
    for (int job = 0; job < 3; ++job)
    {
        service->Post([&] {
            if (++startedCount == 3)
                othersStarted.set_value();
            release.Wait();
            ++othersFinished;
        });
    }
    othersStarted.get_future().wait();
    std::promise<int> finishedSeen;
    service->Post([&] {
        release.Open();
        service.reset();
        finishedSeen.set_value(othersFinished.load());
    });
    std::future<int> seen = finishedSeen.get_future();
    ASSERT_TRUE(Ready(seen));
    EXPECT_EQ(seen.get(), 3);
}

TEST(TaskService, WorkersRunJobsAtTheSameTime)
{
    constexpr int workers = 4;
    Pal::TaskService service(workers, "VantorelEngine");
    std::mutex mutex;
    std::condition_variable changed;
    int arrived = 0;
    std::vector<std::future<bool>> futures;
    for (int job = 0; job < workers; ++job)
    {
        // Each job waits until all of them are running, which only several workers allow.
        futures.push_back(service.Enqueue([&] {
            std::unique_lock<std::mutex> lock(mutex);
            ++arrived;
            changed.notify_all();
            return changed.wait_for(lock, Patience, [&] { return arrived == workers; });
        }));
    }
    for (auto& future : futures)
    {
        ASSERT_TRUE(Ready(future));
        EXPECT_TRUE(future.get());
    }
}

TEST(TaskService, StrandsOverTheIoServiceKeepOrder)
{
    Pal::TaskService service(8, "VantorelEngine");
    auto strand = boost::asio::make_strand(service.GetIoService());
    std::vector<int> order;
    std::promise<void> done;
    for (int job = 0; job < 100; ++job)
        boost::asio::post(strand, [&order, job] { order.push_back(job); });
    boost::asio::post(strand, [&done] { done.set_value(); });
    std::future<void> finished = done.get_future();
    ASSERT_TRUE(Ready(finished));
    ASSERT_EQ(order.size(), 100u);
    for (int job = 0; job < 100; ++job)
        EXPECT_EQ(order[static_cast<std::size_t>(job)], job);
}

TEST(TaskService, RefusesNoWorkersAndEmptyJobs)
{
    EXPECT_EQ(MessageOf([] { Pal::TaskService service(0, "None"); }),
              "Object is not expected to be less than or equal to zero: count");
    Pal::TaskService service(1, "MainModel");
    EXPECT_EQ(MessageOf([&] { service.Post(std::function<void()>()); }), "Null pointer: job");
}
