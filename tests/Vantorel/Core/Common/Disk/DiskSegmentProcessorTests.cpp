/*
 * Tests DiskSegmentProcessor, which takes segment read and write requests, runs them one at a time
 * in request order, and answers each with a future of the SegmentBuffer it was given, calling the
 * request's done function on its worker once the disk work ends. The first test reads a whole
 * transfer into one buffer with a sending processor and writes it out with a receiving one. It
 * then compares files, permissions, file-callback reports and both sides' DiskTransferState
 * counters. The other tests cover a request whose channel flag is cleared or whose state is reset,
 * a received segment that was cut short, a disk failure reaching the future without done, order
 * across channels, null arguments, and a moved-from processor.
 */
#include "Vantorel/Core/Common/Disk/DiskSegmentProcessor.h"

#include "Pal/Guid.h"
#include "Pal/IO/FileSystem.h"
#include "Pal/IO/Path.h"
#include "Pal/RuntimeException.h"
#include "Vantorel/Core/Common/Channel/WorkUnitList.h"
#include "Vantorel/Core/Common/Disk/SegmentSchedule.h"
#include "Vantorel/Core/Types/IO/PartialFiles.h"
#include "support/ExceptionText.h"
#include "support/PartialFileMarks.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

using namespace Vantorel::Core::Common;
using Disk::DiskSegmentProcessor;
using Segments::DiskTransferState;
using Segments::SegmentBuffer;
using Vantorel::Core::Types::Identifiers::TransferID;
using Vantorel::Core::Types::IO::AbsoluteFileInformation;
using Vantorel::Core::Types::IO::AbsoluteFileInformationWithResumeOffset;

using TestSupport::MessageOf;

namespace
{
    // Reads the whole file in binary mode; a path that cannot be opened reads as an empty string,
    // so a missing target shows up as a content mismatch rather than an exception.
    std::string ReadAll(const std::wstring& path)
    {
        std::ifstream in(Pal::IO::ToSystemPath(path), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Creates or truncates the file and writes the bytes unchanged in binary mode.
    void WriteAll(const std::wstring& path, const std::string& content)
    {
        std::ofstream out(Pal::IO::ToSystemPath(path), std::ios::binary);
        out << content;
    }

    // The bytes depend on both the offset and the seed, so a piece written at the wrong offset or
    // taken from another file fails the comparison. For seed 'a' at offset 5 the byte is 'a' + 65
    // % 53 = 'm'. The i / 509 term shifts the 53-step cycle by one every 509 bytes.
    std::string Pattern(std::size_t size, char seed)
    {
        std::string text(size, '\0');
        for (std::size_t i = 0; i < size; ++i)
            text[i] = static_cast<char>(seed + static_cast<char>((i * 13 + i / 509) % 53));
        return text;
    }

    // Reports of one processor's file callback, taken on its worker.
    struct Reports
    {
        // Guards the list, since the callback runs on the processor's worker while the test thread
        // reads the list after the futures are done.
        std::mutex mutex;
        // One entry per callback, in call order: the flag the processor passed and the path it
        // reported.
        std::vector<std::pair<bool, std::wstring>> files;

        Disk::FileCallback Callback()
        {
            // The lambda holds this, so the Reports must outlive every request of its processor;
            // the test declares its Reports before the processors that use them.
            return [this](const TransferID&, bool keptName, const std::wstring& path) {
                std::lock_guard<std::mutex> lock(mutex);
                files.emplace_back(keptName, path);
            };
        }
    };

    class DiskSegmentProcessorTest : public ::testing::Test
    {
    protected:
        // Absolute wide path of a name relative to the temporary folder, as the Pal and Vantorel
        // calls take it.
        std::wstring Path(const std::string& relative) const { return (folder.Path() / relative).wstring(); }

        TestSupport::TemporaryFolder folder;
        TransferID transferId{Pal::Guid::NewGuid()};
        // Channel flag shared by the fixture's requests; it stays true, so only a test that clears
        // its own flag or resets a state sees a stopped channel.
        std::shared_ptr<std::atomic<bool>> running = std::make_shared<std::atomic<bool>>(true);
    };
}

TEST_F(DiskSegmentProcessorTest, SendingAndReceivingSidesCopyATransferThroughOneBuffer)
{
    // The name is relative to source/ and target/; folder items become directories and carry no
    // bytes.
    struct Item
    {
        std::string name;
        std::size_t size;
        bool folder;
    };
    // A folder, an empty file, a file in a subfolder and one of 70000 bytes all ride in one
    // segment; the file data totals 5000 + 100 + 70000 = 75100 bytes.
    const std::vector<Item> items = {{"a.bin", 5000, false}, {"empty folder", 0, true}, {"sub/b.bin", 100, false},
                                     {"empty.bin", 0, false}, {"sub/c.bin", 70000, false}};
    Channel::WorkUnitList::Files sourceFiles;
    Channel::WorkUnitList::Files targetFiles;
    for (const Item& item : items)
    {
        std::wstring sourcePath;
        if (item.folder)
        {
            sourcePath = Path("source/" + item.name);
            Pal::IO::CreateDirectories(sourcePath);
        }
        else
        {
            sourcePath = folder.WriteFile("source/" + item.name, Pattern(item.size, item.name[0])).wstring();
        }
        const AbsoluteFileInformation source(sourcePath);
        // Resume offset 0: every file is sent from its start.
        sourceFiles.emplace_back(source, 0);
        // The target list copies the source's size, permissions, time and kind, so the receiver
        // rebuilds the same tree under target/.
        targetFiles.emplace_back(AbsoluteFileInformation(Path("target/" + item.name), source.GetSize(), source.GetPermissions(),
                                                         source.GetLastModifiedTime(), source.IsDirectory()),
                                 0);
    }
    const Channel::WorkUnitList sending("copy", sourceFiles);
    const Channel::WorkUnitList receiving("copy", targetFiles);
    // Everything lies in segment 0, so one read and one write move the whole transfer.
    ASSERT_EQ(1, sending.GetSegmentCount());

    Reports senderReports;
    Reports receiverReports;
    auto sender = DiskSegmentProcessor::Create(false, senderReports.Callback());
    auto receiver = DiskSegmentProcessor::Create(false, receiverReports.Callback());
    auto senderState = std::make_shared<DiskTransferState>();
    auto receiverState = std::make_shared<DiskTransferState>();
    // 128 KiB leaves room for the 75100 file bytes and the page padding between pieces.
    auto buffer = std::make_shared<SegmentBuffer>(128 * 1024);
    std::atomic<int> doneCalls{0};

    // The sending processor fills the buffer from the source files; done is counted once when the
    // read finishes.
    auto filled = sender->ReadSegmentFromDisk(sending.GetSegmentWorkUnits(0), buffer, transferId, senderState, running,
                                              [&] { ++doneCalls; });
    // The future hands back the same buffer object it was given.
    EXPECT_EQ(buffer, filled.get());
    // As a network receive would, the segment is declared valid up to its end rounded up to a
    // page, so the writer treats every piece as arrived.
    buffer->SetValidBytes(Channel::RoundUpToSegmentPage(sending.GetPastEndOffset(0)));
    auto drained = receiver->WriteSegmentToDisk(receiving.GetSegmentWorkUnits(0), buffer, transferId, receiverState,
                                                running, [&] { ++doneCalls; });
    EXPECT_EQ(buffer, drained.get());
    // Both done functions have run by the time both futures were taken: one per request.
    EXPECT_EQ(2, doneCalls);

    std::vector<std::pair<bool, std::wstring>> expectedSent;
    std::vector<std::pair<bool, std::wstring>> expectedReceived;
    for (const Item& item : items)
    {
        SCOPED_TRACE(item.name);
        if (item.folder)
        {
            // Folders are only checked to exist; they have no content and are not reported.
            EXPECT_TRUE(Pal::IO::IsDirectory(Path("target/" + item.name)));
            continue;
        }
        EXPECT_EQ(ReadAll(Path("source/" + item.name)), ReadAll(Path("target/" + item.name)));
        // Permissions travel from the source listing to the target file.
        EXPECT_EQ(Pal::IO::GetPermissions(Path("source/" + item.name)), Pal::IO::GetPermissions(Path("target/" + item.name)));
        // The sender reports each source file with true and the receiver each target file with
        // false; the folder is in neither list.
        expectedSent.emplace_back(true, Path("source/" + item.name));
        expectedReceived.emplace_back(false, Path("target/" + item.name));
    }
    EXPECT_EQ(expectedSent, senderReports.files);
    EXPECT_EQ(expectedReceived, receiverReports.files);
    // Four completed files on each side: the three with bytes and the empty one, while the folder
    // is not counted.
    EXPECT_EQ(4, receiverState->filesCompleted);
    EXPECT_EQ(4, senderState->filesCompleted);
    // Only file bytes count, 75100, not the page padding around them.
    EXPECT_EQ(5000 + 100 + 70000, senderState->bytesCompleted);
}

TEST_F(DiskSegmentProcessorTest, ARequestThatFindsItsChannelStoppedFailsWithoutDiskWorkAndEndsItsBuffer)
{
    struct Case
    {
        const char* name;
        bool write;
    };
    for (const Case& c : {Case{"write", true}, Case{"read", false}})
    {
        SCOPED_TRACE(c.name);
        // No file callback is given; a null one is accepted.
        auto processor = DiskSegmentProcessor::Create(false, nullptr);
        const std::wstring source = Path(std::string("source ") + c.name);
        WriteAll(source, Pattern(10, 's'));
        const Channel::WorkUnitList list(
            "stopped", {AbsoluteFileInformationWithResumeOffset(
                           AbsoluteFileInformation(source, 10, 0644, Pal::UtcDateTime(), false), 0)});
        // The buffer is fully valid and streaming, so a write that ran would have 4096 bytes to
        // write; only the stop keeps it from writing.
        auto buffer = std::make_shared<SegmentBuffer>(4096);
        buffer->SetValidBytes(4096);
        buffer->BeginStreaming(4096);
        auto state = std::make_shared<DiskTransferState>();
        auto channelRunning = std::make_shared<std::atomic<bool>>(true);
        // Queued behind another channel's request while the channel stops.
        std::promise<void> release;
        // An empty request on the same processor whose done blocks on the promise; it holds the
        // worker, so the tested request waits in the queue behind it.
        auto blocker = processor->ReadSegmentFromDisk({}, std::make_shared<SegmentBuffer>(4096), transferId,
                                                      std::make_shared<DiskTransferState>(), running,
                                                      [gate = release.get_future().share()] { gate.wait(); });
        bool done = false;
        auto future = c.write ? processor->WriteSegmentToDisk(list.GetSegmentWorkUnits(0), buffer, transferId, state,
                                                              channelRunning, [&] { done = true; })
                              : processor->ReadSegmentFromDisk(list.GetSegmentWorkUnits(0), buffer, transferId, state,
                                                               channelRunning, [&] { done = true; });
        // The channel flag is cleared while the tested request is still queued, and only then is
        // the worker released.
        channelRunning->store(false);
        release.set_value();
        // The blocker ends normally, since its own running flag was never cleared.
        blocker.get();

        // Never a segment written or read whole: the pipeline must not count it done.
        EXPECT_EQ("Data channel stopped.", MessageOf([&] { future.get(); }));
        // Done runs even for a stopped request, unlike a request whose disk work throws.
        EXPECT_TRUE(done) << "the pipeline is woken";
        if (c.write)
        {
            // No partial file exists for the source path, so the write opened nothing.
            EXPECT_FALSE(Pal::IO::Exists(Vantorel::Core::Types::IO::ToPartialFilePath(source)));
        }
        else
        {
            // Nothing was read, and the sender learns it rather than taking the buffer's old bytes.
            const Segments::SegmentFill fill = buffer->GetFill();
            EXPECT_TRUE(fill.ended);
            EXPECT_TRUE(fill.failed);
            EXPECT_EQ(0, fill.filled);
        }
    }
}

TEST_F(DiskSegmentProcessorTest, AReadStoppedOrResetInTheMiddleOfItsSegmentEndsItsFillFailedAtWhatItReallyRead)
{
  for (const bool reset : {false, true})
  {
    SCOPED_TRACE(reset ? "reset" : "stopped");
    // Small files beyond the window: the read fills what the window allows and waits for a drain
    // that never comes.
    constexpr std::int64_t size = Disk::SegmentSchedule::DirectIoMinimumFileSize - 4096;
    constexpr int count = 8;
    // The window rounded down to whole files, which is how far the read gets before it waits; for
    // a window of 10 and files of 3 it would be 9.
    const std::int64_t withinWindow = Disk::SegmentSchedule::StreamingWindow / size * size;
    Channel::WorkUnitList::Files files;
    std::string content;
    for (int index = 0; index < count; ++index)
    {
        // The suffix keeps the files of the two runs apart in the one folder.
        const std::wstring path = Path("part" + std::to_string(index) + (reset ? "r" : "s") + ".bin");
        const std::string bytes = Pattern(static_cast<std::size_t>(size), static_cast<char>('a' + index));
        WriteAll(path, bytes);
        content += bytes;
        // Each file is listed with the time ModifiedSecondsOf gives for the file just written.
        files.emplace_back(AbsoluteFileInformation(path, size, 0644,
                                                   Pal::UtcDateTime::FromSecondsSinceEpoch(TestSupport::ModifiedSecondsOf(path, 0)),
                                                   false),
                           0);
    }
    const Channel::WorkUnitList list("window", files);
    auto processor = DiskSegmentProcessor::Create(false, nullptr);
    // The buffer holds all eight files, so only the window limits the read.
    auto buffer = std::make_shared<SegmentBuffer>(static_cast<std::int32_t>(count * size));
    // Old bytes of another transfer, which must never pass for this segment's.
    std::memset(buffer->GetData(), 0xee, static_cast<std::size_t>(buffer->GetCapacity()));
    const auto& units = list.GetSegmentWorkUnits(0);
    // The window is the processor's own for these units; the read stops there until drained, and
    // nothing drains here.
    buffer->BeginStreaming(processor->GetStreamingWindow(units));
    const auto state = std::make_shared<DiskTransferState>();
    const auto channelRunning = std::make_shared<std::atomic<bool>>(true);
    // A null done is accepted.
    auto future = processor->ReadSegmentFromDisk(units, buffer, transferId, state, channelRunning, nullptr);
    // Waits up to 20 seconds for the read to reach the window before stopping it.
    ASSERT_TRUE(buffer->WaitFilled(withinWindow, std::chrono::seconds(20)).filled >= withinWindow);

    // The channel closes: its flag is cleared and its state reset; either ends the request.
    if (reset)
        state->Reset();
    else
        channelRunning->store(false);
    // Resetting the state and clearing the flag both end the request with the same message.
    EXPECT_EQ("Data channel stopped.", MessageOf([&] { future.get(); }));
    const Segments::SegmentFill fill = buffer->GetFill();
    EXPECT_TRUE(fill.ended);
    EXPECT_TRUE(fill.failed);
    // The fill stops at withinWindow, not at 8 * size, and the bytes below it are the sources'
    // own, not the 0xee left in the buffer.
    EXPECT_EQ(withinWindow, fill.filled) << "what was read, not the whole segment";
    EXPECT_EQ(content.substr(0, static_cast<std::size_t>(withinWindow)),
              std::string(reinterpret_cast<const char*>(buffer->GetData()), static_cast<std::size_t>(withinWindow)));
  }
}

// A receive that failed or was stopped leaves what arrived to be written for a resume; the write
// keeps it (whole files under their names, the cut one under its partial name) but never passes
// for the segment written whole.
TEST_F(DiskSegmentProcessorTest, AWriteOfASegmentWhoseReceiveFailedKeepsWhatArrivedAndFails)
{
    const std::string first = Pattern(3000, 'f');
    const std::string last = Pattern(7000, 'l');
    const Channel::WorkUnitList list(
        "cut", {AbsoluteFileInformationWithResumeOffset(AbsoluteFileInformation(Path("first.bin"), 3000, 0644, Pal::UtcDateTime(), false), 0),
                AbsoluteFileInformationWithResumeOffset(AbsoluteFileInformation(Path("last.bin"), 7000, 0644, Pal::UtcDateTime(), false), 0)});
    auto buffer = std::make_shared<SegmentBuffer>(16384);
    std::memcpy(buffer->GetData(), first.data(), first.size());
    // The second file starts at 4096, the first page after the 3000-byte first file.
    std::memcpy(buffer->GetData() + 4096, last.data(), last.size());
    // The receive got the first file and one page of the second, then failed.
    buffer->BeginStreaming(0);
    // With no window, 8192 valid bytes and a failed end, the whole first file and one page of the
    // second count as arrived.
    buffer->SetValidBytes(8192);
    buffer->EndFilling(8192, true);
    auto state = std::make_shared<DiskTransferState>();
    bool done = false;
    auto processor = DiskSegmentProcessor::Create(false, nullptr);
    auto future = processor->WriteSegmentToDisk(list.GetSegmentWorkUnits(0), buffer, transferId, state, running,
                                                [&] { done = true; });

    // The write keeps what arrived and still fails with this message.
    EXPECT_EQ("Received segment was cut short.", MessageOf([&] { future.get(); }));
    EXPECT_TRUE(done) << "the pipeline is woken";
    EXPECT_EQ(first, ReadAll(Path("first.bin")));
    // Only file index 0 is finished.
    EXPECT_EQ(std::vector<std::int32_t>{0}, state->GetFinishedFiles());
    EXPECT_FALSE(Pal::IO::Exists(Path("last.bin")));
    // The partial file holds the 4096 bytes of the page that arrived, none of the 7000 - 4096 that
    // never came.
    EXPECT_EQ(last.substr(0, 4096), ReadAll(Vantorel::Core::Types::IO::ToPartialFilePath(Path("last.bin"))));
}

TEST_F(DiskSegmentProcessorTest, ADiskFailureReachesTheFutureAndSkipsDone)
{
    auto processor = DiskSegmentProcessor::Create(false, nullptr);
    const std::wstring missing = Path("missing.bin");
    const Channel::WorkUnitList list(
        "failing", {AbsoluteFileInformationWithResumeOffset(AbsoluteFileInformation(missing, 10, 0644, Pal::UtcDateTime(), false), 0)});
    bool done = false;

    auto future = processor->ReadSegmentFromDisk(list.GetSegmentWorkUnits(0), std::make_shared<SegmentBuffer>(4096),
                                                 transferId, std::make_shared<DiskTransferState>(), running,
                                                 [&] { done = true; });

    EXPECT_EQ("Cannot open file " + Pal::IO::QuotePath(missing), MessageOf([&] { future.get(); }));
    // Done is skipped when the disk work throws.
    EXPECT_FALSE(done);

    // A failure of done reaches the future too.
    auto failingDone = processor->ReadSegmentFromDisk({}, std::make_shared<SegmentBuffer>(4096), transferId,
                                                      std::make_shared<DiskTransferState>(), running,
                                                      [] { Pal::Throw("done failed"); });
    // A request with no units goes straight to done, and the exception done throws is delivered
    // through that request's future.
    EXPECT_EQ("done failed", MessageOf([&] { failingDone.get(); }));
}

TEST_F(DiskSegmentProcessorTest, RequestsOfSeveralChannelsRunOneAtATimeInRequestOrder)
{
    // True makes the processor simulated, so these empty requests touch no disk.
    auto processor = DiskSegmentProcessor::Create(true, nullptr);
    std::vector<int> order;
    std::vector<std::future<std::shared_ptr<SegmentBuffer>>> futures;
    auto stateA = std::make_shared<DiskTransferState>();
    auto stateB = std::make_shared<DiskTransferState>();
    auto buffer = std::make_shared<SegmentBuffer>(4096);
    // Six requests alternate between reads on stateA and writes on stateB, as two channels would,
    // all on one buffer.
    for (int i = 0; i < 6; ++i)
    {
        // Each done function runs on the one worker; no lock is needed when they never overlap.
        auto done = [&order, i] { order.push_back(i); };
        futures.push_back(i % 2 == 0 ? processor->ReadSegmentFromDisk({}, buffer, transferId, stateA, running, done)
                                     : processor->WriteSegmentToDisk({}, buffer, transferId, stateB, running, done));
    }
    for (auto& future : futures)
        future.get();
    // Done calls follow request order, whatever their kind or state.
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5}), order);
}

TEST_F(DiskSegmentProcessorTest, MissingArgumentsAreRefusedAtOnce)
{
    auto processor = DiskSegmentProcessor::Create(false, nullptr);
    auto buffer = std::make_shared<SegmentBuffer>(4096);
    auto state = std::make_shared<DiskTransferState>();
    // Each call throws in the calling thread before any future is returned; no future is ever
    // asked.
    EXPECT_EQ("Null pointer: buffer",
              MessageOf([&] { processor->WriteSegmentToDisk({}, nullptr, transferId, state, running, nullptr); }));
    EXPECT_EQ("Null pointer: state",
              MessageOf([&] { processor->ReadSegmentFromDisk({}, buffer, transferId, nullptr, running, nullptr); }));
    EXPECT_EQ("Null pointer: running",
              MessageOf([&] { processor->ReadSegmentFromDisk({}, buffer, transferId, state, nullptr, nullptr); }));
}

TEST_F(DiskSegmentProcessorTest, AMovedFromProcessorIsDisposed)
{
    // Constructed directly rather than through Create; the first argument makes it simulated.
    DiskSegmentProcessor simulated(true, nullptr);
    DiskSegmentProcessor real(false, nullptr);
    EXPECT_TRUE(simulated.IsSimulated());
    EXPECT_FALSE(real.IsSimulated());

    // Moving carries the simulated setting along to the new object.
    DiskSegmentProcessor taken(std::move(simulated));
    EXPECT_TRUE(taken.IsSimulated());
    // Every member of a moved-from processor throws "Object disposed.", a request included.
    EXPECT_EQ("Object disposed.", MessageOf([&] { simulated.IsSimulated(); }));
    EXPECT_EQ("Object disposed.", MessageOf([&] { simulated.ThrowIfDisposed(); }));
    EXPECT_EQ("Object disposed.", MessageOf([&] {
                  simulated.ReadSegmentFromDisk({}, std::make_shared<SegmentBuffer>(4096), transferId,
                                                std::make_shared<DiskTransferState>(), running, nullptr);
              }));

    // Move assignment replaces real's setting with true and leaves taken disposed in turn.
    real = std::move(taken);
    EXPECT_TRUE(real.IsSimulated());
    EXPECT_EQ("Object disposed.", MessageOf([&] { taken.IsSimulated(); }));
}
