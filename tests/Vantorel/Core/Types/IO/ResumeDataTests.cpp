/*
 * Tests resume offsets. ComputeResumeData looks in a destination folder for a ".vantorel_part"
 * file beside each listed relative file and returns (index, offset) entries. AttachResumeOffsets
 * and AttachResumeOffsetsToRelative check such entries against a file list and set resumeOffset on
 * each file. Partial files are written in a TemporaryFolder, and MarkPartialOf stamps each with
 * the source size and time it claims to belong to. Refusals are Pal::RuntimeException, and
 * MessageOf turns each into its text so the cases can be told apart by message.
 */
#include "Vantorel/Core/Types/IO/ResumeData.h"

#include "Pal/RuntimeException.h"
#include "Pal/IO/FileClaim.h"
#include "Pal/IO/Path.h"
#include "support/PartialFileMarks.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace Vantorel::Core::Types::IO
{
    namespace
    {
        // The texts that refusals are compared against: one for an index outside the file list,
        // one for an offset past the file or off a page boundary.
        const std::string IndexMessage =
            "Invalid index for resume offset, value is outside the size of the collection it is intended for.";
        const std::string OffsetMessage =
            "Invalid resume offset, value is outside the file or not a multiple of the page size.";

        // Builds a listed file with a default modification time; the first test marks its partial
        // files with time 0 and still expects them resumed against it.
        RelativeFileInformation File(const std::wstring& path, std::int64_t size)
        {
            return RelativeFileInformation(path, size, 0644, Pal::UtcDateTime(), false);
        }

        // Returns the what() text of a Pal::RuntimeException the action throws, or an empty string
        // when nothing is thrown; other exception types pass through.
        template <typename Action>
        std::string MessageOf(Action action)
        {
            try
            {
                action();
            }
            catch (const Pal::RuntimeException& e)
            {
                return e.what();
            }
            return std::string();
        }
    }

    TEST(ResumeDataTests, OffsetsArePartialSizesRoundedDownToWholePages)
    {
        TestSupport::TemporaryFolder destination;
        const struct
        {
            std::string name;
            std::int64_t partialSize;
            std::int64_t fileSize;
            // Offsets are partial sizes rounded down to 4096-byte pages: 10000 gives 2 × 4096 =
            // 8192 and 4095 gives 0. A 12288-byte partial exceeds a 10000-byte file, so it gets no
            // entry, yet 10001 against 10000 rounds to 8192 and is kept.
            std::int64_t expectedOffset; // -1: no entry
        } cases[] = {
            {"half.bin", 10000, 20000, 8192},
            {"under-a-page.bin", 4095, 20000, 0},
            {"empty-partial.bin", 0, 20000, 0},
            {"whole-pages.bin", 12288, 12288, 12288},
            {"slightly-larger.bin", 10001, 10000, 8192},
            {"more-pages-than-file.bin", 12288, 10000, -1},
            {"no-partial.bin", -1, 10000, -1},
        };

        std::vector<RelativeFileInformation> files;
        for (const auto& c : cases)
        {
            const std::string relative = "sub/" + c.name;
            // A negative partialSize writes no partial file at all.
            if (c.partialSize >= 0)
            {
                const auto partial =
                    destination.WriteFile(relative + ".vantorel_part", std::string(static_cast<std::size_t>(c.partialSize), 'x'));
                ASSERT_TRUE(TestSupport::MarkPartialOf(partial.string(), c.fileSize, 0));
            }
            files.push_back(File(std::wstring(relative.begin(), relative.end()), c.fileSize));
        }
        // A folder named like a partial file is not one.
        std::filesystem::create_directories(destination.Path() / "sub" / "folder.bin.vantorel_part");
        // Appended after the seven cases, at indexes 7 and 8, so the expected list stays aligned
        // with files; neither gets an entry.
        files.push_back(File(L"sub/folder.bin", 20000));
        // The final file alone is no partial state.
        destination.WriteFile("sub/complete.bin", std::string(8192, 'y'));
        files.push_back(File(L"sub/complete.bin", 8192));

        std::vector<ResumeData> expected;
        for (std::size_t i = 0; i < std::size(cases); ++i)
        {
            // Offset 0 still makes an entry: a matching partial with less than a page is reported,
            // not dropped.
            if (cases[i].expectedOffset >= 0)
                expected.emplace_back(static_cast<std::int32_t>(i), cases[i].expectedOffset);
        }
        EXPECT_EQ(ComputeResumeData(destination.WidePath(), files), expected);
    }

    // Only a partial file whose record names the very source is resumed; any other is started again.
    TEST(ResumeDataTests, OnlyAPartialFileOfTheSameSourceIsResumed)
    {
        TestSupport::TemporaryFolder destination;
        const std::int64_t size = 20000;
        const std::int64_t seconds = 1700000000;
        // Every partial holds 8192 bytes, so a resumed file gets offset 8192. Its record must name
        // exactly the listed size 20000 and second. secondName adds a hard link to the partial,
        // which alone is enough to refuse it.
        const struct
        {
            std::string name;
            bool marked;
            std::int64_t recordSize;
            std::int64_t recordSeconds;
            bool secondName;
            bool resumed;
        } cases[] = {
            {"same.bin", true, size, seconds, false, true},
            {"unmarked.bin", false, 0, 0, false, false},
            {"other-size.bin", true, size - 4096, seconds, false, false},
            {"larger-version.bin", true, size + 20000, seconds, false, false},
            {"other-time.bin", true, size, seconds + 1, false, false},
            {"hard-linked.bin", true, size, seconds, true, false},
        };
        std::vector<RelativeFileInformation> files;
        std::vector<ResumeData> expected;
        for (const auto& c : cases)
        {
            const auto partial = destination.WriteFile(c.name + ".vantorel_part", std::string(8192, 'x'));
            if (c.marked)
            {
                ASSERT_TRUE(TestSupport::MarkPartialOf(partial.string(), c.recordSize, c.recordSeconds));
            }
            if (c.secondName)
                std::filesystem::create_hard_link(partial, destination.Path() / (c.name + ".elsewhere"));
            // Taken before push_back, so it is the index this file gets in files.
            if (c.resumed)
                expected.emplace_back(static_cast<std::int32_t>(files.size()), 8192);
            files.push_back(RelativeFileInformation(std::wstring(c.name.begin(), c.name.end()), size, 0644,
                                                    Pal::UtcDateTime::FromSecondsSinceEpoch(seconds), false));
        }
        EXPECT_EQ(ComputeResumeData(destination.WidePath(), files), expected);

        // A partial file another transfer writes is not shared: the computation says so.
        Pal::IO::FileHandle writer;
        // The partial of same.bin, which resumed above, is now held open for writing and passed to
        // ClaimFile; while that handle is alive the computation throws instead of returning
        // entries.
        ASSERT_TRUE(writer.TryOpen((destination.Path() / "same.bin.vantorel_part").wstring(), Pal::IO::OpenFlag::WriteOnly));
        ASSERT_FALSE(Pal::IO::ClaimFile(writer));
        EXPECT_EQ(MessageOf([&]() { ComputeResumeData(destination.WidePath(), files); }),
                  "File " + Pal::IO::QuotePath((destination.Path() / "same.bin.vantorel_part").wstring()) +
                      " is being received by another transfer.");
    }

    TEST(ResumeDataTests, ComputationRefusesPathsOutsideTheDestination)
    {
        TestSupport::TemporaryFolder root;
        root.WriteFile("outside.vantorel_part", std::string(8192, 'x'));
        std::filesystem::create_directories(root.Path() / "destination");
        const std::wstring destination = (root.Path() / "destination").wstring();

        // Both a ".." path and an absolute path leaving the destination throw, although the
        // partial file they lead to really exists in root.
        EXPECT_THROW(ComputeResumeData(destination, {File(L"../outside", 8192)}), Pal::RuntimeException);
        EXPECT_THROW(ComputeResumeData(destination, {File(root.WidePath() + L"/outside", 8192)}),
                     Pal::RuntimeException);
    }

    TEST(ResumeDataTests, AttachingSetsTheNamedOffsetsAndRefusesBadEntries)
    {
        const Pal::UtcDateTime time;
        const std::vector<AbsoluteFileInformation> absolute = {
            AbsoluteFileInformation(L"/a", 10000, 0644, time, false),
            AbsoluteFileInformation(L"/b", 10000, 0644, time, false),
            AbsoluteFileInformation(L"/c", 10000, 0644, time, false),
        };
        const std::vector<RelativeFileInformation> relative = {File(L"a", 10000), File(L"b", 10000), File(L"c", 10000)};

        const auto attached = AttachResumeOffsets(absolute, {{1, 4096}});
        ASSERT_EQ(attached.size(), 3u);
        EXPECT_EQ(attached[0].resumeOffset, 0);
        EXPECT_EQ(attached[1].resumeOffset, 4096);
        EXPECT_EQ(attached[2].resumeOffset, 0);
        EXPECT_EQ(attached[1].fileInformation.GetPath(), L"/b");

        // For a repeated index the later entry wins (4096, then 8192, leaves 8192), and an offset
        // of 0 is accepted.
        const auto overridden = AttachResumeOffsetsToRelative(relative, {{2, 4096}, {2, 8192}, {0, 0}});
        ASSERT_EQ(overridden.size(), 3u);
        EXPECT_EQ(overridden[0].resumeOffset, 0);
        EXPECT_EQ(overridden[1].resumeOffset, 0);
        EXPECT_EQ(overridden[2].resumeOffset, 8192);
        EXPECT_EQ(overridden[2].fileInformation.GetRelativePath(), L"c");

        // Each bad entry follows a valid {0, 4096}, so the refusal comes from it. Indexes 3 and -1
        // lie outside three files; offsets -4096, 12288 (past 10000), 500 and 4097 (not multiples
        // of 4096) are refused.
        const struct
        {
            ResumeData entry;
            std::string message;
        } refused[] = {
            {{3, 0}, IndexMessage},     {{-1, 0}, IndexMessage},       {{1, -4096}, OffsetMessage},
            {{1, 12288}, OffsetMessage}, {{1, 500}, OffsetMessage},     {{1, 4097}, OffsetMessage},
        };
        for (const auto& c : refused)
        {
            const std::vector<ResumeData> list = {{0, 4096}, c.entry};
            EXPECT_EQ(MessageOf([&] { AttachResumeOffsets(absolute, list); }), c.message) << c.entry.GetIndex();
            EXPECT_EQ(MessageOf([&] { AttachResumeOffsetsToRelative(relative, list); }), c.message);
        }
        // With no files, any index is out of range; no files and no entries yield an empty result.
        EXPECT_EQ(MessageOf([&] { AttachResumeOffsets({}, {{0, 0}}); }), IndexMessage);
        EXPECT_TRUE(AttachResumeOffsets({}, {}).empty());
    }

    TEST(ResumeDataTests, CheckIndexAcceptsOnlyPositionsInsideTheList)
    {
        // CheckIndex(n) accepts 0 to n − 1, so with n = 0 even index 0 fails; a default ResumeData
        // equals (0, 0).
        EXPECT_NO_THROW(ResumeData(0, 0).CheckIndex(1));
        EXPECT_NO_THROW(ResumeData(2, 0).CheckIndex(3));
        EXPECT_EQ(MessageOf([] { ResumeData(3, 0).CheckIndex(3); }), IndexMessage);
        EXPECT_EQ(MessageOf([] { ResumeData(-1, 0).CheckIndex(3); }), IndexMessage);
        EXPECT_EQ(MessageOf([] { ResumeData().CheckIndex(0); }), IndexMessage);
        EXPECT_EQ(ResumeData(), ResumeData(0, 0));
    }
}
