#include "Pal/Network/NetworkError.h"
#include "Pal/Network/NetworkTestSupport.h"
#include "Pal/Network/Udt/UdtTestSupport.h"
#include "Pal/Network/UdtAcceptor.h"
#include "Pal/Network/UdtAdmission.h"
#include "Pal/Network/UdtPacketFilter.h"
#include "Pal/Network/UdtPeerLedger.h"
#include "Pal/Network/UdtRequestSources.h"
#include "Pal/Network/UdtSocket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using Pal::Network::NetworkError;
using Pal::Network::UdtAcceptor;
using Pal::Network::UdtSocket;
using UdtTests::RawUdtPeer;
using UdtTests::UdtTest;

namespace
{
    constexpr std::int32_t AllowedBytes = 4096;
    // What a held connection at the default segment size may send: its first bytes, rounded up to
    // whole packets.
    constexpr int DefaultPayload = 1400 - 44;
    constexpr int HeldBytesLimit = (AllowedBytes + DefaultPayload - 1) / DefaultPayload * DefaultPayload;

    UdtSocket MakeHeldListeningSocket()
    {
        UdtSocket listening;
        EXPECT_TRUE(listening.HoldConnectionsUntilAdmitted(AllowedBytes));
        listening.SetMaximumSegmentSize(9000);
        listening.Bind("127.0.0.1", 0);
        listening.Listen(10);
        return listening;
    }

    // A client of the default segment size that connects to the port and writes the data, on another
    // thread; the data outlives the future, which keeps the client open.
    std::future<UdtSocket> SendLater(int port, const std::vector<char>& data)
    {
        return std::async(std::launch::async, [port, &data] {
            UdtSocket client;
            client.SetMaximumSegmentSize(1400);
            client.SetSendTimeout(1);
            client.Connect("127.0.0.1", port, 5);
            client.WriteAll(data.data(), static_cast<int>(data.size()));
            return client;
        });
    }

    UdtSocket AcceptOne(UdtAcceptor& acceptor)
    {
        UdtSocket accepted;
        accepted.Close();
        EXPECT_TRUE(acceptor.WaitAndAccept([&](UdtSocket&& socket) { accepted = std::move(socket); }, 10));
        return accepted;
    }

    // Everything the connection delivers until a read times out.
    std::vector<char> ReadUntilQuiet(UdtSocket& socket)
    {
        std::vector<char> received;
        std::vector<char> buffer(1 << 16);
        for (;;)
        {
            NetworkError error;
            const int count = socket.Receive(buffer.data(), static_cast<int>(buffer.size()), &error);
            if (count <= 0)
                return received;
            received.insert(received.end(), buffer.begin(), buffer.begin() + count);
        }
    }

    std::vector<char> MakeBytes(std::size_t size)
    {
        std::vector<char> bytes(size);
        for (std::size_t index = 0; index < size; ++index)
            bytes[index] = static_cast<char>((index * 131 + index / 4096) & 0xFF);
        return bytes;
    }
}

// The library sizes a loss list by a request's flight-flag size and its buffers by its segment size,
// unchecked, on its one receiving thread: a request outside the ranges the system's peers use never
// reaches it, on any of the system's UDT sockets; one inside them is answered.
TEST_F(UdtTest, ConnectionRequestsOutsideTheSystemsRangesNeverReachTheLibrary)
{
    UdtSocket listening = UdtTests::MakeListeningSocket();
    RawUdtPeer peer(listening.GetLocalPort());
    struct Case
    {
        std::string name;
        RawUdtPeer::Handshake handshake;
        std::size_t length;
    };
    const auto with = [](auto change) {
        RawUdtPeer::Handshake handshake;
        change(handshake);
        return handshake;
    };
    using Handshake = RawUdtPeer::Handshake;
    const std::vector<Case> refused = {
        {"segment size 0", with([](Handshake& h) { h.segmentSize = 0; }), 64},
        {"segment size 575", with([](Handshake& h) { h.segmentSize = 575; }), 64},
        {"segment size 9001", with([](Handshake& h) { h.segmentSize = 9001; }), 64},
        {"negative segment size", with([](Handshake& h) { h.segmentSize = -1400; }), 64},
        {"flight-flag size 0x3FFFFFFF", with([](Handshake& h) { h.flightFlagSize = 0x3FFFFFFF; }), 64},
        {"flight-flag size 25601", with([](Handshake& h) { h.flightFlagSize = 25601; }), 64},
        {"flight-flag size 0", with([](Handshake& h) { h.flightFlagSize = 0; }), 64},
        {"version 3", with([](Handshake& h) { h.version = 3; }), 64},
        {"datagram socket", with([](Handshake& h) { h.socketType = 2; }), 64},
        {"negative initial sequence number", with([](Handshake& h) { h.initialSequence = -5; }), 64},
        {"cut short", Handshake(), 60},
    };
    for (const Case& test : refused)
    {
        SCOPED_TRACE(test.name);
        peer.Send(test.handshake, test.length);
        EXPECT_FALSE(peer.Receive(std::chrono::milliseconds(200)).has_value());
    }
    for (const Handshake& accepted : {Handshake(), with([](Handshake& h) {
                                          h.segmentSize = 9000;
                                          h.flightFlagSize = 25600;
                                      }),
                                      with([](Handshake& h) {
                                          h.segmentSize = 576;
                                          h.flightFlagSize = 32;
                                      })})
    {
        peer.Send(accepted);
        const std::optional<Handshake> answer = peer.Receive(std::chrono::seconds(5));
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(1, answer->requestType);
    }
}

// A connection of a held port delivers its first bytes and little more until it is admitted; then
// everything arrives intact, as the sender resends what was held back.
TEST_F(UdtTest, AHeldConnectionDeliversOnlyItsFirstBytesUntilAdmitted)
{
    UdtSocket listening = MakeHeldListeningSocket();
    const int port = listening.GetLocalPort();
    const std::shared_ptr<Pal::Network::UdtAdmission> admission = listening.Admission();
    ASSERT_TRUE(admission);
    UdtAcceptor acceptor(std::move(listening));

    const std::vector<char> data = MakeBytes(AllowedBytes + (2 << 20));
    auto sender = SendLater(port, data);
    UdtSocket accepted = AcceptOne(acceptor);
    ASSERT_TRUE(accepted.IsOpen());
    EXPECT_TRUE(admission->IsHeld(accepted.GetHandle()));

    accepted.SetReceiveTimeout(1);
    std::vector<char> received = ReadUntilQuiet(accepted);
    EXPECT_GE(received.size(), static_cast<std::size_t>(AllowedBytes));
    EXPECT_LE(received.size(), static_cast<std::size_t>(HeldBytesLimit));

    EXPECT_TRUE(accepted.Admit());
    EXPECT_FALSE(admission->IsHeld(accepted.GetHandle()));
    EXPECT_FALSE(accepted.Admit());
    accepted.SetReceiveTimeout(10);
    std::vector<char> rest(data.size() - received.size());
    accepted.ReadAll(rest.data(), static_cast<int>(rest.size()));
    received.insert(received.end(), rest.begin(), rest.end());
    EXPECT_TRUE(received == data);
    ASSERT_EQ(std::future_status::ready, sender.wait_for(std::chrono::seconds(30)));
    sender.get();
}

// A peer that completes the handshake and then sends packets that skip its first one would have the
// library park all of them, each in a slot of the port's full segment size; held, the port lets only
// the first few reach the library: once the missing packet comes, no more than those can be read.
TEST_F(UdtTest, AHeldConnectionCannotParkPacketsPastItsFirstOnes)
{
    UdtSocket listening = MakeHeldListeningSocket();
    const int port = listening.GetLocalPort();
    const std::shared_ptr<Pal::Network::UdtAdmission> admission = listening.Admission();
    UdtAcceptor acceptor(std::move(listening));

    RawUdtPeer peer(port);
    RawUdtPeer::Handshake handshake;
    handshake.initialSequence = 0x7FFFFFF0; // the numbers wrap within the allowance
    const std::optional<std::int32_t> serverSocket = peer.Connect(handshake, std::chrono::seconds(5));
    ASSERT_TRUE(serverSocket.has_value());
    UdtSocket accepted = AcceptOne(acceptor);
    ASSERT_TRUE(accepted.IsOpen());
    EXPECT_EQ(*serverSocket, accepted.GetHandle());
    EXPECT_TRUE(admission->IsHeld(accepted.GetHandle()));

    constexpr int Packets = 400;
    const auto first = static_cast<std::uint32_t>(handshake.initialSequence);
    for (std::uint32_t index = 1; index <= Packets; ++index)
        peer.SendData(*serverSocket, static_cast<std::int32_t>((first + index) & 0x7FFFFFFFu), DefaultPayload);
    peer.SendData(*serverSocket, handshake.initialSequence, DefaultPayload);

    accepted.SetReceiveTimeout(1);
    const std::vector<char> received = ReadUntilQuiet(accepted);
    EXPECT_GE(received.size(), static_cast<std::size_t>(DefaultPayload));
    EXPECT_LE(received.size(), static_cast<std::size_t>(HeldBytesLimit));
}

namespace
{
    // A stock Debian 12 kernel's net.core.optmem_max: the option memory each socket's filters share.
    constexpr int StockOptionMemoryLimit = 20480;

    // The source address of the index-th of eight hosts on loopback (host order).
    std::uint32_t HostAddress(int index)
    {
        return INADDR_LOOPBACK + 1 + static_cast<std::uint32_t>(index % 8);
    }

    // A peer that completed the connection set-up and the server socket the port accepted for it.
    struct WaitingConnection
    {
        std::unique_ptr<RawUdtPeer> peer;
        std::int32_t serverSocket = 0;
        std::int32_t initialSequence = 0;
        UdtSocket accepted;
    };

    // The set-up of one raw connection from the host; the accepted socket is closed when the port
    // refused it (the acceptor closes a connection it cannot hold before anyone sees it).
    WaitingConnection ConnectRaw(UdtAcceptor& acceptor, int port, int host)
    {
        WaitingConnection connection;
        connection.peer = std::make_unique<RawUdtPeer>(port, HostAddress(host));
        RawUdtPeer::Handshake handshake;
        handshake.initialSequence = 1000 + host;
        connection.initialSequence = handshake.initialSequence;
        const std::optional<std::int32_t> serverSocket = connection.peer->Connect(handshake, std::chrono::seconds(5));
        EXPECT_TRUE(serverSocket.has_value());
        connection.serverSocket = serverSocket.value_or(0);
        connection.accepted.Close();
        EXPECT_TRUE(acceptor.WaitAndAccept([&](UdtSocket&& socket) { connection.accepted = std::move(socket); }, 10));
        return connection;
    }

    // A held port in a network with a stock kernel's option memory: a namespace of the test's own, or
    // the machine's own network where that is its setting; skipped, with the reason, where neither.
    class StockKernelPortTest : public UdtTest
    {
    protected:
        void SetUp() override
        {
            if (!namespaceOfItsOwn.Ready())
                GTEST_SKIP() << namespaceOfItsOwn.SkipReason();
            UdtSocket listening = MakeHeldListeningSocket();
            port = listening.GetLocalPort();
            admission = listening.Admission();
            ASSERT_TRUE(admission);
            acceptor.emplace(std::move(listening));
        }

        // First in, last out: every socket is made and closed inside the namespace.
        UdtTests::OwnNetworkNamespace namespaceOfItsOwn{StockOptionMemoryLimit};
        int port = 0;
        std::shared_ptr<Pal::Network::UdtAdmission> admission;
        std::optional<UdtAcceptor> acceptor;
    };
}

// On a stock kernel's option memory (one namespace of our own), a port holds the 64 connections its
// server lets wait for their handshake at once, from 8 hosts, each to its first packets, while a
// connection admitted meanwhile delivers all its data intact.
TEST_F(StockKernelPortTest, EveryWaitingConnectionIsHeldWhileAnAdmittedOneDeliversEverything)
{
    EXPECT_GE(admission->Capacity(), 65u);

    std::vector<WaitingConnection> waiting;
    for (int index = 0; index < 64; ++index)
    {
        waiting.push_back(ConnectRaw(*acceptor, port, index));
        ASSERT_TRUE(waiting.back().accepted.IsOpen()) << index;
        EXPECT_TRUE(admission->IsHeld(waiting.back().accepted.GetHandle())) << index;
    }

    const std::vector<char> data = MakeBytes(4 << 20);
    auto sender = SendLater(port, data);
    UdtSocket admitted = AcceptOne(*acceptor);
    ASSERT_TRUE(admitted.IsOpen());
    ASSERT_TRUE(admitted.Admit());
    EXPECT_TRUE(admission->IsAdmitted(admitted.GetHandle()));

    // Meanwhile the last waiting connection skips its first packet and sends many past it: once the
    // missing one comes, no more than the first few can be read.
    WaitingConnection& parker = waiting.back();
    const auto first = static_cast<std::uint32_t>(parker.initialSequence);
    for (std::uint32_t index = 1; index <= 200; ++index)
        parker.peer->SendData(parker.serverSocket, static_cast<std::int32_t>(first + index), DefaultPayload);
    parker.peer->SendData(parker.serverSocket, parker.initialSequence, DefaultPayload);

    admitted.SetReceiveTimeout(10);
    std::vector<char> received(data.size());
    admitted.ReadAll(received.data(), static_cast<int>(received.size()));
    EXPECT_TRUE(received == data);
    ASSERT_EQ(std::future_status::ready, sender.wait_for(std::chrono::seconds(30)));
    sender.get();

    parker.accepted.SetReceiveTimeout(1);
    const std::vector<char> parked = ReadUntilQuiet(parker.accepted);
    EXPECT_GE(parked.size(), static_cast<std::size_t>(DefaultPayload));
    EXPECT_LE(parked.size(), static_cast<std::size_t>(HeldBytesLimit));
    for (const WaitingConnection& connection : waiting)
        EXPECT_TRUE(admission->IsHeld(connection.accepted.GetHandle()));
}

// Connections that never speak wait listed in the port's filter, so at most half its room waits
// silent however many come: a client that speaks after a flood of them still finds room and is
// handed over.
TEST_F(StockKernelPortTest, SilentConnectionsLeaveRoomInThePortForAClientThatSpeaks)
{
    acceptor.reset();
    UdtSocket listening = MakeHeldListeningSocket();
    port = listening.GetLocalPort();
    admission = listening.Admission();
    ASSERT_TRUE(admission);
    const std::size_t capacity = admission->Capacity();
    acceptor.emplace(std::move(listening), UdtAcceptor::SilentWait{Pal::Network::MaximumHeldConnections,
                                                                   std::chrono::seconds(60)});
    std::vector<WaitingConnection> silent;
    for (std::size_t index = 0; index < capacity + 4; ++index)
    {
        silent.push_back(ConnectRaw(*acceptor, port, static_cast<int>(index % 200)));
        ASSERT_LE(acceptor->SilentCount(), std::max<std::size_t>(1, capacity / 2)) << index;
    }

    auto client = UdtTests::ConnectLater(port);
    std::vector<char> spoken;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    UdtSocket connected;
    bool sent = false;
    while (spoken.empty() && std::chrono::steady_clock::now() < limit)
    {
        acceptor->WaitAndAccept(
            [&](UdtSocket&& socket) {
                socket.SetReceiveTimeout(5);
                char byte = 0;
                socket.ReadAll(&byte, 1);
                spoken.push_back(byte);
            },
            std::chrono::milliseconds(20));
        if (!sent && client.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        {
            connected = client.get();
            connected.WriteAll("x", 1);
            sent = true;
        }
    }
    EXPECT_EQ(std::vector<char>{'x'}, spoken);
}

// A port fails closed: a connection it has no room for, or whose filter the kernel refuses, is never
// let through, and what it believes it holds stays what the kernel's filter holds. An admission the
// kernel refuses leaves the connection held and says so; once the kernel takes filters again, it works.
TEST_F(StockKernelPortTest, APortThatCannotHoldAConnectionClosesItAndARefusedAdmissionLeavesItHeld)
{
    if (!namespaceOfItsOwn.OwnsNamespace())
        GTEST_SKIP() << "makes the kernel refuse filters through net.core.optmem_max, which only a network "
                        "namespace of the test's own may change";
    const std::size_t capacity = admission->Capacity();

    std::vector<WaitingConnection> waiting;
    for (std::size_t index = 0; index < capacity; ++index)
    {
        waiting.push_back(ConnectRaw(*acceptor, port, static_cast<int>(index)));
        ASSERT_TRUE(waiting.back().accepted.IsOpen()) << index;
    }
    EXPECT_EQ(capacity, admission->ListedCount());
    WaitingConnection beyond = ConnectRaw(*acceptor, port, 0);
    EXPECT_FALSE(beyond.accepted.IsOpen());
    EXPECT_EQ(capacity, admission->ListedCount());

    // Room again, but the kernel now refuses every filter.
    waiting.pop_back();
    waiting.pop_back();
    EXPECT_EQ(capacity - 2, admission->ListedCount());
    ASSERT_TRUE(UdtTests::OwnNetworkNamespace::SetOptionMemoryLimit(0));
    WaitingConnection refused = ConnectRaw(*acceptor, port, 1);
    EXPECT_FALSE(refused.accepted.IsOpen());
    UdtSocket& held = waiting.front().accepted;
    EXPECT_FALSE(held.Admit());
    EXPECT_TRUE(admission->IsHeld(held.GetHandle()));
    EXPECT_FALSE(admission->IsAdmitted(held.GetHandle()));

    ASSERT_TRUE(UdtTests::OwnNetworkNamespace::SetOptionMemoryLimit(StockOptionMemoryLimit));
    EXPECT_TRUE(held.Admit());
    EXPECT_TRUE(admission->IsAdmitted(held.GetHandle()));
    EXPECT_EQ(capacity - 2, admission->ListedCount());
}

// A port whose filter lists the request sources' addresses already installs nothing when asked to
// refresh it: even a kernel that now refuses every filter leaves it working, while a change of the
// list meets the refusal. The grant of the change is given from the room the port measured; its
// address stays out of the filter until an install goes in.
TEST_F(UdtTest, AnUnchangedListOfRequestSourcesInstallsNothing)
{
    UdtTests::OwnNetworkNamespace namespaceOfItsOwn(StockOptionMemoryLimit);
    if (!namespaceOfItsOwn.OwnsNamespace())
        GTEST_SKIP() << "makes the kernel refuse filters through net.core.optmem_max, which only a network "
                        "namespace of the test's own may change";
    Pal::Network::UdtPeerLedger ledger;
    auto sources = std::make_shared<Pal::Network::UdtRequestSources>(ledger);
    UdtSocket listening;
    ASSERT_TRUE(listening.HoldConnectionsUntilAdmitted(AllowedBytes, sources));
    listening.Bind("127.0.0.1", 0);
    listening.Listen(10);
    const std::shared_ptr<Pal::Network::UdtAdmission> admission = listening.Admission();
    std::string reason;
    std::optional<Pal::Network::UdtRequestSources::Grant> grant = sources->Allow("127.0.1.9", "user", reason);
    ASSERT_TRUE(grant.has_value()) << reason;
    sources->WaitUntilRefreshed();

    ASSERT_TRUE(UdtTests::OwnNetworkNamespace::SetOptionMemoryLimit(0));
    EXPECT_TRUE(admission->RefreshRequestSources());
    std::optional<Pal::Network::UdtRequestSources::Grant> unlisted = sources->Allow("127.0.1.10", "user", reason);
    ASSERT_TRUE(unlisted.has_value()) << "the port measured room for it: " << reason;
    sources->WaitUntilRefreshed();
    EXPECT_FALSE(admission->RefreshRequestSources());
    ASSERT_TRUE(UdtTests::OwnNetworkNamespace::SetOptionMemoryLimit(StockOptionMemoryLimit));
    EXPECT_TRUE(admission->RefreshRequestSources());
    listening.Close();
}

// Whatever the kernel's option memory, the count a port holds is one whose filter, of limited
// connections and a request source or of admitted connections, a socket takes twice at once (while
// one replaces the other), and one more is not, unless the count is the most the program may list. On a stock kernel's option memory where a
// namespace of our own can be had, else on this machine's.
TEST(UdtPacketFilter, TheProbedCapacityIsTheMostWhoseFilterFitsTwice)
{
    UdtTests::OwnNetworkNamespace stock(StockOptionMemoryLimit);
    const auto fitsTwice = [](std::size_t count, bool admitted) {
        Pal::Network::UdtHeldPort port;
        for (std::size_t index = 0; index < count; ++index)
        {
            const auto socketId = static_cast<std::int32_t>(index + 100);
            if (admitted)
                port.admitted.push_back(socketId);
            else if (index == 0)
                port.requestSources.push_back(INADDR_LOOPBACK);
            else
                port.limited.push_back({socketId, 7, 4});
        }
        port.restrictsRequests = !admitted;
        const std::vector<sock_filter> program = Pal::Network::BuildUdtHoldingFilter(port);
        const int descriptor = ::socket(AF_INET, SOCK_DGRAM, 0);
        const bool fits = descriptor >= 0 && Pal::Network::AttachUdtPacketFilter(descriptor, program) &&
                          Pal::Network::AttachUdtPacketFilter(descriptor, program);
        ::close(descriptor);
        return fits;
    };
    const int probed = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(probed, 0);
    const std::size_t capacity = Pal::Network::ProbeUdtHoldingCapacity(probed);
    ::close(probed);
    ASSERT_GT(capacity, 0u);
    ASSERT_LE(capacity, Pal::Network::MaximumHeldConnections);
    EXPECT_TRUE(fitsTwice(capacity, false));
    EXPECT_TRUE(fitsTwice(capacity, true));
    if (capacity < Pal::Network::MaximumHeldConnections)
    {
        EXPECT_FALSE(fitsTwice(capacity + 1, false) && fitsTwice(capacity + 1, true));
    }
}

// The library remembers every peer address it met and crashes the process once it has met more than
// it can remember: the ledger lets it meet that many and no more, for good, counting only the addresses
// the library keeps (an address whose last byte is 128 or more it does not).
TEST(UdtPeerLedger, TakesAsManyRememberedAddressesAsItsRoomAndThoseAgain)
{
    Pal::Network::UdtPeerLedger ledger(2);
    struct Step
    {
        std::uint32_t address;
        bool entered;
    };
    const std::vector<Step> steps = {
        {0x7F000001u, true},  // 127.0.0.1
        {0x7F000002u, true},  // 127.0.0.2
        {0x7F000003u, false}, // no room
        {0x7F000001u, true},  // met before
        {0x7F0000C8u, true},  // 127.0.0.200, never kept
        {0x0A000103u, false}, // 10.0.1.3, no room
    };
    for (const Step& step : steps)
        EXPECT_EQ(step.entered, ledger.Enter(step.address)) << std::hex << step.address;
    EXPECT_EQ(2u, ledger.Count());
    EXPECT_EQ(1023u, Pal::Network::UdtPeerLedger::SafeCount);
    EXPECT_LE(Pal::Network::UdtPeerLedger::DefaultCapacity + Pal::Network::UdtPeerLedger::LateMeetingRoom,
              Pal::Network::UdtPeerLedger::SafeCount);
}

// A hold takes room like an entry until it is given back, unless the library met the address
// meanwhile: that one stays, whatever the room.
TEST(UdtPeerLedger, HeldAddressesTakeRoomUntilGivenBackAndMetOnesStay)
{
    constexpr std::uint32_t First = 0x7F000001u;
    constexpr std::uint32_t Second = 0x7F000002u;
    constexpr std::uint32_t Third = 0x7F000003u;
    Pal::Network::UdtPeerLedger ledger(2);
    EXPECT_TRUE(ledger.Hold(First));
    EXPECT_TRUE(ledger.Hold(First));
    EXPECT_TRUE(ledger.Hold(Second));
    EXPECT_FALSE(ledger.Hold(Third));
    EXPECT_FALSE(ledger.Enter(Third));
    EXPECT_TRUE(ledger.Enter(Second)) << "a held address has its room";
    EXPECT_TRUE(ledger.IsEntered(Second));
    EXPECT_TRUE(ledger.IsEntered(0x7F0000C8u)) << "never kept, costs nothing";

    ledger.Release(First);
    EXPECT_FALSE(ledger.Hold(Third)) << "First is held once more";
    ledger.Release(First);
    EXPECT_FALSE(ledger.IsEntered(First));
    EXPECT_TRUE(ledger.Hold(Third));
    EXPECT_EQ(2u, ledger.Count());

    ledger.Met(Third);
    ledger.Release(Third);
    EXPECT_TRUE(ledger.IsEntered(Third));
    // Met beyond the room: the library remembers it whatever this ledger holds.
    ledger.Met(First);
    EXPECT_EQ(3u, ledger.Count());
    EXPECT_FALSE(ledger.Hold(0x7F000004u));
}

// Addresses that were allowed and never met give their room back once their port was quiet after
// they left the filters, so preparing UDT transfers that never connect costs no lasting room; met
// ones keep it. Each account brings a bounded number of new addresses; addresses that cost nothing
// more (met already, or never kept by the library) do not count.
TEST(UdtRequestSources, UnmetAddressesGiveTheirRoomBackAndEachAccountBringsABoundedNumber)
{
    Pal::Network::UdtPeerLedger ledger(4);
    auto sources = std::make_shared<Pal::Network::UdtRequestSources>(ledger, 16, 4, 2);
    std::string reason;
    auto address = [](int index) { return "127.2.0." + std::to_string(index); };

    // Many more addresses than the ledger holds come and go without connecting.
    for (int index = 1; index <= 20; ++index)
    {
        const std::uint64_t before = sources->ChangeMark();
        std::optional<Pal::Network::UdtRequestSources::Grant> grant =
            sources->Allow(address(index), "user" + std::to_string(index % 3), reason);
        ASSERT_TRUE(grant.has_value()) << index << ": " << reason;
        grant.reset();
        EXPECT_EQ(1u, ledger.Count()) << "kept until its port was quiet";
        sources->GiveBackUpTo(before);
        EXPECT_EQ(1u, ledger.Count()) << "the mark came before it left";
        sources->WaitUntilRefreshed();
        sources->GiveBackUpTo(sources->ChangeMark());
        EXPECT_EQ(0u, ledger.Count()) << index;
    }

    // Anna brings two new addresses and no third; bert is not held back by her.
    std::optional<Pal::Network::UdtRequestSources::Grant> first = sources->Allow(address(1), "anna", reason);
    std::optional<Pal::Network::UdtRequestSources::Grant> second = sources->Allow(address(2), "Anna", reason);
    ASSERT_TRUE(first && second) << reason;
    EXPECT_TRUE(sources->Allow(address(2), "anna", reason).has_value()) << "an address she brought already";
    EXPECT_FALSE(sources->Allow(address(3), "ANNA", reason).has_value());
    EXPECT_NE(std::string::npos, reason.find("this account has brought")) << reason;
    EXPECT_TRUE(sources->Allow("127.2.0.200", "anna", reason).has_value()) << "never kept: " << reason;
    std::optional<Pal::Network::UdtRequestSources::Grant> bert = sources->Allow(address(3), "bert", reason);
    ASSERT_TRUE(bert.has_value()) << reason;

    // Bert's address is met: it keeps its room, and costs anna nothing more.
    sources->Met(address(3));
    bert.reset();
    sources->WaitUntilRefreshed();
    sources->GiveBackUpTo(sources->ChangeMark());
    EXPECT_TRUE(ledger.IsEntered(0x7F020003u));
    EXPECT_TRUE(sources->Allow(address(3), "anna", reason).has_value()) << reason;

    // Anna's first address is met and counts for good; her second, never met, comes back to her.
    sources->Met(address(1));
    first.reset();
    second.reset();
    sources->WaitUntilRefreshed();
    sources->GiveBackUpTo(sources->ChangeMark());
    EXPECT_FALSE(ledger.IsEntered(0x7F020002u));
    std::optional<Pal::Network::UdtRequestSources::Grant> fourth = sources->Allow(address(4), "anna", reason);
    ASSERT_TRUE(fourth.has_value()) << reason;
    EXPECT_FALSE(sources->Allow(address(5), "anna", reason).has_value());

    // A connection nobody accepted ended: every address allowed or on its way back stays.
    std::optional<Pal::Network::UdtRequestSources::Grant> carl = sources->Allow(address(6), "carl", reason);
    ASSERT_TRUE(carl.has_value()) << reason;
    const std::size_t before = ledger.Count();
    fourth.reset();
    sources->MetUnknownPeer();
    sources->WaitUntilRefreshed();
    sources->GiveBackUpTo(sources->ChangeMark());
    EXPECT_TRUE(ledger.IsEntered(0x7F020004u));
    EXPECT_TRUE(ledger.IsEntered(0x7F020006u));
    EXPECT_EQ(before, ledger.Count());
}

// A roaming user brings a new address each day: while the ledger has plenty of room every one is
// served, however many the account brought before; once half the room is taken an account that
// brought its share is refused, while one that brought fewer is served. The log tells the fill at a
// half, four fifths and full, what follows, and that only a restart empties it.
TEST(UdtRequestSources, AnAccountsNewAddressesAreBoundOnlyWhileTheLedgerIsScarce)
{
    NetworkTests::LogCapture log;
    Pal::Network::UdtPeerLedger ledger(60);
    auto sources = std::make_shared<Pal::Network::UdtRequestSources>(ledger);
    std::string reason;
    // Each prepares a transfer from the address, connects and goes.
    const auto connectOnce = [&](const std::string& address, const std::string& account) {
        std::optional<Pal::Network::UdtRequestSources::Grant> grant = sources->Allow(address, account, reason);
        if (!grant)
            return false;
        sources->Met(address);
        return true;
    };
    for (int day = 1; day <= 20; ++day)
        EXPECT_TRUE(connectOnce("127.3.0." + std::to_string(day), "anna")) << "day " << day << ": " << reason;
    EXPECT_FALSE(ledger.IsScarce());
    EXPECT_TRUE(log.TextsStartingWith("UDT: ").empty());

    // Others take the ledger to half its room.
    for (int index = 1; index <= 10; ++index)
        ASSERT_TRUE(connectOnce("127.3.1." + std::to_string(index), "bert")) << reason;
    EXPECT_TRUE(ledger.IsScarce());
    EXPECT_FALSE(connectOnce("127.3.0.21", "anna"));
    EXPECT_NE(std::string::npos, reason.find("its share")) << reason;
    EXPECT_TRUE(connectOnce("127.3.0.5", "anna")) << "an address she brought before: " << reason;
    EXPECT_TRUE(connectOnce("127.3.1.11", "bert")) << "bert brought fewer than his share: " << reason;

    // Four fifths, then full: a new address is refused whoever brings it.
    for (int index = 1; index <= 29; ++index)
        ASSERT_TRUE(connectOnce("127.3." + std::to_string(2 + index / 8) + "." + std::to_string(index),
                                "user" + std::to_string(index / 8)))
            << index << ": " << reason;
    EXPECT_EQ(60u, ledger.Count());
    EXPECT_FALSE(connectOnce("127.3.9.1", "dora"));
    EXPECT_NE(std::string::npos, reason.find("restarted")) << reason;

    const std::vector<std::string> fills = log.TextsStartingWith("UDT: ");
    ASSERT_EQ(3u, fills.size());
    const char* const expected[] = {"30 of the 60", "(half)", "48 of the 60", "(four fifths)", "60 of the 60", "(all)"};
    for (std::size_t index = 0; index < fills.size(); ++index)
    {
        EXPECT_NE(std::string::npos, fills[index].find(expected[2 * index])) << fills[index];
        EXPECT_NE(std::string::npos, fills[index].find(expected[2 * index + 1])) << fills[index];
        EXPECT_NE(std::string::npos, fills[index].find("restart")) << fills[index];
    }
    EXPECT_NE(std::string::npos, fills[2].find("refused")) << fills[2];
}

namespace
{
    // A held port that takes connection requests only from its sources' addresses.
    class RequestSourcesTest : public UdtTest
    {
    protected:
        void SetUp() override
        {
            UdtSocket listening;
            ASSERT_TRUE(listening.HoldConnectionsUntilAdmitted(AllowedBytes, sources));
            listening.Bind("127.0.0.1", 0);
            listening.Listen(10);
            port = listening.GetLocalPort();
            admission = listening.Admission();
            acceptor.emplace(std::move(listening));
        }

        // A grant for each address and account, in order, as far as they were allowed (each refusal
        // fails the test with its reason).
        std::vector<Pal::Network::UdtRequestSources::Grant> Allow(
            const std::vector<std::pair<std::string, std::string>>& addressesAndAccounts)
        {
            std::vector<Pal::Network::UdtRequestSources::Grant> grants;
            for (const auto& [address, account] : addressesAndAccounts)
            {
                std::string reason;
                std::optional<Pal::Network::UdtRequestSources::Grant> grant = sources->Allow(address, account, reason);
                EXPECT_TRUE(grant.has_value()) << address << " for " << account << ": " << reason;
                if (grant)
                    grants.push_back(std::move(*grant));
            }
            return grants;
        }

        // Whether a request from the address (host order) is answered, once the filters list what
        // the sources hold now.
        bool Answered(std::uint32_t source) const
        {
            sources->WaitUntilRefreshed();
            RawUdtPeer peer(port, source);
            peer.Send(RawUdtPeer::Handshake());
            return peer.Receive(std::chrono::milliseconds(300)).has_value();
        }

        Pal::Network::UdtPeerLedger ledger{Pal::Network::UdtPeerLedger::SafeCount};
        std::shared_ptr<Pal::Network::UdtRequestSources> sources =
            std::make_shared<Pal::Network::UdtRequestSources>(ledger);
        int port = 0;
        std::shared_ptr<Pal::Network::UdtAdmission> admission;
        std::optional<UdtAcceptor> acceptor;
    };
}

// Closed by default: a connection request reaches the library only from an address with a grant, for
// as long as it lives; a grant's address connects and delivers its data.
TEST_F(RequestSourcesTest, OnlyAnAllowedAddressReachesTheLibraryAndOnlyWhileItsGrantLives)
{
    constexpr std::uint32_t Stranger = 0x7F000102u;
    constexpr std::uint32_t User = 0x7F000103u;
    EXPECT_FALSE(Answered(Stranger));
    EXPECT_FALSE(Answered(User));
    {
        std::string reason;
        std::optional<Pal::Network::UdtRequestSources::Grant> grant = sources->Allow("127.0.1.3", "user", reason);
        ASSERT_TRUE(grant.has_value()) << reason;
        std::optional<Pal::Network::UdtRequestSources::Grant> second = sources->Allow("127.0.1.3", "user", reason);
        ASSERT_TRUE(second.has_value()) << reason;
        EXPECT_EQ(1u, sources->Count());
        EXPECT_TRUE(Answered(User));
        EXPECT_FALSE(Answered(Stranger));
        second.reset();
        EXPECT_TRUE(Answered(User));
    }
    EXPECT_EQ(0u, sources->Count());
    EXPECT_FALSE(Answered(User));

    std::string reason;
    std::optional<Pal::Network::UdtRequestSources::Grant> own = sources->Allow("127.0.0.1", "user", reason);
    ASSERT_TRUE(own.has_value()) << reason;
    const std::vector<char> data = MakeBytes(64 << 10);
    auto sender = SendLater(port, data);
    UdtSocket accepted = AcceptOne(*acceptor);
    ASSERT_TRUE(accepted.IsOpen());
    ASSERT_TRUE(accepted.Admit());
    accepted.SetReceiveTimeout(10);
    std::vector<char> received(data.size());
    accepted.ReadAll(received.data(), static_cast<int>(received.size()));
    EXPECT_TRUE(received == data);
    ASSERT_EQ(std::future_status::ready, sender.wait_for(std::chrono::seconds(30)));
    sender.get();
}

// On a real port: the address of a connection the library began keeps its room for good; an address
// allowed and never connected gets its room back once the port was quiet after it left the filter.
TEST_F(RequestSourcesTest, TheConnectedAddressKeepsItsRoomAndAnUnusedOneGetsItBack)
{
    constexpr std::uint32_t Connected = 0x7F000001u;
    constexpr std::uint32_t Unused = 0x7F000103u;
    std::string reason;
    std::optional<Pal::Network::UdtRequestSources::Grant> own = sources->Allow("127.0.0.1", "user", reason);
    std::optional<Pal::Network::UdtRequestSources::Grant> unused = sources->Allow("127.0.1.3", "user", reason);
    ASSERT_TRUE(own && unused) << reason;
    const std::vector<char> data = MakeBytes(4 << 10);
    auto sender = SendLater(port, data);
    UdtSocket accepted = AcceptOne(*acceptor);
    ASSERT_TRUE(accepted.IsOpen());
    EXPECT_TRUE(ledger.IsEntered(Connected));
    EXPECT_FALSE(ledger.IsEntered(Unused));
    ASSERT_TRUE(accepted.Admit());
    accepted.SetReceiveTimeout(10);
    std::vector<char> received(data.size());
    accepted.ReadAll(received.data(), static_cast<int>(received.size()));
    ASSERT_EQ(std::future_status::ready, sender.wait_for(std::chrono::seconds(30)));
    sender.get();

    own.reset();
    unused.reset();
    EXPECT_EQ(2u, ledger.Count());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (ledger.Count() > 1 && std::chrono::steady_clock::now() < deadline)
        acceptor->WaitAndAccept([](UdtSocket&&) {}, std::chrono::milliseconds(100));
    EXPECT_EQ(1u, ledger.Count());
    EXPECT_TRUE(ledger.IsEntered(Connected));
}

namespace
{
    // A real port whose ledger has room for eight addresses.
    class SmallLedgerRequestSourcesTest : public RequestSourcesTest
    {
    protected:
        SmallLedgerRequestSourcesTest() { sources = std::make_shared<Pal::Network::UdtRequestSources>(smallLedger); }

        Pal::Network::UdtPeerLedger smallLedger{8};
    };
}

// Peers that complete the library's handshake and break their connection at once, before or after
// the port accepts it, have been met all the same: the library remembers them once their connection
// is gone. Three times as many such addresses as the ledger has room for come in turns, each turn
// leaving before the next, with the port kept as its accept loop keeps it: the ledger refuses those
// past its room, so the library never meets more addresses than the ledger counts.
TEST_F(SmallLedgerRequestSourcesTest, PeersThatBreakTheirConnectionAtOnceKeepTheirRoomAndNoRoomIsGrantedTwice)
{
    constexpr int Turns = 3;
    constexpr int PerTurn = 8;
    std::vector<std::uint32_t> met;
    int refused = 0;
    for (int turn = 0; turn < Turns; ++turn)
    {
        std::vector<std::pair<std::uint32_t, Pal::Network::UdtRequestSources::Grant>> granted;
        for (int index = 1; index <= PerTurn; ++index)
        {
            const std::uint32_t address = 0x7F040000u + static_cast<std::uint32_t>(turn * 256 + index);
            const std::string text = "127.4." + std::to_string(turn) + "." + std::to_string(index);
            std::string reason;
            std::optional<Pal::Network::UdtRequestSources::Grant> grant =
                sources->Allow(text, "user" + std::to_string(turn * PerTurn + index), reason);
            if (!grant)
            {
                EXPECT_NE(std::string::npos, reason.find("restarted")) << reason;
                ++refused;
                continue;
            }
            granted.emplace_back(address, std::move(*grant));
        }
        sources->WaitUntilRefreshed();
        for (auto& [address, grant] : granted)
        {
            RawUdtPeer peer(port, address);
            RawUdtPeer::Handshake request;
            request.socketId = static_cast<std::int32_t>(address & 0xFFFF);
            const std::optional<std::int32_t> serverSocket = peer.Connect(request, std::chrono::milliseconds(2000));
            ASSERT_TRUE(serverSocket.has_value()) << std::hex << address;
            peer.SendShutdown(*serverSocket);
            met.push_back(address);
        }
        granted.clear();
        // The port's accept loop for a while: whatever it accepts is closed, as a handshake that never
        // comes is.
        const auto until = std::chrono::steady_clock::now() + 3 * UdtAcceptor::QuietSpan;
        while (std::chrono::steady_clock::now() < until)
            acceptor->WaitAndAccept([](UdtSocket&& accepted) { accepted.Close(); }, std::chrono::milliseconds(50));
    }
    EXPECT_EQ(static_cast<std::size_t>(PerTurn), met.size()) << "the library met more addresses than the ledger holds";
    EXPECT_EQ(Turns * PerTurn - PerTurn, refused);
    for (const std::uint32_t address : met)
        EXPECT_TRUE(smallLedger.IsEntered(address)) << std::hex << address;
    EXPECT_EQ(met.size(), smallLedger.Count());
}

namespace
{
    // Through the real library, with the process's own sizes: peers from 1,200 addresses, a hundred
    // at a time, each granted by the sources of its account, complete the library's handshake and
    // break their connection at once, at the pace the server accepts at (32 a second); whatever the
    // port accepts is closed. Exits with 0 once every turn went by with every address the library met
    // counted in the ledger, never past its room (the library corrupts its memory past 1,024), and
    // the ledger full in the end; 1 otherwise.
    [[noreturn]] void BreakMoreHandshakesThanTheLibraryRemembers()
    {
        Pal::Network::NetworkInitializer network;
        Pal::Network::UdtPeerLedger& ledger = Pal::Network::ProcessUdtPeerLedger();
        auto sources = std::make_shared<Pal::Network::UdtRequestSources>(ledger);
        UdtSocket listening;
        listening.HoldConnectionsUntilAdmitted(AllowedBytes, sources);
        listening.Bind("127.0.0.1", 0);
        listening.Listen(10);
        const int port = listening.GetLocalPort();
        UdtAcceptor acceptor(std::move(listening));
        const auto keepPort = [&acceptor](std::chrono::milliseconds span) {
            const auto until = std::chrono::steady_clock::now() + span;
            while (std::chrono::steady_clock::now() < until)
                acceptor.WaitAndAccept([](UdtSocket&& accepted) { accepted.Close(); }, std::chrono::milliseconds(10));
        };
        std::size_t met = 0;
        for (int turn = 0; turn < 12; ++turn)
        {
            std::vector<std::pair<std::uint32_t, Pal::Network::UdtRequestSources::Grant>> granted;
            for (int index = 1; index <= 100; ++index)
            {
                std::string reason;
                std::optional<Pal::Network::UdtRequestSources::Grant> grant =
                    sources->Allow("127.5." + std::to_string(turn) + "." + std::to_string(index),
                                   "user" + std::to_string(index % 70), reason);
                if (grant)
                    granted.emplace_back(0x7F050000u + static_cast<std::uint32_t>(turn * 256 + index), std::move(*grant));
            }
            sources->WaitUntilRefreshed();
            for (auto& [address, grant] : granted)
            {
                RawUdtPeer peer(port, address);
                RawUdtPeer::Handshake request;
                request.socketId = static_cast<std::int32_t>(address & 0xFFFF);
                if (const std::optional<std::int32_t> serverSocket = peer.Connect(request, std::chrono::milliseconds(2000)))
                {
                    peer.SendShutdown(*serverSocket);
                    ++met;
                }
                keepPort(std::chrono::milliseconds(31));
            }
            granted.clear();
            keepPort(3 * UdtAcceptor::QuietSpan);
            // Every address the library met counts, and the ledger never counts past its room.
            if (met > ledger.Count() || ledger.Count() > ledger.Capacity())
            {
                std::fprintf(stderr, "turn %d: the library met %zu addresses, the ledger counts %zu\n", turn, met,
                             ledger.Count());
                std::exit(1);
            }
        }
        // The ledger filled up: those past its room were refused.
        std::exit(ledger.Count() == ledger.Capacity() ? 0 : 1);
    }
}

// More peers than the library can remember complete its handshake and break their connection
// before the port accepts it, paced as the server paces: the process lives, and the library met as
// many addresses as the ledger holds, no more. In a process of its own, whose library's memory of
// peers it fills.
TEST(UdtPeerLedgerThroughTheLibrary, MoreBrokenHandshakesThanTheLibraryRemembersLeaveTheProcessAlive)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(BreakMoreHandshakesThanTheLibraryRemembers(), ::testing::ExitedWithCode(0), "");
}

// The allowed addresses count against the port's room like its connections, and an address that
// finds none is refused with the reason; so is one the library may not meet, and text that is no
// IPv4 address.
TEST_F(RequestSourcesTest, AllowedAddressesFailClosedAtThePortsRoomAndTheLibrarysMemory)
{
    std::vector<Pal::Network::UdtRequestSources::Grant> grants;
    std::string reason;
    // Addresses the library never keeps, so that the ledger's room is not what runs out.
    for (std::size_t index = 0; index <= admission->Capacity(); ++index)
    {
        const std::string address = "127.1." + std::to_string(index / 100) + "." + std::to_string(128 + index % 100);
        std::optional<Pal::Network::UdtRequestSources::Grant> grant = sources->Allow(address, "user", reason);
        if (!grant)
            break;
        grants.push_back(std::move(*grant));
    }
    EXPECT_EQ(admission->Capacity(), grants.size());
    EXPECT_NE(std::string::npos, reason.find("no room")) << reason;
    grants.pop_back();
    EXPECT_TRUE(sources->Allow("127.0.0.1", "user", reason).has_value()) << reason;

    for (const std::string& address : {std::string("::1"), std::string("localhost"), std::string()})
    {
        reason.clear();
        EXPECT_FALSE(sources->Allow(address, "user", reason).has_value()) << address;
        EXPECT_NE(std::string::npos, reason.find("IPv4")) << reason;
    }
    grants.clear();

    Pal::Network::UdtPeerLedger full(0);
    auto limited = std::make_shared<Pal::Network::UdtRequestSources>(full);
    reason.clear();
    EXPECT_FALSE(limited->Allow("127.0.0.1", "user", reason).has_value());
    EXPECT_NE(std::string::npos, reason.find("restarted")) << reason;
    EXPECT_TRUE(limited->Allow("127.0.0.200", "user", reason).has_value()) << reason;
}

namespace
{
    // The inode of the calling thread's network namespace.
    ino_t ThreadNetworkNamespace()
    {
        struct stat status = {};
        EXPECT_EQ(0, ::stat("/proc/thread-self/ns/net", &status));
        return status.st_ino;
    }
}

// A test's network of its own never outlives it: the thread is back in the namespace it was in,
// whether a namespace could be had, had the setting asked for, or neither; and a skip says why.
TEST(OwnNetworkNamespace, TheThreadIsBackInItsNetworkAfterwardsAndASkipSaysWhy)
{
    const ino_t before = ThreadNetworkNamespace();
    const std::optional<int> global = UdtTests::OwnNetworkNamespace::ReadOptionMemoryLimit();
    for (const int limit : {StockOptionMemoryLimit, global.value_or(StockOptionMemoryLimit), 4096})
    {
        {
            UdtTests::OwnNetworkNamespace network(limit);
            EXPECT_EQ(network.Ready(), network.SkipReason().empty()) << limit;
            if (network.Ready())
                EXPECT_EQ(limit, UdtTests::OwnNetworkNamespace::ReadOptionMemoryLimit().value_or(-1)) << limit;
            else
                EXPECT_NE(std::string::npos, network.SkipReason().find("optmem_max")) << network.SkipReason();
            EXPECT_EQ(network.OwnsNamespace(), ThreadNetworkNamespace() != before) << limit;
        }
        EXPECT_EQ(before, ThreadNetworkNamespace()) << limit;
    }
}

// An address gets its burst at once, then rests until it has earned a connection back; what it sent
// while resting is owed, up to a burst, so a flood waits longer but never for good; an address that
// earned its whole burst back is forgotten.
TEST(UdtRequestPace, AnAddressPastItsBurstRestsUntilItEarnsAConnectionBack)
{
    using namespace std::chrono_literals;
    constexpr std::uint32_t Flooder = 0x7F000102u;
    constexpr std::uint32_t Other = 0x7F000103u;
    Pal::Network::UdtRequestPace pace(2, 1);
    const auto start = Pal::Network::UdtRequestPace::Clock::now();
    EXPECT_FALSE(pace.Accepted(Flooder, start));
    EXPECT_TRUE(pace.Accepted(Flooder, start));
    EXPECT_FALSE(pace.Accepted(Flooder, start)) << "a rest begins once";
    EXPECT_TRUE(pace.IsResting(Flooder));
    EXPECT_FALSE(pace.Accepted(Other, start));
    EXPECT_FALSE(pace.IsResting(Other));

    // One owed: two seconds to earn one connection back.
    EXPECT_FALSE(pace.EndRests(start + 1500ms));
    EXPECT_TRUE(pace.IsResting(Flooder));
    EXPECT_TRUE(pace.EndRests(start + 2s));
    EXPECT_FALSE(pace.IsResting(Flooder));

    // A flood owes at most a burst: its rest ends after (1 + burst) / pace seconds.
    const auto flood = start + 10s;
    for (int accepted = 0; accepted < 1000; ++accepted)
        pace.Accepted(Flooder, flood);
    EXPECT_FALSE(pace.EndRests(flood + 2900ms));
    EXPECT_TRUE(pace.EndRests(flood + 3s));
    EXPECT_FALSE(pace.EndRests(flood + 10s));
    EXPECT_EQ(0u, pace.TrackedCount());
}

// One user flooding valid requests from its own address is paced there: once past its burst its
// requests are dropped before the library sees them, while another user's are answered; its rest
// over, it is answered again. It keeps its room in the filter meanwhile. One account's addresses are
// paced together too, so that an account whose sessions bring many addresses cannot flood from all of
// them at once.
namespace
{
    // The same with a burst of two connections per address and one a second after it.
    class PacedRequestSourcesTest : public RequestSourcesTest
    {
    protected:
        PacedRequestSourcesTest() { sources = std::make_shared<Pal::Network::UdtRequestSources>(ledger, 2, 1); }
    };

    // As below, and the accounts that connect share a burst of four and two a second.
    class SharedPaceRequestSourcesTest : public RequestSourcesTest
    {
    protected:
        SharedPaceRequestSourcesTest()
        {
            sources = std::make_shared<Pal::Network::UdtRequestSources>(
                ledger, 1000, 1000, Pal::Network::UdtRequestSources::NewAddressesPerAccount, 2, 1, 4, 2);
        }
    };

    // Addresses with room for any flood, accounts with a burst of two connections and one a second.
    class AccountPacedRequestSourcesTest : public RequestSourcesTest
    {
    protected:
        AccountPacedRequestSourcesTest()
        {
            sources = std::make_shared<Pal::Network::UdtRequestSources>(
                ledger, 1000, 1000, Pal::Network::UdtRequestSources::NewAddressesPerAccount, 2, 1);
        }
    };
}

// Many accounts that connect share a burst and a pace, so that together they leave the library's
// queue room for a newcomer: an account rests longer once more accounts connect, and no less than on
// its own pace while few do. Accounts that only hold addresses do not count.
TEST_F(SharedPaceRequestSourcesTest, AccountsThatConnectShareABurstAndAPaceOnceTheyAreMany)
{
    using namespace std::chrono_literals;
    constexpr std::uint32_t Flooder = 0x7F010009u;
    constexpr std::uint32_t Latecomer = 0x7F01000Du;
    const std::vector<Pal::Network::UdtRequestSources::Grant> grants = Allow(
        {{"127.1.0.9", "flooder"}, {"127.1.0.10", "first"}, {"127.1.0.11", "second"}, {"127.1.0.12", "third"},
         {"127.1.0.13", "latecomer"}});
    ASSERT_EQ(5u, grants.size());

    // Only the flooder connects: its own burst of two and one a second. Past its burst it earns a
    // connection back in a second, however many accounts hold addresses.
    const auto start = std::chrono::steady_clock::now();
    sources->Proved("127.1.0.9", "flooder", start);
    sources->Proved("127.1.0.9", "flooder", start);
    EXPECT_FALSE(Answered(Flooder));
    sources->EndRests(start + 990ms);
    EXPECT_FALSE(Answered(Flooder));
    sources->EndRests(start + 1s);
    EXPECT_TRUE(Answered(Flooder));

    // Three more accounts connect past their bursts: four share a burst of one and half a connection
    // a second each, so the flooder's next rest lasts two seconds...
    for (const auto& [address, account] : {std::pair<const char*, const char*>{"127.1.0.10", "first"},
                                           {"127.1.0.11", "second"},
                                           {"127.1.0.12", "third"}})
        for (int accepted = 0; accepted < 3; ++accepted)
            sources->Proved(address, account, start + 1s);
    sources->Proved("127.1.0.9", "flooder", start + 1s);
    EXPECT_FALSE(Answered(Flooder));
    sources->EndRests(start + 2990ms);
    EXPECT_FALSE(Answered(Flooder));
    sources->EndRests(start + 3s);
    EXPECT_TRUE(Answered(Flooder));
    // ... and an account that connects among three still resting rests after its first connection.
    EXPECT_TRUE(Answered(Latecomer));
    sources->Proved("127.1.0.13", "latecomer", start + 3s);
    EXPECT_FALSE(Answered(Latecomer));
}

TEST_F(PacedRequestSourcesTest, AnAddressPastItsPaceRestsWhileAnotherIsAnswered)
{
    constexpr std::uint32_t Flooder = 0x7F010003u;
    constexpr std::uint32_t Other = 0x7F010004u;
    std::string reason;
    std::optional<Pal::Network::UdtRequestSources::Grant> flooder = sources->Allow("127.1.0.3", "user", reason);
    ASSERT_TRUE(flooder.has_value()) << reason;
    std::optional<Pal::Network::UdtRequestSources::Grant> other = sources->Allow("127.1.0.4", "other", reason);
    ASSERT_TRUE(other.has_value()) << reason;
    ASSERT_TRUE(Answered(Flooder));

    const auto start = std::chrono::steady_clock::now();
    sources->Proved("127.1.0.3", "user", start);
    EXPECT_TRUE(Answered(Flooder)) << "within its burst";
    for (int accepted = 0; accepted < 5; ++accepted)
        sources->Proved("127.1.0.3", "user", start);
    EXPECT_FALSE(Answered(Flooder));
    EXPECT_TRUE(Answered(Other));
    EXPECT_EQ(2u, sources->Count());

    sources->EndRests(start + std::chrono::seconds(1));
    EXPECT_FALSE(Answered(Flooder)) << "it owes its burst";
    sources->EndRests(start + std::chrono::seconds(3));
    EXPECT_TRUE(Answered(Flooder));
    EXPECT_TRUE(Answered(Other));
}

TEST_F(AccountPacedRequestSourcesTest, AnAccountPastItsPaceRestsOnItsAddressesButNotOnOnesAnotherAccountHolds)
{
    constexpr std::uint32_t FirstOwn = 0x7F010005u;
    constexpr std::uint32_t SecondOwn = 0x7F010006u;
    constexpr std::uint32_t Shared = 0x7F010007u;
    constexpr std::uint32_t Others = 0x7F010008u;
    const std::vector<Pal::Network::UdtRequestSources::Grant> grants =
        Allow({{"127.1.0.5", "flooder"}, {"127.1.0.6", "flooder"}, {"127.1.0.7", "flooder"}, {"127.1.0.7", "other"},
               {"127.1.0.8", "other"}});
    ASSERT_EQ(5u, grants.size());

    // Each of the flooder's own addresses stays far within its own pace; together they pass the account's.
    const auto start = std::chrono::steady_clock::now();
    sources->Proved("127.1.0.5", "flooder", start);
    EXPECT_TRUE(Answered(SecondOwn)) << "within the account's burst";
    sources->Proved("127.1.0.6", "flooder", start);
    EXPECT_FALSE(Answered(FirstOwn));
    EXPECT_FALSE(Answered(SecondOwn));
    EXPECT_TRUE(Answered(Shared)) << "the other account's user behind it is not held back";
    EXPECT_TRUE(Answered(Others));
    EXPECT_EQ(4u, sources->Count());

    sources->EndRests(start + std::chrono::seconds(3));
    EXPECT_TRUE(Answered(FirstOwn));
    EXPECT_TRUE(Answered(SecondOwn));
}

// A forger of a user's address completes the library's handshake and breaks the connection at
// once, again and again, while the user has a transfer prepared: connections whose peer the port
// could not learn. Once every address they could be from keeps its room, another such connection
// changes nothing, and writes nothing either: the log is not the forger's to fill.
TEST_F(RequestSourcesTest, BrokenConnectionsOfUnknownPeersWriteALineOnlyWhenARoomIsKeptBecauseOfThem)
{
    NetworkTests::LogCapture log;
    std::vector<Pal::Network::UdtRequestSources::Grant> grants = Allow({{"127.0.0.1", "user"}});
    sources->WaitUntilRefreshed();
    int broken = 0;
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        RawUdtPeer forger(port, INADDR_LOOPBACK);
        RawUdtPeer::Handshake request;
        request.socketId = 0x2000 + attempt;
        request.initialSequence = 1000 + attempt;
        if (const std::optional<std::int32_t> serverSocket = forger.Connect(request, std::chrono::milliseconds(2000)))
        {
            forger.SendShutdown(*serverSocket);
            ++broken;
        }
        acceptor->WaitAndAccept([](UdtSocket&& accepted) { accepted.Close(); }, std::chrono::milliseconds(5));
    }
    const auto until = std::chrono::steady_clock::now() + 3 * UdtAcceptor::QuietSpan;
    while (std::chrono::steady_clock::now() < until)
        acceptor->WaitAndAccept([](UdtSocket&& accepted) { accepted.Close(); }, std::chrono::milliseconds(50));
    ASSERT_GT(broken, 0);
    EXPECT_LE(log.TextsStartingWith("UDT: the peer of a connection could not be learned").size(), 1u)
        << broken << " connections broken at once";
}
