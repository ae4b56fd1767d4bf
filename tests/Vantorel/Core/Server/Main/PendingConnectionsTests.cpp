#include "Vantorel/Core/Server/PendingConnections.h"

#include "Pal/Network/NetworkInitializer.h"
#include "Pal/Network/Socket.h"

#include "MainTestSupport.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
    using namespace ServerMainTests;
    using Vantorel::Core::Server::AddressStanding;
    using Vantorel::Core::Server::PendingConnections;
    using Stage = PendingConnections::Stage;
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

        void SendByte()
        {
            const char byte = 'x';
            Pal::Network::NetworkError error;
            client->Send(&byte, 1, &error);
        }

        // Waits until the client's bytes reached the server's end, so that a Start finds them there
        // (on loopback they may still be on their way when Send returns).
        bool ServerHasBytes()
        {
            return WaitUntil([&]() {
                pollfd entry = {server->GetDescriptor(), POLLIN, 0};
                return ::poll(&entry, 1, 0) > 0;
            });
        }

        // Whether the server's end closed the connection: the client's next read finds its end.
        bool ClientSeesEnd()
        {
            pollfd entry = {client->GetDescriptor(), POLLIN, 0};
            if (::poll(&entry, 1, static_cast<int>(std::chrono::milliseconds(WaitLimit).count())) <= 0)
                return false;
            char byte = 0;
            Pal::Network::NetworkError error;
            return client->Receive(&byte, 1, &error) <= 0;
        }

        std::unique_ptr<Pal::Network::Socket> client;
        std::unique_ptr<Pal::Network::Socket> server;
    };

    class PendingConnectionsTest : public ::testing::Test
    {
    protected:
        std::uint32_t PenaltyOf(const std::string& address)
        {
            return standing_->PenaltyOf(standing_->KeyOf(address), Clock::now());
        }

        void Penalize(const std::string& address, std::uint32_t amount)
        {
            standing_->AddWaste(standing_->KeyOf(address), Clock::now(), amount);
        }

        Pal::Network::NetworkInitializer network_;
        const std::shared_ptr<AddressStanding> standing_ = std::make_shared<AddressStanding>();
    };

    // Work that moves its connection on to a stage and holds it until released or shut down, and
    // notes which were shut down. It heeds only the set's shutdown (IsCancelled), not its own
    // deadline (IsOver): work that ended by itself at the deadline would free its place before the
    // watch thread let it go, and whichever thread came first would decide what a test sees.
    class Tracker
    {
    public:
        PendingConnections::Work Holder(const std::string& name, Stage stage = Stage::Hello, bool heedsShutdown = true)
        {
            return [this, name, stage, heedsShutdown](PendingConnections::Connection& connection) {
                connection.Advance(stage);
                std::unique_lock<std::mutex> lock(mutex_);
                ++running_;
                started_.push_back(name);
                changed_.notify_all();
                while (!released_ && !(heedsShutdown && connection.IsCancelled()))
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

        bool WaitForStarted(const std::vector<std::string>& names)
        {
            std::unique_lock<std::mutex> lock(mutex_);
            return changed_.wait_for(lock, WaitLimit, [&]() { return started_ == names; });
        }

    private:
        std::mutex mutex_;
        std::condition_variable changed_;
        int running_ = 0;
        bool released_ = false;
        std::vector<std::string> started_;
        std::vector<std::string> shutDown_;
    };

    TEST_F(PendingConnectionsTest, AWorkingNewcomerTakesTheWorstPlaceUnlessEveryHolderIsBetter)
    {
        // Made first, so that the set's end, which waits for its tasks, comes before the tracker's.
        Tracker tracker;
        // Connections without a TCP socket work at once. Three working places, two per address.
        PendingConnections pending(4, 3, 2, std::chrono::minutes(1), standing_);
        const auto start = [&](const std::string& address, const std::string& name, Stage stage) {
            return pending.Start(address, nullptr, tracker.Holder(name, stage));
        };
        Penalize("10.0.0.9", 5);
        ASSERT_TRUE(start("10.0.0.1", "a1", Stage::Request));
        ASSERT_TRUE(start("10.0.0.2", "b1", Stage::Secured));
        ASSERT_TRUE(start("10.0.0.3", "c1", Stage::Hello));
        ASSERT_TRUE(tracker.WaitForRunning(3));

        // An address that wasted more than what every holder's progress earns finds no place...
        EXPECT_FALSE(start("10.0.0.9", "refused", Stage::Hello));
        // ... a clean one takes the place of the one that showed least, of equals the oldest...
        EXPECT_TRUE(start("10.0.0.4", "d1", Stage::Hello));
        EXPECT_TRUE(tracker.WaitForShutDown({"c1"}));
        // ... and of the ones that showed more, the one whose address wasted most gives way first.
        ASSERT_TRUE(WaitUntil([&]() { return PenaltyOf("10.0.0.3") == 1; })) << "a connection given up counts as waste";
        Penalize("10.0.0.1", 4);
        EXPECT_TRUE(start("10.0.0.5", "e1", Stage::Hello));
        EXPECT_TRUE(tracker.WaitForShutDown({"c1", "a1"}));
        EXPECT_TRUE(start("10.0.0.5", "e2", Stage::Request));
        EXPECT_TRUE(tracker.WaitForShutDown({"c1", "a1", "d1"}));

        // At its address's cap, a newcomer takes the place of its own address's worst, however
        // wasteful another address is.
        Penalize("10.0.0.2", 10);
        EXPECT_TRUE(start("10.0.0.5", "e3", Stage::Hello));
        EXPECT_TRUE(tracker.WaitForShutDown({"c1", "a1", "d1", "e1"}));
        EXPECT_EQ(3u, pending.GetCount());

        // Work that succeeded counts nothing against its address; finished work frees its places.
        // The connections given up above hold their tasks until these end, a moment after their work
        // noted the shutdown, and while they hold twice the working places a newcomer is refused: it
        // tries again until they ended.
        EXPECT_TRUE(WaitUntil([&]() {
            return pending.Start("10.0.0.6", nullptr, [](PendingConnections::Connection& connection) {
                connection.Succeed();
            });
        }));
        tracker.Release();
        ASSERT_TRUE(WaitUntil([&]() { return pending.GetCount() == 0; }));
        EXPECT_EQ(0u, PenaltyOf("10.0.0.6"));
        pending.Close();
        EXPECT_FALSE(pending.Start("10.0.0.1", nullptr, [](PendingConnections::Connection&) {}))
            << "nothing starts after Close";
        pending.Open();
        EXPECT_TRUE(pending.Start("10.0.0.1", nullptr, [](PendingConnections::Connection&) {}));
    }

    TEST_F(PendingConnectionsTest, ConnectionsThatSentNothingWaitApartAndGiveWayToCleanerNewcomers)
    {
        Tracker tracker;
        // Two silent places and two working ones.
        PendingConnections pending(2, 2, 2, std::chrono::minutes(1), standing_);
        std::vector<std::unique_ptr<SocketPair>> pairs;
        const auto start = [&](const std::string& address, const std::string& name) {
            pairs.push_back(std::make_unique<SocketPair>());
            // The work owns its socket, as the server's do.
            std::shared_ptr<Pal::Network::Socket> socket = std::move(pairs.back()->server);
            PendingConnections::Work hold = tracker.Holder(name);
            return pending.Start(address, socket.get(), [socket, hold](PendingConnections::Connection& connection) {
                hold(connection);
            });
        };
        Penalize("10.0.0.9", 5);
        ASSERT_TRUE(start("10.0.0.1", "s1"));
        ASSERT_TRUE(start("10.0.0.2", "s2"));
        EXPECT_EQ(2u, pending.GetSilentCount());

        // A newcomer from an address that wasted more than they is refused; a clean one takes the
        // oldest's place, which ends without its work ever running and counts against its address.
        EXPECT_FALSE(start("10.0.0.9", "refused"));
        EXPECT_TRUE(start("10.0.0.3", "s3"));
        EXPECT_TRUE(pairs[0]->ClientSeesEnd());
        EXPECT_EQ(1u, PenaltyOf("10.0.0.1"));
        EXPECT_EQ(5u, PenaltyOf("10.0.0.9")) << "a refused newcomer counts nothing";

        // Its first bytes put a connection to work...
        pairs[1]->SendByte();
        ASSERT_TRUE(tracker.WaitForStarted({"s2"}));
        EXPECT_EQ(1u, pending.GetSilentCount());
        // ... where no number of silent newcomers puts it out.
        for (int newcomer = 0; newcomer < 6; ++newcomer)
            EXPECT_TRUE(start("10.0.1." + std::to_string(newcomer), "silent"));
        EXPECT_EQ(2u, pending.GetSilentCount());
        EXPECT_EQ(3u, pending.GetCount());

        // One whose bytes came with it works at once.
        pairs.push_back(std::make_unique<SocketPair>());
        pairs.back()->SendByte();
        ASSERT_TRUE(WaitUntil([&]() {
            pollfd entry = {pairs.back()->server->GetDescriptor(), POLLIN, 0};
            return ::poll(&entry, 1, 0) > 0;
        }));
        std::shared_ptr<Pal::Network::Socket> ready = std::move(pairs.back()->server);
        PendingConnections::Work hold = tracker.Holder("ready");
        EXPECT_TRUE(pending.Start("10.0.0.4", ready.get(), [ready, hold](PendingConnections::Connection& connection) {
            hold(connection);
        }));
        ASSERT_TRUE(tracker.WaitForStarted({"s2", "ready"}));
        tracker.Release();
        pending.Close();
        EXPECT_EQ(0u, pending.GetCount());
    }

    TEST_F(PendingConnectionsTest, ConnectionsShutDownButStillRunningBoundTheTasks)
    {
        // Made first, so that the set's end, which waits for its tasks, comes before the tracker's.
        Tracker tracker;
        PendingConnections pending(2, 2, 2, std::chrono::minutes(1), standing_);
        // Work that does not notice its shutdown keeps its task: at most twice the working places run.
        for (int connection = 0; connection < 4; ++connection)
            EXPECT_TRUE(pending.Start("10.0.0.1", nullptr, tracker.Holder("stuck", Stage::Hello, false)));
        ASSERT_TRUE(tracker.WaitForRunning(4));
        EXPECT_EQ(2u, pending.GetCount());
        EXPECT_FALSE(pending.Start("10.0.0.2", nullptr, tracker.Holder("refused")));
        tracker.Release();
        ASSERT_TRUE(tracker.WaitForRunning(0));
        EXPECT_TRUE(WaitUntil([&]() { return pending.Start("10.0.0.2", nullptr, tracker.Holder("later")); }));
    }

    TEST_F(PendingConnectionsTest, AConnectionIsShutDownAtItsDeadlineWhetherAtWorkOrSilent)
    {
        PendingConnections pending(8, 8, 8, std::chrono::milliseconds(300), standing_);
        SocketPair working;
        working.SendByte();
        ASSERT_TRUE(working.ServerHasBytes()) << "otherwise it might wait silent past its deadline";
        SocketPair silent;
        std::promise<int> received;
        Pal::Network::Socket* server = working.server.get();
        const auto start = Clock::now();
        ASSERT_TRUE(pending.Start("127.0.0.1", server, [&](PendingConnections::Connection&) {
            // Blocks without a time-out of its own: only the shutdown ends it.
            char bytes[2] = {};
            Pal::Network::NetworkError error;
            server->Receive(bytes, 1, &error);
            received.set_value(server->Receive(bytes + 1, 1, &error));
        }));
        std::shared_ptr<Pal::Network::Socket> silentSocket = std::move(silent.server);
        ASSERT_TRUE(pending.Start("127.0.0.2", silentSocket.get(),
                                  [silentSocket](PendingConnections::Connection&) { ADD_FAILURE() << "never runs"; }));
        silentSocket.reset();
        std::future<int> result = received.get_future();
        ASSERT_EQ(std::future_status::ready, result.wait_for(WaitLimit));
        EXPECT_LE(result.get(), 0);
        EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(250));
        EXPECT_TRUE(silent.ClientSeesEnd());
        ASSERT_TRUE(WaitUntil([&]() { return PenaltyOf("127.0.0.1") == 1; }));
        EXPECT_EQ(0u, pending.GetCount());
        EXPECT_EQ(1u, PenaltyOf("127.0.0.2"));
    }

    // Records the calls of a set's let-go handler: the thread of each, and whether the set was locked
    // meanwhile. Another thread asks the set, which answers only when the handler holds no lock of it;
    // the wait is bounded so that a handler told under the lock fails the test instead of hanging it.
    class LetGoRecorder
    {
    public:
        void Listen(PendingConnections& pending)
        {
            pending.SetLetGoHandler([this, &pending]() {
                auto asked = std::make_shared<std::promise<void>>();
                std::future<void> answer = asked->get_future();
                std::thread asker([&pending, asked]() {
                    pending.GetCount();
                    asked->set_value();
                });
                const bool answered = answer.wait_for(WaitLimit) == std::future_status::ready;
                std::lock_guard<std::mutex> lock(mutex_);
                askers_.push_back(std::move(asker));
                threads_.push_back(std::this_thread::get_id());
                callsWithTheSetLocked_ += answered ? 0 : 1;
                told_.notify_all();
            });
        }

        bool WaitForCalls(std::size_t count)
        {
            std::unique_lock<std::mutex> lock(mutex_);
            return told_.wait_for(lock, WaitLimit, [&]() { return threads_.size() >= count; });
        }

        // Before the set ends: joins the askers (one waits for the set's lock as long as a handler
        // holds it) and gives the threads the handler was told on.
        std::vector<std::thread::id> Finish()
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (std::thread& asker : askers_)
                asker.join();
            askers_.clear();
            return threads_;
        }

        int CallsWithTheSetLocked()
        {
            std::lock_guard<std::mutex> lock(mutex_);
            return callsWithTheSetLocked_;
        }

    private:
        std::mutex mutex_;
        std::condition_variable told_;
        std::vector<std::thread> askers_;
        std::vector<std::thread::id> threads_;
        int callsWithTheSetLocked_ = 0;
    };

    TEST_F(PendingConnectionsTest, TheLetGoHandlerIsToldWithTheSetUnlockedForANewcomerAndAtADeadline)
    {
        // Two sets, so that each let-go has one cause whatever the machine's load: in the first no
        // deadline comes within the test, in the second no newcomer.
        {
            // A newcomer takes the place of a connection as clean as it: told on the thread of the Start,
            // before it returns.
            Tracker tracker;
            LetGoRecorder recorder;
            PendingConnections pending(1, 1, 1, std::chrono::hours(1), standing_);
            recorder.Listen(pending);
            ASSERT_TRUE(pending.Start("10.0.0.1", nullptr, tracker.Holder("first")));
            ASSERT_TRUE(tracker.WaitForRunning(1));
            ASSERT_TRUE(pending.Start("10.0.0.2", nullptr, tracker.Holder("second")));
            EXPECT_EQ(std::vector<std::thread::id>{std::this_thread::get_id()}, recorder.Finish());
            EXPECT_TRUE(tracker.WaitForShutDown({"first"}));
            pending.Close();
            EXPECT_EQ(0, recorder.CallsWithTheSetLocked());
        }
        {
            // ... and by the watch thread when a connection reaches its deadline. Its work heeds only
            // the shutdown, so the watch thread is what ends it.
            Tracker tracker;
            LetGoRecorder recorder;
            PendingConnections pending(1, 1, 1, std::chrono::milliseconds(300), standing_);
            recorder.Listen(pending);
            ASSERT_TRUE(pending.Start("10.0.0.1", nullptr, tracker.Holder("timed")));
            EXPECT_TRUE(recorder.WaitForCalls(1));
            EXPECT_TRUE(tracker.WaitForShutDown({"timed"}));
            pending.Close();
            const std::vector<std::thread::id> threads = recorder.Finish();
            ASSERT_FALSE(threads.empty());
            EXPECT_NE(std::this_thread::get_id(), threads.front());
            EXPECT_EQ(0, recorder.CallsWithTheSetLocked());
        }
    }

    TEST_F(PendingConnectionsTest, CloseEndsEveryConnectionCancelsTheRestAndWaits)
    {
        PendingConnections pending(8, 8, 8, std::chrono::hours(1), standing_);
        SocketPair pair;
        pair.SendByte();
        ASSERT_TRUE(pair.ServerHasBytes()) << "otherwise it might still wait silent when the set closes";
        Pal::Network::Socket* server = pair.server.get();
        std::atomic<int> ended{0};
        ASSERT_TRUE(pending.Start("127.0.0.1", server, [&](PendingConnections::Connection&) {
            char bytes[2] = {};
            Pal::Network::NetworkError error;
            server->Receive(bytes, 1, &error);
            server->Receive(bytes + 1, 1, &error);
            ++ended;
        }));
        Tracker tracker;
        ASSERT_TRUE(pending.Start("127.0.0.2", nullptr, tracker.Holder("held")));
        ASSERT_TRUE(tracker.WaitForRunning(1));
        SocketPair silent;
        std::shared_ptr<Pal::Network::Socket> silentSocket = std::move(silent.server);
        ASSERT_TRUE(pending.Start("127.0.0.3", silentSocket.get(), [silentSocket](PendingConnections::Connection&) {}));
        silentSocket.reset();

        // Close waits for no deadline (an hour away); the bound leaves room for a loaded machine.
        const auto start = Clock::now();
        pending.Close();
        EXPECT_LT(Clock::now() - start, WaitLimit);
        EXPECT_EQ(1, ended.load());
        EXPECT_TRUE(silent.ClientSeesEnd());
        EXPECT_EQ(0u, pending.GetCount());
        // A closing server's connections count against nobody.
        EXPECT_EQ(0u, PenaltyOf("127.0.0.3"));
    }

    TEST(AddressStandingTest, PenaltiesAddUpPerAddressAndFadeByHalfEachHalfLife)
    {
        AddressStanding standing;
        const Clock::time_point start = Clock::now();
        const AddressStanding::Key wasteful = standing.KeyOf("10.0.0.1");
        for (int waste = 0; waste < 8; ++waste)
            standing.AddWaste(wasteful, start);
        // Thousands of other wasteful addresses leave a clean one clean.
        for (int address = 0; address < 4000; ++address)
            standing.AddWaste(standing.KeyOf("10.1." + std::to_string(address / 256) + "." + std::to_string(address % 256)),
                              start, 3);
        EXPECT_EQ(8u, standing.PenaltyOf(wasteful, start));
        EXPECT_EQ(0u, standing.PenaltyOf(standing.KeyOf("10.0.0.2"), start));
        EXPECT_EQ(4u, standing.PenaltyOf(wasteful, start + AddressStanding::HalfLife));
        EXPECT_EQ(0u, standing.PenaltyOf(wasteful, start + 5 * AddressStanding::HalfLife));
        // Each record draws its own key: the same address lands elsewhere.
        AddressStanding other;
        EXPECT_NE(standing.KeyOf("10.0.0.1").hash, other.KeyOf("10.0.0.1").hash);
    }

    TEST(AddressStandingTest, APenaltyStopsAtItsMaximumHoweverLargeTheWaste)
    {
        AddressStanding standing;
        const Clock::time_point now = Clock::now();
        const AddressStanding::Key key = standing.KeyOf("10.0.0.1");
        standing.AddWaste(key, now, 5);
        standing.AddWaste(key, now, std::numeric_limits<std::uint32_t>::max());
        EXPECT_EQ(AddressStanding::MaximumPenalty, standing.PenaltyOf(key, now));
        standing.AddWaste(key, now, std::numeric_limits<std::uint32_t>::max());
        EXPECT_EQ(AddressStanding::MaximumPenalty, standing.PenaltyOf(key, now));
    }
}
