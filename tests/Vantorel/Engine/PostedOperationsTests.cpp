/*
 * Tests ClientStrand, which runs the tasks posted to it one at a time in posting order on a shared
 * Pal::TaskService, and the engine clients whose operations are posted to that service. The strand
 * tests count overlapping tasks, block one strand while another runs, and stop or destroy the
 * service to check refusal and broken promises. The client tests check that failures reach the
 * caller with their type and text, that a stopped service refuses posted work at once, and that
 * posted work runs in order and keeps its client alive. A final test checks that a remote client
 * that never connected refuses its operations.
 */
#include "Vantorel/Engine/Client.h"
#include "Vantorel/Engine/ClientStrand.h"

#include "Pal/TaskService/TaskService.h"
#include "Vantorel/Core/Types/Exceptions/UserException.h"

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace
{
    using namespace EngineTests;
    using Vantorel::Engine::ClientStrand;
    using Vantorel::Engine::LocalEngineClient;
    using Vantorel::Engine::RemoteEngineClient;
    using Vantorel::Core::Common::Channel::ChannelType;

    // Every wait of these tests: only a stuck strand ever reaches it.
    constexpr std::chrono::seconds WaitLimit(20);

    // Eight workers by default; tests that need a busy pool pass 2 or 1.
    std::shared_ptr<Pal::TaskService> MakeService(std::int32_t workers = 8)
    {
        return std::make_shared<Pal::TaskService>(workers, "VantorelEngine");
    }

    TEST(ClientStrandTest, TasksOfOneStrandRunOneAtATimeInPostingOrder)
    {
        const auto service = MakeService();
        ClientStrand strand(service);
        // running counts the tasks now in progress; mostAtOnce keeps the highest count seen.
        std::atomic<int> running{0};
        std::atomic<int> mostAtOnce{0};
        std::mutex orderMutex;
        std::vector<int> order;

        std::vector<std::future<void>> futures;
        for (int index = 0; index < 64; ++index)
        {
            futures.push_back(strand.Post([&, index]() {
                const int now = ++running;
                int seen = mostAtOnce.load();
                // Raises the peak to now unless it is already as high; on failure
                // compare_exchange_weak reloads seen and the loop tries again.
                while (now > seen && !mostAtOnce.compare_exchange_weak(seen, now))
                {
                }
                // Widens the window in which an overlapping task would raise the count.
                std::this_thread::yield();
                {
                    const std::lock_guard<std::mutex> lock(orderMutex);
                    order.push_back(index);
                }
                --running;
            }));
        }
        for (auto& future : futures)
            ASSERT_EQ(std::future_status::ready, future.wait_for(WaitLimit));

        // A peak of 1: no two tasks of the strand overlapped.
        EXPECT_EQ(1, mostAtOnce.load());
        ASSERT_EQ(64u, order.size());
        // Finished in the order they were posted, 0 to 63.
        for (int index = 0; index < 64; ++index)
            EXPECT_EQ(index, order[static_cast<std::size_t>(index)]);
    }

    TEST(ClientStrandTest, TasksOfDifferentStrandsRunSideBySide)
    {
        const auto service = MakeService();
        ClientStrand first(service);
        ClientStrand second(service);
        std::promise<void> secondRan;
        std::shared_future<void> secondRanFuture = secondRan.get_future().share();

        // The first task can only finish once a task of the other strand has run beside it.
        auto waiting = first.Post([secondRanFuture]() { return secondRanFuture.wait_for(WaitLimit); });
        auto signalling = second.Post([&secondRan]() { secondRan.set_value(); });

        ASSERT_EQ(std::future_status::ready, waiting.wait_for(WaitLimit));
        // ready means the second strand's task ran while the first was still waiting; a timeout
        // would show it was held back.
        EXPECT_EQ(std::future_status::ready, waiting.get());
        signalling.get();
    }

    TEST(ClientStrandTest, ALongTaskOfOneStrandHoldsUpNoneOfAThousandOthers)
    {
        // Among a thousand strands that shared a fixed pool of queues (as Asio's io_context::strand
        // does, 193 of them), some would share the first one's queue and wait behind its task.
        const auto service = MakeService(2);
        ClientStrand holding(service);
        std::promise<void> othersRan;
        std::shared_future<void> othersRanFuture = othersRan.get_future().share();
        auto held = holding.Post([othersRanFuture]() { return othersRanFuture.wait_for(WaitLimit); });

        std::vector<std::unique_ptr<ClientStrand>> others;
        std::vector<std::future<void>> ran;
        for (int index = 0; index < 1000; ++index)
        {
            others.push_back(std::make_unique<ClientStrand>(service));
            // Empty tasks, one per strand, each on its own new strand.
            ran.push_back(others.back()->Post([]() {}));
        }
        for (std::future<void>& future : ran)
            ASSERT_EQ(std::future_status::ready, future.wait_for(WaitLimit));
        // Releases the held task only after every other strand has run.
        othersRan.set_value();
        ASSERT_EQ(std::future_status::ready, held.wait_for(WaitLimit));
        EXPECT_EQ(std::future_status::ready, held.get());
    }

    TEST(ClientStrandTest, PostingFromInsideATaskOfTheSameStrandOnlyQueues)
    {
        const auto service = MakeService();
        ClientStrand strand(service);
        // The outer task returns its observation and the inner task's future together.
        auto outer = strand.Post([&strand]() {
            // Shared: the inner task runs after this one has returned.
            const auto innerRan = std::make_shared<std::atomic<bool>>(false);
            auto inner = strand.Post([innerRan]() { *innerRan = true; });
            // The inner task waits for this one to end.
            const bool ranInside = *innerRan;
            return std::make_pair(ranInside, std::move(inner));
        });
        ASSERT_EQ(std::future_status::ready, outer.wait_for(WaitLimit));
        auto result = outer.get();
        // false: the inner task had not run while the outer one was still running.
        EXPECT_FALSE(result.first);
        // The inner task runs once the outer one has returned.
        EXPECT_EQ(std::future_status::ready, result.second.wait_for(WaitLimit));
    }

    TEST(ClientStrandTest, AStoppedOrDestroyedServiceRefusesBeforeQueueing)
    {
        auto service = MakeService(1);
        ClientStrand strand(service);
        bool ran = false;

        // After Stop, Post throws at once instead of queuing.
        service->Stop();
        EXPECT_EQ("Service stopped", FailureText([&] { strand.Post([&ran]() { ran = true; }); }));

        service.reset();
        // With the service destroyed the strand refuses with the same text, and neither task ran.
        EXPECT_EQ("Service stopped", FailureText([&] { strand.Post([&ran]() { ran = true; }); }));
        EXPECT_FALSE(ran);
    }

    TEST(ClientStrandTest, TasksStillQueuedWhenTheServiceGoesReportABrokenPromise)
    {
        auto service = MakeService(1);
        ClientStrand strand(service);
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        std::promise<void> started;

        // Signals that it has started, then keeps the only worker busy until it is released.
        auto running = strand.Post([&started, released]() {
            started.set_value();
            released.wait();
        });
        bool queuedRan = false;
        // Queued behind the running task on the single worker.
        auto queued = strand.Post([&queuedRan]() { queuedRan = true; });
        ASSERT_EQ(std::future_status::ready, started.get_future().wait_for(WaitLimit));

        // The service stops while the first task still runs: the second is never started.
        service->Stop();
        release.set_value();
        // The service is dropped with the second task still unstarted, so its promise is destroyed
        // without a value.
        service.reset();

        // The task that was already running completes normally.
        EXPECT_NO_THROW(running.get());
        try
        {
            queued.get();
            ADD_FAILURE() << "the queued task ran";
        }
        catch (const std::future_error& e)
        {
            // The queued task's future reports broken_promise instead of a result.
            EXPECT_EQ(std::future_errc::broken_promise, e.code());
        }
        EXPECT_FALSE(queuedRan);
    }

    class PostedClientTest : public ::testing::Test
    {
    protected:
        TemporaryHome home;
        // Eight workers, shared by the clients each test creates.
        std::shared_ptr<Pal::TaskService> service = MakeService();
    };

    TEST_F(PostedClientTest, FailuresReachTheCallerWithTheirTypeAndText)
    {
        auto client = std::make_shared<LocalEngineClient>(service, Pal::Guid::NewGuid());

        // Through the future of the Async form, and rethrown by the blocking form.
        auto listing = client->ListFileOrDirectoryAsync(L"Home", L"missing", 3);
        EXPECT_THROW(listing.get(), Pal::RuntimeException);
        EXPECT_EQ("Mount point name must correspond to an existing local mount point.",
                  FailureText([&] { client->CreateDirectory(L"Nowhere", L"x"); }));
        try
        {
            // A path that is the empty string is refused as a UserException.
            client->RemoveFilesOrDirectories(L"Home", {L""});
            ADD_FAILURE() << "an empty path was accepted";
        }
        catch (const Vantorel::Core::Types::Exceptions::UserException& e)
        {
            // Only the numeric code is compared, not the message text.
            EXPECT_EQ(9, static_cast<std::int32_t>(e.GetCode()));
        }
    }

    TEST_F(PostedClientTest, AStoppedServiceRefusesEveryPostedOperationAtOnce)
    {
        auto client = std::make_shared<LocalEngineClient>(service, Pal::Guid::NewGuid());
        // Stopped before any call is made.
        service->Stop();

        const std::vector<std::function<void()>> operations{
            [&] { client->GetMountPointsAsync(); },
            [&] { client->GetOverallStatus(); },
            [&] { client->ListFileOrDirectory(L"Home", L"", 3); },
            [&] { client->CreateDirectoryAsync(L"Home", L"never"); },
            [&] { client->ConnectAsync("host", "user", "password", std::nullopt, {}); },
            [&] { client->Disconnect(); },
        };
        // Blocking and Async forms alike throw at the call, instead of handing back a failed
        // future.
        for (const auto& operation : operations)
            EXPECT_EQ("Service stopped", FailureText(operation));
        // The refused CreateDirectoryAsync never ran.
        EXPECT_FALSE(std::filesystem::exists(home.Path() / "never"));
        // What runs on the caller's thread is not affected.
        EXPECT_EQ(0u, client->GetTransferCount());
        EXPECT_FALSE(client->IsDisconnected());
    }

    TEST_F(PostedClientTest, AnOperationLetGoOfStillRuns)
    {
        auto client = std::make_shared<LocalEngineClient>(service, Pal::Guid::NewGuid());
        // The returned future is dropped at once; the task still runs.
        client->CreateDirectoryAsync(L"Home", L"made");
        // Posted after it on the same client, so it finds the folder.
        const auto listing = client->ListFileOrDirectory(L"Home", L"", 2);
        ASSERT_EQ(1u, listing.size());
        // The listing holds exactly the one folder made by the earlier call.
        EXPECT_EQ(L"made", listing.front().GetRelativePath());
    }

    TEST_F(PostedClientTest, PostedOperationsKeepTheirClientAlive)
    {
        auto client = std::make_shared<LocalEngineClient>(service, Pal::Guid::NewGuid());
        // Observes the client's lifetime without keeping it alive.
        const std::weak_ptr<LocalEngineClient> watch = client;
        auto future = client->GetMountPointsAsync();
        // The caller's reference is gone; only the posted task still holds the client.
        client.reset();
        // The task still ran and produced a result.
        EXPECT_FALSE(future.get().empty());
        // The task's references go with it, on a worker; by then the result is ready.
        service.reset();
        // With the task finished and the service gone, no reference to the client remains.
        EXPECT_TRUE(watch.expired());
    }

    TEST_F(PostedClientTest, ARemoteClientNeverConnectedRefusesItsStatusAndFileSystemOperations)
    {
        auto client = std::make_shared<RemoteEngineClient>(service, Pal::Guid::NewGuid(), false, ChannelType::Udt,
                                                           std::nullopt, std::nullopt, std::nullopt);
        // Every operation below fails with this text.
        const std::string closed = "Attempted to reconnect a closed control channel.";
        const std::vector<std::function<void()>> operations{
            [&] { client->GetOverallStatus(); },
            [&] { client->GetMountPoints(); },
            [&] { client->GetActualMountPoints(); },
            [&] { client->ListFileOrDirectory(L"Data", L"docs", 3); },
            [&] { client->ListActualFileOrDirectory(L"/", L"", 3); },
            [&] { client->CreateDirectory(L"Data", L"new"); },
            [&] { client->RemoveFilesOrDirectories(L"Data", {L"old"}); },
            [&] { client->RenameFileOrDirectory(L"Data", L"a", L"b"); },
            [&] { client->GetCapacity(L"Data"); },
            [&] { client->GetActualCapacity(L"/"); },
            [&] { client->ResolveFileDifference(L"/tmp", {L"a"}, L"Data", L""); },
        };
        // Status, listing, change and capacity operations all fail with the same text.
        for (const auto& operation : operations)
            EXPECT_EQ(closed, FailureText(operation));
        EXPECT_TRUE(client->IsDisconnected());
        // Counted as disconnected, but not as having lost its control channel.
        EXPECT_FALSE(client->IsControlChannelLost());
        // Disconnecting a client that never connected does nothing.
        EXPECT_NO_THROW(client->Disconnect());
    }
}
