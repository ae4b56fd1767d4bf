/*
 * Tests TurnLock as a first-come ticket lock used through lock, unlock and std::lock_guard.
 * Waiters get the turn in the order they asked, only one holds it at a time, and a thread that
 * releases and asks again queues behind those already waiting. Waiting() counts tickets drawn but
 * not yet served. The tests poll it so that each thread has queued before the next one starts,
 * which fixes the order they expect.
 */
#include "Pal/Threading/TurnLock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
    constexpr auto Patience = std::chrono::seconds(30);

    // Waits until the lock has the given number of waiters, within the patience.
    bool WaitForWaiters(const Pal::Threading::TurnLock& turn, std::uint64_t count)
    {
        // The deadline turns a count that is never reached into a false return and a test failure
        // rather than a hang.
        const auto giveUp = std::chrono::steady_clock::now() + Patience;
        // Exact equality: each loop step expects exactly one more waiter than before.
        while (turn.Waiting() != count)
        {
            if (std::chrono::steady_clock::now() > giveUp)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    TEST(TurnLockTest, WaitersGetTheTurnInTheOrderTheyAskedAndOneAtATime)
    {
        Pal::Threading::TurnLock turn;
        std::vector<int> order;
        int holders = 0;
        int mostHolders = 0;
        std::vector<std::future<void>> waiters;

        // The main thread holds the turn, so every waiter queues instead of running at once.
        turn.lock();
        constexpr int Count = 8;
        for (int index = 0; index < Count; ++index)
        {
            waiters.push_back(std::async(std::launch::async, [&, index]() {
                const std::lock_guard<Pal::Threading::TurnLock> held(turn);
                // holders and mostHolders are plain ints touched only while the turn is held;
                // mostHolders stays 1 only if no two holders ever overlap.
                mostHolders = std::max(mostHolders, ++holders);
                order.push_back(index);
                --holders;
            }));
            // Each waiter has drawn its ticket before the next one starts.
            ASSERT_TRUE(WaitForWaiters(turn, static_cast<std::uint64_t>(index + 1)));
        }
        turn.unlock();
        for (std::future<void>& waiter : waiters)
            ASSERT_EQ(std::future_status::ready, waiter.wait_for(Patience));

        EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}), order);
        EXPECT_EQ(1, mostHolders);
        EXPECT_EQ(0u, turn.Waiting());
    }

    TEST(TurnLockTest, AThreadThatGivesTheTurnBackAndAsksAgainWaitsBehindThoseWhoAskedMeanwhile)
    {
        Pal::Threading::TurnLock turn;
        std::vector<std::string> order;

        turn.lock();
        auto other = std::async(std::launch::async, [&]() {
            const std::lock_guard<Pal::Threading::TurnLock> held(turn);
            order.push_back("other");
        });
        // Without this wait the main thread could unlock and relock before the other thread drew
        // its ticket, and "again" could come first.
        ASSERT_TRUE(WaitForWaiters(turn, 1));
        turn.unlock();
        turn.lock();
        order.push_back("again");
        turn.unlock();
        ASSERT_EQ(std::future_status::ready, other.wait_for(Patience));

        EXPECT_EQ((std::vector<std::string>{"other", "again"}), order);
    }
}
