#include "Vantorel/Core/Server/Session/SessionSlots.h"

#include "Vantorel/Core/Server/ServerTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <vector>

namespace
{
    using Vantorel::Core::Server::SessionLimits;
    using Vantorel::Core::Server::Session::SessionLimitReached;
    using Vantorel::Core::Server::Session::SessionSlots;
    using Vantorel::Core::Server::Testing::FailureText;

    TEST(SessionSlots, ALoginBeyondEitherLimitIsRefusedWithTheLimitItReached)
    {
        struct Case
        {
            const char* name;
            SessionLimits limits;
            std::vector<std::string> holding; // users with a session already, one entry each
            std::string loggingIn;
            const char* refusal; // null: a slot is given
        };
        const Case cases[] = {
            {"below both", {2, 3}, {"anna", "bob"}, "anna", nullptr},
            {"the user's limit", {2, 3}, {"anna", "anna"}, "anna",
             "User anna already has 2 sessions, the most the server allows for one user. Close one of them and try "
             "again."},
            {"the user's limit in another letter case", {1, 3}, {"Anna"}, "ANNA",
             "User ANNA already has 1 session, the most the server allows for one user. Close one of them and try "
             "again."},
            {"another user below the user's limit", {1, 3}, {"anna"}, "bob", nullptr},
            {"the total", {2, 3}, {"anna", "bob", "carl"}, "dora",
             "The server already has 3 sessions, the most it allows. Try again later."},
            {"the total before the user's", {5, 2}, {"anna", "anna"}, "anna",
             "The server already has 2 sessions, the most it allows. Try again later."},
            {"the defaults", {}, std::vector<std::string>(16, "anna"), "anna",
             "User anna already has 16 sessions, the most the server allows for one user. Close one of them and try "
             "again."},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            SessionSlots slots;
            slots.SetLimits(c.limits);
            std::vector<SessionSlots::Slot> held;
            for (const std::string& user : c.holding)
                held.push_back(slots.Take(user));

            if (c.refusal == nullptr)
            {
                EXPECT_TRUE(slots.Take(c.loggingIn).IsHeld());
            }
            else
            {
                EXPECT_THROW(slots.Take(c.loggingIn), SessionLimitReached);
                EXPECT_EQ(FailureText([&]() { slots.Take(c.loggingIn); }), c.refusal);
                // A refusal takes nothing.
                EXPECT_EQ(slots.Total(), static_cast<std::int32_t>(c.holding.size()));
            }
        }
    }

    TEST(SessionSlots, ASixteenthOfTheTotalIsKeptForLoginsThatMayUseTheReserve)
    {
        struct Case
        {
            std::int32_t total;
            std::int32_t reserved;
        };
        for (const Case& c : {Case{1, 0}, Case{2, 1}, Case{3, 1}, Case{16, 1}, Case{32, 2}, Case{128, 8}})
        {
            SCOPED_TRACE(c.total);
            EXPECT_EQ(SessionSlots::ReservedOf(c.total), c.reserved);
            SessionSlots slots;
            slots.SetLimits(SessionLimits{c.total, c.total});
            std::vector<SessionSlots::Slot> held;
            // Ordinary logins stop short of the reserve...
            for (std::int32_t session = 0; session < c.total - c.reserved; ++session)
                held.push_back(slots.Take("user" + std::to_string(session % 8), SessionSlots::Reserve::Kept));
            EXPECT_EQ(FailureText([&]() { slots.Take("anna", SessionSlots::Reserve::Kept); }),
                      "The server already has " + std::to_string(c.total - c.reserved) +
                          (c.total - c.reserved == 1 ? " session" : " sessions") + ", the most it allows. Try again later.");
            // ... which the others fill up to the total.
            for (std::int32_t session = 0; session < c.reserved; ++session)
                held.push_back(slots.Take("admin", SessionSlots::Reserve::MayUse));
            EXPECT_THROW(slots.Take("admin", SessionSlots::Reserve::MayUse), SessionLimitReached);
            EXPECT_EQ(slots.Total(), c.total);
        }
    }

    TEST(SessionSlots, AGivenBackSlotLetsTheNextLoginInOnceWhetherReleasedMovedOrDestroyed)
    {
        SessionSlots slots;
        slots.SetLimits(SessionLimits{2, 2});
        SessionSlots::Slot first = slots.Take("anna");
        {
            SessionSlots::Slot second = slots.Take("Anna");
            EXPECT_THROW(slots.Take("bob"), SessionLimitReached);
        }
        EXPECT_EQ(slots.CountOf("anna"), 1);

        // Moved on, a slot still counts once; released twice, it is given back once.
        SessionSlots::Slot moved = std::move(first);
        EXPECT_FALSE(first.IsHeld());
        first.Release();
        SessionSlots::Slot bob = slots.Take("bob");
        EXPECT_EQ(slots.Total(), 2);
        moved.Release();
        moved.Release();
        EXPECT_EQ(slots.Total(), 1);
        EXPECT_EQ(slots.CountOf("anna"), 0);

        // Assigning over a held slot gives the old one back.
        SessionSlots::Slot carl = slots.Take("carl");
        carl = std::move(bob);
        EXPECT_EQ(slots.CountOf("carl"), 0);
        EXPECT_EQ(slots.CountOf("bob"), 1);
        EXPECT_EQ(slots.Total(), 1);
    }

    TEST(SessionSlots, ALoweredLimitAppliesToLaterLoginsAndSlotsOutliveTheirCounter)
    {
        SessionSlots::Slot survivor;
        {
            SessionSlots slots;
            slots.SetLimits(SessionLimits{3, 10});
            std::vector<SessionSlots::Slot> held;
            for (int session = 0; session < 3; ++session)
                held.push_back(slots.Take("anna"));
            slots.SetLimits(SessionLimits{1, 10});
            EXPECT_EQ(slots.CountOf("anna"), 3);
            EXPECT_THROW(slots.Take("anna"), SessionLimitReached);
            held.pop_back();
            held.pop_back();
            EXPECT_THROW(slots.Take("anna"), SessionLimitReached);
            held.pop_back();
            survivor = slots.Take("anna");
        }
        survivor.Release();
    }

    TEST(SessionSlots, LimitsBelowOneAreRefused)
    {
        SessionSlots slots;
        for (const SessionLimits& limits : {SessionLimits{0, 10}, SessionLimits{4, 0}, SessionLimits{-1, -1}})
            EXPECT_THROW(slots.SetLimits(limits), std::exception);
        EXPECT_EQ(slots.GetLimits(), SessionLimits());
    }

    TEST(SessionSlots, LoginsAtOnceNeverTakeMoreThanTheTotal)
    {
        SessionSlots slots;
        slots.SetLimits(SessionLimits{100, 5});
        std::atomic<int> given{0};
        std::vector<std::future<SessionSlots::Slot>> logins;
        for (int login = 0; login < 16; ++login)
            logins.push_back(std::async(std::launch::async, [&slots, &given, login]() {
                try
                {
                    SessionSlots::Slot slot = slots.Take("user" + std::to_string(login % 4));
                    ++given;
                    return slot;
                }
                catch (const SessionLimitReached&)
                {
                    return SessionSlots::Slot();
                }
            }));
        std::vector<SessionSlots::Slot> held;
        for (auto& login : logins)
            held.push_back(login.get());
        EXPECT_EQ(given.load(), 5);
        EXPECT_EQ(slots.Total(), 5);
        held.clear();
        EXPECT_EQ(slots.Total(), 0);
    }
}
