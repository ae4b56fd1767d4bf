#include "Vantorel/Core/Common/Rpc/MessageMemoryBudget.h"

#include "ChannelTestSupport.h"
#include "Vantorel/Core/Common/Rpc/ControlChannelReader.h"
#include "Vantorel/Core/Common/Rpc/RequestSerializer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace
{
    using namespace ChannelTests;
    using Vantorel::Core::Common::Rpc::MessageMemoryBudget;
    using Vantorel::Core::Common::Rpc::MessageMemoryHolder;
    using Vantorel::Core::Common::Rpc::SmallMessageLimit;
    using Refusal = std::optional<std::string>;

    constexpr std::size_t KiB = 1024;
    const std::string Busy = "The server is busy with other large requests and did not read this one. Try again later.";
    const std::string HandlerBusy =
        "The server is busy with other large requests and could not answer this one. Try again later.";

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
                const Refusal refusal = holder.GrantRequest(budget_.Capacity(), true);
                const std::lock_guard<std::mutex> lock(mutex_);
                order_.push_back(name);
                return refusal;
            }));
            AwaitWaiting(budget_, before + 1);
        }

        std::vector<std::string> Finish()
        {
            for (std::future<Refusal>& each : served_)
            {
                EXPECT_TRUE(Finishes(each));
                EXPECT_EQ(std::nullopt, each.get());
            }
            return order_;
        }

    private:
        MessageMemoryBudget& budget_;
        std::mutex mutex_;
        std::vector<std::string> order_;
        std::vector<std::future<Refusal>> served_;
    };

    TEST(MessageMemoryBudgetTest, AnAccountWithManyRequestsWaitsBehindOneOfEachOtherBusyAccount)
    {
        MessageMemoryBudget budget(100);
        auto blocker = std::make_unique<MessageMemoryHolder>(budget, "blocker");
        ASSERT_EQ(std::nullopt, blocker->GrantRequest(1, true));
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
        MessageMemoryBudget budget(1000 * KiB);
        auto holder = std::make_unique<MessageMemoryHolder>(budget, "anna");
        ASSERT_EQ(std::nullopt, holder->GrantRequest(600 * KiB, true));

        std::vector<std::string> order;
        std::mutex mutex;
        const auto request = [&](const std::string& account, std::size_t cost) {
            return std::async(std::launch::async, [&, account, cost]() {
                MessageMemoryHolder mine(budget, account);
                const Refusal refusal = mine.GrantRequest(cost, true);
                {
                    const std::lock_guard<std::mutex> lock(mutex);
                    order.push_back(account + " with " + std::to_string(budget.Charged() / KiB) + " KiB charged");
                }
                return refusal;
            });
        };
        std::future<Refusal> large = request("bob", 800 * KiB);
        AwaitWaiting(budget, 1);
        std::future<Refusal> small = request("carol", 300 * KiB);
        AwaitWaiting(budget, 2);
        // Carol's 300 KiB would fit in the 400 left, but Bob came first.
        EXPECT_EQ(600 * KiB, budget.Charged());

        holder.reset();
        ASSERT_TRUE(Finishes(large));
        ASSERT_TRUE(Finishes(small));
        EXPECT_EQ(std::nullopt, large.get());
        EXPECT_EQ(std::nullopt, small.get());
        EXPECT_EQ((std::vector<std::string>{"bob with 800 KiB charged", "carol with 300 KiB charged"}), order);
        EXPECT_LE(budget.PeakCharged(), budget.Capacity());
    }

    // A handler served only at once (the serializer's turn is held) does not overtake the line either.
    TEST(MessageMemoryBudgetTest, AHandlerThatCannotWaitDoesNotOvertakeTheLine)
    {
        MessageMemoryBudget budget(1000 * KiB);
        MessageMemoryHolder holder(budget, "anna");
        ASSERT_EQ(std::nullopt, holder.GrantRequest(600 * KiB, true));
        MessageMemoryHolder looker(budget, "dave");
        ASSERT_EQ(std::nullopt, looker.GrantRequest(100 * KiB, true));
        std::future<Refusal> large = std::async(std::launch::async, [&]() {
            MessageMemoryHolder mine(budget, "bob");
            return mine.GrantRequest(800 * KiB, true);
        });
        AwaitWaiting(budget, 1);
        std::string reason;
        Vantorel::Core::Common::Rpc::RequestSerializer serializer("test");
        EXPECT_FALSE(serializer.RunInTurn([&]() { return looker.ChargeHandler(100 * KiB, reason); }, "dave"));
        EXPECT_EQ(HandlerBusy, reason);
        EXPECT_EQ(700 * KiB, budget.Charged());
        looker.EndRequest();
        holder.EndRequest();
        ASSERT_TRUE(Finishes(large));
        EXPECT_EQ(std::nullopt, large.get());
    }

    TEST(MessageMemoryBudgetTest, ARequestThatCouldNeverFitIsRefusedAtOnceAndOneThatWaitsTooLongAsBusy)
    {
        using namespace std::chrono;
        std::atomic<std::int64_t> seconds{0};
        MessageMemoryBudget budget(100);
        budget.SetClock([&seconds]() { return steady_clock::time_point{} + std::chrono::seconds(seconds.load()); });
        MessageMemoryHolder blocker(budget, "blocker");
        ASSERT_EQ(std::nullopt, blocker.GrantRequest(100, true));

        // Never: its wait would be long on the budget's clock, and it is not waited for.
        MessageMemoryHolder huge(budget, "anna");
        const Refusal never = huge.GrantRequest(101, true);
        ASSERT_TRUE(never.has_value());
        EXPECT_EQ(0u, never->find("The request is too large for this server: reading it would take more than"));
        EXPECT_EQ(never, huge.WhyNeverFits(101));
        EXPECT_EQ(std::nullopt, huge.WhyNeverFits(100));
        EXPECT_EQ(0u, budget.Waiting());

        std::future<Refusal> waiter = std::async(std::launch::async, [&]() {
            MessageMemoryHolder mine(budget, "bob");
            return mine.GrantRequest(10, true);
        });
        AwaitWaiting(budget, 1);
        seconds = 44;
        EXPECT_EQ(std::future_status::timeout, waiter.wait_for(milliseconds(200)));
        seconds = 45;
        ASSERT_TRUE(Finishes(waiter));
        EXPECT_EQ(Busy, waiter.get());
        EXPECT_EQ(0u, budget.Waiting());
        EXPECT_EQ(100u, budget.Charged());
    }

    // A handler's work that grows asks its grant for more in the same line: it waits its turn behind
    // an earlier request. Two grants that each wait for more while holding what the other needs would
    // close a circle: the later one is refused at once and the earlier is served.
    TEST(MessageMemoryBudgetTest, GrowthWaitsInLineAndACircleOfGrowingGrantsIsBrokenByTheLater)
    {
        MessageMemoryBudget budget(1000 * KiB);
        auto first = std::make_unique<MessageMemoryHolder>(budget, "anna");
        auto later = std::make_unique<MessageMemoryHolder>(budget, "bob");
        ASSERT_EQ(std::nullopt, first->GrantRequest(600 * KiB, true));
        ASSERT_EQ(std::nullopt, later->GrantRequest(300 * KiB, true));

        std::string firstReason;
        std::future<bool> firstGrows =
            std::async(std::launch::async, [&]() { return first->ChargeHandler(300 * KiB, firstReason); });
        AwaitWaiting(budget, 1);
        // The first could still be served once the later's handler ends: nobody is refused.
        EXPECT_EQ(std::future_status::timeout, firstGrows.wait_for(std::chrono::milliseconds(200)));

        // The later grows too: neither could ever be served while the other holds on.
        std::string laterReason;
        std::future<bool> laterGrows =
            std::async(std::launch::async, [&]() { return later->ChargeHandler(200 * KiB, laterReason); });
        ASSERT_TRUE(Finishes(laterGrows));
        EXPECT_FALSE(laterGrows.get());
        EXPECT_EQ(HandlerBusy, laterReason);
        EXPECT_EQ(std::future_status::timeout, firstGrows.wait_for(std::chrono::milliseconds(100)));
        // Refused, its handler ends and gives its grant back: the first goes on.
        later.reset();
        ASSERT_TRUE(Finishes(firstGrows));
        EXPECT_TRUE(firstGrows.get());
        EXPECT_EQ(900 * KiB, budget.Charged());
        EXPECT_EQ(300 * KiB, first->HandlerHeld());
        EXPECT_LE(budget.PeakCharged(), budget.Capacity());
    }

    // Of what a handler added only its answer stays charged; an answer that exists already is recorded
    // even past the capacity; everything goes back at the end of the request and with the holder.
    TEST(MessageMemoryBudgetTest, AGrantIsChargedAndGivenBackWhenItGoes)
    {
        MessageMemoryBudget budget(1000 * KiB);
        {
            MessageMemoryHolder holder(budget, "Anna");
            ASSERT_EQ(std::nullopt, holder.GrantRequest(400 * KiB, true));
            std::string reason;
            ASSERT_TRUE(holder.ChargeHandler(300 * KiB, reason));
            EXPECT_EQ(700 * KiB, budget.Charged());
            holder.ChargeAnswer(100 * KiB);
            EXPECT_EQ(500 * KiB, budget.Charged());
            holder.EndRequest();
            EXPECT_EQ(0u, budget.Charged());

            ASSERT_EQ(std::nullopt, holder.GrantRequest(400 * KiB, true));
            holder.ChargeAnswer(1200 * KiB);
            EXPECT_EQ(1200 * KiB, budget.Charged());
            // A small message's answer is covered without a charge.
            holder.EndRequest();
            ASSERT_EQ(std::nullopt, holder.GrantRequest(SmallMessageLimit, false));
            holder.ChargeAnswer(SmallMessageLimit);
            EXPECT_EQ(0u, budget.Charged());

            ASSERT_EQ(std::nullopt, holder.GrantRequest(400 * KiB, true));
        }
        EXPECT_EQ(0u, budget.Charged());
    }
}
