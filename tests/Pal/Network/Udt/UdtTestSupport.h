#pragma once

#include "Pal/Network/NetworkInitializer.h"
#include "Pal/Network/UdtAcceptor.h"
#include "Pal/Network/UdtSocket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <future>
#include <string>
#include <utility>

namespace UdtTests
{
    // Every UDT test runs with the network layer started; members of a derived fixture go first.
    class UdtTest : public ::testing::Test
    {
    protected:
        Pal::Network::NetworkInitializer network;
    };

    // A socket bound to 127.0.0.1 on a port the system picks, listening.
    inline Pal::Network::UdtSocket MakeListeningSocket()
    {
        Pal::Network::UdtSocket listening;
        listening.Bind("127.0.0.1", 0);
        listening.Listen(10);
        return listening;
    }

    // Connects a client to the port on another thread; the caller accepts meanwhile. Its receives
    // time out after 5 seconds (the option can no longer be set once the peer has gone).
    inline std::future<Pal::Network::UdtSocket> ConnectLater(int port)
    {
        return std::async(std::launch::async, [port] {
            Pal::Network::UdtSocket client;
            client.SetReceiveTimeout(5);
            client.Connect("127.0.0.1", port, 5);
            return client;
        });
    }

    struct ConnectedPair
    {
        Pal::Network::UdtSocket client;
        Pal::Network::UdtSocket server;
    };

    // Accepts through an acceptor so that a client that never arrives cannot block the test.
    inline ConnectedPair MakeConnectedPair()
    {
        Pal::Network::UdtSocket listening = MakeListeningSocket();
        const int port = listening.GetLocalPort();
        // The library tells an acceptor only of connections that arrive after it is watching.
        Pal::Network::UdtAcceptor acceptor(std::move(listening));
        std::future<Pal::Network::UdtSocket> client = ConnectLater(port);
        ConnectedPair pair;
        pair.server.Close();
        const bool accepted = acceptor.WaitAndAccept(
            [&pair](Pal::Network::UdtSocket&& socket) { pair.server = std::move(socket); }, 10);
        EXPECT_TRUE(accepted);
        EXPECT_TRUE(pair.server.IsOpen());
        pair.client = client.get();
        return pair;
    }

    inline double SecondsSince(std::chrono::steady_clock::time_point start)
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
}
