#include "Vantorel/Core/Server/UdtConnectionBudget.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using Vantorel::Core::Server::UdtConnectionBudget;

namespace
{
    // Takes a place for each account in turn; which of them got one.
    std::vector<bool> TakeInTurn(UdtConnectionBudget& budget, const std::vector<std::string>& accounts,
                                 std::vector<UdtConnectionBudget::Ticket>& held)
    {
        std::vector<bool> granted;
        for (const std::string& account : accounts)
        {
            std::optional<UdtConnectionBudget::Ticket> ticket = budget.Take(account);
            granted.push_back(ticket.has_value());
            if (ticket)
                held.push_back(std::move(*ticket));
        }
        return granted;
    }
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
        EXPECT_TRUE(budget.Take(test.accounts.back()).has_value());
        held.clear();
        EXPECT_EQ(0u, budget.InUse());
    }
}

// New shares hold for the connections taken after them; those admitted keep their places.
TEST(UdtConnectionBudget, NewSharesHoldForTheNextConnections)
{
    UdtConnectionBudget budget(1, 4);
    std::vector<UdtConnectionBudget::Ticket> held;
    EXPECT_EQ((std::vector<bool>{true, false}), TakeInTurn(budget, {"anna", "anna"}, held));
    budget.SetLimits(3, 4);
    EXPECT_EQ((std::vector<bool>{true, true, false}), TakeInTurn(budget, {"anna", "anna", "anna"}, held));
    budget.SetLimits(1, 2);
    EXPECT_EQ((std::vector<bool>{false}), TakeInTurn(budget, {"bert"}, held));
    EXPECT_EQ(3u, budget.InUse());
    held.clear();
    EXPECT_EQ(0u, budget.InUse());
}
