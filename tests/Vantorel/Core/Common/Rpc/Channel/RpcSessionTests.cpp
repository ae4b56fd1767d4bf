#include "Vantorel/Core/Common/Rpc/RpcSession.h"

#include "Pal/Guid.h"
#include "Pal/Logging/Logging.h"
#include "Pal/Network/SslStreamException.h"
#include "Pal/RuntimeException.h"
#include "Vantorel/Core/Common/Rpc/Envelope.h"
#include "Vantorel/Core/Common/Rpc/ExceptionResponse.h"
#include "Vantorel/Core/Common/Rpc/MessageBudget.h"
#include "Vantorel/Core/Common/Rpc/MessageMemoryBudget.h"
#include "Vantorel/Core/Common/Rpc/MessageMemoryCost.h"
#include "Vantorel/Core/Common/Rpc/MessageSpool.h"
#include "Vantorel/Core/Common/Rpc/RpcHandlerMap.h"
#include "Vantorel/Core/Common/Rpc/RpcRequestProcessor.h"

#include "ChannelTestSupport.h"
#include "Vantorel/Core/Common/Rpc/RpcTestSupport.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace
{
    using namespace ChannelTests;
    using namespace Vantorel::Core::Common::Rpc;
    using Pal::Network::SslStream;
    using Vantorel::Core::Common::Rpc::Testing::RuntimeMessage;

    const std::string InternalServerError = MakeExceptionResponse("Internal Server Error.");

    // The server's side shared by all its sessions: the handlers and the one serializer.
    struct Server
    {
        RpcResult Process(const std::string& text, const Pal::Guid& sessionId)
        {
            const AccountLookup lookup = [](const std::string&) {
                return std::shared_ptr<Vantorel::Core::Common::User::UserAccountData>();
            };
            return ProcessRequest(handlers, serializer, lookup, text, sessionId, "alice", "127.0.0.1:30303",
                                  "127.0.0.1:50000");
        }

        RpcHandlerMap handlers;
        RequestSerializer serializer{"ServerMain serializer"};
    };

    // One authenticated connection: the session loop on its own thread at the server's end, and a
    // request processor at the client's end.
    class Connection
    {
    public:
        Connection(Server& server, std::size_t messageLimit = MessageLimit,
                   int serverTimeoutMilliseconds = TlsTests::PeerTimeoutMilliseconds)
            : pair_(MakeStreamPair(serverTimeoutMilliseconds)), sessionId_(Pal::Guid::NewGuid())
        {
            session_ = std::make_unique<RpcSession>(
                [this]() {
                    ++serverReads;
                    largestCapacity = std::max(largestCapacity.load(), session_->GetReader().BufferCapacity());
                    return pair_.server->Read();
                },
                [this](const std::string& text) { pair_.server->Write(text); }, messageLimit);
            session_->MarkAuthenticated();
            client = std::make_unique<RpcRequestProcessor>([this](const std::string& text) { pair_.client->Write(text); },
                                                           [this]() { return pair_.client->Read(); });
            running_ = std::async(std::launch::async, [this, &server]() {
                session_->Run([this, &server](const std::string& text) {
                    if (beforeDispatch)
                        beforeDispatch();
                    return server.Process(text, sessionId_);
                });
            });
        }

        // The client goes away first, so that the session's read ends on its own thread.
        ~Connection()
        {
            client.reset();
            pair_.client->Close();
            running_.wait_for(WaitLimit);
        }

        bool SessionEnds() { return Finishes(running_); }
        // What the session's owner does when it closes: the loop stops before the stream is closed.
        void StopSession() { session_->StopReading(); }
        SslStream& ClientStream() { return *pair_.client; }
        // Once the session has ended: a client still writing to it then fails, on its own thread.
        void CloseServerSide() { pair_.server->Close(); }
        const Pal::Guid& SessionId() const { return sessionId_; }

        std::unique_ptr<RpcRequestProcessor> client;
        std::function<void()> beforeDispatch;
        std::atomic<int> serverReads{0};
        std::atomic<std::size_t> largestCapacity{0};

    private:
        StreamPair pair_;
        Pal::Guid sessionId_;
        std::unique_ptr<RpcSession> session_;
        std::future<void> running_;
    };

    std::string ServerMessage(const PackagedResult& result)
    {
        return RuntimeMessage([&] { ThrowIfExceptionElement(result.GetPayload()); });
    }

    class RpcSessionTest : public TlsTest
    {
    protected:
        Server server;
    };

    TEST_F(RpcSessionTest, FailedRequestsAreAnsweredWithInternalServerErrorAndTheSessionGoesOn)
    {
        server.handlers.Register("getCapacity", [](const RequestContext&) -> std::string {
            throw Pal::RuntimeException("disk gone");
        });
        server.handlers.Register("getMountPoints", [](const RequestContext&) { return Response("getMountPoints"); });
        NetworkTests::LogCapture log;
        Connection connection(server);

        struct Case
        {
            std::string request;
            std::string logged;
        };
        const std::vector<Case> cases = {
            {Request("getCapacity"), "RPC server action exception: disk gone"},
            {Request("GetMountPoints"), "RPC server action exception: Unknown RPC request: GetMountPoints"},
            {Request("authentication"), "RPC server action exception: Unknown RPC request: authentication"},
            {"<data version=\"2.0\">\n    <request>\n        <getMountPoints/>\n    </request>\n</data>\n",
             "RPC server action exception: Incorrect data element version, expecting 1.0."},
        };
        for (const Case& test : cases)
        {
            SCOPED_TRACE(test.request);
            const PackagedResult result = connection.client->Execute(test.request);
            EXPECT_EQ(InternalServerError, result.GetText());
            EXPECT_EQ(145u, result.GetText().size());
            EXPECT_EQ("Internal Server Error.", ServerMessage(result));
            EXPECT_TRUE(log.Contains(Pal::Logging::Warning, test.logged));
        }

        // A request that cannot be parsed is quoted in the log only with its password blanked.
        const std::string unreadable = "<data version=\"1.0\">\n    <request>\n        <authentication "
                                       "username=\"alice\" cleartextPassword=\"hunter2\">\n    </request>\n</data>\n";
        EXPECT_EQ(InternalServerError, connection.client->Execute(unreadable).GetText());
        const auto warnings = log.TextsStartingWith("RPC server action exception: Cannot parse RPC request payload");
        ASSERT_EQ(1u, warnings.size());
        EXPECT_EQ(std::string::npos, warnings[0].find("hunter2"));

        EXPECT_EQ(Response("getMountPoints"), connection.client->Execute(Request("getMountPoints")).GetText());
        EXPECT_TRUE(log.TextsStartingWith("Controller operator operation failed: ").empty());
    }

    TEST_F(RpcSessionTest, CloseControllerIsAnsweredAndThenNothingMoreIsRead)
    {
        server.handlers.Register("closeController", [](const RequestContext&) { return Response("closeController"); });
        NetworkTests::LogCapture log;
        Connection connection(server);

        EXPECT_EQ(Response("closeController"), connection.client->Execute(Request("closeController")).GetText());
        // The client keeps its connection open; the session ends all the same, without reading again.
        ASSERT_TRUE(connection.SessionEnds());
        EXPECT_EQ(1, connection.serverReads);
        EXPECT_TRUE(log.TextsStartingWith("Controller operator operation failed: ").empty());
    }

    TEST_F(RpcSessionTest, ClientThatGoesAwayOrFallsSilentEndsTheSessionWithOneErrorLine)
    {
        server.handlers.Register("getCapacity", [](const RequestContext&) { return Response("getCapacity"); });
        {
            NetworkTests::LogCapture log;
            Connection connection(server);
            connection.client->Execute(Request("getCapacity"));
            connection.ClientStream().Close();
            ASSERT_TRUE(connection.SessionEnds());
            EXPECT_EQ(std::vector<std::string>{"Controller operator operation failed: Could not read string from "
                                               "remote connection."},
                      log.TextsStartingWith("Controller operator operation failed: "));
            EXPECT_TRUE(log.Contains(Pal::Logging::Error,
                                     "Controller operator operation failed: Could not read string from remote connection."));
        }
        {
            NetworkTests::LogCapture log;
            Connection connection(server, MessageLimit, ShortTimeoutMilliseconds);
            ASSERT_TRUE(connection.SessionEnds());
            EXPECT_EQ(std::vector<std::string>{"Controller operator operation failed: SSL Read failure."},
                      log.TextsStartingWith("Controller operator operation failed: "));
        }
    }

    TEST_F(RpcSessionTest, AReadWokenByTheOwnersCloseEndsTheSessionWithoutAnErrorLine)
    {
        server.handlers.Register("getCapacity", [](const RequestContext&) { return Response("getCapacity"); });
        NetworkTests::LogCapture log;
        Connection connection(server);
        EXPECT_EQ(Response("getCapacity"), connection.client->Execute(Request("getCapacity")).GetText());

        // The loop waits in its next read; the owner stops it, then the stream ends.
        connection.StopSession();
        connection.ClientStream().Close();
        ASSERT_TRUE(connection.SessionEnds());
        EXPECT_TRUE(log.TextsStartingWith("Controller operator operation failed: ").empty());
    }

    TEST_F(RpcSessionTest, OverLimitRequestEndsTheSessionWithoutHoldingMoreThanTheLimit)
    {
        // Before logging in: the first request is read with the small limit.
        {
            StreamPair pair = MakeStreamPair();
            RpcSession session([&]() { return pair.server->Read(); },
                               [&](const std::string& text) { pair.server->Write(text); });
            auto sending = std::async(std::launch::async, [&] { pair.client->Write(ResponseOfSize(70000)); });
            EXPECT_EQ("RPC data exceeds the size limit of 65536 bytes", StreamFailure([&] { session.ReadRequest(); }));
            EXPECT_EQ(std::string().capacity(), session.GetReader().BufferCapacity());
            Finishes(sending);
        }
        // Afterwards: the authenticated limit (made small here; 512 MiB in the product). A peer of this
        // system never sends such a request (see the next test); a foreign one loses its connection.
        NetworkTests::LogCapture log;
        const std::size_t limit = 1024 * 1024;
        Connection connection(server, limit);
        auto sending = std::async(std::launch::async, [&] {
            try
            {
                connection.ClientStream().Write(Request("upload", " files=\"" + std::string(3 * limit, 'f') + "\""));
            }
            catch (const Pal::Network::SslStreamException&)
            {
                // The server stops reading; the rest of the document may find the connection gone.
            }
        });
        ASSERT_TRUE(connection.SessionEnds());
        EXPECT_TRUE(log.Contains(Pal::Logging::Error,
                                 "Controller operator operation failed: RPC data exceeds the size limit of 1048576 bytes"));
        EXPECT_LE(connection.largestCapacity.load(), limit);
        EXPECT_LE(connection.serverReads.load(), static_cast<int>(limit / 16384 + 1));
        connection.CloseServerSide();
        Finishes(sending);
    }

    TEST_F(RpcSessionTest, WhatThePeerWouldRefuseIsRefusedByItsSenderWithTheReason)
    {
        const auto document = [](const char* kind, const char* method, std::size_t maximumNodes) {
            std::string entries;
            for (std::size_t node = 0; node <= maximumNodes; ++node)
                entries += "<a/>";
            return std::string("<data version=\"1.0\"><") + kind + "><" + method + ">" + entries + "</" + method + "></" +
                   kind + "></data>\n";
        };
        // Made before the session starts: under the thread checker, on a busy machine, making it took the
        // handler longer than the client waits for an answer.
        const std::string tooLargeAnswer = document("response", "listFileOrDirectory", MaximumAnswerXmlNodes);
        const std::string tooLargeRequest = document("request", "upload", MaximumXmlNodes);
        server.handlers.Register("listFileOrDirectory", [&](const RequestContext&) { return tooLargeAnswer; });
        server.handlers.Register("getCapacity", [](const RequestContext&) { return Response("getCapacity"); });
        NetworkTests::LogCapture log;
        Connection connection(server);

        // An answer the client would refuse becomes the reason, and the session goes on.
        const PackagedResult refused = connection.client->Execute(Request("listFileOrDirectory"));
        const std::string answerReason = ServerMessage(refused);
        EXPECT_EQ(0u, answerReason.find("The answer holds too many entries to send")) << answerReason;
        EXPECT_TRUE(log.Contains(Pal::Logging::Warning, "RPC answer not sent: " + answerReason));
        EXPECT_EQ(Response("getCapacity"), connection.client->Execute(Request("getCapacity")).GetText());

        // A request the server would refuse is not sent at all.
        const std::string requestReason =
            RuntimeMessage([&] { connection.client->Execute(tooLargeRequest); });
        EXPECT_EQ(0u, requestReason.find("The request holds too many entries to send")) << requestReason;
        EXPECT_EQ(Response("getCapacity"), connection.client->Execute(Request("getCapacity")).GetText());
        EXPECT_TRUE(log.TextsStartingWith("RPC server action exception: ").empty()) << "the server never saw it";
        EXPECT_TRUE(log.TextsStartingWith("Controller operator operation failed: ").empty());
    }

    TEST_F(RpcSessionTest, ARequestBeyondTheXmlBudgetIsRefusedBeforeItIsParsedAndTheSessionGoesOn)
    {
        server.handlers.Register("getCapacity", [](const RequestContext&) { return Response("getCapacity"); });
        NetworkTests::LogCapture log;
        Connection connection(server);
        // Written as a foreign peer would: this system's client refuses to send them.
        ControlChannelReader answers([&connection]() { return connection.ClientStream().Read(); });
        const std::string attributes = Testing::ManyAttributes(10000);
        struct Case
        {
            std::string request;
            std::string refusal;
        };
        const Case cases[] = {
            {Testing::WithAttributes(Request("getCapacity"), "<getCapacity", attributes),
             "RPC data holds an XML element of too many attributes"},
            {Testing::WithAttributes(Request("getCapacity"), "</request", attributes),
             "RPC data holds an XML closing tag with more than its name"},
        };
        for (const Case& c : cases)
        {
            connection.ClientStream().Write(c.request);
            EXPECT_EQ(InternalServerError, answers.ReadMessage());
            EXPECT_TRUE(log.Contains(Pal::Logging::Warning, "RPC server action exception: " + c.refusal));
        }
        EXPECT_EQ(Response("getCapacity"), connection.client->Execute(Request("getCapacity")).GetText());
    }

    TEST_F(RpcSessionTest, HandlersOfAllSessionsTakeTurnsWhileTheirReadsGoOn)
    {
        std::mutex mutex;
        std::condition_variable changed;
        bool secondSessionHasRead = false;
        int handlersRunning = 0;
        int mostHandlersAtOnce = 0;
        std::vector<std::string> order;

        server.handlers.Register("getCapacity", [&](const RequestContext& context) {
            std::unique_lock<std::mutex> lock(mutex);
            mostHandlersAtOnce = std::max(mostHandlersAtOnce, ++handlersRunning);
            order.push_back(context.methodElement->Attribute("who"));
            if (order.back() == "first")
            {
                // The second session reads its request while this handler still runs.
                changed.wait_for(lock, WaitLimit, [&] { return secondSessionHasRead; });
                order.push_back(secondSessionHasRead ? "second read" : "second did not read");
            }
            --handlersRunning;
            return Response("getCapacity");
        });
        Connection first(server);
        Connection second(server);
        second.beforeDispatch = [&] {
            std::lock_guard<std::mutex> lock(mutex);
            secondSessionHasRead = true;
            changed.notify_all();
        };

        auto firstCall = std::async(std::launch::async, [&] { first.client->Execute(Request("getCapacity", " who=\"first\"")); });
        // The first handler is running before the second request goes out.
        for (int i = 0; i < 2000; ++i)
        {
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (!order.empty())
                    break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        auto secondCall =
            std::async(std::launch::async, [&] { second.client->Execute(Request("getCapacity", " who=\"second\"")); });
        ASSERT_TRUE(Finishes(firstCall));
        ASSERT_TRUE(Finishes(secondCall));
        firstCall.get();
        secondCall.get();

        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_EQ((std::vector<std::string>{"first", "second read", "second"}), order);
        EXPECT_EQ(1, mostHandlersAtOnce);
    }
}

namespace
{
    TEST_F(RpcSessionTest, AfterLoginOnlyRequestsThatCarryListsMayBeLarge)
    {
        const std::string pad = "<!--" + std::string(100000, 'p') + "-->";
        const auto request = [&pad](const std::string& method) {
            return "<data version=\"1.0\">\n    <request>\n        <" + method + " protocolVersion=\"1\"/>" + pad +
                   "\n    </request>\n</data>\n";
        };
        {
            // A list may be long: the request is read and answered, and the session goes on.
            Connection connection(server);
            const PackagedResult answer = connection.client->Execute(request("upload"));
            EXPECT_EQ(std::string(ExceptionElementName), answer.GetPayload()->Name());
            EXPECT_NO_THROW(connection.client->Execute(Request("getCapacity")));
        }
        NetworkTests::LogCapture log;
        Connection connection(server);
        auto sending = std::async(std::launch::async, [&] {
            try
            {
                connection.ClientStream().Write(request("getCapacity"));
            }
            catch (const Pal::Network::SslStreamException&)
            {
                // The server stops reading; the rest of the document may find the connection gone.
            }
        });
        ASSERT_TRUE(connection.SessionEnds());
        EXPECT_TRUE(log.Contains(Pal::Logging::Error,
                                 "Controller operator operation failed: RPC data exceeds the size limit of 65536 bytes"));
        EXPECT_LE(connection.largestCapacity.load(), SmallMessageLimit);
        connection.CloseServerSide();
        Finishes(sending);
    }

    // Records each request it handles, and answers it as a "getCapacity" would be.
    RpcSession::RequestProcessor RecordingProcessor(std::vector<std::string>& processed)
    {
        return [&processed](const std::string& text) {
            processed.push_back(text);
            RpcResult result;
            result.response = Response("getCapacity");
            return result;
        };
    }

    TEST(RpcSessionBudgetTest, RequestWithoutRoomInTheServersBudgetIsAnsweredWithTheReason)
    {
        MessageMemoryBudget budget(MessageMemoryCostOf(400000));
        MessageMemoryHolder other(budget, "bob");
        ASSERT_EQ(std::nullopt, other.Admit(MessageMemoryCostOf(300000), true));
        const std::string large = "<data version=\"1.0\">\n    <request>\n        <upload/><!--" +
                                  std::string(300000, 'p') + "-->\n    </request>\n</data>\n";
        std::vector<std::string> script;
        for (std::size_t at = 0; at < large.size(); at += 16384)
            script.push_back(large.substr(at, 16384));
        script.push_back(Request("getCapacity"));
        std::vector<std::string> written;
        RpcSession session(ScriptedChunks(script), [&](const std::string& text) { written.push_back(text); },
                           MessageLimit, &budget);
        session.MarkAuthenticated("alice");
        // A stopping owner: the read does not wait for room.
        session.StopReading();

        std::vector<std::string> processed;
        const RpcSession::RequestProcessor processor = RecordingProcessor(processed);
        EXPECT_FALSE(session.ReadAndProcessRequest(processor));
        ASSERT_EQ(1u, written.size());
        EXPECT_NE(std::string::npos, written[0].find("The server is busy with other large requests"));
        EXPECT_TRUE(processed.empty());
        // The connection is in step: the next request is answered as usual.
        EXPECT_FALSE(session.ReadAndProcessRequest(processor));
        ASSERT_EQ(1u, processed.size());
        EXPECT_EQ(Request("getCapacity"), processed[0]);
        EXPECT_EQ(MessageMemoryCostOf(300000), budget.Charged());
    }

    // A few bytes may ask for a large answer (a whole share's listing): what its handler builds is
    // charged as it grows, refused at once when there is no room while the handler holds the
    // serializer's turn, and of it only the answer stays charged while it is written, however long the
    // client takes to read it; so does any large answer.
    TEST(RpcSessionBudgetTest, WhatAHandlerBuildsIsChargedToItsRequestAndOnlyTheAnswerWhileItIsWritten)
    {
        constexpr std::size_t MiB = 1024 * 1024;
        MessageMemoryBudget budget(16 * MiB);
        RequestSerializer serializer("test serializer");
        std::vector<std::string> script(8, Request("downloadPart1"));
        std::vector<std::size_t> chargedWhileWritten;
        std::vector<std::string> written;
        RpcSession session(
            ScriptedChunks(script),
            [&](const std::string& text) {
                chargedWhileWritten.push_back(budget.Charged());
                written.push_back(text);
            },
            MessageLimit, &budget);
        session.MarkAuthenticated("alice");

        const std::string answer = Response("downloadPart1") + std::string(200000, ' ');
        std::vector<std::string> reasons;
        std::vector<std::size_t> chargedInHandler;
        // Charges its listing in three steps, the last one cost in all, in the serializer's turn.
        const auto processorCharging = [&](std::size_t cost) -> RpcSession::RequestProcessor {
            return [&, cost](const std::string&) {
                return serializer.RunInTurn([&]() {
                    RpcResult result;
                    for (const std::size_t step : {cost / 4, cost / 2, cost})
                    {
                        std::string reason;
                        if (!session.ChargeRequestMemory(step, reason))
                        {
                            reasons.push_back(reason);
                            result.response = MakeExceptionResponse(reason);
                            return result;
                        }
                        chargedInHandler.push_back(budget.Charged());
                    }
                    result.response = answer;
                    return result;
                });
            };
        };

        EXPECT_FALSE(session.ReadAndProcessRequest(processorCharging(8 * MiB)));
        EXPECT_EQ((std::vector<std::size_t>{2 * MiB, 4 * MiB, 8 * MiB}), chargedInHandler);
        ASSERT_EQ(1u, written.size());
        EXPECT_EQ(answer, written[0]);
        EXPECT_EQ(answer.size(), chargedWhileWritten[0]);
        EXPECT_EQ(0u, budget.Charged());

        // More than the whole budget: refused with the reason before it is built.
        EXPECT_FALSE(session.ReadAndProcessRequest(processorCharging(17 * MiB)));
        ASSERT_EQ(1u, reasons.size());
        EXPECT_EQ(0u, reasons[0].find("Answering this request would take more than the 16 MiB of memory"));
        EXPECT_EQ(0u, budget.Charged());

        // Without room now, because another request holds most of it: refused as busy, and nothing of
        // it stays charged.
        MessageMemoryHolder other(budget, "bob");
        ASSERT_EQ(std::nullopt, other.Admit(12 * MiB, true));
        EXPECT_FALSE(session.ReadAndProcessRequest(processorCharging(8 * MiB)));
        ASSERT_EQ(2u, reasons.size());
        EXPECT_EQ("The server is busy with other large requests and could not answer this one. Try again later.",
                  reasons[1]);
        EXPECT_EQ(12 * MiB, budget.Charged());
        // A few files' listing adds no more than a small message, which is read without a charge: it is
        // answered however full others keep the budget. Its handler has committed to its answer, which
        // goes as it is, recorded while it is written however full the budget is; so does a large
        // answer whose handler charged nothing.
        ASSERT_EQ(std::nullopt, other.Admit(budget.Capacity(), true));
        const RpcSession::RequestProcessor smallListing = [&](const std::string&) {
            RpcResult result;
            std::string reason;
            result.response = session.ChargeRequestMemory(SmallMessageLimit, reason) ? Response("downloadPart1")
                                                                                     : MakeExceptionResponse(reason);
            return result;
        };
        EXPECT_FALSE(session.ReadAndProcessRequest(smallListing));
        EXPECT_EQ(Response("downloadPart1"), written.back());
        EXPECT_FALSE(session.ReadAndProcessRequest(processorCharging(SmallMessageLimit)));
        EXPECT_EQ(answer, written.back());
        EXPECT_EQ(budget.Capacity() + answer.size(), chargedWhileWritten.back());
        EXPECT_EQ(budget.Capacity(), budget.Charged());
        const RpcSession::RequestProcessor plain = [&](const std::string&) {
            RpcResult result;
            result.response = answer;
            return result;
        };
        ASSERT_EQ(std::nullopt, other.Admit(budget.Capacity(), true));
        EXPECT_FALSE(session.ReadAndProcessRequest(plain));
        EXPECT_EQ(answer, written.back());
        other.EndRequest();
        EXPECT_FALSE(session.ReadAndProcessRequest(plain));
        EXPECT_EQ(answer, written.back());
        EXPECT_EQ(answer.size(), chargedWhileWritten.back());
        EXPECT_FALSE(session.ReadAndProcessRequest(processorCharging(8 * MiB)));
        EXPECT_EQ(answer, written.back());
        EXPECT_EQ(answer.size(), chargedWhileWritten.back());
        EXPECT_EQ(0u, budget.Charged());
    }

    // An upload commits its prepared transfer only once its answer's memory is reserved: an answer its
    // request's grant covers is reserved however busy the budget is, a larger one the budget cannot
    // hold refuses the request with nothing committed, and whatever the handler returned goes as it is.
    TEST(RpcSessionBudgetTest, AnUploadsAnswerIsReservedBeforeItsHandlerCommits)
    {
        const std::string upload = Request("upload", " pad=\"" + std::string(300000, 'p') + "\"");
        const std::size_t grant = MessageMemoryCostOf(upload.size(), MeasureXml(upload));
        // Nothing but the request itself fits.
        MessageMemoryBudget budget(grant);
        std::vector<std::string> written;
        RpcSession session(ScriptedChunks({upload, upload}), [&](const std::string& text) { written.push_back(text); },
                           MessageLimit, &budget);
        session.MarkAuthenticated("alice");
        std::vector<std::size_t> committed;
        const auto uploading = [&](std::size_t answerBytes) -> RpcSession::RequestProcessor {
            return [&, answerBytes](const std::string&) {
                RpcResult result;
                std::string reason;
                if (!session.ReserveAnswerMemory(answerBytes, reason))
                {
                    result.response = MakeExceptionResponse(reason);
                    return result;
                }
                committed.push_back(answerBytes);
                result.response = Response("upload") + std::string(answerBytes, ' ');
                return result;
            };
        };

        EXPECT_FALSE(session.ReadAndProcessRequest(uploading(grant / 2)));
        EXPECT_EQ(std::vector<std::size_t>{grant / 2}, committed);
        EXPECT_EQ(Response("upload") + std::string(grant / 2, ' '), written.back());

        EXPECT_FALSE(session.ReadAndProcessRequest(uploading(grant + 1)));
        EXPECT_EQ(std::vector<std::size_t>{grant / 2}, committed);
        EXPECT_NE(std::string::npos, written.back().find("Answering this request would take more than"));
        EXPECT_EQ(0u, budget.Charged());
        EXPECT_LE(budget.PeakCharged(), budget.Capacity());
    }

    // A request whose account holds more than its part of the spool when another account needs room
    // there is refused, whether still arriving or whole and waiting for its turn in the budget: it is
    // answered with the reason, holds nothing of the spool or the budget any more, and the next request
    // on the connection is served.
    TEST(RpcSessionBudgetTest, ARequestRefusedForAnotherAccountsPartOfTheSpoolIsAnsweredAndTheNextIsServed)
    {
        constexpr std::size_t SpoolBytes = 1024 * 1024;
        const std::string upload = Request("upload", " pad=\"" + std::string(800000, 'p') + "\"");
        const std::size_t cost = MessageMemoryCostOf(upload.size(), MeasureXml(upload));
        std::vector<std::string> script;
        for (std::size_t at = 0; at < upload.size(); at += 16384)
            script.push_back(upload.substr(at, 16384));
        script.push_back(Request("getCapacity"));
        // Another account's request: with two accounts spooling, each may hold half.
        const std::string othersBytes(400000, 'b');
        for (const bool whole : {false, true})
        {
            SCOPED_TRACE(whole ? "whole, waiting for its turn" : "still arriving");
            const TestSupport::TemporaryFolder folder;
            MessageSpool spool(folder.NarrowPath(), SpoolBytes, SpoolBytes, 0);
            MessageMemoryBudget budget(cost);
            // No wait for memory ends because the machine is slow.
            budget.SetClock([] { return std::chrono::steady_clock::time_point{}; });
            // While it holds the whole budget, a whole request waits for its turn.
            auto holder = std::make_unique<MessageMemoryHolder>(budget, "carol");
            if (whole)
            {
                ASSERT_EQ(std::nullopt, holder->Admit(cost, true));
            }
            SpooledMessage others(spool, "bob");

            ScriptedChunks chunks(script);
            std::size_t reads = 0;
            std::vector<std::string> written;
            RpcSession session(
                [&]() -> std::optional<std::string> {
                    // 720,896 bytes read: more than half the spool.
                    if (!whole && ++reads == 45)
                    {
                        EXPECT_EQ(std::nullopt, others.Append(othersBytes.data(), othersBytes.size()));
                    }
                    return chunks();
                },
                [&](const std::string& text) { written.push_back(text); }, MessageLimit, &budget, &spool);
            session.MarkAuthenticated("alice");
            std::vector<std::string> processed;
            const RpcSession::RequestProcessor processor = RecordingProcessor(processed);

            std::future<bool> reading =
                std::async(std::launch::async, [&]() { return session.ReadAndProcessRequest(processor); });
            if (whole)
            {
                for (int attempt = 0; attempt < 6000 && budget.Waiting() == 0; ++attempt)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                EXPECT_EQ(1u, budget.Waiting());
                EXPECT_EQ(std::nullopt, others.Append(othersBytes.data(), othersBytes.size()));
                holder.reset();
            }
            ASSERT_TRUE(Finishes(reading));
            EXPECT_FALSE(reading.get());
            ASSERT_EQ(1u, written.size());
            EXPECT_NE(std::string::npos, written[0].find("shared among the accounts sending them"));
            EXPECT_TRUE(processed.empty());
            EXPECT_EQ(0u, spool.HeldBy("alice"));
            EXPECT_EQ(othersBytes.size(), spool.HeldBy("bob"));
            EXPECT_EQ(0u, budget.Charged());

            EXPECT_FALSE(session.ReadAndProcessRequest(processor));
            EXPECT_EQ(std::vector<std::string>{Request("getCapacity")}, processed);
            EXPECT_EQ(Response("getCapacity"), written.back());
        }
    }

    // When a session ends, the heap is given back only for one that ever held a large part of the
    // budget: a pass over every thread's heap for each of many small sessions would hold up all of them.
    TEST(RpcSessionBudgetTest, ASessionTellsWhetherItEverHeldALargePartOfTheBudgetAfterItsChargeIsGone)
    {
        constexpr std::size_t MiB = 1024 * 1024;
        MessageMemoryBudget budget(64 * MiB);
        RpcSession session(ScriptedChunks(std::vector<std::string>(3, Request("downloadPart1"))),
                           [](const std::string&) {}, MessageLimit, &budget);
        session.MarkAuthenticated("alice");
        const auto charging = [&session](std::size_t cost) -> RpcSession::RequestProcessor {
            return [&session, cost](const std::string&) {
                RpcResult result;
                std::string reason;
                result.response = session.ChargeRequestMemory(cost, reason) ? Response("downloadPart1")
                                                                            : MakeExceptionResponse(reason);
                return result;
            };
        };

        EXPECT_FALSE(session.HeldLargeMemory());
        EXPECT_FALSE(session.ReadAndProcessRequest(charging(RpcSession::LargeHandlerBytes - MiB)));
        EXPECT_FALSE(session.HeldLargeMemory());
        EXPECT_FALSE(session.ReadAndProcessRequest(charging(RpcSession::LargeHandlerBytes)));
        EXPECT_EQ(0u, budget.Charged());
        EXPECT_TRUE(session.HeldLargeMemory());
        EXPECT_FALSE(session.ReadAndProcessRequest(charging(MiB)));
        EXPECT_TRUE(session.HeldLargeMemory());
    }

    // A client that sent a large request whole and then reset the connection reads no answer: the
    // request is given up where that is next seen (before it is parsed, as its handler gets the turn,
    // or as it steps out of it), so that the work of gone connections holds nobody in line. The
    // session then ends as its connection has, and the request's charge goes back.
    TEST(RpcSessionBudgetTest, ARequestWhoseClientHasGoneIsGivenUpUnansweredWhereThatIsNextSeen)
    {
        enum class GoneAt
        {
            Never,
            BeforeProcessing,
            AtTheTurn,
            StepsOutOfTheTurn
        };
        struct Case
        {
            const char* what;
            GoneAt goneAt;
            std::vector<std::string> expectedSteps;
        };
        const std::vector<Case> cases = {
            {"still there", GoneAt::Never, {"processed", "in turn", "outside the turn"}},
            {"gone once read", GoneAt::BeforeProcessing, {}},
            {"gone as the handler gets the turn", GoneAt::AtTheTurn, {"processed"}},
            {"gone as the handler steps out of the turn", GoneAt::StepsOutOfTheTurn, {"processed", "in turn"}},
        };
        const std::string large = "<data version=\"1.0\">\n    <request>\n        <upload/><!--" +
                                  std::string(300000, 'p') + "-->\n    </request>\n</data>\n";
        for (const Case& testCase : cases)
        {
            SCOPED_TRACE(testCase.what);
            MessageMemoryBudget budget(MessageMemoryCostOf(4000000));
            RequestSerializer serializer("test serializer");
            std::vector<std::string> script;
            for (std::size_t at = 0; at < large.size(); at += 16384)
                script.push_back(large.substr(at, 16384));
            std::vector<std::string> written;
            RpcSession session(ScriptedChunks(script), [&](const std::string& text) { written.push_back(text); },
                               MessageLimit, &budget);
            session.MarkAuthenticated("alice");
            std::atomic<bool> gone{testCase.goneAt == GoneAt::BeforeProcessing};
            session.WatchForClientGone([&gone]() { return gone.load(); });

            std::vector<std::string> steps;
            std::size_t chargedWhileHandled = 0;
            const RpcSession::RequestProcessor processor = [&](const std::string&) {
                steps.push_back("processed");
                chargedWhileHandled = budget.Charged();
                if (testCase.goneAt == GoneAt::AtTheTurn)
                    gone = true;
                RpcResult result;
                result.response = serializer.RunInTurn(
                    [&]() {
                        steps.push_back("in turn");
                        if (testCase.goneAt == GoneAt::StepsOutOfTheTurn)
                            gone = true;
                        RunOutsideTurn([&]() { steps.push_back("outside the turn"); });
                        return Response("upload");
                    },
                    "alice");
                return result;
            };
            const bool ended = session.ReadAndProcessRequest(processor);

            EXPECT_EQ(testCase.expectedSteps, steps);
            EXPECT_EQ(testCase.goneAt != GoneAt::Never, ended);
            EXPECT_EQ(testCase.goneAt == GoneAt::Never ? std::vector<std::string>{Response("upload")}
                                                       : std::vector<std::string>{},
                      written);
            if (!steps.empty())
            {
                EXPECT_GE(chargedWhileHandled, large.size());
            }
            EXPECT_EQ(0u, budget.Charged());
            // The turn was given back on the way out: another thread gets it.
            auto other = std::async(std::launch::async, [&serializer]() { serializer.RunInTurn([]() {}, "bob"); });
            EXPECT_EQ(std::future_status::ready, other.wait_for(WaitLimit));
        }
    }

    // A handler whose growing work runs outside the serializer's turn (a share's walk) holds no one
    // else when it waits: without room it waits for it in turn, as a message being read does, so that
    // walks of several accounts that grow at once are served one after another instead of all
    // refused. It waits only within the minute the client gives the answer: until MemoryWaitLimit
    // after its request was read, whatever kept it from being charged sooner.
    TEST(RpcSessionBudgetTest, AHandlerOutsideTheTurnWaitsForRoomUntilTheRequestsWaitIsOver)
    {
        constexpr std::size_t MiB = 1024 * 1024;
        MessageMemoryBudget budget(16 * MiB);
        std::atomic<std::int64_t> nowSeconds{1000};
        budget.SetClock([&nowSeconds]() {
            return std::chrono::steady_clock::time_point(std::chrono::seconds(nowSeconds.load()));
        });
        std::vector<std::string> written;
        std::mutex writtenMutex;
        RpcSession session(ScriptedChunks(std::vector<std::string>(3, Request("downloadPart1"))),
                           [&](const std::string& text) {
                               const std::lock_guard<std::mutex> lock(writtenMutex);
                               written.push_back(text);
                           },
                           MessageLimit, &budget);
        session.MarkAuthenticated("alice");
        const std::string answer = Response("downloadPart1");
        // Before it charges, the handler waits as long as it is told to (for its account's lane, say).
        std::atomic<std::int64_t> secondsBeforeCharging{0};
        const RpcSession::RequestProcessor walking = [&](const std::string&) {
            nowSeconds += secondsBeforeCharging.load();
            RpcResult result;
            std::string reason;
            result.response = session.ChargeRequestMemory(8 * MiB, reason) ? answer : MakeExceptionResponse(reason);
            return result;
        };
        const auto lastWritten = [&]() {
            const std::lock_guard<std::mutex> lock(writtenMutex);
            return written.empty() ? std::string() : written.back();
        };
        const auto waitForWaiter = [&budget]() {
            for (int attempt = 0; attempt < 6000 && budget.Waiting() == 0; ++attempt)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return budget.Waiting();
        };
        const std::string busy = "The server is busy with other large requests and could not answer this one.";

        // Another request holds most of the budget: the handler waits, and is charged once it is given back.
        MessageMemoryHolder other(budget, "bob");
        ASSERT_EQ(std::nullopt, other.Admit(12 * MiB, true));
        std::future<bool> first = std::async(std::launch::async, [&]() { return session.ReadAndProcessRequest(walking); });
        ASSERT_EQ(1u, waitForWaiter());
        EXPECT_TRUE(lastWritten().empty());
        other.EndRequest();
        EXPECT_FALSE(first.get());
        EXPECT_EQ(answer, lastWritten());
        EXPECT_EQ(0u, budget.Charged());

        // Held for good: the wait ends MemoryWaitLimit after the request was read, as busy.
        ASSERT_EQ(std::nullopt, other.Admit(12 * MiB, true));
        std::future<bool> second = std::async(std::launch::async, [&]() { return session.ReadAndProcessRequest(walking); });
        ASSERT_EQ(1u, waitForWaiter());
        nowSeconds += MemoryWaitLimit.count() - 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(std::future_status::timeout, second.wait_for(std::chrono::milliseconds(0)));
        nowSeconds += 1;
        EXPECT_FALSE(second.get());
        EXPECT_NE(std::string::npos, lastWritten().find(busy));
        EXPECT_EQ(12 * MiB, budget.Charged());

        // A handler that comes to its charge only after that minute is refused at once, without waiting.
        secondsBeforeCharging = MemoryWaitLimit.count();
        EXPECT_FALSE(session.ReadAndProcessRequest(walking));
        EXPECT_NE(std::string::npos, lastWritten().find(busy));
        EXPECT_EQ(0u, budget.Waiting());
        EXPECT_EQ(12 * MiB, budget.Charged());
    }

    TEST(RpcSessionAnswerTest, AnAnswerBeyondTheClientsCapForItsMethodOrAnAttributeLimitIsReplacedByTheReason)
    {
        struct Case
        {
            std::string name;
            std::string answer;
            std::string reason; // empty: sent as it is
        };
        std::string escaped;
        for (std::size_t count = 0; count < 20000; ++count)
            escaped += "&amp;";
        const std::vector<Case> cases{
            {"fits", Response("getCapacity", " bytesTotal=\"1\""), ""},
            {"beyond the method's cap", ResponseOfSize(SmallMessageLimit + 1, "getCapacity"),
             "The answer is too large to send: 65537 bytes, more than the 65536 bytes that the client reads for"},
            // A refused login kept by an earlier build with a name of 1,000 bytes.
            {"a name beyond its limit", Response("getUserReportLogInformation", " userName=\"" + std::string(1000, 'n') + "\""),
             "The answer holds a value longer than the client reads"},
            // 100,000 bytes as written, 20,000 once the parser has resolved them: within the text limit.
            {"character references", Response("getUserReportLogInformation", " message=\"" + escaped + "\""), ""},
        };
        for (const Case& test : cases)
        {
            SCOPED_TRACE(test.name);
            std::vector<std::string> written;
            RpcSession session(ScriptedChunks({Request("getCapacity")}),
                               [&](const std::string& text) { written.push_back(text); });
            session.MarkAuthenticated("alice");
            const RpcSession::RequestProcessor processor = [&](const std::string&) {
                RpcResult result;
                result.response = test.answer;
                return result;
            };
            EXPECT_FALSE(session.ReadAndProcessRequest(processor));
            ASSERT_EQ(1u, written.size());
            if (test.reason.empty())
                EXPECT_EQ(test.answer, written[0]);
            else
                EXPECT_NE(std::string::npos, written[0].find(test.reason)) << written[0].substr(0, 300);
        }

        // The answers the owner writes itself too: a login's answer naming more shares than the
        // client reads (4 MiB).
        std::vector<std::string> written;
        RpcSession session(ScriptedChunks({}), [&](const std::string& text) { written.push_back(text); });
        session.WriteResponse(ResponseOfSize(4 * 1024 * 1024 + 1, "authentication"));
        ASSERT_EQ(1u, written.size());
        EXPECT_NE(std::string::npos, written[0].find("more than the 4194304 bytes that the client reads for"));
    }
}
