#include "Vantorel/Core/Server/PendingConnections.h"

#include "Pal/Network/NetworkInitializer.h"
#include "Pal/Network/Socket.h"

#include "MainTestSupport.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/ioctl.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace
{
    using namespace ServerMainTests;
    using Vantorel::Core::Server::AddressStanding;
    using Vantorel::Core::Server::FirstMessage;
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
            serverDescriptor_ = server->GetDescriptor();
        }

        void SendByte()
        {
            const char byte = 'x';
            Pal::Network::NetworkError error;
            client->Send(&byte, 1, &error);
        }

        // Sends the bytes and waits until they all reached the server's end (while that is open,
        // wherever it went).
        bool Send(const std::string& bytes)
        {
            Pal::Network::NetworkError error;
            if (client->Send(bytes.data(), static_cast<int>(bytes.size()), &error) != static_cast<int>(bytes.size()))
                return false;
            sent_ += bytes.size();
            return WaitUntil([&]() {
                int waiting = 0;
                return ::ioctl(serverDescriptor_, FIONREAD, &waiting) == 0 &&
                       static_cast<std::size_t>(waiting) >= sent_;
            });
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

    private:
        int serverDescriptor_ = -1;
        std::size_t sent_ = 0;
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

        bool WaitForShutDownCount(std::size_t count)
        {
            std::unique_lock<std::mutex> lock(mutex_);
            return changed_.wait_for(lock, WaitLimit, [&]() { return shutDown_.size() >= count; });
        }

        std::size_t ShutDownCount()
        {
            std::lock_guard<std::mutex> lock(mutex_);
            return shutDown_.size();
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
        ASSERT_TRUE(start("10.0.0.2", "b1", Stage::Request));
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

    // ---- Places under floods of fresh addresses: what ranks a connection, and who gives way ----

    // Work whose connection moves on to a stage when told, and ends when told or shut down. Like the
    // Tracker's, it heeds only the shutdown, not its own deadline, so that only the set ends it.
    class Stepper
    {
    public:
        PendingConnections::Work Work()
        {
            return [this](PendingConnections::Connection& connection) {
                std::unique_lock<std::mutex> lock(mutex_);
                connection_ = &connection;
                changed_.notify_all();
                while (!released_ && !connection.IsCancelled())
                {
                    if (next_)
                    {
                        connection.Advance(*next_);
                        if (*next_ == Stage::Request)
                            requestWasPrompt_ = connection.GetStageStart() - connection.GetStart() <=
                                                PendingConnections::PromptTime;
                        next_.reset();
                        changed_.notify_all();
                    }
                    changed_.wait_for(lock, std::chrono::milliseconds(10));
                }
                shutDown_ = !released_;
                connection_ = nullptr;
                ended_ = true;
                changed_.notify_all();
            };
        }

        // Once its work runs.
        bool MoveOnTo(Stage stage)
        {
            std::unique_lock<std::mutex> lock(mutex_);
            if (!changed_.wait_for(lock, WaitLimit, [&]() { return connection_ != nullptr || ended_; }) || ended_)
                return false;
            next_ = stage;
            changed_.notify_all();
            return changed_.wait_for(lock, WaitLimit, [&]() { return !next_; });
        }

        void Release()
        {
            std::lock_guard<std::mutex> lock(mutex_);
            released_ = true;
            changed_.notify_all();
        }

        bool WaitForEnd()
        {
            std::unique_lock<std::mutex> lock(mutex_);
            return changed_.wait_for(lock, WaitLimit, [&]() { return ended_; });
        }

        bool WasShutDown()
        {
            std::lock_guard<std::mutex> lock(mutex_);
            return ended_ && shutDown_;
        }

        // For work that ended: to be started again.
        void Reset()
        {
            std::lock_guard<std::mutex> lock(mutex_);
            connection_ = nullptr;
            next_.reset();
            released_ = ended_ = shutDown_ = requestWasPrompt_ = false;
        }

        // Whether its request was read within PromptTime of its connection, as the set judges it; a
        // loaded machine may take longer between the two.
        bool RequestWasPrompt()
        {
            std::lock_guard<std::mutex> lock(mutex_);
            return requestWasPrompt_;
        }

    private:
        std::mutex mutex_;
        std::condition_variable changed_;
        PendingConnections::Connection* connection_ = nullptr;
        std::optional<Stage> next_;
        bool released_ = false;
        bool ended_ = false;
        bool shutDown_ = false;
        bool requestWasPrompt_ = false;
    };

    // The index-th of a flood's fresh addresses, each of a /24 of its own, so that no network of
    // theirs builds a standing.
    std::string FreshAddress(int index)
    {
        return "10." + std::to_string(100 + index / 250) + "." + std::to_string(index % 250) + ".1";
    }

    TEST_F(PendingConnectionsTest, OnlyAWholeFirstRecordPutsAConnectionToWorkSoPartialHellosNeverPutOutAClient)
    {
        Tracker tracker;
        // Four silent places, three working ones; connections are taken in by their TLS hello.
        PendingConnections pending(4, 3, 2, std::chrono::minutes(1), standing_, FirstMessage::TlsHandshakeRecord());
        std::vector<std::unique_ptr<SocketPair>> pairs;
        // Its first bytes are there before the set looks.
        const auto start = [&](const std::string& address, const std::string& name, const std::string& firstBytes) {
            pairs.push_back(std::make_unique<SocketPair>());
            EXPECT_TRUE(pairs.back()->Send(firstBytes));
            std::shared_ptr<Pal::Network::Socket> socket = std::move(pairs.back()->server);
            PendingConnections::Work hold = tracker.Holder(name);
            return pending.Start(address, socket.get(), [socket, hold](PendingConnections::Connection& connection) {
                hold(connection);
            });
        };
        // A handshake record of eight bytes.
        const std::string hello("\x16\x03\x01\x00\x03" "abc", 8);

        ASSERT_TRUE(start("192.0.2.1", "client", hello));
        ASSERT_TRUE(tracker.WaitForStarted({"client"}));
        // The start of a hello waits silent, however far it got...
        ASSERT_TRUE(start(FreshAddress(0), "one byte", hello.substr(0, 1)));
        ASSERT_TRUE(start(FreshAddress(1), "header", hello.substr(0, 5)));
        ASSERT_TRUE(start(FreshAddress(2), "all but one byte", hello.substr(0, 7)));
        EXPECT_EQ(3u, pending.GetSilentCount());
        // ... and is looked at again as more of it arrives: it works once whole, not before.
        ASSERT_TRUE(pairs[2]->Send(hello.substr(5, 1)));
        ASSERT_TRUE(pairs[3]->Send(hello.substr(7)));
        ASSERT_TRUE(tracker.WaitForStarted({"client", "all but one byte"}));
        ASSERT_TRUE(pairs[2]->Send(hello.substr(6)));
        ASSERT_TRUE(tracker.WaitForStarted({"client", "all but one byte", "header"}));
        EXPECT_EQ(1u, pending.GetSilentCount());

        // First bytes that begin no client's hello, or a peer that ends before its hello is whole,
        // go at once and count as waste.
        EXPECT_FALSE(start("198.51.100.1", "not TLS", "GET / HTTP/1.1\r\n\r\n"));
        EXPECT_FALSE(start("198.51.100.2", "not a handshake", std::string("\x17\x03\x03\x00\x03" "abc", 8)));
        EXPECT_FALSE(start("198.51.100.3", "too long", std::string("\x16\x03\x01\x40\x01", 5)));
        pairs[1]->client.reset();
        ASSERT_TRUE(WaitUntil([&]() { return pending.GetSilentCount() == 0; }));
        for (const std::string& address :
             std::vector<std::string>{"198.51.100.1", "198.51.100.2", "198.51.100.3", FreshAddress(0)})
            EXPECT_EQ(1u, PenaltyOf(address)) << address;

        // With every working place taken, a flood of partial hellos from fresh addresses only ever
        // takes silent places from each other, never the working ones.
        for (int flood = 3; flood < 12; ++flood)
            EXPECT_TRUE(start(FreshAddress(flood), "flood", hello.substr(0, 1 + flood % 7)));
        EXPECT_EQ(4u, pending.GetSilentCount());
        EXPECT_EQ(7u, pending.GetCount());
        EXPECT_EQ(0u, tracker.ShutDownCount());
        tracker.Release();
        pending.Close();
    }

    TEST_F(PendingConnectionsTest, AFloodOfFreshAddressesThatFinishTlsCannotKeepANewcomerOut)
    {
        Tracker tracker;
        Stepper honest;
        // Three working places; the flood's connections finish their TLS handshake and stall, or
        // trickle their request in, each from an address never seen before.
        PendingConnections pending(4, 3, 2, std::chrono::minutes(1), standing_);
        int flood = 0;
        for (; flood < 3; ++flood)
            ASSERT_TRUE(pending.Start(FreshAddress(flood), nullptr, tracker.Holder("flood", Stage::Secured)));
        ASSERT_TRUE(tracker.WaitForRunning(3));

        // A handshake earns nothing over a newcomer: the one that has stalled longest gives way.
        ASSERT_TRUE(pending.Start("192.0.2.1", nullptr, honest.Work()));
        ASSERT_TRUE(honest.MoveOnTo(Stage::Secured));
        ASSERT_TRUE(tracker.WaitForRunning(2));
        // Every fresh newcomer finds a place, but none takes the honest one's before all the flood's
        // have changed hands (each newcomer waits until the connection it put out has noticed, so
        // that those still running never bound the tasks)...
        std::size_t putOut = 1;
        ASSERT_TRUE(tracker.WaitForShutDownCount(putOut));
        for (int newcomer = 0; newcomer < 2; ++newcomer, ++flood)
        {
            // Retried only while the tasks of those put out have yet to end; a refused newcomer counts nothing.
            EXPECT_TRUE(WaitUntil([&]() {
                return pending.Start(FreshAddress(flood), nullptr, tracker.Holder("flood", Stage::Secured));
            }));
            ASSERT_TRUE(tracker.WaitForShutDownCount(++putOut));
        }
        EXPECT_FALSE(honest.WasShutDown());
        // ... and once its login request is read, promptly, no fresh newcomer takes it at all. Promptly
        // is judged from its connection's start, which a loaded machine may have left more than
        // PromptTime behind by now: then it ranks as a newcomer's equal, and its protection is
        // checked on a connection whose request is read at once, retried until one is.
        ASSERT_TRUE(honest.MoveOnTo(Stage::Request));
        Stepper prompt;
        Stepper* protectedOne = &honest;
        if (!honest.RequestWasPrompt())
        {
            honest.Release();
            ASSERT_TRUE(honest.WaitForEnd());
            protectedOne = nullptr;
            for (auto bound = Clock::now() + WaitLimit; protectedOne == nullptr && Clock::now() < bound;)
            {
                // Each from a fresh address: one that ended without a login counts against its networks.
                const std::string address = FreshAddress(flood++);
                ASSERT_TRUE(WaitUntil([&]() { return pending.Start(address, nullptr, prompt.Work()); }));
                ASSERT_TRUE(prompt.MoveOnTo(Stage::Request));
                if (prompt.RequestWasPrompt())
                    protectedOne = &prompt;
                else
                {
                    prompt.Release();
                    ASSERT_TRUE(prompt.WaitForEnd());
                    prompt.Reset();
                }
            }
            ASSERT_NE(nullptr, protectedOne) << "no request was read within PromptTime of its connection";
            putOut = tracker.ShutDownCount();
        }
        for (int newcomer = 0; newcomer < 8; ++newcomer, ++flood)
        {
            // Retried only while the tasks of those put out have yet to end; a refused newcomer counts nothing.
            EXPECT_TRUE(WaitUntil([&]() {
                return pending.Start(FreshAddress(flood), nullptr, tracker.Holder("flood", Stage::Secured));
            }));
            ASSERT_TRUE(tracker.WaitForShutDownCount(++putOut));
        }
        EXPECT_FALSE(protectedOne->WasShutDown());
        EXPECT_EQ(3u, pending.GetCount());
        protectedOne->Release();
        ASSERT_TRUE(protectedOne->WaitForEnd());
        tracker.Release();
    }

    TEST_F(PendingConnectionsTest, OneThatStallsAfterItsHandshakeGivesWayBeforeAnOlderOneStillInIt)
    {
        Tracker tracker;
        Stepper inHandshake;
        Stepper stalled;
        PendingConnections pending(2, 2, 1, std::chrono::minutes(1), standing_);
        ASSERT_TRUE(pending.Start(FreshAddress(0), nullptr, inHandshake.Work()));
        ASSERT_TRUE(inHandshake.MoveOnTo(Stage::Hello));
        ASSERT_TRUE(pending.Start(FreshAddress(1), nullptr, stalled.Work()));
        ASSERT_TRUE(stalled.MoveOnTo(Stage::Secured));
        // No request follows the handshake.
        std::this_thread::sleep_for(PendingConnections::RequestWait + std::chrono::milliseconds(100));
        EXPECT_TRUE(pending.Start(FreshAddress(2), nullptr, tracker.Holder("newcomer", Stage::Hello)));
        ASSERT_TRUE(stalled.WaitForEnd());
        EXPECT_TRUE(stalled.WasShutDown());
        EXPECT_FALSE(inHandshake.WasShutDown());
        inHandshake.Release();
        ASSERT_TRUE(inHandshake.WaitForEnd());
        tracker.Release();
    }

    TEST_F(PendingConnectionsTest, ALoginRequestReadLateEarnsNoPlaceButOneReadPromptlyDoes)
    {
        Tracker tracker;
        std::promise<void> read;
        PendingConnections pending(2, 1, 1, std::chrono::minutes(1), standing_);
        // A request trickled in is read only long after its connection began.
        ASSERT_TRUE(pending.Start(FreshAddress(0), nullptr, [&](PendingConnections::Connection& connection) {
            std::this_thread::sleep_for(PendingConnections::PromptTime + std::chrono::milliseconds(100));
            connection.Advance(Stage::Request);
            read.set_value();
            while (!connection.IsOver())
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }));
        ASSERT_EQ(std::future_status::ready, read.get_future().wait_for(WaitLimit));
        // It gives way to a clean newcomer.
        EXPECT_TRUE(pending.Start(FreshAddress(1), nullptr, tracker.Holder("newcomer", Stage::Hello)));
        ASSERT_TRUE(tracker.WaitForStarted({"newcomer"}));

        tracker.Release();

        // A request read at once keeps its place from the next. At once is judged from its
        // connection's start, which a loaded machine may leave more than PromptTime behind before the
        // work runs: then it ranks as the next one's equal and gives way, and the test tries again.
        bool keptItsPlace = false;
        for (int attempt = 0; !keptItsPlace && attempt < 10; ++attempt)
        {
            std::promise<bool> prompt;
            std::promise<void> release;
            std::shared_future<void> released = release.get_future().share();
            PendingConnections other(2, 1, 1, std::chrono::minutes(1), standing_);
            ASSERT_TRUE(other.Start(FreshAddress(2 + 2 * attempt), nullptr, [&](PendingConnections::Connection& connection) {
                connection.Advance(Stage::Request);
                prompt.set_value(connection.GetStageStart() - connection.GetStart() <= PendingConnections::PromptTime);
                while (!connection.IsCancelled() &&
                       released.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
                {
                }
            }));
            std::future<bool> wasPrompt = prompt.get_future();
            ASSERT_EQ(std::future_status::ready, wasPrompt.wait_for(WaitLimit));
            keptItsPlace = wasPrompt.get();
            EXPECT_NE(keptItsPlace, other.Start(FreshAddress(3 + 2 * attempt), nullptr, [](PendingConnections::Connection&) {}))
                << "only a request read promptly keeps its place";
            release.set_value();
        }
        EXPECT_TRUE(keptItsPlace) << "no request was read within PromptTime of its connection in ten tries";
    }

    TEST_F(PendingConnectionsTest, AddressesOfOneWastefulNetworkRankAsOneAndALoggedInAddressByItsOwn)
    {
        Tracker tracker;
        std::promise<bool> succeeded;
        PendingConnections pending(4, 2, 2, std::chrono::minutes(1), standing_);
        // A /24 whose addresses each wasted once, and a client at 192.0.2.7 that failed three times.
        for (int address = 1; address <= 8; ++address)
            standing_->AddWaste(standing_->PartyOf("198.51.100." + std::to_string(address)), Clock::now());
        standing_->AddWaste(standing_->PartyOf("192.0.2.7"), Clock::now(), 3);
        ASSERT_TRUE(pending.Start(FreshAddress(0), nullptr, tracker.Holder("a", Stage::Hello)));
        ASSERT_TRUE(pending.Start(FreshAddress(1), nullptr, tracker.Holder("b", Stage::Hello)));
        ASSERT_TRUE(tracker.WaitForRunning(2));
        // A fresh address of the wasteful network is refused like the network; the failing client too.
        EXPECT_FALSE(pending.Start("198.51.100.200", nullptr, tracker.Holder("refused", Stage::Hello)));
        EXPECT_FALSE(pending.Start("192.0.2.7", nullptr, tracker.Holder("refused", Stage::Hello)));

        // Once that client logged in (through another set of the server)...
        PendingConnections other(1, 1, 1, std::chrono::minutes(1), standing_);
        ASSERT_TRUE(other.Start("192.0.2.7", nullptr, [&succeeded](PendingConnections::Connection& connection) {
            succeeded.set_value(connection.Succeed());
        }));
        std::future<bool> result = succeeded.get_future();
        ASSERT_EQ(std::future_status::ready, result.wait_for(WaitLimit));
        ASSERT_TRUE(result.get());
        // ... its own failures no longer rank it below fresh addresses...
        EXPECT_TRUE(pending.Start("192.0.2.7", nullptr, tracker.Holder("retry", Stage::Hello)));
        EXPECT_TRUE(tracker.WaitForShutDown({"a"}));
        // ... while an address of its networks that never logged in is still ranked by them.
        EXPECT_FALSE(pending.Start("192.0.2.8", nullptr, tracker.Holder("refused", Stage::Hello)));
        EXPECT_FALSE(pending.Start("198.51.100.201", nullptr, tracker.Holder("refused", Stage::Hello)));
        tracker.Release();
    }

    // A connection that succeeded frees its place at once, while its work goes on (a login's answer,
    // its report, its session's start): however many such tasks still run, newcomers find their
    // places and nobody is given up for them.
    TEST_F(PendingConnectionsTest, AConnectionThatSucceededFreesItsPlaceWhileItsWorkGoesOn)
    {
        Tracker tracker;
        // Two working places: at most four tasks of connections that did not succeed.
        PendingConnections pending(2, 2, 2, std::chrono::minutes(1), standing_);
        const auto succeeding = [&](const std::string& name) {
            PendingConnections::Work hold = tracker.Holder(name, Stage::Request);
            return [hold](PendingConnections::Connection& connection) {
                if (connection.Succeed())
                    hold(connection);
            };
        };
        for (int index = 0; index < 5; ++index)
        {
            ASSERT_TRUE(pending.Start(FreshAddress(index), nullptr, succeeding("s" + std::to_string(index))));
            ASSERT_TRUE(tracker.WaitForRunning(index + 1));
            EXPECT_EQ(0u, pending.GetCount());
        }

        EXPECT_TRUE(pending.Start(FreshAddress(10), nullptr, tracker.Holder("n1", Stage::Hello)));
        EXPECT_TRUE(pending.Start(FreshAddress(11), nullptr, tracker.Holder("n2", Stage::Hello)));
        ASSERT_TRUE(tracker.WaitForRunning(7));
        EXPECT_EQ(2u, pending.GetCount());
        EXPECT_EQ(0u, tracker.ShutDownCount());
        // The places are full now, of connections that have not succeeded: the next takes the oldest's.
        EXPECT_TRUE(pending.Start(FreshAddress(12), nullptr, tracker.Holder("n3", Stage::Hello)));
        EXPECT_TRUE(tracker.WaitForShutDown({"n1"}));
        tracker.Release();
        ASSERT_TRUE(WaitUntil([&]() { return pending.GetCount() == 0; }));
        pending.Close();
        EXPECT_TRUE(tracker.WaitForRunning(0));
    }

    TEST_F(PendingConnectionsTest, SuccessIsMarkedUnderTheLockSoALetGoConnectionCannotClaimIt)
    {
        std::promise<bool> claimedWhenLetGo;
        std::promise<void> firstRuns;
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        // Per try of the newcomer that succeeds: whether it could, and whether it was kept.
        struct Claim
        {
            std::promise<bool> marked;
            std::promise<bool> keptPastDeadline;
        };
        std::vector<std::unique_ptr<Claim>> claims;
        std::promise<bool> laterLetGo;
        // Two working places, one per address.
        PendingConnections pending(2, 2, 1, std::chrono::milliseconds(300), standing_);
        ASSERT_TRUE(pending.Start("10.0.0.1", nullptr, [&](PendingConnections::Connection& connection) {
            firstRuns.set_value();
            while (!connection.IsCancelled())
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            claimedWhenLetGo.set_value(connection.Succeed());
        }));
        ASSERT_EQ(std::future_status::ready, firstRuns.get_future().wait_for(WaitLimit));
        // A newcomer from its address takes its place, and succeeds; it then outlives its deadline. A
        // loaded machine may run its work only after its deadline, when the set has let it go and it
        // cannot succeed: then another tries.
        const auto startClaim = [&]() {
            claims.push_back(std::make_unique<Claim>());
            Claim* claim = claims.back().get();
            return WaitUntil([&]() {
                return pending.Start("10.0.0.1", nullptr, [claim, released](PendingConnections::Connection& connection) {
                    const bool marked = connection.Succeed();
                    claim->marked.set_value(marked);
                    if (marked)
                        released.wait_for(2 * WaitLimit);
                    claim->keptPastDeadline.set_value(marked && !connection.IsCancelled());
                });
            });
        };
        ASSERT_TRUE(startClaim());
        std::future<bool> claimed = claimedWhenLetGo.get_future();
        ASSERT_EQ(std::future_status::ready, claimed.wait_for(WaitLimit));
        EXPECT_FALSE(claimed.get()) << "a connection let go cannot succeed";
        for (int attempt = 1;; ++attempt)
        {
            std::future<bool> marked = claims.back()->marked.get_future();
            ASSERT_EQ(std::future_status::ready, marked.wait_for(WaitLimit));
            if (marked.get())
                break;
            ASSERT_LT(attempt, 10) << "no newcomer ran its work before its deadline in ten tries";
            ASSERT_TRUE(startClaim());
        }

        // One started later that does not succeed is let go at its deadline: by then the set has
        // passed the earlier one's.
        ASSERT_TRUE(pending.Start("10.0.0.2", nullptr, [&](PendingConnections::Connection& connection) {
            const auto bound = Clock::now() + WaitLimit;
            while (!connection.IsCancelled() && Clock::now() < bound)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            laterLetGo.set_value(connection.IsCancelled());
        }));
        std::future<bool> later = laterLetGo.get_future();
        ASSERT_EQ(std::future_status::ready, later.wait_for(2 * WaitLimit));
        EXPECT_TRUE(later.get());
        release.set_value();
        std::future<bool> kept = claims.back()->keptPastDeadline.get_future();
        ASSERT_EQ(std::future_status::ready, kept.wait_for(WaitLimit));
        EXPECT_TRUE(kept.get()) << "one that succeeded is never let go";

        PendingConnections::Connection alone(Clock::now() + std::chrono::minutes(1));
        alone.Cancel();
        EXPECT_FALSE(alone.Succeed());
        EXPECT_FALSE(alone.HasSucceeded());
    }

    TEST(AddressStandingTest, WasteCountsForTheNetworksOfAnAddress)
    {
        struct Case
        {
            const char* wasteful;
            const char* sameNetwork; // ranked by the network's waste
            const char* otherNetwork; // clean
        };
        const Case cases[] = {
            {"198.51.100.1", "198.51.100.77", "198.51.101.1"},
            {"::ffff:198.51.100.1", "198.51.100.77", "198.51.101.1"},
            {"2001:db8:1:2::1", "2001:db8:1:2:ffff::9", "2001:db8:2::1"},   // the same /64
            {"2001:db8:1:2::1", "2001:db8:1:99::9", "2001:db8:2:2::1"},     // the same /48
        };
        for (const Case& item : cases)
        {
            AddressStanding standing;
            const Clock::time_point now = Clock::now();
            standing.AddWaste(standing.PartyOf(item.wasteful), now, 5);
            EXPECT_EQ(5u, standing.StandingOf(standing.PartyOf(item.sameNetwork), now)) << item.sameNetwork;
            EXPECT_EQ(0u, standing.StandingOf(standing.PartyOf(item.otherNetwork), now)) << item.otherNetwork;
            EXPECT_EQ(0u, standing.PenaltyOf(standing.KeyOf(item.sameNetwork), now)) << "its own record stays clean";
        }
        // A text that is no address stands for itself alone.
        AddressStanding standing;
        const Clock::time_point now = Clock::now();
        standing.AddWaste(standing.PartyOf("not an address"), now, 2);
        EXPECT_EQ(2u, standing.StandingOf(standing.PartyOf("not an address"), now));
        EXPECT_EQ(0u, standing.StandingOf(standing.PartyOf("not an addresz"), now));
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

    TEST(AddressStandingTest, AFloodOfAddressesEachInANetworkOfItsOwnLeavesCleanAddressesClean)
    {
        // Nearly every /24 of a /8, each wasting once from an address of its own: what an attacker
        // may spend each minute without ranking worse than a newcomer.
        AddressStanding standing;
        const Clock::time_point now = Clock::now();
        for (int network = 0; network < 60000; ++network)
            standing.AddWaste(standing.PartyOf("10." + std::to_string(network / 256) + "." +
                                               std::to_string(network % 256) + ".1"),
                              now);
        // Newcomers from networks of their own are ranked as clean, but for a few whose counters
        // all happen to be shared.
        int rankedWasteful = 0;
        for (int newcomer = 0; newcomer < 2000; ++newcomer)
        {
            const std::string address =
                "172." + std::to_string(16 + newcomer / 256) + "." + std::to_string(newcomer % 256) + ".1";
            if (standing.StandingOf(standing.PartyOf(address), now) > 0)
                ++rankedWasteful;
        }
        EXPECT_LE(rankedWasteful, 40) << "of 2000 clean newcomers";
    }

    TEST(AddressStandingTest, ALoginsCreditFadesLikeWasteEvenAfterALongQuiet)
    {
        AddressStanding standing;
        const Clock::time_point start = Clock::now();
        standing.AddSuccess(standing.KeyOf("198.51.100.1"), start);
        // Long after, its network wastes: the address no longer has a login to be ranked by.
        const Clock::time_point later = start + 20 * AddressStanding::HalfLife;
        standing.AddWaste(standing.PartyOf("198.51.100.2"), later, 5);
        EXPECT_EQ(5u, standing.StandingOf(standing.PartyOf("198.51.100.1"), later));
    }

    TEST(AddressStandingTest, LoginsBankNoMoreThanAFewLoginsWorthOfCredit)
    {
        AddressStanding standing;
        const Clock::time_point now = Clock::now();
        const AddressStanding::Party party = standing.PartyOf("198.51.100.1");
        for (int login = 0; login < 1000; ++login)
            standing.AddSuccess(party.address, now);
        standing.AddWaste(party, now, AddressStanding::MaximumCredit + 3);
        EXPECT_EQ(3u, standing.StandingOf(party, now));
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
