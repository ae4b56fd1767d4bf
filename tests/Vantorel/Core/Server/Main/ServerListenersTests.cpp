#include "Vantorel/Core/Server/ServerListeners.h"

#include "Pal/Network/NetworkAdapter.h"
#include "Pal/Network/NetworkInitializer.h"
#include "Pal/Network/Socket.h"
#include "Pal/Network/UdtSocket.h"
#include "Pal/RuntimeException.h"

#include "MainTestSupport.h"
#include "Vantorel/Core/Server/ServerTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <vector>

namespace
{
    using namespace ServerMainTests;
    using namespace Vantorel::Core::Server;
    using Pal::Network::NetworkAdapter;
    using Testing::FailureText;
    using Testing::LogCapture;

    NetworkAdapter Loopback()
    {
        NetworkAdapter adapter;
        adapter.SetName("dev1");
        adapter.SetAddressText("127.0.0.1");
        adapter.SetKind(NetworkAdapter::LoopbackKind);
        return adapter;
    }

    class ServerListeners : public ::testing::Test
    {
    protected:
        Pal::Network::NetworkInitializer network_;
        std::atomic<bool> running_{true};
    };

    TEST_F(ServerListeners, ListenOnTheInterfaceAddressAndPortAndRefuseNegativePorts)
    {
        EXPECT_EQ("Port numbers cannot be negative.",
                  FailureText([]() { ListenTcpPort(TcpDataListenerName, Loopback(), -1); }));
        EXPECT_EQ("Port numbers cannot be negative.",
                  FailureText([]() { ListenUdpDataPort(UdtDataListenerName, Loopback(), -1); }));

        LogCapture log;
        const int port = FreeTcpPort();
        const auto listening = ListenTcpPort(TcpDataListenerName, Loopback(), port);
        EXPECT_TRUE(listening->GetNoDelay());
        EXPECT_EQ("127.0.0.1:" + std::to_string(port), listening->GetLocalEndpoint().ToString());
        EXPECT_TRUE(log.Contains(Pal::Logging::Debug,
                                 "TCP data channel: listening on 127.0.0.1:" + std::to_string(port)));

        auto client = Pal::Network::Socket::CreateTcp();
        client->Connect("127.0.0.1", port);
        EXPECT_TRUE(listening->Accept(AcceptWaitSeconds) != nullptr);
    }

    TEST_F(ServerListeners, TcpLoopLogsAFailurePausesAndAcceptsTheNextConnectionUntilStopped)
    {
        const int port = FreeTcpPort();
        const auto listening = ListenTcpPort(ControlListenerName, Loopback(), port);
        std::vector<std::string> remotes;
        int calls = 0;

        LogCapture log;
        auto loop = std::async(std::launch::async, [&]() {
            RunTcpAcceptLoop(
                *listening, running_,
                [&](Pal::Network::Socket& ready) {
                    const auto accepted = ready.Accept(AcceptWaitSeconds);
                    if (++calls == 1)
                        Pal::Throw("the first connection failed");
                    remotes.push_back(accepted->GetRemoteEndpoint().GetHost());
                    running_ = false;
                },
                ControlAcceptFailurePrefix);
        });

        auto first = Pal::Network::Socket::CreateTcp();
        first->Connect("127.0.0.1", port);
        ASSERT_TRUE(WaitUntil([&]() { return log.Contains(Pal::Logging::Info, "Server poll failure: the first connection failed"); }));
        auto second = Pal::Network::Socket::CreateTcp();
        second->Connect("127.0.0.1", port);

        ASSERT_EQ(std::future_status::ready, loop.wait_for(WaitLimit));
        loop.get();
        EXPECT_EQ(2, calls);
        EXPECT_EQ(std::vector<std::string>{"127.0.0.1"}, remotes);
    }

    TEST_F(ServerListeners, UdtLoopHandsEachConnectionOverUntilStopped)
    {
        const int port = FreeUdpPort();
        std::atomic<int> accepted{0};
        auto loop = std::async(std::launch::async, [&]() {
            RunUdtAcceptLoop(ListenUdpDataPort(UdtDataListenerName, Loopback(), port), running_,
                             [&](Pal::Network::UdtSocket&& socket) {
                                 if (socket.IsOpen())
                                     ++accepted;
                                 running_ = false;
                             });
        });

        Pal::Network::UdtSocket client;
        client.Connect("127.0.0.1", port, 10);
        ASSERT_EQ(std::future_status::ready, loop.wait_for(WaitLimit));
        loop.get();
        EXPECT_EQ(1, accepted.load());
    }
}
