/*
 * Checks that MatchesFileFolderTypes reads its filter as two bits, 1 for files and 2 for
 * directories. A symbolic link to a file counts as a file, and a path that does not exist matches
 * no filter at all.
 */
#include "Vantorel/Core/Types/IO/FileFolderTypes.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace Vantorel::Core::Types::IO
{
    TEST(FileFolderTypesTests, FilterBitsSelectFilesAndDirectories)
    {
        TestSupport::TemporaryFolder folder;
        const std::wstring file = folder.WriteFile("file.txt", "x").wstring();
        const std::wstring directory = folder.WidePath();
        const std::wstring missing = (folder.Path() / "missing").wstring();
        std::filesystem::create_symlink(folder.Path() / "file.txt", folder.Path() / "link");
        const std::wstring link = (folder.Path() / "link").wstring();

        struct Case
        {
            std::int32_t filter;
            bool file;
            bool directory;
        };
        // Each case gives a filter value and whether a file and a directory should match it.
        // Filter 0 matches nothing and filter 3 matches both kinds.
        const Case cases[] = {{0, false, false}, {1, true, false}, {2, false, true}, {3, true, true}};
        for (const Case& c : cases)
        {
            const auto filter = static_cast<FileFolderTypes>(c.filter);
            EXPECT_EQ(c.file, MatchesFileFolderTypes(file, filter)) << c.filter;
            EXPECT_EQ(c.file, MatchesFileFolderTypes(link, filter)) << c.filter;
            EXPECT_EQ(c.directory, MatchesFileFolderTypes(directory, filter)) << c.filter;
            EXPECT_FALSE(MatchesFileFolderTypes(missing, filter)) << c.filter;
        }
    }
}
