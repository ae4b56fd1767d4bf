#include "Vantorel/Core/Common/Rpc/ControlChannelReader.h"

#include "Pal/Network/SslStreamException.h"
#include "Vantorel/Core/Common/Rpc/MessageBudget.h"
#include "Vantorel/Core/Common/Rpc/MessageMemoryBudget.h"
#include "Vantorel/Core/Common/Rpc/MessageMemoryCost.h"
#include "Vantorel/Core/Common/Rpc/PackagedResult.h"
#include "Vantorel/Core/Common/Rpc/XmlShapeMeter.h"

#include "ChannelTestSupport.h"
#include "Vantorel/Core/Common/Rpc/MessageSpool.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <string>
#include <vector>

namespace
{
    using namespace ChannelTests;
    using Vantorel::Core::Common::Rpc::ControlChannelReader;
    using Vantorel::Core::Common::Rpc::MessageLimit;
    using Vantorel::Core::Common::Rpc::PackagedResult;
    using Vantorel::Core::Common::Rpc::UnauthenticatedMessageLimit;
    using Vantorel::Core::Common::Rpc::XmlShapeMeter;

    const std::string ByteOrderMark = "\xEF\xBB\xBF";
    // What an empty string holds without memory of its own.
    const std::size_t SmallStringCapacity = std::string().capacity();

    std::string ReadFailure(ControlChannelReader& reader)
    {
        return StreamFailure([&] { reader.ReadMessage(); });
    }

    // --- Framing, with the reads handed out by a script ---

    // The message as the reader hands it out: its line end stays behind when it had not arrived with
    // "</data>" (it is dropped before the next message).
    std::string AsRead(const std::string& document, std::size_t endInStream, const std::vector<std::string>& script)
    {
        std::size_t offset = 0;
        for (const std::string& piece : script)
        {
            if (offset == endInStream - 1)
                return document.substr(0, document.size() - 1);
            offset += piece.size();
        }
        return document;
    }

    TEST(ControlChannelReaderTest, TwoMessagesAreReadWholeWhereverTheReadsCutThem)
    {
        const std::string first = Response("getCapacity", " bytes=\"12\"");
        const std::string second = Response("closeController");
        const std::string stream = first + second;

        // Every cut into two reads, and one byte per read.
        std::vector<std::vector<std::string>> scripts;
        for (std::size_t cut = 1; cut < stream.size(); ++cut)
            scripts.push_back({stream.substr(0, cut), stream.substr(cut)});
        std::vector<std::string> bytes;
        for (char byte : stream)
            bytes.emplace_back(1, byte);
        scripts.push_back(bytes);

        for (const auto& script : scripts)
        {
            SCOPED_TRACE("first read of " + std::to_string(script.front().size()) + " bytes");
            ControlChannelReader reader{ScriptedChunks(script)};
            EXPECT_EQ(AsRead(first, first.size(), script), reader.ReadMessage());
            EXPECT_EQ(AsRead(second, stream.size(), script), reader.ReadMessage());
            EXPECT_EQ(0u, reader.BufferedSize());
            EXPECT_EQ("Could not read string from remote connection.", ReadFailure(reader));
        }
    }

    TEST(ControlChannelReaderTest, ByteOrderMarkIsKeptAndTheDocumentStillReads)
    {
        const std::string document = Response("getCapacity");
        for (const auto& script : std::vector<std::vector<std::string>>{{ByteOrderMark, document},
                                                                       {ByteOrderMark + document},
                                                                       {"\xEF", "\xBB\xBF<da", document.substr(3)}})
        {
            ControlChannelReader reader{ScriptedChunks(script)};
            const std::string message = reader.ReadMessage();
            EXPECT_EQ(ByteOrderMark + document, message);
            PackagedResult result(message);
            EXPECT_STREQ("getCapacity", result.GetPayload()->Name());
        }
    }

    TEST(ControlChannelReaderTest, BytesThatDoNotBeginAMessageAreRefused)
    {
        const std::string document = Response("getCapacity");
        struct Case
        {
            std::vector<std::string> script;
            int messagesBefore;
        };
        for (const Case& test : std::vector<Case>{
                 {{"hello world\n", document}, 0},
                 {{ByteOrderMark + "hello!", document}, 0},
                 {{"<data>\n    <response/>\n</data>\n"}, 0},
                 // Too short to tell at first; refused once enough has arrived.
                 {{"junk", "junk", document}, 0},
                 {{document + "garbage after the message\n"}, 1}})
        {
            ControlChannelReader reader{ScriptedChunks(test.script)};
            for (int i = 0; i < test.messagesBefore; ++i)
                EXPECT_EQ(document, reader.ReadMessage());
            EXPECT_EQ("Erroneous RPC data read", ReadFailure(reader));
            EXPECT_EQ(0u, reader.BufferedSize());
        }
    }

    TEST(ControlChannelReaderTest, PeerThatClosesBeforeTheEndTagIsReported)
    {
        for (const auto& script : std::vector<std::vector<std::string>>{
                 {}, {"\n"}, {ByteOrderMark}, {"<data version=\"1.0\">\n    <response>"}, {Response("x").substr(0, 60)}})
        {
            ControlChannelReader reader{ScriptedChunks(script)};
            EXPECT_EQ("Could not read string from remote connection.", ReadFailure(reader));
        }
    }

    TEST(ControlChannelReaderTest, FailureOfTheReadPassesThroughAndEmptiesTheReader)
    {
        int reads = 0;
        ControlChannelReader reader([&reads]() -> std::string {
            if (++reads == 1)
                return "<data version=\"1.0\">\n";
            throw Pal::Network::SslStreamException("SSL Read failure.");
        });
        EXPECT_EQ("SSL Read failure.", ReadFailure(reader));
        EXPECT_EQ(0u, reader.BufferedSize());
        EXPECT_LE(reader.BufferCapacity(), SmallStringCapacity);
    }

    // --- Size limits ---

    TEST(ControlChannelReaderTest, MessageUpToTheLimitIsReadAndOneByteMoreIsRefused)
    {
        const std::string document = ResponseOfSize(5000);
        {
            ControlChannelReader reader(ScriptedChunks({document.substr(0, 4000), document.substr(4000)}), 5000);
            EXPECT_EQ(document, reader.ReadMessage());
        }
        {
            ControlChannelReader reader(ScriptedChunks({document.substr(0, 4000), document.substr(4000)}), 4999);
            EXPECT_EQ("RPC data exceeds the size limit of 4999 bytes", ReadFailure(reader));
            EXPECT_LE(reader.BufferCapacity(), SmallStringCapacity);
        }
        {
            // Line ends between messages count too, so a stream of them cannot go on for ever.
            ControlChannelReader reader(ScriptedChunks({std::string(3000, '\n'), std::string(3000, '\n'), document}),
                                        5000);
            EXPECT_EQ("RPC data exceeds the size limit of 5000 bytes", ReadFailure(reader));
        }
    }

    // An endless document: its start tag, then records of filler that never end it.
    class EndlessDocument
    {
    public:
        explicit EndlessDocument(const ControlChannelReader*& reader) : reader_(reader) {}

        std::string operator()()
        {
            if (reader_ != nullptr)
                largestCapacity = std::max(largestCapacity, reader_->BufferCapacity());
            bytesHandedOut += reads++ == 0 ? first_.size() : filler_.size();
            return reads == 1 ? first_ : filler_;
        }

        std::size_t largestCapacity = 0;
        std::size_t bytesHandedOut = 0;
        int reads = 0;

    private:
        const ControlChannelReader*& reader_;
        const std::string first_ = "<data version=\"1.0\">\n    <response>\n        <listFileOrDirectory>";
        const std::string filler_ = std::string(16384, 'f');
    };

    TEST(ControlChannelReaderTest, OverLimitDocumentIsRefusedWithoutHoldingMoreThanTheLimit)
    {
        for (const std::size_t limit : {UnauthenticatedMessageLimit, MessageLimit})
        {
            SCOPED_TRACE(limit);
            const ControlChannelReader* observed = nullptr;
            EndlessDocument source(observed);
            ControlChannelReader reader([&source]() { return source(); }, limit);
            observed = &reader;
            EXPECT_EQ("RPC data exceeds the size limit of " + std::to_string(limit) + " bytes", ReadFailure(reader));
            // Refused at the first read that would pass the limit, never holding more than it.
            EXPECT_LE(source.bytesHandedOut, limit + 16384);
            EXPECT_GT(source.bytesHandedOut, limit);
            EXPECT_LE(source.largestCapacity, limit);
            EXPECT_LE(reader.BufferCapacity(), SmallStringCapacity);
        }
    }

    // --- Over TLS on loopback ---

    class ControlChannelReaderTlsTest : public TlsTest
    {
    };

    struct CountingReader
    {
        explicit CountingReader(Pal::Network::SslStream& stream)
            : reader([this, &stream]() {
                  ++reads;
                  return stream.Read();
              })
        {
        }

        int reads = 0;
        ControlChannelReader reader;
    };

    TEST_F(ControlChannelReaderTlsTest, LongResponsesAreCollectedFromSeveralReads)
    {
        StreamPair pair = MakeStreamPair();
        // 16,384 + 3,616 bytes; and 16,384 + 4 bytes, which cuts "</data>" in two.
        for (const std::size_t size : {std::size_t(20000), std::size_t(16388), std::size_t(200000)})
        {
            SCOPED_TRACE(size);
            CountingReader client(*pair.client);
            const std::string document = ResponseOfSize(size);
            pair.server->Write(document);
            EXPECT_EQ(document, client.reader.ReadMessage());
            EXPECT_EQ(static_cast<int>((size + 16383) / 16384), client.reads);
        }
    }

    TEST_F(ControlChannelReaderTlsTest, LineEndThatArrivesAloneDoesNotSpoilTheNextMessage)
    {
        StreamPair pair = MakeStreamPair();
        // 16,385 bytes: the last record holds only the line end.
        const std::string first = ResponseOfSize(16385);
        const std::string second = Response("closeController");
        pair.server->Write(first);
        pair.server->Write(second);

        CountingReader client(*pair.client);
        const std::string message = client.reader.ReadMessage();
        EXPECT_EQ(first.substr(0, first.size() - 1), message);
        EXPECT_EQ(second, client.reader.ReadMessage());
        EXPECT_STREQ("getCapacity", PackagedResult(message).GetPayload()->Name());
        EXPECT_EQ(3, client.reads);
    }

    TEST_F(ControlChannelReaderTlsTest, PeerThatClosesMidDocumentOrStaysSilentFails)
    {
        {
            StreamPair pair = MakeStreamPair();
            pair.server->Write(ResponseOfSize(30000).substr(0, 20000));
            pair.server->Close();
            CountingReader client(*pair.client);
            EXPECT_EQ("Could not read string from remote connection.", ReadFailure(client.reader));
            EXPECT_EQ(3, client.reads);
        }
        {
            StreamPair pair = MakeStreamPair(TlsTests::PeerTimeoutMilliseconds, ShortTimeoutMilliseconds);
            pair.server->Write(ResponseOfSize(1000).substr(0, 500));
            CountingReader client(*pair.client);
            EXPECT_EQ("SSL Read failure.", ReadFailure(client.reader));
        }
    }

    TEST_F(ControlChannelReaderTlsTest, OverLimitRequestIsRefusedAfterAtMostOneRecordPastTheLimit)
    {
        StreamPair pair = MakeStreamPair();
        // A client that sends a 1 MiB document before logging in.
        auto sending = std::async(std::launch::async, [&] {
            try
            {
                pair.client->Write(ResponseOfSize(1024 * 1024));
            }
            catch (const Pal::Network::SslStreamException&)
            {
                // The server may close before everything has gone out.
            }
        });
        CountingReader server(*pair.server);
        server.reader.SetMessageLimit(UnauthenticatedMessageLimit);
        EXPECT_EQ("RPC data exceeds the size limit of 65536 bytes", ReadFailure(server.reader));
        EXPECT_EQ(5, server.reads);
        pair.server->Close();
        Finishes(sending);
    }
}

namespace
{
    using Vantorel::Core::Common::Rpc::MessageMemoryBudget;
    using Vantorel::Core::Common::Rpc::MessageMemoryCostOf;
    using Vantorel::Core::Common::Rpc::MessageMemoryHolder;
    using Vantorel::Core::Common::Rpc::MessageRefusedException;
    using Vantorel::Core::Common::Rpc::SmallMessageLimit;
    using Vantorel::Core::Common::Rpc::MeasureXml;

    // Admits a reader's messages as a session does, with the session's grant.
    class SessionGrant
    {
    public:
        SessionGrant(ControlChannelReader& reader, MessageMemoryBudget& budget, const std::string& account,
                     Vantorel::Core::Common::Rpc::MessageSpool* spool = nullptr)
            : grant_(budget, account, &cancelled_)
        {
            reader.SetAdmission([this](std::size_t cost, bool whole) { return grant_.Admit(cost, whole); }, spool,
                                account);
        }
        MessageMemoryHolder* operator->() { return &grant_; }
        // A wait for the budget gives up at once.
        void Cancel() { cancelled_ = true; }

    private:
        std::atomic<bool> cancelled_{false};
        MessageMemoryHolder grant_;
    };

    // A request of about the given size for the method, its bulk in one attribute, cut into reads of
    // a TLS record's size.
    std::vector<std::string> RequestInRecords(const std::string& method, std::size_t size,
                                              const std::string& before = "")
    {
        const std::string head = "<data version=\"1.0\">\n    <request>" + before + "\n        <" + method + " pad=\"";
        const std::string tail = "\"/>\n    </request>\n</data>\n";
        const std::string document = head + std::string(size - std::min(size, head.size() + tail.size()), 'p') + tail;
        std::vector<std::string> records;
        for (std::size_t at = 0; at < document.size(); at += 16384)
            records.push_back(document.substr(at, 16384));
        return records;
    }

    std::size_t Total(const std::vector<std::string>& records)
    {
        std::size_t total = 0;
        for (const std::string& record : records)
            total += record.size();
        return total;
    }

    TEST(ControlChannelReaderTest, MessageIsHeldToTheLimitOfTheMethodItNames)
    {
        const auto limits = [](const std::string& method) -> std::size_t {
            return method == "upload" ? 4 * SmallMessageLimit : SmallMessageLimit;
        };
        struct Case
        {
            std::string method;
            std::size_t size;
            std::string before; // between "<request>" and the method
            bool read;
        };
        const std::vector<Case> cases{
            {"upload", 3 * SmallMessageLimit, "", true},
            {"upload", 5 * SmallMessageLimit, "", false},
            {"getCapacity", SmallMessageLimit - 100, "", true},
            {"getCapacity", SmallMessageLimit + 100, "", false},
            // A method that the first bytes do not name plainly keeps the small limit.
            {"upload", 2 * SmallMessageLimit, "<!-- a comment -->", false},
            {"upload", 2 * SmallMessageLimit, "text", false},
        };
        for (const Case& test : cases)
        {
            SCOPED_TRACE(test.method + " " + std::to_string(test.size) + " " + test.before);
            const std::vector<std::string> records = RequestInRecords(test.method, test.size, test.before);
            ControlChannelReader reader{ScriptedChunks(records), 8 * SmallMessageLimit};
            reader.SetMethodRules([&limits](const std::string& method) {
                return ControlChannelReader::MethodRule{limits(method), std::nullopt};
            });
            if (test.read)
                EXPECT_EQ(Total(records), reader.ReadMessage().size());
            else
            {
                EXPECT_NE(std::string::npos, ReadFailure(reader).find("RPC data exceeds the size limit of"));
                EXPECT_LE(reader.BufferCapacity(), SmallStringCapacity);
            }
        }
    }

    std::string RefusalOf(ControlChannelReader& reader)
    {
        try
        {
            reader.ReadMessage();
        }
        catch (const MessageRefusedException& refusal)
        {
            return refusal.what();
        }
        return "not refused";
    }

    constexpr std::size_t MiB = 1024 * 1024;

    using Vantorel::Core::Common::Rpc::MessageSpool;

    TEST(ControlChannelReaderTest, LargeMessageIsChargedWhatItCostsUntilItIsReleased)
    {
        MessageMemoryBudget budget(16 * MiB);
        std::vector<std::string> script = RequestInRecords("upload", 300000);
        const std::vector<std::string> small = RequestInRecords("getCapacity", 1000);
        script.insert(script.end(), small.begin(), small.end());
        ControlChannelReader reader{ScriptedChunks(script)};
        SessionGrant grant(reader, budget, "Alice");

        const std::string message = reader.ReadMessage();
        EXPECT_EQ(300000u, message.size());
        // What the message will cost by its bytes and nodes: not the capacity of a doubled buffer.
        EXPECT_EQ(MessageMemoryCostOf(300000, MeasureXml(message)), budget.Charged());
        EXPECT_EQ(budget.Charged(), grant->Held());
        grant->EndRequest();
        EXPECT_EQ(0u, budget.Charged());
        // A small message is never charged: it is what every session may hold on its own.
        EXPECT_EQ(1000u, reader.ReadMessage().size());
        EXPECT_EQ(0u, budget.Charged());
        EXPECT_LE(budget.PeakCharged(), budget.Capacity());
    }

    TEST(ControlChannelReaderTest, RefusedMessageIsReadToItsEndWithoutBeingKeptAndAnsweredWithItsReason)
    {
        struct Case
        {
            std::string name;
            std::size_t capacity;
            std::size_t heldByOthers;
            std::string reason;
        };
        const std::vector<Case> cases{
            // Another account holds most of the budget; this reader gives up at once (cancelled).
            {"no room", 16 * MiB, 15 * MiB, "The server is busy with other large requests"},
            // More than the whole budget: refused as soon as that is known, without waiting.
            {"never fits", MessageMemoryCostOf(200000), 0, "The request is too large for this server"},
        };
        for (const Case& test : cases)
        {
            SCOPED_TRACE(test.name);
            MessageMemoryBudget budget(test.capacity);
            MessageMemoryHolder other(budget, "other");
            ASSERT_EQ(std::nullopt, other.Admit(test.heldByOthers, true));

            std::vector<std::string> script = RequestInRecords("upload", 300000);
            const std::string next = Request("getCapacity");
            // The next message begins in the refused one's last read.
            script.back() += next.substr(0, 10);
            script.push_back(next.substr(10));
            // The dropped bytes count once towards the limit: a refused message of exactly the limit
            // is read to its end.
            ControlChannelReader reader{ScriptedChunks(script), 300000 + 10};
            // Its bytes wait on disk: the reader holds little of them however the budget answers.
            const TestSupport::TemporaryFolder folder;
            MessageSpool spool(folder.NarrowPath(), MessageLimit, MessageLimit, 0);
            SessionGrant grant(reader, budget, "alice", &spool);
            if (test.heldByOthers > 0)
                grant.Cancel();

            EXPECT_NE(std::string::npos, RefusalOf(reader).find(test.reason));
            EXPECT_LE(reader.BufferCapacity(), SmallMessageLimit);
            EXPECT_EQ(0u, grant->Held());
            EXPECT_EQ(test.heldByOthers, budget.Charged());
            EXPECT_LE(budget.PeakCharged(), test.capacity);
            // The connection is still in step.
            EXPECT_EQ(next, reader.ReadMessage());
        }
    }

    // Hands out a request of the given size in TLS records, advancing a clock by the time each record
    // takes at the given rate, as a server's socket read in slices does: a read that would wait longer
    // than a slice gives nothing after the slice.
    class PacedRequest
    {
    public:
        using Duration = std::chrono::steady_clock::duration;

        PacedRequest(std::size_t size, double bitsPerSecond, std::chrono::steady_clock::time_point& now,
                     Duration slice = std::chrono::milliseconds(100))
            : records_(RequestInRecords("upload", size)), bitsPerSecond_(bitsPerSecond), now_(now), slice_(slice)
        {
        }

        std::optional<std::string> operator()()
        {
            if (next_ >= records_.size())
                return std::string();
            const std::string& record = records_[next_];
            const auto takes = std::chrono::duration_cast<Duration>(
                std::chrono::duration<double>(8.0 * record.size() / bitsPerSecond_));
            if (takes - waited_ > slice_)
            {
                waited_ += slice_;
                now_ += slice_;
                return std::nullopt;
            }
            now_ += takes - waited_;
            waited_ = Duration::zero();
            ++next_;
            return record;
        }

        std::size_t Size() const { return Total(records_); }

    private:
        std::vector<std::string> records_;
        double bitsPerSecond_;
        std::chrono::steady_clock::time_point& now_;
        Duration slice_;
        Duration waited_ = Duration::zero();
        std::size_t next_ = 0;
    };

    TEST(ControlChannelReaderTest, MessageThatKeepsArrivingIsReadWholeAndOneThatStallsEnds)
    {
        using namespace std::chrono;
        const std::string document = Request("getCapacity");
        struct Case
        {
            std::string name;
            std::vector<std::string> script;
            seconds gap; // between two reads
            bool read;
        };
        const std::vector<Case> cases{
            {"a byte now and then", {document.substr(0, 20), document.substr(20, 10), document.substr(30)},
             seconds(59), true},
            {"stalled", {document.substr(0, 20), document.substr(20)}, seconds(61), false},
            // Line ends between messages do not start the time: an idle session is not late.
            {"idle", {"\n", "\n", "\n", document}, seconds(300), true},
        };
        for (const Case& test : cases)
        {
            SCOPED_TRACE(test.name);
            steady_clock::time_point now{};
            ScriptedChunks chunks(test.script);
            ControlChannelReader reader([&]() {
                now += test.gap;
                return chunks();
            });
            reader.SetClock([&now]() { return now; });
            if (test.read)
                EXPECT_EQ(document, reader.ReadMessage());
            else
                EXPECT_EQ("RPC data did not arrive in time", ReadFailure(reader));
        }

        // Large requests over slow links, however long they take: 5 MB at 0.5 Mbit/s (80 s), the
        // 200,000-file job's list (38 MB) at 1 Mbit/s (five minutes) and a list at 256 kbit/s.
        struct Link
        {
            std::size_t size;
            double bitsPerSecond;
        };
        for (const Link link : {Link{5000000, 500000}, Link{38000000, 1000000}, Link{1000000, 256000}})
        {
            SCOPED_TRACE(link.size);
            MessageMemoryBudget budget(MessageMemoryCostOf(40000000));
            steady_clock::time_point now{};
            PacedRequest request(link.size, link.bitsPerSecond, now);
            ControlChannelReader reader([&]() { return request(); });
            reader.SetClock([&now]() { return now; });
            SessionGrant grant(reader, budget, "alice");
            EXPECT_EQ(request.Size(), reader.ReadMessage().size());
            EXPECT_GT(now - steady_clock::time_point{}, seconds(30));
        }
    }

    TEST(ControlChannelReaderTest, WholeMessageIsChargedByItsNodesBeforeItIsHandedOut)
    {
        // Dense markup costs the parser far more than its bytes: 60,000 nodes in 150 kB, and a small
        // message of 50 kB with 20,000 of them.
        const auto dense = [](std::size_t pieces) {
            std::string body;
            for (std::size_t index = 0; index < pieces; ++index)
                body += "<a/>x";
            return "<data version=\"1.0\">\n    <request>\n        <upload>" + body +
                   "</upload>\n    </request>\n</data>\n";
        };
        const std::string large = dense(30000);
        const std::string small = dense(10000);
        const std::size_t largeCost = MessageMemoryCostOf(large.size(), MeasureXml(large));
        const std::size_t smallCost = MessageMemoryCostOf(small.size(), MeasureXml(small));
        ASSERT_GT(largeCost, 10 * MessageMemoryCostOf(large.size()));
        ASSERT_LE(small.size(), SmallMessageLimit);
        ASSERT_GT(smallCost, MessageMemoryCostOf(SmallMessageLimit));
        const auto inRecords = [](const std::string& text) {
            std::vector<std::string> records;
            for (std::size_t at = 0; at < text.size(); at += 16384)
                records.push_back(text.substr(at, 16384));
            return records;
        };

        {
            SCOPED_TRACE("fits");
            MessageMemoryBudget budget(largeCost + smallCost);
            std::vector<std::string> script = inRecords(large);
            const std::vector<std::string> next = inRecords(small);
            script.insert(script.end(), next.begin(), next.end());
            ControlChannelReader reader{ScriptedChunks(script)};
            SessionGrant grant(reader, budget, "alice");
            EXPECT_EQ(large, reader.ReadMessage());
            EXPECT_EQ(largeCost, budget.Charged());
            grant->EndRequest();
            // Within the bytes every session may hold, but not within the memory they may cost.
            EXPECT_EQ(small, reader.ReadMessage());
            EXPECT_EQ(smallCost, budget.Charged());
            EXPECT_LE(budget.PeakCharged(), budget.Capacity());
        }
        {
            SCOPED_TRACE("its bytes fit, its nodes never");
            MessageMemoryBudget budget(largeCost - 1);
            std::vector<std::string> script = inRecords(large);
            script.push_back(Request("getCapacity"));
            ControlChannelReader reader{ScriptedChunks(script)};
            SessionGrant grant(reader, budget, "alice");
            EXPECT_NE(std::string::npos, RefusalOf(reader).find("The request is too large for this server"));
            EXPECT_EQ(0u, budget.Charged());
            EXPECT_LE(budget.PeakCharged(), budget.Capacity());
            // The connection is still in step.
            EXPECT_EQ(Request("getCapacity"), reader.ReadMessage());
        }
    }

    TEST(ControlChannelReaderTest, RequestThePeerMayNotMakeIsNeverChargedBeyondTheSmallLimit)
    {
        MessageMemoryBudget budget(16 * MiB);
        const auto refusal = [](const std::string& method) -> std::optional<std::string> {
            if (method == "upload")
                return std::string("User does not have read access: anna");
            return std::nullopt;
        };
        std::vector<std::string> script = RequestInRecords("upload", 300000);
        const std::vector<std::string> small = RequestInRecords("upload", 1000);
        const std::vector<std::string> allowed = RequestInRecords("downloadPart1", 300000);
        script.insert(script.end(), small.begin(), small.end());
        script.insert(script.end(), allowed.begin(), allowed.end());
        ControlChannelReader reader{ScriptedChunks(script)};
        SessionGrant grant(reader, budget, "anna");
        // The method of every request is told as it begins, before any charge.
        std::vector<std::string> named;
        reader.SetMethodRules([&](const std::string& method) {
            named.push_back(method + " with " + std::to_string(budget.Charged()) + " charged");
            return ControlChannelReader::MethodRule{MessageLimit, refusal(method)};
        });

        // Read to its end without being kept or charged, and answered with the reason.
        EXPECT_EQ("User does not have read access: anna", RefusalOf(reader));
        EXPECT_EQ(0u, budget.PeakCharged());
        EXPECT_LE(reader.BufferCapacity(), SmallMessageLimit);
        // A small one goes to its handler, which answers it; one of a method the peer may call is
        // charged as usual.
        EXPECT_EQ(1000u, reader.ReadMessage().size());
        EXPECT_EQ(0u, budget.PeakCharged());
        const std::string message = reader.ReadMessage();
        EXPECT_EQ(300000u, message.size());
        EXPECT_EQ(MessageMemoryCostOf(300000, MeasureXml(message)), budget.Charged());
        EXPECT_EQ((std::vector<std::string>{"upload with 0 charged", "upload with 0 charged",
                                            "downloadPart1 with 0 charged"}),
                  named);
    }

}


namespace
{
    using Vantorel::Core::Common::Rpc::MessageMemoryBudget;
    using Vantorel::Core::Common::Rpc::MessageMemoryCostOf;
    using Vantorel::Core::Common::Rpc::MessageMemoryHolder;

    // A URL-encoded name's escapes decode to a third of their bytes and are charged less; a sign that
    // starts no escape, or an escape cut short, is charged as any byte.
    TEST(MessageMemoryBudgetTest, OnlyWholeEscapesAreChargedAsTheBytesTheyDecodeTo)
    {
        using Vantorel::Core::Common::Rpc::MessageMemoryPerByte;
        using Vantorel::Core::Common::Rpc::MessageMemoryPerEscapedByte;
        const Vantorel::Core::Common::Rpc::XmlShape shape;
        const struct
        {
            std::string text;
            std::size_t escapes;
        } cases[] = {
            {"name", 0},
            {"%E6%96%87", 3},
            {"%%E6%", 1},
            {"%%%%%%%%%", 0},
            {"%4g%G4%4", 0},
            {"a%41b%4", 1},
        };
        for (const auto& each : cases)
        {
            SCOPED_TRACE(each.text);
            EXPECT_EQ(each.escapes, XmlShapeMeter::Measure(each.text).Escapes());
            EXPECT_EQ(MessageMemoryCostOf(each.text.size()) -
                          3 * each.escapes * (MessageMemoryPerByte - MessageMemoryPerEscapedByte),
                      MessageMemoryCostOf(each.text.size(), shape, each.escapes));
        }
        // More escapes than the bytes hold never make the charge wrap.
        EXPECT_EQ(3 * MessageMemoryPerEscapedByte, MessageMemoryCostOf(3, shape, 1000));
    }

    TEST(MessageMemoryBudgetTest, DefaultIsAQuarterOfTheUsableMemoryAndAtMostOneGibibyte)
    {
        const std::uint64_t GiB = std::uint64_t{1} << 30;
        EXPECT_EQ(GiB / 2, MessageMemoryBudget::DefaultCapacityFor(2 * GiB));
        EXPECT_EQ(GiB, MessageMemoryBudget::DefaultCapacityFor(4 * GiB));
        EXPECT_EQ(GiB, MessageMemoryBudget::DefaultCapacityFor(24 * GiB));
    }


    TEST(ControlChannelReaderTest, SilenceBetweenSlicesEndsAStalledMessageAndAnIdleWaitAfterAMinute)
    {
        using namespace std::chrono;
        const std::string document = Request("getCapacity");
        struct Case
        {
            std::string name;
            std::vector<std::string> before; // what arrives before the silence
            std::size_t sentOfDocument;
            seconds silence;
            std::string failure; // empty: the message is read once its rest arrives
        };
        const std::vector<Case> cases{
            {"half a message, then a pause", {document.substr(0, 20)}, 20, seconds(59), ""},
            {"half a message, then nothing", {document.substr(0, 20)}, 20, seconds(60), "RPC data did not arrive in time"},
            {"a pause between messages", {"\n"}, 0, seconds(59), ""},
            {"nothing between messages", {}, 0, seconds(60), "SSL Read failure."},
        };
        for (const Case& test : cases)
        {
            SCOPED_TRACE(test.name);
            steady_clock::time_point now{};
            std::vector<std::string> script = test.before;
            std::size_t silentReads = 0;
            std::size_t next = 0;
            ControlChannelReader reader([&]() -> std::optional<std::string> {
                if (next < script.size())
                    return script[next++];
                if (silentReads < static_cast<std::size_t>(test.silence.count()))
                {
                    ++silentReads;
                    now += seconds(1);
                    return std::nullopt;
                }
                if (!test.failure.empty())
                    ADD_FAILURE() << "read on after the silence";
                script.push_back(document.substr(test.sentOfDocument));
                return script[next++];
            });
            reader.SetClock([&now]() { return now; });
            if (test.failure.empty())
                EXPECT_EQ(document, reader.ReadMessage());
            else
                EXPECT_EQ(test.failure, ReadFailure(reader));
        }
    }

}

namespace
{
    // A large request waits on disk as it arrives: it costs the budget nothing until it is whole, then
    // exactly what its bytes and shape cost, and the reader's own memory stays small however large it is.
    TEST(ControlChannelReaderTest, LargeRequestWaitsOnDiskUntilWholeThenIsGrantedItsMeasuredCost)
    {
        const TestSupport::TemporaryFolder folder;
        MessageSpool spool(folder.NarrowPath(), 4 * MiB, 8 * MiB, 0);
        MessageMemoryBudget budget(512 * MiB);
        // A list whose entries cut across the records, escapes among them.
        std::string body;
        for (int entry = 0; body.size() < 3 * MiB; ++entry)
            body += "<f p=\"a%20" + std::to_string(entry) + "\" s=\"1\"/>";
        const std::string document =
            "<data version=\"1.0\">\n    <request>\n        <upload>" + body + "</upload>\n    </request>\n</data>\n";
        std::vector<std::string> records;
        for (std::size_t at = 0; at < document.size(); at += 16381)
            records.push_back(document.substr(at, 16381));
        records.push_back(Request("getCapacity"));

        std::size_t next = 0;
        std::size_t mostBuffered = 0;
        std::size_t mostCharged = 0;
        std::size_t spooledBeforeTheEnd = 0;
        ControlChannelReader* reading = nullptr;
        ControlChannelReader reader([&]() -> std::optional<std::string> {
            mostBuffered = std::max(mostBuffered, reading->BufferCapacity());
            mostCharged = std::max(mostCharged, budget.Charged());
            if (next + 2 == records.size())
                spooledBeforeTheEnd = spool.HeldBy("alice");
            return records.at(next++);
        });
        reading = &reader;
        SessionGrant grant(reader, budget, "Alice", &spool);

        EXPECT_EQ(document, reader.ReadMessage());
        EXPECT_EQ(0u, mostCharged);
        EXPECT_LE(mostBuffered, 2 * SmallMessageLimit);
        EXPECT_GT(spooledBeforeTheEnd, document.size() - 2 * SmallMessageLimit);
        EXPECT_EQ(MessageMemoryCostOf(document.size(), MeasureXml(document), XmlShapeMeter::Measure(document).Escapes()),
                  budget.Charged());
        // The disk is given back once the message is whole, and nothing is left in the folder.
        EXPECT_EQ(0u, spool.Held());
        EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
        grant->EndRequest();
        EXPECT_EQ(0u, budget.Charged());
        EXPECT_EQ(Request("getCapacity"), reader.ReadMessage());
    }

    // Requests that follow each other on one connection, some waiting on disk, each shorter than the
    // one before, some refused, with their boundaries inside the reads: each comes out as it was sent,
    // holding no byte of another, and nothing of any stays on disk.
    TEST(ControlChannelReaderTest, EachRequestComesOutAloneWhateverCameBeforeItOnTheConnection)
    {
        const TestSupport::TemporaryFolder folder;
        MessageSpool spool(folder.NarrowPath(), 4 * MiB, 8 * MiB, 0);
        MessageMemoryBudget budget(512 * MiB);
        const auto upload = [](std::size_t size, char fill) {
            const std::string head = "<data version=\"1.0\">\n    <request>\n        <upload pad=\"";
            const std::string tail = "\"/>\n    </request>\n</data>\n";
            return head + std::string(size - head.size() - tail.size(), fill) + tail;
        };
        struct Sent
        {
            std::string document;
            // Refused by the spool (beyond the account's part): read to its end, never handed out.
            bool refused;
        };
        const std::vector<Sent> sent{
            {upload(1500000, 'a'), false}, {upload(5 * MiB, 'x'), true}, {upload(700000, 'b'), false},
            {Request("getCapacity"), false}, {upload(300000, 'c'), false}, {upload(70000, 'd'), false},
            {Request("getMountPoints"), false},
        };
        std::string stream;
        for (const Sent& message : sent)
            stream += message.document;
        // Reads of a TLS record's size that do not fall on the messages' boundaries.
        std::vector<std::string> records;
        for (std::size_t at = 0; at < stream.size(); at += 16381)
            records.push_back(stream.substr(at, 16381));
        ControlChannelReader reader{ScriptedChunks(records)};
        SessionGrant grant(reader, budget, "alice", &spool);

        for (const Sent& message : sent)
        {
            SCOPED_TRACE(message.document.substr(0, 80));
            if (message.refused)
                EXPECT_NE(std::string::npos, RefusalOf(reader).find("This account's requests still arriving"));
            else
                EXPECT_TRUE(message.document == reader.ReadMessage());
            grant->EndRequest();
            EXPECT_EQ(0u, spool.Held());
        }
        EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
        EXPECT_EQ(0u, budget.Charged());
    }

    // A request the spool cannot take (its account's bound, its part of the spool's whole, the disk's
    // free room) is read to its end and refused with the reason; nothing of it stays, and the next
    // request is read.
    TEST(ControlChannelReaderTest, RequestTheSpoolCannotTakeIsRefusedWithItsReasonAndTheConnectionStaysInStep)
    {
        struct Case
        {
            std::string name;
            std::size_t perAccount;
            std::size_t total;
            std::uint64_t keepFree;
            std::size_t heldByOthers;
            std::size_t request;
            std::string reason;
        };
        const std::vector<Case> cases{
            {"its account's bound", 200000, 8 * MiB, 0, 0, 1000000, "This account's requests still arriving take as much"},
            // The other account holds its own part, half: it keeps it.
            {"its part of the spool's whole", 4 * MiB, 4 * MiB, 0, 2 * MiB, 3000000,
             "The requests still arriving take as much"},
            {"the disk's room", 4 * MiB, 8 * MiB, std::uint64_t{1} << 62, 0, 1000000, "The server's disk lacks the room"},
        };
        for (const Case& test : cases)
        {
            SCOPED_TRACE(test.name);
            const TestSupport::TemporaryFolder folder;
            MessageSpool spool(folder.NarrowPath(), test.perAccount, test.total, test.keepFree);
            Vantorel::Core::Common::Rpc::SpooledMessage others(spool, "bob");
            const std::string othersBytes(test.heldByOthers, 'b');
            ASSERT_FALSE(others.Append(othersBytes.data(), othersBytes.size()));
            MessageMemoryBudget budget(64 * MiB);
            std::vector<std::string> script = RequestInRecords("upload", test.request);
            const std::string next = Request("getCapacity");
            script.back() += next.substr(0, 10);
            script.push_back(next.substr(10));
            ControlChannelReader reader{ScriptedChunks(script)};
            SessionGrant grant(reader, budget, "alice", &spool);

            EXPECT_NE(std::string::npos, RefusalOf(reader).find(test.reason));
            EXPECT_EQ(0u, spool.HeldBy("alice"));
            EXPECT_EQ(test.heldByOthers, spool.HeldBy("bob"));
            EXPECT_EQ(0u, budget.PeakCharged());
            EXPECT_LE(reader.BufferCapacity(), 2 * SmallMessageLimit);
            EXPECT_EQ(next, reader.ReadMessage());
        }
    }

    // A request that could never fit the budget goes no further to disk once what has arrived shows it.
    TEST(ControlChannelReaderTest, RequestThatCouldNeverFitStopsGoingToDiskAsSoonAsThatIsKnown)
    {
        const TestSupport::TemporaryFolder folder;
        MessageSpool spool(folder.NarrowPath(), 64 * MiB, 64 * MiB, 0);
        MessageMemoryBudget budget(MessageMemoryCostOf(300000));
        std::vector<std::string> script = RequestInRecords("upload", 4000000);
        script.push_back(Request("getCapacity"));
        std::size_t mostSpooled = 0;
        ScriptedChunks chunks(script);
        ControlChannelReader reader([&]() {
            mostSpooled = std::max(mostSpooled, spool.Held());
            return chunks();
        });
        SessionGrant grant(reader, budget, "alice", &spool);
        EXPECT_NE(std::string::npos, RefusalOf(reader).find("The request is too large for this server"));
        EXPECT_LT(mostSpooled, 400000u);
        EXPECT_EQ(0u, spool.Held());
        EXPECT_EQ(0u, budget.PeakCharged());
        EXPECT_EQ(Request("getCapacity"), reader.ReadMessage());
    }

    // However slowly a large upload arrives, it holds nothing while it does, so nothing asks it to give
    // way: another account's requests are granted and answered meanwhile, and once whole it is granted
    // in its turn.
    TEST(ControlChannelReaderTest, SlowHonestUploadHoldsNothingWhileItArrivesAndIsGrantedOnceWhole)
    {
        using namespace std::chrono;
        const TestSupport::TemporaryFolder folder;
        MessageSpool spool(folder.NarrowPath(), 64 * MiB, 64 * MiB, 0);
        MessageMemoryBudget budget(MessageMemoryCostOf(2000000) + MiB);
        steady_clock::time_point now{};
        PacedRequest request(2000000, 64000, now);
        std::size_t othersAnswered = 0;
        std::size_t reads = 0;
        ControlChannelReader reader([&]() {
            // Every few reads another account's large request takes the whole budget and gives it back.
            if (++reads % 50 == 0)
            {
                MessageMemoryHolder other(budget, "bob");
                if (!other.Admit(budget.Capacity(), true))
                    ++othersAnswered;
            }
            return request();
        });
        reader.SetClock([&now]() { return now; });
        SessionGrant grant(reader, budget, "alice", &spool);
        EXPECT_EQ(request.Size(), reader.ReadMessage().size());
        EXPECT_GT(now - steady_clock::time_point{}, minutes(4));
        EXPECT_GT(othersAnswered, 5u);
        EXPECT_GT(grant->Held(), MessageMemoryCostOf(2000000) - 1);
    }
}

