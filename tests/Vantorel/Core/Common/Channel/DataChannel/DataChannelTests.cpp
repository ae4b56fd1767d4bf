/*
 * Tests DataChannel runs against a FakeTributary whose shared FakeTributaryState the test both
 * scripts (receive mode, counter, rate, stop hook) and reads back (starts, stops, endings,
 * received and sent segments, limits), and against a real StreamTributary over a loopback socket
 * pair. Each test builds a channel through the fixture, which pairs a fresh DiskSegmentProcessor
 * with the fake tributary and a Completion collector. It then starts the channel receiving or
 * sending a WorkUnitList and observes the result by polling with WaitUntil or waiting on the
 * completion callback. The checks cover status, the end record, the files written into the
 * temporary folder, and the calls the tributary saw. Any replacement of the shared state must
 * happen before MakeChannel, because the new FakeTributary captures whichever state the fixture
 * holds at that moment.
 */
#include "Vantorel/Core/Common/Channel/DataChannel.h"

#include "Vantorel/Core/Common/Channel/WorkUnitList.h"
#include "Vantorel/Core/Common/Disk/DiskSegmentProcessor.h"
#include "Vantorel/Core/Types/IO/PartialFiles.h"
#include "Vantorel/Core/Types/Transfer/TransferData.h"
#include "Vantorel/Core/Types/Transfer/TransferStatus.h"

#include "FakeTributary.h"
#include "Pal/AlignedBuffer.h"
#include "Pal/Network/NetworkTestSupport.h"
#include "Pal/Network/SocketBuffers.h"
#include "Vantorel/Core/Common/Channel/SegmentBufferRecycler.h"
#include "Vantorel/Core/Common/Channel/StreamTributary.h"
#include "support/ExceptionText.h"
#include "support/TemporaryFolder.h"
#include "Vantorel/Core/Common/Segments/ResidentBufferSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

namespace
{
    using namespace DataChannelTests;
    using Vantorel::Core::Common::Channel::DataChannel;
    using Vantorel::Core::Common::Channel::NetworkDirection;
    using Vantorel::Core::Common::Channel::SegmentSize;
    using Vantorel::Core::Common::Channel::WorkUnitList;
    using Vantorel::Core::Common::Disk::DiskSegmentProcessor;
    using Vantorel::Core::Types::Identifiers::SessionID;
    using Vantorel::Core::Types::Identifiers::TransferID;
    using Vantorel::Core::Types::IO::AbsoluteFileInformation;
    using Vantorel::Core::Types::IO::AbsoluteFileInformationWithResumeOffset;
    using Vantorel::Core::Types::Network::BandwidthBitsPerSecond;
    using Vantorel::Core::Types::Transfer::DataTransferDirection;
    using Vantorel::Core::Types::Transfer::TransferData;
    using Vantorel::Core::Types::Transfer::TransferPhase;
    using Vantorel::Core::Types::Transfer::TransferStatus;

    // Bounds every poll and every wait in these tests, so a run that never ends fails its
    // assertion instead of hanging the suite.
    constexpr auto Patience = std::chrono::seconds(20);

    // Fixed identifiers let records and statuses be compared against known values; the start of a
    // receive must hand Transfer's GUID to the tributary.
    const SessionID Session(Pal::Guid("11111111-2222-3333-4444-555555555555"));
    const TransferID Transfer(Pal::Guid("0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9"));

    // Builds a file entry; resumeOffset bytes count as already transferred, so a 10000-byte file
    // resumed at 4096 shows 4096 done while preparing and only 5904 left to move.
    AbsoluteFileInformationWithResumeOffset File(const std::filesystem::path& path, std::int64_t size,
                                                 std::int64_t resumeOffset = 0)
    {
        return AbsoluteFileInformationWithResumeOffset(
            AbsoluteFileInformation(path.wstring(), size, 0644, Pal::UtcDateTime::FromSecondsSinceEpoch(1600000000), false),
            resumeOffset);
    }

    // A folder entry has size zero and the directory flag set; the tests expect folders never to
    // appear in first-files lists or end records.
    AbsoluteFileInformationWithResumeOffset Folder(const std::filesystem::path& path)
    {
        return AbsoluteFileInformationWithResumeOffset(
            AbsoluteFileInformation(path.wstring(), 0, 0755, Pal::UtcDateTime::FromSecondsSinceEpoch(1600000000), true),
            0);
    }

    // Keeps the paths in list order, so a comparison shows both which files a list holds and their
    // order.
    std::vector<std::wstring> PathsOf(const DataChannel::Files& files)
    {
        std::vector<std::wstring> paths;
        for (const auto& file : files)
            paths.push_back(file.fileInformation.GetPath());
        return paths;
    }

    // Checks the predicate before each 5 ms sleep, so a condition that already holds returns true
    // at once; returns false only after Patience has passed, and callers assert on that result.
    template <typename Predicate>
    bool WaitUntil(Predicate predicate)
    {
        // The steady clock cannot jump with wall-clock changes, so the deadline is always Patience
        // after the call.
        const auto deadline = std::chrono::steady_clock::now() + Patience;
        while (!predicate())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    // Collects what the channel hands over when a run ends.
    class Completion
    {
    public:
        // The returned lambda captures this, so the Completion must outlive every channel holding
        // the callback; fixture channels are test locals, and ChannelOverLoopback destroys its
        // channel before this member.
        DataChannel::CompletionCallback Callback()
        {
            return [this](const TransferData& record, const DataChannel::Files& files, const std::string& reportText) {
                // The channel may invoke the callback from its own worker thread, so every field
                // is written under the mutex that Calls and WaitForCall also take.
                std::lock_guard<std::mutex> lock(mutex);
                ++calls;
                lastRecord = record;
                lastFiles = files;
                lastReport = reportText;
                // Wakes WaitForCall; notify_all also covers several waiters, though these tests
                // wait from one thread.
                called.notify_all();
            };
        }

        bool WaitForCall()
        {
            std::unique_lock<std::mutex> lock(mutex);
            // The predicate covers both a call made before the wait began and spurious wakeups;
            // the result is false only if no call arrived within Patience.
            return called.wait_for(lock, Patience, [this] { return calls > 0; });
        }

        int Calls()
        {
            std::lock_guard<std::mutex> lock(mutex);
            return calls;
        }

        // One mutex guards the count and all three last-call fields, so they always describe the
        // same call.
        std::mutex mutex;
        std::condition_variable called;
        // Counts every invocation, so tests can assert that a run was reported exactly once, or
        // never.
        int calls = 0;
        TransferData lastRecord;
        DataChannel::Files lastFiles;
        std::string lastReport;
    };

    class DataChannelTest : public ::testing::Test
    {
    protected:
        // Each call replaces the fixture's processor, and only the last one stays referenced here.
        // A simulated disk lets file sizes shape segments with no file behind them. The channel
        // limit is later handed to the tributary on Start and caps every SetBandwidthLimit.
        std::unique_ptr<DataChannel> MakeChannel(bool simulatedDisk = false,
                                                 const OptionalBandwidth& limit = std::nullopt)
        {
            processor = DiskSegmentProcessor::Create(simulatedDisk, nullptr);
            auto channel = DataChannel::Create(limit, processor, std::nullopt);
            // The fake wraps the current shared state, so tests that loop over cases reset
            // tributary just before calling MakeChannel.
            channel->AttachTributary(std::make_unique<FakeTributary>(tributary), completion.Callback());
            return channel;
        }

        // Starts as a download over the receiving network side; the simulated flag is passed
        // straight through, and with it set the channel completes without calling back or writing
        // anything.
        void StartReceiving(DataChannel& channel, const WorkUnitList::Files& files, bool simulated = false)
        {
            channel.Start(Session, "alice", L"source", L"destination", "report", simulated,
                          DataTransferDirection::Download, NetworkDirection::Receive, Transfer,
                          WorkUnitList("transfer name", files));
        }

        // Sending is never simulated at run level here; a simulated disk is chosen separately
        // through MakeChannel.
        void StartSending(DataChannel& channel, const WorkUnitList::Files& files)
        {
            channel.Start(Session, "alice", L"source", L"destination", "report", false,
                          DataTransferDirection::Upload, NetworkDirection::Send, Transfer,
                          WorkUnitList("transfer name", files));
        }

        // Uses EXPECT rather than ASSERT so a missing status is recorded as a failure while the
        // test still gets a default status to inspect.
        TransferStatus Status(const DataChannel& channel)
        {
            TransferStatus status;
            EXPECT_TRUE(channel.GetStatus(status));
            return status;
        }

        // Lists only the folder's top-level names, so a test can prove that no partial or stray
        // file sits beside the one expected.
        std::vector<std::filesystem::path> FolderEntries() const
        {
            std::vector<std::filesystem::path> entries;
            for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
                entries.push_back(entry.path().filename());
            return entries;
        }

        // Shared with each FakeTributary, so the test both scripts the fake's behaviour and reads
        // back what the channel asked of it.
        std::shared_ptr<FakeTributaryState> tributary = std::make_shared<FakeTributaryState>();
        std::shared_ptr<DiskSegmentProcessor> processor;
        Completion completion;
        TestSupport::TemporaryFolder folder;
    };

    TEST_F(DataChannelTest, BeforeStartThereIsNoStatusAndCloseDoesNothing)
    {
        // Before Start the channel has no status and no transfer id; two Close calls show that
        // closing is repeatable and leaves the tributary unstopped.
        auto channel = MakeChannel();
        TransferStatus status;
        EXPECT_FALSE(channel->GetStatus(status));
        EXPECT_FALSE(channel->GetTransferId());
        EXPECT_FALSE(channel->IsStarted());
        channel->Close();
        channel->Close();
        EXPECT_EQ(0, tributary->stops);
        EXPECT_EQ(TransferPhase::Preparing, channel->GetState());
    }

    TEST_F(DataChannelTest, StartWithoutATributaryFails)
    {
        // No AttachTributary call, so Start must throw with the null-tributary message and leave
        // the channel unstarted.
        auto channel = DataChannel::Create(std::nullopt, DiskSegmentProcessor::Create(true, nullptr), std::nullopt);
        EXPECT_EQ("Null pointer: tributary", TestSupport::MessageOf([&] {
                      channel->Start(Session, "alice", L"s", L"d", "", false, DataTransferDirection::Upload,
                                     NetworkDirection::Send, Transfer, WorkUnitList("t", {}));
                  }));
        EXPECT_FALSE(channel->IsStarted());
    }

    TEST_F(DataChannelTest, NetworkWorkersAreNumberedInTheOrderTheChannelsAreMade)
    {
        // Reads the first channel's number instead of assuming a fixed base; only the consecutive
        // numbering of later channels is checked.
        const auto first = MakeChannel(true);
        const auto second = MakeChannel(true);
        const auto third = MakeChannel(true);
        const std::string prefix = "NetworkSegmentIO_";
        for (const auto* channel : {first.get(), second.get(), third.get()})
            ASSERT_EQ(prefix, channel->GetNetworkWorkerName().substr(0, prefix.size()));
        const int number = std::stoi(first->GetNetworkWorkerName().substr(prefix.size()));
        EXPECT_EQ(prefix + std::to_string(number + 1), second->GetNetworkWorkerName());
        EXPECT_EQ(prefix + std::to_string(number + 2), third->GetNetworkWorkerName());
    }

    TEST_F(DataChannelTest, AReceivingChannelReportsResumedBytesWhilePreparingThenItsProgress)
    {
        // Hold keeps the fake's receive waiting, so the run stays in progress while its status is
        // examined.
        tributary->receiveMode = FakeTributaryState::ReceiveMode::Hold;
        tributary->rate = 1234.5;
        auto channel = MakeChannel();
        StartReceiving(*channel, {File(folder.Path() / "a.bin", 10000, 4096), File(folder.Path() / "b.bin", 3000)});
        // Waiting until the fake has seen a receive means the network worker is already inside the
        // first segment.
        ASSERT_TRUE(WaitUntil([&] {
            // The channel's network worker adds to the list meanwhile.
            std::lock_guard<std::mutex> lock(tributary->mutex);
            return !tributary->received.empty();
        }));
        EXPECT_EQ(1, tributary->starts);
        EXPECT_EQ(Transfer.GetGuid(), tributary->startIdentifier);
        EXPECT_TRUE(channel->IsStarted());
        EXPECT_EQ(NetworkDirection::Receive, channel->GetNetworkDirection());

        TransferStatus status;
        // Prefilled fields show that GetStatus leaves mountPoint and networkDirection as the
        // caller set them.
        status.mountPoint = "kept";
        status.networkDirection = 7;
        ASSERT_TRUE(channel->GetStatus(status));
        EXPECT_EQ(Transfer, status.guidId);
        EXPECT_EQ("transfer name", status.transferName);
        EXPECT_EQ(L"source", status.sourceLabel);
        EXPECT_EQ(L"destination", status.destinationLabel);
        EXPECT_EQ(DataTransferDirection::Download, status.dataTransferDirection);
        EXPECT_EQ(TransferPhase::Preparing, status.transferState);
        // Only the 4096 resumed bytes count as done while the run is preparing, even though the
        // fake's rate is already reported.
        EXPECT_EQ(4096, status.bytesTransferred);
        // The file bytes: 5904 left of the first file and the second file; the page that pads the
        // first on the wire is not counted.
        EXPECT_EQ(5904 + 3000 + 4096, status.totalBytes);
        EXPECT_DOUBLE_EQ(1234.5, status.receiveBandwidthInBytesPerSecond);
        EXPECT_EQ("kept", status.mountPoint);
        EXPECT_EQ(7, status.networkDirection);

        // The owner's tributary reports the first data; the progress is the bytes of the segment so far.
        channel->SetState(TransferPhase::Transferring);
        // The counter is the wire offset within the segment; 1000 wire bytes land inside a.bin's
        // 5904 remaining bytes, so progress is 4096 + 1000.
        tributary->counter = 1000;
        status = Status(*channel);
        EXPECT_EQ(TransferPhase::Transferring, status.transferState);
        EXPECT_EQ(4096 + 1000, status.bytesTransferred);
        // Padding on the wire is no progress.
        tributary->counter = 8192;
        // a.bin's remaining bytes fill wire offsets 0 to 5904, and the pad runs on to 8192, so
        // counter 8192 still yields only 5904 of progress.
        EXPECT_EQ(4096 + 5904, Status(*channel).bytesTransferred);
        // b.bin starts at wire offset 8192, so counter 9192 means 1000 of its bytes have arrived.
        tributary->counter = 8192 + 1000;
        EXPECT_EQ(4096 + 5904 + 1000, Status(*channel).bytesTransferred);
        // Counter 12288 lies past b.bin's end at 8192 + 3000 = 11192, so progress stops at the
        // full 13000 bytes.
        tributary->counter = 12288;
        EXPECT_EQ(4096 + 5904 + 3000, Status(*channel).bytesTransferred);

        // Dropping the transfer id hides the status but does not stop the run.
        channel->ClearTransferId();
        TransferStatus none;
        EXPECT_FALSE(channel->GetStatus(none));
        EXPECT_TRUE(channel->IsRunning());

        // Closing ends the run; the receiving side still reports it, as cancelled.
        channel->Close();
        EXPECT_FALSE(channel->IsStarted());
        EXPECT_FALSE(channel->IsRunning());
        ASSERT_EQ(1, completion.Calls());
        // A receive ended by Close is still reported once, as cancelled, with no finished files.
        EXPECT_EQ(TransferPhase::AbortedOrCancelled, completion.lastRecord.transferState);
        EXPECT_TRUE(completion.lastFiles.empty());
        // Close stops the tributary exactly once.
        EXPECT_EQ(1, tributary->stops);
        // Nothing arrived, so nothing was written.
        EXPECT_TRUE(FolderEntries().empty());
    }

    TEST_F(DataChannelTest, CloseLetsTheOwnerWakeTheConnectionOnceTheTributaryKnowsTheRunEnds)
    {
        tributary->receiveMode = FakeTributaryState::ReceiveMode::Hold;
        auto channel = MakeChannel();
        // The handler writes into the same endings list under the fake's mutex, so the fake's own
        // entries and the handler's form one ordered sequence.
        channel->SetInterruptHandler([this] {
            std::lock_guard<std::mutex> lock(tributary->mutex);
            tributary->endings.push_back("handler");
        });
        StartReceiving(*channel, {File(folder.Path() / "a.bin", 100)});
        channel->Close();
        // The required order is that the tributary learns of the interrupt first, then the owner's
        // handler runs, and only then is the tributary stopped.
        EXPECT_EQ((std::vector<std::string>{"interrupt", "handler", "stop"}), tributary->endings);
    }

    TEST_F(DataChannelTest, CloseStopsTheTributaryBeforeTheRunAndItsDiskRequestsLearnThatTheChannelStopped)
    {
        // A disk request that finds the channel stopped ends its segment early; a sender still at
        // work then must already be stopped, or it would send what lies beyond.
        tributary->receiveMode = FakeTributaryState::ReceiveMode::Hold;
        auto channel = MakeChannel();
        StartReceiving(*channel, {File(folder.Path() / "a.bin", 100)});
        ASSERT_TRUE(channel->IsRunning());
        // Records IsRunning at the moment of the stop, which lets the test prove the stop came
        // while the run still counted as running.
        std::vector<bool> runningAtStop;
        tributary->onStop = [&] { runningAtStop.push_back(channel->IsRunning()); };
        channel->Close();
        EXPECT_EQ(std::vector<bool>{true}, runningAtStop) << "the channel still counted as running when its tributary stopped";
        EXPECT_FALSE(channel->IsRunning());
    }

    TEST_F(DataChannelTest, ARunThatEndedEarlyGivesItsResidentPagesBackOnceNoStepHoldsItsBuffers)
    {
        // Resident places exist only with huge pages, so without them there is nothing to check.
        if (!Pal::HugePagesAvailable())
            GTEST_SKIP() << "Without huge pages no buffer takes a resident place.";
        tributary->receiveMode = FakeTributaryState::ReceiveMode::Fail;
        auto channel = MakeChannel();
        // Must be set before Start for the run's buffers to take resident places.
        channel->KeepLargeFileSegmentsResident();
        StartReceiving(*channel, {File(folder.Path() / "large.bin", 40 * 1024 * 1024)});
        // The fake's receive fails, so the run ends aborted on its own, without any Close.
        ASSERT_TRUE(completion.WaitForCall());
        ASSERT_TRUE(WaitUntil([&] { return !channel->IsRunning(); }));
        ASSERT_EQ(TransferPhase::AbortedOrCancelled, channel->GetState());
        // The tributary still holds the buffer of the failed receive: its pages stay.
        ASSERT_NE(nullptr, tributary->lastBuffer);
        // A buffer still held by the tributary keeps its resident pages even though the run has
        // ended.
        EXPECT_FALSE(SegmentTests::EveryResidentPlaceIsFree());
        // Once it lets go, the channel (which lives on until its owner's next transfer) holds none.
        tributary->lastBuffer.reset();
        // Polled, because the pages return only once the last holder lets go of the buffer.
        EXPECT_TRUE(WaitUntil([] { return SegmentTests::EveryResidentPlaceIsFree(); }));
        EXPECT_TRUE(channel->IsStarted()) << "not closed: the run's end alone gave them back";
    }

    TEST_F(DataChannelTest, AReceivedFileIsWrittenAndReportedWithTheTransferRecord)
    {
        // A real disk and the fake's default receive mode, so the fake delivers the whole segment
        // and the file is written for real.
        auto channel = MakeChannel();
        const auto path = folder.Path() / "received.bin";
        StartReceiving(*channel, {File(path, 100)});
        ASSERT_TRUE(completion.WaitForCall());
        ASSERT_TRUE(WaitUntil([&] { return !channel->IsRunning(); }));

        const TransferData& record = completion.lastRecord;
        EXPECT_EQ(Session, record.sessionID);
        EXPECT_EQ("alice", record.userName);
        EXPECT_EQ(Transfer, record.transferID);
        EXPECT_EQ("transfer name", record.transferName);
        EXPECT_EQ(DataTransferDirection::Download, record.direction);
        EXPECT_EQ(TransferPhase::Completed, record.transferState);
        // The file's bytes, not the whole page it was written in.
        EXPECT_EQ(100, record.bytes);
        EXPECT_TRUE(record.faultString.empty());
        ASSERT_EQ(1u, completion.lastFiles.size());
        EXPECT_EQ(path.wstring(), completion.lastFiles[0].fileInformation.GetPath());
        // The report text given to Start is passed back unchanged to the callback.
        EXPECT_EQ("report", completion.lastReport);

        const TransferStatus status = Status(*channel);
        EXPECT_EQ(TransferPhase::Completed, status.transferState);
        EXPECT_EQ(100, status.totalBytes);
        EXPECT_EQ(100, status.bytesTransferred);

        std::ifstream stream(path, std::ios::binary);
        const std::string content((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
        ASSERT_EQ(100u, content.size());
        // Every byte of the written file must equal PatternByte(0, index), with no pad bytes past
        // the file's 100.
        for (std::size_t index = 0; index < content.size(); ++index)
            ASSERT_EQ(PatternByte(0, static_cast<std::int64_t>(index)), static_cast<std::uint8_t>(content[index])) << index;
        // Only the final name remains, so no partial-name file was left behind after the finished
        // write.
        EXPECT_EQ(std::vector<std::filesystem::path>{"received.bin"}, FolderEntries());
    }

    TEST_F(DataChannelTest, ATransferWithoutSegmentsCompletesAtOnce)
    {
        auto channel = MakeChannel();
        // An empty file list makes no segments; the run completes and reports without ever asking
        // the tributary to receive.
        StartReceiving(*channel, {});
        ASSERT_TRUE(completion.WaitForCall());
        EXPECT_EQ(TransferPhase::Completed, completion.lastRecord.transferState);
        EXPECT_TRUE(tributary->received.empty());
    }

    TEST_F(DataChannelTest, AFailedReceiveWritesOnlyItsWholePagesUnderThePartialNameAndAborts)
    {
        NetworkTests::LogCapture log;
        // Fail mode makes the fake's receive fail partway through the only segment.
        tributary->receiveMode = FakeTributaryState::ReceiveMode::Fail;
        auto channel = MakeChannel();
        StartReceiving(*channel, {File(folder.Path() / "big.bin", 20000)});
        ASSERT_TRUE(completion.WaitForCall());
        ASSERT_TRUE(WaitUntil([&] { return !channel->IsRunning(); }));

        EXPECT_EQ(TransferPhase::AbortedOrCancelled, completion.lastRecord.transferState);
        EXPECT_EQ(TransferPhase::AbortedOrCancelled, channel->GetState());
        // The cut file keeps its partial name and is no finished file of the transfer.
        EXPECT_TRUE(completion.lastFiles.empty());
        ASSERT_NE(nullptr, tributary->lastBuffer);
        // The fake's failed receive left 12288 valid bytes; exactly those reach the disk, not the
        // whole 20000-byte file.
        EXPECT_EQ(12288, tributary->lastBuffer->GetValidBytes());
        // The failure is logged at Error level with the transfer id and the disk-side reason.
        EXPECT_TRUE(log.Contains(Pal::Logging::Error, "DataChannel RunNetworkIOTask failure for " +
                                                          Transfer.ToString() + ", Problem writing segment"));
        // What arrived is kept for a resume, never under the final name.
        const std::filesystem::path partial = Vantorel::Core::Types::IO::ToPartialFilePath((folder.Path() / "big.bin").wstring());
        // Only the partial-name file exists, sized to the valid bytes, so a later resume can
        // continue from 12288.
        EXPECT_EQ(std::vector<std::filesystem::path>{partial.filename()}, FolderEntries());
        EXPECT_EQ(12288u, std::filesystem::file_size(partial));
    }

    TEST_F(DataChannelTest, AReceiveThatEndsShortOfItsSegmentFailsWhateverTheTributarySays)
    {
        // Short mode ends the receive before the segment is full, whatever outcome the fake
        // reports for it.
        tributary->receiveMode = FakeTributaryState::ReceiveMode::Short;
        auto channel = MakeChannel();
        StartReceiving(*channel, {File(folder.Path() / "first.bin", 3000), File(folder.Path() / "last.bin", 7000)});
        ASSERT_TRUE(completion.WaitForCall());
        ASSERT_TRUE(WaitUntil([&] { return !channel->IsRunning(); }));

        EXPECT_EQ(TransferPhase::AbortedOrCancelled, completion.lastRecord.transferState);
        EXPECT_EQ(TransferPhase::AbortedOrCancelled, channel->GetState());
        // Only what is whole under its final name counts; the rest waits under its partial name.
        EXPECT_EQ(std::vector<std::wstring>{(folder.Path() / "first.bin").wstring()}, PathsOf(completion.lastFiles));
        EXPECT_FALSE(std::filesystem::exists(folder.Path() / "last.bin"));
    }

    TEST_F(DataChannelTest, ASendingChannelSendsEverySegmentInOrderAndReportsOnlyAStoredStatus)
    {
        // Simulated disk: the sizes make three segments without any file behind them.
        auto channel = MakeChannel(true);
        // A simulated disk needs no files at these paths; the two sizes split into three segments.
        StartSending(*channel, {File("/nowhere/one", 40 * 1024 * 1024), File("/nowhere/two", 30 * 1024 * 1024)});
        ASSERT_TRUE(WaitUntil([&] { return !channel->IsRunning(); }));
        {
            std::lock_guard<std::mutex> lock(tributary->mutex);
            // Segment indices are sent in order, each exactly once.
            EXPECT_EQ((std::vector<std::int32_t>{0, 1, 2}), tributary->sent);
        }
        EXPECT_EQ(TransferPhase::Completed, channel->GetState());
        // The sending side hands nothing over.
        EXPECT_EQ(0, completion.Calls());

        TransferStatus status;
        // Once the run has ended a sending channel has no status of its own; a status appears only
        // after SetTransferStatus stores one.
        EXPECT_FALSE(channel->GetStatus(status));

        auto stored = std::make_unique<TransferStatus>();
        stored->guidId = TransferID(Pal::Guid("99999999-2222-3333-4444-555555555555"));
        stored->transferName = "stored";
        stored->bytesTransferred = 5;
        stored->totalBytes = 9;
        stored->elapsedTime = 3000;
        stored->transferState = TransferPhase::Transferring;
        stored->dataTransferDirection = DataTransferDirection::Upload;
        stored->mountPoint = "share";
        channel->SetTransferStatus(std::move(stored));

        // GetStatus copies the stored fields but keeps the caller's mountPoint rather than the
        // stored "share".
        status.mountPoint = "kept";
        ASSERT_TRUE(channel->GetStatus(status));
        EXPECT_EQ("stored", status.transferName);
        EXPECT_EQ(5, status.bytesTransferred);
        EXPECT_EQ(9, status.totalBytes);
        EXPECT_EQ(3000, status.elapsedTime);
        EXPECT_EQ(TransferPhase::Transferring, status.transferState);
        EXPECT_EQ(DataTransferDirection::Download, status.dataTransferDirection);
        EXPECT_EQ("kept", status.mountPoint);

        // Closing drops the stored status.
        channel->Close();
        // After Close, GetStatus returns false again.
        EXPECT_FALSE(channel->GetStatus(status));
    }

    TEST_F(DataChannelTest, AChannelWhoseLargeFileSegmentsStayedResidentGivesThemBackOnceEverySegmentIsDone)
    {
        if (!Pal::HugePagesAvailable())
            GTEST_SKIP() << "Without huge pages every large file's buffer keeps its pages.";
        auto channel = MakeChannel(true);
        // Asks for resident segments before Start; after a completed run every resident place must
        // be free while the channel still exists.
        channel->KeepLargeFileSegmentsResident();
        StartSending(*channel, {File("/nowhere/one", 40 * 1024 * 1024), File("/nowhere/two", 30 * 1024 * 1024)});
        ASSERT_TRUE(WaitUntil([&] { return !channel->IsRunning(); }));
        ASSERT_EQ(TransferPhase::Completed, channel->GetState());
        // The channel lives on, as a client's does until its next transfer: its buffers have left
        // their places to others.
        EXPECT_TRUE(SegmentTests::EveryResidentPlaceIsFree());
    }

    TEST_F(DataChannelTest, ASimulatedChannelNeverCallsItsCompletionCallback)
    {
        auto channel = MakeChannel(true);
        // The simulated run flag on Start means the channel completes without a callback and
        // without writing any file.
        StartReceiving(*channel, {File(folder.Path() / "never.bin", 100)}, true);
        ASSERT_TRUE(WaitUntil([&] { return !channel->IsRunning(); }));
        EXPECT_EQ(TransferPhase::Completed, channel->GetState());
        EXPECT_EQ(0, completion.Calls());
        EXPECT_TRUE(FolderEntries().empty());
    }

    TEST_F(DataChannelTest, TheClockRunsOnlyWhileTransferring)
    {
        tributary->receiveMode = FakeTributaryState::ReceiveMode::Hold;
        auto channel = MakeChannel();
        StartReceiving(*channel, {File(folder.Path() / "a.bin", 100)});
        // Elapsed time stays at zero until the run enters Transferring.
        EXPECT_EQ(0, Status(*channel).elapsedTime);

        channel->SetState(TransferPhase::Transferring);
        const TransferStatus first = Status(*channel);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Entering Transferring again keeps the start time, so elapsed time covers at least the 20
        // ms sleep.
        channel->SetState(TransferPhase::Transferring);
        const TransferStatus second = Status(*channel);
        // A second entry restarts nothing.
        EXPECT_EQ(first.transferStartDateTime, second.transferStartDateTime);
        EXPECT_GE(second.elapsedTime, 20);

        // Completed freezes the clock; the later sleep must not change elapsed time.
        channel->SetState(TransferPhase::Completed);
        const std::int64_t stopped = Status(*channel).elapsedTime;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(stopped, Status(*channel).elapsedTime);
        EXPECT_EQ(TransferPhase::Completed, Status(*channel).transferState);
    }

    TEST_F(DataChannelTest, BandwidthChangesNeverExceedTheLimitTheChannelWasMadeWith)
    {
        struct Case
        {
            // channelLimit is set at creation, requested is passed to SetBandwidthLimit, and
            // expected is what the tributary must receive.
            OptionalBandwidth channelLimit;
            OptionalBandwidth requested;
            OptionalBandwidth expected;
            std::string logText;
        };
        const BandwidthBitsPerSecond million(1000000);
        const BandwidthBitsPerSecond half(500000);
        const BandwidthBitsPerSecond two(2000000);
        // A request above the channel limit is cut to it, an absent request falls back to it, and
        // without a channel limit the request passes as is, including unlimited.
        const Case cases[] = {
            {million, std::nullopt, million, "Dynamically updating bandwidth to: 1000000"},
            {million, half, half, "Dynamically updating bandwidth to: 500000"},
            {million, two, million, "Dynamically updating bandwidth to: 1000000"},
            {std::nullopt, std::nullopt, std::nullopt, "Dynamically setting unlimited bandwidth"},
            {std::nullopt, two, two, "Dynamically updating bandwidth to: 2000000"},
        };
        for (const Case& c : cases)
        {
            NetworkTests::LogCapture log;
            // A fresh state per case keeps limits holding only this case's call.
            tributary = std::make_shared<FakeTributaryState>();
            auto channel = MakeChannel(true, c.channelLimit);
            channel->SetBandwidthLimit(c.requested);
            // SetBandwidthLimit forwards to the tributary at once, even though the channel was
            // never started.
            ASSERT_EQ(1u, tributary->limits.size());
            EXPECT_EQ(c.expected, tributary->limits[0]);
            EXPECT_TRUE(log.Contains(Pal::Logging::Debug, c.logText)) << c.logText;
        }
    }

    TEST_F(DataChannelTest, StartHandsTheChannelLimitToTheTributaryAndStatisticsResetReachesIt)
    {
        tributary->receiveMode = FakeTributaryState::ReceiveMode::Hold;
        auto channel = MakeChannel(false, BandwidthBitsPerSecond(64000));
        StartReceiving(*channel, {File(folder.Path() / "a.bin", 100)});
        // Start hands the channel's creation limit to the tributary.
        EXPECT_EQ(OptionalBandwidth(BandwidthBitsPerSecond(64000)), tributary->startLimit);
        channel->ResetStatistics();
        // ResetStatistics is forwarded to the tributary exactly once.
        EXPECT_EQ(1, tributary->statisticsResets);
    }

    TEST_F(DataChannelTest, FirstFilesAreCopiesOfTheLeadingFilesWithoutTheFolders)
    {
        tributary->receiveMode = FakeTributaryState::ReceiveMode::Hold;
        auto channel = MakeChannel();
        StartReceiving(*channel, {Folder(folder.Path() / "empty"), File(folder.Path() / "a", 1),
                                  Folder(folder.Path() / "sub"), File(folder.Path() / "sub" / "b", 2),
                                  File(folder.Path() / "c", 3)});
        // Counts of zero or less give an empty list.
        EXPECT_TRUE(channel->GetFirstFiles(0).empty());
        EXPECT_TRUE(channel->GetFirstFiles(-1).empty());
        // A receiver that finished two files finished a and b: no folder takes a file's place.
        EXPECT_EQ((std::vector<std::wstring>{(folder.Path() / "a").wstring(), (folder.Path() / "sub" / "b").wstring()}),
                  PathsOf(channel->GetFirstFiles(2)));
        // A count past the end gives all three files and still no folder.
        EXPECT_EQ(3u, channel->GetFirstFiles(10).size());
    }

    TEST_F(DataChannelTest, TheEndRecordNamesTheFilesThatFinishedAndNoFolder)
    {
        auto channel = MakeChannel();
        // An empty folder ahead of the files, and one between them.
        StartReceiving(*channel, {Folder(folder.Path() / "empty"), File(folder.Path() / "a.bin", 100),
                                  Folder(folder.Path() / "sub"), File(folder.Path() / "sub" / "b.bin", 5000),
                                  File(folder.Path() / "c.bin", 70)});
        ASSERT_TRUE(completion.WaitForCall());
        ASSERT_TRUE(WaitUntil([&] { return !channel->IsRunning(); }));
        EXPECT_EQ(TransferPhase::Completed, completion.lastRecord.transferState);
        EXPECT_EQ((std::vector<std::wstring>{(folder.Path() / "a.bin").wstring(),
                                             (folder.Path() / "sub" / "b.bin").wstring(),
                                             (folder.Path() / "c.bin").wstring()}),
                  PathsOf(completion.lastFiles));
        // 5170 = 100 + 5000 + 70, the three files' bytes; the folders add nothing.
        EXPECT_EQ(5170, completion.lastRecord.bytes);
    }

    TEST_F(DataChannelTest, ClosingFromTheCompletionCallbackNeitherHangsNorCrashes)
    {
        processor = DiskSegmentProcessor::Create(false, nullptr);
        // Built by hand because the callback must capture the channel itself.
        std::unique_ptr<DataChannel> channel = DataChannel::Create(std::nullopt, processor, std::nullopt);
        std::promise<void> closed;
        channel->AttachTributary(std::make_unique<FakeTributary>(tributary),
                                 [&](const TransferData&, const DataChannel::Files&, const std::string&) {
                                     // Close runs inside the channel's own callback; the promise
                                     // lets the test fail after Patience instead of hanging if
                                     // Close waits on the callback.
                                     channel->Close();
                                     closed.set_value();
                                 });
        StartReceiving(*channel, {File(folder.Path() / "a.bin", 100)});
        ASSERT_EQ(std::future_status::ready, closed.get_future().wait_for(Patience));
        EXPECT_FALSE(channel->IsStarted());
        // Destroying the channel after that reentrant Close must also finish without crashing.
        channel.reset();
    }

    // However a run ends (completed, failed, closed), once it has ended its file list goes but for
    // what its report still reads: all of it on the receiving side, the files' records on the sending
    // side until the report has read them. The status still shows the bytes the run moved.
    TEST_F(DataChannelTest, AnEndedRunLetsGoOfItsListHoweverItEndedAndItsStatusKeepsItsBytes)
    {
        using ReceiveMode = FakeTributaryState::ReceiveMode;
        // counter is the fake's byte count at the end of the run, which the receiving side reports
        // as its bytes transferred.
        struct Case
        {
            const char* name;
            NetworkDirection direction;
            ReceiveMode mode;
            // The data side's count of bytes when the run ends (the receiving side's progress).
            std::int32_t counter;
            // Ended by the owner's close while its segment is held.
            bool close;
            // Sending: from a simulated disk, or from a file that is not there.
            bool simulatedDisk;
            TransferPhase phase;
            std::int64_t bytesShown;
        };
        // A failed receive at counter 13192 shows 13192 of the 20000 bytes; SourceMissing sends
        // from a real disk with no file at the path, so the run aborts; bytesShown is only checked
        // on the receiving side.
        const Case cases[] = {
            {"ReceivedWhole", NetworkDirection::Receive, ReceiveMode::Fill, 0, false, false, TransferPhase::Completed, 20000},
            {"ReceiveFailed", NetworkDirection::Receive, ReceiveMode::Fail, 13192, false, false,
             TransferPhase::AbortedOrCancelled, 13192},
            {"ClosedWhileReceiving", NetworkDirection::Receive, ReceiveMode::Hold, 1000, true, false,
             TransferPhase::AbortedOrCancelled, 1000},
            {"SentWhole", NetworkDirection::Send, ReceiveMode::Fill, 0, false, true, TransferPhase::Completed, 0},
            {"SourceMissing", NetworkDirection::Send, ReceiveMode::Fill, 0, false, false,
             TransferPhase::AbortedOrCancelled, 0},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            // Replaced before MakeChannel so each case's fake starts with empty logs and its own
            // mode.
            tributary = std::make_shared<FakeTributaryState>();
            tributary->receiveMode = c.mode;
            tributary->counter = c.counter;
            auto channel = MakeChannel(c.simulatedDisk);
            std::atomic<int> sheds{0};
            std::atomic<std::size_t> stillHeld{0};
            // Atomics, since the channel may call the handler from its worker while the test
            // thread reads the values.
            channel->SetListShedHandler([&](std::size_t held) {
                stillHeld = held;
                ++sheds;
            });
            const WorkUnitList::Files files = {File(folder.Path() / (std::string(c.name) + ".bin"), 20000)};
            if (c.direction == NetworkDirection::Receive)
                StartReceiving(*channel, files);
            else
                StartSending(*channel, files);
            if (c.close)
            {
                ASSERT_TRUE(WaitUntil([&] {
                    std::lock_guard<std::mutex> lock(tributary->mutex);
                    return !tributary->received.empty();
                }));
                channel->Close();
            }
            // The list is dropped once per run, however it ended.
            ASSERT_TRUE(WaitUntil([&] { return sheds.load() > 0; })) << "the list goes once the run has ended";
            EXPECT_EQ(1, sheds.load());
            EXPECT_EQ(c.phase, channel->GetState());
            if (c.direction == NetworkDirection::Receive)
            {
                // The receiving side keeps nothing, yet its status still shows the bytes moved and
                // the full total.
                EXPECT_EQ(0u, stillHeld.load());
                EXPECT_TRUE(channel->GetFirstFiles(1).empty());
                EXPECT_EQ(c.bytesShown, Status(*channel).bytesTransferred);
                EXPECT_EQ(20000, Status(*channel).totalBytes);
                continue;
            }
            // The report reads the files once; then they go too.
            EXPECT_EQ(Vantorel::Core::Types::IO::HeldBytesOf(files), stillHeld.load());
            EXPECT_EQ(PathsOf(files), PathsOf(channel->GetFirstFiles(1)));
            EXPECT_EQ(std::optional<std::size_t>(0), channel->ForgetFilesOfEndedRun());
            EXPECT_TRUE(channel->GetFirstFiles(1).empty());
        }
    }

    // A real channel over one end of a loopback connection, with a real disk side; the test plays
    // the peer on the other end.
    class ChannelOverLoopback
    {
    public:
        // The recycler keeps the buffers from one channel to the next, as a client's or a server's does.
        ChannelOverLoopback(const std::shared_ptr<DiskSegmentProcessor>& processor,
                            const std::shared_ptr<Vantorel::Core::Common::Channel::SegmentBufferRecycler>& recycler)
            : pair(NetworkTests::MakeConnectedPair())
        {
            // The channel's side waits up to 1000 ms per receive, while the peer's short 20 ms
            // timeout lets its loop notice the closed flag often.
            pair.server->SetReceiveTimeout(1000);
            pair.client->SetReceiveTimeout(20);
            // Each instance builds its own channel but shares the processor and recycler passed
            // in, so buffers carry from round to round.
            channel = DataChannel::Create(std::nullopt, processor, std::nullopt);
            channel->UseBufferRecycler(recycler);
            Pal::Network::Socket* socket = pair.server.get();
            // As the client and the server do: ending the connection wakes a blocked call.
            channel->SetInterruptHandler([socket] { socket->Shutdown(); });
            // Both lambdas act on the server socket, which is the end the channel owns; the test
            // drives the client end as the peer.
            channel->AttachTributary(
                std::make_unique<Vantorel::Core::Common::Channel::StreamTributary>(
                    nullptr,
                    [socket](const void* bytes, int count, Pal::Network::NetworkError* error) {
                        return socket->Send(bytes, count, error);
                    },
                    [socket](void* bytes, int count, Pal::Network::NetworkError* error) {
                        return socket->Receive(bytes, count, error);
                    },
                    std::nullopt),
                completion.Callback());
        }

        ~ChannelOverLoopback()
        {
            // The channel first: its tributary uses the connection.
            channel.reset();
        }

        // Not copyable: the callback captures this Completion's address and the lambdas capture
        // this pair's raw socket pointer.
        ChannelOverLoopback(const ChannelOverLoopback&) = delete;
        ChannelOverLoopback& operator=(const ChannelOverLoopback&) = delete;

        // Declared before the channel, so the sockets outlive the channel even without the
        // explicit reset in the destructor.
        NetworkTests::ConnectedPair pair;
        Completion completion;
        std::unique_ptr<DataChannel> channel;
    };

    // Closing a channel during the last segment of a small transfer of several files (all of it is
    // the last segment), at varied moments while its bytes move. The peer never moves the whole
    // segment, so no round may end Completed, and a file counts as received only whole under its
    // final name.
    constexpr int CloseRounds = 40;

    TEST_F(DataChannelTest, AReceivingChannelClosedDuringItsLastSegmentNeverReportsCompleted)
    {
        processor = DiskSegmentProcessor::Create(false, nullptr);
        const auto recycler = std::make_shared<Vantorel::Core::Common::Channel::SegmentBufferRecycler>();
        const std::vector<std::int64_t> sizes = {3000, 5000, 7000};
        // A fixed seed makes the round-by-round amounts and delays repeat on every run.
        std::mt19937 random(46);
        for (int round = 0; round < CloseRounds; ++round)
        {
            SCOPED_TRACE("round " + std::to_string(round));
            const std::filesystem::path into = folder.Path() / ("round" + std::to_string(round));
            std::filesystem::create_directories(into);
            WorkUnitList::Files files;
            for (std::size_t index = 0; index < sizes.size(); ++index)
                files.push_back(File(into / ("file" + std::to_string(index) + ".bin"), sizes[index]));
            const WorkUnitList layout("layout", files);
            // All three files, 15000 bytes in total, must fit one segment, so closing during the
            // run is always closing during its last segment.
            ASSERT_EQ(1, layout.GetSegmentCount());
            // The peer prepares the segment at its padded wire size, although it never sends that
            // much.
            const auto wire = static_cast<std::size_t>(
                Vantorel::Core::Common::Channel::RoundUpToSegmentPage(layout.GetPastEndOffset(0)));
            std::vector<std::uint8_t> segment(wire);
            for (std::size_t index = 0; index < wire; ++index)
                segment[index] = PatternByte(0, static_cast<std::int64_t>(index));

            ChannelOverLoopback loopback(processor, recycler);
            StartReceiving(*loopback.channel, files);
            // Everything but a tail of the last file, in small pieces, while the channel closes.
            const auto pastEnd = static_cast<std::size_t>(layout.GetPastEndOffset(0));
            // Sends between half the segment and one byte short of its end: with pastEnd 15000
            // that is 7500 + r % 7500, at most 14999, so the segment never completes.
            const std::size_t sent = pastEnd / 2 + random() % (pastEnd / 2);
            // A close delay from 0 to 2999 µs lands the Close at varied points of the stream.
            const auto delay = std::chrono::microseconds(random() % 3000);
            std::thread peer([&] {
                for (std::size_t at = 0; at < sent;)
                {
                    Pal::Network::NetworkError error;
                    // 1024-byte pieces, with a yield between them, spread the data over many
                    // receives on the channel's side.
                    const int count = loopback.pair.client->Send(segment.data() + at,
                                                                 static_cast<int>(std::min<std::size_t>(1024, sent - at)), &error);
                    // A failed send, for example after Close shut the connection, ends the peer
                    // early.
                    if (count <= 0)
                        break;
                    at += static_cast<std::size_t>(count);
                    std::this_thread::yield();
                }
            });
            std::this_thread::sleep_for(delay);
            loopback.channel->Close();
            peer.join();

            EXPECT_NE(TransferPhase::Completed, loopback.channel->GetState());
            ASSERT_EQ(1, loopback.completion.Calls());
            EXPECT_EQ(TransferPhase::AbortedOrCancelled, loopback.completion.lastRecord.transferState);
            // What the record names is whole under its final name, and so is every file there.
            for (const auto& counted : loopback.completion.lastFiles)
                EXPECT_TRUE(std::filesystem::exists(counted.fileInformation.GetPath())) << counted.fileInformation.GetPath();
            // The tail of the last file never arrives, so at least that file is missing from the
            // record.
            EXPECT_LT(loopback.completion.lastFiles.size(), files.size());
            // Any file present under its final name must hold exactly its bytes of the segment,
            // taken from segmentOffset for its length.
            for (const auto& unit : layout.GetSegmentWorkUnits(0))
            {
                const std::filesystem::path path(unit.fileInformation.fileInformation.GetPath());
                if (!std::filesystem::exists(path))
                    continue;
                std::ifstream stream(path, std::ios::binary);
                const std::string content((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
                const auto begin = segment.begin() + unit.segmentOffset;
                EXPECT_TRUE(std::equal(begin, begin + unit.length, content.begin(), content.end(),
                                       [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); }))
                    << path << " is not whole under its final name";
            }
        }
    }

    TEST_F(DataChannelTest, ASendingChannelClosedDuringItsLastSegmentNeverReportsCompleted)
    {
        processor = DiskSegmentProcessor::Create(false, nullptr);
        const auto recycler = std::make_shared<Vantorel::Core::Common::Channel::SegmentBufferRecycler>();
        WorkUnitList::Files files;
        for (const std::size_t size : {100000u, 150000u, 120000u})
        {
            // Writes real source files of 100000, 150000 and 120000 bytes, all filled with 's',
            // which together fit one segment.
            const auto path = folder.WriteFile("source" + std::to_string(size) + ".bin", std::string(size, 's'));
            files.push_back(File(path, static_cast<std::int64_t>(size)));
        }
        const WorkUnitList layout("layout", files);
        ASSERT_EQ(1, layout.GetSegmentCount());
        const std::int64_t wire = Vantorel::Core::Common::Channel::RoundUpToSegmentPage(layout.GetPastEndOffset(0));
        // Far more than the connection's small buffers hold: a sender cannot finish before the peer
        // has read all but this.
        constexpr std::int64_t Unread = 128 * 1024;
        std::mt19937 random(47);
        for (int round = 0; round < CloseRounds; ++round)
        {
            SCOPED_TRACE("round " + std::to_string(round));
            ChannelOverLoopback loopback(processor, recycler);
            // Small buffers on both ends keep little data in flight, so the sender blocks on the
            // peer's reading.
            ASSERT_TRUE(Pal::Network::SetSocketBufferOption(*loopback.pair.server, Pal::Network::SocketBuffer::Send, 8192));
            ASSERT_TRUE(Pal::Network::SetSocketBufferOption(*loopback.pair.client, Pal::Network::SocketBuffer::Receive, 8192));
            StartSending(*loopback.channel, files);
            // toRead is in [0, wire - Unread), so at least 128 KiB always stays unread and the
            // sender cannot complete.
            const std::int64_t toRead = static_cast<std::int64_t>(random() % static_cast<std::uint32_t>(wire - Unread));
            const auto delay = std::chrono::microseconds(random() % 3000);
            std::atomic<bool> closed{false};
            std::thread peer([&] {
                std::vector<std::uint8_t> chunk(4096);
                // Stops at toRead or once the closed flag is set, whichever comes first.
                for (std::int64_t read = 0; read < toRead && !closed;)
                {
                    Pal::Network::NetworkError error;
                    const int count = loopback.pair.client->Receive(
                        chunk.data(), static_cast<int>(std::min<std::int64_t>(4096, toRead - read)), &error);
                    // A timeout is the peer's 20 ms receive limit, not an error; the loop retries
                    // and checks the closed flag again.
                    if (error.GetKind() == Pal::Network::NetworkErrorTimedOut)
                        continue;
                    // Zero or a failure means the channel's side has ended the connection.
                    if (count <= 0)
                        break;
                    read += count;
                }
            });
            std::this_thread::sleep_for(delay);
            loopback.channel->Close();
            // Set only after Close returns, so the peer keeps reading, or timing out and retrying,
            // until then.
            closed = true;
            peer.join();
            // With part of the segment never read, every round must end aborted.
            EXPECT_EQ(TransferPhase::AbortedOrCancelled, loopback.channel->GetState());
        }
    }
}
