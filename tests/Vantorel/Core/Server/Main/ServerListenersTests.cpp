#include "Vantorel/Core/Server/ServerListeners.h"

#include "Pal/Network/NetworkAdapter.h"
#include "Pal/Network/NetworkInitializer.h"
#include "Pal/Network/PortProbe.h"
#include "Pal/Network/Socket.h"
#include "Pal/Network/Udt/UdtTestSupport.h"
#include "Pal/Network/UdtAdmission.h"
#include "Pal/Network/UdtRateControl.h"
#include "Pal/Network/UdtSocket.h"
#include "Pal/Network/WakeupEvent.h"
#include "Pal/RuntimeException.h"
#include "Vantorel/Core/Client/DataChannelClient.h"
#include "Vantorel/Core/Common/Channel/TributaryHandshake.h"
#include "Vantorel/Core/Common/Channel/UdtBufferSizes.h"

#include "MainTestSupport.h"
#include "Vantorel/Core/Server/ServerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <udt/udt.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <thread>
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
        Pal::Network::WakeupEvent wakeup_;
        std::atomic<bool> running_{true};
    };

    using Clock = std::chrono::steady_clock;

    // A connection whose work may run until the time limit from now.
    PendingConnections::Connection DeadlineIn(std::chrono::milliseconds limit)
    {
        return PendingConnections::Connection(Clock::now() + limit);
    }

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

    TEST_F(ServerListeners, TcpLoopLogsAFailureAndAcceptsTheNextConnectionUntilStopped)
    {
        const int port = FreeTcpPort();
        const auto listening = ListenTcpPort(ControlListenerName, Loopback(), port);
        std::vector<std::string> remotes;
        int calls = 0;

        LogCapture log;
        auto loop = std::async(std::launch::async, [&]() {
            RunTcpAcceptLoop(
                *listening, running_, wakeup_,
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

    // The failures the loop logged with the control loop's prefix.
    std::size_t FailuresLogged(const LogCapture& log)
    {
        std::size_t count = 0;
        for (const auto& line : log.Lines())
        {
            if (line.second.rfind(ControlAcceptFailurePrefix, 0) == 0)
                ++count;
        }
        return count;
    }

    TEST_F(ServerListeners, TcpLoopPausesAfterEveryFailureButNotAfterARefusedConnection)
    {
        const int port = FreeTcpPort();
        const auto listening = ListenTcpPort(ControlListenerName, Loopback(), port);
        LogCapture log;
        std::atomic<int> calls{0};
        std::atomic<int> accepted{0};
        std::atomic<bool> failing{true};
        // Failing without taking the connection leaves the listening socket readable, as an accept
        // that finds no descriptor left does.
        auto loop = std::async(std::launch::async, [&]() {
            RunTcpAcceptLoop(
                *listening, running_, wakeup_,
                [&](Pal::Network::Socket& ready) {
                    ++calls;
                    if (failing)
                        Pal::Throw("no descriptor left");
                    // Refused by a cap: dropped at once, without a failure.
                    ready.Accept(AcceptWaitSeconds);
                    ++accepted;
                },
                ControlAcceptFailurePrefix);
        });
        std::vector<std::unique_ptr<Pal::Network::Socket>> clients;
        const auto begun = std::chrono::steady_clock::now();
        clients.push_back(Pal::Network::Socket::CreateTcp());
        clients.back()->Connect("127.0.0.1", port);
        // Failures go on while the connection waits; then the next call takes it and the calls stop.
        ASSERT_TRUE(WaitUntil([&]() { return FailuresLogged(log) >= 3; }));
        failing = false;
        ASSERT_TRUE(WaitUntil([&]() { return accepted == 1; }));
        const auto failingFor = std::chrono::steady_clock::now() - begun;
        const int failed = calls - 1;
        // One a pause at most, however long a busy machine made that; a loop without it runs thousands.
        EXPECT_LE(failed, failingFor / AcceptFailurePause + 1);
        // Each one logged before the loop went on.
        EXPECT_EQ(static_cast<std::size_t>(failed), FailuresLogged(log));

        // Refused connections follow one another without a pause: each one logs no failure, and all
        // of them take less time than their pauses alone would.
        const int refused = 100;
        const auto started = std::chrono::steady_clock::now();
        for (int client = 1; client < refused; ++client)
        {
            clients.push_back(Pal::Network::Socket::CreateTcp());
            clients.back()->Connect("127.0.0.1", port);
        }
        EXPECT_TRUE(WaitUntil([&]() { return accepted == refused; }));
        EXPECT_LT(std::chrono::steady_clock::now() - started, AcceptFailurePause * (refused - 1));
        EXPECT_EQ(failed + refused, calls);
        EXPECT_EQ(static_cast<std::size_t>(failed), FailuresLogged(log));
        running_ = false;
        wakeup_.Set();
        ASSERT_EQ(std::future_status::ready, loop.wait_for(WaitLimit));
        loop.get();
    }

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    constexpr bool SanitizedBuild = true;
#else
    constexpr bool SanitizedBuild = false;
#endif

    TEST_F(ServerListeners, TcpLoopWithoutDescriptorsLeftPausesAndAcceptsOnceOneIsFree)
    {
        if (SanitizedBuild)
            GTEST_SKIP() << "runs in the plain build: with no descriptor left the sanitizers' own checks fail";
        const int port = FreeTcpPort();
        const auto listening = ListenTcpPort(ControlListenerName, Loopback(), port);
        const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(client, 0);
        LogCapture log;
        std::atomic<bool> accepted{false};
        auto loop = std::async(std::launch::async, [&]() {
            RunTcpAcceptLoop(
                *listening, running_, wakeup_,
                [&](Pal::Network::Socket& ready) {
                    ready.Accept(AcceptWaitSeconds);
                    accepted = true;
                    running_ = false;
                },
                ControlAcceptFailurePrefix);
        });

        // Every descriptor below a lowered limit is taken; the loop then finds one connection waiting.
        rlimit original = {};
        ASSERT_EQ(0, ::getrlimit(RLIMIT_NOFILE, &original));
        std::vector<int> taken;
        rlimit lowered = original;
        lowered.rlim_cur = static_cast<rlim_t>(client + 16);
        const auto restore = [&]() {
            ::setrlimit(RLIMIT_NOFILE, &original);
            for (int descriptor : taken)
                ::close(descriptor);
            taken.clear();
        };
        ASSERT_EQ(0, ::setrlimit(RLIMIT_NOFILE, &lowered));
        for (int descriptor; (descriptor = ::dup(client)) >= 0;)
            taken.push_back(descriptor);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const auto begun = std::chrono::steady_clock::now();
        const int connected = ::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
        // Failures come while no descriptor is free, one a pause at most however long a busy machine took.
        const bool failedTwice = WaitUntil([&]() { return FailuresLogged(log) >= 2; });
        const std::size_t failures = FailuresLogged(log);
        const auto failingFor = std::chrono::steady_clock::now() - begun;
        restore();
        ASSERT_EQ(0, connected);
        EXPECT_TRUE(failedTwice);
        EXPECT_LE(failures, static_cast<std::size_t>(failingFor / AcceptFailurePause + 1));

        ASSERT_EQ(std::future_status::ready, loop.wait_for(WaitLimit));
        loop.get();
        EXPECT_TRUE(accepted);
        ::close(client);
    }

    TEST_F(ServerListeners, UdtLoopHandsEachConnectionOverUntilStopped)
    {
        const int port = FreeUdpPort();
        std::atomic<int> accepted{0};
        std::vector<int> udpBuffers;
        auto loop = std::async(std::launch::async, [&]() {
            RunUdtAcceptLoop(ListenUdpDataPort(UdtDataListenerName, Loopback(), port), running_,
                             [&](Pal::Network::UdtSocket&& socket) {
                                 if (socket.IsOpen())
                                     ++accepted;
                                 for (const UDT::SOCKOPT option : {UDP_SNDBUF, UDP_RCVBUF})
                                 {
                                     int value = 0;
                                     int length = sizeof(value);
                                     UDT::getsockopt(socket.GetHandle(), 0, option, &value, &length);
                                     udpBuffers.push_back(value);
                                 }
                                 running_ = false;
                             });
        });

        Pal::Network::UdtSocket client;
        client.Connect("127.0.0.1", port, 10);
        // A connection is handed over once it has sent something, as a client's handshake.
        client.WriteAll("x", 1);
        ASSERT_EQ(std::future_status::ready, loop.wait_for(WaitLimit));
        loop.get();
        EXPECT_EQ(1, accepted.load());
        // The accepted connection has the UDP buffer sizes given to the listening socket before it was bound.
        EXPECT_EQ((std::vector<int>{UdtListenBufferSize, UdtListenBufferSize}), udpBuffers);
    }

    // A burst of accepts goes at once; past it, accepts wait for their turn at the steady pace, and a
    // quiet while refills the burst.
    TEST(UdtAcceptPace, ABurstGoesAtOnceThenAcceptsFollowAtTheirPace)
    {
        UdtAcceptPace pace;
        const auto start = std::chrono::steady_clock::now();
        for (int accepted = 0; accepted < UdtAcceptBurst; ++accepted)
        {
            ASSERT_EQ(std::chrono::steady_clock::duration::zero(), pace.PauseBeforeNext(start)) << accepted;
            pace.Accepted(start);
        }
        const auto turn = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(1.0 / UdtAcceptsPerSecond));
        const auto pause = pace.PauseBeforeNext(start);
        EXPECT_GT(pause, turn * 9 / 10);
        EXPECT_LE(pause, turn);
        EXPECT_EQ(std::chrono::steady_clock::duration::zero(), pace.PauseBeforeNext(start + turn));
        pace.Accepted(start + turn);
        EXPECT_GT(pace.PauseBeforeNext(start + turn), std::chrono::steady_clock::duration::zero());
        const auto quiet = start + std::chrono::seconds(2);
        for (int accepted = 0; accepted < UdtAcceptBurst; ++accepted)
        {
            ASSERT_EQ(std::chrono::steady_clock::duration::zero(), pace.PauseBeforeNext(quiet)) << accepted;
            pace.Accepted(quiet);
        }
        // A whole queue taken at once, past the burst, is paid back by a pause as long as its turns.
        pace.Accepted(quiet, 10);
        EXPECT_GT(pace.PauseBeforeNext(quiet), turn * 10);
        EXPECT_LE(pace.PauseBeforeNext(quiet), turn * 11);
    }

    // The library frees the receive slots of a port it replaced only when it lets that port's socket
    // go, seconds after the reopening: the heap gives that memory back once the socket has gone, and
    // does not wait for another connection to come and go. An idle port that never held a connection
    // releases nothing.
    TEST(EmptyUdtPortUpkeep, TheHeapIsReleasedOnceThePortAReopeningReplacedHasGone)
    {
        int releases = 0;
        EmptyUdtPortUpkeep upkeep(std::chrono::seconds(2), [&] { ++releases; });
        const Pal::Network::UdtAdmission port(4096); // never attached: it lists nothing
        const auto start = Clock::now();
        for (int second = 0; second <= 10; ++second)
            EXPECT_FALSE(upkeep.ShouldReopen(port, start + std::chrono::seconds(second), true));
        EXPECT_EQ(0, releases);

        upkeep.Reopened();
        const auto reopened = start + std::chrono::seconds(11);
        // The library keeps the replaced socket for seconds; whatever ran meanwhile, it freed its pool later.
        for (int second = 0; second <= 6; ++second)
            EXPECT_FALSE(upkeep.ShouldReopen(port, reopened + std::chrono::seconds(second), false));
        const int beforeItWent = releases;
        const auto gone = reopened + std::chrono::seconds(7);
        for (auto now = gone; now <= gone + std::chrono::seconds(20); now += std::chrono::milliseconds(200))
            EXPECT_FALSE(upkeep.ShouldReopen(port, now, true));
        EXPECT_EQ(beforeItWent + 1, releases);
    }

    // Whether a UDP socket of this process that asks to share the port (SO_REUSEPORT, as a second
    // server of the same user would) can bind it.
    bool ASharingBindSucceeds(int port)
    {
        const int descriptor = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const int shared = 1;
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        const bool bound = descriptor >= 0 &&
                           ::setsockopt(descriptor, SOL_SOCKET, SO_REUSEPORT, &shared, sizeof(shared)) == 0 &&
                           ::bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
        if (descriptor >= 0)
            ::close(descriptor);
        return bound;
    }

    // The library's pool of receive slots never shrinks: a port that admitted connections and then
    // holds none for a while is opened again, on the same port. The library keeps the old socket for
    // seconds after its close; the new one binds the port at once (a single try here), so a client
    // that comes right after the reopening finds it listening, and no other program can bind the
    // port meanwhile. The port is shared only while it is replaced: before and after, not even a
    // socket of the same user that asks to share it can bind it.
    TEST_F(ServerListeners, AUdtPortIdleAfterAnAdmissionIsOpenedAgainOnTheSamePortWithoutAGap)
    {
        const int port = FreeUdpPort();
        std::atomic<int> accepted{0};
        std::atomic<int> reopened{0};
        std::atomic<int> failedReopenings{0};
        auto loop = std::async(std::launch::async, [&]() {
            RunUdtAcceptLoop(
                ListenUdpDataPort(UdtDataListenerName, Loopback(), port, UdtListenStart::ByAcceptor), running_,
                [&](Pal::Network::UdtSocket&& socket) {
                    EXPECT_TRUE(socket.Admit());
                    ++accepted;
                },
                [&]() {
                    try
                    {
                        auto replacement = ListenUdpDataPort(UdtDataListenerName, Loopback(), port,
                                                             UdtListenStart::ByAcceptor, nullptr,
                                                             Pal::Network::UdtPortBind::BesideThePortItReplaces);
                        ++reopened;
                        return replacement;
                    }
                    catch (...)
                    {
                        ++failedReopenings;
                        throw;
                    }
                },
                std::chrono::milliseconds(100));
        });
        for (int round = 1; round <= 2; ++round)
        {
            // At least: on a busy machine a connect attempt may give up on an answer that comes late,
            // and its next attempt makes another connection.
            const int acceptedBefore = accepted;
            Pal::Network::UdtSocket client;
            client.Connect("127.0.0.1", port, 15);
            client.WriteAll("x", 1);
            EXPECT_FALSE(ASharingBindSucceeds(port));
            EXPECT_TRUE(WaitUntil([&]() { return accepted > acceptedBefore; }));
            client.Close();
            EXPECT_TRUE(WaitUntil([&]() { return reopened >= round; }));
            EXPECT_FALSE(Pal::Network::IsUdpPortFree("127.0.0.1", port));
            EXPECT_FALSE(ASharingBindSucceeds(port));
        }
        running_ = false;
        ASSERT_EQ(std::future_status::ready, loop.wait_for(WaitLimit));
        loop.get();
        EXPECT_EQ(0, failedReopenings);
    }

    int GetUdtOption(const Pal::Network::UdtSocket& socket, UDT::SOCKOPT option)
    {
        int value = 0;
        int length = sizeof(value);
        EXPECT_NE(UDT::ERROR, UDT::getsockopt(socket.GetHandle(), 0, option, &value, &length)) << option;
        return value;
    }

    // The library counts its own buffers in packets of the segment size set when the size was given
    // (less 28 bytes of IP and UDP headers) and reports them in bytes of the segment size in use.
    // The receive buffer is at most the flow window, 25,600 packets unless set otherwise.
    int LibraryBufferBytes(int requested, int countedAtSegmentSize, int segmentSize, int packetLimit = 1 << 30)
    {
        return std::min(requested / (countedAtSegmentSize - 28), packetLimit) * (segmentSize - 28);
    }
    constexpr int DefaultFlowWindowPackets = 25600;

    // The congestion control the library runs on a connected socket, when it is the system's own.
    const Pal::Network::UdtRateControl* RateControlOf(const Pal::Network::UdtSocket& socket)
    {
        CCC* control = nullptr;
        int length = sizeof(control);
        if (UDT::getsockopt(socket.GetHandle(), 0, UDT_CC, &control, &length) == UDT::ERROR)
            return nullptr;
        return dynamic_cast<const Pal::Network::UdtRateControl*>(control);
    }

    // The library takes the segment size and buffer options only before bind or connect, and an
    // accepted socket only takes them over from its listening socket: read back on both ends of a real
    // connection, each option must have reached its socket.
    TEST_F(ServerListeners, BothEndsOfAUdtDataConnectionHaveTheirOptions)
    {
        using Vantorel::Core::Client::Detail::DataChannelClient;
        struct Case
        {
            std::optional<std::int32_t> requested;
            int agreed;
        };
        for (const Case& test : {Case{std::nullopt, 1400}, Case{1024, 1024}, Case{9000, UdtListenMaximumSegmentSize}})
        {
            SCOPED_TRACE(test.agreed);
            const int port = FreeUdpPort();
            Pal::Network::UdtSocket listening = ListenUdpDataPort(UdtDataListenerName, Loopback(), port);
            Pal::Network::UdtSocket client;
            DataChannelClient::ConfigureUdtSocket(client, test.requested, DataChannelClient::DefaultSocketBufferSize);
            client.Connect("127.0.0.1", port, 10);
            Pal::Network::UdtSocket accepted = listening.Accept();
            ConfigureAcceptedUdtSocket(accepted);

            // Both ends run the system's congestion control, started by the library with the flow window
            // as the largest window (the library's own would hold a lossy path far below its rate).
            for (const Pal::Network::UdtSocket* end : {&client, &accepted})
            {
                const Pal::Network::UdtRateControl* control = RateControlOf(*end);
                ASSERT_NE(nullptr, control);
                ASSERT_TRUE(control->Logic().has_value());
                EXPECT_TRUE(control->Logic()->InStartUp());
                EXPECT_EQ(Pal::Network::UdtRateLogic::InitialWindow, control->Logic()->WindowPackets());
            }

            const int clientSize = test.requested.value_or(DataChannelClient::DefaultUdtMaximumSegmentSize);
            EXPECT_EQ(test.agreed, GetUdtOption(client, UDT_MSS));
            EXPECT_EQ(test.agreed, GetUdtOption(accepted, UDT_MSS));
            // The library's own buffers, the window and what waits for acknowledgement, are the socket
            // buffer size, not less: a 100 ms path at 1 Gbit/s needs 12.5 MB of each.
            const int bufferSize = DataChannelClient::DefaultSocketBufferSize;
            EXPECT_EQ(LibraryBufferBytes(bufferSize, clientSize, test.agreed, DefaultFlowWindowPackets),
                      GetUdtOption(client, UDT_RCVBUF));
            EXPECT_EQ(LibraryBufferBytes(bufferSize, clientSize, test.agreed), GetUdtOption(client, UDT_SNDBUF));
            // Every packet the server receives waits in a slot of the listening socket's segment size,
            // whatever the agreed one: its receive buffer is counted in those slots, enough for a
            // 1 Gbit/s path at 100 ms, not the 219 MB the client's 32 MiB make in default-size packets.
            // What it sends is kept at the agreed size: the default client's window.
            const int defaultSize = DataChannelClient::DefaultUdtMaximumSegmentSize;
            EXPECT_EQ(UdtListenReceivePackets * (test.agreed - 28), GetUdtOption(accepted, UDT_RCVBUF));
            EXPECT_EQ(UdtListenReceivePackets, GetUdtOption(accepted, UDT_FC));
            EXPECT_EQ(LibraryBufferBytes(UdtListenBufferSize, defaultSize, test.agreed), GetUdtOption(accepted, UDT_SNDBUF));
            for (const UDT::SOCKOPT option : {UDP_SNDBUF, UDP_RCVBUF})
            {
                EXPECT_EQ(DataChannelClient::DefaultSocketBufferSize, GetUdtOption(client, option));
                EXPECT_EQ(UdtListenBufferSize, GetUdtOption(accepted, option));
            }
            struct End
            {
                const Pal::Network::UdtSocket& socket;
                int timeoutMilliseconds;
            };
            for (const End& end : {End{client, DataChannelClient::SocketTimeoutMilliseconds},
                                   End{accepted, UdtDataTimeoutSeconds * 1000}})
            {
                EXPECT_EQ(end.timeoutMilliseconds, GetUdtOption(end.socket, UDT_SNDTIMEO));
                EXPECT_EQ(end.timeoutMilliseconds, GetUdtOption(end.socket, UDT_RCVTIMEO));
                linger value = {};
                int length = sizeof(value);
                ASSERT_NE(UDT::ERROR, UDT::getsockopt(end.socket.GetHandle(), 0, UDT_LINGER, &value, &length));
                EXPECT_EQ(0, value.l_onoff);
            }

            // A user's smaller buffer size is kept as it is.
            Pal::Network::UdtSocket small;
            DataChannelClient::ConfigureUdtSocket(small, test.requested, 1 << 20);
            EXPECT_EQ(LibraryBufferBytes(1 << 20, clientSize, clientSize), GetUdtOption(small, UDT_RCVBUF));
            EXPECT_EQ(LibraryBufferBytes(1 << 20, clientSize, clientSize), GetUdtOption(small, UDT_SNDBUF));
            EXPECT_EQ(1 << 20, GetUdtOption(small, UDP_RCVBUF));
        }
    }

    // A connection request whose flight-flag size the library would size a loss list by (16 bytes a
    // packet, gigabytes here, on its one receiving thread), or whose segment size 0 makes it ask for
    // a negative buffer, never reaches the library of the server's data port: no answer, no
    // connection, no memory. The same request within the ranges connects, held until admitted.
    TEST_F(ServerListeners, AnAbsurdConnectionRequestLeavesTheUdtDataPortsMemoryFlat)
    {
        const int port = FreeUdpPort();
        Pal::Network::UdtSocket listening = ListenUdpDataPort(UdtDataListenerName, Loopback(), port);
        const std::shared_ptr<Pal::Network::UdtAdmission> admission = listening.Admission();
        ASSERT_TRUE(admission);
        UdtTests::RawUdtPeer peer(port);
        UdtTests::RawUdtPeer::Handshake handshake;
        peer.Send(handshake);
        const auto cookie = peer.Receive(std::chrono::seconds(5));
        ASSERT_TRUE(cookie.has_value());
        handshake.cookie = cookie->cookie;
        handshake.requestType = -1;

        const std::int64_t before = UdtTests::ResidentBytes();
        for (const auto& [flightFlagSize, segmentSize] :
             {std::pair{0x3FFFFFFF, 1400}, std::pair{50000000, 1400}, std::pair{8192, 0}})
        {
            SCOPED_TRACE(flightFlagSize);
            UdtTests::RawUdtPeer::Handshake absurd = handshake;
            absurd.flightFlagSize = flightFlagSize;
            absurd.segmentSize = segmentSize;
            peer.Send(absurd);
            EXPECT_FALSE(peer.Receive(std::chrono::milliseconds(300)).has_value());
        }
        EXPECT_LT(UdtTests::ResidentBytes() - before, 16 << 20);

        peer.Send(handshake);
        const auto answer = peer.Receive(std::chrono::seconds(5));
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(-1, answer->requestType);
        Pal::Network::UdtSocket accepted = listening.Accept();
        EXPECT_EQ(answer->socketId, accepted.GetHandle());
        EXPECT_TRUE(admission->IsHeld(accepted.GetHandle()));
        EXPECT_TRUE(accepted.Admit());
    }

    TEST_F(ServerListeners, TheWakeupEventEndsAnIdleTcpLoopWithoutWaitingForItsPoll)
    {
        const auto listening = ListenTcpPort(ControlListenerName, Loopback(), FreeTcpPort());
        // Every poll of the loop starts after this, so a loop that waited for one ends no earlier than a
        // whole poll later, however busy the machine.
        const auto start = Clock::now();
        auto loop = std::async(std::launch::async, [&]() {
            RunTcpAcceptLoop(*listening, running_, wakeup_, [](Pal::Network::Socket&) {}, ControlAcceptFailurePrefix);
        });
        // Mostly the loop is in its poll by now; if not, it ends at its next look at running_.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        running_ = false;
        wakeup_.Set();
        ASSERT_EQ(std::future_status::ready, loop.wait_for(WaitLimit));
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(AcceptPollTimeoutMilliseconds));
    }

    TEST_F(ServerListeners, AHandshakeIsReadWhateverPiecesItArrivesIn)
    {
        using Vantorel::Core::Common::Channel::HandshakeForm;
        using Vantorel::Core::Common::Channel::TributaryHandshake;
        const Pal::Guid session = Pal::Guid::NewGuid();
        const Pal::Guid transfer = Pal::Guid::NewGuid();
        const std::vector<std::uint8_t> bytes = TributaryHandshake(session, transfer).ToWireForm(HandshakeForm());

        const int port = FreeTcpPort();
        const auto listening = ListenTcpPort(TcpDataListenerName, Loopback(), port);
        auto client = Pal::Network::Socket::CreateTcp();
        client->Connect("127.0.0.1", port);
        const auto accepted = listening->Accept(AcceptWaitSeconds);
        auto writer = std::async(std::launch::async, [&]() {
            const std::size_t half = bytes.size() / 2;
            client->WriteAll(bytes.data(), static_cast<int>(half));
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            client->WriteAll(bytes.data() + half, static_cast<int>(bytes.size() - half));
        });
        const TributaryHandshake read = ReadTcpHandshake(*accepted, DeadlineIn(DataHandshakeTimeLimit));
        writer.get();
        EXPECT_EQ(session, read.GetSessionID());
        EXPECT_EQ(transfer, read.GetTransferID());
    }

    // A peer that connects and then says nothing, or too little, is given up on at its deadline, and
    // at once when the server cancels it; for UDT a time-out of the socket is a failure, never an
    // endless wait.
    TEST_F(ServerListeners, ASilentDataPeerFailsItsHandshakeByTheDeadline)
    {
        const auto limit = std::chrono::milliseconds(1500);
        {
            const int port = FreeTcpPort();
            const auto listening = ListenTcpPort(TcpDataListenerName, Loopback(), port);
            auto client = Pal::Network::Socket::CreateTcp();
            client->Connect("127.0.0.1", port);
            client->WriteAll("partial", 7);
            const auto accepted = listening->Accept(AcceptWaitSeconds);
            const auto start = Clock::now();
            EXPECT_EQ("No data connection handshake in time",
                      FailureText([&]() { ReadTcpHandshake(*accepted, DeadlineIn(limit)); }));
            EXPECT_GE(Clock::now() - start, limit - std::chrono::milliseconds(100));
            EXPECT_LT(Clock::now() - start, WaitLimit);
        }
        {
            const int port = FreeUdpPort();
            Pal::Network::UdtSocket listening = ListenUdpDataPort(UdtDataListenerName, Loopback(), port);
            Pal::Network::UdtSocket client;
            client.Connect("127.0.0.1", port, 10);
            Pal::Network::UdtSocket accepted = listening.Accept();
            ConfigureAcceptedUdtSocket(accepted);
            EXPECT_EQ("127.0.0.1", accepted.GetPeerHost());
            const auto start = Clock::now();
            EXPECT_EQ("Cannot read UDP data.", FailureText([&]() { ReadUdtHandshake(accepted, DeadlineIn(limit)); }));
            EXPECT_LT(Clock::now() - start, WaitLimit);

            PendingConnections::Connection cancelled = DeadlineIn(std::chrono::hours(1));
            cancelled.Cancel();
            EXPECT_EQ("Cannot read UDP data.", FailureText([&]() { ReadUdtHandshake(accepted, cancelled); }));

            // The plain read of the socket layer fails on a time-out too.
            accepted.SetReceiveTimeout(1);
            char byte = 0;
            EXPECT_EQ("Cannot read UDP data.", FailureText([&]() { accepted.ReadAll(&byte, 1); }));
        }
    }
}
