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

    // Work that holds its connection until it is released, the deadline passes or the set closes.
    class Gate
    {
    public:
        PendingConnections::Work Holder()
        {
            return [this](const PendingConnections::Connection& connection) {
                std::unique_lock<std::mutex> lock(mutex_);
                ++running_;
                changed_.notify_all();
                while (!released_ && !connection.IsOver())
                    changed_.wait_for(lock, std::chrono::milliseconds(10));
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
    };

    class PendingConnectionsTest : public ::testing::Test
    {
    protected:
        Pal::Network::NetworkInitializer network_;
    };

    TEST_F(PendingConnectionsTest, AtMostSoManyRunInTotalAndFromOneAddress)
    {
        PendingConnections pending(3, 2, std::chrono::minutes(1));
        Gate gate;
        EXPECT_TRUE(pending.Start("10.0.0.1", nullptr, gate.Holder()));
        EXPECT_TRUE(pending.Start("10.0.0.1", nullptr, gate.Holder()));
        EXPECT_FALSE(pending.Start("10.0.0.1", nullptr, gate.Holder())) << "a third from the same address";
        EXPECT_TRUE(pending.Start("10.0.0.2", nullptr, gate.Holder()));
        EXPECT_FALSE(pending.Start("10.0.0.3", nullptr, gate.Holder())) << "a fourth in total";
        ASSERT_TRUE(gate.WaitForRunning(3));
        EXPECT_EQ(3u, pending.GetCount());

        // Finished work frees its places.
        gate.Release();
        ASSERT_TRUE(WaitUntil([&]() { return pending.GetCount() == 0; }));
        EXPECT_TRUE(pending.Start("10.0.0.1", nullptr, [](const PendingConnections::Connection&) {}));
        pending.Close();
        EXPECT_FALSE(pending.Start("10.0.0.1", nullptr, [](const PendingConnections::Connection&) {}))
            << "nothing starts after Close";
        pending.Open();
        EXPECT_TRUE(pending.Start("10.0.0.1", nullptr, [](const PendingConnections::Connection&) {}));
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
        Gate gate;
        ASSERT_TRUE(pending.Start("127.0.0.2", nullptr, gate.Holder()));
        ASSERT_TRUE(gate.WaitForRunning(1));

        const auto start = Clock::now();
        pending.Close();
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
        EXPECT_EQ(1, ended.load());
        EXPECT_EQ(0u, pending.GetCount());
    }
}
