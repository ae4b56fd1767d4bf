/*
 * Checks StreamTributary, which moves the segments of a WorkUnitList over a stream connection
 * given to it as four callbacks: a first-data report, a write, a read and a report of the peer's
 * room. Start binds it to a transfer and a layout. After that, SendSegment and ReceiveSegment each
 * return a future of a TributaryResult for the segment named by the buffer's sequence number; that
 * segment's size on the wire is its files padded to whole 4096-byte pages. Retryable errors are
 * repeated. A receive reports failure in its result, while a send throws through its future, and
 * Interrupt or Stop end the run and any segment left partly moved. Sends can be paced to a
 * bandwidth limit, and they fail once the peer could take data yet took none for the idle limit.
 */
#include "Vantorel/Core/Common/Channel/StreamTributary.h"

#include "Pal/Network/NetworkError.h"
#include "Pal/Network/PeerRoom.h"
#include "Pal/Network/Socket.h"
#include "Pal/RuntimeException.h"
#include "Vantorel/Core/Common/Channel/WorkUnitList.h"
#include "Vantorel/Core/Common/Segments/SegmentBuffer.h"

#include "Pal/Network/NetworkTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
    using Pal::Network::NetworkError;
    using Vantorel::Core::Common::Channel::SegmentSize;
    using Vantorel::Core::Common::Channel::StreamTributary;
    using Vantorel::Core::Common::Channel::TributaryResult;
    using Vantorel::Core::Common::Channel::WorkUnitList;
    using Vantorel::Core::Common::Segments::SegmentBuffer;
    using Vantorel::Core::Types::IO::AbsoluteFileInformation;
    using Vantorel::Core::Types::IO::AbsoluteFileInformationWithResumeOffset;
    using Vantorel::Core::Types::Network::BandwidthBitsPerSecond;

    // GetName and every failure text start with Name, which is the prefix followed by this ID.
    const Pal::Guid TransferID("0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9");
    const std::string Name = "Tributary: 0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9";
    // Upper bound on every wait for a future, so a hung operation fails the test instead of
    // blocking it.
    constexpr auto Patience = std::chrono::seconds(20);

    // The files share one path and start from byte 0; only their sizes shape the layout.
    WorkUnitList ListOfFiles(const std::vector<std::int64_t>& sizes)
    {
        WorkUnitList::Files files;
        for (const std::int64_t size : sizes)
        {
            files.emplace_back(AbsoluteFileInformation(L"/data/file", size, 0644, Pal::UtcDateTime::FromSecondsSinceEpoch(0), false), 0);
        }
        return WorkUnitList("transfer", files);
    }

    // The sequence number picks which segment of the layout the buffer carries.
    std::shared_ptr<SegmentBuffer> Buffer(std::int32_t capacity, std::int32_t sequenceNumber = 0)
    {
        auto buffer = std::make_shared<SegmentBuffer>(capacity);
        buffer->SetSequenceNumber(sequenceNumber);
        return buffer;
    }

    // Records a failure if the future is not ready in time; get then blocks or rethrows as the
    // future does.
    template <typename T>
    T Take(std::future<T>& future)
    {
        EXPECT_EQ(std::future_status::ready, future.wait_for(Patience));
        return future.get();
    }

    // Callbacks scripted by the test, each call recorded.
    struct FakeConnection
    {
        // Guards writeSizes, which the write callback fills while a send runs and which the Stop
        // test reads from the test thread.
        std::mutex mutex;
        std::vector<int> writeSizes;
        // The tributary's counter as each read starts, showing how far the segment had come.
        std::vector<std::int32_t> countersAtRead;
        // By default, every write and read moves all it was asked to.
        std::function<int(int count, NetworkError* error)> onWrite = [](int count, NetworkError*) { return count; };
        std::function<int(void* bytes, int count, NetworkError* error)> onRead = [](void*, int count, NetworkError*) { return count; };
        std::atomic<int> firstDataCalls{0};
        // What the connection says of the peer's room; none: the transport cannot say.
        std::function<Pal::Network::PeerRoom()> onPeerRoom;
        // Set by Make, so the read callback can read the counter of the tributary it belongs to.
        StreamTributary* tributary = nullptr;

        // Wires the callbacks to the fields above; with no onPeerRoom, the peer's room is reported
        // as Unknown.
        std::unique_ptr<StreamTributary> Make(const Vantorel::Core::Types::Network::OptionalBandwidth& limit = std::nullopt)
        {
            auto made = std::make_unique<StreamTributary>(
                [this] { ++firstDataCalls; },
                [this](const void*, int count, NetworkError* error) {
                    {
                        std::lock_guard<std::mutex> lock(mutex);
                        writeSizes.push_back(count);
                    }
                    return onWrite(count, error);
                },
                [this](void* bytes, int count, NetworkError* error) {
                    // Not locked, because the tests read countersAtRead only after the receive has
                    // finished.
                    countersAtRead.push_back(tributary->GetCounter());
                    return onRead(bytes, count, error);
                },
                limit,
                [this] { return onPeerRoom ? onPeerRoom() : Pal::Network::PeerRoom::Unknown; });
            tributary = made.get();
            return made;
        }
    };

    TEST(StreamTributaryTests, SegmentsCrossATcpConnectionExactlyAsLaidOut)
    {
        // A real pair of connected sockets: the client side sends and the server side receives.
        auto pair = NetworkTests::MakeConnectedPair();
        pair.server->SetReceiveTimeout(5000);
        Pal::Network::Socket& sendSocket = *pair.client;
        Pal::Network::Socket& receiveSocket = *pair.server;
        std::atomic<int> firstData{0};

        StreamTributary sender(
            [] {}, [&sendSocket](const void* b, int n, NetworkError* e) { return sendSocket.Send(b, n, e); },
            [&sendSocket](void* b, int n, NetworkError* e) { return sendSocket.Receive(b, n, e); }, std::nullopt);
        StreamTributary receiver(
            [&firstData] { ++firstData; }, [&receiveSocket](const void* b, int n, NetworkError* e) { return receiveSocket.Send(b, n, e); },
            [&receiveSocket](void* b, int n, NetworkError* e) { return receiveSocket.Receive(b, n, e); }, std::nullopt);

        // Segment 0 is full; segment 1 holds 5000 bytes of the first file and a small second file.
        const WorkUnitList list = ListOfFiles({SegmentSize + 5000, 10});
        ASSERT_EQ(2, list.GetSegmentCount());
        sender.Start(TransferID, std::nullopt, &list);
        receiver.Start(TransferID, std::nullopt, &list);

        auto outgoing = Buffer(SegmentSize);
        auto incoming = Buffer(SegmentSize);
        const std::int64_t wire[2] = {SegmentSize, 8192 + 4096};
        for (std::int32_t sequence = 0; sequence < 2; ++sequence)
        {
            outgoing->SetSequenceNumber(sequence);
            incoming->SetSequenceNumber(sequence);
            // The pattern differs per segment and the target is zeroed, so a stray byte or an
            // overread shows.
            for (std::int64_t i = 0; i < SegmentSize; ++i)
                outgoing->GetData()[i] = static_cast<std::uint8_t>((i * 7 + sequence) % 251);
            std::memset(incoming->GetData(), 0, SegmentSize);

            // Both operations are pending before either result is taken, so the two sides move the
            // segment at the same time.
            auto received = receiver.ReceiveSegment(incoming);
            auto sent = sender.SendSegment(outgoing);
            const TributaryResult sendResult = Take(sent);
            const TributaryResult receiveResult = Take(received);

            EXPECT_FALSE(sendResult.failed);
            EXPECT_EQ(0, sendResult.offset);
            EXPECT_EQ(wire[sequence], sendResult.size);
            EXPECT_FALSE(receiveResult.failed);
            EXPECT_EQ(0, receiveResult.offset);
            EXPECT_EQ(wire[sequence], receiveResult.size);
            // Each side's counter ends at the segment's wire size, and it starts again for every
            // segment.
            EXPECT_EQ(wire[sequence], receiver.GetCounter());
            EXPECT_EQ(wire[sequence], sender.GetCounter());
            EXPECT_EQ(0, std::memcmp(outgoing->GetData(), incoming->GetData(), static_cast<std::size_t>(wire[sequence])))
                << "segment " << sequence;
            if (wire[sequence] < SegmentSize)
            {
                EXPECT_EQ(0, incoming->GetData()[wire[sequence]]) << "nothing beyond the segment's wire count is read";
            }
        }
        // First data is reported once for the run, not once per segment.
        EXPECT_EQ(1, firstData.load());
        EXPECT_EQ(0.0, sender.GetTransferRate());

        // Nothing but the segments travelled: the next read finds the end of the stream.
        sender.Stop();
        pair.client->Close();
        std::uint8_t extra = 0;
        NetworkError error;
        EXPECT_EQ(0, pair.server->Receive(&extra, 1, &error));
        receiver.Stop();
    }

    TEST(StreamTributaryTests, OneByteTravelsAsOnePageAndAnEmptySegmentAsNothing)
    {
        FakeConnection connection;
        auto tributary = connection.Make();
        // One byte rounds up to one 4096-byte page, and two empty files give a segment with
        // nothing on the wire.
        const WorkUnitList oneByte = ListOfFiles({1});
        const WorkUnitList empty = ListOfFiles({0, 0});

        tributary->Start(TransferID, std::nullopt, &oneByte);
        auto sent = tributary->SendSegment(Buffer(8192));
        const TributaryResult one = Take(sent);
        EXPECT_EQ(std::vector<int>{4096}, connection.writeSizes);
        EXPECT_EQ(4096, one.size);

        // Start with a new layout while the earlier run is still going.
        tributary->Start(TransferID, std::nullopt, &empty);
        connection.writeSizes.clear();
        for (const bool send : {true, false})
        {
            auto operation = send ? tributary->SendSegment(Buffer(8192)) : tributary->ReceiveSegment(Buffer(8192));
            const TributaryResult result = Take(operation);
            EXPECT_FALSE(result.failed);
            EXPECT_EQ(0, result.offset);
            EXPECT_EQ(0, result.size);
        }
        // An empty segment succeeds without calling write or read, and does not count as first
        // data.
        EXPECT_TRUE(connection.writeSizes.empty());
        EXPECT_TRUE(connection.countersAtRead.empty());
        EXPECT_EQ(0, connection.firstDataCalls.load());
    }

    TEST(StreamTributaryTests, CounterGrowsThroughASegmentAndRestartsWithTheNext)
    {
        FakeConnection connection;
        // Each read returns at most 1024 bytes, so one page takes four reads.
        connection.onRead = [](void*, int count, NetworkError*) { return std::min(count, 1024); };
        auto tributary = connection.Make();
        const WorkUnitList list = ListOfFiles({4000});
        tributary->Start(TransferID, std::nullopt, &list);

        auto first = tributary->ReceiveSegment(Buffer(4096));
        EXPECT_EQ(4096, Take(first).size);
        auto second = tributary->ReceiveSegment(Buffer(4096));
        EXPECT_EQ(4096, Take(second).size);

        // The counter climbs by 1024 per read within a segment and starts again at 0 with the next
        // one, here the same segment received a second time.
        EXPECT_EQ((std::vector<std::int32_t>{0, 1024, 2048, 3072, 0, 1024, 2048, 3072}), connection.countersAtRead);
        EXPECT_EQ(4096, tributary->GetCounter());
        EXPECT_EQ(1, connection.firstDataCalls.load()) << "first data is reported once per run";
    }

    TEST(StreamTributaryTests, RetryableKindsAndEmptyWritesAreRepeated)
    {
        const Pal::Network::NetworkErrorKind kinds[] = {Pal::Network::NetworkErrorTimedOut, Pal::Network::NetworkErrorInterrupted,
                                                        Pal::Network::NetworkErrorWouldBlock};
        FakeConnection connection;
        int calls = 0;
        // The first three writes fail with a retryable kind, the fourth moves nothing, and from
        // then on each moves at most 1000 bytes.
        connection.onWrite = [&calls, &kinds](int count, NetworkError* error) {
            const int call = calls++;
            if (call < 3)
            {
                error->SetKind(kinds[call]);
                return -1;
            }
            if (call == 3)
                return 0;
            return std::min(count, 1000);
        };
        int readCalls = 0;
        connection.onRead = [&readCalls, &kinds](void*, int count, NetworkError* error) {
            const int call = readCalls++;
            if (call < 3)
            {
                error->SetKind(kinds[call]);
                return -1;
            }
            return count;
        };
        auto tributary = connection.Make();
        const WorkUnitList list = ListOfFiles({100});
        tributary->Start(TransferID, std::nullopt, &list);

        auto sent = tributary->SendSegment(Buffer(4096));
        const TributaryResult sendResult = Take(sent);
        EXPECT_FALSE(sendResult.failed);
        EXPECT_EQ(4096, sendResult.size);
        // Four tries without progress each ask for the whole 4096 bytes; then the 1000-byte writes
        // bring it down to 3096, 2096, 1096 and the last 96.
        EXPECT_EQ((std::vector<int>{4096, 4096, 4096, 4096, 4096, 3096, 2096, 1096, 96}), connection.writeSizes);

        auto received = tributary->ReceiveSegment(Buffer(4096));
        const TributaryResult receiveResult = Take(received);
        EXPECT_FALSE(receiveResult.failed);
        // Three retried errors, one of each kind, then one read that takes all.
        EXPECT_EQ(4, static_cast<int>(connection.countersAtRead.size()));
    }

    TEST(StreamTributaryTests, FailuresReachTheDataChannelAsExceptionOrFailedResult)
    {
        NetworkTests::LogCapture log;
        const WorkUnitList list = ListOfFiles({100});
        struct Case
        {
            const char* name;
            std::function<int(void*, int, NetworkError*)> read;
            std::string message;
        };
        // The read failures are an error of kind Other, a count above what was asked, and a 0
        // meaning the peer closed with all 4096 bytes left. The last is an exception whose text
        // passes through unchanged.
        const Case cases[] = {
            {"read failure",
             [](void*, int, NetworkError* error) {
                 error->Set(Pal::Network::NetworkErrorOther, 104);
                 return -1;
             },
             Name + ", read failure."},
            {"more than asked", [](void*, int count, NetworkError*) { return count + 1; }, Name + ", read failure."},
            {"peer closed", [](void*, int, NetworkError*) { return 0; }, Name + " connection closed by the peer, remaining bytes: 4096"},
            {"callback throws", [](void*, int, NetworkError*) -> int { throw Pal::RuntimeException("Socket is gone"); }, "Socket is gone"},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            FakeConnection connection;
            connection.onRead = c.read;
            auto tributary = connection.Make();
            tributary->Start(TransferID, std::nullopt, &list);
            auto received = tributary->ReceiveSegment(Buffer(4096));
            const TributaryResult result = Take(received);
            // A receive failure is a failed result with nothing moved, logged at debug level.
            EXPECT_TRUE(result.failed);
            EXPECT_EQ(0, result.offset);
            EXPECT_EQ(0, result.size);
            EXPECT_TRUE(log.Contains(Pal::Logging::Debug, "Exception receiving data in tributary: " + c.message));
        }

        FakeConnection connection;
        // A write failing with no retryable kind ends the send.
        connection.onWrite = [](int, NetworkError*) { return -1; };
        auto tributary = connection.Make();
        tributary->Start(TransferID, std::nullopt, &list);
        auto sent = tributary->SendSegment(Buffer(4096));
        ASSERT_EQ(std::future_status::ready, sent.wait_for(Patience));
        // A send failure instead throws its text out of the future's get, and it is also logged.
        EXPECT_EQ(Name + ", write failure.", NetworkTests::FailureText([&sent] { sent.get(); }));
        EXPECT_TRUE(log.Contains(Pal::Logging::Debug, "Exception sending data in tributary: " + Name + ", write failure."));
    }

    TEST(StreamTributaryTests, SegmentLargerThanItsBufferIsRefusedBeforeAnyByteMoves)
    {
        FakeConnection connection;
        auto tributary = connection.Make();
        const WorkUnitList list = ListOfFiles({10000});
        tributary->Start(TransferID, std::nullopt, &list);

        // 10,000 bytes lay out as three pages, 12,288 bytes, which a 4096-byte buffer cannot hold.
        auto sent = tributary->SendSegment(Buffer(4096, 0));
        ASSERT_EQ(std::future_status::ready, sent.wait_for(Patience));
        EXPECT_EQ(Name + ", Segment 0, size 12288 exceeds capacity 4096", NetworkTests::FailureText([&sent] { sent.get(); }));

        auto received = tributary->ReceiveSegment(Buffer(4096, 0));
        // The receive side refuses the same way, but as a failed result.
        EXPECT_TRUE(Take(received).failed);

        // A sequence number the layout does not have.
        auto unknown = tributary->ReceiveSegment(Buffer(16384, 3));
        EXPECT_TRUE(Take(unknown).failed);
        // None of the refused operations called write or read.
        EXPECT_TRUE(connection.writeSizes.empty());
        EXPECT_TRUE(connection.countersAtRead.empty());
    }

    // A segment the end of the run cuts short is no segment moved, on either side, even when the call
    // in hand still moved bytes; what a receive got is counted, so its whole pages can be kept.
    TEST(StreamTributaryTests, InterruptDuringACallFailsTheSegmentThoughTheCallMovedBytes)
    {
        NetworkTests::LogCapture log;
        const WorkUnitList list = ListOfFiles({4096});
        for (const bool send : {false, true})
        {
            SCOPED_TRACE(send ? "send" : "receive");
            FakeConnection connection;
            std::promise<void> entered;
            std::promise<void> release;
            std::shared_future<void> released = release.get_future().share();
            // Signals that the call has started, waits for the test to interrupt, then reports
            // 1000 bytes fewer than asked.
            const auto cutShort = [&entered, released](int count) {
                entered.set_value();
                released.wait();
                return count - 1000;
            };
            connection.onRead = [cutShort](void*, int count, NetworkError*) { return cutShort(count); };
            connection.onWrite = [cutShort](int count, NetworkError*) { return cutShort(count); };
            auto tributary = connection.Make();
            tributary->Start(TransferID, std::nullopt, &list);

            auto moved = send ? tributary->SendSegment(Buffer(4096)) : tributary->ReceiveSegment(Buffer(4096));
            ASSERT_EQ(std::future_status::ready, entered.get_future().wait_for(Patience));
            // The run is interrupted while the call is still inside, before it returns 3096 of
            // 4096.
            tributary->Interrupt();
            release.set_value();

            ASSERT_EQ(std::future_status::ready, moved.wait_for(Patience));
            if (send)
            {
                EXPECT_EQ(Name + " did not send all data, remaining bytes: 1000", NetworkTests::FailureText([&] { moved.get(); }));
            }
            else
            {
                const TributaryResult result = moved.get();
                EXPECT_TRUE(result.failed);
                EXPECT_EQ(0, result.offset);
                EXPECT_EQ(3096, result.size) << "the bytes that really arrived";
                EXPECT_TRUE(log.Contains(Pal::Logging::Debug, "Exception receiving data in tributary: " + Name +
                                                                  " did not receive all data, remaining bytes: 1000"));
            }
            // Both sides count the 3096 bytes the call reported, even though the segment failed.
            EXPECT_EQ(3096, tributary->GetCounter());
            tributary->Stop();
        }
    }

    TEST(StreamTributaryTests, ReceiveThatFindsTheRunEndedWithBytesLeftFails)
    {
        StreamTributary* raw = nullptr;
        // The run ends between two read calls.
        auto made = std::make_unique<StreamTributary>(
            [&raw] { raw->Interrupt(); }, [](const void*, int n, NetworkError*) { return n; },
            [](void*, int, NetworkError*) { return 96; }, std::nullopt);
        raw = made.get();
        NetworkTests::LogCapture log;
        const WorkUnitList list = ListOfFiles({4096});
        made->Start(TransferID, std::nullopt, &list);
        // The first read returns 96 bytes and the first-data hook then interrupts the run, so the
        // next pass finds it over with 4096 − 96 = 4000 left.
        auto received = made->ReceiveSegment(Buffer(4096));
        const TributaryResult result = Take(received);
        EXPECT_TRUE(result.failed);
        EXPECT_TRUE(log.Contains(Pal::Logging::Debug,
                                 "Exception receiving data in tributary: " + Name + " did not receive all data, remaining bytes: 4000"));
        made->Stop();
    }

    TEST(StreamTributaryTests, SilentPeerKeepsTheReceiveWaitingUntilStopped)
    {
        FakeConnection connection;
        std::atomic<int> timeouts{0};
        // Every read times out after 2 ms; a timeout is retried, so the receive never ends on its
        // own.
        connection.onRead = [&timeouts](void*, int, NetworkError* error) {
            ++timeouts;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            error->SetKind(Pal::Network::NetworkErrorTimedOut);
            return -1;
        };
        auto tributary = connection.Make();
        const WorkUnitList list = ListOfFiles({4096});
        tributary->Start(TransferID, std::nullopt, &list);
        auto received = tributary->ReceiveSegment(Buffer(4096));

        // Waits in real time until at least five timeouts have happened, bounded by 2000 polls.
        for (int i = 0; i < 2000 && timeouts.load() < 5; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_GE(timeouts.load(), 5);
        // Still pending after all those timeouts.
        EXPECT_EQ(std::future_status::timeout, received.wait_for(std::chrono::milliseconds(0)));

        // Stopped before anything arrived: the segment did not arrive.
        tributary->Stop();
        const TributaryResult result = Take(received);
        EXPECT_TRUE(result.failed);
        // A segment cut off by Stop reports no bytes at all.
        EXPECT_EQ(0, result.offset + result.size);
    }

    // A peer that takes nothing while it could (here a transport that cannot say otherwise) fails the
    // send once nothing moved for the idle limit, with a reason; a send that moves on is not held to it.
    TEST(StreamTributaryTests, ASendThatMovesNothingForTheIdleLimitFails)
    {
        NetworkTests::LogCapture log;
        FakeConnection connection;
        std::atomic<bool> taking{true};
        connection.onWrite = [&taking](int count, NetworkError* error) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            if (taking)
                return std::min(count, 100);
            error->SetKind(Pal::Network::NetworkErrorWouldBlock);
            return -1;
        };
        auto tributary = connection.Make();
        // The limit counts only time in which nothing moves, not the length of the whole send.
        tributary->SetSendIdleLimit(std::chrono::milliseconds(100));
        const WorkUnitList list = ListOfFiles({100});
        tributary->Start(TransferID, std::nullopt, &list);

        // 100 bytes every 2 ms: 40 writes, longer than the limit in all.
        auto moving = tributary->SendSegment(Buffer(4096));
        // Every write moves something, so the send succeeds however long it lasts in all.
        EXPECT_FALSE(Take(moving).failed);

        // Now every write is a would-block, so nothing moves and the limit runs out with the whole
        // 4096 bytes left.
        taking = false;
        auto stalled = tributary->SendSegment(Buffer(4096));
        ASSERT_EQ(std::future_status::ready, stalled.wait_for(Patience));
        const std::string expected = Name + " could send nothing for 100 ms, remaining bytes: 4096";
        EXPECT_EQ(expected, NetworkTests::FailureText([&stalled] { stalled.get(); }));
    }

    // The idle limit on a clock of the test's own: every write that moves nothing takes 5 s of it, as a
    // socket's send time-out would.
    struct StalledSend
    {
        FakeConnection connection;
        // The test's clock in seconds, which the tributary reads through SetSendIdleClock.
        std::atomic<std::int64_t> clockSeconds{0};
        // Write calls so far, numbered from 1.
        std::atomic<int> writes{0};
        // Whether the write call with this number (from 1) moves a byte, and what the peer says of its
        // room after that many writes.
        std::function<bool(int write)> moves = [](int) { return false; };
        std::function<Pal::Network::PeerRoom(int writes)> room = [](int) { return Pal::Network::PeerRoom::Open; };

        // The send of one 4096-byte segment: its failure text, empty when it went whole.
        std::string Send()
        {
            // A moving write sends one byte; any other write adds 5 s to the clock and reports a
            // timeout, which the tributary retries.
            connection.onWrite = [this](int, NetworkError* error) {
                const int number = ++writes;
                if (moves(number))
                    return 1;
                clockSeconds += 5;
                error->SetKind(Pal::Network::NetworkErrorTimedOut);
                return -1;
            };
            // The room is asked with the number of writes made so far.
            connection.onPeerRoom = [this] { return room(writes.load()); };
            auto tributary = connection.Make();
            tributary->SetSendIdleClock(
                [this] { return std::chrono::steady_clock::time_point(std::chrono::seconds(clockSeconds.load())); });
            const WorkUnitList list = ListOfFiles({100});
            tributary->Start(TransferID, std::nullopt, &list);
            auto sent = tributary->SendSegment(Buffer(4096));
            // "no result" marks a send still pending after Patience.
            if (sent.wait_for(Patience) != std::future_status::ready)
                return "no result";
            try
            {
                sent.get();
                return std::string();
            }
            catch (const std::exception& e)
            {
                return e.what();
            }
        }
    };

    // Only time in which the peer could take data counts: a receiver whose window is shut while it
    // answers (its writer waiting on a busy disk) is slower, not stalled; a peer whose window is open,
    // or that no longer answers, and that takes nothing, fails the send after the limit of that time;
    // a window kept shut for ten times the limit fails it too.
    TEST(StreamTributaryTests, TheSendIdleLimitCountsOnlyTimeInWhichThePeerCouldTakeData)
    {
        using Pal::Network::PeerRoom;
        // The idle limit here is 60 s, twelve stalled writes of 5 s each.
        const std::string stalled = Name + " could send nothing for 60000 ms, remaining bytes: 4096";

        {
            SCOPED_TRACE("a receiver waiting on its disk for nine minutes, then reading");
            StalledSend send;
            // Writes 1 to 108 move nothing, but the room looked at after each of the first 107 is
            // shut, so only the 5 s of write 108 count against the limit.
            send.room = [](int writes) { return writes < 108 ? PeerRoom::FullButAnswering : PeerRoom::Open; };
            send.moves = [](int write) { return write > 108; };
            EXPECT_EQ("", send.Send());
            // 108 stalled writes, then one write per byte of the 4096.
            EXPECT_EQ(108 + 4096, send.writes.load());
        }
        {
            SCOPED_TRACE("a peer that answers and keeps its window shut for ever");
            StalledSend send;
            send.room = [](int) { return PeerRoom::FullButAnswering; };
            EXPECT_EQ(Name + " could send nothing for 600000 ms while the peer's window stayed shut, remaining bytes: 4096",
                      send.Send());
            EXPECT_EQ(120, send.writes.load()); // 120 writes of 5 s: ten times the limit
        }
        {
            SCOPED_TRACE("a peer that takes a byte every nine minutes and keeps its window shut between");
            StalledSend send;
            send.room = [](int) { return PeerRoom::FullButAnswering; };
            // Writes 108, 216 and 324 each move a byte, and every write after 324 moves one,
            // leaving 4093 bytes for those later writes.
            send.moves = [](int write) { return write % 108 == 0 || write > 3 * 108; };
            // Each byte starts the count afresh.
            EXPECT_EQ("", send.Send());
            EXPECT_EQ(3 * 108 + 4093, send.writes.load());
        }
        {
            SCOPED_TRACE("a peer whose window is open and that takes nothing");
            StalledSend send;
            EXPECT_EQ(stalled, send.Send());
            EXPECT_EQ(12, send.writes.load()); // 12 writes of 5 s: the limit's 60 s
        }
        {
            SCOPED_TRACE("a transport that cannot say");
            StalledSend send;
            send.room = [](int) { return PeerRoom::Unknown; };
            // An Unknown room counts like an open window.
            EXPECT_EQ(stalled, send.Send());
            EXPECT_EQ(12, send.writes.load());
        }
        {
            SCOPED_TRACE("a full peer that stops answering after 9 minutes");
            StalledSend send;
            send.room = [](int writes) { return writes < 108 ? PeerRoom::FullButAnswering : PeerRoom::Open; };
            // After write 108 the peer is seen as Open but still takes nothing.
            EXPECT_EQ(stalled, send.Send());
            // The 5 s before the first look that finds the window open already count.
            EXPECT_EQ(108 + 11, send.writes.load());
        }
        {
            SCOPED_TRACE("a slow peer taking a byte every 55 s");
            StalledSend send;
            // Eleven stalled writes, 55 s, then a byte: the count restarts each time before it
            // reaches 60 s.
            send.moves = [](int write) { return write % 12 == 0; };
            EXPECT_EQ("", send.Send());
        }
    }

    TEST(StreamTributaryTests, PacedSendWritesChunksOfTheLimitsHundredMilliseconds)
    {
        FakeConnection connection;
        // 80,000,000 bits per second allow 1,000,000 bytes in 100 ms: chunks of 1,003,520.
        auto tributary = connection.Make(BandwidthBitsPerSecond(80000000));
        const WorkUnitList list = ListOfFiles({1048576});
        // The same limit is given both at construction and at Start.
        tributary->Start(TransferID, BandwidthBitsPerSecond(80000000), &list);
        auto sent = tributary->SendSegment(Buffer(1048576));
        EXPECT_EQ(1048576, Take(sent).size);
        // 1,048,576 − 1,003,520 leaves 45,056 bytes for the second write.
        EXPECT_EQ((std::vector<int>{1003520, 45056}), connection.writeSizes);

        // The next send, right after, is split just the same.
        connection.writeSizes.clear();
        auto again = tributary->SendSegment(Buffer(1048576));
        EXPECT_EQ(1048576, Take(again).size);
        EXPECT_EQ((std::vector<int>{1003520, 45056}), connection.writeSizes);

        // Without a limit, a send is one write whatever came before.
        tributary->SetBandwidthLimit(std::nullopt);
        connection.writeSizes.clear();
        auto unlimited = tributary->SendSegment(Buffer(1048576));
        EXPECT_EQ(1048576, Take(unlimited).size);
        EXPECT_EQ(std::vector<int>{1048576}, connection.writeSizes);
    }

    TEST(StreamTributaryTests, StopDuringAPacingSleepEndsTheSendAtOnce)
    {
        FakeConnection connection;
        // 1000 bits per second: the first 4096-byte write is followed by the longest sleep.
        auto tributary = connection.Make(BandwidthBitsPerSecond(1000));
        const WorkUnitList list = ListOfFiles({8192});
        tributary->Start(TransferID, BandwidthBitsPerSecond(1000), &list);
        auto sent = tributary->SendSegment(Buffer(8192));
        // Waits, at most 2000 polls of 5 ms, until the first write is recorded, so that Stop lands
        // in the pacing sleep after it.
        for (int i = 0; i < 2000; ++i)
        {
            {
                std::lock_guard<std::mutex> lock(connection.mutex);
                if (!connection.writeSizes.empty())
                    break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Stop ends the sleep, and the send fails with its second page unsent and no further
        // write.
        tributary->Stop();
        ASSERT_EQ(std::future_status::ready, sent.wait_for(Patience));
        EXPECT_EQ(Name + " did not send all data, remaining bytes: 4096", NetworkTests::FailureText([&sent] { sent.get(); }));
        EXPECT_EQ(std::vector<int>{4096}, connection.writeSizes);
    }

    TEST(StreamTributaryTests, StartStopAndRestartWithAnotherTransfer)
    {
        FakeConnection connection;
        auto tributary = connection.Make();
        tributary->Stop(); // never started: nothing

        const WorkUnitList list = ListOfFiles({100});
        tributary->Start(TransferID, std::nullopt, &list);
        // The name is built from the transfer ID given to Start.
        EXPECT_EQ(Name, tributary->GetName());

        // An operation left pending when the run ends is never run by a later run.
        tributary->Interrupt();
        // Queued after the run was interrupted, so it must not run.
        auto stale = tributary->ReceiveSegment(Buffer(4096));
        const Pal::Guid second("11111111-2222-3333-4444-555555555555");
        tributary->Start(second, std::nullopt, &list);
        EXPECT_EQ("Tributary: 11111111-2222-3333-4444-555555555555", tributary->GetName());
        ASSERT_EQ(std::future_status::ready, stale.wait_for(Patience));
        // The stale operation is abandoned, so its future yields std::future_error instead of a
        // result.
        EXPECT_THROW(stale.get(), std::future_error);
        EXPECT_TRUE(connection.countersAtRead.empty());

        // Starting again replaces the running worker.
        tributary->Start(second, std::nullopt, &list);
        // The restarted run takes new operations as usual.
        auto received = tributary->ReceiveSegment(Buffer(4096));
        EXPECT_FALSE(Take(received).failed);
        tributary->Stop();
        // A second Stop does nothing.
        tributary->Stop();
    }

    TEST(StreamTributaryTests, ResetStatisticsClearsTheRate)
    {
        FakeConnection connection;
        auto tributary = connection.Make();
        // Resetting a tributary that never started leaves its rate at 0.
        tributary->ResetStatistics();
        EXPECT_EQ(0.0, tributary->GetTransferRate());
    }
}
