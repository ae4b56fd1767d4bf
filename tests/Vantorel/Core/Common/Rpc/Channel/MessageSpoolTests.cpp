#include "Vantorel/Core/Common/Rpc/MessageSpool.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace
{
    using Vantorel::Core::Common::Rpc::MessageSpool;
    using Vantorel::Core::Common::Rpc::SpooledMessage;

    const std::string GaveWay = "shared among the accounts sending them";
    const std::string SpoolFull = "The requests still arriving take as much of the server's disk as it gives them";
    const std::string AccountFull = "This account's requests still arriving take as much";

    std::optional<std::string> AppendBytes(SpooledMessage& message, std::size_t bytes)
    {
        const std::string data(bytes, 'x');
        return message.Append(data.data(), data.size());
    }

    bool Contains(const std::optional<std::string>& reason, const std::string& part)
    {
        return reason && reason->find(part) != std::string::npos;
    }

    // Messages of several accounts fill a spool of 1,200 bytes; then one more account's message (or one
    // of theirs) needs room. Who gives it: the account holding most beyond its part, its largest
    // messages first, and only while the one that needs room stays within its own part.
    TEST(MessageSpoolTest, AnAccountWithinItsPartTakesRoomFromTheOneMostBeyondItsPart)
    {
        constexpr std::size_t Total = 1200;
        struct Held
        {
            std::string account;
            std::size_t bytes;
            bool refused;
        };
        struct Case
        {
            std::string name;
            std::size_t perAccount;
            std::vector<Held> held;
            std::string needing;
            std::size_t needs;
            // Empty when the room is given.
            std::string reason;
        };
        const std::vector<Case> cases{
            {"one account holding all gives way to a second, which counts itself among the accounts",
             Total,
             {{"a", 1200, true}},
             "b",
             100,
             ""},
            {"the account most beyond its part gives, not another one beyond it",
             Total,
             {{"a", 700, true}, {"b", 500, false}},
             "c",
             300,
             ""},
            {"the largest message goes first, then the next while more room is needed",
             Total,
             {{"a", 100, false},
              {"a", 120, false},
              {"a", 140, false},
              {"a", 160, false},
              {"a", 180, true},
              {"a", 200, true},
              {"b", 300, false}},
             "b",
             300,
             ""},
            {"letter case names the same account", Total, {{"Alice", 900, true}, {"bob", 300, false}}, "BOB", 300, ""},
            {"accounts within their parts are never refused, and one beyond its own is",
             Total,
             {{"a", 600, false}, {"b", 600, false}},
             "a",
             100,
             SpoolFull},
            {"a newcomer whose need passes its part takes nothing",
             Total,
             {{"a", 700, false}, {"b", 500, false}},
             "c",
             401,
             SpoolFull},
            {"an account's own bound comes first", 500, {{"a", 500, false}, {"b", 500, false}}, "a", 1, AccountFull},
            {"with room left nobody gives", Total, {{"a", 900, false}}, "b", 300, ""},
        };
        for (const Case& test : cases)
        {
            SCOPED_TRACE(test.name);
            const TestSupport::TemporaryFolder folder;
            MessageSpool spool(folder.NarrowPath(), test.perAccount, Total, 0);
            std::vector<std::unique_ptr<SpooledMessage>> messages;
            std::size_t kept = 0;
            for (const Held& held : test.held)
            {
                messages.push_back(std::make_unique<SpooledMessage>(spool, held.account));
                ASSERT_EQ(std::nullopt, AppendBytes(*messages.back(), held.bytes));
                if (!held.refused)
                    kept += held.bytes;
            }

            SpooledMessage needing(spool, test.needing);
            const std::optional<std::string> reason = AppendBytes(needing, test.needs);
            if (test.reason.empty())
            {
                EXPECT_EQ(std::nullopt, reason);
                kept += test.needs;
            }
            else
            {
                EXPECT_TRUE(Contains(reason, test.reason)) << reason.value_or("taken");
            }
            // What the refused held went back at once; the rest stays.
            EXPECT_EQ(kept, spool.Held());
            for (std::size_t index = 0; index < test.held.size(); ++index)
            {
                SCOPED_TRACE(index);
                const std::optional<std::string> next = AppendBytes(*messages[index], 0);
                if (test.held[index].refused)
                {
                    EXPECT_TRUE(Contains(next, GaveWay)) << next.value_or("not refused");
                }
                else
                {
                    EXPECT_EQ(std::nullopt, next);
                }
            }
            messages.clear();
            EXPECT_EQ(test.reason.empty() ? test.needs : 0, spool.Held());
        }
    }

    // A refused message learns it at its next call whatever its owner does next (append, end, or read
    // back once whole), holds nothing any more, and its owner gets nothing of what it held.
    TEST(MessageSpoolTest, ARefusedMessageIsToldAtItsNextCallAndKeepsNothing)
    {
        enum class Next
        {
            Append,
            Finish,
            Load,
        };
        for (const Next next : {Next::Append, Next::Finish, Next::Load})
        {
            SCOPED_TRACE(static_cast<int>(next));
            const TestSupport::TemporaryFolder folder;
            constexpr std::size_t Total = 2 * SpooledMessage::WriteBufferBytes;
            MessageSpool spool(folder.NarrowPath(), Total, Total, 0);
            // Beyond one write buffer: some of it is on disk.
            SpooledMessage holder(spool, "holder");
            ASSERT_EQ(std::nullopt, AppendBytes(holder, Total - 1000));
            if (next == Next::Load)
            {
                ASSERT_EQ(std::nullopt, holder.Finish());
            }

            SpooledMessage needing(spool, "needing");
            ASSERT_EQ(std::nullopt, AppendBytes(needing, 2000));
            EXPECT_EQ(0u, spool.HeldBy("holder"));

            std::optional<std::string> reason;
            std::string loaded = "unread";
            if (next == Next::Append)
                reason = AppendBytes(holder, 10);
            else if (next == Next::Finish)
                reason = holder.Finish();
            else
                reason = holder.Load(loaded);
            EXPECT_TRUE(Contains(reason, GaveWay)) << reason.value_or("not refused");
            if (next == Next::Load)
            {
                EXPECT_TRUE(loaded.empty());
            }
            EXPECT_EQ(2000u, spool.Held());
        }
    }

    // The spool is shared by every session's thread: an account within its part gets all it asks for
    // while another's message is written to disk, refused and emptied from its own thread meanwhile.
    TEST(MessageSpoolTest, AnAccountWithinItsPartGetsItsRoomWhileAnotherWritesOnItsOwnThread)
    {
        constexpr std::size_t Total = 2 * 1024 * 1024;
        constexpr std::size_t Chunk = 16 * 1024;
        const std::string chunk(Chunk, 'x');
        const TestSupport::TemporaryFolder folder;
        MessageSpool spool(folder.NarrowPath(), Total, Total, 0);
        std::optional<std::string> writersEnd;
        std::thread writer([&] {
            SpooledMessage large(spool, "writer");
            // More than the whole spool: it ends refused, one way or the other.
            for (std::size_t sent = 0; sent <= Total && !writersEnd; sent += Chunk)
                writersEnd = large.Append(chunk.data(), chunk.size());
        });
        SpooledMessage fair(spool, "fair");
        std::optional<std::string> fairsEnd;
        for (std::size_t sent = 0; sent < Total / 2 && !fairsEnd; sent += Chunk)
            fairsEnd = fair.Append(chunk.data(), chunk.size());
        writer.join();
        ASSERT_EQ(std::nullopt, fairsEnd);
        EXPECT_TRUE(Contains(writersEnd, GaveWay) || Contains(writersEnd, SpoolFull)) << writersEnd.value_or("taken");
        EXPECT_EQ(Total / 2, spool.Held());
        std::string loaded;
        ASSERT_EQ(std::nullopt, fair.Finish());
        ASSERT_EQ(std::nullopt, fair.Load(loaded));
        EXPECT_EQ(Total / 2, loaded.size());
    }
}
