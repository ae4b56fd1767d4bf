#include "Pal/Cryptography/SHA2.h"
#include "Pal/Network/NetworkTestSupport.h"
#include "Pal/Network/Udt/UdtTestSupport.h"
#include "Pal/Network/UdtAcceptor.h"
#include "Pal/Network/UdtSocket.h"

#include <gtest/gtest.h>
#include <udt/udt.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using Pal::Network::UdtAcceptor;
using Pal::Network::UdtSocket;
using NetworkTests::FailureText;
using NetworkTests::LogCapture;
using UdtTests::ConnectLater;
using UdtTests::MakeListeningSocket;
using UdtTests::UdtTest;

namespace
{
    // Bytes that reveal lost, doubled or reordered stretches.
    std::vector<std::uint8_t> MakePattern(std::size_t size)
    {
        std::vector<std::uint8_t> bytes(size);
        std::uint64_t state = 0x9E3779B97F4A7C15ull;
        for (std::size_t offset = 0; offset < size; offset += sizeof(state))
        {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            std::memcpy(bytes.data() + offset, &state, std::min(sizeof(state), size - offset));
        }
        return bytes;
    }
}

TEST_F(UdtTest, AcceptorConstructionFailsForAClosedSocket)
{
    LogCapture log;
    UdtSocket closed;
    closed.Close();
    EXPECT_EQ("UDP::epoll_add_usock error", FailureText([&] { UdtAcceptor acceptor(std::move(closed)); }));
    EXPECT_EQ(1u, log.TextsStartingWith("UDP::epoll_add_usock error: errorCode: ").size());
}

TEST_F(UdtTest, WaitAndAcceptTimesOutAndHandsEachConnectionOver)
{
    LogCapture log;
    UdtSocket listening = MakeListeningSocket();
    const std::int32_t listeningHandle = listening.GetHandle();
    const int port = listening.GetLocalPort();
    UdtAcceptor acceptor(std::move(listening));
    EXPECT_EQ(listeningHandle, acceptor.GetSocket().GetHandle());
    EXPECT_TRUE(listening.IsOpen());
    EXPECT_NE(listeningHandle, listening.GetHandle());

    int calls = 0;
    EXPECT_FALSE(acceptor.WaitAndAccept([&calls](UdtSocket&&) { ++calls; }, 1));
    EXPECT_EQ(0, calls);

    // A handler that fails is logged; the socket it leaves behind is closed.
    {
        auto client = ConnectLater(port);
        std::int32_t acceptedHandle = -1;
        EXPECT_TRUE(acceptor.WaitAndAccept(
            [&](UdtSocket&& socket) {
                ++calls;
                acceptedHandle = socket.GetHandle();
                throw std::runtime_error("refused here");
            },
            10));
        EXPECT_EQ(1, calls);
        EXPECT_TRUE(log.Contains(Pal::Logging::Info, "Server data channel accept failure: refused here"));
        EXPECT_NE(-1, acceptedHandle);
        EXPECT_GE(UDT::getsockstate(acceptedHandle), CLOSING);
        client.get();
    }

    // A handler that takes the socket keeps a working connection, on the waiting thread. On a busy
    // machine a connect attempt can outlast the library's 3 s and be made again on a fresh socket,
    // after the server had already accepted the first one: that connection, which its client left,
    // never carries a byte (and breaks only after some 45 s). So the server reads each connection it
    // accepts with a time-out, and the one that carries the client's bytes comes within a few.
    {
        auto client = ConnectLater(port);
        UdtSocket socket = client.get();
        const char request[] = "ping";
        socket.WriteAll(request, sizeof(request));
        bool delivered = false;
        for (int connection = 0; connection < 4 && !delivered; ++connection)
        {
            UdtSocket kept;
            kept.Close();
            std::thread::id handlerThread;
            ASSERT_TRUE(acceptor.WaitAndAccept(
                [&](UdtSocket&& accepted) {
                    ++calls;
                    handlerThread = std::this_thread::get_id();
                    kept = std::move(accepted);
                },
                10));
            EXPECT_EQ(std::this_thread::get_id(), handlerThread);
            ASSERT_TRUE(kept.IsOpen());
            kept.SetReceiveTimeout(5);
            char received[sizeof(request)] = {};
            try
            {
                kept.ReadAll(received, sizeof(received));
                EXPECT_STREQ(request, received);
                delivered = true;
            }
            catch (const std::exception&)
            {
                // A connection its client gave up on; the next one is the client's.
            }
        }
        EXPECT_TRUE(delivered);
        EXPECT_GE(calls, 2);
    }
}

TEST_F(UdtTest, LargeTransferThroughTheAcceptorArrivesIntact)
{
    constexpr int TotalSize = 256 << 20;
    constexpr int ChunkSize = 4 << 20;
    const std::vector<std::uint8_t> data = MakePattern(TotalSize);
    const std::vector<std::uint8_t> sentDigest = Pal::Cryptography::SHA2::ComputeHashOfBytes(data);

    UdtSocket listening = MakeListeningSocket();
    const int port = listening.GetLocalPort();
    UdtAcceptor acceptor(std::move(listening));

    // The sender starts late, though within the receive time-out (a read fails at a time-out); the
    // receiver pauses after its first chunk, so the write goes on across send time-outs.
    const auto pause = std::chrono::milliseconds(1500);
    auto sender = std::async(std::launch::async, [&] {
        UdtSocket client;
        client.SetUdpBufferSizes(4 << 20);
        client.Connect("127.0.0.1", port, 5);
        client.SetSendTimeout(1);
        std::this_thread::sleep_for(pause);
        client.WriteAll(data.data(), TotalSize);
        return client;
    });

    std::vector<std::uint8_t> receivedDigest;
    std::string failure;
    const bool accepted = acceptor.WaitAndAccept(
        [&](UdtSocket&& socket) {
            try
            {
                // Far longer than the pauses, so that only a stalled transfer times out.
                socket.SetReceiveTimeout(30);
                Pal::Cryptography::SHA2 hash;
                hash.Initialize();
                std::vector<std::uint8_t> chunk(ChunkSize);
                for (int offset = 0; offset < TotalSize; offset += ChunkSize)
                {
                    socket.ReadAll(chunk.data(), ChunkSize);
                    hash.Update(chunk.data(), ChunkSize);
                    if (offset == 0)
                        std::this_thread::sleep_for(pause);
                }
                receivedDigest = hash.Finalize();
            }
            catch (const std::exception& exception)
            {
                failure = exception.what();
            }
        },
        10);
    EXPECT_TRUE(accepted);
    EXPECT_EQ("", failure);
    ASSERT_EQ(std::future_status::ready, sender.wait_for(std::chrono::seconds(60)));
    UdtSocket client = sender.get();
    EXPECT_EQ(sentDigest, receivedDigest);
}

namespace
{
    // The first byte of each connection handed over, in the order they came.
    struct SpokenBytes
    {
        std::vector<char> bytes;
        UdtAcceptor::Handler Handler()
        {
            return [this](UdtSocket&& socket) {
                socket.SetReceiveTimeout(5);
                char byte = 0;
                socket.ReadAll(&byte, 1);
                bytes.push_back(byte);
            };
        }
    };

    // A listening port whose acceptor lets connections wait silent, and what it hands over.
    class SilentPort
    {
    public:
        explicit SilentPort(UdtAcceptor::SilentWait wait) : SilentPort(MakeListeningSocket(), wait) {}

        // Lets the acceptor wait in short steps until the condition holds, for half a minute at most.
        template <typename Condition>
        bool AcceptUntil(Condition condition)
        {
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!condition())
            {
                if (std::chrono::steady_clock::now() >= limit)
                    return false;
                acceptor.WaitAndAccept(handler, std::chrono::milliseconds(20));
            }
            return true;
        }

        // A few short waits: time enough for a connection wrongly handed over to show.
        void WaitAFewTimes()
        {
            for (int wait = 0; wait < 10; ++wait)
                acceptor.WaitAndAccept(handler, std::chrono::milliseconds(20));
        }

        // Connects a client and waits until the acceptor has taken its connection in, silent.
        UdtSocket ConnectSilent()
        {
            const std::uint64_t before = acceptor.SilentCount() + acceptor.SilentClosedCount();
            auto connecting = ConnectLater(port);
            EXPECT_TRUE(AcceptUntil([&]() {
                return connecting.wait_for(std::chrono::seconds(0)) == std::future_status::ready &&
                       acceptor.SilentCount() + acceptor.SilentClosedCount() > before;
            }));
            return connecting.get();
        }

        const int port;
        UdtAcceptor acceptor;
        SpokenBytes spoken;
        const UdtAcceptor::Handler handler = spoken.Handler();

    private:
        SilentPort(UdtSocket listening, UdtAcceptor::SilentWait wait)
            : port(listening.GetLocalPort()), acceptor(std::move(listening), wait)
        {
        }
    };
}

// A connection that has sent nothing is never handed over: anyone can complete the library's
// handshake from a forged address, but only a real peer goes on to send. It is handed over as soon
// as its first bytes come.
TEST_F(UdtTest, ASilentConnectionIsHandedOverOnlyOnceItSpeaks)
{
    SilentPort silent(UdtAcceptor::SilentWait{4, std::chrono::seconds(30)});

    UdtSocket client = silent.ConnectSilent();
    silent.WaitAFewTimes();
    EXPECT_TRUE(silent.spoken.bytes.empty());
    EXPECT_EQ(0u, silent.acceptor.SilentClosedCount());

    client.WriteAll("x", 1);
    EXPECT_TRUE(silent.AcceptUntil([&]() { return !silent.spoken.bytes.empty(); }));
    EXPECT_EQ(std::vector<char>{'x'}, silent.spoken.bytes);
    EXPECT_EQ(0u, silent.acceptor.SilentCount());
}

// The silent set is bounded: a newcomer that finds it full pushes out the connection that has waited
// longest, whose bytes then never arrive; and none waits past the time limit. The same goes for a
// set that only waits for the silent ones, as a paced loop does between its accepts.
TEST_F(UdtTest, TheLongestSilentConnectionGoesForANewcomerAndNoneWaitsPastItsTime)
{
    {
        SilentPort silent(UdtAcceptor::SilentWait{2, std::chrono::seconds(30)});
        UdtSocket first = silent.ConnectSilent();
        UdtSocket second = silent.ConnectSilent();
        UdtSocket third = silent.ConnectSilent();
        EXPECT_EQ(2u, silent.acceptor.SilentCount());
        EXPECT_GE(silent.acceptor.SilentClosedCount(), 1u);

        for (UdtSocket* client : {&first, &second, &third})
            client->SendOrLog(client == &first ? "1" : client == &second ? "2" : "3", 1);
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (silent.spoken.bytes.size() < 2 && std::chrono::steady_clock::now() < limit)
            silent.acceptor.WaitForSilent(silent.handler, std::chrono::milliseconds(20));
        // What the first sent went to a closed connection; a few more waits hand over nothing more.
        silent.WaitAFewTimes();
        std::sort(silent.spoken.bytes.begin(), silent.spoken.bytes.end());
        EXPECT_EQ((std::vector<char>{'2', '3'}), silent.spoken.bytes);
    }
    {
        SilentPort silent(UdtAcceptor::SilentWait{4, std::chrono::milliseconds(100)});
        UdtSocket late = silent.ConnectSilent();
        EXPECT_TRUE(silent.AcceptUntil([&]() { return silent.acceptor.SilentCount() == 0; }));
        EXPECT_GE(silent.acceptor.SilentClosedCount(), 1u);
        late.SendOrLog("x", 1);
        silent.WaitAFewTimes();
        EXPECT_TRUE(silent.spoken.bytes.empty());
    }
}

namespace
{
    // A stranger completing the library's handshake from one UDP socket: each try a new connection.
    class HandshakeStream
    {
    public:
        explicit HandshakeStream(int port) : peer(port) {}

        // Whether the library queued the connection (it refuses one when its queue is full).
        bool Connect()
        {
            UdtTests::RawUdtPeer::Handshake request;
            request.socketId = nextSocketId;
            request.initialSequence = nextSocketId;
            ++nextSocketId;
            return peer.Connect(request, std::chrono::seconds(5)).has_value();
        }

        // New connections until the library refuses one; the queue holds ten, so this ends.
        int Fill()
        {
            int queued = 0;
            while (queued <= 10 && Connect())
                ++queued;
            return queued;
        }

    private:
        UdtTests::RawUdtPeer peer;
        std::int32_t nextSocketId = 0x200000;
    };
}

// The library hands its queued connections out newest first. Beside a stranger who fills every
// place of the queue as soon as one is taken, a connection that came before his must still be taken
// (else its client stays connected and unserved for as long as he goes on); and one that has spoken
// already is handed over whatever number of silent ones are taken from the queue after it.
TEST_F(UdtTest, AConnectionQueuedBeforeAStrangersStreamIsTakenAndHandedOver)
{
    for (const std::size_t silentLimit : {std::size_t{64}, std::size_t{2}})
    {
        SCOPED_TRACE("silent limit " + std::to_string(silentLimit));
        SilentPort silent(UdtAcceptor::SilentWait{silentLimit, std::chrono::seconds(30)});

        // Queued amid the stranger's connections: taken with them, older ones come after it.
        HandshakeStream stranger(silent.port);
        for (int queued = 0; queued < 4; ++queued)
            ASSERT_TRUE(stranger.Connect());
        UdtSocket user;
        user.SetReceiveTimeout(5);
        user.Connect("127.0.0.1", silent.port, 5);
        user.WriteAll("u", 1);
        // Her byte has reached her queued connection once the server acknowledged it; before, the
        // acceptor could rightly take it for silent.
        const std::atomic<bool> noStop{false};
        ASSERT_TRUE(user.AwaitSentAcknowledged(std::chrono::seconds(30), noStop));
        // The rest of the queue: a connect that outlasted the library's time-out and was made again
        // leaves one more of hers queued, so not how many, only that some of his are newer.
        ASSERT_GE(stranger.Fill(), 1);

        for (int round = 0; round < 20 && silent.spoken.bytes.empty(); ++round)
        {
            silent.acceptor.WaitAndAccept(silent.handler, std::chrono::seconds(5));
            // Each place the accept freed goes to the stranger at once.
            stranger.Fill();
        }
        EXPECT_EQ(std::vector<char>{'u'}, silent.spoken.bytes);
    }
}
