#include "Pal/Network/SslStream.h"
#include "Pal/Network/TlsSetup.h"

#include "RawTlsClient.h"
#include "support/TlsTestSupport.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace
{
    using namespace TlsTests;
    using Pal::Network::SslStream;
    using Pal::Network::SslStreamException;

    std::string Pattern(std::size_t size)
    {
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>(i * 7 + i / 251);
        return bytes;
    }

    // Reads until the expected number of bytes has arrived or the peer closes.
    std::string ReadBytes(SslStream& stream, std::size_t expected)
    {
        std::string text;
        for (int i = 0; i < 1000 && text.size() < expected; ++i)
        {
            const std::string piece = stream.Read();
            if (piece.empty())
                break;
            text += piece;
        }
        return text;
    }

    class TlsStreamTest : public TlsTest
    {
    };

    TEST_F(TlsStreamTest, ServerFromPemTextAndClientExchangeDataBothWays)
    {
        StreamPair pair = MakeStreamPair();
        ASSERT_TRUE(pair.server->IsConnected());
        ASSERT_TRUE(pair.client->IsConnected());
        EXPECT_EQ(pair.server->GetLocalEndpoint(), pair.client->GetRemoteEndpoint());
        EXPECT_EQ("127.0.0.1", pair.server->GetRemoteEndpoint()->GetHost());
        EXPECT_EQ(pair.client->GetLocalEndpoint()->GetPort(), pair.server->GetRemoteEndpoint()->GetPort());

        pair.client->Write("<request id=\"1\"/>");
        EXPECT_EQ("<request id=\"1\"/>", ReadUntil(*pair.server, "/>"));
        const std::string response = Pattern(100000);
        pair.server->Write(response);
        EXPECT_EQ(response, ReadBytes(*pair.client, response.size()));
    }

    TEST_F(TlsStreamTest, ServerFromCertificateFilesAcceptsAClient)
    {
        const TlsCredentials& credentials = GetCredentials();
        auto listener = MakeListener();
        const int port = PortOf(*listener);
        auto connecting = std::async(std::launch::async,
                                     [port] { return Pal::Network::ConnectTls("127.0.0.1", port, PeerTimeoutMilliseconds); });
        auto accepted = listener->Accept(AcceptTimeoutSeconds);
        auto server = Pal::Network::AcceptTlsWithCertificateFiles(accepted, credentials.certificatePath,
                                                                  credentials.keyPath, PeerTimeoutMilliseconds);
        auto client = connecting.get();
        EXPECT_EQ(nullptr, accepted) << "the stream takes the socket over";
        ASSERT_TRUE(server->IsConnected());

        // The receive time-out and TCP_NODELAY came with the set-up; a raw read through the
        // caller's buffer sees the same bytes.
        client->Write("ping");
        char buffer[16] = {};
        const int count = server->Read(buffer, sizeof(buffer));
        EXPECT_EQ("ping", std::string(buffer, static_cast<std::size_t>(count)));
        EXPECT_EQ(4, server->Write("pong", 4));
        EXPECT_EQ("pong", client->Read());
    }

    TEST_F(TlsStreamTest, FortyThousandBytesTravelAsThreeRecords)
    {
        const TlsCredentials& credentials = GetCredentials();
        auto listener = MakeListener();
        auto rawSocket = Pal::Network::Socket::CreateTcp();
        rawSocket->Connect("127.0.0.1", PortOf(*listener));
        rawSocket->SetReceiveTimeout(PeerTimeoutMilliseconds);
        auto accepted = listener->Accept(AcceptTimeoutSeconds);

        const std::string message = Pattern(40000);
        auto reading = std::async(std::launch::async, [&] {
            TlsTests::RawTlsClient raw(rawSocket->GetDescriptor());
            std::vector<int> sizes;
            if (!raw.Handshake())
                return sizes;
            std::vector<char> buffer(65536);
            std::size_t total = 0;
            while (total < message.size() && sizes.size() < 10)
            {
                // A buffer larger than any record: each read returns what one record carried.
                const int count = raw.Read(buffer.data(), static_cast<int>(buffer.size()));
                if (count <= 0)
                    break;
                sizes.push_back(count);
                total += static_cast<std::size_t>(count);
            }
            return sizes;
        });
        auto server = Pal::Network::AcceptTlsWithPemText(accepted, credentials.certificateText, credentials.keyText,
                                                         PeerTimeoutMilliseconds);
        server->Write(message);
        EXPECT_EQ((std::vector<int>{16384, 16384, 7232}), reading.get());
    }

    TEST_F(TlsStreamTest, OneReadDeliversAtMostOneRecordAndWholeRecordsAreWritten)
    {
        StreamPair pair = MakeStreamPair();
        const std::string record(16384, 'r');
        EXPECT_EQ(16384, pair.client->Write(record.data(), static_cast<int>(record.size())));
        EXPECT_EQ(16384u, pair.server->Read().size());

        pair.client->Write(Pattern(16385));
        EXPECT_EQ(16384u, pair.server->Read().size());
        EXPECT_EQ(1u, pair.server->Read().size());
        EXPECT_EQ("Cannot write more than 16K per call.",
                  StreamFailure([&] { pair.client->Write(record.data(), 16385); }));
    }

    TEST_F(TlsStreamTest, ClosingEndsTheStreamForBothSides)
    {
        StreamPair pair = MakeStreamPair();
        pair.server->Close();
        EXPECT_FALSE(pair.server->IsConnected());
        EXPECT_FALSE(pair.server->GetRemoteEndpoint().has_value());
        EXPECT_FALSE(pair.server->GetLocalEndpoint().has_value());
        EXPECT_NO_THROW(pair.server->Close());

        // The peer sees the end of the stream, without a close-notify alert, as an orderly end.
        EXPECT_EQ("", pair.client->Read());

        EXPECT_EQ("Not currently connected.", StreamFailure([&] { pair.server->Read(); }));
        EXPECT_EQ("Not currently connected.", StreamFailure([&] { pair.server->Write("x"); }));
        char buffer[4];
        EXPECT_EQ("Not currently connected.", StreamFailure([&] { pair.server->Read(buffer, 4); }));
        EXPECT_EQ("Not currently connected.", StreamFailure([&] { pair.server->Write(buffer, 4); }));
        EXPECT_EQ("Underlying socket is not currently valid.",
                  StreamFailure([&] { pair.server->Poll(0, Pal::Network::PollRead); }));
        // An empty text writes and checks nothing.
        EXPECT_NO_THROW(pair.server->Write(std::string()));
    }

    TEST_F(TlsStreamTest, PollSeesDataOnTheSocket)
    {
        StreamPair pair = MakeStreamPair();
        EXPECT_TRUE(pair.client->Poll(0, Pal::Network::PollWrite));
        pair.client->Write("data");
        EXPECT_TRUE(pair.server->Poll(PeerTimeoutMilliseconds, Pal::Network::PollRead));
        EXPECT_EQ("data", pair.server->Read());
    }

    TEST_F(TlsStreamTest, AFreshStreamHasNoSocketYet)
    {
        auto stream = SslStream::Create();
        EXPECT_FALSE(stream->IsConnected());
        EXPECT_FALSE(stream->GetRemoteEndpoint().has_value());
        EXPECT_EQ("Underlying socket is not currently valid.", StreamFailure([&] { stream->CheckValidAndConnected(); }));
        EXPECT_EQ("Not currently connected.", StreamFailure([&] { stream->Read(); }));
        EXPECT_NO_THROW(stream->Close());
    }

    // A handler for SIGUSR1 that does nothing, restored when the test ends. With it, a signal cuts a
    // blocking socket call short: the kernel does not restart one that has a time-out.
    class HandledSignal
    {
    public:
        HandledSignal()
        {
            struct sigaction action = {};
            action.sa_handler = [](int) {};
            sigemptyset(&action.sa_mask);
            action.sa_flags = SA_RESTART;
            sigaction(SIGUSR1, &action, &previous_);
        }
        ~HandledSignal() { sigaction(SIGUSR1, &previous_, nullptr); }
        HandledSignal(const HandledSignal&) = delete;
        HandledSignal& operator=(const HandledSignal&) = delete;

    private:
        struct sigaction previous_ = {};
    };

    // Signals the thread every few milliseconds while it works on; the work's result.
    template <typename Work>
    auto UnderSignals(Work&& work)
    {
        std::atomic<bool> done{false};
        std::promise<pthread_t> self;
        auto result = std::async(std::launch::async, [&] {
            self.set_value(pthread_self());
            struct Done
            {
                std::atomic<bool>& done;
                ~Done() { done = true; }
            } markDone{done};
            return work();
        });
        const pthread_t worker = self.get_future().get();
        for (int i = 0; i < 1000 && !done; ++i)
        {
            pthread_kill(worker, SIGUSR1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return result.get();
    }

    TEST_F(TlsStreamTest, SignalsDuringTheHandshakeAndABlockingReadLoseNothing)
    {
        const HandledSignal handled;
        const TlsCredentials& credentials = GetCredentials();
        auto listener = MakeListener();
        const int port = PortOf(*listener);
        // The server answers the handshake only after the client has been signalled for a while.
        auto server = std::async(std::launch::async, [&] {
            auto accepted = listener->Accept(AcceptTimeoutSeconds);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            auto stream = Pal::Network::AcceptTlsWithPemText(accepted, credentials.certificateText, credentials.keyText,
                                                             PeerTimeoutMilliseconds);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            stream->Write("<late/>");
            return stream;
        });
        const std::string read = UnderSignals([port] {
            auto client = Pal::Network::ConnectTls("127.0.0.1", port, PeerTimeoutMilliseconds);
            return ReadUntil(*client, "<late/>");
        });
        EXPECT_EQ("<late/>", read);
        server.get()->Close();
    }

    TEST_F(TlsStreamTest, ReadFailsWhenTheReceiveTimeOutRunsOut)
    {
        StreamPair pair = MakeStreamPair(1000);
        EXPECT_EQ("SSL Read failure.", StreamFailure([&] { pair.server->Read(); }));
    }

    TEST_F(TlsStreamTest, ReadInSlicesGivesNothingWhileSilentAndThenEveryByteInOrder)
    {
        StreamPair pair = MakeStreamPair();
        pair.server->SetReceiveTimeout(20);
        EXPECT_EQ(std::nullopt, pair.server->ReadUnlessTimedOut());
        EXPECT_EQ(std::nullopt, pair.server->ReadUnlessTimedOut());

        // Records that arrive after a slice ran out are read whole and in order. The writer starts
        // only once the reader has seen a slice run out, however late either thread gets there.
        const std::string message = Pattern(200000);
        std::atomic<int> emptySlices{0};
        auto writes = std::async(std::launch::async, [&] {
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (emptySlices == 0 && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            pair.client->Write(message);
        });
        std::string received;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(40);
        while (received.size() < message.size() && std::chrono::steady_clock::now() < limit)
        {
            const std::optional<std::string> piece = pair.server->ReadUnlessTimedOut();
            if (!piece)
                ++emptySlices;
            else
            {
                ASSERT_FALSE(piece->empty());
                received += *piece;
            }
        }
        writes.get();
        EXPECT_EQ(message, received);
        EXPECT_GE(emptySlices.load(), 1);

        // The peer's end is still told apart from a slice that ran out.
        pair.client->Close();
        EXPECT_EQ(std::optional<std::string>(std::string()), pair.server->ReadUnlessTimedOut());
    }

    TEST_F(TlsStreamTest, PeerThatDropsTheConnectionMidWriteFailsTheWrite)
    {
        // Made before the peer starts waiting: under a sanitizer on a busy machine making it can take
        // longer than the peer's receive time-out.
        const std::string message = Pattern(64 * 1024 * 1024);
        StreamPair pair = MakeStreamPair();
        // The client takes one record, then drops the connection with most of the message unread. It
        // drops it even when its read fails, or the write below would wait for it for ever.
        auto dropping = std::async(std::launch::async, [&] {
            struct DropOnExit
            {
                SslStream& stream;
                ~DropOnExit() { stream.Close(); }
            } drop{*pair.client};
            return pair.client->Read().size();
        });
        EXPECT_EQ("SSL write error.", StreamFailure([&] { pair.server->Write(message); }));
        EXPECT_EQ(16384u, dropping.get());
        // The process lives on, and the stream can still be closed.
        EXPECT_NO_THROW(pair.server->Close());
    }
}
