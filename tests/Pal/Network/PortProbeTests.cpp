/*
 * Checks IsTcpPortFree and IsUdpPortFree against ports held by real sockets on 127.0.0.1. A port
 * reads as taken while a socket holds it and as free once that socket is gone. TCP port numbers 0
 * and 70000 are never reported free.
 */
#include "Pal/Network/PortProbe.h"

#include "Pal/Network/Socket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
    using Pal::Network::IsTcpPortFree;
    using Pal::Network::IsUdpPortFree;

    TEST(PortProbeTest, APortIsTakenWhileASocketListensOnItAndFreeAfterwards)
    {
        // Declared outside the block so the port number outlives the listener, which is destroyed
        // at the closing brace.
        int port = 0;
        {
            const std::unique_ptr<Pal::Network::Socket> listening = Pal::Network::Socket::CreateTcp();
            listening->BindAndListenOnAnyPort("127.0.0.1");
            port = listening->GetLocalEndpoint().GetPort();
            EXPECT_FALSE(IsTcpPortFree("127.0.0.1", port));
        }
        EXPECT_TRUE(IsTcpPortFree("127.0.0.1", port));
        // 0 and 70000 lie outside 1..65535, so neither is reported free.
        EXPECT_FALSE(IsTcpPortFree("127.0.0.1", 0));
        EXPECT_FALSE(IsTcpPortFree("127.0.0.1", 70000));
    }

    TEST(PortProbeTest, AUdpPortIsTakenWhileASocketIsBoundToIt)
    {
        const int descriptor = socket(AF_INET, SOCK_DGRAM, 0);
        ASSERT_GE(descriptor, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // No port is set in address, so bind picks one; getsockname reads it back in network byte
        // order, hence ntohs.
        ASSERT_EQ(0, bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof(address)));
        socklen_t length = sizeof(address);
        ASSERT_EQ(0, getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &length));
        const int port = ntohs(address.sin_port);

        EXPECT_FALSE(IsUdpPortFree("127.0.0.1", port));
        // Closing the raw descriptor is what frees the port for the second probe.
        close(descriptor);
        EXPECT_TRUE(IsUdpPortFree("127.0.0.1", port));
    }
}
