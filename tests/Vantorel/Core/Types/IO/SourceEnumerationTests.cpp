/*
 * Tests how selected source paths expand into two parallel lists: AbsoluteFileInformation, where
 * each entry is read, and RelativeFileInformation, the path it arrives under behind a prefix.
 * EnumerateSourceFiles takes absolute paths, while EnumerateSourceFilesBeneath takes paths
 * relative to a Pal::IO::ConfinedRoot plus a WalkLinks rule. The fixture builds trees in a
 * TemporaryFolder, and ExpectExpansion compares both lists entry by entry. The depth tests build
 * trees too deep for any path by using openat, and expect an UnreachableEntryException naming the
 * place.
 */
#include "Vantorel/Core/Types/IO/SourceEnumeration.h"

#include "Pal/IO/FileSystem.h"
#include "Pal/Text/Utf8.h"
#include "support/HostileShare.h"
#include "support/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Vantorel::Core::Types::IO
{
    namespace
    {
        // One expected entry: the absolute path read, the relative path it arrives under, and
        // whether it is a folder.
        struct Expected
        {
            std::wstring absolute;
            std::wstring relative;
            bool isDirectory;
        };

        // Each test gets a fresh fixture and so a fresh TemporaryFolder in folder_, and no tree
        // carries over between tests.
        class SourceEnumerationTests : public ::testing::Test
        {
        protected:
            // Absolute wide path of a fixture entry; Wide widens char by char, which suits the
            // ASCII names used here.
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
                // Both outputs start filled, with different sizes, so the size checks below prove
                // that enumeration replaces their contents instead of appending.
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
                    // Size, permissions and modification time must agree between the two lists for
                    // each entry.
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

        // Selected with the recursive flag, an empty folder arrives as itself; without the flag a
        // folder sends nothing.
        ExpectExpansion({Path("e")}, true, {{Path("e"), L"in/e", true}});
        ExpectExpansion({Path("e")}, false, {});
        ExpectExpansion({Path("f.txt")}, false, {{Path("f.txt"), L"in/f.txt", false}});
        // A partial file is not sent even when selected by name.
        ExpectExpansion({Path("f.txt.vantorel_part")}, true, {});
        // A missing source is skipped without failing. A non-empty folder is listed by what lies
        // below it, subfolder d/s included, not as itself.
        ExpectExpansion({Path("missing"), Path("d")}, true,
                        {{Path("d/s"), L"in/d/s", true}, {Path("d/s/g.txt"), L"in/d/s/g.txt", false}});
        ExpectExpansion({Path("d"), Path("f.txt")}, false, {{Path("f.txt"), L"in/f.txt", false}});

        std::vector<AbsoluteFileInformation> absolute;
        std::vector<RelativeFileInformation> relative;
        // An empty prefix leaves the bare name with no leading separator; size 5 is the length of
        // "hello".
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

        // The trailing slash of "d/" does not double in the arriving paths. Entries come level by
        // level, folders before files within a level: x, then A.txt and b.txt, then empty and y,
        // then z.txt.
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
        // Of what d holds, only sub and keep.txt are sent. The partial, the dot names, the
        // backslash name and both recycle bins are left out, while sub is still listed although
        // all it holds lies in a recycle bin.
        MakeFile("d/keep.txt");
        MakeFile("d/keep.txt.vantorel_part");
        MakeFile("d/.hidden");
        MakeFile("d/$RECYCLE.BIN/deleted.txt");
        MakeFile("d/sub/$RECYCLE.BIN/S-1-5-21/deleted.txt");
        MakeFolder("d/.git");
        MakeFile("d/back\\slash.txt");
        MakeFile("only-partial/x.vantorel_part");
        MakeFile(".selected-hidden");

        // A recycle bin, at any depth, is never searched: what lies in it was deleted.
        ExpectExpansion({Path("d")}, true,
                        {{Path("d/sub"), L"in/d/sub", true}, {Path("d/keep.txt"), L"in/d/keep.txt", false}});
        // A folder with nothing to send arrives empty.
        ExpectExpansion({Path("only-partial")}, true, {{Path("only-partial"), L"in/only-partial", true}});
        // What the user selected explicitly is sent even when hidden.
        ExpectExpansion({Path(".selected-hidden")}, false, {{Path(".selected-hidden"), L"in/.selected-hidden", false}});
    }

    TEST_F(SourceEnumerationTests, LinksInsideASelectedFolderNeverLeadOutOfIt)
    {
        MakeFile("outside.txt", "secret");
        MakeFile("d/a.txt");
        // ".." inside a name is no parent step, so this file is kept.
        MakeFile("d/notes..txt");
        MakeFile("d/sub/b.txt");
        // Names itself, so following it loops.
        std::filesystem::create_symlink("loop", folder_.Path() / "d/loop");
        // Leads to the temporary folder above d.
        std::filesystem::create_directory_symlink(folder_.Path(), folder_.Path() / "d/toTop");
        // A relative target outside d; left out.
        std::filesystem::create_symlink("../outside.txt", folder_.Path() / "d/leaving.txt");
        // The same target reached by an absolute path; also left out.
        std::filesystem::create_symlink(folder_.Path() / "outside.txt", folder_.Path() / "d/leavingAbsolute.txt");
        // Inside d by a relative target: listed with its own path d/inside.txt as its absolute
        // path.
        std::filesystem::create_symlink("a.txt", folder_.Path() / "d/inside.txt");
        // Inside d by an absolute target: read through the target's path d/a.txt, but arriving
        // under its own name.
        std::filesystem::create_symlink(folder_.Path() / "d/a.txt", folder_.Path() / "d/insideAbsolute.txt");
        // A folder link inside d is listed as a folder, and b.txt is not listed again below it.
        std::filesystem::create_directory_symlink("sub", folder_.Path() / "d/insideDir");
        std::filesystem::create_directory_symlink(folder_.Path() / "d/sub", folder_.Path() / "d/insideDirAbsolute");
        // Its target does not exist, so it is left out and enumeration does not fail.
        std::filesystem::create_symlink("nothing", folder_.Path() / "d/dangling");

        // A link that stays inside, by a relative or an absolute target, is sent as what it leads to
        // (a folder without what lies in it: links are never descended); links that leave the folder,
        // loop or dangle are left out, and nothing else fails.
        ExpectExpansion({Path("d")}, true,
                        {
                            {Path("d/insideDir"), L"in/d/insideDir", true},
                            {Path("d/sub"), L"in/d/insideDirAbsolute", true},
                            {Path("d/sub"), L"in/d/sub", true},
                            {Path("d/a.txt"), L"in/d/a.txt", false},
                            {Path("d/inside.txt"), L"in/d/inside.txt", false},
                            {Path("d/a.txt"), L"in/d/insideAbsolute.txt", false},
                            {Path("d/notes..txt"), L"in/d/notes..txt", false},
                            {Path("d/sub/b.txt"), L"in/d/sub/b.txt", false},
                        });
    }

    TEST_F(SourceEnumerationTests, ASelectedLinkIsTakenAsTheUserChoseIt)
    {
        MakeFile("data/photos/a.jpg", "photo");
        MakeFile("data/photos/inner/b.jpg");
        MakeFile("data/secret.txt", "secret");
        MakeFolder("home");
        // Everything below the selected link is read through the link's path and arrives under its
        // name, photos. The absolute target of best.jpg, data/photos/a.jpg, is mapped to
        // home/photos/a.jpg.
        std::filesystem::create_directory_symlink(folder_.Path() / "data/photos", folder_.Path() / "home/photos");
        // A file link whose target lies outside home; selected by name, it is still sent.
        std::filesystem::create_symlink(folder_.Path() / "data/secret.txt", folder_.Path() / "home/notes.txt");
        std::filesystem::create_symlink("loop", folder_.Path() / "home/loop");
        std::filesystem::create_symlink("nothing", folder_.Path() / "home/dangling");
        // Inside the folder the link leads to, absolute links name it by its own path; one leaves it.
        std::filesystem::create_symlink(folder_.Path() / "data/photos/a.jpg", folder_.Path() / "data/photos/best.jpg");
        // Leads out of data/photos, the folder the selected link points at, so it is left out.
        std::filesystem::create_symlink(folder_.Path() / "data/secret.txt", folder_.Path() / "data/photos/escape.txt");

        // The selected link arrives under its own name with what it points to; below it, confinement
        // holds as in any selected folder.
        ExpectExpansion({Path("home/photos")}, true,
                        {
                            {Path("home/photos/inner"), L"in/photos/inner", true},
                            {Path("home/photos/a.jpg"), L"in/photos/a.jpg", false},
                            {Path("home/photos/a.jpg"), L"in/photos/best.jpg", false},
                            {Path("home/photos/inner/b.jpg"), L"in/photos/inner/b.jpg", false},
                        });
        // A selected link to a file elsewhere is sent as that file; loops and dangling links send nothing.
        ExpectExpansion({Path("home/notes.txt"), Path("home/loop"), Path("home/dangling")}, true,
                        {{Path("home/notes.txt"), L"in/notes.txt", false}});
        // Without the recursive flag a selected link to a folder is no file to send.
        ExpectExpansion({Path("home/photos")}, false, {});
    }

    TEST_F(SourceEnumerationTests, ItemsOfAShareAreReadBeneathItsRoot)
    {
        // The root is the path that HostileShare's Share() gives; every name below is opened
        // beneath it.
        const TestSupport::HostileShare share(folder_.Path());
        const Pal::IO::ConfinedRoot root(share.Share().wstring());
        std::vector<AbsoluteFileInformation> absolute;
        std::vector<RelativeFileInformation> relative;
        // Of the nine names, only insideFile and sub yield entries; the others neither make the
        // call fail nor list anything.
        EnumerateSourceFilesBeneath(root, {L"outsideDir", L"up", L"top", L"outsideFile", L"outsideRel/secret.txt",
                                           L"loop", L"dangling", L"insideFile", L"sub"},
                                    L"in", true, absolute, relative);
        std::vector<std::wstring> paths;
        for (const AbsoluteFileInformation& file : absolute)
            paths.push_back(file.GetPath());
        const std::wstring base = share.Share().wstring();
        // Absolute paths are the root's path joined with the path beneath it; sub is listed by its
        // two files, not as itself.
        EXPECT_EQ(paths, (std::vector<std::wstring>{base + L"/insideFile", base + L"/sub/back", base + L"/sub/file.txt"}));
        ASSERT_EQ(relative.size(), 3u);
        EXPECT_EQ(relative[0].GetRelativePath(), L"in/insideFile");
        EXPECT_EQ(relative[0].GetSize(), 4);
        EXPECT_EQ(relative[1].GetRelativePath(), L"in/sub/back");
        EXPECT_EQ(relative[1].GetSize(), 6);
        EXPECT_EQ(relative[2].GetRelativePath(), L"in/sub/file.txt");

        // The whole share arrives under the root folder's name.
        EnumerateSourceFilesBeneath(root, {L""}, L"", true, absolute, relative);
        // Order: the first level's folders, insideDir and sub, then its files, then the contents
        // of sub.
        std::vector<std::wstring> arriving;
        for (const RelativeFileInformation& file : relative)
            arriving.push_back(file.GetRelativePath());
        // A link to a folder inside arrives as a folder, without what lies in it.
        EXPECT_EQ(arriving, (std::vector<std::wstring>{L"share/insideDir", L"share/sub", L"share/inside.txt",
                                                       L"share/insideFile", L"share/sub/back", L"share/sub/file.txt"}));
    }

    TEST_F(SourceEnumerationTests, AnAbsoluteLinkInsideAShareIsLeftOutUnlessTheFolderIsTheUsersOwn)
    {
        MakeFile("share/a.txt", "inside");
        MakeFile("share/sub/b.txt", "deeper");
        std::filesystem::create_symlink(folder_.Path() / "share/a.txt", folder_.Path() / "share/absolute.txt");
        std::filesystem::create_directory_symlink(folder_.Path() / "share/sub", folder_.Path() / "share/absoluteDir");
        MakeFolder("share/d");
        std::filesystem::create_symlink(folder_.Path() / "share/a.txt", folder_.Path() / "share/d/absolute.txt");
        // The root is the share folder; every item below is named relative to it.
        const Pal::IO::ConfinedRoot root(Path("share"));

        struct Case
        {
            const char* rule;
            Pal::IO::WalkLinks links;
            std::vector<std::wstring> absolute;
            std::vector<std::wstring> relative;
        };
        // Under BeneathRoot the three absolute links are dropped, so d, holding nothing else,
        // arrives as itself and the other two send nothing. Under BeneathRootByAnyTarget each
        // target inside the root is followed and read by the target's path. The selected
        // absoluteDir is descended, giving absoluteDir/b.txt.
        const Case cases[] = {
            // A share's paths from a peer are opened beneath it, where an absolute link leads out.
            {"the share's rule", Pal::IO::WalkLinks::BeneathRoot, {Path("share/d")}, {L"in/d"}},
            {"a user's own folder",
             Pal::IO::WalkLinks::BeneathRootByAnyTarget,
             {Path("share/a.txt"), Path("share/sub/b.txt"), Path("share/a.txt")},
             {L"in/absolute.txt", L"in/absoluteDir/b.txt", L"in/d/absolute.txt"}},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.rule);
            std::vector<AbsoluteFileInformation> absolute;
            std::vector<RelativeFileInformation> relative;
            EnumerateSourceFilesBeneath(root, {L"absolute.txt", L"absoluteDir", L"d"}, L"in", true, absolute, relative,
                                        c.links);
            std::vector<std::wstring> paths;
            for (const AbsoluteFileInformation& file : absolute)
                paths.push_back(file.GetPath());
            std::vector<std::wstring> arriving;
            for (const RelativeFileInformation& file : relative)
                arriving.push_back(file.GetRelativePath());
            EXPECT_EQ(paths, c.absolute);
            EXPECT_EQ(arriving, c.relative);
        }
        // The share's rule is the default.
        std::vector<AbsoluteFileInformation> absolute;
        std::vector<RelativeFileInformation> relative;
        // With no WalkLinks argument, the absolute link is dropped as under BeneathRoot.
        EnumerateSourceFilesBeneath(root, {L"absolute.txt"}, L"in", true, absolute, relative);
        EXPECT_TRUE(absolute.empty());
    }
}

namespace Vantorel::Core::Types::IO
{
    // A folder below which no path reaches (its path is longer than the system takes) fails the send
    // with the reason, instead of leaving what lies there out of it.
    TEST(SourceEnumerationDepthTests, AFolderDeeperThanAnyPathFailsTheSendWithTheReason)
    {
        TestSupport::TemporaryFolder folder;
        // "top/d/d/.../d/deep.txt", 2,100 folders deep: made by descriptor.
        int current = ::open(folder.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // Each level is made and entered relative to the previous descriptor, so no call needs the
        // full path. If a level fails to open, the loop stops and the assertion reports it.
        for (int level = 0; level < 2100 && current >= 0; ++level)
        {
            const char* name = level == 0 ? "top" : "d";
            ::mkdirat(current, name, 0755);
            const int next = ::openat(current, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(current);
            current = next;
        }
        ASSERT_GE(current, 0);
        ::close(::openat(current, "deep.txt", O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
        ::close(current);

        std::vector<AbsoluteFileInformation> absolute;
        std::vector<RelativeFileInformation> relative;
        std::string local = "<nothing thrown>";
        try
        {
            // Reached by full path, the tree fails at some depth. The exception text names the
            // full path of the place and the system's reason, "File name too long" for
            // ENAMETOOLONG.
            EnumerateSourceFiles({folder.WidePath() + L"/top"}, L"in", true, absolute, relative);
        }
        catch (const Pal::IO::UnreachableEntryException& unreadable)
        {
            local = unreadable.what();
        }
        EXPECT_THAT(local, ::testing::StartsWith("Cannot reach \"" + folder.NarrowPath() + "/top/d/d/"));
        EXPECT_THAT(local, ::testing::HasSubstr("File name too long"));

        // Beneath a root (a share), the reason a peer reads names the folder beneath it only.
        const Pal::IO::ConfinedRoot root(folder.WidePath());
        std::string beneath = "<nothing thrown>";
        try
        {
            EnumerateSourceFilesBeneath(root, {L"top"}, L"", true, absolute, relative);
        }
        catch (const Pal::IO::UnreachableEntryException& unreadable)
        {
            // ReasonBeneathRoot states the place by its path beneath the root; the checks below
            // require that the root's own path is absent from it.
            beneath = unreadable.ReasonBeneathRoot();
        }
        EXPECT_THAT(beneath, ::testing::StartsWith("Cannot reach \"top/d/d/"));
        EXPECT_THAT(beneath, ::testing::HasSubstr("File name too long"));
        EXPECT_THAT(beneath, ::testing::Not(::testing::HasSubstr(folder.NarrowPath())));

        // The temporary folder goes by path, which this tree outgrows.
        EXPECT_FALSE(root.RemoveRecursive(L"top"));
    }

    // At the limit of one path: a file whose path beneath the root takes 4,095 bytes is sent, one of
    // 4,096 fails the send with its path, before anything is sent.
    TEST(SourceEnumerationDepthTests, AFileIsSentUpToTheLongestPathTheSystemOpens)
    {
        // Runs twice: a last folder of four letters makes a 4095-byte path beneath the root, and
        // one of five letters makes 4096.
        for (const auto& [lastFolder, sent] : {std::pair{"abcd", true}, std::pair{"abcde", false}})
        {
            TestSupport::TemporaryFolder folder;
            // "top/abc/.../abc/<lastFolder>/ff": 4,090 bytes of folders, then the last one and the file.
            int current = ::open(folder.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            for (int level = 0; level < 1023 && current >= 0; ++level)
            {
                // Level 0 is top, levels 1 to 1021 are abc, and level 1022 is the last folder: 3 +
                // 1021 × 4 = 4087 bytes, plus "/abcd" (5) and "/ff" (3), makes 4095; "abcde" makes
                // 4096.
                const char* name = level == 0 ? "top" : level == 1022 ? lastFolder : "abc";
                ::mkdirat(current, name, 0755);
                const int next = ::openat(current, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                ::close(current);
                current = next;
            }
            ASSERT_GE(current, 0);
            ::close(::openat(current, "ff", O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
            ::close(current);

            const Pal::IO::ConfinedRoot root(folder.WidePath());
            std::vector<AbsoluteFileInformation> absolute;
            std::vector<RelativeFileInformation> relative;
            std::string failure = "<nothing thrown>";
            try
            {
                EnumerateSourceFilesBeneath(root, {L"top"}, L"", true, absolute, relative);
            }
            catch (const Pal::IO::UnreachableEntryException& unreachable)
            {
                failure = unreachable.ReasonBeneathRoot();
            }
            if (sent)
            {
                EXPECT_EQ("<nothing thrown>", failure);
                ASSERT_FALSE(absolute.empty());
                // The absolute path, less the root's path and one separator, is the path beneath
                // the root.
                EXPECT_EQ(4095u, Pal::ToUtf8(absolute.back().GetPath()).size() - folder.NarrowPath().size() - 1);
            }
            else
            {
                EXPECT_THAT(failure, ::testing::StartsWith("Cannot reach \"top/abc/abc/"));
                // The refusal states the length, 4096, between the path and the system's reason.
                EXPECT_THAT(failure, ::testing::EndsWith("/abcde/ff\" (4096 characters): File name too long"));
            }
            EXPECT_FALSE(root.RemoveRecursive(L"top"));
        }
    }
}
