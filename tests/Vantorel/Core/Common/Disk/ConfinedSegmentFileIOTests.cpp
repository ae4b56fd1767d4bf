/*
 * Exercises SegmentFileIO when its DiskTransferState carries a ConfinedRoot over a HostileShare, a
 * share whose folder holds links that lead outside it and links that stay inside. WriteSegment
 * copies each work unit's bytes from a segment buffer into a file at a .vantorel_part name. Once a
 * file is complete, WriteSegment moves it to its final name and reports it through the callback.
 * ReadSegment fills a buffer from source files. The tests check that escaping links are refused,
 * that links swapped in between segments are never written through or finished, that permissions
 * and times are applied, and that folders are made once per transfer state.
 */
#include "Vantorel/Core/Common/Disk/SegmentFileIO.h"

#include "Pal/Guid.h"
#include "Pal/IO/ConfinedRoot.h"
#include "Pal/IO/Path.h"
#include "Pal/Logging/Logging.h"
#include "Vantorel/Core/Common/Disk/DiskStream.h"
#include "Vantorel/Core/Types/IO/PartialFiles.h"
#include "support/ExceptionText.h"
#include "support/HostileShare.h"
#include "support/PartialFileMarks.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include <sys/stat.h>

using namespace Vantorel::Core::Common;
using Disk::SegmentFileIO;
using Segments::DiskTransferState;
using Segments::SegmentBuffer;
using Vantorel::Core::Types::Identifiers::TransferID;
using Vantorel::Core::Types::IO::AbsoluteFileInformation;
using Vantorel::Core::Types::IO::AbsoluteFileInformationWithResumeOffset;
namespace fs = std::filesystem;

// The disk side of a transfer whose files lie beneath a root (a share, a download's destination):
// whatever links the folder holds, or another process swaps in while a file is received, nothing
// outside the root is read, created or changed.
namespace
{
    // Time given to received files; tests check that it becomes the file's modification time.
    constexpr std::int64_t ModifiedSeconds = 1600000000;

    // Reads a whole file as bytes; a missing file gives an empty string.
    std::string Contents(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Each byte is seed plus a value from 0 to 60 that varies with position, so contents from
    // different seeds or offsets are told apart and a misplaced offset shows as a mismatch.
    std::string Pattern(std::size_t size, char seed)
    {
        std::string text(size, '\0');
        for (std::size_t i = 0; i < size; ++i)
            text[i] = static_cast<char>(seed + static_cast<char>((i * 7 + i / 251) % 61));
        return text;
    }

    // Makes a unit whose file offset equals its resume offset, placed at segmentOffset in the
    // buffer; continues marks a file that goes on in the next segment.
    Channel::WorkUnit Unit(const AbsoluteFileInformation& file, std::int64_t resumeOffset, std::int64_t length,
                           std::int64_t segmentOffset, bool continues = false)
    {
        Channel::WorkUnit unit;
        unit.fileInformation = AbsoluteFileInformationWithResumeOffset(file, resumeOffset);
        unit.fileOffset = resumeOffset;
        unit.length = length;
        unit.segmentOffset = segmentOffset;
        unit.continuesInNextSegment = continues;
        return unit;
    }

    class ConfinedSegmentFileIOTest : public ::testing::Test
    {
    protected:
        // io gets a factory that returns a new DiskStream and a callback that records each
        // finished path whose keptName flag is false; every check on finished relies on that
        // filter.
        ConfinedSegmentFileIOTest()
            : share(folder.Path()),
              io(false, [] { return std::make_unique<Disk::DiskStream>(); },
                 [this](const TransferID&, bool keptName, const std::wstring& path) {
                     if (!keptName)
                         finished.push_back(path);
                 })
        {
            // Confines the shared state to the share; tests that need a separate state copy this
            // root into it.
            state.root = std::make_shared<const Pal::IO::ConfinedRoot>(share.Share().wstring());
        }

        // A file to receive at relative beneath the share, with ModifiedSeconds as its time.
        AbsoluteFileInformation File(const std::string& relative, std::int64_t size, std::uint32_t permissions = 0640) const
        {
            return AbsoluteFileInformation((share.Share() / relative).wstring(), size, permissions,
                                           Pal::UtcDateTime::FromSecondsSinceEpoch(ModifiedSeconds), false);
        }

        // A file to send, listed with its time as a listing gives it.
        AbsoluteFileInformation Source(const std::string& relative, std::int64_t size) const
        {
            const fs::path path = share.Share() / relative;
            return AbsoluteFileInformation(
                path.wstring(), size, 0640,
                Pal::UtcDateTime::FromSecondsSinceEpoch(TestSupport::ModifiedSecondsOf(path.string(), ModifiedSeconds)),
                false);
        }

        AbsoluteFileInformation Folder(const std::string& relative) const
        {
            return AbsoluteFileInformation((share.Share() / relative).wstring(), 0, 0755,
                                           Pal::UtcDateTime::FromSecondsSinceEpoch(ModifiedSeconds), true);
        }

        // Copies bytes into a 16384-byte buffer and marks all 16384 bytes valid, so bytes must not
        // be longer than that.
        SegmentBuffer Buffer(const std::string& bytes) const
        {
            SegmentBuffer buffer(16384);
            std::memcpy(buffer.GetData(), bytes.data(), bytes.size());
            buffer.SetValidBytes(16384);
            return buffer;
        }

        // Members are built in declaration order: folder comes before share, which takes its path,
        // and finished comes before io, whose callback appends to it.
        TestSupport::TemporaryFolder folder;
        TestSupport::HostileShare share;
        TransferID transferId{Pal::Guid::NewGuid()};
        DiskTransferState state;
        std::vector<std::wstring> finished;
        SegmentFileIO io;
    };

    TEST_F(ConfinedSegmentFileIOTest, NothingIsWrittenOrReadThroughALinkThatLeavesTheRoot)
    {
        // The snapshot of everything outside the share is taken first and must be unchanged at the
        // end, after every write, folder and read attempt below.
        const std::string before = share.SnapshotOutside();
        const std::string bytes = Pattern(100, 'x');
        for (const std::string& link : TestSupport::HostileShare::EscapingLinks())
        {
            SCOPED_TRACE(link);
            // Each escaping link is tried as the parent of a new file, of an existing outside file
            // and of a deeper new path, and every such write must throw.
            for (const std::string& relative : {link + "/new.bin", link + "/secret.txt", link + "/outside/new.bin"})
            {
                SegmentBuffer buffer = Buffer(bytes);
                DiskTransferState written;
                written.root = state.root;
                EXPECT_NE(TestSupport::MessageOf(
                              [&] { io.WriteSegment({Unit(File(relative, 100), 0, 100, 0)}, buffer, transferId, written); }),
                          "<nothing thrown>");
                written.Reset();
            }
            // Making a folder through the link must fail as well.
            SegmentBuffer buffer = Buffer(bytes);
            DiskTransferState folderState;
            folderState.root = state.root;
            EXPECT_NE(TestSupport::MessageOf([&] {
                          io.WriteSegment({Unit(Folder(link + "/made"), 0, 0, 0)}, buffer, transferId, folderState);
                      }),
                      "<nothing thrown>");
        }
        // Reads of escaping paths must fail to open, and the buffer's first six bytes must not
        // hold the outside file's text.
        for (const std::string& path : TestSupport::HostileShare::EscapingPaths())
        {
            SCOPED_TRACE(path);
            SegmentBuffer buffer(16384);
            DiskTransferState read;
            read.root = state.root;
            const std::string message = TestSupport::MessageOf(
                [&] { io.ReadSegment({Unit(Source(path, 6), 0, 6, 0)}, buffer, transferId, read); });
            EXPECT_NE(message.find("Cannot open file"), std::string::npos) << message;
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.GetData()), 6).find("secret"), std::string::npos);
            read.Reset();
        }
        EXPECT_EQ(share.SnapshotOutside(), before);
        // No file was finished by any of the refused attempts.
        EXPECT_TRUE(finished.empty());
    }

    TEST_F(ConfinedSegmentFileIOTest, LinksThatStayInsideTheRootStillWork)
    {
        const std::string bytes = Pattern(100, 'i');
        SegmentBuffer buffer = Buffer(bytes);
        // Writing through insideDir lands the file in sub, so the link's target within the share
        // is followed.
        io.WriteSegment({Unit(File("insideDir/new/received.bin", 100), 0, 100, 0)}, buffer, transferId, state);
        EXPECT_EQ(Contents(share.Share() / "sub/new/received.bin"), bytes);

        SegmentBuffer read(16384);
        DiskTransferState reading;
        reading.root = state.root;
        // The two sources are read into offsets 0 and 4096 of one buffer, and each offset must
        // hold its own file's bytes.
        io.ReadSegment({Unit(Source("insideFile", 4), 0, 4, 0), Unit(Source("sub/back", 6), 0, 6, 4096)}, read, transferId,
                       reading);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(read.GetData()), 4), "file");
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(read.GetData()) + 4096, 6), "inside");
    }

    TEST_F(ConfinedSegmentFileIOTest, AFileIsFinishedThroughItsDescriptorWithinItsFolder)
    {
        // A link at the final name is replaced, never written through.
        fs::create_symlink(share.Outside() / "secret.txt", share.Share() / "sub/target.bin");
        const std::string bytes = Pattern(100, 't');
        SegmentBuffer buffer = Buffer(bytes);
        // Under umask 027 the requested 0666 becomes 0640; the previous umask is restored right
        // after the write.
        const mode_t previous = ::umask(027);
        io.WriteSegment({Unit(File("sub/target.bin", 100, 0666), 0, 100, 0)}, buffer, transferId, state);
        ::umask(previous);

        // The link at the final name was replaced by a regular file, and its outside target kept
        // its contents.
        EXPECT_FALSE(fs::is_symlink(share.Share() / "sub/target.bin"));
        EXPECT_EQ(Contents(share.Share() / "sub/target.bin"), bytes);
        EXPECT_EQ(Contents(share.Outside() / "secret.txt"), "secret");
        struct stat status{};
        ASSERT_EQ(::stat((share.Share() / "sub/target.bin").c_str(), &status), 0);
        // Received bits are masked with the process's umask.
        EXPECT_EQ(status.st_mode & 07777, 0640u);
        EXPECT_EQ(status.st_mtim.tv_sec, ModifiedSeconds);
        EXPECT_EQ(finished, std::vector<std::wstring>{(share.Share() / "sub/target.bin").wstring()});
    }

    TEST_F(ConfinedSegmentFileIOTest, ReceivedFilesGetTheirPermissionsWhetherCreatedOrResumed)
    {
        struct Case
        {
            std::uint32_t permissions;
            mode_t umask;
            // A partial file of mode 0600 from an earlier attempt is resumed.
            bool resumed;
            mode_t expected;
        };
        // Under umask 027, 0666 gives 0640, and permissions of 0 give 0644 under umask 022. A
        // resumed partial of mode 0600 still ends with the mode that was sent.
        const std::vector<Case> cases = {
            {0644, 022, false, 0644}, {0640, 022, false, 0640}, {0755, 022, false, 0755}, {0600, 077, false, 0600},
            {0666, 027, false, 0640}, {0, 022, false, 0644},    {0644, 022, true, 0644},  {0640, 022, true, 0640},
        };
        const std::string bytes = Pattern(16384, 'p');
        for (std::size_t index = 0; index < cases.size(); ++index)
        {
            const Case& test = cases[index];
            SCOPED_TRACE(index);
            const std::string name = "sub/mode" + std::to_string(index) + ".bin";
            const fs::path partial = share.Share() / (name + ".vantorel_part");
            // A resumed case writes its 100 bytes at file offset 4096, after the first 4096 bytes
            // already in the partial.
            const std::int64_t offset = test.resumed ? 4096 : 0;
            if (test.resumed)
            {
                fs::create_directories(partial.parent_path());
                std::ofstream(partial, std::ios::binary) << bytes.substr(0, 4096);
                fs::permissions(partial, fs::perms::owner_read | fs::perms::owner_write);
                // Marks the partial with the final size 4196 and ModifiedSeconds before the write
                // resumes it.
                ASSERT_TRUE(TestSupport::MarkPartialOf(partial.string(), offset + 100, ModifiedSeconds));
            }
            DiskTransferState transfer;
            transfer.root = state.root;
            // The buffer starts at pattern byte 4096, so a fresh file holds bytes 4096 to 4196 and
            // a resumed one holds bytes 0 to 4196, as the last check expects.
            SegmentBuffer buffer = Buffer(bytes.substr(4096));
            const mode_t previous = ::umask(test.umask);
            io.WriteSegment({Unit(File(name, offset + 100, test.permissions), offset, 100, 0)}, buffer, transferId,
                            transfer);
            ::umask(previous);

            struct stat status{};
            ASSERT_EQ(::stat((share.Share() / name).c_str(), &status), 0);
            EXPECT_EQ(status.st_mode & 07777, test.expected);
            EXPECT_EQ(Contents(share.Share() / name), bytes.substr(test.resumed ? 0 : 4096, offset + 100));
        }
    }

    TEST_F(ConfinedSegmentFileIOTest, FilesOfSeveralFoldersEachTakeTheirNameInTheirOwnFolder)
    {
        // Enough files for every disk worker, the folders taking turns within a worker's share and
        // across them.
        std::vector<std::string> names;
        for (int index = 0; index < 48; ++index)
        {
            // By index modulo 16, values 0 to 5 go to a and 6 to 11 go to b; 12 to 15 alternate
            // between a/c for odd and b for even.
            const char* folderName = index % 16 < 6 ? "a" : index % 16 < 12 ? "b" : index % 2 ? "a/c" : "b";
            names.push_back(std::string(folderName) + "/f" + std::to_string(index));
        }
        // Receives all files in one segment, one 1000-byte unit per file at 4096-byte steps. It
        // then checks that each final name holds its bytes and that no partial name is left
        // behind.
        const auto receive = [&](const std::vector<std::string>& files, char seed) {
            const std::string bytes = Pattern(files.size() * 4096, seed);
            SegmentBuffer buffer(static_cast<std::int64_t>(bytes.size()));
            std::memcpy(buffer.GetData(), bytes.data(), bytes.size());
            buffer.SetValidBytes(static_cast<std::int64_t>(bytes.size()));
            Channel::WorkUnits units;
            for (std::size_t index = 0; index < files.size(); ++index)
                units.push_back(Unit(File(files[index], 1000), 0, 1000, static_cast<std::int64_t>(index) * 4096));
            io.WriteSegment(units, buffer, transferId, state);
            for (std::size_t index = 0; index < files.size(); ++index)
            {
                SCOPED_TRACE(files[index]);
                EXPECT_EQ(Contents(share.Share() / files[index]), bytes.substr(index * 4096, 1000));
                EXPECT_FALSE(fs::exists(share.Share() / (files[index] + ".vantorel_part")));
            }
        };
        receive(names, 'm');
        EXPECT_EQ(finished.size(), names.size());

        // Between segments another process moves the folders away and makes new ones under their
        // names: the next files take their names in the folders the paths name now.
        for (const char* moved : {"a", "b"})
        {
            // The old folders keep their contents under new names, and fresh folders with a c
            // inside appear at a and b.
            fs::rename(share.Share() / moved, share.Share() / (std::string(moved) + ".old"));
            fs::create_directories(share.Share() / moved / "c");
        }
        std::vector<std::string> later;
        for (int index = 0; index < 24; ++index)
            later.push_back((index % 2 ? "a/g" : "b/g") + std::to_string(index));
        receive(later, 'n');
        // The moved-away folders must not gain any of the later files.
        for (const std::string& name : later)
            EXPECT_FALSE(fs::exists(share.Share() / (name.substr(0, 1) + ".old" + name.substr(1))));
    }

    TEST_F(ConfinedSegmentFileIOTest, ALinkSwappedInAtThePartialNameDuringATransferIsNeverFinished)
    {
        const std::string before = share.SnapshotOutside();
        const std::string big = Pattern(20000, 'B');
        const AbsoluteFileInformation file = File("sub/big.bin", 20000);
        const fs::path partial = share.Share() / "sub/big.bin.vantorel_part";
        SegmentBuffer first = Buffer(big.substr(0, 16384));
        // The first 16384 bytes continue in a later segment, so the file stays at its partial
        // name.
        io.WriteSegment({Unit(file, 0, 16384, 0, true)}, first, transferId, state);
        ASSERT_TRUE(fs::is_regular_file(partial));

        // Another process moves the partial file away and leaves a link to a file outside in its place.
        fs::rename(partial, share.Share() / "sub/moved");
        fs::create_symlink(share.Outside() / "secret.txt", partial);

        SegmentBuffer second = Buffer(big.substr(16384));
        // The remaining 3616 bytes go to the swapped-in link. Finishing fails with "Could not
        // rename file", so no file appears at the final name, the link stays and nothing outside
        // changes.
        const std::string message =
            TestSupport::MessageOf([&] { io.WriteSegment({Unit(file, 0, 20000 - 16384, 0)}, second, transferId, state); });
        EXPECT_NE(message.find("Could not rename file"), std::string::npos) << message;
        EXPECT_FALSE(fs::exists(fs::symlink_status(share.Share() / "sub/big.bin")));
        EXPECT_TRUE(fs::is_symlink(partial));
        EXPECT_EQ(share.SnapshotOutside(), before);
        EXPECT_TRUE(finished.empty());
    }

    TEST_F(ConfinedSegmentFileIOTest, AResumedPartialNameThatIsALinkIsRefused)
    {
        // A unit with resume offset 4096 opens the existing partial name, which here is a link to
        // a file outside, and opening it must fail.
        fs::create_symlink(share.Outside() / "secret.txt", share.Share() / "sub/resumed.bin.vantorel_part");
        const std::string before = share.SnapshotOutside();
        SegmentBuffer buffer = Buffer(Pattern(100, 'r'));
        const std::string message = TestSupport::MessageOf(
            [&] { io.WriteSegment({Unit(File("sub/resumed.bin", 9000), 4096, 4904, 0)}, buffer, transferId, state); });
        EXPECT_NE(message.find("Cannot open file"), std::string::npos) << message;
        EXPECT_EQ(share.SnapshotOutside(), before);
    }

    TEST_F(ConfinedSegmentFileIOTest, WhatAnEarlierAttemptLeftAtThePartialNameIsReplacedAndNothingItLinksToChanges)
    {
        // A hard link at the partial name shares its bytes with another file: truncating or writing it
        // would change that file too.
        fs::create_directories(share.Share() / "sub");
        std::ofstream(share.Share() / "sub/other.bin", std::ios::binary) << "other's bytes";
        fs::create_hard_link(share.Share() / "sub/other.bin", share.Share() / "sub/linked.bin.vantorel_part");
        // A stale partial of 50000 bytes is longer than the 200 bytes now sent, so the final file
        // must hold exactly the new bytes.
        std::ofstream(share.Share() / "sub/stale.bin.vantorel_part", std::ios::binary) << std::string(50000, 's');
        const std::string bytes = Pattern(16384, 'h');
        SegmentBuffer buffer = Buffer(bytes);

        io.WriteSegment({Unit(File("sub/linked.bin", 100), 0, 100, 0), Unit(File("sub/stale.bin", 200), 0, 200, 4096)},
                        buffer, transferId, state);

        EXPECT_EQ(Contents(share.Share() / "sub/other.bin"), "other's bytes");
        EXPECT_EQ(Contents(share.Share() / "sub/linked.bin"), bytes.substr(0, 100));
        EXPECT_EQ(Contents(share.Share() / "sub/stale.bin"), bytes.substr(4096, 200));
        EXPECT_FALSE(fs::exists(share.Share() / "sub/linked.bin.vantorel_part"));
        EXPECT_FALSE(fs::exists(share.Share() / "sub/stale.bin.vantorel_part"));
    }

    TEST_F(ConfinedSegmentFileIOTest, EachFolderIsCreatedOncePerTransfer)
    {
        const std::string bytes = Pattern(16384, 'f');
        SegmentBuffer buffer = Buffer(bytes);
        // One segment makes an empty folder, two files in a nested folder and one file at the top.
        // createdFolders then lists exactly made/empty and made/deep, neither made itself nor the
        // share.
        io.WriteSegment({Unit(Folder("made/empty"), 0, 0, 0), Unit(File("made/deep/a.bin", 10), 0, 10, 0),
                         Unit(File("made/deep/b.bin", 10), 0, 10, 4096), Unit(File("top.bin", 10), 0, 10, 8192)},
                        buffer, transferId, state);
        EXPECT_TRUE(fs::is_directory(share.Share() / "made/empty"));
        EXPECT_EQ(Contents(share.Share() / "made/deep/b.bin"), bytes.substr(4096, 10));
        const std::unordered_set<std::wstring> made = {(share.Share() / "made/empty").wstring(),
                                                       (share.Share() / "made/deep").wstring()};
        EXPECT_EQ(made, state.createdFolders);

        // A folder removed after it was made is not made again within the transfer; the file that
        // needs it fails rather than anything being written elsewhere.
        fs::remove_all(share.Share() / "made/deep");
        SegmentBuffer next = Buffer(bytes);
        EXPECT_NE(TestSupport::MessageOf(
                      [&] { io.WriteSegment({Unit(File("made/deep/c.bin", 10), 0, 10, 0)}, next, transferId, state); }),
                  "<nothing thrown>");

        // The next transfer makes its folders again.
        state.Reset();
        EXPECT_TRUE(state.createdFolders.empty());
        state.root = std::make_shared<const Pal::IO::ConfinedRoot>(share.Share().wstring());
        SegmentBuffer again = Buffer(bytes);
        io.WriteSegment({Unit(File("made/deep/c.bin", 10), 0, 10, 0)}, again, transferId, state);
        EXPECT_EQ(Contents(share.Share() / "made/deep/c.bin"), bytes.substr(0, 10));
    }

    TEST_F(ConfinedSegmentFileIOTest, FailuresBeneathTheRootGiveThePlainTextsAndLogTheSystemsReason)
    {
        // The texts are the same as for a path reached by name; the reason goes to the log only.
        std::vector<std::string> logged;
        Pal::Logging::SetGlobalLevel(Pal::Logging::Info);
        // The callback appends each logged line to logged through the context pointer; it is
        // cleared at the end of the test.
        Pal::Logging::SetLogCallback(
            [](std::int32_t, void* context, const char* text) { static_cast<std::vector<std::string>*>(context)->push_back(text); },
            &logged);
        // A regular file at blocked makes creating blocked/made fail.
        std::ofstream(share.Share() / "blocked") << "a file where a folder is wanted";

        struct Case
        {
            const char* name;
            std::function<void()> action;
            std::string expected;
        };
        const Case cases[] = {
            {"folder",
             [&] {
                 SegmentBuffer buffer = Buffer(Pattern(100, 'd'));
                 io.WriteSegment({Unit(Folder("blocked/made"), 0, 0, 0)}, buffer, transferId, state);
             },
             "Make directory '" + Pal::IO::QuotePath((share.Share() / "blocked/made").wstring()) + "' failed."},
            {"file to read",
             [&] {
                 SegmentBuffer buffer(16384);
                 // missing.bin does not exist, so opening it for reading fails.
                 io.ReadSegment({Unit(File("missing.bin", 6), 0, 6, 0)}, buffer, transferId, state);
             },
             "Cannot open file " + Pal::IO::QuotePath((share.Share() / "missing.bin").wstring())},
        };
        for (const Case& testCase : cases)
        {
            SCOPED_TRACE(testCase.name);
            logged.clear();
            EXPECT_EQ(testCase.expected, TestSupport::MessageOf(testCase.action));
            ASSERT_EQ(1u, logged.size());
            // The logged line starts with the thrown text followed by " Reason: ", which is 9
            // characters; it must be longer than both together, so a reason is present.
            EXPECT_EQ(0u, logged[0].find(testCase.expected + " Reason: ")) << logged[0];
            EXPECT_GT(logged[0].size(), testCase.expected.size() + 9) << "the reason is named";
            // Each case gets a fresh state with the root set again.
            state.Reset();
            state.root = std::make_shared<const Pal::IO::ConfinedRoot>(share.Share().wstring());
        }
        Pal::Logging::SetLogCallback(nullptr, nullptr);
    }
}
