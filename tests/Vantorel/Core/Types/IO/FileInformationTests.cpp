/*
 * Checks the file record types and the conversions between them. Relative records supply defaults
 * and detect a ".." directory entry. Their equality covers every field, with times compared to the
 * whole second. Absolute records read size, permissions, time and kind from disk, or fall back to
 * zeros and the epoch for a missing path. The conversions join each relative path to a root, turn
 * backslashes into slashes, and refuse the whole list if any entry leaves the root. The moving
 * overload must give the same records as the copying one and leave its input empty.
 */
#include "Vantorel/Core/Types/IO/AbsoluteFileInformation.h"
#include "Vantorel/Core/Types/IO/FileInformationConversions.h"
#include "Vantorel/Core/Types/IO/RelativeFileInformation.h"

#include "Pal/IO/FileSystem.h"
#include "Pal/RuntimeException.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace Vantorel::Core::Types::IO
{
    namespace
    {
        // A default-constructed UtcDateTime, which the tests expect from default records and from
        // missing files.
        const Pal::UtcDateTime Epoch;
        const Pal::UtcDateTime NewYear2017 = Pal::UtcDateTime::FromComponents(2017, 1, 1, 0, 0, 0);
    }

    TEST(FileInformationTests, RelativeRecordsDeriveTheParentEntry)
    {
        const RelativeFileInformation byDefault;
        EXPECT_EQ(byDefault.GetRelativePath(), L"");
        EXPECT_EQ(byDefault.GetSize(), 0);
        EXPECT_EQ(byDefault.GetPermissions(), 0u);
        EXPECT_EQ(byDefault.GetLastModifiedTime(), Epoch);
        EXPECT_FALSE(byDefault.IsDirectory());
        EXPECT_FALSE(byDefault.IsParentDirectory());

        const RelativeFileInformation named(L"in/e", true);
        EXPECT_EQ(named.GetSize(), 0);
        EXPECT_EQ(named.GetLastModifiedTime(), Epoch);
        EXPECT_TRUE(named.IsDirectory());
        EXPECT_FALSE(named.IsParentDirectory());

        EXPECT_TRUE(RelativeFileInformation(L"in/..", true).IsParentDirectory());
        EXPECT_TRUE(RelativeFileInformation(L"..", 0, 0, Epoch, true).IsParentDirectory());
        EXPECT_FALSE(RelativeFileInformation(L"in/..", false).IsParentDirectory());
    }

    // A time 999 ms later still compares equal, while one second later does not. The path
    // comparison is case-sensitive, since "a/b.txt" differs from "a/B.txt".
    TEST(FileInformationTests, EqualityComparesEveryFieldAndTimesToTheSecond)
    {
        const RelativeFileInformation record(L"a/B.txt", 5, 0644, NewYear2017, false);
        EXPECT_EQ(record, RelativeFileInformation(L"a/B.txt", 5, 0644, NewYear2017.AddSeconds(0), false));
        EXPECT_EQ(record, RelativeFileInformation(L"a/B.txt", 5, 0644,
                                                  Pal::UtcDateTime(NewYear2017.Value() +
                                                                   boost::posix_time::milliseconds(999)),
                                                  false));
        EXPECT_NE(record, RelativeFileInformation(L"a/b.txt", 5, 0644, NewYear2017, false));
        EXPECT_NE(record, RelativeFileInformation(L"a/B.txt", 6, 0644, NewYear2017, false));
        EXPECT_NE(record, RelativeFileInformation(L"a/B.txt", 5, 0600, NewYear2017, false));
        EXPECT_NE(record, RelativeFileInformation(L"a/B.txt", 5, 0644, NewYear2017.AddSeconds(1), false));
        EXPECT_NE(record, RelativeFileInformation(L"a/B.txt", 5, 0644, NewYear2017, true));
    }

    TEST(FileInformationTests, AbsoluteRecordsReadTheDiskOrFallBack)
    {
        TestSupport::TemporaryFolder folder;
        const std::wstring file = folder.WriteFile("f.txt", "hello").wstring();
        // Setting the permissions explicitly makes the expected 0640 independent of the mode the
        // file was created with.
        std::filesystem::permissions(file, std::filesystem::perms(0640));
        ASSERT_TRUE(Pal::IO::SetLastWriteTime(file, NewYear2017));

        const AbsoluteFileInformation onDisk(file);
        EXPECT_EQ(onDisk.GetPath(), file);
        EXPECT_EQ(onDisk.GetSize(), 5);
        EXPECT_EQ(onDisk.GetPermissions(), 0640u);
        EXPECT_EQ(onDisk.GetLastModifiedTime(), NewYear2017);
        EXPECT_FALSE(onDisk.IsDirectory());

        EXPECT_TRUE(AbsoluteFileInformation(folder.WidePath()).IsDirectory());

        // A missing path yields size 0, no permissions, the epoch and a non-directory, and the
        // test expects no exception.
        const AbsoluteFileInformation missing(folder.WidePath() + L"/missing");
        EXPECT_EQ(missing.GetSize(), 0);
        EXPECT_EQ(missing.GetPermissions(), 0u);
        EXPECT_EQ(missing.GetLastModifiedTime(), Epoch);
        EXPECT_FALSE(missing.IsDirectory());
    }

    TEST(FileInformationTests, ConversionsJoinEachEntryToTheRootAndKeepTheRest)
    {
        const std::vector<RelativeFileInformation> files = {
            RelativeFileInformation(L"in/d", 0, 0755, NewYear2017, true),
            RelativeFileInformation(L"in\\d\\f.txt", 5, 0644, NewYear2017, false),
        };
        // The second entry shows that backslashes become slashes in the joined path. Size,
        // permissions, time and kind are carried over unchanged.
        const auto absolute = ToAbsoluteFileInformations(L"/srv/x", files);
        ASSERT_EQ(absolute.size(), 2u);
        EXPECT_EQ(absolute[0].GetPath(), L"/srv/x/in/d");
        EXPECT_TRUE(absolute[0].IsDirectory());
        EXPECT_EQ(absolute[0].GetPermissions(), 0755u);
        EXPECT_EQ(absolute[1].GetPath(), L"/srv/x/in/d/f.txt");
        EXPECT_EQ(absolute[1].GetSize(), 5);
        EXPECT_EQ(absolute[1].GetLastModifiedTime(), NewYear2017);

        const auto withOffsets = ToAbsoluteFileInformationsWithResumeOffset(
            L"/srv/x", {{files[0], 0}, {files[1], 4096}});
        ASSERT_EQ(withOffsets.size(), 2u);
        EXPECT_EQ(withOffsets[1].fileInformation.GetPath(), L"/srv/x/in/d/f.txt");
        EXPECT_EQ(withOffsets[1].resumeOffset, 4096);

        // One entry that leaves the root refuses the whole list.
        EXPECT_THROW(ToAbsoluteFileInformations(L"/srv/x", {files[0], RelativeFileInformation(L"../y", false)}),
                     Pal::RuntimeException);
        // An absolute relative path is refused by the resume-offset conversion too.
        EXPECT_THROW(ToAbsoluteFileInformationsWithResumeOffset(L"/srv/x", {{RelativeFileInformation(L"/etc", false), 0}}),
                     Pal::RuntimeException);
    }

    // A server makes an upload's records while it lets the request's entries go, so that it never holds
    // the list twice over: the records are those the copying conversion makes, whatever the root.
    TEST(FileInformationTests, AListConvertedWhileItGoesGivesTheSameRecordsAndIsLeftEmpty)
    {
        // 15 names of 255 characters: a path near the longest a share's file may have.
        std::wstring longPath;
        // 15 names of 255 characters joined by 14 slashes give a 3839-character path.
        for (int name = 0; name < 15; ++name)
            longPath += (name == 0 ? L"" : L"/") + std::wstring(255, static_cast<wchar_t>(L'a' + name));
        const std::vector<RelativeFileInformation> files = {
            RelativeFileInformation(L"a", 1, 0644, NewYear2017, false),
            RelativeFileInformation(L"in/" + longPath, 5, 0644, NewYear2017, false),
            RelativeFileInformation(L"in\\d", 0, 0755, NewYear2017, true),
            RelativeFileInformation(L"\u00e9t\u00e9/\u6587\u4ef6", 3, 0600, NewYear2017, false),
        };
        // The roots cover the filesystem root and a root with and without a trailing slash, so
        // joining must not double the separator.
        for (const std::wstring& root : {std::wstring(L"/"), std::wstring(L"/srv/x"), std::wstring(L"/srv/x/")})
        {
            // The roots are plain ASCII, so copying each wide character into a narrow string gives
            // a readable trace.
            SCOPED_TRACE(std::string(root.begin(), root.end()));
            const auto copied = ToAbsoluteFileInformations(root, files);
            // The copy is moved from, so files stays whole for the copying conversion in the next
            // round.
            std::vector<RelativeFileInformation> consumed = files;
            const auto made = ToAbsoluteFileInformations(root, std::move(consumed));
            EXPECT_TRUE(consumed.empty());
            ASSERT_EQ(made.size(), copied.size());
            for (std::size_t index = 0; index < made.size(); ++index)
            {
                EXPECT_EQ(made[index].GetPath(), copied[index].GetPath());
                EXPECT_EQ(made[index].GetSize(), copied[index].GetSize());
                EXPECT_EQ(made[index].IsDirectory(), copied[index].IsDirectory());
                // HeldBytes must match too, so memory accounting cannot tell which conversion made
                // a record.
                EXPECT_EQ(made[index].HeldBytes(), copied[index].HeldBytes());
            }
        }
        // One entry that leaves the root refuses the whole list here too.
        std::vector<RelativeFileInformation> leaving = {files[0], RelativeFileInformation(L"../y", false)};
        EXPECT_THROW(ToAbsoluteFileInformations(L"/srv/x", std::move(leaving)), Pal::RuntimeException);
    }
}
