/*
 * Tests the watch-folder list in two layers. WatchFolderItems is an in-memory list that decides
 * when two entries describe the same watch folder and counts each real change. WatchFoldersModel
 * combines that list with a machine-wide file path and a per-user file path, saves after every
 * edit, and notifies a listener with the items and the change count. Fields builds an item from
 * fixed values, and With alters only the fields a case names. Tests read the files back through a
 * second model to check what was written.
 */
#include "Vantorel/Applications/TolvanrixModel/WatchFolders/WatchFoldersModel.h"

#include "Pal/Guid.h"
#include "Pal/Time/DateTime.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using TestSupport::TemporaryFolder;

namespace
{
    using Vantorel::Applications::Common::FolderWatching::FolderwatcherStateItem;
    using Vantorel::Applications::TolvanrixModel::WatchFolders::DescribeSameWatchFolder;
    using Vantorel::Applications::TolvanrixModel::WatchFolders::IWatchFoldersChanged;
    using Vantorel::Applications::TolvanrixModel::WatchFolders::WatchFolderItems;
    using Vantorel::Applications::TolvanrixModel::WatchFolders::WatchFoldersModel;
    using Vantorel::Core::Common::Channel::ChannelType;

    // Fixed identifiers, so that items built from Fields compare equal across separate calls.
    const Pal::Guid ServerA("11111111-1111-1111-1111-111111111111");
    const Pal::Guid ServerB("22222222-2222-2222-2222-222222222222");
    const Pal::Guid Connection("33333333-3333-3333-3333-333333333333");

    // Holds a value for every FolderwatcherStateItem constructor argument; Make passes them in the
    // constructor's order.
    struct Fields
    {
        std::string name = "Photos";
        std::string host = "server.example";
        Pal::Guid vantorelId = ServerA;
        std::string user = "alice";
        Pal::Guid connectionId = Connection;
        std::wstring source = L"/home/alice/photos";
        std::wstring completed = L"/home/alice/done";
        std::optional<std::int32_t> expiry = 7;
        bool recursive = true;
        std::wstring mountPoint = L"Share";
        std::wstring relativePath = L"in";
        Pal::DateTime added = Pal::DateTime::FromDate(2026, 1, 2, 0);
        std::optional<ChannelType> channel = ChannelType::Tcp;

        FolderwatcherStateItem Make() const
        {
            return FolderwatcherStateItem(name, host, vantorelId, user, connectionId, source, completed, expiry,
                                          recursive, mountPoint, relativePath, added, channel);
        }
    };

    // Builds the default item after applying change. For example, With([](Fields& f){ f.user =
    // "bob"; }) differs from Fields().Make() only in the user.
    FolderwatcherStateItem With(const std::function<void(Fields&)>& change)
    {
        Fields fields;
        change(fields);
        return fields.Make();
    }

    struct RecordingListener : IWatchFoldersChanged
    {
        // Keeps the list size and change count of each notification, in order, so tests can
        // compare the whole sequence.
        void WatchFoldersChanged(const std::vector<FolderwatcherStateItem>& items, std::int32_t changeCount) override
        {
            sizes.push_back(items.size());
            counts.push_back(changeCount);
        }
        std::vector<std::size_t> sizes;
        std::vector<std::int32_t> counts;
    };

    class WatchFoldersModelTests : public ::testing::Test
    {
    protected:
        // Both paths use the same file name in different folders; the tests below check which of
        // the two a save writes.
        std::wstring CommonPath() const { return (folder.Path() / "common" / "vantorel.folderwatchers").wstring(); }
        std::wstring UserPath() const { return (folder.Path() / "user" / "vantorel.folderwatchers").wstring(); }
        // Both parent folders exist before each test, so the tests vary whether the files exist,
        // not the folders.
        void SetUp() override
        {
            std::filesystem::create_directories(folder.Path() / "common");
            std::filesystem::create_directories(folder.Path() / "user");
        }

        TemporaryFolder folder;
    };
}

TEST(WatchFolderItemsTests, SameWatchFolderIgnoresNameUserServerCompletedSettingsAndTime)
{
    const auto base = Fields().Make();
    // Each change here keeps the item the same watch folder. Display name, user, server id,
    // completed folder, expiry and added time are not compared, and a doubled separator in the
    // source compares equal element by element.
    const std::vector<std::function<void(Fields&)>> irrelevant = {
        [](Fields& f) { f.name = "Other"; },
        [](Fields& f) { f.user = "bob"; },
        [](Fields& f) { f.vantorelId = ServerB; },
        [](Fields& f) { f.completed = L"/elsewhere"; },
        [](Fields& f) { f.expiry = std::nullopt; },
        [](Fields& f) { f.added = Pal::DateTime::FromDate(2025, 5, 5, 0); },
        [](Fields& f) { f.source = L"/home/alice//photos"; }, // the same path, element by element
    };
    for (std::size_t i = 0; i < irrelevant.size(); ++i)
        EXPECT_TRUE(DescribeSameWatchFolder(base, With(irrelevant[i]))) << "case " << i;

    // Each change here makes a different watch folder: host, connection id, source letter case,
    // recursion, mount point, relative path, or channel. An absent channel differs from a present
    // one.
    const std::vector<std::function<void(Fields&)>> relevant = {
        [](Fields& f) { f.host = "other.example"; },
        [](Fields& f) { f.connectionId = ServerB; },
        [](Fields& f) { f.source = L"/home/alice/Photos"; }, // letter case counts
        [](Fields& f) { f.recursive = false; },
        [](Fields& f) { f.mountPoint = L"Other"; },
        [](Fields& f) { f.relativePath = L"out"; },
        [](Fields& f) { f.channel = std::nullopt; },
        [](Fields& f) { f.channel = ChannelType::Udt; },
    };
    for (std::size_t i = 0; i < relevant.size(); ++i)
        EXPECT_FALSE(DescribeSameWatchFolder(base, With(relevant[i]))) << "case " << i;
}

TEST(WatchFolderItemsTests, OperationsCountEveryChangeOnce)
{
    // Adding the same folder under a new name replaces the entry in place but still counts, so the
    // count is 2 after two calls.
    WatchFolderItems items;
    items.AddOrReplace(Fields().Make());
    items.AddOrReplace(With([](Fields& f) { f.name = "Renamed"; }));
    ASSERT_EQ(1u, items.GetItems().size());
    EXPECT_EQ("Renamed", items.GetItems()[0].GetName());
    EXPECT_EQ(2, items.GetChangeCount());

    // Indexes outside 0 to size-1 fail without counting.
    for (std::int32_t index : {-1, 1})
        EXPECT_FALSE(items.RemoveAt(index));
    EXPECT_EQ(2, items.GetChangeCount());

    std::vector<FolderwatcherStateItem> same = items.GetItems();
    // Assigning an equal list returns false and keeps the count at 2. A different list counts once
    // however many items differ, which gives 3.
    EXPECT_FALSE(items.Assign(same));
    EXPECT_EQ(2, items.GetChangeCount());

    std::vector<FolderwatcherStateItem> other = {Fields().Make(), With([](Fields& f) { f.relativePath = L"x"; })};
    EXPECT_TRUE(items.Assign(other));
    EXPECT_EQ(2u, items.GetItems().size());
    EXPECT_EQ(3, items.GetChangeCount());

    // Removing index 0 leaves the x item and raises the count to 4.
    EXPECT_TRUE(items.RemoveAt(0));
    ASSERT_EQ(1u, items.GetItems().size());
    EXPECT_EQ(L"x", items.GetItems()[0].GetDestinationRelativePath());
    EXPECT_EQ(4, items.GetChangeCount());
}

TEST_F(WatchFoldersModelTests, AddReplacesTheSameWatchFolderAndAppendsOthersSavingEachTime)
{
    WatchFoldersModel model(CommonPath(), UserPath());
    RecordingListener listener;
    model.SetWatchFoldersChanged(&listener);
    // Registering a listener calls it at once with the current list, which is empty at count 0
    // here.
    ASSERT_EQ(std::vector<std::int32_t>{0}, listener.counts); // a new listener sees the list at once

    model.AddWatchFolder(Fields().Make());
    // The same watch folder with a new name and user replaces the first entry and keeps its
    // position.
    model.AddWatchFolder(With([](Fields& f) {
        f.name = "Renamed";
        f.user = "bob";
    }));
    // A different relative path adds a second entry. Each add counts and notifies once, giving
    // counts 1, 2 and 3.
    model.AddWatchFolder(With([](Fields& f) { f.relativePath = L"other"; }));

    std::int32_t count = -1;
    const auto& items = model.GetWatchFolders(&count);
    ASSERT_EQ(2u, items.size());
    EXPECT_EQ("Renamed", items[0].GetName());
    EXPECT_EQ("bob", items[0].GetUser());
    EXPECT_EQ(L"other", items[1].GetDestinationRelativePath());
    EXPECT_EQ(3, count);
    EXPECT_EQ((std::vector<std::int32_t>{0, 1, 2, 3}), listener.counts);

    // No machine-wide file: the per-user file holds the list.
    EXPECT_FALSE(std::filesystem::exists(CommonPath()));
    // A second model loading from the same paths reads back exactly the items held in memory.
    WatchFoldersModel reader(CommonPath(), UserPath());
    reader.LoadWatchFolders();
    EXPECT_EQ(items, reader.GetWatchFolders(nullptr));
}

TEST_F(WatchFoldersModelTests, RemoveOutsideTheListChangesNothingAndDoesNotSave)
{
    WatchFoldersModel model(CommonPath(), UserPath());
    model.AddWatchFolder(Fields().Make());
    // The file is deleted, so if it reappears, a later remove must have saved.
    std::filesystem::remove(UserPath());
    RecordingListener listener;
    model.SetWatchFoldersChanged(&listener);

    // Index -1 and index 1 are outside a one-item list: no count, no notification and no save.
    model.RemoveWatchFolderAt(-1);
    model.RemoveWatchFolderAt(1);

    std::int32_t count = -1;
    EXPECT_EQ(1u, model.GetWatchFolders(&count).size());
    EXPECT_EQ(1, count);
    EXPECT_EQ(1u, listener.counts.size()); // only the registration
    EXPECT_FALSE(std::filesystem::exists(UserPath()));

    // A valid remove counts, notifies and writes the file again.
    model.RemoveWatchFolderAt(0);
    EXPECT_TRUE(model.GetWatchFolders(&count).empty());
    EXPECT_EQ(2, count);
    EXPECT_EQ(2u, listener.counts.size());
    EXPECT_TRUE(std::filesystem::exists(UserPath()));
}

TEST_F(WatchFoldersModelTests, LoadRaisesTheCountByTwoWithEntriesAndByOneWithout)
{
    {
        // The scope ends the writer before the reader opens the same files; its three different
        // folders are saved to the user file.
        WatchFoldersModel writer(CommonPath(), UserPath());
        writer.AddWatchFolder(Fields().Make());
        writer.AddWatchFolder(With([](Fields& f) { f.source = L"/b"; }));
        writer.AddWatchFolder(With([](Fields& f) {
            f.source = L"/c";
            f.vantorelId = ServerB;
        }));
    }

    WatchFoldersModel model(CommonPath(), UserPath());
    RecordingListener listener;
    model.SetWatchFoldersChanged(&listener);
    // Loading three entries raises the count from 0 to 2 but notifies once, after the empty list
    // sent at registration.
    model.LoadWatchFolders();
    std::int32_t count = -1;
    EXPECT_EQ(3u, model.GetWatchFolders(&count).size());
    EXPECT_EQ(2, count);
    EXPECT_EQ((std::vector<std::size_t>{0, 3}), listener.sizes);

    // With no user file at that path, the load still counts once and leaves the list empty.
    WatchFoldersModel empty(CommonPath(), (folder.Path() / "user" / "missing").wstring());
    empty.LoadWatchFolders();
    EXPECT_TRUE(empty.GetWatchFolders(&count).empty());
    EXPECT_EQ(1, count);
}

TEST_F(WatchFoldersModelTests, SaveWritesTheMachineWideFileWhenItExists)
{
    {
        WatchFoldersModel seed(CommonPath(), UserPath());
        seed.AddWatchFolder(Fields().Make());
    }
    // Moving the saved file makes the machine-wide file exist and removes the user file.
    std::filesystem::rename(UserPath(), CommonPath());

    WatchFoldersModel model(CommonPath(), UserPath());
    model.LoadWatchFolders();
    ASSERT_EQ(1u, model.GetWatchFolders(nullptr).size());
    // The add saves into the machine-wide file and creates no user file; a new reader finds both
    // entries there.
    model.AddWatchFolder(With([](Fields& f) { f.source = L"/second"; }));
    EXPECT_FALSE(std::filesystem::exists(UserPath()));

    WatchFoldersModel reader(CommonPath(), UserPath());
    reader.LoadWatchFolders();
    EXPECT_EQ(2u, reader.GetWatchFolders(nullptr).size());
}

TEST_F(WatchFoldersModelTests, SaveReplacesWhatIsOnDiskAndClearingAnEmptyListStillCounts)
{
    {
        WatchFoldersModel other(CommonPath(), UserPath());
        other.AddWatchFolder(Fields().Make());
    }
    WatchFoldersModel model(CommonPath(), UserPath());
    RecordingListener listener;
    model.SetWatchFoldersChanged(&listener);
    // This model never loaded, so its list was already empty. Clearing still counts and notifies,
    // and its save overwrites the file another model wrote, so a reader finds nothing.
    model.ClearWatchFolders();

    std::int32_t count = -1;
    EXPECT_TRUE(model.GetWatchFolders(&count).empty());
    EXPECT_EQ(1, count);
    EXPECT_EQ((std::vector<std::int32_t>{0, 1}), listener.counts);

    WatchFoldersModel reader(CommonPath(), UserPath());
    reader.LoadWatchFolders();
    EXPECT_TRUE(reader.GetWatchFolders(nullptr).empty());

    // After the listener is detached, edits no longer reach it.
    model.SetWatchFoldersChanged(nullptr);
    model.AddWatchFolder(Fields().Make());
    EXPECT_EQ(2u, listener.counts.size());
}

TEST_F(WatchFoldersModelTests, AChangeThatCannotBeSavedIsTakenBackAndFails)
{
    // The supervisor runs what the file holds: a change kept only in memory would show but never run.
    WatchFoldersModel model(CommonPath(), UserPath());
    model.AddWatchFolder(Fields().Make());
    std::filesystem::remove(UserPath());
    // A directory where the user file was makes every save fail.
    std::filesystem::create_directories(UserPath()); // nothing can be written in its place
    RecordingListener listener;
    model.SetWatchFoldersChanged(&listener);
    const std::vector<FolderwatcherStateItem> before = model.GetWatchFolders(nullptr);

    // Each edit throws and the list returns to its state before the call; the listener gets
    // nothing beyond the registration.
    EXPECT_ANY_THROW(model.AddWatchFolder(With([](Fields& f) { f.source = L"/second"; })));
    EXPECT_EQ(before, model.GetWatchFolders(nullptr));
    EXPECT_ANY_THROW(model.RemoveWatchFolderAt(0));
    EXPECT_EQ(before, model.GetWatchFolders(nullptr));
    EXPECT_ANY_THROW(model.ClearWatchFolders());
    EXPECT_EQ(before, model.GetWatchFolders(nullptr));
    EXPECT_ANY_THROW(model.SaveWatchFolders());
    EXPECT_EQ(std::vector<std::size_t>{1}, listener.sizes); // only the registration
}

TEST_F(WatchFoldersModelTests, ThePerUserListIsReadableByItsOwnerOnly)
{
    // It holds connection identifiers.
    using std::filesystem::perms;
    // Masks with perms::all so that only the permission bits are compared, without the special
    // bits.
    const auto permissions = [&] { return std::filesystem::status(UserPath()).permissions() & perms::all; };
    WatchFoldersModel model(CommonPath(), UserPath());
    model.AddWatchFolder(Fields().Make());
    // A newly written per-user file allows only the owner to read and write.
    EXPECT_EQ(perms::owner_read | perms::owner_write, permissions());

    // A list that an older version left readable by others is tightened at the next save.
    std::filesystem::permissions(UserPath(),
                                 perms::owner_read | perms::owner_write | perms::group_read | perms::others_read);
    model.AddWatchFolder(With([](Fields& f) { f.source = L"/second"; }));
    EXPECT_EQ(perms::owner_read | perms::owner_write, permissions());
}
