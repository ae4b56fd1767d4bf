/*
 * Checks that DataProgress, built from a WorkUnitList, totals only the file bytes a transfer still
 * has to move. It also maps a segment's sequence number and wire offset to how many of those bytes
 * are done. Folders, resumed bytes and the padding that fills each small file out to whole
 * 4096-byte pages never count, and offsets outside the layout clamp to zero or to the total.
 */
#include "Vantorel/Core/Common/Channel/DataProgress.h"
#include "Vantorel/Core/Common/Channel/WorkUnitList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace
{
    using Vantorel::Core::Common::Channel::DataProgress;
    using Vantorel::Core::Common::Channel::SegmentSize;
    using Vantorel::Core::Common::Channel::WorkUnitList;
    using Vantorel::Core::Types::IO::AbsoluteFileInformation;
    using Vantorel::Core::Types::IO::AbsoluteFileInformationWithResumeOffset;

    // Builds one list entry with a fixed mode and epoch time; a resumeOffset of 0 means the file
    // is sent from its start.
    AbsoluteFileInformationWithResumeOffset Entry(const std::wstring& path, std::int64_t size, bool folder,
                                                  std::int64_t resumeOffset = 0)
    {
        return AbsoluteFileInformationWithResumeOffset(
            AbsoluteFileInformation(path, size, 0644, Pal::UtcDateTime::FromSecondsSinceEpoch(0), folder), resumeOffset);
    }

    TEST(DataProgressTests, CountsFileBytesAndNeitherPaddingNorResumedBytes)
    {
        // 40 MiB from offset 4096 on (so 1 MiB after the first segment), a folder, 100 bytes, 5000 bytes.
        const std::int64_t mib = 1048576;
        const WorkUnitList list("t", {Entry(L"/d/big", 40 * mib + 4096, false, 4096), Entry(L"/d/folder", 0, true),
                                      Entry(L"/d/small", 100, false), Entry(L"/d/other", 5000, false)});
        ASSERT_EQ(2, list.GetSegmentCount());
        const DataProgress progress(list);
        // The big file counts only its 40 MiB after the 4096 resumed bytes, and the folder adds
        // nothing.
        EXPECT_EQ(40 * mib + 100 + 5000, progress.GetTotal());

        struct Case
        {
            std::int32_t sequence;
            std::int64_t wireOffset;
            std::int64_t expected;
        };
        // The cases treat SegmentSize + rest as the big file's whole 40 MiB, so rest is the part
        // of it carried in segment 1.
        const std::int64_t rest = 8 * mib;
        // The 100-byte file takes one page on the wire and the 5000-byte file two, so the data
        // ends at rest + 4096 + 8192 = rest + 12288. A sequence past the last segment gives the
        // total, and a negative one gives 0.
        const Case cases[] = {
            {0, 0, 0},
            {0, 1000, 1000},
            {0, SegmentSize, SegmentSize},
            {1, rest, SegmentSize + rest},
            {1, rest + 50, SegmentSize + rest + 50},
            // The page after the 100 bytes is padding.
            {1, rest + 4096, SegmentSize + rest + 100},
            {1, rest + 4096 + 4999, SegmentSize + rest + 100 + 4999},
            {1, rest + 12288, 40 * mib + 100 + 5000},
            {2, 0, 40 * mib + 100 + 5000},
            {-1, 0, 0},
        };
        for (const Case& c : cases)
            EXPECT_EQ(c.expected, progress.At(c.sequence, c.wireOffset)) << c.sequence << " " << c.wireOffset;

        EXPECT_EQ(0, DataProgress().At(0, 100)) << "nothing before a transfer";
    }
}
