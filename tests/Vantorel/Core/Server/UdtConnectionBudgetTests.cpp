#include "Vantorel/Core/Server/UdtConnectionBudget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using Vantorel::Core::Server::UdtConnectionBudget;

namespace
{
    // A holder name of its own for each place asked for.
    std::string NewHolder()
    {
        static int count = 0;
        return "session " + std::to_string(++count);
    }

    // Takes a place for each account in turn, each for a holder of its own; which of them got one.
    std::vector<bool> TakeInTurn(UdtConnectionBudget& budget, const std::vector<std::string>& accounts,
                                 std::vector<UdtConnectionBudget::Ticket>& held)
    {
        std::vector<bool> granted;
        for (const std::string& account : accounts)
        {
            std::string reason;
            std::optional<UdtConnectionBudget::Ticket> ticket = budget.Reserve(account, NewHolder(), reason);
            granted.push_back(ticket.has_value());
            EXPECT_EQ(ticket.has_value(), reason.empty()) << reason;
            if (ticket)
                held.push_back(std::move(*ticket));
        }
        return granted;
    }

    // A clock the test moves.
    struct TestClock
    {
        std::chrono::steady_clock::time_point now{};
        UdtConnectionBudget::Clock Function()
        {
            return [this]() { return now; };
        }
    };
}

// An account, in any letter case, gets its share and the server its total; a place comes back when
// its ticket goes.
TEST(UdtConnectionBudget, EachAccountAndTheServerGetTheirShareUntilAConnectionCloses)
{
    struct Case
    {
        std::string name;
        std::vector<std::string> accounts;
        std::vector<bool> granted;
    };
    const std::vector<Case> cases = {
        {"an account's share, whatever its case", {"anna", "ANNA", "Anna"}, {true, true, false}},
        {"another account still gets in", {"anna", "anna", "anna", "bert"}, {true, true, false, true}},
        {"the server's total", {"anna", "bert", "carl", "dora"}, {true, true, true, false}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        UdtConnectionBudget budget(2, 3);
        std::vector<UdtConnectionBudget::Ticket> held;
        EXPECT_EQ(test.granted, TakeInTurn(budget, test.accounts, held));
        const std::size_t inUse = held.size();
        EXPECT_EQ(inUse, budget.InUse());
        held.pop_back();
        EXPECT_EQ(inUse - 1, budget.InUse());
        std::string reason;
        EXPECT_TRUE(budget.Reserve(test.accounts.back(), NewHolder(), reason).has_value()) << reason;
        held.clear();
        EXPECT_EQ(0u, budget.InUse());
    }
}

// New shares hold for the places taken after them; those held by connections keep their places.
TEST(UdtConnectionBudget, NewSharesHoldForTheNextConnections)
{
    UdtConnectionBudget budget(1, 4);
    std::vector<UdtConnectionBudget::Ticket> held;
    EXPECT_EQ((std::vector<bool>{true, false}), TakeInTurn(budget, {"anna", "anna"}, held));
    budget.SetLimits(3, 4);
    EXPECT_EQ((std::vector<bool>{true, true, false}), TakeInTurn(budget, {"anna", "anna", "anna"}, held));
    // Connected: places whose connection came are kept above a share.
    for (UdtConnectionBudget::Ticket& ticket : held)
        ASSERT_TRUE(ticket.Connect());
    budget.SetLimits(1, 2);
    EXPECT_EQ((std::vector<bool>{false}), TakeInTurn(budget, {"bert"}, held));
    EXPECT_EQ(3u, budget.InUse());
    held.clear();
    EXPECT_EQ(0u, budget.InUse());
}

// A session runs one transfer at a time: the transfer that replaces its last takes no second place,
// even at its account's share, and the place goes once both tickets have.
TEST(UdtConnectionBudget, ASessionsNextTransferTakesNoSecondPlace)
{
    UdtConnectionBudget budget(2, 2);
    std::string reason;
    std::optional<UdtConnectionBudget::Ticket> first = budget.Reserve("anna", "one", reason);
    std::optional<UdtConnectionBudget::Ticket> other = budget.Reserve("Anna", "two", reason);
    ASSERT_TRUE(first && other);
    std::optional<UdtConnectionBudget::Ticket> next = budget.Reserve("anna", "one", reason);
    ASSERT_TRUE(next.has_value()) << reason;
    EXPECT_EQ(2u, budget.InUse());
    EXPECT_FALSE(budget.Reserve("anna", "three", reason).has_value());
    first.reset();
    EXPECT_EQ(2u, budget.InUse());
    next.reset();
    EXPECT_EQ(1u, budget.InUse());
}

// Four accounts hold every place: a fifth is refused for want of room and counts as waiting, so the
// others' shares shrink to the total divided among five. An account above its share gets no new place,
// not even for a session that holds one; the first place given back goes to the one waiting. Once it
// has waited its time without asking again, the shares are those of the accounts holding places.
TEST(UdtConnectionBudget, WhileAnAccountWaitsNoneTakesMoreThanItsShare)
{
    TestClock clock;
    UdtConnectionBudget budget(4, 16, clock.Function());
    std::vector<std::string> accounts = {"anna", "bert", "carl", "dora"};
    std::vector<std::vector<UdtConnectionBudget::Ticket>> held(accounts.size());
    std::string reason;
    for (std::size_t index = 0; index < accounts.size(); ++index)
    {
        for (int place = 0; place < 4; ++place)
        {
            std::optional<UdtConnectionBudget::Ticket> ticket =
                budget.Reserve(accounts[index], accounts[index] + std::to_string(place), reason);
            ASSERT_TRUE(ticket.has_value()) << reason;
            // Connected: kept above a share that shrinks.
            ASSERT_TRUE(ticket->Connect());
            held[index].push_back(std::move(*ticket));
        }
    }
    EXPECT_EQ(16u, budget.InUse());

    EXPECT_FALSE(budget.Reserve("erin", "erin0", reason).has_value());
    EXPECT_EQ("All 16 of the server's UDT data connections are in use. This account's share is 3 of them: try "
              "again shortly, as other accounts' transfers end, or transfer over TCP.",
              reason);

    // Anna's session that holds a place replaces its transfer: refused, anna is above her share.
    EXPECT_FALSE(budget.Reserve("anna", "anna0", reason).has_value());
    EXPECT_EQ("This account already holds its share of the server's UDT data connections: 3 while 5 accounts "
              "use them. Try again once one of its transfers has ended, or transfer over TCP.",
              reason);
    // Bert's transfer ends; bert may not take its place again, erin may.
    held[1].pop_back();
    EXPECT_FALSE(budget.Reserve("bert", "bert3", reason).has_value());
    std::optional<UdtConnectionBudget::Ticket> erin = budget.Reserve("erin", "erin0", reason);
    ASSERT_TRUE(erin.has_value()) << reason;

    // Erin no longer waits once she has a place: shares count the five holders.
    held[2].pop_back();
    EXPECT_FALSE(budget.Reserve("carl", "carl3", reason).has_value());
    EXPECT_TRUE(budget.Reserve("erin", "erin1", reason).has_value()) << reason;

    // A refused account that does not ask again stops counting after its waiting time.
    held.clear();
    erin.reset();
    UdtConnectionBudget small(4, 4, clock.Function());
    std::vector<UdtConnectionBudget::Ticket> annas;
    for (int place = 0; place < 4; ++place)
    {
        annas.push_back(std::move(*small.Reserve("anna", "a" + std::to_string(place), reason)));
        ASSERT_TRUE(annas.back().Connect());
    }
    EXPECT_FALSE(small.Reserve("bert", "b", reason).has_value());
    annas.pop_back();
    EXPECT_FALSE(small.Reserve("anna", "a3", reason).has_value()) << "bert waits: anna's share is 2";
    clock.now += UdtConnectionBudget::WaitingTime;
    EXPECT_TRUE(small.Reserve("anna", "a3", reason).has_value()) << reason;
}

// A place whose connection has not come is not kept above its account's share while another account
// is refused for want of room: the refusal takes those places back and the waiter gets one; their
// transfers' connections are refused when they come. Connected places, and places within a share,
// stay.
TEST(UdtConnectionBudget, PlacesAboveAShareThatNeverConnectedGoToAnAccountThatWaits)
{
    TestClock clock;
    UdtConnectionBudget budget(4, 8, clock.Function());
    std::string reason;
    // Anna holds four, one connected; bert four, all unconnected; each alone above the share of three
    // accounts (2).
    std::vector<UdtConnectionBudget::Ticket> annas;
    std::vector<UdtConnectionBudget::Ticket> berts;
    for (int place = 0; place < 4; ++place)
    {
        annas.push_back(std::move(*budget.Reserve("anna", "a" + std::to_string(place), reason)));
        berts.push_back(std::move(*budget.Reserve("bert", "b" + std::to_string(place), reason)));
    }
    ASSERT_TRUE(annas[0].Connect());
    ASSERT_EQ(8u, budget.InUse());

    std::optional<UdtConnectionBudget::Ticket> carl = budget.Reserve("carl", "c0", reason);
    ASSERT_TRUE(carl.has_value()) << reason;
    // Each kept its share of 2, anna her connected place among them; carl has one.
    EXPECT_EQ(5u, budget.InUse());
    const std::vector<bool> annaConnects = {annas[0].Connect(), annas[1].Connect(), annas[2].Connect(),
                                            annas[3].Connect()};
    EXPECT_EQ(2, std::count(annaConnects.begin(), annaConnects.end(), true));
    EXPECT_TRUE(annaConnects[0]) << "a connected place stays";
    int bertConnects = 0;
    for (UdtConnectionBudget::Ticket& ticket : berts)
        bertConnects += ticket.Connect() ? 1 : 0;
    EXPECT_EQ(2, bertConnects);
    ASSERT_TRUE(carl->Connect());

    // A ticket taken back gives nothing back when it goes; the others do.
    annas.clear();
    EXPECT_EQ(3u, budget.InUse());
    berts.clear();
    carl.reset();
    EXPECT_EQ(0u, budget.InUse());

    // Places above a share that are all connected stay: the waiter is refused.
    UdtConnectionBudget full(4, 4, clock.Function());
    std::vector<UdtConnectionBudget::Ticket> doras;
    for (int place = 0; place < 4; ++place)
    {
        doras.push_back(std::move(*full.Reserve("dora", "d" + std::to_string(place), reason)));
        ASSERT_TRUE(doras.back().Connect());
    }
    EXPECT_FALSE(full.Reserve("erin", "e0", reason).has_value());
    EXPECT_NE(std::string::npos, reason.find("All 4")) << reason;
    EXPECT_EQ(4u, full.InUse());
}

// The server's places are as many connections' worst receive buffers as a quarter of its usable
// memory holds: at least one, at most the default total.
TEST(UdtConnectionBudget, TheServersPlacesFitAQuarterOfItsMemory)
{
    struct Case
    {
        std::uint64_t usable;
        std::size_t total;
    };
    const std::uint64_t connection = 18432000; // 12,288 slots of 1,500 bytes
    const std::uint64_t gib = std::uint64_t{1} << 30;
    for (const Case& test : std::vector<Case>{{0, 1}, {connection * 4 - 1, 1}, {connection * 8, 2}, {gib, 14},
                                              {4 * gib, 58}, {64 * gib, 64}, {UINT64_MAX, 64}})
    {
        SCOPED_TRACE(test.usable);
        EXPECT_EQ(test.total, UdtConnectionBudget::DefaultTotalFor(test.usable, connection));
    }
}
