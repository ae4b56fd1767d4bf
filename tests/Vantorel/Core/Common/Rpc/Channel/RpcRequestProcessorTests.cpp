/*
 * Tests the client side of an RPC exchange over a TLS stream pair from the test support.
 * RpcRequestProcessor writes a request through a write callback and reads the answer through a
 * read callback. A helper thread at the server's end reads each request with ControlChannelReader,
 * writes a scripted answer, and returns what it read so the test can compare. The tests cover
 * messages spanning several records, a per-call size limit and one exchange at a time for
 * concurrent callers. They also cover debug logging while waiting, failures reaching the caller,
 * reconnecting by repointing the stream, and refusal after Stop.
 */
#include "Vantorel/Core/Common/Rpc/RpcRequestProcessor.h"

#include "Pal/Logging/Logging.h"
#include "Pal/Network/SslStreamException.h"
#include "Pal/RuntimeException.h"

#include "ChannelTestSupport.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
    using namespace ChannelTests;
    using Pal::Network::SslStream;
    using Vantorel::Core::Common::Rpc::ControlChannelReader;
    using Vantorel::Core::Common::Rpc::PackagedResult;
    using Vantorel::Core::Common::Rpc::RpcRequestProcessor;

    // A processor over the stream that `current` points to, looked up at every call as the
    // control channel does, so that a test can reconnect.
    std::unique_ptr<RpcRequestProcessor> MakeProcessor(SslStream*& current)
    {
        // Both callbacks capture the pointer by reference and dereference it at each call, so the
        // pointer variable must outlive the processor; repointing it switches streams without a
        // new processor.
        return std::make_unique<RpcRequestProcessor>([&current](const std::string& text) { current->Write(text); },
                                                     [&current]() { return current->Read(); });
    }

    // The server's end: reads the given number of requests and writes what the answer function
    // returns for each (nothing for an empty answer). Returns the requests read.
    std::future<std::vector<std::string>> Serve(SslStream& stream, std::function<std::string(const std::string&)> answer,
                                                int count = 1)
    {
        // The stream is captured by reference, so it must outlive the returned future; the answer
        // and count are copied because this function returns while the thread still runs.
        return std::async(std::launch::async, [&stream, answer, count]() {
            ControlChannelReader reader([&stream]() { return stream.Read(); });
            std::vector<std::string> requests;
            for (int i = 0; i < count; ++i)
            {
                // Returns one whole message even when it arrived over several reads.
                requests.push_back(reader.ReadMessage());
                const std::string response = answer(requests.back());
                // An empty answer writes nothing, which lets a case close the stream itself or
                // stay silent.
                if (!response.empty())
                    stream.Write(response);
            }
            return requests;
        });
    }

    std::string AttributeOfPayload(const PackagedResult& result, const char* name)
    {
        const char* value = result.GetPayload()->Attribute(name);
        // Attribute returns null when the attribute is absent; an empty string is returned instead
        // so comparisons never dereference null.
        return value == nullptr ? std::string() : value;
    }

    class RpcRequestProcessorTest : public TlsTest
    {
    };

    TEST_F(RpcRequestProcessorTest, ExchangeWritesTheRequestAndParsesTheResponse)
    {
        StreamPair pair = MakeStreamPair();
        SslStream* current = pair.client.get();
        auto processor = MakeProcessor(current);
        // Large enough for several records each way.
        const std::string request = Request("listFileOrDirectory", " path=\"" + std::string(40000, 'q') + "\"");
        // 100,000 bytes back against 40,000 out, so both directions need several records.
        const std::string response = ResponseOfSize(100000, "listFileOrDirectory");
        auto server = Serve(*pair.server, [&](const std::string&) { return response; });

        PackagedResult result = processor->Execute(request);
        EXPECT_STREQ("listFileOrDirectory", result.GetPayload()->Name());
        EXPECT_EQ(response, result.GetText());
        ASSERT_TRUE(Finishes(server));
        // The server read exactly one message, byte for byte the request.
        EXPECT_EQ(std::vector<std::string>{request}, server.get());
    }

    TEST_F(RpcRequestProcessorTest, AResponseBeyondTheExchangesLimitIsRefusedBeforeItHasAllArrived)
    {
        constexpr std::size_t limit = 1024 * 1024;
        StreamPair pair = MakeStreamPair();
        SslStream* current = pair.client.get();
        auto processor = MakeProcessor(current);
        const std::string large = ResponseOfSize(limit + 100000, "getServerLogInformation");
        // Two requests are each answered with the same oversized response; only the limit of the
        // exchange decides.
        auto server = Serve(*pair.server, [&](const std::string&) { return large; }, 2);

        // An exchange whose limit is the default takes it.
        PackagedResult log = processor->Execute(Request("getServerLogInformation"));
        EXPECT_EQ(large, log.GetText());
        // One with a smaller limit refuses it.
        try
        {
            // The second argument is this exchange's limit: 1 MiB against 1,124,576 bytes sent.
            processor->Execute(Request("listFileOrDirectory"), limit);
            ADD_FAILURE() << "a response beyond the limit was read";
        }
        catch (const std::exception& exception)
        {
            EXPECT_NE(std::string::npos, std::string(exception.what()).find("exceeds the size limit")) << exception.what();
        }
        // Closing both ends wakes the server thread, which may still be writing the refused
        // response; the wait is bounded and its result not checked.
        pair.client->Close();
        pair.server->Close();
        server.wait_for(std::chrono::seconds(20));
    }

    TEST_F(RpcRequestProcessorTest, ConcurrentCallersAreServedOneExchangeAtATime)
    {
        StreamPair pair = MakeStreamPair();
        SslStream* current = pair.client.get();
        auto processor = MakeProcessor(current);
        std::atomic<int> callersStarted{0};
        bool secondRequestArrivedEarly = false;
        SslStream& server = *pair.server;
        int served = 0;
        auto serving = Serve(
            server,
            [&](const std::string& request) {
                // Only the first request holds its answer back; the second is answered at once.
                if (served++ == 0)
                {
                    // Both callers are in Execute: still nothing more may arrive before this answer.
                    for (int i = 0; i < 500 && callersStarted < 2; ++i)
                        std::this_thread::sleep_for(std::chrono::milliseconds(10));
                    // After both callers have started, this pause leaves the second one time to
                    // write if it were not kept waiting.
                    std::this_thread::sleep_for(std::chrono::milliseconds(300));
                    // Data readable within 200 ms would mean the second request went out before
                    // the first answer.
                    secondRequestArrivedEarly = server.Poll(200, Pal::Network::PollRead);
                }
                // The id value starts four characters after the match of id=" and is one character
                // long, so the request with id="A" yields "A".
                const std::size_t id = request.find("id=\"") + 4;
                return Response("getCapacity", " id=\"" + request.substr(id, 1) + "\"");
            },
            2);

        auto call = [&](const std::string& id) {
            // Counted before Execute, so the server's wait ends once both threads are about to
            // call.
            ++callersStarted;
            return AttributeOfPayload(processor->Execute(Request("getCapacity", " id=\"" + id + "\"")), "id");
        };
        auto first = std::async(std::launch::async, call, "A");
        auto second = std::async(std::launch::async, call, "B");
        ASSERT_TRUE(Finishes(first));
        ASSERT_TRUE(Finishes(second));
        EXPECT_EQ("A", first.get());
        // Each caller gets the answer to its own request, not the other's.
        EXPECT_EQ("B", second.get());
        ASSERT_TRUE(Finishes(serving));
        EXPECT_EQ(2u, serving.get().size());
        EXPECT_FALSE(secondRequestArrivedEarly);
    }

    TEST_F(RpcRequestProcessorTest, CallerLogsEverySecondOfWaitingAtDebugLevel)
    {
        NetworkTests::LogCapture log;
        StreamPair pair = MakeStreamPair();
        SslStream* current = pair.client.get();
        auto processor = MakeProcessor(current);
        const auto logged = [&log]() { return log.TextsStartingWith("Waiting for RPC to complete.").size(); };
        const auto start = std::chrono::steady_clock::now();
        std::chrono::steady_clock::duration thirdLoggedAfter{};
        // The answer comes once the caller has logged three times, however long that takes.
        auto server = Serve(*pair.server, [&](const std::string&) {
            // Holds the answer until three log lines exist or WaitLimit has passed.
            while (logged() < 3 && std::chrono::steady_clock::now() - start < WaitLimit)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            thirdLoggedAfter = std::chrono::steady_clock::now() - start;
            return Response("getCapacity");
        });

        processor->Execute(Request("getCapacity"));
        const auto waited = std::chrono::steady_clock::now() - start;
        const std::size_t count = logged();
        ASSERT_TRUE(Finishes(server));
        EXPECT_GE(count, 3u);
        // A second of waiting between two lines, never less.
        EXPECT_GE(thirdLoggedAfter, std::chrono::milliseconds(2900));
        // No more lines than whole seconds waited: at most one line per second.
        EXPECT_LE(count, static_cast<std::size_t>(std::chrono::duration_cast<std::chrono::seconds>(waited).count()));
        EXPECT_TRUE(log.Contains(Pal::Logging::Debug, "Waiting for RPC to complete."));
    }

    TEST_F(RpcRequestProcessorTest, FailuresOfTheExchangeReachTheCaller)
    {
        struct Case
        {
            const char* name;
            int clientTimeoutMilliseconds;
            // What the server does with the request: its answer, or closing the stream.
            std::function<std::string(SslStream& server)> serve;
            std::string expected;
        };
        const std::vector<Case> cases = {
            {"peer closes", TlsTests::PeerTimeoutMilliseconds,
             [](SslStream& server) {
                 // A partial response followed by a close, so the client's read fails mid-message.
                 server.Write("<data version=\"1.0\">\n    <response>\n");
                 server.Close();
                 return std::string();
             },
             "Could not read string from remote connection."},
            {"not a message", TlsTests::PeerTimeoutMilliseconds,
             [](SslStream&) { return std::string("hello world\n"); }, "Erroneous RPC data read"},
            {"silent peer", ShortTimeoutMilliseconds, [](SslStream&) { return std::string(); }, "SSL Read failure."},
        };
        for (const Case& test : cases)
        {
            SCOPED_TRACE(test.name);
            StreamPair pair = MakeStreamPair(TlsTests::PeerTimeoutMilliseconds, test.clientTimeoutMilliseconds);
            SslStream* current = pair.client.get();
            auto processor = MakeProcessor(current);
            SslStream& serverStream = *pair.server;
            auto server = Serve(serverStream, [&](const std::string&) { return test.serve(serverStream); });
            EXPECT_EQ(test.expected, StreamFailure([&] { processor->Execute(Request("getCapacity")); }));
            // The result is ignored; this only lets the server thread end before its stream pair
            // is destroyed.
            Finishes(server);
        }

        // A closed stream fails the write; a document that is not a response fails its reading.
        StreamPair pair = MakeStreamPair();
        SslStream* current = pair.client.get();
        auto processor = MakeProcessor(current);
        // Echoes the request: a well-formed message that is not a response.
        auto server = Serve(*pair.server, [](const std::string& request) { return request; });
        std::string failure;
        try
        {
            processor->Execute(Request("getCapacity"));
        }
        catch (const Pal::Network::SslStreamException& exception)
        {
            // The prefix keeps a stream failure from matching the expected runtime message by
            // chance.
            failure = std::string("stream failure: ") + exception.what();
        }
        catch (const Pal::RuntimeException& exception)
        {
            failure = exception.what();
        }
        EXPECT_EQ("Response xml does not contain a 'response' element ", failure);
        Finishes(server);
        pair.client->Close();
        // With the client end closed, the next exchange fails on its write.
        EXPECT_EQ("Not currently connected.", StreamFailure([&] { processor->Execute(Request("getCapacity")); }));
    }

    TEST_F(RpcRequestProcessorTest, ExchangeAfterReconnectingStartsClean)
    {
        StreamPair lost = MakeStreamPair();
        SslStream* current = lost.client.get();
        auto processor = MakeProcessor(current);
        SslStream& lostServer = *lost.server;
        auto first = Serve(lostServer, [&](const std::string&) {
            // The response is cut inside an element name, so unread bytes of a half message would
            // spoil the next exchange if any were kept.
            lostServer.Write("<data version=\"1.0\">\n    <response>\n        <getCap");
            lostServer.Close();
            return std::string();
        });
        EXPECT_EQ("Could not read string from remote connection.",
                  StreamFailure([&] { processor->Execute(Request("getCapacity")); }));
        Finishes(first);

        StreamPair fresh = MakeStreamPair();
        // The processor's callbacks now use the fresh stream on their next call.
        current = fresh.client.get();
        const std::string response = Response("getCapacity", " bytes=\"7\"");
        auto second = Serve(*fresh.server, [&](const std::string&) { return response; });
        // The answer is exactly the new response, with nothing left over from the cut one.
        EXPECT_EQ(response, processor->Execute(Request("getCapacity")).GetText());
        Finishes(second);
    }

    TEST_F(RpcRequestProcessorTest, StoppedProcessorRefusesEveryCall)
    {
        StreamPair pair = MakeStreamPair();
        SslStream* current = pair.client.get();
        auto processor = MakeProcessor(current);
        processor->Stop();
        try
        {
            processor->Execute(Request("closeController"));
            ADD_FAILURE() << "a stopped processor ran an exchange";
        }
        catch (const Pal::RuntimeException& exception)
        {
            // The call is refused with the processor's stop message.
            EXPECT_STREQ("Service stopped: RpcRequestProcessor", exception.what());
        }
        // Nothing was written.
        EXPECT_FALSE(pair.server->Poll(100, Pal::Network::PollRead));
    }
}
