#include "Pal/IO/FolderWalk.h"

#include "Pal/IO/FileSystem.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <iterator>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
    struct Shown
    {
        std::wstring relativePath;
        Pal::IO::ConfinedStatus::Kind kind;
        bool isLink;
        std::wstring dataPath;

        bool operator==(const Shown& other) const
        {
            return relativePath == other.relativePath && kind == other.kind && isLink == other.isLink &&
                   dataPath == other.dataPath;
        }
    };

    void PrintTo(const Shown& shown, std::ostream* out)
    {
        *out << std::string(shown.relativePath.begin(), shown.relativePath.end()) << " kind "
             << static_cast<int>(shown.kind) << (shown.isLink ? " link to " : " at ")
             << std::string(shown.dataPath.begin(), shown.dataPath.end());
    }

    constexpr auto File = Pal::IO::ConfinedStatus::Kind::File;
    constexpr auto Folder = Pal::IO::ConfinedStatus::Kind::Directory;

    std::vector<Shown> Walk(const fs::path& root, Pal::IO::WalkLinks links)
    {
        std::vector<Pal::IO::WalkedEntry> entries;
        const Pal::IO::ConfinedRoot confined(root.wstring());
        EXPECT_FALSE(Pal::IO::WalkFolder(confined, L"", Pal::IO::WalkOptions{Pal::IO::WalkDepth::Recursive, links}, entries));
        std::vector<Shown> shown;
        for (const auto& entry : entries)
            shown.push_back({entry.relativePath, entry.status.kind, entry.isLink, entry.DataPath()});
        return shown;
    }
}

TEST(WalkFolderTests, OneRuleHidesNames)
{
    const struct
    {
        const wchar_t* name;
        bool hidden;
    } cases[] = {
        {L".git", true},           {L"$RECYCLE.BIN", true},  {L"dir/.profile", true}, {L"dir\\.profile", true},
        {L"stream:.hidden", true}, {L"ends\r", true},        {L"$Recycle.Bin", false}, {L"a.b", false},
        {L"$RECYCLE.BIN2", false}, {L".x/visible", false},   {L"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Pal::IO::IsHiddenName(c.name), c.hidden) << std::string(c.name, c.name + std::wcslen(c.name));

    // The recycle bin by its exact name, as the last component or anywhere on a path.
    const struct
    {
        const wchar_t* path;
        bool isBin;
        bool inBin;
    } bins[] = {
        {L"$RECYCLE.BIN", true, true},       {L"a/$RECYCLE.BIN", true, true},     {L"$RECYCLE.BIN/x.txt", false, true},
        {L"a\\$RECYCLE.BIN\\x", false, true}, {L"$Recycle.Bin/x", false, false},   {L"x$RECYCLE.BIN/y", false, false},
        {L"$RECYCLE.BIN2/y", false, false},  {L"a/$RECYCLE.BIN.txt", false, false}, {L"", false, false},
    };
    for (const auto& c : bins)
    {
        const std::string shown(c.path, c.path + std::wcslen(c.path));
        EXPECT_EQ(Pal::IO::IsRecycleBinName(c.path), c.isBin) << shown;
        EXPECT_EQ(Pal::IO::LiesInRecycleBin(c.path), c.inBin) << shown;
    }
}

TEST(WalkFolderTests, HiddenFoldersAreSearchedAndLinksFollowedOnlyInside)
{
    const TestSupport::TemporaryFolder folder;
    const fs::path top = folder.Path() / "top";
    folder.WriteFile("top/a.txt", "a");
    // What lies in a recycle bin was deleted: that hidden folder alone is not searched.
    folder.WriteFile("top/$RECYCLE.BIN/deleted.txt", "d");
    folder.WriteFile("top/sub/$RECYCLE.BIN/deeper.txt", "d");
    folder.WriteFile("top/.config/kept.txt", "k");
    folder.WriteFile("top/sub/b.txt", "b");
    folder.WriteFile("outside.txt", "secret");
    fs::create_symlink("a.txt", top / "relative.txt");
    fs::create_symlink(top / "a.txt", top / "absolute.txt");
    fs::create_directory_symlink(top / "sub", top / "absoluteDir");
    fs::create_symlink(folder.Path() / "outside.txt", top / "leaving.txt");
    fs::create_symlink("../outside.txt", top / "sub/climbing.txt");

    // The kernel's rule: an absolute target leaves the root.
    EXPECT_EQ(Walk(top, Pal::IO::WalkLinks::BeneathRoot),
              (std::vector<Shown>{
                  {L"sub", Folder, false, L"sub"},
                  {L"a.txt", File, false, L"a.txt"},
                  {L"relative.txt", File, true, L"relative.txt"},
                  {L".config/kept.txt", File, false, L".config/kept.txt"},
                  {L"sub/b.txt", File, false, L"sub/b.txt"},
              }));
    // A user's own folder: an absolute target inside it is followed there, also through the root's
    // resolved path, and the link to a folder is not descended.
    const std::vector<Shown> own{
        {L"absoluteDir", Folder, true, L"sub"},
        {L"sub", Folder, false, L"sub"},
        {L"a.txt", File, false, L"a.txt"},
        {L"absolute.txt", File, true, L"a.txt"},
        {L"relative.txt", File, true, L"relative.txt"},
        {L".config/kept.txt", File, false, L".config/kept.txt"},
        {L"sub/b.txt", File, false, L"sub/b.txt"},
    };
    EXPECT_EQ(Walk(top, Pal::IO::WalkLinks::BeneathRootByAnyTarget), own);
    fs::create_directory_symlink(top, folder.Path() / "alias");
    EXPECT_EQ(Walk(folder.Path() / "alias", Pal::IO::WalkLinks::BeneathRootByAnyTarget), own);

    // A single item resolves by the same rule.
    const Pal::IO::ConfinedRoot root(top.wstring());
    Pal::IO::ConfinedStatus status;
    std::wstring dataPath;
    EXPECT_FALSE(Pal::IO::ResolveBeneath(root, L"absolute.txt", Pal::IO::WalkLinks::BeneathRootByAnyTarget, status, dataPath));
    EXPECT_EQ(dataPath, L"a.txt");
    EXPECT_TRUE(Pal::IO::ResolveBeneath(root, L"absolute.txt", Pal::IO::WalkLinks::BeneathRoot, status, dataPath));
    EXPECT_TRUE(Pal::IO::ResolveBeneath(root, L"leaving.txt", Pal::IO::WalkLinks::BeneathRootByAnyTarget, status, dataPath));
}

// A walk of a folder the caller does not control is bounded by what it is told as it grows: each
// folder's names are told before its entries are made, on top of what the walk holds, and a growth
// that throws ends the walk there, with nothing left open.
TEST(WalkFolderTests, GrowthIsToldBeforeEntriesAreMadeAndAThrowEndsTheWalk)
{
    const TestSupport::TemporaryFolder folder;
    const fs::path top = folder.Path() / "top";
    fs::create_directories(top / "many");
    folder.WriteFile("top/one.txt", "1");
    // Names of ten characters: "many/f0001" is fifteen.
    for (int index = 0; index < 2500; ++index)
    {
        char name[32];
        std::snprintf(name, sizeof name, "f%04d.data", index);
        folder.WriteFile(std::string("top/many/") + name, "");
    }
    const Pal::IO::ConfinedRoot root(top.wstring());

    std::vector<Pal::IO::WalkSize> told;
    Pal::IO::WalkOptions options{Pal::IO::WalkDepth::Recursive};
    options.growth = [&told](const Pal::IO::WalkSize& size) { told.push_back(size); };
    std::vector<Pal::IO::WalkedEntry> entries;
    ASSERT_FALSE(Pal::IO::WalkFolder(root, L"", options, entries));
    ASSERT_EQ(2502u, entries.size());
    // The top folder's two names ("one.txt", "many"), then the 2,500 of "many/" in steps, each on top
    // of the two entries made, with the characters of their paths beneath the root.
    const std::vector<std::size_t> counts{2, 2 + 1024, 2 + 2048, 2 + 2500};
    ASSERT_EQ(counts.size(), told.size());
    for (std::size_t at = 0; at < told.size(); ++at)
        EXPECT_EQ(counts[at], told[at].entries) << at;
    EXPECT_EQ(11u, told[0].pathCharacters);
    EXPECT_EQ(11u + 2500 * 15, told.back().pathCharacters);

    // Hidden folders are searched but never made entries: those still to read count too.
    const fs::path hidden = folder.Path() / "hidden";
    folder.WriteFile("hidden/seen.txt", "s");
    for (int index = 0; index < 1500; ++index)
        fs::create_directories(hidden / (".h" + std::to_string(index)));
    told.clear();
    options.growth = [&told](const Pal::IO::WalkSize& size) { told.push_back(size); };
    ASSERT_FALSE(Pal::IO::WalkFolder(Pal::IO::ConfinedRoot(hidden.wstring()), L"", options, entries));
    EXPECT_EQ(1u, entries.size());
    // The top folder's names in two steps, then one for each hidden folder.
    ASSERT_EQ(2 + 1500u, told.size());
    EXPECT_EQ(1501u, told[1].entries);
    // Reading the first hidden folder: the file, and the 1,499 hidden folders left.
    EXPECT_EQ(1500u, told[2].entries);
    EXPECT_EQ(1u, told.back().entries);

    // A growth that refuses past 2,000 entries ends the walk as it reads "many/", and leaves no
    // descriptor open.
    const auto openDescriptors = []() {
        return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
    };
    const auto before = openDescriptors();
    options.growth = [](const Pal::IO::WalkSize& size) {
        if (size.entries > 2000)
            throw std::runtime_error("too many");
    };
    EXPECT_THROW(Pal::IO::WalkFolder(root, L"", options, entries), std::runtime_error);
    EXPECT_EQ(before, openDescriptors());
}

TEST(WalkFolderTests, NamesAlikeForTheirFirstCharactersAreOrderedByTheWholeName)
{
    // Names that differ only after a long start alike but for case, and names that differ at once:
    // ASCII case folded, a name before the longer ones it begins.
    const TestSupport::TemporaryFolder folder;
    const std::vector<std::wstring> ordered = {L"a", L"B", L"LONG-COMMON-START", L"long-common-start-A1",
                                               L"Long-Common-Start-b", L"long-common-startz"};
    for (auto name = ordered.rbegin(); name != ordered.rend(); ++name)
        folder.WriteFile(std::string(name->begin(), name->end()), "x");
    std::vector<std::wstring> walked;
    for (const Shown& shown : Walk(folder.Path(), Pal::IO::WalkLinks::BeneathRoot))
        walked.push_back(shown.relativePath);
    EXPECT_EQ(walked, ordered);
}
