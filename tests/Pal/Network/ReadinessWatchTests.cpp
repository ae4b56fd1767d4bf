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
            std::array<int, 2> ends{-1, -1};
            EXPECT_EQ(0, ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends.data()));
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
        ASSERT_TRUE(watch.Add(talking.watched.Get(), 7));
        ASSERT_TRUE(watch.Add(closing.watched.Get(), 8));
        EXPECT_EQ(SocketArrival::Nothing, Pal::Network::PeekSocketArrival(talking.watched.Get()));
        EXPECT_TRUE(watch.Wait(0).empty());

        ASSERT_EQ(1, ::write(talking.peer.Get(), "x", 1));
        EXPECT_EQ(std::vector<std::uint64_t>{7}, watch.Wait(WaitLimitMilliseconds));
        EXPECT_EQ(SocketArrival::Bytes, Pal::Network::PeekSocketArrival(talking.watched.Get()));
        EXPECT_EQ(SocketArrival::Bytes, Pal::Network::PeekSocketArrival(talking.watched.Get()));
        watch.Remove(talking.watched.Get());

        closing.peer.Reset();
        EXPECT_EQ(std::vector<std::uint64_t>{8}, watch.Wait(WaitLimitMilliseconds));
        EXPECT_EQ(SocketArrival::Ended, Pal::Network::PeekSocketArrival(closing.watched.Get()));
    }

    TEST(ReadinessWatchTest, WakeEndsAWaitFromAnotherThreadWithNoSocketReady)
    {
        ReadinessWatch watch;
        SocketPair silent;
        ASSERT_TRUE(watch.Add(silent.watched.Get(), 1));
        auto waiting = std::async(std::launch::async, [&watch] { return watch.Wait(-1); });
        watch.Wake();
        ASSERT_EQ(std::future_status::ready, waiting.wait_for(std::chrono::milliseconds(WaitLimitMilliseconds)));
        EXPECT_TRUE(waiting.get().empty());
    }
}
