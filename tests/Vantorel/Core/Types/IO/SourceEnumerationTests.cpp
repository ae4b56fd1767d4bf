#include "Vantorel/Core/Types/IO/SourceEnumeration.h"

#include "Pal/IO/FileSystem.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <utility>

namespace Vantorel::Core::Types::IO
{
    namespace
    {
        struct Expected
        {
            std::wstring absolute;
            std::wstring relative;
            bool isDirectory;
        };

        class SourceEnumerationTests : public ::testing::Test
        {
        protected:
            std::wstring Path(const std::string& relative) const { return folder_.WidePath() + L"/" + Wide(relative); }

            static std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

            void MakeFolder(const std::string& relative) const
            {
                std::filesystem::create_directories(folder_.Path() / relative);
            }

            void MakeFile(const std::string& relative, const std::string& content = "data") const
            {
                folder_.WriteFile(relative, content);
            }

            // Enumerates and checks both lists against the expectation, entry for entry.
            void ExpectExpansion(const std::vector<std::wstring>& sources, bool recursive,
                                 const std::vector<Expected>& expected) const
            {
                std::vector<AbsoluteFileInformation> absolute = {AbsoluteFileInformation()};
                std::vector<RelativeFileInformation> relative = {RelativeFileInformation(), RelativeFileInformation()};
                EnumerateSourceFiles(sources, L"in", recursive, absolute, relative);

                ASSERT_EQ(absolute.size(), expected.size());
                ASSERT_EQ(relative.size(), expected.size());
                for (std::size_t i = 0; i < expected.size(); ++i)
                {
                    EXPECT_EQ(absolute[i].GetPath(), expected[i].absolute) << i;
                    EXPECT_EQ(relative[i].GetRelativePath(), expected[i].relative) << i;
                    EXPECT_EQ(relative[i].IsDirectory(), expected[i].isDirectory) << i;
                    EXPECT_EQ(absolute[i].IsDirectory(), expected[i].isDirectory) << i;
                    EXPECT_EQ(relative[i].GetSize(), absolute[i].GetSize()) << i;
                    EXPECT_EQ(relative[i].GetPermissions(), absolute[i].GetPermissions()) << i;
                    EXPECT_EQ(relative[i].GetLastModifiedTime(), absolute[i].GetLastModifiedTime()) << i;
                }
            }

            TestSupport::TemporaryFolder folder_;
        };
    }

    TEST_F(SourceEnumerationTests, SelectedFilesAndFoldersExpandUnderThePrefix)
    {
        MakeFolder("e");
        MakeFile("f.txt", "hello");
        MakeFile("f.txt.vantorel_part");
        MakeFile("d/s/g.txt");

        ExpectExpansion({Path("e")}, true, {{Path("e"), L"in/e", true}});
        ExpectExpansion({Path("e")}, false, {});
        ExpectExpansion({Path("f.txt")}, false, {{Path("f.txt"), L"in/f.txt", false}});
        ExpectExpansion({Path("f.txt.vantorel_part")}, true, {});
        ExpectExpansion({Path("missing"), Path("d")}, true,
                        {{Path("d/s"), L"in/d/s", true}, {Path("d/s/g.txt"), L"in/d/s/g.txt", false}});
        ExpectExpansion({Path("d"), Path("f.txt")}, false, {{Path("f.txt"), L"in/f.txt", false}});

        std::vector<AbsoluteFileInformation> absolute;
        std::vector<RelativeFileInformation> relative;
        EnumerateSourceFiles({Path("f.txt")}, L"", false, absolute, relative);
        ASSERT_EQ(relative.size(), 1u);
        EXPECT_EQ(relative[0].GetRelativePath(), L"f.txt");
        EXPECT_EQ(relative[0].GetSize(), 5);
    }

    TEST_F(SourceEnumerationTests, NestedFoldersListShallowEntriesFirst)
    {
        MakeFile("d/b.txt");
        MakeFile("d/A.txt");
        MakeFile("d/x/y/z.txt");
        MakeFolder("d/x/empty");

        ExpectExpansion({Path("d/")}, true,
                        {
                            {Path("d/x"), L"in/d/x", true},
                            {Path("d/A.txt"), L"in/d/A.txt", false},
                            {Path("d/b.txt"), L"in/d/b.txt", false},
                            {Path("d/x/empty"), L"in/d/x/empty", true},
                            {Path("d/x/y"), L"in/d/x/y", true},
                            {Path("d/x/y/z.txt"), L"in/d/x/y/z.txt", false},
                        });
    }

    TEST_F(SourceEnumerationTests, OnlyTheLeadingSourcePathIsCutFromEntries)
    {
        // The source's own absolute path recurs below it.
        const std::string root = folder_.NarrowPath().substr(1);
        MakeFile("d/a/" + root + "/d/f.txt");

        std::vector<AbsoluteFileInformation> absolute;
        std::vector<RelativeFileInformation> relative;
        EnumerateSourceFiles({Path("d")}, L"in", true, absolute, relative);
        ASSERT_FALSE(relative.empty());
        EXPECT_EQ(relative.back().GetRelativePath(), L"in/d/a/" + Wide(root) + L"/d/f.txt");
        EXPECT_EQ(absolute.back().GetPath(), Path("d/a/" + root + "/d/f.txt"));
    }

    TEST_F(SourceEnumerationTests, PartialHiddenAndUnrepresentableEntriesInsideFoldersAreNotSent)
    {
        MakeFile("d/keep.txt");
        MakeFile("d/keep.txt.vantorel_part");
        MakeFile("d/.hidden");
        MakeFile("d/back\\slash.txt");
        MakeFile("only-partial/x.vantorel_part");
        MakeFile(".selected-hidden");

        ExpectExpansion({Path("d")}, true, {{Path("d/keep.txt"), L"in/d/keep.txt", false}});
        // A folder with nothing to send arrives empty.
        ExpectExpansion({Path("only-partial")}, true, {{Path("only-partial"), L"in/only-partial", true}});
        // What the user selected explicitly is sent even when hidden.
        ExpectExpansion({Path(".selected-hidden")}, false, {{Path(".selected-hidden"), L"in/.selected-hidden", false}});
    }
}
