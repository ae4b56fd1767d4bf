#include "Vantorel/Core/Common/Rpc/ControlChannelReader.h"

#include "Pal/Network/SslStreamException.h"
#include "Vantorel/Core/Common/Rpc/InFlightMessageBytes.h"
#include "Vantorel/Core/Common/Rpc/PackagedResult.h"

#include "ChannelTestSupport.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <algorithm>
#include <future>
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
    using Vantorel::Core::Common::Rpc::InFlightMessageBytes;
    using Vantorel::Core::Common::Rpc::MessageRefusedException;
    using Vantorel::Core::Common::Rpc::SmallMessageLimit;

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

    TEST(ControlChannelReaderTest, LargeMessageIsChargedToTheBudgetUntilItIsReleased)
    {
        InFlightMessageBytes budget(1024 * 1024);
        std::vector<std::string> script = RequestInRecords("upload", 300000);
        const std::vector<std::string> small = RequestInRecords("getCapacity", 1000);
        script.insert(script.end(), small.begin(), small.end());
        ControlChannelReader reader{ScriptedChunks(script)};
        reader.SetInFlightBudget(&budget);

        EXPECT_EQ(300000u, reader.ReadMessage().size());
        EXPECT_GE(budget.Charged(), 300000u);
        EXPECT_EQ(budget.Charged(), reader.ChargedBytes());
        reader.ReleaseMessage();
        EXPECT_EQ(0u, budget.Charged());
        // A small message is never charged: it is what every session may hold on its own.
        EXPECT_EQ(1000u, reader.ReadMessage().size());
        EXPECT_EQ(0u, budget.Charged());
        EXPECT_LE(budget.PeakCharged(), budget.Capacity());
    }

    TEST(ControlChannelReaderTest, MessageWithoutRoomInTheBudgetIsReadToItsEndAndRefused)
    {
        InFlightMessageBytes budget(1024 * 1024);
        // Another reader holds most of the budget; this one gives up at once.
        const std::atomic<bool> notCancelled{false};
        ASSERT_TRUE(budget.Charge(900 * 1024, 0, std::chrono::steady_clock::now(), notCancelled));

        std::vector<std::string> script = RequestInRecords("upload", 300000);
        const std::string next = Request("getCapacity");
        // The next message begins in the refused one's last read.
        script.back() += next.substr(0, 10);
        script.push_back(next.substr(10));
        ControlChannelReader reader{ScriptedChunks(script)};
        reader.SetInFlightBudget(&budget);
        reader.Cancel();

        try
        {
            reader.ReadMessage();
            ADD_FAILURE() << "not refused";
        }
        catch (const MessageRefusedException& refusal)
        {
            EXPECT_NE(std::string::npos, std::string(refusal.what()).find("The server is busy"));
        }
        EXPECT_LE(reader.BufferCapacity(), SmallMessageLimit);
        EXPECT_EQ(0u, reader.ChargedBytes());
        EXPECT_EQ(900u * 1024, budget.Charged());
        // The connection is still in step.
        EXPECT_EQ(next, reader.ReadMessage());
        budget.Release(900 * 1024);
    }

    TEST(ControlChannelReaderTest, MessageMustArriveWithinItsTime)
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
            {"in time", {document.substr(0, 20), document.substr(20)}, seconds(50), true},
            {"late", {document.substr(0, 20), document.substr(20, 10), document.substr(30)}, seconds(40), false},
            // Line ends between messages do not start the time: an idle session is not late.
            {"idle", {"\n", "\n", "\n", document}, seconds(59), true},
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

        // A large message has a second more for every 512 KiB of it.
        const std::vector<std::string> records = RequestInRecords("upload", 40 * 16384);
        steady_clock::time_point now{};
        ScriptedChunks chunks(records);
        ControlChannelReader reader([&]() {
            now += milliseconds(1550);
            return chunks();
        });
        reader.SetClock([&now]() { return now; });
        EXPECT_EQ(Total(records), reader.ReadMessage().size());
    }
}

namespace
{
    TEST(InFlightMessageBytesTest, HoldersThatWouldAllWaitForEachOtherLetOneGoOn)
    {
        using Vantorel::Core::Common::Rpc::InFlightMessageBytes;
        InFlightMessageBytes budget(1000);
        const std::atomic<bool> notCancelled{false};
        const auto now = std::chrono::steady_clock::now();
        ASSERT_TRUE(budget.Charge(600, 0, now, notCancelled));
        ASSERT_TRUE(budget.Charge(300, 0, now, notCancelled));

        // Each holder needs more than the other leaves: one of them is refused at once and gives back
        // what it held, and the other goes on.
        const auto grow = [&](std::size_t held) {
            const bool charged = budget.Charge(200, held, std::chrono::steady_clock::now() + ChannelTests::WaitLimit,
                                               notCancelled);
            if (!charged)
                budget.Release(held);
            return charged;
        };
        auto first = std::async(std::launch::async, grow, std::size_t{600});
        auto second = std::async(std::launch::async, grow, std::size_t{300});
        ASSERT_TRUE(ChannelTests::Finishes(first));
        ASSERT_TRUE(ChannelTests::Finishes(second));
        const bool firstCharged = first.get();
        const bool secondCharged = second.get();
        EXPECT_NE(firstCharged, secondCharged);
        EXPECT_EQ(firstCharged ? 800u : 500u, budget.Charged());
        EXPECT_LE(budget.PeakCharged(), 1000u);
    }
}
