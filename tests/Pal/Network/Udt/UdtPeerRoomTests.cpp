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
        UdtTests::ConnectedPair pair = UdtTests::MakeConnectedPair();
        ASSERT_TRUE(pair.client.SetSendTimeout(1));
        const std::int32_t sender = pair.client.GetHandle();

        // Sends until one times out: the receiver's buffer and the sender's are full. Bounded in count.
        const std::vector<char> chunk(1 << 20, 'x');
        bool blocked = false;
        for (int i = 0; i < 1024 && !blocked; ++i)
        {
            Pal::Network::NetworkError error;
            const int sent = pair.client.Send(chunk.data(), static_cast<int>(chunk.size()), &error);
            blocked = sent <= 0;
            ASSERT_TRUE(sent > 0 || error.IsRetryable()) << "the connection failed";
        }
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
    }
}
