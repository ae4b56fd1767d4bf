/*
 * Tests SegmentFileIO, which reads a segment's work units from source files into a SegmentBuffer
 * and writes a received buffer's units out to target files. A file that spans segments stays open
 * in DiskTransferState.openStreams between calls. Received bytes go under a partial name, which is
 * renamed to the final path once the file is whole; a cut receive leaves only the whole pages that
 * arrived. Streams come from a StreamFactory, real or simulated, and a callback reports each
 * finished or kept file with the transfer ID. Further tests cover resume checks, changed sources,
 * direct I/O chosen by size, work spread over workers, the turn-based calls that follow the
 * buffer's fill and drain, and large files cut into parts.
 */
#include "Vantorel/Core/Common/Disk/SegmentFileIO.h"

#include "Pal/Guid.h"
#include "Pal/IO/FileClaim.h"
#include "Pal/IO/FileHandle.h"
#include "Pal/IO/FileSystem.h"
#include "Pal/IO/Path.h"
#include "Pal/RuntimeException.h"
#include "Pal/Text/Utf8.h"
#include "Vantorel/Core/Common/Disk/DiskStream.h"
#include "Vantorel/Core/Common/Disk/SimulatedStream.h"
#include "Vantorel/Core/Types/IO/PartialFiles.h"
#include "support/ExceptionText.h"
#include "support/PartialFileMarks.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Vantorel::Core::Common;
using Disk::SegmentFileIO;
using Disk::SegmentSchedule;
using Segments::DiskTransferState;
using Segments::SegmentBuffer;
using Vantorel::Core::Types::Identifiers::TransferID;
using Vantorel::Core::Types::IO::AbsoluteFileInformation;
using Vantorel::Core::Types::IO::AbsoluteFileInformationWithResumeOffset;
using Vantorel::Core::Types::IO::ToPartialFilePath;

using TestSupport::MessageOf;

namespace
{
    // The time folders are listed with. It is also passed to ModifiedSecondsOf and MarkPartialOf,
    // and the change test sets the source one second past it.
    constexpr std::int64_t ModifiedSeconds = 1600000000;

    // Whole file in binary mode; a path that cannot be opened reads as an empty string, which
    // several tests use to show that a file was not written.
    std::string ReadAll(const std::wstring& path)
    {
        std::ifstream in(Pal::IO::ToSystemPath(path), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    void WriteAll(const std::wstring& path, const std::string& content)
    {
        // Truncates, so shorter content leaves no tail of what was there before.
        std::ofstream out(Pal::IO::ToSystemPath(path), std::ios::binary | std::ios::trunc);
        out << content;
    }

    // Bytes that differ from file to file and from offset to offset.
    std::string Pattern(std::size_t size, char seed)
    {
        std::string text(size, '\0');
        // The 61-step cycle moves by one every 251 bytes; for seed 'a' at offset 10 the byte is
        // 'a' + 70 % 61 = 'j'.
        for (std::size_t i = 0; i < size; ++i)
            text[i] = static_cast<char>(seed + static_cast<char>((i * 7 + i / 251) % 61));
        return text;
    }

    // Permissions default to 0640, not the 0644 given to files listed without permissions, so a
    // test can see that they were carried over.
    AbsoluteFileInformation File(const std::wstring& path, std::int64_t size, std::uint32_t permissions = 0640)
    {
        // A source is listed with its own time, as a listing would give it.
        return AbsoluteFileInformation(
            path, size, permissions,
            Pal::UtcDateTime::FromSecondsSinceEpoch(TestSupport::ModifiedSecondsOf(path, ModifiedSeconds)), false);
    }

    AbsoluteFileInformation Folder(const std::wstring& path)
    {
        // Folders carry size 0, mode 0755 and the fixed time.
        return AbsoluteFileInformation(path, 0, 0755, Pal::UtcDateTime::FromSecondsSinceEpoch(ModifiedSeconds), true);
    }

    // resumeOffset is both the listed resume offset and the file offset where this piece starts.
    // length is the number of bytes in the piece, segmentOffset is where they lie in the buffer,
    // and continues keeps the file open for the next segment. For Unit(file, 8192, 11808, 0, 0),
    // the file's bytes 8192 to 20000 lie at the start of the buffer.
    Channel::WorkUnit Unit(const AbsoluteFileInformation& file, std::int64_t resumeOffset, std::int64_t length,
                           std::int64_t segmentOffset, std::int32_t fileIndex, bool continues = false)
    {
        Channel::WorkUnit unit;
        unit.fileInformation = AbsoluteFileInformationWithResumeOffset(file, resumeOffset);
        unit.fileOffset = resumeOffset;
        unit.length = length;
        unit.segmentOffset = segmentOffset;
        unit.fileIndex = fileIndex;
        unit.continuesInNextSegment = continues;
        return unit;
    }

    // Copies with no bounds check; callers keep offset + size within capacity.
    void Place(SegmentBuffer& buffer, std::int64_t offset, const std::string& bytes)
    {
        std::memcpy(buffer.GetData() + offset, bytes.data(), bytes.size());
    }

    struct FileReport
    {
        bool keptName;
        std::wstring path;

        // Equality and the stream operator below let gtest compare report lists and print them.
        bool operator==(const FileReport& other) const { return keptName == other.keptName && path == other.path; }
    };

    std::ostream& operator<<(std::ostream& out, const FileReport& report)
    {
        return out << "{" << report.keptName << ", " << Pal::IO::QuotePath(report.path) << "}";
    }

    class SegmentFileIOTest : public ::testing::Test
    {
    protected:
        std::wstring Path(const std::string& relative) const { return (folder.Path() / relative).wstring(); }

        // The factory decides whether streams are simulated or real files; the callback checks
        // that each report carries the fixture's transfer ID and then records it.
        SegmentFileIO MakeIO(bool simulated)
        {
            Disk::StreamFactory factory;
            if (simulated)
                factory = [] { return std::make_unique<Disk::SimulatedStream>(); };
            else
                factory = [] { return std::make_unique<Disk::DiskStream>(); };
            // The lambda holds this; io is a member, so it never outlives the fixture whose
            // reports it fills.
            return SegmentFileIO(simulated, factory, [this](const TransferID& id, bool keptName, const std::wstring& path) {
                EXPECT_EQ(transferId, id);
                reports.push_back({keptName, path});
            });
        }

        // Two folders of received files, "out/first" and then "out/second", each file placed in the
        // buffer right after the one before.
        struct TwoFolders
        {
            Channel::WorkUnits units;
            std::vector<std::wstring> paths;
            std::vector<std::string> contents;
        };
        // Files of the first folder have firstSize bytes and those of the second secondSize;
        // numbering runs on across both, and each file is placed right after the one before. For 2
        // files of 4096 and 1 of 8192 the offsets are 0, 4096 and 8192.
        TwoFolders MakeTwoFolders(int first, std::int64_t firstSize, int second, std::int64_t secondSize,
                                  SegmentBuffer& buffer) const
        {
            TwoFolders folders;
            std::int64_t offset = 0;
            for (int index = 0; index < first + second; ++index)
            {
                const bool inFirst = index < first;
                const std::int64_t size = inFirst ? firstSize : secondSize;
                folders.paths.push_back(Path((inFirst ? "out/first/f" : "out/second/f") + std::to_string(index) + ".bin"));
                folders.contents.push_back(Pattern(static_cast<std::size_t>(size), static_cast<char>('a' + index % 20)));
                folders.units.push_back(Unit(File(folders.paths.back(), size), 0, size, offset, index));
                Place(buffer, offset, folders.contents.back());
                // No page rounding here; callers pass sizes that are whole pages.
                offset += size;
            }
            return folders;
        }

        TestSupport::TemporaryFolder folder;
        TransferID transferId{Pal::Guid::NewGuid()};
        DiskTransferState state;
        std::vector<FileReport> reports;
        // Real streams by default; a test may replace io with a simulated one.
        SegmentFileIO io = MakeIO(false);
    };
}

// CheckContinuedFile accepts an open stream whose path is the unit's path or that path's partial
// name. It refuses a different name, a partial name given as the unit's own path, and a stream
// that is closed.
TEST(ContinuedFile, IsTheSameFileOrItsPartialName)
{
    struct Case
    {
        const wchar_t* streamPath;
        const wchar_t* unitPath;
        bool open;
        const char* expected;
    };
    const Case cases[] = {
        {L"/d/a.bin", L"/d/a.bin", true, "<nothing thrown>"},
        {L"/d/a.bin.vantorel_part", L"/d/a.bin", true, "<nothing thrown>"},
        {L"/d/a.binx", L"/d/a.bin", true, "Continued file path name does not match."},
        {L"/d/a.bin.vantorel_part", L"/d/b.bin", true, "Continued file path name does not match."},
        {L"/d/a.bin", L"/d/a.bin.vantorel_part", true, "Continued file path name does not match."},
        {L"/d/a.bin.vantorel_part", L"/d/a.bin", false, "Continued file is not already opened."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Pal::IO::QuotePath(std::wstring(c.streamPath)) + " " + Pal::IO::QuotePath(std::wstring(c.unitPath)));
        // A simulated stream keeps any path; closing it would forget the path, so a closed stream with
        // a path is made by hand.
        struct ClosedWithPath : Disk::SimulatedStream
        {
            bool open = true;
            bool IsOpen() const override { return open; }
        } stream;
        // A simulated Open takes the path without touching the disk.
        stream.Open(c.streamPath, 0, 0644);
        // Clearing open after Open gives a stream that keeps its path but says it is closed.
        stream.open = c.open;
        EXPECT_EQ(c.expected, MessageOf([&] { Disk::CheckContinuedFile(stream, c.unitPath); }));
    }
}

TEST_F(SegmentFileIOTest, ReceivedFilesOfOneSegmentGetTheirFinalNamesLengthsPermissionsAndTimes)
{
    const std::string a = Pattern(5000, 'a');
    const std::string b = Pattern(100, 'b');
    const AbsoluteFileInformation fileA = File(Path("x/y/a.bin"), 5000, 0640);
    const AbsoluteFileInformation fileB = File(Path("b.bin"), 100, 0);
    const AbsoluteFileInformation empty = File(Path("empty.bin"), 0);
    // The folder and b.bin share offset 8192, since a folder takes no bytes; the empty file lies
    // at 12288.
    const Channel::WorkUnits units = {Unit(fileA, 0, 5000, 0, 0), Unit(Folder(Path("sub/deeper")), 0, 0, 8192, 1),
                                      Unit(fileB, 0, 100, 8192, 2), Unit(empty, 0, 0, 12288, 3)};
    SegmentBuffer buffer(16384);
    Place(buffer, 0, a);
    Place(buffer, 8192, b);
    // 12288 valid bytes reach the end of b.bin's page, so every unit with bytes has arrived.
    buffer.SetValidBytes(12288);

    io.WriteSegment(units, buffer, transferId, state);

    EXPECT_EQ(a, ReadAll(Path("x/y/a.bin")));
    EXPECT_EQ(b, ReadAll(Path("b.bin")));
    EXPECT_TRUE(Pal::IO::IsFile(Path("empty.bin")));
    EXPECT_EQ(0u, Pal::IO::GetFileSize(Path("empty.bin")));
    EXPECT_TRUE(Pal::IO::IsDirectory(Path("sub/deeper")));
    // Every file was renamed, so no partial name is left behind.
    for (const char* name : {"x/y/a.bin", "b.bin", "empty.bin"})
        EXPECT_FALSE(Pal::IO::Exists(ToPartialFilePath(Path(name)))) << name;
    EXPECT_EQ(0640, Pal::IO::GetPermissions(Path("x/y/a.bin")));
    // No permissions given: 0644.
    EXPECT_EQ(0644, Pal::IO::GetPermissions(Path("b.bin")));
    // The listing's modification time is set on the final file.
    EXPECT_EQ(ModifiedSeconds, Pal::IO::GetLastWriteTime(Path("x/y/a.bin")).SecondsSinceEpoch());

    // Reports come in unit order, each with false and the final path; the folder is not reported.
    EXPECT_EQ((std::vector<FileReport>{{false, Path("x/y/a.bin")}, {false, Path("b.bin")}, {false, Path("empty.bin")}}),
              reports);
    EXPECT_EQ(3, state.filesCompleted);
    // The files' own bytes, not the whole pages they were written in.
    EXPECT_EQ(5000 + 100, state.bytesCompleted);
    // Nothing stays open, and the segment was not cut.
    EXPECT_TRUE(state.openStreams.empty());
    EXPECT_FALSE(state.lastUnitCutShort);
}

TEST_F(SegmentFileIOTest, AFileAcrossSegmentsStaysOpenAndIsNamedWithItsLastPiece)
{
    const std::string small = Pattern(100, 's');
    const std::string big = Pattern(20000, 'B');
    const AbsoluteFileInformation smallFile = File(Path("small.bin"), 100);
    const AbsoluteFileInformation bigFile = File(Path("big.bin"), 20000);
    // Segments of 16 KiB: the big file fills the first one to its end and ends in the second.
    SegmentBuffer buffer(16384);
    // small.bin takes the first page, and the big file's piece fills the rest of the 16 KiB from
    // 4096 on.
    Place(buffer, 0, small);
    Place(buffer, 4096, big.substr(0, 12288));
    buffer.SetValidBytes(16384);
    // The big file's unit continues, so its stream stays open in the state under the partial name.
    io.WriteSegment({Unit(smallFile, 0, 100, 0, 0), Unit(bigFile, 0, 12288, 4096, 1, true)}, buffer, transferId, state);

    EXPECT_EQ(small, ReadAll(Path("small.bin")));
    EXPECT_FALSE(Pal::IO::Exists(Path("big.bin")));
    EXPECT_EQ(big.substr(0, 12288), ReadAll(ToPartialFilePath(Path("big.bin"))));
    ASSERT_EQ(1u, state.openStreams.size());
    // keepOpen marks the stream to be carried into the next segment.
    EXPECT_TRUE(state.openStreams.front().keepOpen);
    EXPECT_EQ(1, state.filesCompleted);

    Place(buffer, 0, big.substr(12288));
    // The remaining 7712 bytes, rounded up to 8192.
    buffer.SetValidBytes(8192);
    // The continuing unit gives resume offset 0; its bytes go where the open stream left off, at
    // 12288.
    io.WriteSegment({Unit(bigFile, 0, 20000 - 12288, 0, 1)}, buffer, transferId, state);

    EXPECT_EQ(big, ReadAll(Path("big.bin")));
    EXPECT_FALSE(Pal::IO::Exists(ToPartialFilePath(Path("big.bin"))));
    EXPECT_TRUE(state.openStreams.empty());
    EXPECT_EQ(2, state.filesCompleted);
    EXPECT_EQ((std::vector<FileReport>{{false, Path("small.bin")}, {false, Path("big.bin")}}), reports);
}

TEST_F(SegmentFileIOTest, TheNextSegmentMustBeginWithTheContinuingFile)
{
    const AbsoluteFileInformation bigFile = File(Path("big.bin"), 20000);
    SegmentBuffer buffer(16384);
    buffer.SetValidBytes(16384);
    // A 16384-byte piece of a 20000-byte file stays open for the next segment.
    io.WriteSegment({Unit(bigFile, 0, 16384, 0, 0, true)}, buffer, transferId, state);

    // A next segment that starts with another file is refused before that file is opened.
    const Channel::WorkUnits wrong = {Unit(File(Path("other.bin"), 10), 0, 10, 0, 1)};
    buffer.SetValidBytes(4096);
    EXPECT_EQ("Continued file path name does not match.",
              MessageOf([&] { io.WriteSegment(wrong, buffer, transferId, state); }));
    EXPECT_FALSE(Pal::IO::Exists(ToPartialFilePath(Path("other.bin"))));

    // A folder before it does not count.
    const Channel::WorkUnits right = {Unit(Folder(Path("f")), 0, 0, 0, 1), Unit(bigFile, 0, 20000 - 16384, 0, 0)};
    // The continuing file, placed after a folder, is accepted and finished at its full 20000
    // bytes.
    io.WriteSegment(right, buffer, transferId, state);
    EXPECT_EQ(20000u, Pal::IO::GetFileSize(Path("big.bin")));
}

TEST_F(SegmentFileIOTest, AResumedFileIsContinuedAtItsOffset)
{
    const std::string content = Pattern(20000, 'r');
    const std::wstring finalPath = Path("resumed.bin");
    // What an earlier attempt left: the first two pages and a part of the third.
    WriteAll(ToPartialFilePath(finalPath), content.substr(0, 8192 + 300));
    // Records the source's size and time in the partial file, so the resume takes it as this
    // source's own.
    ASSERT_TRUE(TestSupport::MarkPartialOf(ToPartialFilePath(finalPath), 20000, ModifiedSeconds));

    SegmentBuffer buffer(16384);
    // The bytes from 8192 on; the 300 bytes already past 8192 are written again with the same
    // content.
    Place(buffer, 0, content.substr(8192));
    buffer.SetValidBytes(16384);
    // Resumes at 8192, which lies within the 8492 bytes of the partial file.
    io.WriteSegment({Unit(File(finalPath, 20000), 8192, 20000 - 8192, 0, 0)}, buffer, transferId, state);

    EXPECT_EQ(content, ReadAll(finalPath));
    EXPECT_EQ((std::vector<FileReport>{{false, finalPath}}), reports);
}

TEST_F(SegmentFileIOTest, AResumeOffsetBeyondThePartialFileIsRefused)
{
    const std::wstring finalPath = Path("resumed.bin");
    // Only 4096 bytes, less than the resume offset 8192.
    WriteAll(ToPartialFilePath(finalPath), std::string(4096, 'p'));
    ASSERT_TRUE(TestSupport::MarkPartialOf(ToPartialFilePath(finalPath), 20000, ModifiedSeconds));
    SegmentBuffer buffer(16384);
    buffer.SetValidBytes(16384);
    const Channel::WorkUnits units = {Unit(File(finalPath, 20000), 8192, 20000 - 8192, 0, 0)};

    EXPECT_EQ("Resume offset exceeds the physical size of the file.",
              MessageOf([&] { io.WriteSegment(units, buffer, transferId, state); }));
    // The partial file is left as it was, and no final file appears.
    EXPECT_EQ(std::string(4096, 'p'), ReadAll(ToPartialFilePath(finalPath)));
    EXPECT_FALSE(Pal::IO::Exists(finalPath));
}

TEST_F(SegmentFileIOTest, ATransferFromTheStartReplacesLeftoversAndExistingFiles)
{
    const std::wstring finalPath = Path("replaced.bin");
    // A 20000-byte leftover under the partial name, and an older file under the final name.
    WriteAll(ToPartialFilePath(finalPath), std::string(20000, 'z'));
    WriteAll(finalPath, "an older version of the file");
    const std::string content = Pattern(100, 'n');
    SegmentBuffer buffer(8192);
    Place(buffer, 0, content);
    buffer.SetValidBytes(4096);

    // With resume offset 0 the leftover is not continued but replaced.
    io.WriteSegment({Unit(File(finalPath, 100), 0, 100, 0, 0)}, buffer, transferId, state);

    EXPECT_EQ(content, ReadAll(finalPath));
    EXPECT_FALSE(Pal::IO::Exists(ToPartialFilePath(finalPath)));
}

TEST_F(SegmentFileIOTest, DataThatEndsInsideAFileLeavesItPartialWithOnlyReceivedPages)
{
    struct Case
    {
        std::int64_t validBytes;
        std::size_t partialSize;
    };
    // 6000 valid bytes keep 4096, the whole pages below them, and 8192 keeps 8192; in both cases
    // the 10000-byte file is cut.
    for (const Case& c : {Case{6000, 4096}, Case{8192, 8192}})
    {
        SCOPED_TRACE(c.validBytes);
        const std::string content = Pattern(10000, 'c');
        const std::wstring cutPath = Path("cut" + std::to_string(c.validBytes) + ".bin");
        const std::wstring nextPath = Path("next" + std::to_string(c.validBytes) + ".bin");
        DiskTransferState fresh;
        reports.clear();
        SegmentBuffer buffer(16384);
        // Only the first 8192 bytes are placed; the rest of the buffer is never valid.
        Place(buffer, 0, content.substr(0, 8192));
        buffer.SetValidBytes(c.validBytes);

        // The next file at 12288 lies past the valid bytes and is never opened.
        io.WriteSegment({Unit(File(cutPath, 10000), 0, 10000, 0, 0), Unit(File(nextPath, 10), 0, 10, 12288, 1)}, buffer,
                        transferId, fresh);

        EXPECT_FALSE(Pal::IO::Exists(cutPath));
        EXPECT_EQ(content.substr(0, c.partialSize), ReadAll(ToPartialFilePath(cutPath)));
        EXPECT_FALSE(Pal::IO::Exists(ToPartialFilePath(nextPath)));
        // The cut file is reported once, with true and its partial path.
        EXPECT_EQ((std::vector<FileReport>{{true, ToPartialFilePath(cutPath)}}), reports);
        // lastUnitCutShort tells the caller that the segment ended inside a file.
        EXPECT_TRUE(fresh.lastUnitCutShort);
        EXPECT_TRUE(fresh.openStreams.empty());
        // Closed with its partial name, it is not done: neither counted nor named as finished.
        EXPECT_EQ(0, fresh.filesCompleted);
        EXPECT_TRUE(fresh.GetFinishedFiles().empty());
    }
}

TEST_F(SegmentFileIOTest, SimulatedWritesTouchNothingOnDisk)
{
    // Simulated streams: no file, folder or rename reaches the disk.
    io = MakeIO(true);
    const std::wstring leftover = ToPartialFilePath(Path("left.bin"));
    WriteAll(leftover, "kept");
    SegmentBuffer buffer(16384);
    buffer.SetValidBytes(16384);
    // The folder and left.bin both sit at offset 0, since a folder takes no bytes.
    const Channel::WorkUnits units = {Unit(Folder(Path("folder")), 0, 0, 0, 0), Unit(File(Path("left.bin"), 100), 0, 100, 0, 1),
                                      Unit(File(Path("d/new.bin"), 5000), 0, 5000, 4096, 2),
                                      // Beyond any file: not checked when nothing is read or written.
                                      Unit(File(Path("resumed.bin"), 9000), 8192, 808, 16384 - 4096, 3)};

    io.WriteSegment(units, buffer, transferId, state);

    EXPECT_FALSE(Pal::IO::Exists(Path("folder")));
    EXPECT_FALSE(Pal::IO::Exists(Path("d")));
    EXPECT_FALSE(Pal::IO::Exists(Path("left.bin")));
    EXPECT_FALSE(Pal::IO::Exists(Path("resumed.bin")));
    // The leftover partial file stays as it was.
    EXPECT_EQ("kept", ReadAll(leftover));
    // Simulated files are not reported.
    EXPECT_TRUE(reports.empty());
    // The three files count as completed, but none of their bytes do.
    EXPECT_EQ(3, state.filesCompleted);
    EXPECT_EQ(0, state.bytesCompleted);
    EXPECT_TRUE(state.openStreams.empty());
}

TEST_F(SegmentFileIOTest, ReadFillsEachPieceAndClearsTheRestOfItsLastPage)
{
    const std::string a = Pattern(5000, 'a');
    const std::string b = Pattern(100, 'b');
    const std::string c = Pattern(10000, 'c');
    const AbsoluteFileInformation fileA = File(folder.WriteFile("a.bin", a).wstring(), 5000);
    const AbsoluteFileInformation fileB = File(folder.WriteFile("b.bin", b).wstring(), 100);
    const AbsoluteFileInformation fileC = File(folder.WriteFile("c.bin", c).wstring(), 10000);
    SegmentBuffer buffer(16384);
    // 0xee marks every byte the read did not set.
    std::memset(buffer.GetData(), 0xee, 16384);

    // c.bin is read from its offset 8192 for 1808 bytes, into the page at 12288.
    io.ReadSegment({Unit(fileA, 0, 5000, 0, 0), Unit(fileB, 0, 100, 8192, 1), Unit(fileC, 8192, 1808, 12288, 2)}, buffer,
                   transferId, state);

    const std::string segment(reinterpret_cast<const char*>(buffer.GetData()), 16384);
    EXPECT_EQ(a, segment.substr(0, 5000));
    // The rest of a.bin's last page, from 5000 to 8192, is zeroed; so is the rest after b.bin,
    // from 8292 to 12288.
    EXPECT_EQ(std::string(8192 - 5000, '\0'), segment.substr(5000, 8192 - 5000));
    EXPECT_EQ(b, segment.substr(8192, 100));
    EXPECT_EQ(std::string(4096 - 100, '\0'), segment.substr(8292, 4096 - 100));
    EXPECT_EQ(c.substr(8192), segment.substr(12288, 1808));
    // The sender reports each source with true, in unit order.
    EXPECT_EQ((std::vector<FileReport>{{true, fileA.GetPath()}, {true, fileB.GetPath()}, {true, fileC.GetPath()}}), reports);
    EXPECT_EQ(3, state.filesCompleted);
    // bytesCompleted counts each file's whole size: 10000 for c.bin, though only its last 1808
    // bytes were read.
    EXPECT_EQ(5000 + 100 + 10000, state.bytesCompleted);
    EXPECT_TRUE(state.openStreams.empty());
}

TEST_F(SegmentFileIOTest, ReadAndWriteOfAFileAcrossSegmentsRoundTrip)
{
    const std::string big = Pattern(40000, 'R');
    const AbsoluteFileInformation source = File(folder.WriteFile("source/big.bin", big).wstring(), 40000);
    const AbsoluteFileInformation target = File(Path("target/big.bin"), 40000);
    // Segments of 16 KiB: 16384 + 16384 + 7232 bytes.
    const std::int64_t pieces[] = {16384, 16384, 40000 - 2 * 16384};
    DiskTransferState receiverState;
    SegmentFileIO receiver = MakeIO(false);
    SegmentBuffer buffer(16384);
    for (int segment = 0; segment < 3; ++segment)
    {
        const bool continues = segment < 2;
        // The sender reads piece by piece from one open stream; fileOffset stays 0 because the
        // stream keeps the position.
        io.ReadSegment({Unit(source, 0, pieces[segment], 0, 0, continues)}, buffer, transferId, state);
        // The last piece of 7232 bytes is declared as 8192 valid bytes.
        buffer.SetValidBytes(Channel::RoundUpToSegmentPage(pieces[segment]));
        receiver.WriteSegment({Unit(target, 0, pieces[segment], 0, 0, continues)}, buffer, transferId, receiverState);
        // The sender keeps the file open until its last piece.
        EXPECT_EQ(continues ? 1u : 0u, state.openStreams.size());
    }
    EXPECT_EQ(big, ReadAll(target.GetPath()));
    EXPECT_EQ(1, state.filesCompleted);
    EXPECT_EQ(1, receiverState.filesCompleted);
}

// A source rewritten in place between two of its segments (the same size, other bytes, a new time)
// fails at its last byte, as does one listed with another time than it has when it is opened.
TEST_F(SegmentFileIOTest, ASourceThatChangedWhileItWasSentFails)
{
    const std::wstring path = folder.WriteFile("source/changing.bin", Pattern(20000, 'c')).wstring();
    const AbsoluteFileInformation source = File(path, 20000);
    SegmentBuffer buffer(16384);
    // The first piece leaves the source open in the state.
    io.ReadSegment({Unit(source, 0, 16384, 0, 0, true)}, buffer, transferId, state);
    {
        Pal::IO::FileHandle rewrite;
        ASSERT_TRUE(rewrite.TryOpen(path, Pal::IO::OpenFlag::WriteOnly));
        const std::string other = Pattern(20000, 'n');
        rewrite.Write(other.data(), static_cast<std::int32_t>(other.size()));
        // The access time is left alone, and the modification time is set one second past
        // ModifiedSeconds.
        const struct timespec later[2] = {{0, UTIME_OMIT}, {ModifiedSeconds + 1, 0}};
        ASSERT_EQ(0, ::futimens(rewrite.GetNativeHandle(), later));
    }
    // The second piece reaches the file's last byte and fails there, so the file is never counted.
    EXPECT_EQ("File " + Pal::IO::QuotePath(path) + " changed while it was sent.",
              MessageOf([&] { io.ReadSegment({Unit(source, 0, 20000 - 16384, 0, 0)}, buffer, transferId, state); }));
    EXPECT_EQ(0, state.filesCompleted);

    DiskTransferState listedEarlier;
    // Listed with ModifiedSeconds while the file now carries ModifiedSeconds + 1, so the first
    // read already refuses it.
    const AbsoluteFileInformation stale(path, 20000, 0640, Pal::UtcDateTime::FromSecondsSinceEpoch(ModifiedSeconds), false);
    EXPECT_EQ("File " + Pal::IO::QuotePath(path) + " changed while it was sent.",
              MessageOf([&] { io.ReadSegment({Unit(stale, 0, 16384, 0, 0, true)}, buffer, transferId, listedEarlier); }));
}

// What a resumed transfer finds under the partial name when it opens it must be the partial file of
// this very source, and nobody else's to write; else nothing of it is written or renamed.
TEST_F(SegmentFileIOTest, APartialFileIsResumedOnlyWhileItIsOfTheSourceAndUnclaimed)
{
    struct Case
    {
        const char* name;
        std::int64_t recordSize;
        bool secondName;
        bool claimed;
        const char* reason;
    };
    // Three ways a partial file stops being the one to resume: its record names a 30000-byte
    // source, it has a second hard link, or another handle claimed it.
    const Case cases[] = {
        {"another version's", 30000, false, false, " is no longer the partial file the transfer resumes."},
        {"with a second name", 20000, true, false, " is no longer the partial file the transfer resumes."},
        {"claimed by another transfer", 20000, false, true, " is being received by another transfer."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case uses its own final name.
        const std::wstring finalPath = Path(std::string("resumed-") + (c.secondName ? "b" : c.claimed ? "c" : "a") + ".bin");
        const std::wstring partialPath = ToPartialFilePath(finalPath);
        const std::string kept(8192, 'k');
        WriteAll(partialPath, kept);
        ASSERT_TRUE(TestSupport::MarkPartialOf(partialPath, c.recordSize, ModifiedSeconds));
        if (c.secondName)
        {
            // A hard link gives the partial file a second name.
            ASSERT_EQ(0, ::link(Pal::ToUtf8(partialPath).c_str(), Pal::ToUtf8(finalPath + L".other").c_str()));
        }
        Pal::IO::FileHandle other;
        if (c.claimed)
        {
            // Another handle opens the partial file and ClaimFile is called on it, which makes it
            // another transfer's file.
            ASSERT_TRUE(other.TryOpen(partialPath, Pal::IO::OpenFlag::ReadOnly));
            ASSERT_FALSE(Pal::IO::ClaimFile(other));
        }
        DiskTransferState resumed;
        SegmentBuffer buffer(16384);
        Place(buffer, 0, Pattern(20000 - 8192, 'r'));
        buffer.SetValidBytes(16384);
        EXPECT_EQ("File " + Pal::IO::QuotePath(partialPath) + c.reason,
                  MessageOf([&] {
                      // Resumes at 8192 of a 20000-byte source.
                      io.WriteSegment({Unit(File(finalPath, 20000), 8192, 20000 - 8192, 0, 0)}, buffer, transferId, resumed);
                  }));
        // The kept 8192 bytes are untouched, and no final file is made.
        EXPECT_EQ(kept, ReadAll(partialPath));
        EXPECT_FALSE(Pal::IO::Exists(finalPath));

        // A transfer from the start does not take a claimed partial file over either.
        if (c.claimed)
        {
            DiskTransferState fresh;
            EXPECT_EQ("File " + Pal::IO::QuotePath(partialPath) + c.reason,
                      MessageOf([&] {
                          // Resume offset 0 would truncate the partial file; the claim refuses
                          // that too.
                          io.WriteSegment({Unit(File(finalPath, 20000), 0, 16384, 0, 0, true)}, buffer, transferId, fresh);
                      }));
            EXPECT_EQ(kept, ReadAll(partialPath));
        }
    }
}

TEST_F(SegmentFileIOTest, ASourceThatShrankFailsTheSegment)
{
    const std::wstring path = folder.WriteFile("shrunk.bin", Pattern(5000, 's')).wstring();
    SegmentBuffer buffer(16384);
    // A 5000-byte file listed as 10000 bytes fails the read, with the path in the message.
    EXPECT_EQ("File is shorter than when the transfer started: " + Pal::IO::QuotePath(path),
              MessageOf([&] { io.ReadSegment({Unit(File(path, 10000), 0, 10000, 0, 0)}, buffer, transferId, state); }));
}

TEST_F(SegmentFileIOTest, AUnitOutsideTheBufferIsRefusedBeforeAnyFileIsOpened)
{
    SegmentBuffer buffer(8192);
    // More valid bytes than capacity do not help: the unit ends at 8292, past the capacity of
    // 8192.
    buffer.SetValidBytes(16384);
    const Channel::WorkUnits units = {Unit(File(Path("late.bin"), 100), 0, 100, 8192, 0)};
    EXPECT_EQ("Work unit lies outside the segment buffer: offset 8192, length 100, capacity 8192",
              MessageOf([&] { io.WriteSegment(units, buffer, transferId, state); }));
    // The unit is refused before any file is opened, so no partial file appears.
    EXPECT_FALSE(Pal::IO::Exists(ToPartialFilePath(Path("late.bin"))));
}

TEST_F(SegmentFileIOTest, AFileThatCannotBeFinishedStaysUntilTheStateIsReset)
{
    const std::wstring first = Path("first.bin");
    const std::wstring second = Path("second.bin");
    // The first file's final name is taken by a folder.
    Pal::IO::CreateDirectories(Path("first.bin/taken"));
    // A folder with content under first.bin's final name makes its rename fail.
    SegmentBuffer buffer(16384);
    buffer.SetValidBytes(16384);
    const Channel::WorkUnits units = {Unit(File(first, 100), 0, 100, 0, 0), Unit(File(second, 100), 0, 100, 4096, 1)};

    // The failure message contains "Could not rename file".
    EXPECT_NE(std::string::npos,
              MessageOf([&] { io.WriteSegment(units, buffer, transferId, state); }).find("Could not rename file"));
    // The unfinished file's stream stays held in the state.
    EXPECT_EQ(1u, state.openStreams.size());
    // It is not written again by a later segment.
    EXPECT_EQ("Disk state holds the files of an unfinished segment.",
              MessageOf([&] { io.WriteSegment({Unit(File(Path("third.bin"), 1), 0, 1, 0, 2)}, buffer, transferId, state); }));

    // Reset closes the held stream and clears the state.
    state.Reset();
    EXPECT_TRUE(state.openStreams.empty());
    // The file keeps its partial name, to be resumed; the work stopped at it.
    EXPECT_TRUE(Pal::IO::IsFile(ToPartialFilePath(first)));
    // second.bin comes after first.bin and was not written at all.
    EXPECT_FALSE(Pal::IO::Exists(ToPartialFilePath(second)));
    EXPECT_FALSE(Pal::IO::Exists(second));
    // Nothing was finished, so nothing was reported or counted.
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(0, state.filesCompleted);
}

TEST_F(SegmentFileIOTest, AReceivedFileNeverWritesThroughALinkAtItsPartialName)
{
    const std::wstring outside = folder.WriteFile("outside/precious.bin", std::string(8192, 'o')).wstring();
    const std::wstring fresh = Path("in/fresh.bin");
    const std::wstring resumed = Path("in/resumed.bin");
    Pal::IO::CreateDirectories(Path("in"));
    // Both partial names are symbolic links to a file outside the target folder.
    std::filesystem::create_symlink(Pal::IO::ToSystemPath(outside), Pal::IO::ToSystemPath(ToPartialFilePath(fresh)));
    std::filesystem::create_symlink(Pal::IO::ToSystemPath(outside), Pal::IO::ToSystemPath(ToPartialFilePath(resumed)));
    SegmentBuffer buffer(16384);
    Place(buffer, 0, Pattern(100, 'f'));
    buffer.SetValidBytes(16384);

    // From the start: the link is replaced by a file of its own.
    io.WriteSegment({Unit(File(fresh, 100), 0, 100, 0, 0)}, buffer, transferId, state);
    // The fresh file holds its own 100 bytes.
    EXPECT_EQ(Pattern(100, 'f'), ReadAll(fresh));

    // Resumed: the link is not followed.
    DiskTransferState other;
    // The resume opens the partial name without following the link, and the open fails.
    EXPECT_EQ("Cannot open file " + Pal::IO::QuotePath(ToPartialFilePath(resumed)),
              MessageOf([&] { io.WriteSegment({Unit(File(resumed, 9000), 4096, 4904, 0, 0)}, buffer, transferId, other); }));
    // The linked file keeps its 8192 'o' bytes.
    EXPECT_EQ(std::string(8192, 'o'), ReadAll(outside));
}

TEST(SegmentFileIOFlags, FilesUnderOneMebibyteAreOpenedWithoutDirectIo)
{
    using Pal::IO::OpenFlag::Direct;
    struct Case
    {
        std::int64_t size;
        bool direct;
    };
    // Direct I/O starts at exactly 1048576 bytes, since 1048575 stays below it; sizes from 0 up to
    // 1 << 40 are checked.
    for (const Case& c : {Case{0, false}, Case{4096, false}, Case{1048575, false}, Case{1048576, true}, Case{1LL << 40, true}})
    {
        // Each of SegmentFileIO's three flag sets is checked.
        for (const Pal::IO::OpenFlags flags :
             {SegmentFileIO::ReadFlags, SegmentFileIO::NewPartialFlags, SegmentFileIO::ResumedPartialFlags})
        {
            const Pal::IO::OpenFlags chosen = SegmentFileIO::FlagsForFileSize(flags, c.size);
            EXPECT_EQ(c.direct, (chosen & Direct) != 0) << c.size;
            // Only the Direct bit depends on the size.
            EXPECT_EQ(flags & ~Direct, chosen & ~Direct) << "the other flags stay";
        }
    }
}

TEST_F(SegmentFileIOTest, SmallFilesGoThroughThePageCacheAndStillClearThePaddingOnTheWire)
{
    // Records, for each open, whether Direct was asked for, then opens as usual.
    struct Recording : Disk::DiskStream
    {
        explicit Recording(std::vector<bool>* directOpens) : opens(directOpens) {}
        void Open(const std::wstring& path, Pal::IO::OpenFlags flags, std::int32_t mode) override
        {
            opens->push_back((flags & Pal::IO::OpenFlag::Direct) != 0);
            Disk::DiskStream::Open(path, flags, mode);
        }
        std::vector<bool>* opens;
    };
    std::vector<bool> directOpens;
    // Both sides take streams from one factory, so directOpens lists every open in order.
    const Disk::StreamFactory factory = [&directOpens] { return std::make_unique<Recording>(&directOpens); };
    // Null file callbacks are accepted.
    SegmentFileIO sender(false, factory, nullptr);
    SegmentFileIO receiver(false, factory, nullptr);

    const std::string small = Pattern(5000, 's');
    const std::string large = Pattern(1048576, 'L');
    const AbsoluteFileInformation smallSource = File(folder.WriteFile("in/small.bin", small).wstring(), 5000);
    const AbsoluteFileInformation largeSource = File(folder.WriteFile("in/large.bin", large).wstring(), 1048576);
    const Channel::WorkUnits readUnits = {Unit(smallSource, 0, 5000, 0, 0), Unit(largeSource, 0, 1048576, 8192, 1)};
    // 5000 bytes padded to 8192, followed by the 1048576-byte file.
    SegmentBuffer buffer(8192 + 1048576);
    // An earlier transfer's bytes in the recycled buffer.
    std::memset(buffer.GetData(), 0xee, static_cast<std::size_t>(buffer.GetCapacity()));

    sender.ReadSegment(readUnits, buffer, transferId, state);
    const std::string padding(reinterpret_cast<const char*>(buffer.GetData()) + 5000, 8192 - 5000);
    // The small file was read through the page cache, and its padding is still zeroed over the
    // 0xee.
    EXPECT_EQ(std::string(8192 - 5000, '\0'), padding);

    buffer.SetValidBytes(8192 + 1048576);
    DiskTransferState receiverState;
    receiver.WriteSegment({Unit(File(Path("out/small.bin"), 5000), 0, 5000, 0, 0),
                           Unit(File(Path("out/large.bin"), 1048576), 0, 1048576, 8192, 1)},
                          buffer, transferId, receiverState);
    EXPECT_EQ(small, ReadAll(Path("out/small.bin")));
    EXPECT_EQ(large, ReadAll(Path("out/large.bin")));
    // The small file opens without Direct and the 1048576-byte one with it, first on the sender
    // and then on the receiver.
    EXPECT_EQ((std::vector<bool>{false, true, false, true}), directOpens);
}

TEST_F(SegmentFileIOTest, ASegmentOfManySmallFilesIsSpreadOverWorkersAndReportedInFileOrder)
{
    constexpr int count = 100;
    // More files than DiskWorkers::Count times MinimumEntriesPerWorker, so the segment is split
    // among the workers.
    ASSERT_GT(count, static_cast<int>(Disk::DiskWorkers::Count * Disk::DiskWorkers::MinimumEntriesPerWorker));
    Channel::WorkUnits readUnits;
    Channel::WorkUnits writeUnits;
    std::vector<std::string> contents;
    std::int64_t offset = 0;
    for (int index = 0; index < count; ++index)
    {
        const std::string name = "f" + std::to_string(index) + ".bin";
        // Sizes are 1 + (index * 97) % 6000, so index 3 gives 292 bytes.
        contents.push_back(Pattern(static_cast<std::size_t>(1 + index * 97 % 6000), static_cast<char>('a' + index % 20)));
        const auto size = static_cast<std::int64_t>(contents.back().size());
        readUnits.push_back(Unit(File(folder.WriteFile("in/" + name, contents.back()).wstring(), size), 0, size, offset, index));
        writeUnits.push_back(Unit(File(Path("out/" + name), size), 0, size, offset, index));
        // Each file starts on a page of its own.
        offset += Channel::RoundUpToSegmentPage(size);
    }
    SegmentBuffer buffer(static_cast<std::int32_t>(offset));
    std::memset(buffer.GetData(), 0xee, static_cast<std::size_t>(buffer.GetCapacity()));

    // One io both reads and writes, so reports gets the 100 read reports first and then the 100
    // write reports.
    io.ReadSegment(readUnits, buffer, transferId, state);
    DiskTransferState receiverState;
    buffer.SetValidBytes(offset);
    io.WriteSegment(writeUnits, buffer, transferId, receiverState);

    std::vector<FileReport> expected;
    // The sender's reports: true and the source path, in file order.
    for (int index = 0; index < count; ++index)
        expected.push_back({true, readUnits[static_cast<std::size_t>(index)].fileInformation.fileInformation.GetPath()});
    for (int index = 0; index < count; ++index)
    {
        const std::wstring path = Path("out/f" + std::to_string(index) + ".bin");
        EXPECT_EQ(contents[static_cast<std::size_t>(index)], ReadAll(path)) << index;
        expected.push_back({false, path});
        // The padding that travels after each file is zero, not the buffer's earlier bytes.
        const std::int64_t start = writeUnits[static_cast<std::size_t>(index)].segmentOffset;
        const std::int64_t length = writeUnits[static_cast<std::size_t>(index)].length;
        const std::string padding(reinterpret_cast<const char*>(buffer.GetData()) + start + length,
                                  static_cast<std::size_t>(Channel::RoundUpToSegmentPage(length) - length));
        EXPECT_EQ(std::string(padding.size(), '\0'), padding) << index;
    }
    // Reports come in file order even though the workers split the files among them.
    EXPECT_EQ(expected, reports);
    EXPECT_EQ(count, state.filesCompleted);
    EXPECT_EQ(count, receiverState.filesCompleted);
    EXPECT_TRUE(state.openStreams.empty());
    EXPECT_TRUE(receiverState.openStreams.empty());
}

TEST_F(SegmentFileIOTest, AmongManyFilesTheFirstFailureIsThrownAndOnlyWholeFilesAreFinished)
{
    constexpr int count = 64;
    Pal::IO::CreateDirectories(Path("out"));
    Channel::WorkUnits units;
    std::vector<bool> broken;
    for (int index = 0; index < count; ++index)
    {
        const std::wstring path = Path("out/f" + std::to_string(index) + ".bin");
        // Two files claim a resume offset beyond their (too short) partial files.
        broken.push_back(index == 20 || index == 50);
        if (broken.back())
        {
            // Five bytes, far short of the resume offset 8192.
            WriteAll(ToPartialFilePath(path), "short");
            ASSERT_TRUE(TestSupport::MarkPartialOf(ToPartialFilePath(path), 9000, ModifiedSeconds));
        }
        // A broken file resumes at 8192 of 9000 bytes for 808 bytes; the others are 100-byte files
        // written from 0, each on a page of its own.
        units.push_back(Unit(File(path, broken.back() ? 9000 : 100), broken.back() ? 8192 : 0, broken.back() ? 808 : 100,
                             index * 4096, index));
    }
    SegmentBuffer buffer(count * 4096);
    for (int index = 0; index < count; ++index)
        Place(buffer, index * 4096, Pattern(100, static_cast<char>('a' + index % 20)));
    buffer.SetValidBytes(count * 4096);

    // Of the two failures, one is thrown with the resume message.
    EXPECT_EQ("Resume offset exceeds the physical size of the file.",
              MessageOf([&] { io.WriteSegment(units, buffer, transferId, state); }));

    // Each file is finished as soon as it is written, so the files before a failure have their final
    // names, whole; the broken ones and those a worker did not reach after its failure have not.
    std::vector<FileReport> expected;
    for (int index = 0; index < count; ++index)
    {
        SCOPED_TRACE(index);
        const std::wstring path = Path("out/f" + std::to_string(index) + ".bin");
        // A file missing under its final name either failed or was never reached; only finished
        // files are expected.
        if (!Pal::IO::Exists(path))
            continue;
        EXPECT_FALSE(broken[static_cast<std::size_t>(index)]);
        EXPECT_EQ(Pattern(100, static_cast<char>('a' + index % 20)), ReadAll(path));
        EXPECT_FALSE(Pal::IO::Exists(ToPartialFilePath(path)));
        expected.push_back({false, path});
    }
    // The first file at least was finished.
    EXPECT_TRUE(Pal::IO::IsFile(Path("out/f0.bin")));
    EXPECT_FALSE(Pal::IO::Exists(Path("out/f20.bin")));
    EXPECT_FALSE(Pal::IO::Exists(Path("out/f50.bin")));
    EXPECT_EQ(expected, reports);
    // Every finished file was counted, and no others.
    EXPECT_EQ(static_cast<std::int32_t>(expected.size()), state.filesCompleted);
    // A file that failed to open leaves nothing open behind it.
    EXPECT_TRUE(state.openStreams.empty());
}

TEST_F(SegmentFileIOTest, TheNextFoldersArrivedFilesAreWrittenBesideTheFolderInHand)
{
    // More files in the first folder than one batch holds, so that its batches alone would keep one
    // worker; the next folder's files have arrived meanwhile.
    constexpr int first = 100;
    constexpr int second = 20;
    // The first folder's 100 * 4096 = 409600 bytes exceed one batch.
    ASSERT_GT(first * 4096, SegmentSchedule::BatchBytes);

    // A file of the first folder opens only once one of the second has opened (or after a long
    // while, which fails the test): it shows the two folders written side by side.
    struct Gate
    {
        std::mutex mutex;
        std::condition_variable opened;
        bool secondOpened = false;
        std::atomic<bool> waitedInVain{false};
    } gate;
    struct Gated : Disk::DiskStream
    {
        explicit Gated(Gate* gate) : gate(gate) {}
        void Open(const std::wstring& path, Pal::IO::OpenFlags flags, std::int32_t mode) override
        {
            std::unique_lock<std::mutex> lock(gate->mutex);
            // A second-folder open wakes every waiting first-folder open. A first-folder open
            // waits up to 30 seconds for one, and after a single timeout later opens no longer
            // wait; the test then fails on waitedInVain.
            if (path.find(L"/second/") != std::wstring::npos)
            {
                gate->secondOpened = true;
                gate->opened.notify_all();
            }
            else if (!gate->waitedInVain &&
                     !gate->opened.wait_for(lock, std::chrono::seconds(30), [this] { return gate->secondOpened; }))
            {
                gate->waitedInVain = true;
            }
            // The lock is dropped before the real open, so the gate does not keep real opens one
            // at a time.
            lock.unlock();
            Disk::DiskStream::Open(path, flags, mode);
        }
        Gate* gate;
    };
    std::vector<FileReport> heard;
    SegmentFileIO receiver(false, [&gate] { return std::make_unique<Gated>(&gate); },
                           [&heard](const TransferID&, bool keptName, const std::wstring& path) {
                               heard.push_back({keptName, path});
                           });

    // 120 files of 4096 bytes, laid end to end.
    SegmentBuffer buffer((first + second) * 4096);
    const TwoFolders folders = MakeTwoFolders(first, 4096, second, 4096, buffer);
    const Channel::WorkUnits& units = folders.units;
    // The window is the one SegmentSchedule gives for these units.
    buffer.BeginStreaming(SegmentSchedule::StreamingWindowFor(units));
    // Every byte has arrived, and the fill goes on.
    buffer.AddFilled((first + second) * 4096);

    SegmentFileIO::SegmentProgress progress;
    // WriteSegmentTurn returns true once the segment is done, well before the 30-second deadline;
    // progress carries its position between turns.
    EXPECT_TRUE(receiver.WriteSegmentTurn(units, buffer, transferId, state, progress,
                                          std::chrono::steady_clock::now() + std::chrono::seconds(30)));
    // No first-folder open waited out its time, so the second folder was written while the first
    // was still unfinished.
    EXPECT_FALSE(gate.waitedInVain);
    // Every file whole under its final name, heard of once; the drain passed nothing unwritten, or
    // the released pages would have left zeros in a file.
    for (std::size_t index = 0; index < units.size(); ++index)
    {
        const std::wstring& path = folders.paths[index];
        SCOPED_TRACE(Pal::IO::QuotePath(path));
        EXPECT_EQ(folders.contents[index], ReadAll(path));
        EXPECT_FALSE(Pal::IO::Exists(ToPartialFilePath(path)));
        // Each file is heard of exactly once, with false and its final path.
        EXPECT_EQ(1, std::count(heard.begin(), heard.end(), FileReport{false, path}));
    }
    EXPECT_EQ(first + second, static_cast<int>(heard.size()));
    EXPECT_EQ(first + second, state.filesCompleted);
    EXPECT_TRUE(state.openStreams.empty());
}

TEST_F(SegmentFileIOTest, AReceiveCutShortAfterTheNextFolderWasWrittenAheadKeepsWhatArrivedWhole)
{
    // The first folder is longer than a batch, so the second folder's files go ahead of its end;
    // the receive fails inside the second folder's eleventh file.
    constexpr int first = 100;
    constexpr int second = 20;
    constexpr int cutFile = 10;
    SegmentBuffer buffer(first * 4096 + second * 8192);
    const TwoFolders folders = MakeTwoFolders(first, 4096, second, 8192, buffer);
    const Channel::WorkUnits& units = folders.units;
    // For file 110: 100 * 4096 + 10 * 8192 = 491520.
    const std::int64_t cutStart = units[first + cutFile].segmentOffset;
    // One page of the cut file is valid, so valid is 495616.
    const std::int64_t valid = cutStart + 4096;
    buffer.BeginStreaming(SegmentSchedule::StreamingWindowFor(units));
    // 100 bytes past valid were filled, but only the valid whole pages count, and the fill then
    // ends failed.
    buffer.AddFilled(valid + 100);
    buffer.SetValidBytes(valid);
    buffer.EndFilling(valid, true);

    SegmentFileIO::SegmentProgress progress;
    // The turn finishes the segment and returns true even though the receive failed.
    EXPECT_TRUE(io.WriteSegmentTurn(units, buffer, transferId, state, progress,
                                    std::chrono::steady_clock::now() + std::chrono::seconds(30)));
    std::vector<FileReport> expected;
    for (int index = 0; index < first + second; ++index)
    {
        SCOPED_TRACE(index);
        const std::wstring& path = folders.paths[static_cast<std::size_t>(index)];
        const std::string& content = folders.contents[static_cast<std::size_t>(index)];
        // Files up to index 109 arrived whole.
        if (index < first + cutFile)
        {
            EXPECT_EQ(content, ReadAll(path));
            EXPECT_FALSE(Pal::IO::Exists(ToPartialFilePath(path)));
            expected.push_back({false, path});
        }
        else if (index == first + cutFile)
        {
            // Only the whole page that arrived, under the partial name, for a resume.
            EXPECT_EQ(content.substr(0, 4096), ReadAll(ToPartialFilePath(path)));
            EXPECT_FALSE(Pal::IO::Exists(path));
            expected.push_back({true, ToPartialFilePath(path)});
        }
        else
        {
            // The files after the cut one received nothing.
            EXPECT_FALSE(Pal::IO::Exists(path));
            EXPECT_FALSE(Pal::IO::Exists(ToPartialFilePath(path)));
        }
    }
    // The files written ahead are heard of with their batch, so not in list order.
    std::sort(expected.begin(), expected.end(), [](const FileReport& a, const FileReport& b) { return a.path < b.path; });
    std::sort(reports.begin(), reports.end(), [](const FileReport& a, const FileReport& b) { return a.path < b.path; });
    EXPECT_EQ(expected, reports);
    // The segment ended inside a file, and nothing stays open.
    EXPECT_TRUE(state.lastUnitCutShort);
    EXPECT_TRUE(state.openStreams.empty());
}

TEST_F(SegmentFileIOTest, AReceivedSegmentIsWrittenFileByFileAsItsBytesArrive)
{
    constexpr int count = 4;
    Channel::WorkUnits units;
    std::vector<std::string> contents;
    // Each 5000-byte file starts 8192 bytes after the one before.
    SegmentBuffer buffer(count * 8192);
    for (int index = 0; index < count; ++index)
    {
        contents.push_back(Pattern(5000, static_cast<char>('a' + index)));
        units.push_back(Unit(File(Path("in/f" + std::to_string(index) + ".bin"), 5000), 0, 5000, index * 8192, index));
        Place(buffer, index * 8192, contents.back());
    }
    ASSERT_GT(SegmentSchedule::StreamingWindowFor(units), 0);
    // The streaming window for these units is set on the buffer.
    buffer.BeginStreaming(SegmentSchedule::StreamingWindowFor(units));

    // The first two files have arrived, the rest has not.
    buffer.AddFilled(8192 + 5000);
    SegmentFileIO::SegmentProgress progress;
    // 8192 + 5000 bytes cover files 0 and 1; the 20 ms deadline ends the turn with false while
    // files 2 and 3 have not arrived.
    EXPECT_FALSE(io.WriteSegmentTurn(units, buffer, transferId, state, progress,
                                     std::chrono::steady_clock::now() + std::chrono::milliseconds(20)));
    for (int index = 0; index < count; ++index)
    {
        SCOPED_TRACE(index);
        const std::wstring path = Path("in/f" + std::to_string(index) + ".bin");
        // Files 2 and 3 read as empty: they are not written yet, and no partial name is left for
        // them.
        EXPECT_EQ(index < 2 ? contents[static_cast<std::size_t>(index)] : std::string(), ReadAll(path));
        EXPECT_FALSE(Pal::IO::Exists(ToPartialFilePath(path)));
    }
    EXPECT_EQ(2, state.filesCompleted);
    // What is written is given back to the system; the rest waits in the buffer.
    EXPECT_EQ(0, buffer.GetData()[0]);
    // File 2's first byte still holds its content, since it was not written.
    EXPECT_EQ(static_cast<std::uint8_t>(contents[2][0]), buffer.GetData()[2 * 8192]);

    // The rest arrives, and the fill ends without failure.
    buffer.AddFilled(count * 8192);
    buffer.SetValidBytes(count * 8192);
    buffer.EndFilling(count * 8192, false);
    // A deadline of now still finishes the segment, since every byte is there.
    EXPECT_TRUE(io.WriteSegmentTurn(units, buffer, transferId, state, progress, std::chrono::steady_clock::now()));
    std::vector<FileReport> expected;
    for (int index = 0; index < count; ++index)
    {
        const std::wstring path = Path("in/f" + std::to_string(index) + ".bin");
        EXPECT_EQ(contents[static_cast<std::size_t>(index)], ReadAll(path)) << index;
        expected.push_back({false, path});
    }
    // Reports stay in file order across both turns.
    EXPECT_EQ(expected, reports);
    EXPECT_TRUE(state.openStreams.empty());
}

TEST_F(SegmentFileIOTest, AReadStaysWithinTheWindowAheadOfWhatTheNetworkHasTaken)
{
    // Each file just under the direct I/O threshold: a few of them fill the window.
    constexpr std::int64_t size = SegmentFileIO::DirectIoMinimumFileSize - 4096;
    // Two more files than the window holds.
    constexpr int count = static_cast<int>(SegmentSchedule::StreamingWindow / size) + 2;
    Channel::WorkUnits units;
    for (int index = 0; index < count; ++index)
    {
        const std::string name = "out/f" + std::to_string(index) + ".bin";
        units.push_back(Unit(File(folder.WriteFile(name, Pattern(size, static_cast<char>('a' + index))).wstring(), size), 0,
                             size, index * size, index));
    }
    SegmentBuffer buffer(static_cast<std::int32_t>(count * size));
    buffer.BeginStreaming(SegmentSchedule::StreamingWindowFor(units));

    SegmentFileIO::SegmentProgress progress;
    const auto shortly = [] { return std::chrono::steady_clock::now() + std::chrono::milliseconds(20); };
    // The read stops at the window, and the turn returns false at its deadline with the fill not
    // ended.
    EXPECT_FALSE(io.ReadSegmentTurn(units, buffer, transferId, state, progress, shortly()));
    // The window rounded down to whole files of this size.
    const std::int64_t withinWindow = SegmentSchedule::StreamingWindow / size * size;
    EXPECT_EQ(withinWindow, buffer.GetFill().filled);
    EXPECT_FALSE(buffer.GetFill().ended);

    // The network takes the first file: one more fits.
    buffer.AddDrained(size);
    // One more file's worth of room: the fill grows by exactly size.
    EXPECT_FALSE(io.ReadSegmentTurn(units, buffer, transferId, state, progress, shortly()));
    EXPECT_EQ(withinWindow + size, buffer.GetFill().filled);

    // Once draining has ended, the window no longer holds the read back, and the rest is read in
    // this turn.
    buffer.EndDraining();
    EXPECT_TRUE(io.ReadSegmentTurn(units, buffer, transferId, state, progress, shortly()));
    EXPECT_EQ(count * size, buffer.GetFill().filled);
    // Every file was read and counted.
    EXPECT_EQ(count, state.filesCompleted);
    EXPECT_EQ(Pattern(size, static_cast<char>('a' + count - 1)),
              std::string(reinterpret_cast<const char*>(buffer.GetData()) + (count - 1) * size, size));
}

TEST(SegmentFileIOParts, ALargeFilesPieceIsCutIntoWholePagePartsAndEverythingElseStaysWhole)
{
    constexpr std::int64_t part = SegmentSchedule::LargeFilePart;
    // A file three parts long.
    constexpr std::int64_t large = 3 * part;
    struct Case
    {
        const char* name;
        Channel::WorkUnit unit;
        // Lengths of the parts, in order; each lies right after the one before.
        std::vector<std::int64_t> lengths;
    };
    // A folder and a file under the direct I/O size stay one unit each. Pieces of the large file
    // are cut into parts of LargeFilePart. For resume offset part / 2 and length 2 * part + 100
    // the parts are part, part and 100, laid out from segment offset 4096.
    const std::vector<Case> cases = {
        {"folder", Unit(Folder(L"/d"), 0, 0, 0, 0), {0}},
        {"file under the direct I/O size", Unit(File(L"/s", 4096), 0, 4096, 8192, 1), {4096}},
        {"large file, piece of one part", Unit(File(L"/l", large), 0, part, 0, 2, true), {part}},
        {"large file, piece of parts and a rest", Unit(File(L"/l", large), part / 2, 2 * part + 100, 4096, 3),
         {part, part, 100}},
        {"large file, piece that goes on", Unit(File(L"/l", large), 0, 2 * part, 0, 4, true), {part, part}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Channel::WorkUnits parts = SegmentSchedule::InParts({c.unit});
        ASSERT_EQ(c.lengths.size(), parts.size());
        std::int64_t offset = c.unit.segmentOffset;
        for (std::size_t index = 0; index < parts.size(); ++index)
        {
            const Channel::WorkUnit& got = parts[index];
            const bool last = index + 1 == parts.size();
            EXPECT_EQ(c.lengths[index], got.length);
            EXPECT_EQ(offset, got.segmentOffset);
            EXPECT_EQ(0, got.segmentOffset % Channel::SegmentPageSize);
            // Every part but the last continues; the last keeps the unit's own flag.
            EXPECT_EQ(last ? c.unit.continuesInNextSegment : true, got.continuesInNextSegment);
            // A part opens nothing: the file is opened at its resume offset by its first part.
            EXPECT_EQ(c.unit.fileOffset, got.fileOffset);
            EXPECT_EQ(c.unit.fileIndex, got.fileIndex);
            EXPECT_EQ(c.unit.fileInformation.fileInformation.GetPath(), got.fileInformation.fileInformation.GetPath());
            offset += got.length;
        }
    }
}

TEST_F(SegmentFileIOTest, ALargeFileIsWrittenPartByPartAsItArrivesAndKeepsOnlyWholeReceivedPagesWhenCut)
{
    constexpr std::int64_t part = SegmentSchedule::LargeFilePart;
    // 2 * part + 5000 bytes make three parts: part, part and 5000.
    constexpr std::int64_t size = 2 * part + 5000;
    const std::string content = Pattern(size, 'L');
    struct Case
    {
        const char* name;
        // Where the fill ends: the whole file, or a failure inside its last part but one.
        std::int64_t filled;
        std::string expected;
        bool finalName;
    };
    // The cut case ends 100 bytes past three pages into the second part.
    const std::vector<Case> cases = {
        {"whole", size, content, true},
        {"cut", part + 3 * 4096 + 100, content.substr(0, part + 3 * 4096), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::wstring path = Path(std::string("large-") + c.name + ".bin");
        DiskTransferState fresh;
        reports.clear();
        // The buffer is the file size rounded up to a page.
        SegmentBuffer buffer(static_cast<std::int32_t>(Channel::RoundUpToSegmentPage(size)));
        Place(buffer, 0, content);
        const Channel::WorkUnits units = SegmentSchedule::InParts({Unit(File(path, size), 0, size, 0, 0)});
        ASSERT_EQ(3u, units.size());
        buffer.BeginStreaming(SegmentSchedule::StreamingWindowFor(units));
        // The window holds more than one part.
        ASSERT_GT(buffer.GetWindow(), part);

        // The first part has arrived and a little of the second: only the first is written.
        buffer.AddFilled(part + 4096);
        SegmentFileIO::SegmentProgress progress;
        EXPECT_FALSE(io.WriteSegmentTurn(units, buffer, transferId, fresh, progress,
                                         std::chrono::steady_clock::now() + std::chrono::milliseconds(20)));
        // Only the first part is written, under the partial name, with the stream held open for
        // the rest.
        EXPECT_EQ(content.substr(0, part), ReadAll(ToPartialFilePath(path)));
        EXPECT_FALSE(Pal::IO::Exists(path));
        ASSERT_EQ(1u, fresh.openStreams.size());
        EXPECT_TRUE(fresh.openStreams.front().keepOpen);
        // The written part is given back to the system; the rest waits in the buffer.
        EXPECT_EQ(0, buffer.GetData()[0]);
        EXPECT_EQ(static_cast<std::uint8_t>(content[part]), buffer.GetData()[part]);

        // A failed receive keeps the whole pages that arrived.
        const std::int64_t valid = c.filled == size ? size : Channel::RoundDownToSegmentPage(c.filled);
        buffer.SetValidBytes(valid);
        // The fill ends failed only in the cut case.
        buffer.EndFilling(valid, c.filled != size);
        EXPECT_TRUE(io.WriteSegmentTurn(units, buffer, transferId, fresh, progress, std::chrono::steady_clock::now()));
        const std::wstring named = c.finalName ? path : ToPartialFilePath(path);
        EXPECT_EQ(c.expected, ReadAll(named));
        EXPECT_FALSE(Pal::IO::Exists(c.finalName ? ToPartialFilePath(path) : path));
        // One report each: the cut file with true and its partial path, the whole file with false
        // and its final path.
        EXPECT_EQ((std::vector<FileReport>{{!c.finalName, named}}), reports);
        EXPECT_EQ(!c.finalName, fresh.lastUnitCutShort);
        EXPECT_TRUE(fresh.openStreams.empty());
        // Only the file that got its final name counts as finished.
        EXPECT_EQ(c.finalName ? 1 : 0, fresh.filesCompleted);
    }
}

TEST_F(SegmentFileIOTest, ALargeFileInPartsRoundTripsAcrossSegments)
{
    constexpr std::int64_t part = SegmentSchedule::LargeFilePart;
    constexpr std::int64_t capacity = 2 * part + 8192;
    // size = 3 * part + 9426, more than one buffer.
    constexpr std::int64_t size = capacity + part + 1234;
    const std::string big = Pattern(size, 'P');
    const AbsoluteFileInformation source = File(folder.WriteFile("source/big.bin", big).wstring(), size);
    const AbsoluteFileInformation target = File(Path("target/big.bin"), size);
    // The first segment holds two whole parts and a short one that goes on; the second the rest.
    const std::int64_t pieces[] = {capacity, size - capacity};
    DiskTransferState receiverState;
    SegmentFileIO receiver = MakeIO(false);
    SegmentBuffer buffer(static_cast<std::int32_t>(capacity));
    for (int segment = 0; segment < 2; ++segment)
    {
        const bool continues = segment == 0;
        // InParts gives part, part and 8192 for the first segment, and part and 1234 for the
        // second.
        const Channel::WorkUnits units = SegmentSchedule::InParts({Unit(source, 0, pieces[segment], 0, 0, continues)});
        const Channel::WorkUnits targetUnits = SegmentSchedule::InParts({Unit(target, 0, pieces[segment], 0, 0, continues)});
        EXPECT_EQ(segment == 0 ? 3u : 2u, units.size());
        io.ReadSegment(units, buffer, transferId, state);
        // The second piece of part + 1234 bytes is declared valid up to its page-rounded end.
        buffer.SetValidBytes(Channel::RoundUpToSegmentPage(pieces[segment]));
        receiver.WriteSegment(targetUnits, buffer, transferId, receiverState);
        // Both sides hold the file open between the two segments.
        EXPECT_EQ(continues ? 1u : 0u, state.openStreams.size());
        EXPECT_EQ(continues ? 1u : 0u, receiverState.openStreams.size());
    }
    EXPECT_EQ(big, ReadAll(target.GetPath()));
    EXPECT_EQ(1, state.filesCompleted);
    EXPECT_EQ(1, receiverState.filesCompleted);
    // The receiver's bytesCompleted equals the file's whole size.
    EXPECT_EQ(size, receiverState.bytesCompleted);
}
