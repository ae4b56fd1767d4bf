#include "Vantorel/Core/Common/Rpc/MessageMemoryBudget.h"

#include "ChannelTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <thread>

namespace
{
    using Vantorel::Core::Common::Rpc::KeptMemory;
    using Vantorel::Core::Common::Rpc::MessageMemoryBudget;
    using Vantorel::Core::Common::Rpc::MessageMemoryHolder;

    // Kept memory may take half of it, one account a quarter.
    constexpr std::size_t Capacity = 4000;
    const std::atomic<bool> NotCancelled{false};

    std::chrono::steady_clock::time_point Later()
    {
        return std::chrono::steady_clock::now() + ChannelTests::WaitLimit;
    }

    TEST(KeptMemoryTest, KeptMemoryComesOutOfItsMessagesChargeAndStaysChargedUntilItGoes)
    {
        MessageMemoryBudget budget(Capacity);
        MessageMemoryHolder alice(budget, "alice");
        MessageMemoryHolder bob(budget, "bob");
        ASSERT_EQ(MessageMemoryHolder::Outcome::Charged, alice.RaiseTo(1000, Later(), NotCancelled));
        ASSERT_EQ(MessageMemoryHolder::Outcome::Charged, bob.RaiseTo(3000, Later(), NotCancelled));

        // The budget is full, yet what alice's message holds covers what it leaves kept.
        std::string reason;
        std::optional<KeptMemory> kept = alice.Keep(600, reason);
        ASSERT_TRUE(kept) << reason;
        EXPECT_EQ(600u, kept->Held());
        EXPECT_EQ(400u, alice.Held());
        EXPECT_EQ(Capacity, budget.Charged());
        EXPECT_EQ(600u, budget.Kept());

        // Once the message is answered, its charge goes; the kept part stays with alice's account.
        alice.Release();
        EXPECT_EQ(3600u, budget.Charged());
        EXPECT_EQ(600u, budget.ChargedTo("Alice"));
        EXPECT_EQ(600u, budget.KeptFor("alice"));

        // Moved along with what keeps it, and given back when that goes.
        KeptMemory moved = std::move(*kept);
        kept.reset();
        EXPECT_EQ(600u, budget.Kept());
        moved = KeptMemory();
        EXPECT_EQ(0u, budget.Kept());
        EXPECT_EQ(0u, budget.ChargedTo("alice"));
        EXPECT_EQ(3000u, budget.Charged());
    }

    TEST(KeptMemoryTest, KeptMemoryBeyondWhatIsLeftForItIsRefusedWithTheReasonAndNothingChanges)
    {
        struct Case
        {
            const char* name;
            // Kept already, by alice and by each of two other accounts, and what another message holds.
            std::size_t aliceKeeps;
            std::size_t othersKeep;
            std::size_t otherMessageHolds;
            // What alice's message holds and what it would keep.
            std::size_t messageHolds;
            std::size_t cost;
            const char* reason; // none: kept
            // What may be charged anew without room.
            std::size_t withoutRoom = 0;
            // What alice keeps already for the list this one replaces (her session's last transfer).
            std::size_t replaces = 0;
        };
        const Case cases[] = {
            {"an account's part at most", 0, 0, 0, 1001, 1001, "too large for the server's memory"},
            {"an account's part, what it keeps included", 600, 0, 0, 500, 500, "This account keeps as many"},
            {"what is left of its part", 600, 0, 0, 400, 400, nullptr},
            {"all accounts' part", 0, 1000, 0, 100, 100, "The server keeps as many"},
            {"what is left of all accounts' part", 0, 900, 0, 200, 200, nullptr},
            // A request too small to be charged (a download's first step) keeps what it found.
            {"charged anew when there is room", 0, 0, 2000, 0, 900, nullptr},
            {"beyond its message's charge, only with room", 0, 0, 3500, 100, 600, "busy with other large requests"},
            {"the part its message's charge covers needs no room", 0, 0, 3000, 1000, 1000, nullptr},
            // A small request's list is kept however busy others' messages keep the budget.
            {"a rest within what needs no room", 0, 0, 3500, 100, 600, nullptr, 500},
            {"a rest beyond what needs no room, only with room", 0, 0, 3500, 100, 600, "busy with other large requests", 499},
            {"what needs no room is still bound by the kept parts", 0, 1000, 2000, 0, 100, "The server keeps as many", 100},
            // A session's next transfer as large as its last is never refused for it.
            {"an account's part, net of the list it replaces", 600, 0, 0, 600, 600, nullptr, 0, 600},
            {"all accounts' part, net of the list it replaces", 500, 500, 0, 500, 500, nullptr, 0, 500},
            {"net of no more than the account keeps", 300, 800, 0, 500, 500, "The server keeps as many", 0, 1000},
        };
        for (const Case& test : cases)
        {
            SCOPED_TRACE(test.name);
            MessageMemoryBudget budget(Capacity);
            std::string reason;
            const auto keep = [&](const std::string& account, std::size_t cost) {
                MessageMemoryHolder message(budget, account);
                EXPECT_EQ(MessageMemoryHolder::Outcome::Charged, message.RaiseTo(cost, Later(), NotCancelled));
                std::optional<KeptMemory> kept = message.Keep(cost, reason);
                EXPECT_TRUE(kept) << reason;
                return kept ? std::move(*kept) : KeptMemory();
            };
            const KeptMemory aliceKeeps = keep("alice", test.aliceKeeps);
            const KeptMemory carolKeeps = keep("carol", test.othersKeep);
            const KeptMemory erinKeeps = keep("erin", test.othersKeep);
            MessageMemoryHolder other(budget, "dave");
            ASSERT_EQ(MessageMemoryHolder::Outcome::Charged, other.RaiseTo(test.otherMessageHolds, Later(), NotCancelled));
            MessageMemoryHolder message(budget, "alice");
            ASSERT_EQ(MessageMemoryHolder::Outcome::Charged, message.RaiseTo(test.messageHolds, Later(), NotCancelled));
            const std::size_t charged = budget.Charged();
            const std::size_t kept = budget.Kept();

            reason.clear();
            const std::optional<KeptMemory> result = message.Keep(test.cost, reason, test.withoutRoom, test.replaces);
            if (test.reason == nullptr)
            {
                ASSERT_TRUE(result) << reason;
                EXPECT_EQ(kept + test.cost, budget.Kept());
                EXPECT_EQ(std::max(charged, charged - test.messageHolds + test.cost), budget.Charged());
                continue;
            }
            EXPECT_FALSE(result);
            EXPECT_NE(std::string::npos, reason.find(test.reason)) << reason;
            EXPECT_EQ(charged, budget.Charged());
            EXPECT_EQ(kept, budget.Kept());
            EXPECT_EQ(test.messageHolds, message.Held());
        }
    }

    // Accounts that fill the kept part between them would take back every room that frees as their
    // sessions replace their lists; an account refused for want of that room has it held until it
    // keeps its list or the hold lapses: the first refused, or one that keeps less than it. The hold
    // keeps out only accounts beyond their part of the rest.
    TEST(KeptMemoryTest, RoomFreedAfterARefusalForWantOfItIsHeldForTheRefusedAccountForAWhile)
    {
        MessageMemoryBudget budget(Capacity);
        auto now = std::chrono::steady_clock::now();
        budget.SetClock([&now] { return now; });
        std::string reason;
        const auto keep = [&](const std::string& account, std::size_t cost) {
            MessageMemoryHolder message(budget, account);
            EXPECT_EQ(MessageMemoryHolder::Outcome::Charged,
                      message.RaiseTo(cost, now + std::chrono::hours(1), NotCancelled));
            reason.clear();
            return message.Keep(cost, reason);
        };
        const char* const full = "The server keeps as many";

        std::optional<KeptMemory> carol = keep("carol", 1000);
        std::optional<KeptMemory> erin = keep("erin", 600);
        std::optional<KeptMemory> gina = keep("gina", 400);
        ASSERT_TRUE(carol && erin && gina);
        // Erin, refused first, would have the room; dave, who keeps nothing, takes it over.
        EXPECT_FALSE(keep("erin", 300));
        EXPECT_NE(std::string::npos, reason.find(full)) << reason;
        EXPECT_FALSE(keep("dave", 800));
        EXPECT_NE(std::string::npos, reason.find(full)) << reason;
        gina.reset();
        EXPECT_FALSE(keep("erin", 300)) << "the room is dave's now";
        // Bob, refused after dave and keeping no less, holds nothing.
        EXPECT_FALSE(keep("bob", 900));

        // Carol's session replaces its list: she keeps only what leaves dave's room free.
        carol.reset();
        EXPECT_FALSE(keep("carol", 1000));
        EXPECT_NE(std::string::npos, reason.find(full)) << reason;
        EXPECT_FALSE(keep("bob", 700)) << "nor does bob";
        carol = keep("carol", 600);
        ASSERT_TRUE(carol) << reason;
        std::optional<KeptMemory> dave = keep("dave", 800);
        ASSERT_TRUE(dave) << reason;
        EXPECT_EQ(2000u, budget.Kept());

        // Once dave kept his list the room is nobody's: what carol lets go, bob may keep.
        carol.reset();
        std::optional<KeptMemory> bob = keep("bob", 600);
        ASSERT_TRUE(bob) << reason;

        // Frank, who keeps nothing, holds the room; yet an account within its part of the rest keeps
        // its list, and the hold lapses when frank does not come back in time.
        EXPECT_FALSE(keep("frank", 900));
        erin.reset();
        gina = keep("gina", 300);
        EXPECT_TRUE(gina) << reason;
        EXPECT_FALSE(keep("erin", 300)) << "beyond her part of the rest, frank's room is held";
        now += MessageMemoryBudget::KeptRoomHeldFor;
        erin = keep("erin", 300);
        EXPECT_TRUE(erin) << reason;
    }

    // The only reader holding a charge, with nobody waiting, cannot have more beside what its account
    // keeps: it waits for its deadline and is refused, nothing else being there to give way to.
    TEST(KeptMemoryTest, ALoneHolderThatKeptMemoryLeavesNoRoomForIsRefusedAtItsDeadline)
    {
        MessageMemoryBudget budget(Capacity);
        std::optional<KeptMemory> kept;
        {
            MessageMemoryHolder earlier(budget, "alice");
            ASSERT_EQ(MessageMemoryHolder::Outcome::Charged, earlier.RaiseTo(1000, Later(), NotCancelled));
            std::string reason;
            kept = earlier.Keep(1000, reason);
            ASSERT_TRUE(kept) << reason;
        }
        MessageMemoryHolder walk(budget, "alice");
        ASSERT_EQ(MessageMemoryHolder::Outcome::Charged, walk.RaiseTo(2000, Later(), NotCancelled));
        std::future<MessageMemoryHolder::Outcome> more = std::async(std::launch::async, [&] {
            return walk.RaiseTo(Capacity - 500, std::chrono::steady_clock::now() + std::chrono::milliseconds(100),
                                NotCancelled);
        });
        ASSERT_TRUE(ChannelTests::Finishes(more));
        EXPECT_EQ(MessageMemoryHolder::Outcome::NoRoom, more.get());
        EXPECT_EQ(2000u, walk.Held());
        EXPECT_EQ(0u, budget.Waiting());
    }

    // Kept memory counts towards its account's share: what alice keeps is charged to her account
    // beside her message. A message that has not shown a pace gives way to a waiter that does not fit
    // near the end of its wait, within its share or beyond it.
    TEST(KeptMemoryTest, AnAccountThatKeepsMemoryIsTheOneThatGivesWay)
    {
        for (const bool keeps : {false, true})
        {
            SCOPED_TRACE(keeps ? "alice keeps a list" : "alice keeps nothing");
            MessageMemoryBudget budget(Capacity);
            std::optional<KeptMemory> kept;
            if (keeps)
            {
                MessageMemoryHolder earlier(budget, "alice");
                ASSERT_EQ(MessageMemoryHolder::Outcome::Charged, earlier.RaiseTo(1000, Later(), NotCancelled));
                std::string reason;
                kept = earlier.Keep(1000, reason);
                ASSERT_TRUE(kept) << reason;
            }
            // Within the share of two accounts (2000) alone, beyond it with what alice keeps.
            MessageMemoryHolder alice(budget, "alice");
            ASSERT_EQ(MessageMemoryHolder::Outcome::Charged, alice.RaiseTo(1500, Later(), NotCancelled));

            // Bob's reader waits for more than is left, its deadline near.
            MessageMemoryHolder bob(budget, "bob");
            const std::size_t bobNeeds = Capacity - budget.Charged() + 1;
            const auto deadline = std::chrono::steady_clock::now() + MessageMemoryBudget::GiveWayBeforeDeadline;
            std::future<MessageMemoryHolder::Outcome> waiter = std::async(std::launch::async, [&] {
                return bob.RaiseTo(bobNeeds, deadline, NotCancelled);
            });
            const auto limit = Later();
            while (budget.Waiting() == 0 && std::chrono::steady_clock::now() < limit)
                std::this_thread::yield();
            ASSERT_EQ(1u, budget.Waiting());

            EXPECT_EQ(keeps ? 2500u : 1500u, budget.ChargedTo("alice"));
            EXPECT_TRUE(alice.GivesWayToOthers());
            alice.Release();
            ASSERT_TRUE(ChannelTests::Finishes(waiter));
            EXPECT_EQ(MessageMemoryHolder::Outcome::Charged, waiter.get());
        }
    }
}

namespace
{
    // An account beyond its share by what it keeps alone has no message that could give way: when every
    // reader holding a charge waits, those within their shares do not wait for it, and the first waiter
    // is served rather than the circle waiting out its deadline.
    TEST(KeptMemoryTest, WhenAllHoldersWaitAnAccountBeyondItsShareByKeptMemoryAloneDoesNotHoldTheCircle)
    {
        using Outcome = MessageMemoryHolder::Outcome;
        MessageMemoryBudget budget(Capacity);
        // Deadlines never come: only giving way ends a wait, or the cancel at the end of a failed test.
        const auto start = std::chrono::steady_clock::now();
        budget.SetClock([start] { return start; });
        std::atomic<bool> cancelled{false};
        std::optional<KeptMemory> kept;
        {
            MessageMemoryHolder earlier(budget, "alice");
            ASSERT_EQ(Outcome::Charged, earlier.RaiseTo(1000, start, NotCancelled));
            std::string reason;
            kept = earlier.Keep(1000, reason);
            ASSERT_TRUE(kept) << reason;
        }
        // Five accounts: a share is 800, alice is beyond hers, every reader within its own.
        MessageMemoryHolder bob(budget, "bob");
        MessageMemoryHolder carol(budget, "carol");
        MessageMemoryHolder erin(budget, "erin");
        MessageMemoryHolder dave(budget, "dave");
        ASSERT_EQ(Outcome::Charged, bob.RaiseTo(800, start, NotCancelled));
        ASSERT_EQ(Outcome::Charged, carol.RaiseTo(800, start, NotCancelled));
        ASSERT_EQ(Outcome::Charged, erin.RaiseTo(400, start, NotCancelled));
        ASSERT_EQ(Outcome::Charged, dave.RaiseTo(400, start, NotCancelled));
        ASSERT_EQ(600u, Capacity - budget.Charged());

        const auto grow = [&](MessageMemoryHolder& holder, std::size_t cost) {
            return std::async(std::launch::async, [&holder, cost, &cancelled, start] {
                const Outcome outcome = holder.RaiseTo(cost, start + ChannelTests::WaitLimit, cancelled);
                if (outcome != Outcome::Charged)
                    holder.Release();
                return outcome;
            });
        };
        std::future<Outcome> daveGrows;
        std::future<Outcome> othersGrow[3];
        // Gone before the futures, whose threads it ends.
        struct CancelAtEnd
        {
            std::atomic<bool>& cancelled;
            ~CancelAtEnd() { cancelled = true; }
        } cancelAtEnd{cancelled};
        // Dave is first in line and needs more than is free; then each of the others needs more too.
        daveGrows = grow(dave, 1400);
        const auto limit = Later();
        while (budget.Waiting() == 0 && std::chrono::steady_clock::now() < limit)
            std::this_thread::yield();
        ASSERT_EQ(1u, budget.Waiting());
        othersGrow[0] = grow(bob, 1500);
        othersGrow[1] = grow(carol, 1500);
        othersGrow[2] = grow(erin, 1100);

        // One of the circle or more gives way, in whatever order they look, and Dave is served.
        ASSERT_TRUE(ChannelTests::Finishes(daveGrows));
        EXPECT_EQ(Outcome::Charged, daveGrows.get());
        EXPECT_EQ(1400u, dave.Held());
        EXPECT_EQ(1000u, budget.KeptFor("alice"));
        // Once he is answered, those that kept waiting grow in turn.
        dave.Release();
        std::size_t gaveWay = 0;
        for (auto& other : othersGrow)
        {
            ASSERT_TRUE(ChannelTests::Finishes(other));
            const Outcome outcome = other.get();
            EXPECT_NE(Outcome::NeverFits, outcome);
            gaveWay += outcome == Outcome::GaveWay ? 1 : 0;
        }
        EXPECT_LE(1u, gaveWay);
        EXPECT_EQ(1000u, budget.Kept());
        EXPECT_LE(budget.PeakCharged(), Capacity);
    }
}
