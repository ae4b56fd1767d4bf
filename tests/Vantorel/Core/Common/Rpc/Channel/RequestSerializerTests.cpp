/*
 * Tests of RequestSerializer, which lets one caller at a time run work inside its turn.
 * RunOutsideTurn gives the turn up around a piece of work and takes it back afterwards, even when
 * that work throws. Work tagged with an account also runs in that account's lane, so one account's
 * work runs one piece at a time while other accounts go on. Posted jobs and waiting requests are
 * served in a fixed order. Each test starts threads with std::async and checks the order of the
 * steps they record, bounding every wait by Patience so that a hang fails instead of blocking.
 */
#include "Vantorel/Core/Common/Rpc/RequestSerializer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{
    using Vantorel::Core::Common::Rpc::RequestSerializer;
    using Vantorel::Core::Common::Rpc::RunOutsideTurn;

    // Upper bound for every wait here; it only limits how long a failing test takes, and passing
    // tests end much sooner.
    constexpr auto Patience = std::chrono::seconds(30);

    // Counts the callers inside their turn, to show that there is never more than one.
    class TurnWatch
    {
    public:
        // Records the most callers ever inside at once; a value above 1 means two turns
        // overlapped.
        void Enter() { most_ = std::max(most_.load(), ++inside_); }
        void Leave() { --inside_; }
        int Most() const { return most_; }

    private:
        std::atomic<int> inside_{0};
        std::atomic<int> most_{0};
    };

    // A flag that one thread sets and another waits for, within the patience.
    class Signal
    {
    public:
        void Set()
        {
            std::lock_guard<std::mutex> lock(mutex_);
            set_ = true;
            changed_.notify_all();
        }
        // Returns false if the patience runs out before Set, so a caller can record that the other
        // side never ran instead of hanging.
        bool Wait()
        {
            std::unique_lock<std::mutex> lock(mutex_);
            return changed_.wait_for(lock, Patience, [this]() { return set_; });
        }

    private:
        std::mutex mutex_;
        std::condition_variable changed_;
        bool set_ = false;
    };

    TEST(RequestSerializerTest, WorkOutsideTheTurnLetsOthersRunAndTheTurnIsTakenBackOnEveryWayOut)
    {
        RequestSerializer serializer("test serializer");
        TurnWatch watch;
        Signal otherRan;
        std::vector<std::string> steps;

        auto walker = std::async(std::launch::async, [&]() {
            serializer.RunInTurn([&]() {
                watch.Enter();
                steps.push_back("walker before");
                watch.Leave();
                // Another handler runs while this one waits outside its turn; held, it never could.
                const bool ran = RunOutsideTurn([&]() { return otherRan.Wait(); });
                watch.Enter();
                steps.push_back(ran ? "walker after the other" : "the other never ran");
                EXPECT_TRUE(RequestSerializer::ThisThreadHoldsATurn());
                watch.Leave();
                // A failure outside the turn comes back with the turn held again.
                EXPECT_THROW(RunOutsideTurn([]() -> int { throw std::runtime_error("walk failed"); }),
                             std::runtime_error);
                watch.Enter();
                steps.push_back("walker after the failure");
                watch.Leave();
            });
        });
        auto other = std::async(std::launch::async, [&]() {
            // Only once the walker has begun, so that the order of the steps is known.
            while (serializer.RunInTurn([&]() { return steps.empty(); }))
                std::this_thread::yield();
            serializer.RunInTurn([&]() {
                watch.Enter();
                steps.push_back("other");
                watch.Leave();
            });
            // Set outside the turn: while the walker waits outside its own turn, nobody holds one,
            // so other could take its turn above.
            otherRan.Set();
        });
        ASSERT_EQ(std::future_status::ready, walker.wait_for(Patience));
        ASSERT_EQ(std::future_status::ready, other.wait_for(Patience));

        EXPECT_EQ((std::vector<std::string>{"walker before", "other", "walker after the other",
                                            "walker after the failure"}),
                  steps);
        // The walker left and re-entered its turn twice, and other entered between, but no two
        // were ever inside together.
        EXPECT_EQ(1, watch.Most());
        // The test's own thread never took a turn, so the thread-local record must be clear.
        EXPECT_FALSE(RequestSerializer::ThisThreadHoldsATurn());
    }

    // Waits until the condition holds, within the patience.
    bool WaitFor(const std::function<bool()>& condition)
    {
        const auto giveUp = std::chrono::steady_clock::now() + Patience;
        while (!condition())
        {
            // Gives up only after the patience has run out, checking again every millisecond until
            // then.
            if (std::chrono::steady_clock::now() > giveUp)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    TEST(RequestSerializerTest, AnAccountsWorkOutsideTheTurnRunsOneAtATimeBesideOtherAccountsWork)
    {
        RequestSerializer serializer("test serializer");
        std::mutex mutex;
        std::vector<std::string> steps;
        const auto note = [&](const std::string& step) {
            std::lock_guard<std::mutex> lock(mutex);
            steps.push_back(step);
        };
        const auto noted = [&](const std::string& step) {
            std::lock_guard<std::mutex> lock(mutex);
            return std::find(steps.begin(), steps.end(), step) != steps.end();
        };
        Signal otherAccountRan;

        auto first = std::async(std::launch::async, [&]() {
            serializer.RunInTurn(
                [&]() {
                    RunOutsideTurn([&]() {
                        note("anna's first begins");
                        // Another account's work runs meanwhile, while her second waits for this one.
                        const bool ran = otherAccountRan.Wait();
                        // Anna's second request stays in her lane while her first still runs
                        // outside the turn, so exactly one waits there.
                        const bool waits = WaitFor([&]() { return serializer.WaitingInLane("anna") == 1; });
                        note(std::string(ran ? "bert ran" : "bert never ran") +
                             (waits ? ", her second waits" : ", her second does not wait"));
                    });
                },
                "anna");
        });
        // The second request starts only after the first is inside its outside-turn work, so the
        // first holds anna's lane.
        ASSERT_TRUE(WaitFor([&]() { return noted("anna's first begins"); }));
        auto second = std::async(std::launch::async, [&]() {
            serializer.RunInTurn([&]() { RunOutsideTurn([&]() { note("anna's second"); }); }, "anna");
        });
        auto other = std::async(std::launch::async, [&]() {
            serializer.RunInTurn([&]() { RunOutsideTurn([&]() { note("bert"); }); }, "bert");
            otherAccountRan.Set();
        });
        ASSERT_EQ(std::future_status::ready, first.wait_for(Patience));
        ASSERT_EQ(std::future_status::ready, second.wait_for(Patience));
        ASSERT_EQ(std::future_status::ready, other.wait_for(Patience));

        // Bert's work, in another lane, ran while anna's first was still running; her second ran
        // only after the first finished.
        EXPECT_EQ((std::vector<std::string>{"anna's first begins", "bert", "bert ran, her second waits",
                                            "anna's second"}),
                  steps);
        // No request is left in anna's lane once all three have returned.
        EXPECT_EQ(0u, serializer.WaitingInLane("anna"));
    }

    // Work that waits for what another of its account's work holds steps out of the lane meanwhile:
    // that work runs in the lane and ends, and the waiting work goes on in the lane after it.
    TEST(RequestSerializerTest, WorkOutOfItsLaneLetsItsAccountsNextWorkRunAndComesBackAfterIt)
    {
        RequestSerializer serializer("test serializer");
        std::mutex mutex;
        std::vector<std::string> steps;
        const auto note = [&](const std::string& step) {
            std::lock_guard<std::mutex> lock(mutex);
            steps.push_back(step);
        };
        Signal secondRan;
        auto first = std::async(std::launch::async, [&]() {
            serializer.RunInTurn(
                [&]() {
                    RunOutsideTurn([&]() {
                        note("anna's first waits");
                        bool ran = false;
                        {
                            // While this guard lives, anna's first request gives up her lane, so
                            // her second can run in it; Wait would otherwise run out of patience.
                            const RequestSerializer::OutsideLane outsideLane;
                            ran = secondRan.Wait();
                        }
                        note(ran ? "anna's first goes on" : "anna's second never ran");
                    });
                },
                "anna");
        });
        // The second request is started only once the first is inside its work, so that the first
        // holds the lane when the second asks.
        ASSERT_TRUE(WaitFor([&]() {
            std::lock_guard<std::mutex> lock(mutex);
            return !steps.empty();
        }));
        auto second = std::async(std::launch::async, [&]() {
            serializer.RunInTurn([&]() { RunOutsideTurn([&]() { note("anna's second"); }); }, "anna");
            secondRan.Set();
        });
        ASSERT_EQ(std::future_status::ready, second.wait_for(Patience));
        ASSERT_EQ(std::future_status::ready, first.wait_for(Patience));
        // The first request resumed only after the second had run, and no work of anna's ran
        // alongside another.
        EXPECT_EQ((std::vector<std::string>{"anna's first waits", "anna's second", "anna's first goes on"}), steps);
        EXPECT_EQ(0u, serializer.WaitingInLane("anna"));

        // Out of any lane, or in the turn, it changes nothing.
        serializer.RunInTurn([]() { const RequestSerializer::OutsideLane inTurn; }, "anna");
        // Neither guard may block or throw: the first is made while the turn is held, the second
        // with no serializer at all.
        const RequestSerializer::OutsideLane noSerializer;
    }

    TEST(RequestSerializerTest, WorkOutsideATurnThatIsNotHeldJustRuns)
    {
        // With no turn held there is nothing to give up, and the work's value comes straight back.
        EXPECT_EQ(7, RunOutsideTurn([]() { return 7; }));
    }

    TEST(RequestSerializerTest, APostedJobRunsInItsTurnBeforeEveryoneWhoAsksAfterItWasPosted)
    {
        RequestSerializer serializer("test serializer");
        std::vector<std::string> order;
        bool jobInTurn = false;

        // The job posted while the turn is held must run before the request that asks for the turn
        // next.
        serializer.RunInTurn([&]() {
            // As a handler posts the drop of a session: its next request must not come first.
            serializer.Post([&]() {
                jobInTurn = RequestSerializer::ThisThreadHoldsATurn();
                order.push_back("posted job");
            });
            order.push_back("handler");
        });
        serializer.RunInTurn([&]() { order.push_back("next request"); });
        serializer.Post([&]() { order.push_back("second job"); });
        // Drain is called so that the job posted outside any turn has run before the order is
        // checked.
        serializer.Drain();

        // Order shows the posted job ran after its handler ended but ahead of the later request,
        // and jobInTurn shows it ran holding the turn.
        EXPECT_EQ((std::vector<std::string>{"handler", "posted job", "next request", "second job"}), order);
        EXPECT_TRUE(jobInTurn);
    }

    TEST(RequestSerializerTest, OneAccountsWaitingRequestsHoldAnothersBackByOneTurnNotByAllOfThem)
    {
        RequestSerializer serializer("test serializer");
        std::mutex orderMutex;
        std::vector<std::string> order;
        std::vector<std::future<void>> requests;
        const auto ask = [&](const std::string& account, const std::string& name) {
            requests.push_back(std::async(std::launch::async, [&, account, name]() {
                serializer.RunInTurn(
                    [&]() {
                        const std::lock_guard<std::mutex> lock(orderMutex);
                        order.push_back(name);
                    },
                    account);
            }));
        };

        // The holder keeps the turn until all four requests wait, so their order depends only on
        // how the serializer picks the next one.
        serializer.RunInTurn(
            [&]() {
                // Sessions whose peers are gone queue up, then another account's request comes.
                for (int index = 1; index <= 3; ++index)
                {
                    ask("flooder", "flooder " + std::to_string(index));
                    // Each flooder request starts only after the one before it is waiting, so
                    // their arrival order is fixed as 1, 2, 3.
                    ASSERT_TRUE(WaitFor([&]() { return serializer.WaitingForTurn() == static_cast<std::size_t>(index); }));
                }
                ask("alice", "alice");
                ASSERT_TRUE(WaitFor([&]() { return serializer.WaitingForTurn() == 4; }));
            },
            "holder");
        for (std::future<void>& request : requests)
            ASSERT_EQ(std::future_status::ready, request.wait_for(Patience));

        // Alice, though she asked last, comes second: the turn passes between accounts, one
        // waiting request of each at a time, not in plain arrival order.
        EXPECT_EQ((std::vector<std::string>{"flooder 1", "alice", "flooder 2", "flooder 3"}), order);
    }
}
