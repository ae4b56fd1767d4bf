#include "Pal/Network/PeerRoom.h"

#include "Pal/Network/NetworkError.h"
#include "UdtTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace
{
    using Pal::Network::PeerRoom;

    class UdtPeerRoomTests : public UdtTests::UdtTest
    {
    };

    // A UDT receiver that reads nothing advertises the library's smallest flow window once its buffer
    // is full, and still answers: full, not stalled.
    TEST_F(UdtPeerRoomTests, AUdtPeerThatReadsNothingIsFullButAnswering)
    {
        // Sends until one times out: the receiver's buffer and the sender's are full. Bounded in count.
        // The library gives a connection up when its peer's threads have not answered for seconds,
        // which a machine loaded far past its cores (the thread sanitizer's build above all) can
        // cause: then a fresh pair is tried, a few times at most.
        const std::vector<char> chunk(1 << 20, 'x');
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            UdtTests::ConnectedPair pair = UdtTests::MakeConnectedPair();
            ASSERT_TRUE(pair.client.SetSendTimeout(1));
            const std::int32_t sender = pair.client.GetHandle();
            bool blocked = false;
            bool broken = false;
            for (int i = 0; i < 1024 && !blocked && !broken; ++i)
            {
                Pal::Network::NetworkError error;
                const int sent = pair.client.Send(chunk.data(), static_cast<int>(chunk.size()), &error);
                blocked = sent <= 0 && error.IsRetryable();
                broken = sent <= 0 && !error.IsRetryable();
            }
            if (broken)
                continue;
            ASSERT_TRUE(blocked);
            PeerRoom room = Pal::Network::UdtPeerRoom(sender);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (room != PeerRoom::FullButAnswering && std::chrono::steady_clock::now() < deadline)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                room = Pal::Network::UdtPeerRoom(sender);
            }
            EXPECT_EQ(PeerRoom::FullButAnswering, room);
            EXPECT_EQ(PeerRoom::Unknown, Pal::Network::UdtPeerRoom(-1));
            return;
        }
        FAIL() << "the connection failed on every try";
    }
}
