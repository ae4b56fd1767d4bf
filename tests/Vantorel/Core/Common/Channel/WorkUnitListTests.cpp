/*
 * Checks how WorkUnitList lays a transfer's files out into 32 MiB segments. The bytes of each file
 * after its resume offset become work units, and each unit is placed at a 4096-aligned offset
 * within a segment. A unit that reaches a segment's end is cut there and continues in the next
 * segment. The table cases compare whole layouts through ExpectLayout, together with per-segment
 * and total past-end offsets and resumed bytes. Other tests cover the texts thrown for unusable
 * files, repeated paths and oversized transfers, out-of-range segment numbers, a transfer of 2^25
 * segments, and swap and move.
 */
#include "Vantorel/Core/Common/Channel/WorkUnitList.h"

#include "Pal/RuntimeException.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace
{
    using Vantorel::Core::Common::Channel::SegmentSize;
    using Vantorel::Core::Common::Channel::WorkUnit;
    using Vantorel::Core::Common::Channel::WorkUnitList;
    using Vantorel::Core::Types::IO::AbsoluteFileInformation;
    using Vantorel::Core::Types::IO::AbsoluteFileInformationWithResumeOffset;

    // Builds a non-folder entry with mode 0644 and a zero time; size and resume offset are passed
    // unchecked, so tests can hand the list negative or oversized values.
    AbsoluteFileInformationWithResumeOffset File(std::int64_t size, std::int64_t resumeOffset = 0, const std::wstring& path = L"/data/file")
    {
        return AbsoluteFileInformationWithResumeOffset(
            AbsoluteFileInformation(path, size, 0644, Pal::UtcDateTime::FromSecondsSinceEpoch(0), false), resumeOffset);
    }

    // A folder entry of size 0; the cases show its unit has zero length and takes no room, so a
    // following file starts at the same offset.
    AbsoluteFileInformationWithResumeOffset Folder()
    {
        return AbsoluteFileInformationWithResumeOffset(
            AbsoluteFileInformation(L"/data/folder", 0, 0755, Pal::UtcDateTime::FromSecondsSinceEpoch(0), true), 0);
    }

    // A unit as (fileIndex, fileOffset, length, segmentOffset, continues).
    struct Unit
    {
        std::int32_t fileIndex;
        std::int64_t fileOffset;
        std::int64_t length;
        std::int64_t segmentOffset;
        bool continues;
    };

    // Compares the list's segments with the expected table unit by unit. The ASSERTs on counts
    // stop the helper before it indexes past either vector. Each unit's file information must
    // match the entry that its fileIndex names in GetFiles.
    void ExpectLayout(const WorkUnitList& list, const std::vector<std::vector<Unit>>& expected)
    {
        ASSERT_EQ(static_cast<std::int32_t>(expected.size()), list.GetSegmentCount());
        for (std::size_t s = 0; s < expected.size(); ++s)
        {
            const auto& units = list.GetSegmentWorkUnits(static_cast<std::int32_t>(s));
            ASSERT_EQ(expected[s].size(), units.size()) << "segment " << s;
            for (std::size_t u = 0; u < units.size(); ++u)
            {
                const WorkUnit& actual = units[u];
                const Unit& want = expected[s][u];
                EXPECT_EQ(want.fileIndex, actual.fileIndex) << "segment " << s << " unit " << u;
                EXPECT_EQ(want.fileOffset, actual.fileOffset) << "segment " << s << " unit " << u;
                EXPECT_EQ(want.length, actual.length) << "segment " << s << " unit " << u;
                EXPECT_EQ(want.segmentOffset, actual.segmentOffset) << "segment " << s << " unit " << u;
                EXPECT_EQ(want.continues, actual.continuesInNextSegment) << "segment " << s << " unit " << u;
                EXPECT_EQ(list.GetFiles()[static_cast<std::size_t>(actual.fileIndex)].fileInformation.GetPath(),
                          actual.fileInformation.fileInformation.GetPath());
            }
        }
    }

    // Builds a list from files and returns the text of the Pal::RuntimeException that construction
    // throws, or "no failure" if it succeeds; other exception types reach the test unchanged.
    std::string FailureText(const WorkUnitList::Files& files)
    {
        try
        {
            WorkUnitList list("transfer", files);
        }
        catch (const Pal::RuntimeException& exception)
        {
            return exception.what();
        }
        return "no failure";
    }

    TEST(WorkUnitListTests, SegmentSizeIs32MiB)
    {
        // 33554432 is 32 * 1024 * 1024.
        EXPECT_EQ(33554432, SegmentSize);
        EXPECT_EQ(33554432, WorkUnitList::GetSegmentSize());
    }

    TEST(WorkUnitListTests, LaysOutFilesOnPageBoundariesAndSplitsAtSegmentEnds)
    {
        const std::int64_t S = SegmentSize;
        // pastEnd holds each segment's past-end offset, the end of its last unit; in every case
        // totalPastEnd is the sum of those, and resumed is the sum of the resume offsets.
        struct Case
        {
            const char* name;
            WorkUnitList::Files files;
            std::vector<std::vector<Unit>> segments;
            std::vector<std::int64_t> pastEnd;
            std::int64_t totalPastEnd;
            std::int64_t resumed;
        };
        // In "a file split after a rounded predecessor", file 0 ends at 33550000, which rounds up
        // to the 4096 multiple 33550336. That leaves 4096 bytes of the 33554432-byte segment for
        // file 1, and its other 904 bytes open segment 1. In "a resumed file", only 10000 - 8192 =
        // 1808 bytes remain.
        const std::vector<Case> cases = {
            {"one small file", {File(100)}, {{{0, 0, 100, 0, false}}}, {100}, 100, 0},
            {"two small files", {File(100), File(100)}, {{{0, 0, 100, 0, false}, {1, 0, 100, 4096, false}}}, {4196}, 4196, 0},
            {"a whole segment then a small file",
             {File(S), File(10)},
             {{{0, 0, S, 0, false}}, {{1, 0, 10, 0, false}}},
             {S, 10},
             S + 10,
             0},
            {"one byte past a segment",
             {File(S + 1)},
             {{{0, 0, S, 0, true}}, {{0, 0, 1, 0, false}}},
             {S, 1},
             S + 1,
             0},
            {"a file split after a rounded predecessor",
             {File(33550000), File(5000)},
             {{{0, 0, 33550000, 0, false}, {1, 0, 4096, 33550336, true}}, {{1, 0, 904, 0, false}}},
             {S, 904},
             S + 904,
             0},
            {"a resumed file", {File(10000, 8192)}, {{{0, 8192, 1808, 0, false}}}, {1808}, 1808, 8192},
            {"a folder between two files",
             {File(100), Folder(), File(100)},
             {{{0, 0, 100, 0, false}, {1, 0, 0, 4096, false}, {2, 0, 100, 4096, false}}},
             {4196},
             4196,
             0},
            {"only empty or complete files",
             {File(0), File(4096, 4096)},
             {{{0, 0, 0, 0, false}, {1, 4096, 0, 0, false}}},
             {0},
             0,
             4096},
            {"a folder after data ending at a segment's end opens a segment of its own",
             {File(S), Folder()},
             {{{0, 0, S, 0, false}}, {{1, 0, 0, 0, false}}},
             {S, 0},
             S,
             0},
            {"a file over three segments keeps its resume offset in every unit",
             {File(2 * S + 8192 + 5, 8192)},
             {{{0, 8192, S, 0, true}}, {{0, 8192, S, 0, true}}, {{0, 8192, 5, 0, false}}},
             {S, S, 5},
             2 * S + 5,
             8192},
            {"no files", {}, {}, {}, 0, 0},
        };
        // Each case builds its own list, and SCOPED_TRACE tags any failure with the case name.
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            const WorkUnitList list("transfer", c.files);
            ExpectLayout(list, c.segments);
            for (std::size_t s = 0; s < c.pastEnd.size(); ++s)
                EXPECT_EQ(c.pastEnd[s], list.GetPastEndOffset(static_cast<std::int32_t>(s))) << "segment " << s;
            EXPECT_EQ(c.totalPastEnd, list.GetTotalPastEndOffset());
            EXPECT_EQ(c.resumed, list.GetResumedBytes());
            EXPECT_EQ("transfer", list.GetName());
            EXPECT_EQ(c.files.size(), list.GetFiles().size());
        }
    }

    // Two lists built independently from the same input must agree segment by segment. Sizes of i
    // * 1234567 + 5000 make the last file about 48 MB, so the layout spans many segments, and
    // every third file is resumed at 4096.
    TEST(WorkUnitListTests, BothEndsBuildTheSameLayout)
    {
        WorkUnitList::Files files;
        for (int i = 0; i < 40; ++i)
            files.push_back(File(static_cast<std::int64_t>(i) * 1234567 + 5000, (i % 3 == 0) ? 4096 : 0));
        const WorkUnitList sender("t", files);
        const WorkUnitList receiver("t", files);
        ASSERT_EQ(sender.GetSegmentCount(), receiver.GetSegmentCount());
        ASSERT_GT(sender.GetSegmentCount(), 1);
        std::int64_t data = 0;
        for (std::int32_t s = 0; s < sender.GetSegmentCount(); ++s)
        {
            EXPECT_EQ(sender.GetPastEndOffset(s), receiver.GetPastEndOffset(s));
            EXPECT_LE(sender.GetPastEndOffset(s), SegmentSize);
            for (const WorkUnit& unit : sender.GetSegmentWorkUnits(s))
            {
                EXPECT_EQ(0, unit.segmentOffset % 4096);
                data += unit.length;
            }
        }
        // The bytes to send are size minus resume offset for each file; the unit lengths must add
        // up to the same total, so no byte is dropped or placed twice.
        std::int64_t expected = 0;
        for (const auto& file : files)
            expected += file.fileInformation.GetSize() - file.resumeOffset;
        EXPECT_EQ(expected, data) << "every byte to send lies in exactly one unit";
    }

    // Construction throws for an empty path, a negative size or a resume offset outside 0 to size.
    // The empty path is the second entry, so the check covers more than the first file.
    TEST(WorkUnitListTests, RefusesUnusableFiles)
    {
        EXPECT_EQ("Files must have a name.", FailureText({File(10), File(10, 0, L"")}));
        EXPECT_EQ("Files cannot not have a negative size.", FailureText({File(-1)}));
        EXPECT_EQ("Invalid resume offset 8192 for a file of size 100: /data/file", FailureText({File(100, 8192)}));
        EXPECT_EQ("Invalid resume offset -4096 for a file of size 100: /data/file", FailureText({File(100, -4096)}));
    }

    TEST(WorkUnitListTests, ATransferNamesEachPathOnce)
    {
        using Vantorel::Core::Common::Channel::CheckDistinctPaths;
        // Calls CheckDistinctPaths directly and turns its outcome into text the way FailureText
        // does for construction.
        const auto failure = [](const WorkUnitList::Files& files) {
            try
            {
                CheckDistinctPaths(files);
                return std::string("no failure");
            }
            catch (const Pal::RuntimeException& exception)
            {
                return std::string(exception.what());
            }
        };
        // /d/a and /d/a/b differ, so a path that begins another path is not a repeat.
        EXPECT_EQ("no failure", failure({File(10, 0, L"/d/a"), File(10, 0, L"/d/b"), File(10, 0, L"/d/a/b")}));
        EXPECT_EQ("The same path is named twice in one transfer: \"/d/a\"",
                  failure({File(10, 0, L"/d/a"), File(20, 0, L"/d/b"), File(30, 0, L"/d/a")}));
        // A backslash and a slash compare alike, so /d/x and /d\x count as one path; the message
        // quotes the repeat as spelled at its second occurrence.
        EXPECT_EQ("The same path is named twice in one transfer: \"/d\\x\"",
                  failure({File(10, 0, L"/d/x"), File(20, 0, L"/d\\x")}));
        // The first repeat in the list's order is named, whatever the names' own order.
        EXPECT_EQ("The same path is named twice in one transfer: \"/z\"",
                  failure({File(10, 0, L"/z"), File(10, 0, L"/a"), File(10, 0, L"/z"), File(10, 0, L"/a"),
                           File(10, 0, L"/z")}));
        // Among many names, each repeat is found, whichever other names come between.
        WorkUnitList::Files many;
        // Index modulo 7 spreads the names over seven folders, and each file name carries its
        // index, so all 5000 are distinct.
        for (int index = 0; index < 5000; ++index)
            many.push_back(File(10, 0, L"/share/d" + std::to_wstring(index % 7) + L"/f" + std::to_wstring(index)));
        EXPECT_EQ("no failure", failure(many));
        // The inserted /share\d3/f17 repeats entry 17 (17 % 7 is 3), spelled with a backslash. It
        // sits at position 4000, ahead of the appended repeat of entry 0, so it is the first
        // repeat in list order.
        many.insert(many.begin() + 4000, File(10, 0, L"/share\\d3/f17"));
        many.push_back(File(10, 0, L"/share/d0/f0"));
        EXPECT_EQ("The same path is named twice in one transfer: \"/share\\d3/f17\"", failure(many));
    }

    TEST(WorkUnitListTests, RefusesSizesNoTransferHasBeforeLayingThemOut)
    {
        // The limit is 1125899906842624 bytes, which is 2^50. A single file is judged by its full
        // size even when it is resumed to its end, as the INT64_MAX case shows. The sum over all
        // files is checked as well, and a sum exactly at the limit is accepted.
        constexpr std::int64_t limit = WorkUnitList::MaximumTransferBytes;
        EXPECT_EQ("Transfer too large: a file of 4611686018427387904 bytes exceeds the limit of 1125899906842624: "
                  "/data/file",
                  FailureText({File(std::int64_t(1) << 62)}));
        EXPECT_EQ("Transfer too large: a file of 9223372036854775807 bytes exceeds the limit of 1125899906842624: "
                  "/data/file",
                  FailureText({File(INT64_MAX, INT64_MAX)}));
        // Each file within the limit, all of them together beyond it.
        EXPECT_EQ("Transfer too large: its files exceed the limit of 1125899906842624 bytes",
                  FailureText({File(limit / 2), File(limit / 2), File(1)}));
        EXPECT_EQ("no failure", FailureText({File(limit / 2), File(limit / 2)}));
    }

    TEST(WorkUnitListTests, HugeTransferHoldsNothingPerSegment)
    {
        // 2^25 segments of 32 MiB: a list with one entry per segment would take gigabytes.
        const WorkUnitList list("transfer", {File(100), File(WorkUnitList::MaximumTransferBytes - 4096, 0, L"/data/huge")});
        ASSERT_EQ(1 << 25, list.GetSegmentCount());
        EXPECT_EQ(WorkUnitList::MaximumTransferBytes, list.GetTotalPastEndOffset());

        // Segment 0 holds file 0 and the first S - 4096 bytes of the huge file, cut at the
        // segment's end.
        const auto first = list.GetSegmentWorkUnits(0);
        ASSERT_EQ(2u, first.size());
        EXPECT_EQ(4096, first[1].segmentOffset);
        EXPECT_EQ(SegmentSize - 4096, first[1].length);
        EXPECT_TRUE(first[1].continuesInNextSegment);

        // The last segment is a full segment of the huge file alone, ending at S with nothing
        // carried on.
        const std::int32_t lastSegment = list.GetSegmentCount() - 1;
        const auto last = list.GetSegmentWorkUnits(lastSegment);
        ASSERT_EQ(1u, last.size());
        EXPECT_EQ(1, last[0].fileIndex);
        EXPECT_EQ(0, last[0].segmentOffset);
        EXPECT_EQ(SegmentSize, last[0].length);
        EXPECT_FALSE(last[0].continuesInNextSegment);
        EXPECT_EQ(SegmentSize, list.GetPastEndOffset(lastSegment));
    }

    TEST(WorkUnitListTests, SegmentLookupsRefuseNumbersOutOfRange)
    {
        // A one-file list has only segment 0, so both 1 and -1 must be refused by each accessor,
        // with the texts below.
        const WorkUnitList list("transfer", {File(100)});
        struct Case
        {
            std::int32_t n;
            std::string pastEnd;
            std::string units;
        };
        const Case cases[] = {
            {1, "Get past end offset out of range for SequenceNumber:1", "SequenceNumber value out of range 1, total size 1"},
            {-1, "Get past end offset out of range for SequenceNumber:-1", "SequenceNumber value out of range -1, total size 1"},
        };
        for (const Case& c : cases)
        {
            try
            {
                list.GetPastEndOffset(c.n);
                // Reaching ADD_FAILURE means no exception was thrown.
                ADD_FAILURE() << c.n;
            }
            catch (const Pal::RuntimeException& exception)
            {
                EXPECT_EQ(c.pastEnd, exception.what());
            }
            try
            {
                list.GetSegmentWorkUnits(c.n);
                ADD_FAILURE() << c.n;
            }
            catch (const Pal::RuntimeException& exception)
            {
                EXPECT_EQ(c.units, exception.what());
            }
        }
    }

    TEST(WorkUnitListTests, MovesAndSwapsWholeLists)
    {
        // File 1 has S + 1 - 4096 bytes left after its resume offset and starts at 4096, so it
        // ends at S + 1 and spills one byte into a second segment.
        WorkUnitList first("first", {File(100, 0), File(SegmentSize + 1, 4096)});
        WorkUnitList second("second", {});

        // Swap exchanges names, layouts and resumed bytes; the empty list has no segments.
        first.Swap(second);
        EXPECT_EQ("second", first.GetName());
        EXPECT_EQ(0, first.GetSegmentCount());
        EXPECT_EQ("first", second.GetName());
        EXPECT_EQ(2, second.GetSegmentCount());
        EXPECT_EQ(4096, second.GetResumedBytes());

        // The moved-to list keeps the files, the total offset and the resumed bytes; the
        // moved-from second is not used again.
        WorkUnitList taken(std::move(second));
        EXPECT_EQ("first", taken.GetName());
        EXPECT_EQ(2u, taken.GetFiles().size());
        EXPECT_EQ(SegmentSize + 1, taken.GetTotalPastEndOffset());
        EXPECT_EQ(4096, taken.GetResumedBytes());
    }
}
