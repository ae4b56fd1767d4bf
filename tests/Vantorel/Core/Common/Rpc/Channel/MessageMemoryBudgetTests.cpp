#include "Vantorel/Core/Common/Rpc/MessageMemoryBudget.h"

#include "ChannelTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
    using namespace ChannelTests;
    using Vantorel::Core::Common::Rpc::MessageMemoryBudget;
    using Vantorel::Core::Common::Rpc::MessageMemoryHolder;
    using Outcome = MessageMemoryHolder::Outcome;

    const std::atomic<bool> NotCancelled{false};

    std::chrono::steady_clock::time_point Far()
    {
        return std::chrono::steady_clock::now() + WaitLimit;
    }

    // Waits until that many holders wait in the budget (the limit only a failure bound).
    void AwaitWaiting(const MessageMemoryBudget& budget, std::size_t count)
    {
        const auto limit = std::chrono::steady_clock::now() + WaitLimit;
        while (budget.Waiting() != count && std::chrono::steady_clock::now() < limit)
            std::this_thread::yield();
        ASSERT_EQ(count, budget.Waiting());
    }

    // Requests that each need the whole budget, so that they are served one at a time in line order.
    class ServiceOrder
    {
    public:
        explicit ServiceOrder(MessageMemoryBudget& budget) : budget_(budget) {}

        // Starts a request of the account that waits in line, and waits until it does.
        void Enqueue(const std::string& name, const std::string& account)
        {
            const std::size_t before = budget_.Waiting();
            served_.push_back(std::async(std::launch::async, [this, name, account]() {
                MessageMemoryHolder holder(budget_, account);
                const Outcome outcome = holder.RaiseTo(budget_.Capacity(), Far(), NotCancelled);
                const std::lock_guard<std::mutex> lock(mutex_);
                order_.push_back(name);
                return outcome;
            }));
            AwaitWaiting(budget_, before + 1);
        }

        std::vector<std::string> Finish()
        {
            for (std::future<Outcome>& each : served_)
            {
                EXPECT_TRUE(Finishes(each));
                EXPECT_EQ(Outcome::Charged, each.get());
            }
            return order_;
        }

    private:
        MessageMemoryBudget& budget_;
        std::mutex mutex_;
        std::vector<std::string> order_;
        std::vector<std::future<Outcome>> served_;
    };

    TEST(MessageMemoryBudgetTest, AnAccountWithManyRequestsWaitsBehindOneOfEachOtherBusyAccount)
    {
        MessageMemoryBudget budget(100);
        auto blocker = std::make_unique<MessageMemoryHolder>(budget, "blocker");
        ASSERT_EQ(Outcome::Charged, blocker->RaiseTo(1, Far(), NotCancelled));
        ServiceOrder order(budget);
        order.Enqueue("anna 1", "anna");
        order.Enqueue("anna 2", "Anna");
        order.Enqueue("anna 3", "anna");
        order.Enqueue("bob 1", "bob");
        order.Enqueue("carol 1", "carol");
        blocker.reset();
        EXPECT_EQ((std::vector<std::string>{"anna 1", "bob 1", "carol 1", "anna 2", "anna 3"}), order.Finish());
        EXPECT_EQ(0u, budget.Charged());
        EXPECT_LE(budget.PeakCharged(), budget.Capacity());
    }

    // Room that frees is kept for the head of the line: a later request that would fit in it waits.
    TEST(MessageMemoryBudgetTest, NoLaterRequestOvertakesTheHeadWhileItDoesNotFit)
    {
        MessageMemoryBudget budget(100);
        auto holder = std::make_unique<MessageMemoryHolder>(budget, "anna");
        ASSERT_EQ(Outcome::Charged, holder->RaiseTo(60, Far(), NotCancelled));

        std::vector<std::string> order;
        std::mutex mutex;
        const auto request = [&](const std::string& account, std::size_t cost) {
            return std::async(std::launch::async, [&, account, cost]() {
                MessageMemoryHolder mine(budget, account);
                const Outcome outcome = mine.RaiseTo(cost, Far(), NotCancelled);
                {
                    const std::lock_guard<std::mutex> lock(mutex);
                    order.push_back(account + " with " + std::to_string(budget.Charged()) + " charged");
                }
                return outcome;
            });
        };
        std::future<Outcome> large = request("bob", 80);
        AwaitWaiting(budget, 1);
        std::future<Outcome> small = request("carol", 30);
        AwaitWaiting(budget, 2);
        // Carol's 30 would fit in the 40 left, but Bob came first.
        EXPECT_EQ(60u, budget.Charged());
        // A look that needs no wait does not overtake the line either.
        MessageMemoryHolder looker(budget, "dave");
        EXPECT_FALSE(looker.TryRaiseTo(10));

        holder.reset();
        ASSERT_TRUE(Finishes(large));
        ASSERT_TRUE(Finishes(small));
        EXPECT_EQ(Outcome::Charged, large.get());
        EXPECT_EQ(Outcome::Charged, small.get());
        EXPECT_EQ((std::vector<std::string>{"bob with 80 charged", "carol with 30 charged"}), order);
        EXPECT_LE(budget.PeakCharged(), budget.Capacity());
    }

    TEST(MessageMemoryBudgetTest, ARequestThatCouldNeverFitIsRefusedAtOnceAndOneThatWaitsTooLongAsBusy)
    {
        using namespace std::chrono;
        std::atomic<std::int64_t> seconds{0};
        MessageMemoryBudget budget(100);
        budget.SetClock([&seconds]() { return steady_clock::time_point{} + std::chrono::seconds(seconds.load()); });
        MessageMemoryHolder blocker(budget, "blocker");
        const auto start = budget.Now();
        ASSERT_EQ(Outcome::Charged, blocker.RaiseTo(100, start, NotCancelled));

        // Never: the deadline is far on the budget's clock, and it is not waited for.
        MessageMemoryHolder huge(budget, "anna");
        EXPECT_EQ(Outcome::NeverFits, huge.RaiseTo(101, start + hours(1), NotCancelled));
        EXPECT_EQ(0u, budget.Waiting());

        std::future<Outcome> waiter = std::async(std::launch::async, [&]() {
            MessageMemoryHolder mine(budget, "bob");
            return mine.RaiseTo(10, start + std::chrono::seconds(45), NotCancelled);
        });
        AwaitWaiting(budget, 1);
        seconds = 44;
        EXPECT_EQ(std::future_status::timeout, waiter.wait_for(milliseconds(200)));
        seconds = 45;
        ASSERT_TRUE(Finishes(waiter));
        EXPECT_EQ(Outcome::NoRoom, waiter.get());
        EXPECT_EQ(0u, budget.Waiting());
        EXPECT_EQ(100u, budget.Charged());
    }

    // A handler's work that grows asks its grant for more in the same line: it waits its turn behind
    // an earlier request. Two grants that each wait for more while holding what the other needs would
    // close a circle: the later one is refused at once and the earlier is served.
    TEST(MessageMemoryBudgetTest, GrowthWaitsInLineAndACircleOfGrowingGrantsIsBrokenByTheLater)
    {
        MessageMemoryBudget budget(100);
        auto first = std::make_unique<MessageMemoryHolder>(budget, "anna");
        auto later = std::make_unique<MessageMemoryHolder>(budget, "bob");
        ASSERT_EQ(Outcome::Charged, first->RaiseTo(60, Far(), NotCancelled));
        ASSERT_EQ(Outcome::Charged, later->RaiseTo(30, Far(), NotCancelled));

        std::future<Outcome> firstGrows =
            std::async(std::launch::async, [&]() { return first->RaiseTo(90, Far(), NotCancelled); });
        AwaitWaiting(budget, 1);
        // The first could still be served once the later's handler ends: nobody is refused.
        EXPECT_EQ(std::future_status::timeout, firstGrows.wait_for(std::chrono::milliseconds(200)));

        // The later grows too: neither could ever be served while the other holds on.
        std::future<Outcome> laterGrows =
            std::async(std::launch::async, [&]() { return later->RaiseTo(50, Far(), NotCancelled); });
        ASSERT_TRUE(Finishes(laterGrows));
        EXPECT_EQ(Outcome::NoRoom, laterGrows.get());
        EXPECT_EQ(std::future_status::timeout, firstGrows.wait_for(std::chrono::milliseconds(100)));
        // Refused, its handler ends and gives its grant back: the first goes on.
        later.reset();
        ASSERT_TRUE(Finishes(firstGrows));
        EXPECT_EQ(Outcome::Charged, firstGrows.get());
        EXPECT_EQ(90u, budget.Charged());
        EXPECT_LE(budget.PeakCharged(), budget.Capacity());
    }

    TEST(MessageMemoryBudgetTest, AGrantIsChargedAndGivenBackWhenItGoes)
    {
        MessageMemoryBudget budget(100);
        {
            MessageMemoryHolder holder(budget, "Anna");
            ASSERT_TRUE(holder.TryRaiseTo(40));
            EXPECT_EQ(40u, budget.Charged());
            holder.LowerTo(10);
            EXPECT_EQ(10u, budget.Charged());
            // An answer that exists already is recorded even past the capacity.
            holder.Record(120);
            EXPECT_EQ(120u, budget.Charged());
        }
        EXPECT_EQ(0u, budget.Charged());
    }
}
