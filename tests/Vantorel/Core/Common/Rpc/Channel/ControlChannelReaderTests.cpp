#include "Vantorel/Core/Common/Rpc/ControlChannelReader.h"

#include "Pal/Network/SslStreamException.h"
#include "Vantorel/Core/Common/Rpc/MessageBudget.h"
#include "Vantorel/Core/Common/Rpc/MessageMemoryBudget.h"
#include "Vantorel/Core/Common/Rpc/PackagedResult.h"

#include "ChannelTestSupport.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <algorithm>
#include <chrono>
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

    const std::string ByteOrderMark = "\xEF\xBB\xBF";
    // What an empty string holds without memory of its own.
    const std::size_t SmallStringCapacity = std::string().capacity();

    std::string ReadFailure(ControlChannelReader& reader)
    {
        return StreamFailure([&] { reader.ReadMessage(); });
    }

    // Waits until that many readers wait in the budget (the limit only a failure bound); how many do.
    std::size_t WaitForWaiters(const Vantorel::Core::Common::Rpc::MessageMemoryBudget& budget, std::size_t count)
    {
        const auto limit = std::chrono::steady_clock::now() + WaitLimit;
        while (budget.Waiting() != count && std::chrono::steady_clock::now() < limit)
            std::this_thread::yield();
        return budget.Waiting();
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
    using Vantorel::Core::Common::Rpc::MessageMemoryHolder;
    using Vantorel::Core::Common::Rpc::MessageRefusedException;
    using Vantorel::Core::Common::Rpc::SmallMessageLimit;
    using Vantorel::Core::Common::Rpc::MeasureXml;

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

    // The time of a budget's deadlines in a test: it stands still unless the test advances it, so no
    // wait for memory nears its deadline because the machine is slow. Once the test has run far
    // longer than its waits allow (it has failed), every deadline passes, so no waiter is left behind.
    class BudgetClock
    {
    public:
        explicit BudgetClock(MessageMemoryBudget& budget) : start_(std::chrono::steady_clock::now())
        {
            budget.SetClock([this] { return Now(); });
        }

        std::chrono::steady_clock::time_point Now() const
        {
            if (std::chrono::steady_clock::now() - start_ > 10 * ChannelTests::WaitLimit)
                return start_ + std::chrono::hours(24);
            return start_ + std::chrono::steady_clock::duration(advanced_.load());
        }

        void Advance(std::chrono::steady_clock::duration by) { advanced_ += by.count(); }

    private:
        const std::chrono::steady_clock::time_point start_;
        std::atomic<std::chrono::steady_clock::rep> advanced_{0};
    };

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
            reader.SetMethodLimits(limits);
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

    TEST(ControlChannelReaderTest, LargeMessageIsChargedWhatItCostsUntilItIsReleased)
    {
        MessageMemoryBudget budget(16 * MiB);
        std::vector<std::string> script = RequestInRecords("upload", 300000);
        const std::vector<std::string> small = RequestInRecords("getCapacity", 1000);
        script.insert(script.end(), small.begin(), small.end());
        ControlChannelReader reader{ScriptedChunks(script)};
        reader.SetMemoryBudget(&budget, "Alice");

        const std::string message = reader.ReadMessage();
        EXPECT_EQ(300000u, message.size());
        // What the message will cost by its bytes and nodes: not the capacity of a doubled buffer.
        EXPECT_EQ(MessageMemoryBudget::CostOf(300000, MeasureXml(message)), budget.Charged());
        EXPECT_EQ(budget.Charged(), budget.ChargedTo("alice"));
        EXPECT_EQ(budget.Charged(), reader.ChargedBytes());
        reader.ReleaseMessage();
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
            {"never fits", MessageMemoryBudget::CostOf(200000), 0, "The request is too large for this server"},
        };
        for (const Case& test : cases)
        {
            SCOPED_TRACE(test.name);
            MessageMemoryBudget budget(test.capacity);
            MessageMemoryHolder other(budget, "other");
            const std::atomic<bool> notCancelled{false};
            ASSERT_EQ(MessageMemoryHolder::Outcome::Charged,
                      other.RaiseTo(test.heldByOthers, std::chrono::steady_clock::now(), notCancelled));

            std::vector<std::string> script = RequestInRecords("upload", 300000);
            const std::string next = Request("getCapacity");
            // The next message begins in the refused one's last read.
            script.back() += next.substr(0, 10);
            script.push_back(next.substr(10));
            // The dropped bytes count once towards the limit: a refused message of exactly the limit
            // is read to its end.
            ControlChannelReader reader{ScriptedChunks(script), 300000 + 10};
            reader.SetMemoryBudget(&budget, "alice");
            if (test.heldByOthers > 0)
                reader.Cancel();

            EXPECT_NE(std::string::npos, RefusalOf(reader).find(test.reason));
            EXPECT_LE(reader.BufferCapacity(), SmallMessageLimit);
            EXPECT_EQ(0u, reader.ChargedBytes());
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
            MessageMemoryBudget budget(MessageMemoryBudget::CostOf(40000000));
            steady_clock::time_point now{};
            PacedRequest request(link.size, link.bitsPerSecond, now);
            ControlChannelReader reader([&]() { return request(); });
            reader.SetClock([&now]() { return now; });
            reader.SetMemoryBudget(&budget, "alice");
            EXPECT_EQ(request.Size(), reader.ReadMessage().size());
            EXPECT_GT(now - steady_clock::time_point{}, seconds(30));
        }
    }

    TEST(ControlChannelReaderTest, MessageThatTricklesGivesItsMemoryUpOnlyWhileOthersWaitForIt)
    {
        using namespace std::chrono;
        for (const bool othersWait : {false, true})
        {
            SCOPED_TRACE(othersWait ? "others wait" : "nobody waits");
            MessageMemoryBudget budget(MessageMemoryBudget::CostOf(400000));
            // Bob's wait never nears its end: Alice gives way for her pace alone.
            BudgetClock budgetClock(budget);
            // Fast at first, then a byte every 5 s: the shape of a peer that keeps memory for nothing.
            const std::vector<std::string> records = RequestInRecords("upload", 300000);
            std::vector<std::string> script(records.begin(), records.end() - 1);
            const std::string last = records.back();
            for (char byte : last.substr(0, 20))
                script.push_back(std::string(1, byte));
            script.push_back(last.substr(20));

            std::future<MessageMemoryHolder::Outcome> waiter;
            MessageMemoryHolder bob(budget, "bob");
            const std::atomic<bool> notCancelled{false};
            steady_clock::time_point now{};
            std::size_t reads = 0;
            ControlChannelReader reader([&]() -> std::string {
                if (reads == records.size() - 1 && othersWait)
                {
                    // Another account asks for more than is left while the message trickles.
                    waiter = std::async(std::launch::async, [&] {
                        return bob.RaiseTo(MessageMemoryBudget::CostOf(200000),
                                           budgetClock.Now() + ChannelTests::WaitLimit, notCancelled);
                    });
                    const auto limit = steady_clock::now() + ChannelTests::WaitLimit;
                    while (budget.Waiting() == 0 && steady_clock::now() < limit)
                        std::this_thread::yield();
                }
                now += reads < records.size() - 1 ? milliseconds(1) : seconds(5);
                return reads < script.size() ? script[reads++] : std::string();
            });
            reader.SetClock([&now]() { return now; });
            reader.SetMemoryBudget(&budget, "alice");

            if (!othersWait)
            {
                EXPECT_EQ(300000u, reader.ReadMessage().size());
                continue;
            }
            EXPECT_NE(std::string::npos, RefusalOf(reader).find("arrived too slowly"));
            EXPECT_EQ(0u, reader.ChargedBytes());
            ASSERT_TRUE(Finishes(waiter));
            EXPECT_EQ(MessageMemoryHolder::Outcome::Charged, waiter.get());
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
        const std::size_t largeCost = MessageMemoryBudget::CostOf(large.size(), MeasureXml(large));
        const std::size_t smallCost = MessageMemoryBudget::CostOf(small.size(), MeasureXml(small));
        ASSERT_GT(largeCost, 10 * MessageMemoryBudget::CostOf(large.size()));
        ASSERT_LE(small.size(), SmallMessageLimit);
        ASSERT_GT(smallCost, MessageMemoryBudget::CostOf(SmallMessageLimit));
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
            reader.SetMemoryBudget(&budget, "alice");
            EXPECT_EQ(large, reader.ReadMessage());
            EXPECT_EQ(largeCost, budget.Charged());
            reader.ReleaseMessage();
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
            reader.SetMemoryBudget(&budget, "alice");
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
        reader.SetMemoryBudget(&budget, "anna");
        reader.SetMethodLimits([](const std::string&) { return MessageLimit; });
        reader.SetMethodRefusal(refusal);
        // The method of a request the peer may make is told as it begins, before any charge.
        std::vector<std::string> named;
        reader.SetMethodNamed([&](const std::string& method) {
            named.push_back(method + " with " + std::to_string(budget.Charged()) + " charged");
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
        EXPECT_EQ(MessageMemoryBudget::CostOf(300000, MeasureXml(message)), budget.Charged());
        EXPECT_EQ(std::vector<std::string>{"downloadPart1 with 0 charged"}, named);
    }

    TEST(ControlChannelReaderTest, WhileAnotherWaitsAReaderKeepsOnlyASmallStepAheadOfWhatHasArrived)
    {
        using namespace std::chrono;
        MessageMemoryBudget budget(MessageMemoryBudget::CostOf(3000000));
        BudgetClock budgetClock(budget);
        const std::atomic<bool> notCancelled{false};
        MessageMemoryHolder bob(budget, "bob");
        const std::vector<std::string> records = RequestInRecords("upload", 700000);
        std::size_t next = 0;
        std::future<MessageMemoryHolder::Outcome> bobWaits;
        bool bobChargedWhileAliceRead = false;
        ControlChannelReader reader([&]() -> std::string {
            if (next == 10)
            {
                // Alice holds a MiB of her list's bytes ahead; Bob asks for more than is left.
                bobWaits = std::async(std::launch::async, [&] {
                    return bob.RaiseTo(MessageMemoryBudget::CostOf(2000000), budgetClock.Now() + WaitLimit,
                                       notCancelled);
                });
                const auto limit = steady_clock::now() + WaitLimit;
                while (budget.Waiting() == 0 && steady_clock::now() < limit)
                    std::this_thread::yield();
            }
            if (next == 12)
                bobChargedWhileAliceRead = bobWaits.wait_for(WaitLimit) == std::future_status::ready;
            return next < records.size() ? records[next++] : std::string();
        });
        reader.SetMemoryBudget(&budget, "alice");

        // Her next read gives back what she held ahead beyond a small step, and Bob is charged while
        // her list still arrives; both fit.
        EXPECT_EQ(Total(records), reader.ReadMessage().size());
        EXPECT_TRUE(bobChargedWhileAliceRead);
        ASSERT_TRUE(Finishes(bobWaits));
        EXPECT_EQ(MessageMemoryHolder::Outcome::Charged, bobWaits.get());
        EXPECT_LE(budget.PeakCharged(), budget.Capacity());
    }

    // A reader that waited for room to charge what had arrived takes its step ahead as soon as the room
    // is there, instead of waiting once more for every record that follows.
    TEST(ControlChannelReaderTest, ReaderThatWaitedForMemoryTakesItsStepAheadOnceThereIsRoom)
    {
        using namespace std::chrono;
        MessageMemoryBudget budget(MessageMemoryBudget::CostOf(1000000));
        BudgetClock budgetClock(budget);
        const std::atomic<bool> notCancelled{false};
        MessageMemoryHolder carol(budget, "carol");
        ASSERT_EQ(MessageMemoryHolder::Outcome::Charged,
                  carol.RaiseTo(budget.Capacity(), budgetClock.Now(), notCancelled));
        // Carol gives it all back once Alice's reader waits.
        auto carolReleases = std::async(std::launch::async, [&] {
            const auto limit = steady_clock::now() + WaitLimit;
            while (budget.Waiting() == 0 && steady_clock::now() < limit)
                std::this_thread::yield();
            carol.Release();
        });
        const std::vector<std::string> records = RequestInRecords("upload", 400000);
        std::size_t next = 0;
        std::size_t arrived = 0;
        std::optional<std::pair<std::size_t, std::size_t>> chargedAfterTheWait;
        ControlChannelReader reader([&]() -> std::string {
            if (!chargedAfterTheWait && reader.ChargedBytes() > 0)
                chargedAfterTheWait = std::make_pair(arrived, reader.ChargedBytes());
            if (next == records.size())
                return std::string();
            arrived += records[next].size();
            return records[next++];
        });
        reader.SetMemoryBudget(&budget, "alice");

        EXPECT_EQ(Total(records), reader.ReadMessage().size());
        ASSERT_TRUE(Finishes(carolReleases));
        ASSERT_TRUE(chargedAfterTheWait);
        EXPECT_GT(chargedAfterTheWait->second, MessageMemoryBudget::CostOf(chargedAfterTheWait->first));
        EXPECT_LE(budget.PeakCharged(), budget.Capacity());
    }

    TEST(ControlChannelReaderTest, ReaderThatWaitedForMemoryIsJudgedOnlyOverItsOwnArrival)
    {
        using namespace std::chrono;
        MessageMemoryBudget budget(MessageMemoryBudget::CostOf(1000000));
        // Neither Alice's wait nor Carol's nears its end, however slow the machine.
        BudgetClock budgetClock(budget);
        const std::atomic<bool> notCancelled{false};
        MessageMemoryHolder bob(budget, "bob");
        MessageMemoryHolder carol(budget, "carol");
        ASSERT_EQ(MessageMemoryHolder::Outcome::Charged,
                  bob.RaiseTo(MessageMemoryBudget::CostOf(950000), steady_clock::now(), notCancelled));

        // Alice's list arrives fast, a record a millisecond, but finds no room past its first 64 KiB;
        // the server keeps it waiting 30 s (on the reader's clock) before Bob gives his back.
        std::atomic<steady_clock::rep> ticks{0};
        const std::vector<std::string> records = RequestInRecords("upload", 300000);
        std::size_t next = 0;
        std::future<MessageMemoryHolder::Outcome> carolWaits;
        ControlChannelReader reader([&]() -> std::string {
            if (budget.ChargedTo("alice") > 0 && !carolWaits.valid())
            {
                // Once Alice holds memory, Carol waits for more than is left: Alice, within her share,
                // is judged while someone waits for what she holds.
                carolWaits = std::async(std::launch::async, [&] {
                    return carol.RaiseTo(MessageMemoryBudget::CostOf(950000), budgetClock.Now() + WaitLimit,
                                         notCancelled);
                });
                const auto limit = steady_clock::now() + WaitLimit;
                while (budget.Waiting() == 0 && steady_clock::now() < limit)
                    std::this_thread::yield();
            }
            ticks += duration_cast<steady_clock::duration>(milliseconds(1)).count();
            return next < records.size() ? records[next++] : std::string();
        });
        reader.SetClock([&ticks]() { return steady_clock::time_point(steady_clock::duration(ticks.load())); });
        reader.SetMemoryBudget(&budget, "alice");

        auto read = std::async(std::launch::async, [&] {
            try
            {
                return std::to_string(reader.ReadMessage().size());
            }
            catch (const std::exception& failure)
            {
                return std::string(failure.what());
            }
        });
        const auto limit = steady_clock::now() + WaitLimit;
        while (budget.Waiting() == 0 && steady_clock::now() < limit)
            std::this_thread::yield();
        ASSERT_EQ(1u, budget.Waiting());
        ticks += duration_cast<steady_clock::duration>(seconds(30)).count();
        bob.Release();

        // Over those 30 s less than 120 KB had arrived, far below the trickle pace; but that was the
        // server's wait, and the list is read whole.
        ASSERT_TRUE(Finishes(read));
        EXPECT_EQ(std::to_string(Total(records)), read.get());
        ASSERT_TRUE(carolWaits.valid());
        reader.ReleaseMessage();
        ASSERT_TRUE(Finishes(carolWaits));
        EXPECT_EQ(MessageMemoryHolder::Outcome::Charged, carolWaits.get());
    }
}

namespace
{
    using Vantorel::Core::Common::Rpc::MessageMemoryBudget;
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
            EXPECT_EQ(each.escapes, MessageMemoryBudget::EscapesIn(each.text));
            EXPECT_EQ(MessageMemoryBudget::CostOf(each.text.size()) -
                          3 * each.escapes * (MessageMemoryPerByte - MessageMemoryPerEscapedByte),
                      MessageMemoryBudget::CostOf(each.text.size(), shape, MessageMemoryBudget::EscapesIn(each.text)));
        }
        // More escapes than the bytes hold never make the charge wrap.
        EXPECT_EQ(3 * MessageMemoryPerEscapedByte, MessageMemoryBudget::CostOf(3, shape, 1000));
    }

    TEST(MessageMemoryBudgetTest, DefaultIsAQuarterOfTheUsableMemoryAndAtMostOneGibibyte)
    {
        const std::uint64_t GiB = std::uint64_t{1} << 30;
        EXPECT_EQ(GiB / 2, MessageMemoryBudget::DefaultCapacityFor(2 * GiB));
        EXPECT_EQ(GiB, MessageMemoryBudget::DefaultCapacityFor(4 * GiB));
        EXPECT_EQ(GiB, MessageMemoryBudget::DefaultCapacityFor(24 * GiB));
    }

    TEST(MessageMemoryBudgetTest, HoldersThatWouldAllWaitForEachOtherLetOneGoOn)
    {
        MessageMemoryBudget budget(1000);
        MessageMemoryHolder first(budget, "alice");
        MessageMemoryHolder second(budget, "alice");
        const std::atomic<bool> notCancelled{false};
        const auto now = std::chrono::steady_clock::now();
        ASSERT_EQ(MessageMemoryHolder::Outcome::Charged, first.RaiseTo(600, now, notCancelled));
        ASSERT_EQ(MessageMemoryHolder::Outcome::Charged, second.RaiseTo(300, now, notCancelled));

        // Each holder needs more than the other leaves: one of them is refused at once and gives back
        // what it held, and the other goes on.
        const auto grow = [&](MessageMemoryHolder& holder) {
            const bool charged =
                holder.RaiseTo(holder.Held() + 200, std::chrono::steady_clock::now() + ChannelTests::WaitLimit,
                               notCancelled) == MessageMemoryHolder::Outcome::Charged;
            if (!charged)
                holder.Release();
            return charged;
        };
        auto firstGrows = std::async(std::launch::async, grow, std::ref(first));
        auto secondGrows = std::async(std::launch::async, grow, std::ref(second));
        ASSERT_TRUE(ChannelTests::Finishes(firstGrows));
        ASSERT_TRUE(ChannelTests::Finishes(secondGrows));
        const bool firstCharged = firstGrows.get();
        const bool secondCharged = secondGrows.get();
        EXPECT_NE(firstCharged, secondCharged);
        EXPECT_EQ(firstCharged ? 800u : 500u, budget.Charged());
        EXPECT_LE(budget.PeakCharged(), 1000u);
    }

    TEST(MessageMemoryBudgetTest, AnAccountGrowsBeyondItsShareOnlyWhileNoOtherAccountWaits)
    {
        MessageMemoryBudget budget(1000);
        const std::atomic<bool> notCancelled{false};
        const auto now = std::chrono::steady_clock::now();
        MessageMemoryHolder alice(budget, "alice");
        MessageMemoryHolder alicesOther(budget, "ALICE");
        MessageMemoryHolder bob(budget, "bob");
        // Alone, one account may take it all, in as many sessions as it likes.
        ASSERT_EQ(MessageMemoryHolder::Outcome::Charged, alice.RaiseTo(300, now, notCancelled));
        ASSERT_EQ(MessageMemoryHolder::Outcome::Charged, alicesOther.RaiseTo(400, now, notCancelled));
        EXPECT_EQ(700u, budget.ChargedTo("Alice"));
        EXPECT_EQ(MessageMemoryHolder::Outcome::NeverFits, bob.RaiseTo(1001, now, notCancelled));

        // Bob waits for more than is left: Alice, beyond her half, may not grow meanwhile (she is
        // refused at once rather than waiting: all her holders would wait on Bob, who waits on her).
        auto bobWaits = std::async(std::launch::async, [&] {
            return bob.RaiseTo(450, std::chrono::steady_clock::now() + ChannelTests::WaitLimit, notCancelled);
        });
        const auto limit = std::chrono::steady_clock::now() + ChannelTests::WaitLimit;
        while (budget.Waiting() == 0 && std::chrono::steady_clock::now() < limit)
            std::this_thread::yield();
        ASSERT_EQ(1u, budget.Waiting());
        EXPECT_EQ(MessageMemoryHolder::Outcome::NoRoom, alice.RaiseTo(350, std::chrono::steady_clock::now(), notCancelled));
        EXPECT_EQ(700u, budget.Charged());

        // Once she gives some back, Bob is charged his share.
        alicesOther.Release();
        ASSERT_TRUE(ChannelTests::Finishes(bobWaits));
        EXPECT_EQ(MessageMemoryHolder::Outcome::Charged, bobWaits.get());
        EXPECT_EQ(750u, budget.Charged());
        EXPECT_EQ(450u, budget.ChargedTo("bob"));
        EXPECT_LE(budget.PeakCharged(), 1000u);
    }
}

namespace
{
    TEST(MessageMemoryBudgetTest, WhenAllHoldersWaitTheFirstWaiterGoesOnAndOneBeyondItsShareGivesWay)
    {
        using Vantorel::Core::Common::Rpc::MessageMemoryBudget;
        using Vantorel::Core::Common::Rpc::MessageMemoryHolder;
        // Alice holds 800 of 1000, Bob 100. One of them waits for more than is left; then the other
        // does too, and every holder waits. The first waiter is served in its turn, even beyond its
        // share; otherwise Alice, beyond her half, gives way to Bob, within his.
        for (const bool aliceFirst : {true, false})
        {
            SCOPED_TRACE(aliceFirst ? "Alice waits first" : "Bob waits first");
            MessageMemoryBudget budget(1000);
            const std::atomic<bool> notCancelled{false};
            const auto now = std::chrono::steady_clock::now();
            MessageMemoryHolder alice(budget, "alice");
            MessageMemoryHolder bob(budget, "bob");
            ASSERT_EQ(MessageMemoryHolder::Outcome::Charged, alice.RaiseTo(800, now, notCancelled));
            ASSERT_EQ(MessageMemoryHolder::Outcome::Charged, bob.RaiseTo(100, now, notCancelled));
            const auto grow = [&](MessageMemoryHolder& holder, std::size_t cost) {
                const auto outcome =
                    holder.RaiseTo(cost, std::chrono::steady_clock::now() + ChannelTests::WaitLimit, notCancelled);
                if (outcome != MessageMemoryHolder::Outcome::Charged)
                    holder.Release();
                return outcome;
            };
            MessageMemoryHolder& first = aliceFirst ? alice : bob;
            MessageMemoryHolder& second = aliceFirst ? bob : alice;
            auto firstGrows = std::async(std::launch::async, grow, std::ref(first), aliceFirst ? 950 : 300);
            const auto limit = std::chrono::steady_clock::now() + ChannelTests::WaitLimit;
            while (budget.Waiting() == 0 && std::chrono::steady_clock::now() < limit)
                std::this_thread::yield();
            ASSERT_EQ(1u, budget.Waiting());
            EXPECT_EQ(MessageMemoryHolder::Outcome::GaveWay, grow(second, aliceFirst ? 300 : 950));
            ASSERT_TRUE(ChannelTests::Finishes(firstGrows));
            EXPECT_EQ(MessageMemoryHolder::Outcome::Charged, firstGrows.get());
            EXPECT_EQ(aliceFirst ? 950u : 300u, budget.Charged());
        }
    }

    TEST(MessageMemoryBudgetTest, RequestThatFitsTheBudgetAloneIsServedBeforeLaterSmallerOnesWhileManyAccountsAreBusy)
    {
        using Vantorel::Core::Common::Rpc::MessageMemoryBudget;
        using Vantorel::Core::Common::Rpc::MessageMemoryHolder;
        MessageMemoryBudget budget(1000);
        const std::atomic<bool> notCancelled{false};
        const auto now = std::chrono::steady_clock::now();
        // Four accounts hold 200 each; Erin's job needs 600, far beyond her share of a seventh.
        std::vector<std::unique_ptr<MessageMemoryHolder>> busy;
        for (const char* name : {"anna", "ben", "cleo", "dan"})
        {
            busy.push_back(std::make_unique<MessageMemoryHolder>(budget, name));
            ASSERT_EQ(MessageMemoryHolder::Outcome::Charged, busy.back()->RaiseTo(200, now, notCancelled));
        }
        const auto waitFor = [&](MessageMemoryHolder& holder, std::size_t cost) {
            return std::async(std::launch::async, [&holder, cost, &notCancelled] {
                return holder.RaiseTo(cost, std::chrono::steady_clock::now() + ChannelTests::WaitLimit, notCancelled);
            });
        };
        MessageMemoryHolder erin(budget, "erin");
        MessageMemoryHolder frank(budget, "frank");
        MessageMemoryHolder gina(budget, "gina");
        auto erinWaits = waitFor(erin, 600);
        ASSERT_EQ(1u, WaitForWaiters(budget, 1));
        // Smaller requests come later; each would fit in what is free, but not with Erin's after it.
        auto frankWaits = waitFor(frank, 150);
        auto ginaWaits = waitFor(gina, 150);
        ASSERT_EQ(3u, WaitForWaiters(budget, 3));

        busy[0]->Release();
        busy[1]->Release();
        ASSERT_TRUE(ChannelTests::Finishes(erinWaits));
        EXPECT_EQ(MessageMemoryHolder::Outcome::Charged, erinWaits.get());
        EXPECT_EQ(600u, budget.ChargedTo("erin"));
        EXPECT_EQ(2u, budget.Waiting());

        busy[2]->Release();
        busy[3]->Release();
        ASSERT_TRUE(ChannelTests::Finishes(frankWaits));
        ASSERT_TRUE(ChannelTests::Finishes(ginaWaits));
        EXPECT_EQ(MessageMemoryHolder::Outcome::Charged, frankWaits.get());
        EXPECT_EQ(MessageMemoryHolder::Outcome::Charged, ginaWaits.get());
        EXPECT_EQ(900u, budget.Charged());
        EXPECT_LE(budget.PeakCharged(), 1000u);
    }

    TEST(MessageMemoryBudgetTest, WaitersAreServedInTheOrderTheyCame)
    {
        using Vantorel::Core::Common::Rpc::MessageMemoryBudget;
        using Vantorel::Core::Common::Rpc::MessageMemoryHolder;
        MessageMemoryBudget budget(1000);
        const std::atomic<bool> notCancelled{false};
        MessageMemoryHolder alice(budget, "alice");
        ASSERT_EQ(MessageMemoryHolder::Outcome::Charged,
                  alice.RaiseTo(1000, std::chrono::steady_clock::now(), notCancelled));
        // Bob, Carol and Dave wait in that order; Carol's and Dave's would fit before Bob's does.
        MessageMemoryHolder bob(budget, "bob");
        MessageMemoryHolder carol(budget, "carol");
        MessageMemoryHolder dave(budget, "dave");
        std::vector<std::future<MessageMemoryHolder::Outcome>> waits;
        std::size_t count = 0;
        for (const auto& [holder, cost] : {std::pair<MessageMemoryHolder*, std::size_t>{&bob, 600},
                                           std::pair<MessageMemoryHolder*, std::size_t>{&carol, 500},
                                           std::pair<MessageMemoryHolder*, std::size_t>{&dave, 300}})
        {
            waits.push_back(std::async(std::launch::async, [holder = holder, cost = cost, &notCancelled] {
                return holder->RaiseTo(cost, std::chrono::steady_clock::now() + ChannelTests::WaitLimit,
                                       notCancelled);
            }));
            ++count;
            ASSERT_EQ(count, WaitForWaiters(budget, count));
        }

        // Half of it comes back: enough for Carol or Dave, not for Bob, so nobody is served; then all.
        alice.LowerTo(500);
        alice.Release();
        ASSERT_TRUE(ChannelTests::Finishes(waits[0]));
        EXPECT_EQ(MessageMemoryHolder::Outcome::Charged, waits[0].get());
        EXPECT_EQ(600u, budget.Charged());
        // Dave's would fit beside Bob's, but not with Carol's, who came first.
        EXPECT_EQ(2u, budget.Waiting());
        EXPECT_EQ(0u, budget.ChargedTo("dave"));

        bob.Release();
        ASSERT_TRUE(ChannelTests::Finishes(waits[1]));
        ASSERT_TRUE(ChannelTests::Finishes(waits[2]));
        EXPECT_EQ(MessageMemoryHolder::Outcome::Charged, waits[1].get());
        EXPECT_EQ(MessageMemoryHolder::Outcome::Charged, waits[2].get());
        EXPECT_EQ(800u, budget.Charged());
        EXPECT_LE(budget.PeakCharged(), 1000u);
    }

    // A reader looks for room to charge ahead of its bytes before it waits for what it needs: the look
    // that finds none neither waits nor gives its charge up, even where every other holder waits.
    TEST(MessageMemoryBudgetTest, ALookForRoomAheadNeverWaitsNorGivesWay)
    {
        using Vantorel::Core::Common::Rpc::MessageMemoryBudget;
        using Vantorel::Core::Common::Rpc::MessageMemoryHolder;
        MessageMemoryBudget budget(1000);
        const std::atomic<bool> notCancelled{false};
        MessageMemoryHolder alice(budget, "alice");
        MessageMemoryHolder bob(budget, "bob");
        ASSERT_TRUE(alice.TryRaiseTo(600));
        ASSERT_TRUE(bob.TryRaiseTo(400));
        auto bobWaits = std::async(std::launch::async, [&] {
            return bob.RaiseTo(600, std::chrono::steady_clock::now() + ChannelTests::WaitLimit, notCancelled);
        });
        const auto limit = std::chrono::steady_clock::now() + ChannelTests::WaitLimit;
        while (budget.Waiting() == 0 && std::chrono::steady_clock::now() < limit)
            std::this_thread::yield();
        ASSERT_EQ(1u, budget.Waiting());

        // Alice, beyond her half, finds no room ahead; a wait would make her give way to Bob.
        EXPECT_FALSE(alice.TryRaiseTo(700));
        EXPECT_EQ(600u, alice.Held());
        EXPECT_EQ(1u, budget.Waiting());
        EXPECT_EQ(1000u, budget.Charged());

        alice.Release();
        ASSERT_TRUE(ChannelTests::Finishes(bobWaits));
        EXPECT_EQ(MessageMemoryHolder::Outcome::Charged, bobWaits.get());
        EXPECT_TRUE(alice.TryRaiseTo(400));
        EXPECT_FALSE(alice.TryRaiseTo(401));
    }

    // An account with one message in line waits behind one message of a busy account, not behind
    // all of its messages that came first; each account's own are served in the order they came.
    TEST(MessageMemoryBudgetTest, TurnsGoRoundTheAccounts)
    {
        using Vantorel::Core::Common::Rpc::MessageMemoryBudget;
        using Vantorel::Core::Common::Rpc::MessageMemoryHolder;
        MessageMemoryBudget budget(1000);
        const std::atomic<bool> notCancelled{false};
        MessageMemoryHolder carol(budget, "carol");
        ASSERT_EQ(MessageMemoryHolder::Outcome::Charged,
                  carol.RaiseTo(1000, std::chrono::steady_clock::now(), notCancelled));
        // Three of Alice's messages wait, then one of Bob's; two of them fit at once.
        std::vector<std::unique_ptr<MessageMemoryHolder>> holders;
        std::vector<std::future<MessageMemoryHolder::Outcome>> waits;
        for (const char* account : {"alice", "alice", "alice", "bob"})
        {
            holders.push_back(std::make_unique<MessageMemoryHolder>(budget, account));
            waits.push_back(std::async(std::launch::async, [holder = holders.back().get(), &notCancelled] {
                return holder->RaiseTo(400, std::chrono::steady_clock::now() + ChannelTests::WaitLimit, notCancelled);
            }));
            ASSERT_EQ(waits.size(), WaitForWaiters(budget, waits.size()));
        }

        carol.Release();
        ASSERT_TRUE(ChannelTests::Finishes(waits[0]));
        ASSERT_TRUE(ChannelTests::Finishes(waits[3]));
        EXPECT_EQ(MessageMemoryHolder::Outcome::Charged, waits[0].get());
        EXPECT_EQ(MessageMemoryHolder::Outcome::Charged, waits[3].get());
        EXPECT_EQ(400u, budget.ChargedTo("alice"));
        EXPECT_EQ(400u, budget.ChargedTo("bob"));
        EXPECT_EQ(2u, budget.Waiting());

        holders[3]->Release();
        ASSERT_TRUE(ChannelTests::Finishes(waits[1]));
        EXPECT_EQ(MessageMemoryHolder::Outcome::Charged, waits[1].get());
        EXPECT_EQ(1u, budget.Waiting());
        holders[0]->Release();
        ASSERT_TRUE(ChannelTests::Finishes(waits[2]));
        EXPECT_EQ(MessageMemoryHolder::Outcome::Charged, waits[2].get());
        EXPECT_LE(budget.PeakCharged(), 1000u);
    }

    // When every holder waits and none is beyond its share, the one served last gives way: a holder
    // that waited before, and keeps its earlier turn, waits on rather than being refused for closing
    // the circle.
    TEST(MessageMemoryBudgetTest, WhenAllHoldersWithinTheirSharesWaitTheOneServedLastGivesWay)
    {
        using Vantorel::Core::Common::Rpc::MessageMemoryBudget;
        using Vantorel::Core::Common::Rpc::MessageMemoryHolder;
        using Outcome = MessageMemoryHolder::Outcome;
        MessageMemoryBudget budget(900);
        const std::atomic<bool> notCancelled{false};
        const auto later = [] { return std::chrono::steady_clock::now() + ChannelTests::WaitLimit; };
        MessageMemoryHolder anna(budget, "anna");
        MessageMemoryHolder ben(budget, "ben");
        MessageMemoryHolder cleo(budget, "cleo");
        {
            // Anna, then Ben, take turns waiting for room a fourth account holds, and keep them.
            MessageMemoryHolder dan(budget, "dan");
            ASSERT_EQ(Outcome::Charged, dan.RaiseTo(900, later(), notCancelled));
            auto annaWaits = std::async(std::launch::async, [&] { return anna.RaiseTo(100, later(), notCancelled); });
            ASSERT_EQ(1u, WaitForWaiters(budget, 1));
            auto benWaits = std::async(std::launch::async, [&] { return ben.RaiseTo(100, later(), notCancelled); });
            ASSERT_EQ(2u, WaitForWaiters(budget, 2));
            dan.Release();
            ASSERT_TRUE(ChannelTests::Finishes(annaWaits));
            ASSERT_TRUE(ChannelTests::Finishes(benWaits));
            ASSERT_EQ(Outcome::Charged, annaWaits.get());
            ASSERT_EQ(Outcome::Charged, benWaits.get());
        }
        // Each holds its share of 300; the budget is full.
        ASSERT_EQ(Outcome::Charged, cleo.RaiseTo(300, later(), notCancelled));
        ASSERT_TRUE(anna.TryRaiseTo(300));
        ASSERT_TRUE(ben.TryRaiseTo(300));
        ASSERT_EQ(900u, budget.Charged());

        const auto grow = [&](MessageMemoryHolder& holder) {
            return std::async(std::launch::async, [&holder, &notCancelled, later] {
                const Outcome outcome = holder.RaiseTo(400, later(), notCancelled);
                if (outcome != Outcome::Charged)
                    holder.Release();
                return outcome;
            });
        };
        // Anna waits first, then Cleo with a new turn; Ben, whose turn came between, closes the circle.
        auto annaGrows = grow(anna);
        ASSERT_EQ(1u, WaitForWaiters(budget, 1));
        auto cleoGrows = grow(cleo);
        ASSERT_EQ(2u, WaitForWaiters(budget, 2));
        auto benGrows = grow(ben);
        ASSERT_TRUE(ChannelTests::Finishes(cleoGrows));
        EXPECT_EQ(Outcome::GaveWay, cleoGrows.get());
        ASSERT_TRUE(ChannelTests::Finishes(annaGrows));
        ASSERT_TRUE(ChannelTests::Finishes(benGrows));
        EXPECT_EQ(Outcome::Charged, annaGrows.get());
        EXPECT_EQ(Outcome::Charged, benGrows.get());
        EXPECT_EQ(800u, budget.Charged());
        EXPECT_LE(budget.PeakCharged(), 900u);
    }

    // An account's later messages give way before another account's only one, beyond its share or not:
    // a newcomer that closes the circle, and has not waited yet, is not the one refused for it.
    TEST(MessageMemoryBudgetTest, WhenACircleClosesAnAccountsLaterMessageGivesWayBeforeANewcomersOnlyOne)
    {
        using Vantorel::Core::Common::Rpc::MessageMemoryBudget;
        using Vantorel::Core::Common::Rpc::MessageMemoryHolder;
        using Outcome = MessageMemoryHolder::Outcome;
        struct Case
        {
            const char* name;
            std::size_t cleoHolds;
        };
        // Shares are a third of the budget: Cleo within hers, then beyond it.
        for (const Case& test : {Case{"within its share", 50}, Case{"beyond its share", 400}})
        {
            SCOPED_TRACE(test.name);
            // Every message holds its charge, 50 are free.
            MessageMemoryBudget budget(750 + test.cleoHolds);
            const std::atomic<bool> notCancelled{false};
            const auto later = [] { return std::chrono::steady_clock::now() + ChannelTests::WaitLimit; };
            MessageMemoryHolder annasFirst(budget, "anna");
            MessageMemoryHolder annasSecond(budget, "anna");
            MessageMemoryHolder ben(budget, "ben");
            MessageMemoryHolder cleo(budget, "cleo");
            ASSERT_EQ(Outcome::Charged, annasFirst.RaiseTo(300, later(), notCancelled));
            ASSERT_EQ(Outcome::Charged, annasSecond.RaiseTo(300, later(), notCancelled));
            ASSERT_EQ(Outcome::Charged, ben.RaiseTo(100, later(), notCancelled));
            ASSERT_EQ(Outcome::Charged, cleo.RaiseTo(test.cleoHolds, later(), notCancelled));
            const auto grow = [&](MessageMemoryHolder& holder, std::size_t cost) {
                return std::async(std::launch::async, [&holder, cost, &notCancelled, later] {
                    const Outcome outcome = holder.RaiseTo(cost, later(), notCancelled);
                    if (outcome != Outcome::Charged)
                        holder.Release();
                    return outcome;
                });
            };
            // Anna's first message waits first, for more than is free; then her second (a turn of the
            // second rank) and Ben's. Cleo, who has not waited yet, closes the circle.
            auto annasFirstGrows = grow(annasFirst, 600);
            ASSERT_EQ(1u, WaitForWaiters(budget, 1));
            auto annasSecondGrows = grow(annasSecond, 400);
            ASSERT_EQ(2u, WaitForWaiters(budget, 2));
            auto benGrows = grow(ben, 200);
            ASSERT_EQ(3u, WaitForWaiters(budget, 3));
            auto cleoGrows = grow(cleo, test.cleoHolds + 100);

            ASSERT_TRUE(ChannelTests::Finishes(annasSecondGrows));
            EXPECT_EQ(Outcome::GaveWay, annasSecondGrows.get());
            // What it gave up is enough for the first waiter.
            ASSERT_TRUE(ChannelTests::Finishes(annasFirstGrows));
            EXPECT_EQ(Outcome::Charged, annasFirstGrows.get());
            annasFirst.Release();
            ASSERT_TRUE(ChannelTests::Finishes(benGrows));
            ASSERT_TRUE(ChannelTests::Finishes(cleoGrows));
            EXPECT_EQ(Outcome::Charged, benGrows.get());
            EXPECT_EQ(Outcome::Charged, cleoGrows.get());
            EXPECT_LE(budget.PeakCharged(), budget.Capacity());
        }
    }

    // A holder that gave way keeps its turn: once it has given its charge back and waits again, it is
    // served before a reader that began to wait after its first wait, though before its second.
    TEST(MessageMemoryBudgetTest, AHolderThatGaveWayAndWaitsAgainKeepsItsPlaceInLine)
    {
        using Vantorel::Core::Common::Rpc::MessageMemoryBudget;
        using Vantorel::Core::Common::Rpc::MessageMemoryHolder;
        using Outcome = MessageMemoryHolder::Outcome;
        MessageMemoryBudget budget(1000);
        const std::atomic<bool> notCancelled{false};
        const auto later = [] { return std::chrono::steady_clock::now() + ChannelTests::WaitLimit; };
        const auto waitFor = [&](MessageMemoryHolder& holder, std::size_t cost) {
            return std::async(std::launch::async,
                              [&holder, cost, &notCancelled, later] { return holder.RaiseTo(cost, later(), notCancelled); });
        };
        MessageMemoryHolder anna(budget, "anna");
        MessageMemoryHolder dan(budget, "dan");
        MessageMemoryHolder ben(budget, "ben");
        MessageMemoryHolder cleo(budget, "cleo");
        {
            // Anna, Dan and Ben take their turns in that order, waiting for room another account holds.
            MessageMemoryHolder full(budget, "full");
            ASSERT_EQ(Outcome::Charged, full.RaiseTo(1000, later(), notCancelled));
            auto annaWaits = waitFor(anna, 300);
            ASSERT_EQ(1u, WaitForWaiters(budget, 1));
            auto danWaits = waitFor(dan, 400);
            ASSERT_EQ(2u, WaitForWaiters(budget, 2));
            auto benWaits = waitFor(ben, 300);
            ASSERT_EQ(3u, WaitForWaiters(budget, 3));
            full.Release();
            for (auto* waits : {&annaWaits, &danWaits, &benWaits})
            {
                ASSERT_TRUE(ChannelTests::Finishes(*waits));
                ASSERT_EQ(Outcome::Charged, waits->get());
            }
        }
        ASSERT_EQ(1000u, budget.Charged());
        // Cleo waits from now on. Anna, then Ben, wait for more; Dan closes the circle and Ben, served
        // last of them, gives way. He gives his charge back, keeping his turn, and waits for it again.
        auto cleoWaits = waitFor(cleo, 200);
        ASSERT_EQ(1u, WaitForWaiters(budget, 1));
        auto annaGrows = waitFor(anna, 500);
        ASSERT_EQ(2u, WaitForWaiters(budget, 2));
        auto benGrowsAgain = std::async(std::launch::async, [&] {
            const Outcome first = ben.RaiseTo(500, later(), notCancelled);
            if (first != Outcome::GaveWay)
                return first;
            ben.LowerKeepingTurn(0);
            return ben.RaiseTo(300, later(), notCancelled);
        });
        ASSERT_EQ(3u, WaitForWaiters(budget, 3));
        auto danGrows = waitFor(dan, 600);
        // What Ben gave back is enough for Anna, the first.
        ASSERT_TRUE(ChannelTests::Finishes(annaGrows));
        EXPECT_EQ(Outcome::Charged, annaGrows.get());
        ASSERT_EQ(3u, WaitForWaiters(budget, 3));

        // Room for Dan and Ben, not for Cleo after them: Ben's turn came before hers.
        anna.Release();
        ASSERT_TRUE(ChannelTests::Finishes(danGrows));
        ASSERT_TRUE(ChannelTests::Finishes(benGrowsAgain));
        EXPECT_EQ(Outcome::Charged, danGrows.get());
        EXPECT_EQ(Outcome::Charged, benGrowsAgain.get());
        EXPECT_EQ(1u, budget.Waiting());
        EXPECT_EQ(900u, budget.Charged());
        dan.Release();
        ASSERT_TRUE(ChannelTests::Finishes(cleoWaits));
        EXPECT_EQ(Outcome::Charged, cleoWaits.get());
        EXPECT_LE(budget.PeakCharged(), 1000u);
    }

    // Room that comes free and fits the first waiter is the first waiter's: a holder growing within its
    // share, or looking for room ahead, takes only what is left beyond it.
    TEST(MessageMemoryBudgetTest, AHolderWithinItsShareDoesNotTakeTheRoomTheFirstWaiterFitsIn)
    {
        using Vantorel::Core::Common::Rpc::MessageMemoryBudget;
        using Vantorel::Core::Common::Rpc::MessageMemoryHolder;
        using Outcome = MessageMemoryHolder::Outcome;
        MessageMemoryBudget budget(1000);
        const std::atomic<bool> notCancelled{false};
        const auto later = [] { return std::chrono::steady_clock::now() + ChannelTests::WaitLimit; };
        MessageMemoryHolder alice(budget, "alice");
        MessageMemoryHolder bob(budget, "bob");
        MessageMemoryHolder carol(budget, "carol");
        ASSERT_EQ(Outcome::Charged, alice.RaiseTo(200, later(), notCancelled));
        ASSERT_EQ(Outcome::Charged, bob.RaiseTo(100, later(), notCancelled));
        ASSERT_EQ(Outcome::Charged, carol.RaiseTo(700, later(), notCancelled));
        auto bobWaits = std::async(std::launch::async, [&] { return bob.RaiseTo(400, later(), notCancelled); });
        const auto limit = later();
        while (budget.Waiting() == 0 && std::chrono::steady_clock::now() < limit)
            std::this_thread::yield();
        ASSERT_EQ(1u, budget.Waiting());

        // While Bob needs more than is free, Alice grows within her share of a third.
        carol.LowerTo(600);
        EXPECT_TRUE(alice.TryRaiseTo(250));
        // Then exactly what Bob needs comes free: whether or not he has taken it yet, it is not Alice's.
        carol.LowerTo(350);
        EXPECT_FALSE(alice.TryRaiseTo(300));
        ASSERT_TRUE(ChannelTests::Finishes(bobWaits));
        EXPECT_EQ(Outcome::Charged, bobWaits.get());
        EXPECT_EQ(250u, alice.Held());
        EXPECT_EQ(1000u, budget.Charged());
        EXPECT_LE(budget.PeakCharged(), 1000u);
    }
}

namespace
{
    // Three accounts hold just under their shares and trickle on; a fourth's request fits the budget
    // alone but not in what is free. Once its wait nears its end, those that at their pace would not
    // end before it give way at their next read, the slowest (then largest) first, and only as many
    // as it needs; one that will have ended keeps its memory.
    TEST(MessageMemoryBudgetTest, SlowHoldersWithinTheirSharesGiveWayToTheFirstWaiterThatDoesNotFitOtherwise)
    {
        using namespace std::chrono;
        using Vantorel::Core::Common::Rpc::MessageMemoryBudget;
        using Vantorel::Core::Common::Rpc::MemoryWaitLimit;
        using Vantorel::Core::Common::Rpc::MessageMemoryHolder;
        const char* const names[] = {"anna", "ben", "cleo"};
        const struct
        {
            const char* name;
            std::size_t held[3];
            seconds endsWithin[3];
            std::size_t needed;
            bool givesWay[3];
        } cases[] = {
            {"one frees enough: the slowest", {240, 240, 240}, {seconds(1000), seconds(5000), seconds(2000)}, 500,
             {false, true, false}},
            {"two are needed: the two slowest", {240, 240, 240}, {seconds(1000), seconds(5000), seconds(2000)}, 700,
             {false, true, true}},
            {"one ends in time; of two as slow, the largest", {240, 200, 240}, {seconds(10), seconds(5000), seconds(5000)},
             500, {false, false, true}},
            {"all end in time", {240, 240, 240}, {seconds(10), seconds(12), seconds(5)}, 500, {false, false, false}},
        };
        for (const auto& test : cases)
        {
            SCOPED_TRACE(test.name);
            MessageMemoryBudget budget(1000);
            BudgetClock clock(budget);
            const std::atomic<bool> notCancelled{false};
            std::vector<std::unique_ptr<MessageMemoryHolder>> holders;
            for (std::size_t index = 0; index < 3; ++index)
            {
                holders.push_back(std::make_unique<MessageMemoryHolder>(budget, names[index]));
                ASSERT_EQ(MessageMemoryHolder::Outcome::Charged,
                          holders[index]->RaiseTo(test.held[index], clock.Now(), notCancelled));
                // Each is read, and tells its pace, before anyone waits.
                EXPECT_FALSE(holders[index]->GivesWayToOthers(test.endsWithin[index]));
            }
            MessageMemoryHolder dave(budget, "dave");
            auto daveWaits = std::async(std::launch::async, [&] {
                return dave.RaiseTo(test.needed, clock.Now() + MemoryWaitLimit, notCancelled);
            });
            const auto limit = steady_clock::now() + WaitLimit;
            while (budget.Waiting() == 0 && steady_clock::now() < limit)
                std::this_thread::yield();
            ASSERT_EQ(1u, budget.Waiting());

            // While Dave has time, nobody gives way.
            for (std::size_t index = 0; index < 3; ++index)
                EXPECT_FALSE(holders[index]->GivesWayToOthers(test.endsWithin[index])) << names[index];

            // Within GiveWayBeforeDeadline of his deadline: at each one's next read, in any order.
            clock.Advance(MemoryWaitLimit - MessageMemoryBudget::GiveWayBeforeDeadline + seconds(1));
            for (std::size_t index = 0; index < 3; ++index)
            {
                const bool givesWay = holders[index]->GivesWayToOthers(test.endsWithin[index]);
                EXPECT_EQ(test.givesWay[index], givesWay) << names[index];
                if (givesWay)
                    holders[index]->Release();
            }
            if (std::none_of(std::begin(test.givesWay), std::end(test.givesWay), [](bool each) { return each; }))
            {
                // Those that end in time keep their memory until their requests are answered.
                EXPECT_EQ(1u, budget.Waiting());
                for (auto& holder : holders)
                    holder->Release();
            }
            ASSERT_TRUE(Finishes(daveWaits));
            EXPECT_EQ(MessageMemoryHolder::Outcome::Charged, daveWaits.get());
            for (std::size_t index = 0; index < 3; ++index)
            {
                if (!test.givesWay[index] && holders[index]->Held() > 0)
                {
                    EXPECT_EQ(test.held[index], budget.ChargedTo(names[index])) << names[index];
                }
            }
            EXPECT_LE(budget.PeakCharged(), 1000u);
        }
    }
}

namespace
{
    TEST(ControlChannelReaderTest, MessageOverASlowHonestLinkKeepsItsMemoryWhileOthersWait)
    {
        using namespace std::chrono;
        using Vantorel::Core::Common::Rpc::MessageMemoryBudget;
        using Vantorel::Core::Common::Rpc::MessageMemoryHolder;
        MessageMemoryBudget budget(MessageMemoryBudget::CostOf(1300000));
        // Bob's wait never nears its end here: Alice is judged by her pace alone.
        BudgetClock budgetClock(budget);
        const std::atomic<bool> notCancelled{false};
        MessageMemoryHolder carol(budget, "carol");
        ASSERT_EQ(MessageMemoryHolder::Outcome::Charged,
                  carol.RaiseTo(MessageMemoryBudget::CostOf(400000), steady_clock::now(), notCancelled));
        // Once Alice's list holds memory, Bob waits all along for more than is left.
        MessageMemoryHolder bob(budget, "bob");
        std::future<MessageMemoryHolder::Outcome> bobWaits;

        // Alice's list, within her share, arrives at 256 kbit/s: it takes ten seconds and more, and is
        // read whole.
        steady_clock::time_point now{};
        PacedRequest request(400000, 256000, now);
        ControlChannelReader reader([&]() {
            if (budget.ChargedTo("alice") > 0 && !bobWaits.valid())
            {
                bobWaits = std::async(std::launch::async, [&] {
                    return bob.RaiseTo(MessageMemoryBudget::CostOf(1000000),
                                       budgetClock.Now() + ChannelTests::WaitLimit, notCancelled);
                });
                const auto limit = steady_clock::now() + ChannelTests::WaitLimit;
                while (budget.Waiting() == 0 && steady_clock::now() < limit)
                    std::this_thread::yield();
            }
            return request();
        });
        reader.SetClock([&now]() { return now; });
        reader.SetMemoryBudget(&budget, "alice");
        EXPECT_EQ(request.Size(), reader.ReadMessage().size());
        EXPECT_GT(now - steady_clock::time_point{}, Vantorel::Core::Common::Rpc::TrickleWindow);
        EXPECT_EQ(1u, budget.Waiting());

        reader.ReleaseMessage();
        carol.Release();
        ASSERT_TRUE(bobWaits.valid());
        ASSERT_TRUE(Finishes(bobWaits));
        EXPECT_EQ(MessageMemoryHolder::Outcome::Charged, bobWaits.get());
    }
}

namespace
{
    using namespace ChannelTests;
    using Vantorel::Core::Common::Rpc::ControlChannelReader;
    using Vantorel::Core::Common::Rpc::MessageMemoryBudget;
    using Vantorel::Core::Common::Rpc::MessageMemoryHolder;

    // A stream read in slices: hands out its pieces, then nothing at every read (a slice without a
    // byte) until more is pushed. The clock advances by a slice at each empty read while clockRuns
    // says so; otherwise the read takes a millisecond of real time.
    class SlicedChunks
    {
    public:
        // Each piece takes pieceTime of the clock to arrive.
        SlicedChunks(std::vector<std::string> pieces, std::chrono::steady_clock::time_point& now,
                     std::function<bool()> clockRuns,
                     std::chrono::steady_clock::duration pieceTime = std::chrono::steady_clock::duration::zero())
            : pieces_(std::move(pieces)), now_(now), clockRuns_(std::move(clockRuns)), pieceTime_(pieceTime)
        {
        }

        std::optional<std::string> operator()()
        {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (next_ < pieces_.size())
                {
                    now_ += pieceTime_;
                    return pieces_[next_++];
                }
            }
            if (clockRuns_())
                now_ += std::chrono::seconds(1);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return std::nullopt;
        }

        void Push(std::string piece)
        {
            std::lock_guard<std::mutex> lock(mutex_);
            pieces_.push_back(std::move(piece));
        }

    private:
        std::mutex mutex_;
        std::vector<std::string> pieces_;
        std::size_t next_ = 0;
        std::chrono::steady_clock::time_point& now_;
        std::function<bool()> clockRuns_;
        const std::chrono::steady_clock::duration pieceTime_;
    };

    // The refusal's reason or the failure's text.
    std::string OutcomeOf(ControlChannelReader& reader)
    {
        try
        {
            reader.ReadMessage();
        }
        catch (const std::exception& failure)
        {
            return failure.what();
        }
        return "read";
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

    TEST(ControlChannelReaderTest, StoppedMessageGivesItsMemoryUpBetweenSlicesAndAnotherAccountsIsRead)
    {
        using namespace std::chrono;
        for (const bool restArrives : {true, false})
        {
            SCOPED_TRACE(restArrives ? "its rest arrives later" : "nothing more arrives");
            MessageMemoryBudget budget(MessageMemoryBudget::CostOf(400000));
            // Bob's wait never nears its end: Alice gives way for her silence alone.
            BudgetClock budgetClock(budget);
            // Alice sends all but the end of her request at once, then nothing: she holds the whole
            // budget. Her time passes while someone waits for the memory she holds, and once she is left to
            // stall.
            const std::vector<std::string> records = RequestInRecords("upload", 300000);
            steady_clock::time_point aliceNow{};
            std::atomic<bool> allButTheEndRead{false};
            std::atomic<bool> leftToStall{false};
            SlicedChunks aliceChunks(std::vector<std::string>(records.begin(), records.end() - 1), aliceNow, [&] {
                allButTheEndRead = true;
                return (budget.Waiting() > 0 && budget.ChargedTo("alice") > 0) || leftToStall;
            });
            ControlChannelReader alice([&]() { return aliceChunks(); });
            alice.SetClock([&aliceNow]() { return aliceNow; });
            alice.SetMemoryBudget(&budget, "alice");
            auto aliceReads = std::async(std::launch::async, [&] { return OutcomeOf(alice); });
            const auto limit = steady_clock::now() + WaitLimit;
            while (!allButTheEndRead && steady_clock::now() < limit)
                std::this_thread::yield();
            ASSERT_TRUE(allButTheEndRead);
            ASSERT_GE(budget.ChargedTo("alice"), MessageMemoryBudget::CostOf(250000));

            // Bob's request needs more than is left; he waits, and Alice, silent, gives way between
            // two slices without another byte of hers.
            const std::vector<std::string> bobsRecords = RequestInRecords("upload", 200000);
            ControlChannelReader bob{ScriptedChunks(bobsRecords)};
            bob.SetMemoryBudget(&budget, "bob");
            auto bobReads = std::async(std::launch::async, [&] { return bob.ReadMessage(); });
            ASSERT_TRUE(Finishes(bobReads));
            EXPECT_EQ(Total(bobsRecords), bobReads.get().size());
            EXPECT_EQ(0u, budget.ChargedTo("alice"));
            EXPECT_GE(budget.ChargedTo("bob"), MessageMemoryBudget::CostOf(200000));
            EXPECT_LE(budget.PeakCharged(), budget.Capacity());
            // Within a window of silence of hers, not at her next byte.
            EXPECT_LE(aliceNow - steady_clock::time_point{}, seconds(12));

            // Alice's session is told why once her request ends, or ends a minute after her last byte.
            if (restArrives)
                aliceChunks.Push(records.back());
            else
                leftToStall = true;
            ASSERT_TRUE(Finishes(aliceReads));
            const std::string outcome = aliceReads.get();
            if (restArrives)
                EXPECT_NE(std::string::npos, outcome.find("arrived too slowly")) << outcome;
            else
                EXPECT_EQ("RPC data did not arrive in time", outcome);
            EXPECT_LE(aliceNow - steady_clock::time_point{}, seconds(61));
        }
    }

    TEST(ControlChannelReaderTest, MessageAboveItsAccountsShareGivesWayAtItsNextReadWhenAnotherAccountsWaitNearsItsEnd)
    {
        using namespace std::chrono;
        // Alice's bytes alone are beyond her half when Bob starts to wait for more than is left. A
        // waiter near its deadline makes her give her memory up at her next read once she has stopped
        // for a second, long before her pace is judged a trickle; not while her message arrives at a
        // pace that ends it before his deadline (the server's own wait does not count), and not while
        // the waiter has time.
        const struct
        {
            const char* name;
            bool nearDeadline;
            // Alice stops before her last records; else they arrive a record every 100 ms.
            bool stops;
        } cases[] = {
            {"a waiter near its deadline, Alice stopped", true, true},
            {"a waiter with time, Alice stopped", false, true},
            {"a waiter near its deadline, Alice's message arriving", true, false},
        };
        for (const auto& test : cases)
        {
            SCOPED_TRACE(test.name);
            MessageMemoryBudget budget(MessageMemoryBudget::CostOf(400000));
            // Bob's wait is as near its end as the case says, however slow the machine.
            BudgetClock budgetClock(budget);
            const std::vector<std::string> records = RequestInRecords("upload", 300000);
            const std::size_t held = test.stops ? 1 : 3;
            steady_clock::time_point aliceNow{};
            std::atomic<bool> allButTheEndRead{false};
            // While Bob waits for what a stopped Alice holds, her clock runs a second a read; an
            // arriving one's stands still while the test waits for Bob.
            SlicedChunks aliceChunks(
                std::vector<std::string>(records.begin(), records.end() - static_cast<std::ptrdiff_t>(held)), aliceNow,
                [&] {
                    allButTheEndRead = true;
                    return test.stops && test.nearDeadline && budget.Waiting() > 0 && budget.ChargedTo("alice") > 0;
                },
                test.stops ? steady_clock::duration::zero() : duration_cast<steady_clock::duration>(milliseconds(100)));
            ControlChannelReader alice([&]() { return aliceChunks(); });
            alice.SetClock([&aliceNow]() { return aliceNow; });
            alice.SetMemoryBudget(&budget, "alice");
            auto aliceReads = std::async(std::launch::async, [&] { return OutcomeOf(alice); });
            const auto limit = steady_clock::now() + WaitLimit;
            while (!allButTheEndRead && steady_clock::now() < limit)
                std::this_thread::yield();
            ASSERT_TRUE(allButTheEndRead);

            const std::atomic<bool> notCancelled{false};
            MessageMemoryHolder bob(budget, "bob");
            const auto bobsWait = test.nearDeadline ? MessageMemoryBudget::GiveWayBeforeDeadline - seconds(1)
                                                    : MessageMemoryBudget::GiveWayBeforeDeadline + 4 * WaitLimit;
            const auto bobsDeadline = budgetClock.Now() + bobsWait;
            auto bobWaits = std::async(std::launch::async, [&] {
                return bob.RaiseTo(MessageMemoryBudget::CostOf(200000), bobsDeadline, notCancelled);
            });
            if (test.nearDeadline && test.stops)
            {
                ASSERT_TRUE(Finishes(bobWaits));
                EXPECT_EQ(MessageMemoryHolder::Outcome::Charged, bobWaits.get());
                EXPECT_EQ(0u, budget.ChargedTo("alice"));
                aliceChunks.Push(records.back());
                ASSERT_TRUE(Finishes(aliceReads));
                EXPECT_NE(std::string::npos, aliceReads.get().find("busy with other large requests"));
                EXPECT_LT(aliceNow - steady_clock::time_point{}, Vantorel::Core::Common::Rpc::TrickleWindow);
                continue;
            }
            const auto waitLimit = steady_clock::now() + WaitLimit;
            while (budget.Waiting() == 0 && steady_clock::now() < waitLimit)
                std::this_thread::yield();
            ASSERT_EQ(1u, budget.Waiting());
            for (auto record = records.end() - static_cast<std::ptrdiff_t>(held); record != records.end(); ++record)
                aliceChunks.Push(*record);
            ASSERT_TRUE(Finishes(aliceReads));
            EXPECT_EQ("read", aliceReads.get());
            EXPECT_EQ(1u, budget.Waiting());
            alice.ReleaseMessage();
            ASSERT_TRUE(Finishes(bobWaits));
            EXPECT_EQ(MessageMemoryHolder::Outcome::Charged, bobWaits.get());
        }
    }
}
