/*
 * Checks that PackedFileList, which stores paths cut at the start they share with neighbouring
 * entries, gives back each entry with every field and resume offset intact and in order. Unpacking
 * repeatedly gives the same list, and the size it would occupy once unpacked is known beforehand.
 */
#include "Vantorel/Core/Types/IO/PackedFileList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vantorel::Core::Types::IO
{
    namespace
    {
        using Files = PackedFileList::Files;

        const Pal::UtcDateTime NewYear2017 = Pal::UtcDateTime::FromComponents(2017, 1, 1, 0, 0, 0);

        // Directories get 0755 and files 0640, and the time is offset by the size in seconds.
        // Records therefore differ in several fields at once, so a field restored from the wrong
        // entry shows up.
        AbsoluteFileInformationWithResumeOffset File(const wchar_t* path, std::int64_t size = 0,
                                                     std::int64_t resumeOffset = 0, bool isDirectory = false)
        {
            return AbsoluteFileInformationWithResumeOffset(
                AbsoluteFileInformation(path, size, isDirectory ? 0755 : 0640, NewYear2017.AddSeconds(size), isDirectory),
                resumeOffset);
        }

        // Compares field by field, with the index in the trace, so a failure names the entry and
        // the field.
        void ExpectSameFiles(const Files& expected, const Files& actual)
        {
            ASSERT_EQ(expected.size(), actual.size());
            for (std::size_t index = 0; index < expected.size(); ++index)
            {
                const AbsoluteFileInformation& want = expected[index].fileInformation;
                const AbsoluteFileInformation& got = actual[index].fileInformation;
                SCOPED_TRACE(index);
                EXPECT_EQ(want.GetPath(), got.GetPath());
                EXPECT_EQ(want.GetSize(), got.GetSize());
                EXPECT_EQ(want.GetPermissions(), got.GetPermissions());
                EXPECT_EQ(want.GetLastModifiedTime(), got.GetLastModifiedTime());
                EXPECT_EQ(want.IsDirectory(), got.IsDirectory());
                EXPECT_EQ(expected[index].resumeOffset, actual[index].resumeOffset);
            }
        }
    }

    // The paths are cut at their shared start and put back together: lists whose paths share all,
    // part or nothing of their start, where one path is the start of another, and empty paths.
    TEST(PackedFileListTests, UnpackGivesBackEveryEntryInOrder)
    {
        // The last list's first path is "/deep/" plus 4089 characters, 4095 in all, followed by
        // shorter paths sharing only part of its start.
        const std::vector<Files> lists = {
            {},
            {File(L"/share/only.bin", 7, 4096)},
            {File(L"/share/tree", 0, 0, true), File(L"/share/tree/a.bin", 4096), File(L"/share/tree/b.bin", 1, 0),
             File(L"/share/tree/sub", 0, 0, true), File(L"/share/tree/sub/c", 9000, 8192)},
            {File(L"/share/a/b"), File(L"/share/a"), File(L"/share/a/b/c")},
            {File(L"relative"), File(L"/absolute"), File(L"")},
            {File(L"/s/\u00e9t\u00e9/\u6587\u4ef6", 3), File(L"/s/\u00e9t\u00e9/\u6587", 2), File(L"/s/\u00e9", 1)},
            {File(L"/same/path"), File(L"/same/path")},
            {File((L"/deep/" + std::wstring(4089, L'x')).c_str()), File(L"/deep/y"), File(L"/deep")},
        };
        for (const Files& files : lists)
        {
            SCOPED_TRACE(files.size());
            const PackedFileList packed(files);
            EXPECT_EQ(files.size(), packed.GetCount());
            EXPECT_EQ(files.empty(), packed.IsEmpty());
            ExpectSameFiles(files, packed.Unpack());
            // Known before unpacking, so that a list too large to keep is refused before it is made.
            EXPECT_EQ(HeldBytesOf(packed.Unpack()), packed.UnpackedHeldBytes());
            // Unpacking leaves the list as it was.
            ExpectSameFiles(files, packed.Unpack());
        }
        // A default-constructed list is empty and unpacks to nothing.
        EXPECT_TRUE(PackedFileList().IsEmpty());
        EXPECT_TRUE(PackedFileList().Unpack().empty());
    }
}
