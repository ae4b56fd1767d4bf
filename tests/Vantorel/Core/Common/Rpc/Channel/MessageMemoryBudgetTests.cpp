#include "Vantorel/Core/Common/Rpc/MessageMemoryBudget.h"

#include "ChannelTestSupport.h"
#include "Vantorel/Core/Common/Rpc/ControlChannelReader.h"
#include "Vantorel/Core/Common/Rpc/MessageMemoryCost.h"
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
    // Named apart from the MiB of the reader's tests, which share a batch with these.
    constexpr std::size_t OneMiB = 1024 * KiB;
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
                const Refusal refusal = holder.Admit(budget_.Capacity(), true);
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
        MessageMemoryBudget budget(10 * OneMiB);
        auto blocker = std::make_unique<MessageMemoryHolder>(budget, "blocker");
        ASSERT_EQ(std::nullopt, blocker->Admit(OneMiB, true));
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
        MessageMemoryBudget budget(10 * OneMiB);
        auto holder = std::make_unique<MessageMemoryHolder>(budget, "anna");
        ASSERT_EQ(std::nullopt, holder->Admit(6 * OneMiB, true));

        std::vector<std::string> order;
        std::mutex mutex;
        const auto request = [&](const std::string& account, std::size_t cost) {
            return std::async(std::launch::async, [&, account, cost]() {
                MessageMemoryHolder mine(budget, account);
                const Refusal refusal = mine.Admit(cost, true);
                {
                    const std::lock_guard<std::mutex> lock(mutex);
                    order.push_back(account + " with " + std::to_string(budget.Charged() / OneMiB) + " MiB charged");
                }
                return refusal;
            });
        };
        std::future<Refusal> large = request("bob", 8 * OneMiB);
        AwaitWaiting(budget, 1);
        std::future<Refusal> small = request("carol", 3 * OneMiB);
        AwaitWaiting(budget, 2);
        // Carol's 3 MiB would fit in the 4 left, but Bob came first.
        EXPECT_EQ(6 * OneMiB, budget.Charged());

        holder.reset();
        ASSERT_TRUE(Finishes(large));
        ASSERT_TRUE(Finishes(small));
        EXPECT_EQ(std::nullopt, large.get());
        EXPECT_EQ(std::nullopt, small.get());
        EXPECT_EQ((std::vector<std::string>{"bob with 8 MiB charged", "carol with 3 MiB charged"}), order);
        EXPECT_LE(budget.PeakCharged(), budget.Capacity());
    }

    TEST(MessageMemoryBudgetTest, ARequestThatCouldNeverFitIsRefusedAtOnceAndOneThatWaitsTooLongAsBusy)
    {
        using namespace std::chrono;
        std::atomic<std::int64_t> seconds{0};
        MessageMemoryBudget budget(10 * OneMiB);
        budget.SetClock([&seconds]() { return steady_clock::time_point{} + std::chrono::seconds(seconds.load()); });
        MessageMemoryHolder blocker(budget, "blocker");
        ASSERT_EQ(std::nullopt, blocker.Admit(10 * OneMiB, true));

        // Never: its wait would be long on the budget's clock, and it is not waited for; nor is the
        // rest of a request whose first bytes show it already.
        MessageMemoryHolder huge(budget, "anna");
        const Refusal never = huge.Admit(10 * OneMiB + 1, true);
        ASSERT_TRUE(never.has_value());
        EXPECT_EQ(0u, never->find("The request is too large for this server: reading it would take more than"));
        EXPECT_EQ(never, huge.Admit(10 * OneMiB + 1, false));
        EXPECT_EQ(std::nullopt, huge.Admit(10 * OneMiB, false));
        EXPECT_EQ(0u, budget.Waiting());

        std::future<Refusal> waiter = std::async(std::launch::async, [&]() {
            MessageMemoryHolder mine(budget, "bob");
            return mine.Admit(OneMiB, true);
        });
        AwaitWaiting(budget, 1);
        seconds = 44;
        EXPECT_EQ(std::future_status::timeout, waiter.wait_for(milliseconds(200)));
        seconds = 45;
        ASSERT_TRUE(Finishes(waiter));
        EXPECT_EQ(Busy, waiter.get());
        EXPECT_EQ(0u, budget.Waiting());
        EXPECT_EQ(10 * OneMiB, budget.Charged());
    }

    // A grant whose handler's work grows already holds memory that goes back only once it is served:
    // it waits ahead of every new request, which holds nothing. Growing grants wait only while all
    // they hold and want fits the budget together, so that no circle of them can close: one that would
    // not fit with those already waiting is refused at once, and those waiting are served in order.
    TEST(MessageMemoryBudgetTest, GrowingGrantsWaitAheadOfNewRequestsOnlyWhileTheyFitTogether)
    {
        struct Case
        {
            std::string name;
            std::size_t firstHolds, firstGrows, laterHolds, laterGrows;
            bool laterRefused;
        };
        const std::vector<Case> cases{
            {"they fit together", 2 * OneMiB, 2 * OneMiB, 2 * OneMiB, 2 * OneMiB, false},
            // Each waits for what the other holds.
            {"each needs what the other holds", 6 * OneMiB, 3 * OneMiB, 3 * OneMiB, 2 * OneMiB, true},
        };
        for (const Case& test : cases)
        {
            SCOPED_TRACE(test.name);
            MessageMemoryBudget budget(10 * OneMiB);
            auto first = std::make_unique<MessageMemoryHolder>(budget, "anna");
            auto later = std::make_unique<MessageMemoryHolder>(budget, "bob");
            auto blocker = std::make_unique<MessageMemoryHolder>(budget, "carol");
            ASSERT_EQ(std::nullopt, first->Admit(test.firstHolds, true));
            ASSERT_EQ(std::nullopt, later->Admit(test.laterHolds, true));
            ASSERT_EQ(std::nullopt, blocker->Admit(10 * OneMiB - test.firstHolds - test.laterHolds, true));
            // A new request waits in line meanwhile.
            std::future<Refusal> fresh = std::async(std::launch::async, [&]() {
                MessageMemoryHolder mine(budget, "dave");
                return mine.Admit(3 * OneMiB, true);
            });
            AwaitWaiting(budget, 1);

            std::string firstReason;
            std::future<bool> firstGrows = std::async(
                std::launch::async, [&]() { return first->ChargeHandler(test.firstGrows, firstReason); });
            AwaitWaiting(budget, 2);
            std::string laterReason;
            std::future<bool> laterGrows = std::async(
                std::launch::async, [&]() { return later->ChargeHandler(test.laterGrows, laterReason); });
            if (test.laterRefused)
            {
                ASSERT_TRUE(Finishes(laterGrows));
                EXPECT_FALSE(laterGrows.get());
                EXPECT_EQ(HandlerBusy, laterReason);
                // Refused, its handler ends and gives its grant back.
                later.reset();
            }
            else
                AwaitWaiting(budget, 3);
            blocker.reset();
            ASSERT_TRUE(Finishes(firstGrows));
            EXPECT_TRUE(firstGrows.get());
            EXPECT_EQ(test.firstGrows, first->HandlerHeld());
            if (!test.laterRefused)
            {
                ASSERT_TRUE(Finishes(laterGrows));
                EXPECT_TRUE(laterGrows.get());
                EXPECT_EQ(test.firstHolds + test.firstGrows + test.laterHolds + test.laterGrows, budget.Charged());
            }
            // The new request is served once the grown grants are done.
            EXPECT_EQ(std::future_status::timeout, fresh.wait_for(std::chrono::milliseconds(0)));
            first.reset();
            later.reset();
            ASSERT_TRUE(Finishes(fresh));
            EXPECT_EQ(std::nullopt, fresh.get());
            EXPECT_LE(budget.PeakCharged(), budget.Capacity());
        }
    }

    // A handler in the serializer's turn, which every other request waits for, is served only at once:
    // ahead of new requests when its grant grows and there is room, refused at once otherwise.
    TEST(MessageMemoryBudgetTest, AHandlerInTheTurnIsServedAtOnceOrRefusedWithoutWaiting)
    {
        MessageMemoryBudget budget(10 * OneMiB);
        // No deadline ever passes: a wait would last until the test's limit.
        budget.SetClock([]() { return std::chrono::steady_clock::time_point{}; });
        MessageMemoryHolder holder(budget, "anna");
        ASSERT_EQ(std::nullopt, holder.Admit(6 * OneMiB, true));
        MessageMemoryHolder looker(budget, "dave");
        ASSERT_EQ(std::nullopt, looker.Admit(OneMiB, true));
        std::future<Refusal> large = std::async(std::launch::async, [&]() {
            MessageMemoryHolder mine(budget, "bob");
            return mine.Admit(8 * OneMiB, true);
        });
        AwaitWaiting(budget, 1);
        Vantorel::Core::Common::Rpc::RequestSerializer serializer("test");
        const auto chargeInTurn = [&](std::size_t cost, std::string& reason) {
            return std::async(std::launch::async, [&, cost]() {
                return serializer.RunInTurn([&]() { return looker.ChargeHandler(cost, reason); }, "dave");
            });
        };
        std::string reason;
        std::future<bool> grows = chargeInTurn(OneMiB, reason);
        ASSERT_TRUE(Finishes(grows));
        EXPECT_TRUE(grows.get());
        EXPECT_EQ(8 * OneMiB, budget.Charged());
        std::future<bool> beyond = chargeInTurn(4 * OneMiB, reason);
        ASSERT_TRUE(Finishes(beyond));
        EXPECT_FALSE(beyond.get());
        EXPECT_EQ(HandlerBusy, reason);
        EXPECT_EQ(8 * OneMiB, budget.Charged());
        looker.EndRequest();
        holder.EndRequest();
        ASSERT_TRUE(Finishes(large));
        EXPECT_EQ(std::nullopt, large.get());
    }

    // Of what a handler added only its answer stays charged; an answer that exists already is recorded
    // even past the capacity; everything goes back at the end of the request and with the holder.
    TEST(MessageMemoryBudgetTest, AGrantIsChargedAndGivenBackWhenItGoes)
    {
        MessageMemoryBudget budget(1000 * KiB);
        {
            MessageMemoryHolder holder(budget, "Anna");
            ASSERT_EQ(std::nullopt, holder.Admit(400 * KiB, true));
            std::string reason;
            ASSERT_TRUE(holder.ChargeHandler(300 * KiB, reason));
            EXPECT_EQ(700 * KiB, budget.Charged());
            holder.ChargeAnswer(100 * KiB);
            EXPECT_EQ(500 * KiB, budget.Charged());
            holder.EndRequest();
            EXPECT_EQ(0u, budget.Charged());

            ASSERT_EQ(std::nullopt, holder.Admit(400 * KiB, true));
            holder.ChargeAnswer(1200 * KiB);
            EXPECT_EQ(1200 * KiB, budget.Charged());
            // A small message and its answer are covered without a charge.
            holder.EndRequest();
            using Vantorel::Core::Common::Rpc::MessageMemoryCostOf;
            ASSERT_EQ(std::nullopt, holder.Admit(MessageMemoryCostOf(SmallMessageLimit), true));
            holder.ChargeAnswer(SmallMessageLimit);
            EXPECT_EQ(0u, budget.Charged());

            ASSERT_EQ(std::nullopt, holder.Admit(400 * KiB, true));
        }
        EXPECT_EQ(0u, budget.Charged());
    }
}
