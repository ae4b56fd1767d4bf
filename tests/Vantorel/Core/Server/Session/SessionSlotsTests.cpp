/*
 * Checks a counter that gives each login a Slot and refuses a login with SessionLimitReached once
 * a per-user or total limit is reached. Each test builds a SessionSlots, sets limits with
 * SetLimits and then keeps the returned Slot objects in vectors so they stay counted. A Slot gives
 * its count back when it is released, destroyed or assigned over, and a moved-from Slot holds
 * nothing. The tests cover the refusal texts, the parts kept for administrators and the server's
 * own machine, lowered and invalid limits, and logins taken from several threads at once.
 */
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
        // One login attempt: the limits to set, the sessions already held, and the refusal text
        // expected, if any. In SessionLimits the first value is the per-user limit and the second
        // the total, as the expected texts show.
        struct Case
        {
            const char* name;
            SessionLimits limits;
            std::vector<std::string> holding; // users with a session already, one entry each
            std::string loggingIn;
            const char* refusal; // null: a slot is given
        };
        // With {5, 2}, two sessions of anna reach the total of 2 but not anna's limit of 5, so the
        // total's text is expected. "Anna" and "ANNA" count as one user, yet the text uses the
        // name as given at this login. Empty limits fall back to defaults that allow 16 sessions
        // for one user.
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
            // The held slots must stay alive until the checked login; a dropped Slot would give
            // its count back first.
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
                // FailureText runs the call and returns the text of what it throws, so the refusal
                // must carry the expected message.
                EXPECT_EQ(FailureText([&]() { slots.Take(c.loggingIn); }), c.refusal);
                // A refusal takes nothing.
                EXPECT_EQ(slots.Total(), static_cast<std::int32_t>(c.holding.size()));
            }
        }
    }

    // For each total, the expected sizes of the two kept parts. For a total of 128, 8 are kept for
    // administrators and 8 for the server's machine, so ordinary logins from elsewhere stop at
    // 112.
    TEST(SessionSlots, AdministratorsAndTheServersMachineKeepSlotsThatNoOrdinaryLoginFromElsewhereTakes)
    {
        struct Case
        {
            std::int32_t total;
            std::int32_t administrators;
            std::int32_t serverMachine;
        };
        // Login is {administrator, on the server's machine}, as the names of these four constants
        // show.
        const SessionSlots::Login ordinary{false, false};
        const SessionSlots::Login ordinaryOnServerMachine{false, true};
        const SessionSlots::Login administrator{true, false};
        const SessionSlots::Login administratorOnServerMachine{true, true};
        for (const Case& c : {Case{1, 0, 0}, Case{2, 1, 0}, Case{3, 1, 1}, Case{16, 1, 1}, Case{32, 2, 2},
                              Case{128, 8, 8}})
        {
            SCOPED_TRACE(c.total);
            EXPECT_EQ(SessionSlots::KeptForAdministrators(c.total), c.administrators);
            EXPECT_EQ(SessionSlots::KeptForServerMachine(c.total), c.serverMachine);
            SessionSlots slots;
            // The per-user limit equals the total, so only the total and its kept parts can refuse
            // these logins.
            slots.SetLimits(SessionLimits{c.total, c.total});
            std::vector<SessionSlots::Slot> held;
            // Ordinary logins from elsewhere stop short of both kept parts...
            for (std::int32_t session = 0; session < c.total - c.administrators - c.serverMachine; ++session)
                held.push_back(slots.Take("user" + std::to_string(session % 8), ordinary));
            EXPECT_THROW(slots.Take("anna", ordinary), SessionLimitReached);
            // ... ordinary ones on the server's machine take its part, and no more...
            for (std::int32_t session = 0; session < c.serverMachine; ++session)
                held.push_back(slots.Take("local", ordinaryOnServerMachine));
            EXPECT_THROW(slots.Take("local", ordinaryOnServerMachine), SessionLimitReached);
            // ... and administrators from anywhere still find theirs.
            for (std::int32_t session = 0; session < c.administrators; ++session)
                held.push_back(slots.Take("root", administrator));
            // With every slot taken, even an administrator on the server's machine is refused,
            // because the total itself is reached.
            EXPECT_THROW(slots.Take("root", administratorOnServerMachine), SessionLimitReached);
            EXPECT_EQ(slots.Total(), c.total);
        }
    }

    // Fills a total of 128 part by part and checks that each refusal names the cap of the part
    // that login may use, not the number held overall.
    TEST(SessionSlots, ARefusalAtTheKeptSlotsNamesTheLimitThatLoginReached)
    {
        const SessionSlots::Login ordinary{false, false};
        const SessionSlots::Login ordinaryOnServerMachine{false, true};
        const SessionSlots::Login administrator{true, false};
        const SessionSlots::Login administratorOnServerMachine{true, true};
        SessionSlots slots;
        slots.SetLimits(SessionLimits{128, 128});
        std::vector<SessionSlots::Slot> held;
        const auto fill = [&](std::int32_t count, SessionSlots::Login login) {
            for (std::int32_t session = 0; session < count; ++session)
                held.push_back(slots.Take("user" + std::to_string(session % 16), login));
        };
        const auto refusal = [&](SessionSlots::Login login) { return FailureText([&]() { slots.Take("anna", login); }); };

        // 112 ordinary logins from elsewhere reach their cap of 128 minus 8 kept for
        // administrators minus 8 for the server's machine.
        fill(112, ordinary);
        EXPECT_EQ(refusal(ordinary), "The server already has 112 sessions, the most it allows ordinary accounts; 16 "
                                     "more are kept for administrators and for the server's own machine. Try again later.");
        fill(8, ordinaryOnServerMachine);
        EXPECT_EQ(refusal(ordinaryOnServerMachine), "The server already has 120 sessions, the most it allows ordinary "
                                                    "accounts on its own machine; 8 more are kept for administrators. "
                                                    "Try again later.");
        // 120 are held by now, yet this login's cap is still 112, so its text names 112 and not
        // the count held.
        EXPECT_EQ(refusal(ordinary), "The server already has 112 sessions, the most it allows ordinary accounts; 16 "
                                     "more are kept for administrators and for the server's own machine. Try again later.");
        // Administrators from elsewhere may use the 8 slots kept for administrators, up to 120;
        // only the server's machine may take the last 8.
        fill(8, administrator);
        EXPECT_EQ(refusal(administrator), "The server already has 120 sessions, the most it allows from another machine; "
                                          "8 more are kept for the server's own machine. Try again later.");
        EXPECT_EQ(refusal(administratorOnServerMachine), "The server already has 128 sessions, the most it allows. Try "
                                                         "again later.");

        // A slot goes back to its own part: an administrator's that ends is no ordinary account's.
        held.back().Release();
        // The freed slot was in the administrators' part, so an ordinary login on the server's
        // machine, whose part is full, is still refused, while an administrator is let in.
        EXPECT_THROW(slots.Take("anna", ordinaryOnServerMachine), SessionLimitReached);
        EXPECT_TRUE(slots.Take("root", administrator).IsHeld());
    }

    // Total 2 and per-user 2; "anna" and "Anna" count as one user here as well.
    TEST(SessionSlots, AGivenBackSlotLetsTheNextLoginInOnceWhetherReleasedMovedOrDestroyed)
    {
        SessionSlots slots;
        slots.SetLimits(SessionLimits{2, 2});
        SessionSlots::Slot first = slots.Take("anna");
        {
            SessionSlots::Slot second = slots.Take("Anna");
            EXPECT_THROW(slots.Take("bob"), SessionLimitReached);
        }
        // The second slot was destroyed at the end of its block, so only the first still counts
        // for anna.
        EXPECT_EQ(slots.CountOf("anna"), 1);

        // Moved on, a slot still counts once; released twice, it is given back once.
        SessionSlots::Slot moved = std::move(first);
        EXPECT_FALSE(first.IsHeld());
        // Releasing the moved-from slot gives nothing back: bob's login below fills the total to 2
        // again.
        first.Release();
        SessionSlots::Slot bob = slots.Take("bob");
        EXPECT_EQ(slots.Total(), 2);
        moved.Release();
        // A second Release of the same slot must not lower the count twice.
        moved.Release();
        EXPECT_EQ(slots.Total(), 1);
        EXPECT_EQ(slots.CountOf("anna"), 0);

        // Assigning over a held slot gives the old one back.
        SessionSlots::Slot carl = slots.Take("carl");
        // Move assignment releases carl's slot before taking over bob's, so the total stays at 1.
        carl = std::move(bob);
        EXPECT_EQ(slots.CountOf("carl"), 0);
        EXPECT_EQ(slots.CountOf("bob"), 1);
        EXPECT_EQ(slots.Total(), 1);
    }

    TEST(SessionSlots, ALoweredLimitAppliesToLaterLoginsAndSlotsOutliveTheirCounter)
    {
        // Declared outside the block so that it outlives the SessionSlots that gave it.
        SessionSlots::Slot survivor;
        {
            SessionSlots slots;
            slots.SetLimits(SessionLimits{3, 10});
            std::vector<SessionSlots::Slot> held;
            for (int session = 0; session < 3; ++session)
                held.push_back(slots.Take("anna"));
            // Lowering the limit keeps the three slots already given; only later logins see the
            // limit of 1.
            slots.SetLimits(SessionLimits{1, 10});
            EXPECT_EQ(slots.CountOf("anna"), 3);
            EXPECT_THROW(slots.Take("anna"), SessionLimitReached);
            held.pop_back();
            held.pop_back();
            // One of anna's slots is still held, which equals the new limit of 1, so she is still
            // refused.
            EXPECT_THROW(slots.Take("anna"), SessionLimitReached);
            held.pop_back();
            survivor = slots.Take("anna");
        }
        // Released after its SessionSlots is gone; the test requires only that this does not fail.
        survivor.Release();
    }

    TEST(SessionSlots, LimitsBelowOneAreRefused)
    {
        SessionSlots slots;
        // A per-user limit or total below one throws, and the failed call leaves the limits as
        // they were, here the defaults.
        for (const SessionLimits& limits : {SessionLimits{0, 10}, SessionLimits{4, 0}, SessionLimits{-1, -1}})
            EXPECT_THROW(slots.SetLimits(limits), std::exception);
        EXPECT_EQ(slots.GetLimits(), SessionLimits());
    }

    // Sixteen logins for four users race for a total of 5; each user's four logins are far below
    // the per-user limit of 100, so only the total can refuse.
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
                    // A refused login returns an empty Slot, which holds nothing and gives nothing
                    // back when destroyed.
                    return SessionSlots::Slot();
                }
            }));
        std::vector<SessionSlots::Slot> held;
        for (auto& login : logins)
            held.push_back(login.get());
        EXPECT_EQ(given.load(), 5);
        EXPECT_EQ(slots.Total(), 5);
        // Destroying the held slots gives every count back, down to zero.
        held.clear();
        EXPECT_EQ(slots.Total(), 0);
    }
}
