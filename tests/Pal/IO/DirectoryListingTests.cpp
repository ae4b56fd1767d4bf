/*
 * Tests the directory listing, walking and tidying functions against real trees built in a
 * temporary folder, comparing exact vectors of wide paths so that order and spelling are checked
 * together. The ListingTest fixture routes log output through Collect into its warnings vector, so
 * each test can count the entries that were skipped with a warning. ListDirectory gives the
 * display order, ListFilesRecursive walks the whole tree, ListFiles and the Matching variants give
 * direct entries, and RemoveEmptyDirectories prunes. The last test hooks a WalkGrowthScope to read
 * the growth sizes a listing reports.
 */
#include "Pal/IO/DirectoryListing.h"
#include "Pal/IO/FileSystem.h"
#include "Pal/IO/FolderWalk.h"
#include "Pal/Logging/Logging.h"
#include "Pal/RuntimeException.h"

#include "support/TemporaryFolder.h"
#include "support/ExceptionText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using TestSupport::MessageOf;

namespace fs = std::filesystem;

namespace
{
    using Paths = std::vector<std::wstring>;


    // Wraps the path in double quotes the way error and warning texts quote paths, so /tmp/x
    // becomes "/tmp/x" with the quotes included.
    std::string Quoted(const fs::path& path)
    {
        return "\"" + path.string() + "\"";
    }

    // Log callback whose context is the fixture's warnings vector; only Warning messages are kept
    // and every other level is dropped.
    void Collect(std::int32_t level, void* context, const char* text)
    {
        if (level == Pal::Logging::Warning)
            static_cast<std::vector<std::string>*>(context)->push_back(text);
    }

    // Captures warnings and restores the process-wide logging state afterwards.
    class ListingTest : public ::testing::Test
    {
    protected:
        // Sets the global level to Info and installs Collect with this fixture's vector as context
        // before any test body runs.
        void SetUp() override
        {
            Pal::Logging::SetGlobalLevel(Pal::Logging::Info);
            Pal::Logging::SetLogCallback(&Collect, &warnings);
        }
        void TearDown() override
        {
            // The callback holds a pointer to the warnings member, so it is removed here, before
            // the fixture and its vector are destroyed.
            Pal::Logging::SetLogCallback(nullptr, nullptr);
            Pal::Logging::SetGlobalLevel(Pal::Logging::Info);
        }

        // Builds a wide path under the temporary folder, e.g. At("x") is the folder's path
        // followed by /x.
        std::wstring At(const std::string& relative) const { return (folder.Path() / relative).wstring(); }

        TestSupport::TemporaryFolder folder;
        std::vector<std::string> warnings;
    };

    void SetModifiedSeconds(const fs::path& path, std::int64_t seconds)
    {
        // The first timespec is the access time and UTIME_OMIT leaves it unchanged; the second
        // sets only the modification time, and seconds may be negative to date a file before 1970.
        timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(seconds), 0}};
        ::utimensat(AT_FDCWD, path.c_str(), times, 0);
    }
}

TEST_F(ListingTest, DisplayListingPutsFoldersFirstAndHidesDotEntries)
{
    folder.WriteFile("x/b.txt", "b");
    folder.WriteFile("x/a.txt", "a");
    folder.WriteFile("x/.git/config", "c");
    fs::create_directories(folder.Path() / "x" / "A");
    fs::create_directories(folder.Path() / "x" / "C");
    const std::wstring x = At("x");

    // Passing true adds a leading x/.. entry; folders come before files, and .git is left out
    // because its name starts with a dot.
    EXPECT_EQ(Pal::IO::ListDirectory(x, true),
              (Paths{x + L"/..", x + L"/A", x + L"/C", x + L"/a.txt", x + L"/b.txt"}));
    EXPECT_EQ(Pal::IO::ListDirectory(x, false), (Paths{x + L"/A", x + L"/C", x + L"/a.txt", x + L"/b.txt"}));
    // A trailing slash on the input gives the same paths, with no doubled slash.
    EXPECT_EQ(Pal::IO::ListDirectory(x + L"/", false), (Paths{x + L"/A", x + L"/C", x + L"/a.txt", x + L"/b.txt"}));
    EXPECT_TRUE(warnings.empty());
}

TEST_F(ListingTest, DisplayOrderFoldsAsciiCaseOnly)
{
    // The last name is the two-byte UTF-8 spelling of é, which sorts after every ASCII letter
    // because it is not folded.
    for (const std::string name : {"b", "B2", "a_", "A1", "\xc3\xa9", "Z"})
        folder.WriteFile("y/" + name, "");
    const std::wstring y = At("y");
    // Letters compare as lower case: "a1" < "a_" ('1' < '_'), and a non-ASCII letter is not folded.
    EXPECT_EQ(Pal::IO::ListDirectory(y, false),
              (Paths{y + L"/A1", y + L"/a_", y + L"/b", y + L"/B2", y + L"/Z", y + L"/\u00e9"}));
}

TEST_F(ListingTest, DisplayListingOfOneFile)
{
    const auto file = folder.WriteFile("only.txt", "o");
    const auto hidden = folder.WriteFile(".hidden.txt", "h");
    // Given a file instead of a folder, the listing is the file itself whichever flag is passed.
    EXPECT_EQ(Pal::IO::ListDirectory(file.wstring(), false), Paths{file.wstring()});
    EXPECT_EQ(Pal::IO::ListDirectory(file.wstring(), true), Paths{file.wstring()});
    // A hidden file named directly is still left out, so the listing is empty.
    EXPECT_TRUE(Pal::IO::ListDirectory(hidden.wstring(), false).empty());
}

TEST_F(ListingTest, DisplayListingFailures)
{
    const fs::path missing = folder.Path() / "missing";
    const fs::path fifo = folder.Path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);

    // The flag changes the error: false names the missing path or the wrong kind of entry, while
    // true reports both cases as "Not a valid file or path".
    EXPECT_EQ(MessageOf([&] { Pal::IO::ListDirectory(missing.wstring(), false); }),
              "File or directory does not exist: " + Quoted(missing));
    EXPECT_EQ(MessageOf([&] { Pal::IO::ListDirectory(missing.wstring(), true); }),
              "Not a valid file or path: " + Quoted(missing));
    EXPECT_EQ(MessageOf([&] { Pal::IO::ListDirectory(fifo.wstring(), true); }),
              "Not a valid file or path: " + Quoted(fifo));
    EXPECT_EQ(MessageOf([&] { Pal::IO::ListDirectory(fifo.wstring(), false); }),
              "Error retrieving information, not a regular file or directory: " + Quoted(fifo));
    // An empty path is refused by a precondition check before any file system call.
    EXPECT_EQ(MessageOf([] { Pal::IO::ListDirectory(L"", false); }), "Object is not expected to be empty: fullpath");
}

TEST_F(ListingTest, SpecialAndUnrepresentableEntriesAreLeftOutWithAWarning)
{
    folder.WriteFile("z/ok.txt", "");
    ASSERT_EQ(::mkfifo((folder.Path() / "z" / "pipe").c_str(), 0644), 0);
    // These four names plus the pipe make the five warnings; the dangling link raises none and is
    // still listed by ListDirectory.
    for (const std::string name : {"back\\slash", "quo\"te", "bad\xff" "utf8", "tab\tname"})
        folder.WriteFile("z/" + name, "");
    fs::create_symlink(folder.Path() / "nowhere", folder.Path() / "z" / "dangling");
    const std::wstring z = At("z");

    EXPECT_EQ(Pal::IO::ListDirectory(z, false), (Paths{z + L"/dangling", z + L"/ok.txt"}));
    ASSERT_EQ(warnings.size(), 5u);
    EXPECT_NE(std::find(warnings.begin(), warnings.end(), "Not a regular file or directory: " + Quoted(folder.Path() / "z" / "pipe")),
              warnings.end());

    warnings.clear();
    // The recursive walk drops the dangling link, which ListDirectory kept, but warns about the
    // same five entries.
    EXPECT_EQ(Pal::IO::ListFilesRecursive(z), (Paths{z + L"/ok.txt"})) << "the walk leaves out links to nothing";
    EXPECT_EQ(warnings.size(), 5u) << "the same walk, the same warnings";
}

TEST_F(ListingTest, RecursiveListingSearchesHiddenFoldersButLeavesThemOut)
{
    folder.WriteFile("x/h/f.txt", "f");
    fs::rename(folder.Path() / "x" / "h", folder.Path() / "x" / ".h");
    folder.WriteFile("x/b.txt", "");
    folder.WriteFile("x/A.txt", "");
    folder.WriteFile("x/Sub/deep/z.txt", "");
    folder.WriteFile("x/sub2/.hidden", "");
    folder.WriteFile("target/t.txt", "");
    fs::create_symlink(folder.Path() / "target", folder.Path() / "x" / "link");
    const std::wstring x = At("x");

    // The order goes level by level: each depth lists folders first (the link to a folder counts
    // as one), then files, before going deeper. The hidden .h folder is searched, so its f.txt
    // appears while .h itself does not, sub2/.hidden is left out, and the link is not followed
    // into target.
    EXPECT_EQ(Pal::IO::ListFilesRecursive(x), (Paths{
                                                  x + L"/link",
                                                  x + L"/Sub",
                                                  x + L"/sub2",
                                                  x + L"/A.txt",
                                                  x + L"/b.txt",
                                                  x + L"/Sub/deep",
                                                  x + L"/.h/f.txt",
                                                  x + L"/Sub/deep/z.txt",
                                              }));
    // A missing or empty root gives an empty result instead of throwing.
    EXPECT_TRUE(Pal::IO::ListFilesRecursive(At("missing")).empty());
    EXPECT_TRUE(Pal::IO::ListFilesRecursive(L"").empty());
}

TEST_F(ListingTest, RecursiveListingTurnsBackslashesIntoSlashes)
{
    folder.WriteFile("w/v/u.txt", "");
    const std::wstring slashed = At("w");
    // The root is given with a backslash separator, and every returned path uses forward slashes.
    EXPECT_EQ(Pal::IO::ListFilesRecursive(folder.WidePath() + L"\\w"),
              (Paths{slashed + L"/v", slashed + L"/v/u.txt"}));
}

TEST_F(ListingTest, ALinkLoopIsSkippedWithoutFailingTheWalk)
{
    folder.WriteFile("q/file.txt", "");
    // loop points at itself and dangling at nothing; both are skipped and the walk still returns
    // file.txt.
    fs::create_symlink("loop", folder.Path() / "q" / "loop");
    fs::create_symlink("nothing", folder.Path() / "q" / "dangling");
    EXPECT_EQ(Pal::IO::ListFilesRecursive(At("q")), (Paths{At("q") + L"/file.txt"}));

    // Tidying up is no transfer: it passes over the entry.
    EXPECT_EQ(Pal::IO::RemoveEmptyDirectories(At("q")), 0);
}

TEST_F(ListingTest, FilesDatedBefore1970BreakNothing)
{
    const auto old = folder.WriteFile("o/old.txt", "o");
    fs::create_directories(folder.Path() / "o" / "olddir");
    // One year before 1970 for the file and one second before 1970 for the folder.
    SetModifiedSeconds(old, -86400 * 365);
    SetModifiedSeconds(folder.Path() / "o" / "olddir", -1);
    const std::wstring o = At("o");

    EXPECT_EQ(Pal::IO::ListDirectory(o, false), (Paths{o + L"/olddir", o + L"/old.txt"}));
    const Paths walked = Pal::IO::ListFilesRecursive(o);
    EXPECT_EQ(walked, (Paths{o + L"/olddir", o + L"/old.txt"}));
    for (const auto& path : walked)
        EXPECT_EQ(Pal::IO::GetLastWriteTime(path), Pal::UtcDateTime());
}

TEST_F(ListingTest, DirectEntriesByKindAndPattern)
{
    folder.WriteFile("m/one.txt", "");
    folder.WriteFile("m/two.log", "");
    folder.WriteFile("m/.three.txt", "");
    fs::create_directories(folder.Path() / "m" / "dirA");
    fs::create_directories(folder.Path() / "m" / "dirB");
    fs::create_directories(folder.Path() / "m" / ".dirC");
    const std::wstring m = At("m");

    auto sorted = [](Paths paths) {
        std::sort(paths.begin(), paths.end());
        return paths;
    };
    // ListFiles and ListSubdirectories promise no order, so their results are sorted before
    // comparing; dot entries are left out.
    EXPECT_EQ(sorted(Pal::IO::ListFiles(m)), (Paths{m + L"/one.txt", m + L"/two.log"}));
    EXPECT_EQ(sorted(Pal::IO::ListSubdirectories(m)), (Paths{m + L"/dirA", m + L"/dirB"}));
    EXPECT_EQ(Pal::IO::ListFilesMatching(m, L".*\\.txt"), (Paths{m + L"/one.txt"}));
    // The pattern must match the whole path, so "txt" matches no path here.
    EXPECT_EQ(Pal::IO::ListFilesMatching(m, L"txt").size(), 0u) << "the whole path must match";
    EXPECT_EQ(Pal::IO::ListSubdirectoriesMatching(m, L".*B"), (Paths{m + L"/dirB"}));
    // An empty pattern matches every subdirectory.
    EXPECT_EQ(sorted(Pal::IO::ListSubdirectoriesMatching(m, L"")), (Paths{m + L"/dirA", m + L"/dirB"}));
    EXPECT_TRUE(Pal::IO::ListFiles(At("missing")).empty());
}

TEST_F(ListingTest, RemovingEmptyFoldersDeepestFirst)
{
    fs::create_directories(folder.Path() / "r" / "a" / "b" / "c");
    folder.WriteFile("r/d/file.txt", "keep");
    fs::create_directories(folder.Path() / "r" / ".hidden" / "inner");
    fs::create_directories(folder.Path() / "elsewhere");
    fs::create_directory_symlink(folder.Path() / "elsewhere", folder.Path() / "r" / "link");
    const std::wstring r = At("r");

    // Four removals: a/b/c, a/b, a, and .hidden/inner. d keeps its file, .hidden and r themselves
    // stay, and the link is neither followed nor removed.
    EXPECT_EQ(Pal::IO::RemoveEmptyDirectories(r), 4);
    EXPECT_FALSE(fs::exists(folder.Path() / "r" / "a"));
    EXPECT_TRUE(fs::exists(folder.Path() / "r" / "d" / "file.txt"));
    EXPECT_TRUE(fs::exists(folder.Path() / "r" / ".hidden")) << "a hidden folder stays";
    EXPECT_FALSE(fs::exists(folder.Path() / "r" / ".hidden" / "inner"));
    EXPECT_TRUE(fs::is_symlink(folder.Path() / "r" / "link")) << "a link to an empty folder is no folder of its own";
    EXPECT_TRUE(fs::exists(folder.Path() / "elsewhere"));
    EXPECT_TRUE(fs::is_directory(folder.Path() / "r"));

    EXPECT_EQ(Pal::IO::RemoveEmptyDirectories(r), 0);
    // A file path or a missing path removes nothing and returns 0.
    EXPECT_EQ(Pal::IO::RemoveEmptySubfolders(At("r/d/file.txt")), 0);
    EXPECT_EQ(Pal::IO::RemoveEmptySubfolders(At("missing")), 0);
    EXPECT_EQ(MessageOf([] { Pal::IO::RemoveEmptyDirectories(L""); }), "Object is not expected to be empty: fullpath");
}

// A listing keeps each entry with the folder's whole path: the growth it tells counts that path for
// every entry, so that a folder deep in the tree is charged what its listing holds.
TEST_F(ListingTest, AListingTellsItsGrowthWithTheFoldersPathForEveryEntry)
{
    // Two 200-character levels make the folder's path long, so counting it once per entry is
    // clearly larger than counting it once.
    const std::string deep = std::string(200, 'd') + "/" + std::string(200, 'e');
    for (int index = 0; index < 5; ++index)
        folder.WriteFile(deep + "/f" + std::to_string(index), "");
    const std::wstring path = At(deep);
    Pal::IO::WalkSize largest;
    // The scope's callback may be called more than once, so only the largest entry and character
    // counts seen are kept.
    const Pal::IO::WalkGrowthScope scope([&largest](const Pal::IO::WalkSize& size) {
        largest.entries = std::max(largest.entries, size.entries);
        largest.pathCharacters = std::max(largest.pathCharacters, size.pathCharacters);
    });
    const Paths listed = Pal::IO::ListDirectory(path, false);
    ASSERT_EQ(5u, listed.size());
    std::size_t held = 0;
    for (const std::wstring& entry : listed)
        held += entry.size();
    EXPECT_EQ(5u, largest.entries);
    // held adds up the full length of each listed path, so the reported characters must count the
    // folder's path for every one of the five entries.
    EXPECT_GE(largest.pathCharacters, held);
}
