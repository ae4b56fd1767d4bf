/*
 * Checks WatchFolderStore against list files written with WriteWatchFolders and read back with
 * ReadWatchFolders in the fixture's temporary data folders. A store loads its file when
 * constructed and lists all items group by group in Pal::Guid order. It saves after each
 * ReplaceAll and Remove, and uses the machine-wide file instead of the per-user one when that file
 * exists. A fresh store built after a change reads what was saved, which is how these tests see
 * that a save happened.
 */
#include "Vantorel/Applications/Common/FolderWatching/WatchFolderStore.h"

#include "WatchFolderTestSupport.h"

#include <string>
#include <vector>

namespace
{
    using namespace WatchFolderTests;
    using Vantorel::Applications::Common::FolderWatching::ReadWatchFolders;
    using Vantorel::Applications::Common::FolderWatching::WatchFolderMap;
    using Vantorel::Applications::Common::FolderWatching::WatchFolderStore;
    using Vantorel::Applications::Common::FolderWatching::WriteWatchFolders;

    // Ordered as Pal::Guid orders them: first word first.
    const Pal::Guid First{"00000001-0000-0000-0000-000000000000"};
    // Listed before First in the literals below, yet its group comes second in every read.
    const Pal::Guid Second{"00000002-0000-0000-0000-000000000000"};

    // Item names in list order, for comparing a flattened or single-group listing with a plain
    // vector.
    std::vector<std::string> NamesOf(const std::vector<FolderwatcherStateItem>& items)
    {
        std::vector<std::string> names;
        for (const FolderwatcherStateItem& item : items)
            names.push_back(item.GetName());
        return names;
    }

    using WatchFolderStoreTest = WatchFolderFilesTest;

    TEST_F(WatchFolderStoreTest, LoadsAtOnceAndListsGroupsInServerOrder)
    {
        WriteWatchFolders({{Second, {MakeItem("c", Second)}}, {First, {MakeItem("a", First), MakeItem("b", First)}}},
                          UserPath());
        WatchFolderStore store;
        // a and b from First's group come before c from Second's.
        EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), NamesOf(store.GetAll()));
        EXPECT_EQ(2u, store.GetMap().size());
        EXPECT_FALSE(store.HasCommonFile());
        EXPECT_EQ(UserPath(), store.GetSavePath());
    }

    TEST_F(WatchFolderStoreTest, ReplaceAllHandsBackTheOldListAndSaves)
    {
        WriteWatchFolders({{First, {MakeItem("old", First)}}}, UserPath());
        WatchFolderStore store;

        WatchFolderMap replacement{{Second, {MakeItem("new", Second)}}};
        // The argument is swapped rather than copied: afterwards it holds the store's old groups.
        store.ReplaceAll(replacement);

        EXPECT_EQ(std::vector<std::string>{"old"}, NamesOf(replacement.at(First)));
        // A new store reads the file again, so this sees what ReplaceAll saved.
        EXPECT_EQ(std::vector<std::string>{"new"}, NamesOf(WatchFolderStore().GetAll())) << "saved";
    }

    TEST_F(WatchFolderStoreTest, RemoveAndFindWorkOnOneServersGroup)
    {
        WriteWatchFolders({{First, {MakeItem("a", First)}}, {Second, {MakeItem("b", Second)}}}, UserPath());
        WatchFolderStore store;

        ASSERT_TRUE(store.Find(Second).has_value());
        EXPECT_EQ(std::vector<std::string>{"b"}, NamesOf(*store.Find(Second)));
        // An unknown server gives no group at all, not an empty one.
        EXPECT_FALSE(store.Find(Pal::Guid::NewGuid()).has_value());

        EXPECT_TRUE(store.Remove(Second));
        // Removing the same server twice reports false the second time.
        EXPECT_FALSE(store.Remove(Second));
        EXPECT_FALSE(WatchFolderStore().Find(Second).has_value()) << "the removal was saved";
        EXPECT_TRUE(store.Find(First).has_value());
    }

    TEST_F(WatchFolderStoreTest, AMachineWideFileIsReadAndWrittenInsteadOfThePerUserOne)
    {
        WriteWatchFolders({{First, {MakeItem("user", First)}}}, UserPath());
        // Creates the machine-wide file, empty, before the list is written into it.
        Write(CommonPath(), "");
        WriteWatchFolders({{First, {MakeItem("machine", First)}}}, CommonPath());

        WatchFolderStore store;
        EXPECT_TRUE(store.HasCommonFile());
        EXPECT_EQ(CommonPath(), store.GetSavePath());
        EXPECT_EQ(std::vector<std::string>{"machine"}, NamesOf(store.GetAll()));

        WatchFolderMap replacement{{Second, {MakeItem("saved", Second)}}};
        store.ReplaceAll(replacement);
        // An empty path on one side makes ReadWatchFolders read just the other file.
        EXPECT_EQ(std::vector<std::string>{"saved"}, NamesOf(ReadWatchFolders(CommonPath(), L"").at(Second)));
        EXPECT_EQ(std::vector<std::string>{"user"}, NamesOf(ReadWatchFolders(L"", UserPath()).at(First)))
            << "the per-user file is left alone";
    }

    TEST_F(WatchFolderStoreTest, AStoreCanBeGivenItsTwoPaths)
    {
        // Both paths lie outside the data folders, so only the constructor's arguments can lead
        // the store to them.
        const std::wstring common = (root.Path() / "elsewhere" / "common.xml").wstring();
        const std::wstring user = (root.Path() / "elsewhere" / "user.xml").wstring();
        Write(user, "");
        WriteWatchFolders({{First, {MakeItem("given", First)}}}, user);

        // The common file does not exist, so the per-user file is read and becomes the save path.
        WatchFolderStore store(common, user);
        EXPECT_EQ(std::vector<std::string>{"given"}, NamesOf(store.GetAll()));
        EXPECT_EQ(user, store.GetSavePath());
    }

    TEST_F(WatchFolderStoreTest, ADamagedFileLeavesTheListAsItWas)
    {
        // Unclosed XML: the load fails and the new store stays empty.
        Write(UserPath(), "<watchfoldersMap><destinations><destination vantorelID=\"broken\"/>");
        WatchFolderStore store;
        EXPECT_TRUE(store.GetAll().empty());

        WriteWatchFolders({{First, {MakeItem("good", First)}}}, UserPath());
        store.Load();
        EXPECT_EQ(std::vector<std::string>{"good"}, NamesOf(store.GetAll()));
        // A failed Load keeps the items of the last good one.
        Write(UserPath(), "not xml at all");
        store.Load();
        EXPECT_EQ(std::vector<std::string>{"good"}, NamesOf(store.GetAll())) << "kept";
    }
}
