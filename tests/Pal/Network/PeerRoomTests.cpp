#include "Pal/Network/PeerRoom.h"

#include "Pal/Network/NetworkInitializer.h"
#include "Pal/Network/Socket.h"

#include "NetworkTestSupport.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <chrono>
#include <thread>
#include <vector>

namespace
{
    using Pal::Network::PeerRoom;

    // Asks until the answer is the one expected; the deadline only bounds a failure.
    PeerRoom AwaitRoom(int descriptor, PeerRoom expected)
    {
        PeerRoom room = Pal::Network::TcpPeerRoom(descriptor);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (room != expected && std::chrono::steady_clock::now() < deadline)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            room = Pal::Network::TcpPeerRoom(descriptor);
        }
        return room;
    }

    // A receiver that reads nothing shuts its window and still answers: full, not stalled; once it
    // reads, its window opens again.
    TEST(PeerRoomTests, ATcpPeerThatReadsNothingIsFullButAnsweringUntilItReads)
    {
        Pal::Network::NetworkInitializer network;
        auto pair = NetworkTests::MakeConnectedPair();
        const int sender = pair.client->GetDescriptor();
        EXPECT_EQ(PeerRoom::Open, Pal::Network::TcpPeerRoom(sender));

        // Fill both sides' buffers without blocking; bounded in count.
        const std::vector<char> chunk(65536, 'x');
        bool full = false;
        for (int i = 0; i < 4096 && !full; ++i)
            full = ::send(sender, chunk.data(), chunk.size(), MSG_DONTWAIT | MSG_NOSIGNAL) < 0;
        ASSERT_TRUE(full);
        EXPECT_EQ(PeerRoom::FullButAnswering, AwaitRoom(sender, PeerRoom::FullButAnswering));

        // The receiver drains what it holds; the window opens.
        std::vector<char> sink(1 << 20);
        for (int i = 0; i < 4096 && Pal::Network::TcpPeerRoom(sender) != PeerRoom::Open; ++i)
            ::recv(pair.server->GetDescriptor(), sink.data(), sink.size(), MSG_DONTWAIT);
        EXPECT_EQ(PeerRoom::Open, AwaitRoom(sender, PeerRoom::Open));
    }

    TEST(PeerRoomTests, NoTcpConnectionIsUnknown)
    {
        EXPECT_EQ(PeerRoom::Unknown, Pal::Network::TcpPeerRoom(-1));
    }
}
