#include "Vantorel/Core/Server/KeptListLedger.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace
{
    using Vantorel::Core::Server::KeptList;
    using Vantorel::Core::Server::KeptListLedger;

    const std::string TooLarge =
        "The transfer's file list is too large for the server's memory. Send fewer files at a time.";
    const std::string AccountFull =
        "This account keeps as many prepared transfers' file lists as the server's memory allows it. Finish or "
        "cancel one of its transfers, or try again later.";
    const std::string ServerFull =
        "The server keeps as many prepared transfers' file lists as its memory allows. Try again later.";

    struct Held
    {
        std::string account;
        std::size_t bytes;
    };

    struct KeepCase
    {
        const char* what;
        std::vector<Held> before;
        std::string account;
        std::size_t bytes;
        std::size_t replaces;
        // Empty when the list is kept.
        std::string reason;
    };

    // A ledger of 1000 bytes: 500 for one account.
    TEST(KeptListLedgerTest, KeepsWithinTheAccountsPartAndTheWholeNetOfTheReplacedList)
    {
        const std::vector<KeepCase> cases = {
            {"an account's whole part", {}, "anna", 500, 0, ""},
            {"more than an account's part, whatever it replaces", {{"anna", 500}}, "anna", 501, 500, TooLarge},
            {"beyond the account's part", {{"anna", 300}}, "anna", 201, 0, AccountFull},
            {"up to the account's part", {{"anna", 300}}, "anna", 200, 0, ""},
            {"the same size as the list it replaces, at the part", {{"anna", 500}}, "anna", 500, 500, ""},
            {"net of a replaced list, beside another session's", {{"anna", 200}, {"anna", 300}}, "anna", 300, 300, ""},
            {"net of a replaced list, yet beyond the part", {{"anna", 200}, {"anna", 300}}, "anna", 301, 300, AccountFull},
            {"names in any letter case are one account", {{"ANNA", 400}}, "anna", 101, 0, AccountFull},
            {"another account's lists are not replaced", {{"bob", 500}}, "anna", 500, 500, ""},
            {"a replaced figure above what the account keeps frees nothing else",
             {{"bob", 500}, {"carl", 300}, {"anna", 100}},
             "anna",
             201,
             1000,
             ServerFull},
            {"the whole is full", {{"bob", 500}, {"carl", 400}}, "anna", 101, 0, ServerFull},
            {"the whole, net of the replaced list", {{"bob", 500}, {"anna", 400}}, "anna", 500, 400, ""},
        };
        for (const KeepCase& test : cases)
        {
            KeptListLedger ledger(1000);
            std::vector<KeptList> kept;
            std::size_t before = 0;
            for (const Held& held : test.before)
            {
                std::string reason;
                std::optional<KeptList> list = ledger.Keep(held.account, held.bytes, 0, reason);
                ASSERT_TRUE(list) << test.what << ": " << reason;
                kept.push_back(std::move(*list));
                before += held.bytes;
            }
            std::string reason;
            const std::optional<KeptList> list = ledger.Keep(test.account, test.bytes, test.replaces, reason);
            EXPECT_EQ(test.reason, reason) << test.what;
            EXPECT_EQ(test.reason.empty(), list.has_value()) << test.what;
            // A refusal charges nothing; a list kept is charged whole until the replaced one goes.
            EXPECT_EQ(before + (list ? test.bytes : 0), ledger.Kept()) << test.what;
        }
    }

    TEST(KeptListLedgerTest, AListsChargeGoesWithItsTokenOrAsItShrinks)
    {
        KeptListLedger ledger(1000);
        std::string reason;
        std::optional<KeptList> list = ledger.Keep("Anna", 400, 0, reason);
        ASSERT_TRUE(list);
        EXPECT_EQ(400u, ledger.KeptFor("anna"));

        // Moved, it is charged once; the moved-from token gives nothing back.
        KeptList moved = std::move(*list);
        list.reset();
        EXPECT_EQ(400u, ledger.Kept());
        EXPECT_EQ(400u, moved.Held());

        // What its report still needs stays; growing is no shrink.
        moved.ShrinkTo(50);
        EXPECT_EQ(50u, ledger.KeptFor("ANNA"));
        moved.ShrinkTo(300);
        EXPECT_EQ(50u, moved.Held());
        EXPECT_EQ(50u, ledger.Kept());

        // Assigning over a token gives its charge back first.
        std::optional<KeptList> other = ledger.Keep("bob", 200, 0, reason);
        ASSERT_TRUE(other);
        moved = std::move(*other);
        EXPECT_EQ(0u, ledger.KeptFor("anna"));
        EXPECT_EQ(200u, ledger.Kept());
        {
            const KeptList gone = std::move(moved);
        }
        EXPECT_EQ(0u, ledger.Kept());
        EXPECT_EQ(0u, ledger.KeptFor("bob"));
    }

    // The desktop program runs every transfer in one session: each next list is kept beside the last
    // one, then the last one goes, for as many rounds as it likes, at the account's whole part.
    TEST(KeptListLedgerTest, ASessionKeepsListAfterListOfItsPartsSizeWhileAnotherAccountFillsTheRest)
    {
        KeptListLedger ledger(1000);
        std::string reason;
        std::optional<KeptList> bob = ledger.Keep("bob", 500, 0, reason);
        ASSERT_TRUE(bob);
        KeptList current;
        for (int round = 0; round < 5; ++round)
        {
            std::optional<KeptList> next = ledger.Keep("anna", 500, current.Held(), reason);
            ASSERT_TRUE(next) << round << ": " << reason;
            current = std::move(*next);
            EXPECT_EQ(500u, ledger.KeptFor("anna"));
        }
        // A second session of hers is refused while the first keeps its part, and told why.
        EXPECT_FALSE(ledger.Keep("anna", 1, 0, reason));
        EXPECT_EQ(AccountFull, reason);
    }

    TEST(KeptListLedgerTest, ASmallerCapacityJudgesNewListsAndLeavesKeptOnesKept)
    {
        KeptListLedger ledger(1000);
        std::string reason;
        std::optional<KeptList> list = ledger.Keep("anna", 400, 0, reason);
        ASSERT_TRUE(list);
        ledger.SetCapacity(400);
        EXPECT_EQ(200u, ledger.AccountPart());
        EXPECT_EQ(400u, ledger.Kept());
        EXPECT_FALSE(ledger.Keep("bob", 1, 0, reason));
        EXPECT_EQ(ServerFull, reason);
        // Her next list replaces this one and fits the new part.
        EXPECT_TRUE(ledger.Keep("anna", 200, list->Held(), reason));
    }
}
