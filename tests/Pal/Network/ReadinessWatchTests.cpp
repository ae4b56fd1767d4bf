/*
 * Exercises ReadinessWatch, which reports the keys given to Add for watched descriptors that
 * become readable or reach their end. It also exercises PeekSocketArrival and PeekSocketBacklog,
 * which inspect a socket without consuming its data. Every test uses UNIX stream socket pairs:
 * writing into or closing the peer end is what makes the watched end ready. Wake ends a Wait
 * blocked on another thread with an empty result. Under OnEachArrival a socket is reported once
 * per arrival, not again while its bytes wait unread.
 */
#include "Pal/Network/ReadinessWatch.h"

#include "Pal/IO/Detail/PosixHandles.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <future>
#include <vector>

namespace
{
    using Pal::IO::Detail::Descriptor;
    using Pal::Network::ReadinessWatch;
    using Pal::Network::SocketArrival;

    struct SocketPair
    {
        SocketPair()
        {
            // Both ends start at -1, so a failed socketpair leaves the Descriptor wrappers holding
            // -1.
            std::array<int, 2> ends{-1, -1};
            EXPECT_EQ(0, ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends.data()));
            // watched is the end registered with the watch; peer is the end the test writes into
            // or closes.
            watched.Reset(ends[0]);
            peer.Reset(ends[1]);
        }

        Descriptor watched{-1};
        Descriptor peer{-1};
    };

    // A generous limit: the wait ends at once when the event is there.
    constexpr int WaitLimitMilliseconds = 60000;

    TEST(ReadinessWatchTest, ASocketIsSeenOnceItHasBytesOrEndsAndPeekingReadsNothing)
    {
        ReadinessWatch watch;
        SocketPair talking;
        SocketPair closing;
        // Keys 7 and 8 are what Wait returns, which tells the test which socket became ready.
        ASSERT_TRUE(watch.Add(talking.watched.Get(), 7));
        ASSERT_TRUE(watch.Add(closing.watched.Get(), 8));
        EXPECT_EQ(SocketArrival::Nothing, Pal::Network::PeekSocketArrival(talking.watched.Get()));
        // Wait(0) returns at once; with nothing written the list is empty.
        EXPECT_TRUE(watch.Wait(0).empty());

        ASSERT_EQ(1, ::write(talking.peer.Get(), "x", 1));
        EXPECT_EQ(std::vector<std::uint64_t>{7}, watch.Wait(WaitLimitMilliseconds));
        EXPECT_EQ(SocketArrival::Bytes, Pal::Network::PeekSocketArrival(talking.watched.Get()));
        // Peeking twice gives Bytes both times, showing that the peek leaves the byte in the
        // socket.
        EXPECT_EQ(SocketArrival::Bytes, Pal::Network::PeekSocketArrival(talking.watched.Get()));
        // Removing talking means only closing's key can appear in the next Wait, whatever becomes
        // of talking's unread byte.
        watch.Remove(talking.watched.Get());

        // Resetting the peer closes it; the end of stream makes watched ready, and the peek
        // reports Ended.
        closing.peer.Reset();
        EXPECT_EQ(std::vector<std::uint64_t>{8}, watch.Wait(WaitLimitMilliseconds));
        EXPECT_EQ(SocketArrival::Ended, Pal::Network::PeekSocketArrival(closing.watched.Get()));
    }

    TEST(ReadinessWatchTest, WakeEndsAWaitFromAnotherThreadWithNoSocketReady)
    {
        ReadinessWatch watch;
        SocketPair silent;
        ASSERT_TRUE(watch.Add(silent.watched.Get(), 1));
        // Wait(-1) has no time limit, and silent never gets data, so only Wake can end this wait.
        auto waiting = std::async(std::launch::async, [&watch] { return watch.Wait(-1); });
        watch.Wake();
        // Wake may run before the other thread reaches Wait; either way the future must be ready
        // within the limit.
        ASSERT_EQ(std::future_status::ready, waiting.wait_for(std::chrono::milliseconds(WaitLimitMilliseconds)));
        EXPECT_TRUE(waiting.get().empty());
    }

    TEST(ReadinessWatchTest, OneWatchedOnEachArrivalIsReportedAgainOnlyWhenMoreComesAndItsBacklogIsPeeked)
    {
        ReadinessWatch watch;
        SocketPair pair;
        const int watched = pair.watched.Get();
        // The byte is written before Add, so the first report is for data already waiting at
        // registration.
        ASSERT_EQ(1, ::write(pair.peer.Get(), "a", 1));
        ASSERT_TRUE(watch.Add(watched, 3, ReadinessWatch::Reporting::OnEachArrival));
        // Reported for the byte there when added, then not again while nothing more comes.
        EXPECT_EQ(std::vector<std::uint64_t>{3}, watch.Wait(WaitLimitMilliseconds));
        EXPECT_TRUE(watch.Wait(0).empty());
        // Two bytes in one write are one arrival: one report for key 3, then nothing more.
        ASSERT_EQ(2, ::write(pair.peer.Get(), "bc", 2));
        EXPECT_EQ(std::vector<std::uint64_t>{3}, watch.Wait(WaitLimitMilliseconds));
        EXPECT_TRUE(watch.Wait(0).empty());

        std::array<std::uint8_t, 2> head{};
        // head holds 2 bytes, so copied is 2 ('a', 'b') while waiting counts all 3 ('a', 'b',
        // 'c'); nothing is consumed.
        Pal::Network::SocketBacklog backlog = Pal::Network::PeekSocketBacklog(watched, head.data(), head.size());
        EXPECT_EQ(3u, backlog.waiting);
        EXPECT_EQ(2u, backlog.copied);
        EXPECT_EQ('a', head[0]);
        EXPECT_EQ('b', head[1]);
        EXPECT_FALSE(backlog.ended);

        // Its end is an arrival too, and the bytes before it are still there to count.
        pair.peer.Reset();
        // Closing the peer is reported as a new arrival even though earlier bytes remain unread.
        EXPECT_EQ(std::vector<std::uint64_t>{3}, watch.Wait(WaitLimitMilliseconds));
        backlog = Pal::Network::PeekSocketBacklog(watched, head.data(), head.size());
        // The 3 unread bytes are still counted after the end, and ended is now set.
        EXPECT_EQ(3u, backlog.waiting);
        EXPECT_TRUE(backlog.ended);
    }
}
