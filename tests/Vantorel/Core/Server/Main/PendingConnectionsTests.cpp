#include "Vantorel/Core/Server/PendingConnections.h"

#include "Pal/Network/NetworkInitializer.h"
#include "Pal/Network/Socket.h"

#include "MainTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace
{
    using namespace ServerMainTests;
    using Vantorel::Core::Server::PendingConnections;
    using Clock = std::chrono::steady_clock;

    // A connected pair of loopback TCP sockets.
    struct SocketPair
    {
        SocketPair()
        {
            auto listening = Pal::Network::Socket::CreateTcp();
            listening->BindAndListenOnAnyPort("127.0.0.1");
            client = Pal::Network::Socket::CreateTcp();
            client->Connect("127.0.0.1", listening->GetLocalEndpoint().GetPort());
            server = listening->Accept(5);
        }

        std::unique_ptr<Pal::Network::Socket> client;
        std::unique_ptr<Pal::Network::Socket> server;
    };

    class PendingConnectionsTest : public ::testing::Test
    {
    protected:
        Pal::Network::NetworkInitializer network_;
    };

    // Work that holds its connection until it is released or shut down, and notes which were shut down.
    class Tracker
    {
    public:
        PendingConnections::Work Holder(const std::string& name, bool heedsShutdown = true)
        {
            return [this, name, heedsShutdown](const PendingConnections::Connection& connection) {
                std::unique_lock<std::mutex> lock(mutex_);
                ++running_;
                changed_.notify_all();
                while (!released_ && !(heedsShutdown && connection.IsOver()))
                    changed_.wait_for(lock, std::chrono::milliseconds(10));
                if (!released_)
                    shutDown_.push_back(name);
                --running_;
                changed_.notify_all();
            };
        }

        void Release()
        {
            std::lock_guard<std::mutex> lock(mutex_);
            released_ = true;
            changed_.notify_all();
        }

        bool WaitForShutDown(const std::vector<std::string>& names)
        {
            std::unique_lock<std::mutex> lock(mutex_);
            return changed_.wait_for(lock, WaitLimit, [&]() { return shutDown_ == names; });
        }

        bool WaitForRunning(int count)
        {
            std::unique_lock<std::mutex> lock(mutex_);
            return changed_.wait_for(lock, WaitLimit, [&]() { return running_ == count; });
        }

    private:
        std::mutex mutex_;
        std::condition_variable changed_;
        int running_ = 0;
        bool released_ = false;
        std::vector<std::string> shutDown_;
    };

    TEST_F(PendingConnectionsTest, BeyondTheCapsTheOldestOfTheBusiestAddressMakesRoomForTheNewcomer)
    {
        // 8 in total, 2 of them kept for addresses with nothing pending; 3 from one address.
        // Made first, so that the set's end, which waits for its tasks, comes before the tracker's.
        Tracker tracker;
        PendingConnections pending(8, 3, std::chrono::minutes(1));
        const auto start = [&](const std::string& address, const std::string& name) {
            return pending.Start(address, nullptr, tracker.Holder(name));
        };
        for (const char* name : {"a1", "a2", "a3"})
            ASSERT_TRUE(start("10.0.0.1", name));
        ASSERT_TRUE(tracker.WaitForRunning(3));

        // At its own cap, an address replaces its own oldest.
        EXPECT_TRUE(start("10.0.0.1", "a4"));
        EXPECT_TRUE(tracker.WaitForShutDown({"a1"}));
        EXPECT_TRUE(start("10.0.0.2", "b1"));
        EXPECT_TRUE(start("10.0.0.2", "b2"));
        EXPECT_TRUE(start("10.0.0.3", "c1"));
        EXPECT_EQ(6u, pending.GetCount());
        // Only the reserve is left: an address with something pending takes the busiest one's oldest...
        EXPECT_TRUE(start("10.0.0.3", "c2"));
        EXPECT_TRUE(tracker.WaitForShutDown({"a1", "a2"}));
        EXPECT_EQ(6u, pending.GetCount());
        // ... while addresses with nothing pending use the reserve.
        EXPECT_TRUE(start("10.0.0.4", "d1"));
        EXPECT_TRUE(start("10.0.0.5", "e1"));
        EXPECT_EQ(8u, pending.GetCount());
        // All taken: of the equally busy addresses, the one whose oldest waits longest gives way.
        EXPECT_TRUE(start("10.0.0.6", "f1"));
        EXPECT_TRUE(tracker.WaitForShutDown({"a1", "a2", "a3"}));
        EXPECT_EQ(8u, pending.GetCount());

        // Finished work frees its places.
        tracker.Release();
        ASSERT_TRUE(WaitUntil([&]() { return pending.GetCount() == 0; }));
        EXPECT_TRUE(pending.Start("10.0.0.1", nullptr, [](const PendingConnections::Connection&) {}));
        pending.Close();
        EXPECT_FALSE(pending.Start("10.0.0.1", nullptr, [](const PendingConnections::Connection&) {}))
            << "nothing starts after Close";
        pending.Open();
        EXPECT_TRUE(pending.Start("10.0.0.1", nullptr, [](const PendingConnections::Connection&) {}));
    }

    TEST_F(PendingConnectionsTest, AnAddressThatChurnsGivesWayButALoneNewcomerIsNeverShutDown)
    {
        Tracker tracker;
        PendingConnections pending(3, 3, std::chrono::minutes(1));
        const auto start = [&](const std::string& address, const std::string& name) {
            return pending.Start(address, nullptr, tracker.Holder(name));
        };
        ASSERT_TRUE(start("10.0.0.1", "a1"));
        ASSERT_TRUE(start("10.0.0.2", "b1"));
        ASSERT_TRUE(start("10.0.0.3", "c1"));
        ASSERT_TRUE(tracker.WaitForRunning(3));
        // Only lone newcomers wait: a fourth address is refused rather than put one of them out.
        EXPECT_FALSE(start("10.0.0.4", "d1"));

        // An address that starts again and again is the busiest even with one pending: it gives way
        // to itself...
        EXPECT_TRUE(start("10.0.0.1", "a2"));
        EXPECT_TRUE(tracker.WaitForShutDown({"a1"}));
        EXPECT_TRUE(start("10.0.0.1", "a3"));
        EXPECT_TRUE(tracker.WaitForShutDown({"a1", "a2"}));
        // ... and to a newcomer from elsewhere...
        EXPECT_TRUE(start("10.0.0.5", "e1"));
        EXPECT_TRUE(tracker.WaitForShutDown({"a1", "a2", "a3"}));
        // ... but takes no place from the lone newcomers that are left.
        EXPECT_FALSE(start("10.0.0.1", "a4"));
        EXPECT_EQ(3u, pending.GetCount());
        tracker.Release();
    }

    TEST_F(PendingConnectionsTest, ConnectionsShutDownButStillRunningBoundTheTasks)
    {
        // Made first, so that the set's end, which waits for its tasks, comes before the tracker's.
        Tracker tracker;
        PendingConnections pending(2, 2, std::chrono::minutes(1));
        // Work that does not notice its shutdown keeps its task: at most twice the total run.
        for (int connection = 0; connection < 4; ++connection)
            EXPECT_TRUE(pending.Start("10.0.0.1", nullptr, tracker.Holder("stuck", false)));
        ASSERT_TRUE(tracker.WaitForRunning(4));
        EXPECT_EQ(2u, pending.GetCount());
        EXPECT_FALSE(pending.Start("10.0.0.2", nullptr, tracker.Holder("refused")));
        tracker.Release();
        ASSERT_TRUE(tracker.WaitForRunning(0));
        EXPECT_TRUE(WaitUntil([&]() { return pending.Start("10.0.0.2", nullptr, tracker.Holder("later")); }));
    }

    TEST_F(PendingConnectionsTest, AConnectionIsShutDownAtItsDeadline)
    {
        PendingConnections pending(8, 8, std::chrono::milliseconds(300));
        SocketPair pair;
        std::promise<int> received;
        Pal::Network::Socket* server = pair.server.get();
        const auto start = Clock::now();
        ASSERT_TRUE(pending.Start("127.0.0.1", server, [&](const PendingConnections::Connection&) {
            // Blocks without a time-out of its own: only the shutdown ends it.
            char byte = 0;
            Pal::Network::NetworkError error;
            received.set_value(server->Receive(&byte, 1, &error));
        }));
        std::future<int> result = received.get_future();
        ASSERT_EQ(std::future_status::ready, result.wait_for(WaitLimit));
        EXPECT_LE(result.get(), 0);
        EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(250));
        ASSERT_TRUE(WaitUntil([&]() { return pending.GetCount() == 0; }));
    }

    TEST_F(PendingConnectionsTest, CloseShutsEveryConnectionDownCancelsTheRestAndWaits)
    {
        PendingConnections pending(8, 8, std::chrono::hours(1));
        SocketPair pair;
        Pal::Network::Socket* server = pair.server.get();
        std::atomic<int> ended{0};
        ASSERT_TRUE(pending.Start("127.0.0.1", server, [&](const PendingConnections::Connection&) {
            char byte = 0;
            Pal::Network::NetworkError error;
            server->Receive(&byte, 1, &error);
            ++ended;
        }));
        Tracker tracker;
        ASSERT_TRUE(pending.Start("127.0.0.2", nullptr, tracker.Holder("held")));
        ASSERT_TRUE(tracker.WaitForRunning(1));

        const auto start = Clock::now();
        pending.Close();
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
        EXPECT_EQ(1, ended.load());
        EXPECT_EQ(0u, pending.GetCount());
    }
}
