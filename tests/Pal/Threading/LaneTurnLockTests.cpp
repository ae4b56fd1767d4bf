#include "Pal/Threading/LaneTurnLock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <vector>

namespace LaneTurnLockTests
{
    using Pal::Threading::LaneTurnLock;

    constexpr auto Patience = std::chrono::seconds(30);

    // Holds the lock in the lane "holder" while the waiters ask for it one after another, each
    // taking its ticket before the next asks; then lets them go and tells the order they ran in.
    class TurnOrder
    {
    public:
        // A waiter that asks in the lane and is recorded under the name; or, with a ticket taker,
        // one that takes its ticket that way.
        struct Waiter
        {
            std::string name;
            std::string lane;
            std::function<LaneTurnLock::Ticket(LaneTurnLock&)> takeTicket;
        };

        std::vector<std::string> Run(const std::vector<Waiter>& waiters)
        {
            turn_.Lock("holder");
            std::vector<std::future<void>> running;
            for (const Waiter& waiter : waiters)
            {
                const LaneTurnLock::Ticket ticket =
                    waiter.takeTicket ? waiter.takeTicket(turn_) : turn_.TakeTicket(waiter.lane);
                running.push_back(std::async(std::launch::async, [this, ticket, name = waiter.name]() {
                    turn_.WaitForTurn(ticket);
                    {
                        const std::lock_guard<std::mutex> lock(orderMutex_);
                        order_.push_back(name);
                    }
                    turn_.Unlock();
                }));
            }
            // Every ticket was taken above: the order is fixed before anyone is let go.
            EXPECT_EQ(waiters.size(), turn_.Waiting());
            turn_.Unlock();
            for (std::future<void>& waiter : running)
                EXPECT_EQ(std::future_status::ready, waiter.wait_for(Patience));
            EXPECT_EQ(0u, turn_.Waiting());
            return order_;
        }

        LaneTurnLock& Lock() { return turn_; }

    private:
        LaneTurnLock turn_;
        std::mutex orderMutex_;
        std::vector<std::string> order_;
    };

    LaneTurnLock::Ticket Job(LaneTurnLock& turn)
    {
        return turn.TakeJobTicket();
    }

    LaneTurnLock::Ticket BehindAll(LaneTurnLock& turn)
    {
        return turn.TakeTicketBehindAll();
    }

    TEST(LaneTurnLockTest, TheTurnGoesRoundTheLanesThatWaitAndWithinALaneInTheOrderAsked)
    {
        struct Case
        {
            const char* what;
            std::vector<TurnOrder::Waiter> waiters;
            std::vector<std::string> expected;
        };
        const std::vector<Case> cases = {
            {"one lane alone",
             {{"a1", "a", {}}, {"a2", "a", {}}, {"a3", "a", {}}},
             {"a1", "a2", "a3"}},
            {"a lane of many waiters holds a later one back by one turn a round",
             {{"a1", "a", {}}, {"a2", "a", {}}, {"a3", "a", {}}, {"b1", "b", {}}, {"c1", "c", {}}, {"b2", "b", {}}},
             {"a1", "b1", "c1", "a2", "b2", "a3"}},
            {"the holder's lane asks again behind the others of the round",
             {{"holder again", "holder", {}}, {"d1", "d", {}}},
             {"d1", "holder again"}},
            {"a job comes before every later ticket and in the round being served",
             {{"a1", "a", {}}, {"a2", "a", {}}, {"job", "", Job}, {"b1", "b", {}}},
             {"a1", "job", "b1", "a2"}},
            {"a stream of jobs holds a waiter of the next round back by one job, not by all",
             {{"holder again", "holder", {}}, {"job1", "", Job}, {"job2", "", Job}, {"job3", "", Job}},
             {"job1", "holder again", "job2", "job3"}},
            {"a lane's ticket taken after jobs goes behind them",
             {{"job1", "", Job}, {"job2", "", Job}, {"e1", "e", {}}},
             {"job1", "job2", "e1"}},
            {"a ticket behind all comes after every ticket taken before it",
             {{"a1", "a", {}}, {"a2", "a", {}}, {"a3", "a", {}}, {"drain", "", BehindAll}, {"b1", "b", {}}},
             {"a1", "b1", "a2", "a3", "drain"}},
        };
        for (const Case& testCase : cases)
        {
            SCOPED_TRACE(testCase.what);
            TurnOrder order;
            EXPECT_EQ(testCase.expected, order.Run(testCase.waiters));
        }
    }

    TEST(LaneTurnLockTest, ALaneThatHadTheRoundBeingServedWaitsForTheNextOneAndALongIdleOneJoinsIt)
    {
        TurnOrder order;
        LaneTurnLock& lock = order.Lock();
        lock.Lock("b");
        lock.Unlock();
        // "a" has two rounds while nobody else asks: "b", idle since, is not sent behind them, and
        // "a" is not let ahead of it.
        lock.Lock("a");
        lock.Unlock();
        lock.Lock("a");
        lock.Unlock();
        EXPECT_EQ((std::vector<std::string>{"b1", "a1", "b2", "a2"}),
                  order.Run({{"b1", "b", {}}, {"a1", "a", {}}, {"b2", "b", {}}, {"a2", "a", {}}}));
        EXPECT_EQ(0u, lock.WaitingIn("a"));
        EXPECT_EQ(0u, lock.WaitingIn("b"));
    }

    TEST(LaneTurnLockTest, ATicketGivenBackHoldsNoOneBehindIt)
    {
        LaneTurnLock lock;
        // A job's ticket at the head of the line and a lane's behind it, both given back: the lane
        // ticket taken between them gets the turn, and nothing waits afterwards.
        const LaneTurnLock::Ticket job = lock.TakeJobTicket();
        const LaneTurnLock::Ticket waiting = lock.TakeTicket("a");
        const LaneTurnLock::Ticket laneTicket = lock.TakeTicket("b");
        std::future<void> waiter = std::async(std::launch::async, [&lock, waiting]() {
            lock.WaitForTurn(waiting);
            lock.Unlock();
        });
        lock.GiveBack(job);
        lock.GiveBack(laneTicket);
        ASSERT_EQ(std::future_status::ready, waiter.wait_for(Patience));
        EXPECT_EQ(0u, lock.Waiting());
        EXPECT_EQ(0u, lock.WaitingIn("b"));
        // A ticket already granted is not given back twice.
        lock.GiveBack(waiting);
        lock.Lock("c");
        lock.Unlock();
    }
}
