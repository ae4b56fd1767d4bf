/*
 * Tests WatchFoldersViewModel against an in-memory IWatchFoldersModel that reports each change to
 * its one listener with the whole list and a change counter. The view model registers itself as
 * that listener when built and registers null when destroyed; each report it gets resets the list
 * model behind the watchFoldersList property and then emits WatchFoldersListSignal. Tests read the
 * list's cells and role numbers, check how the destination text is built, remove rows inside and
 * outside the list, release the model, and send a report from a worker thread.
 */
#include "Vantorel/Applications/TolvanrixGui/ViewModels/WatchFolders/WatchFoldersItemsViewModel.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/WatchFolders/WatchFoldersViewModel.h"

#include "Pal/Guid.h"
#include "Pal/Time/DateTime.h"
#include "Vantorel/Applications/TolvanrixGui/GuiTestSupport.h"
#include "Vantorel/Applications/TolvanrixModel/DateTimeDisplay.h"
#include "Vantorel/Core/Common/Channel/ChannelType.h"

#include <QAbstractItemModel>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using Vantorel::Applications::Common::FolderWatching::FolderwatcherStateItem;
using Vantorel::Applications::TolvanrixGui::ViewModels::WatchFolders::WatchFoldersItemsViewModel;
using Vantorel::Applications::TolvanrixGui::ViewModels::WatchFolders::WatchFoldersViewModel;
using Vantorel::Applications::TolvanrixModel::WatchFolders::IWatchFoldersChanged;
using Vantorel::Applications::TolvanrixModel::WatchFolders::IWatchFoldersModel;
using Vantorel::Core::Common::Channel::ChannelType;

namespace
{
    // A list in memory that behaves as the watch folders model towards its listener: a new listener is
    // told the list at once, a removal outside the list changes and tells nothing.
    class FakeWatchFoldersModel : public IWatchFoldersModel
    {
    public:
        // Every call is recorded, null included, so a test sees both registration and detachment;
        // a new listener is given the current list at once.
        void SetWatchFoldersChanged(IWatchFoldersChanged* value) override
        {
            listener = value;
            listenerCalls.push_back(value);
            if (listener)
                listener->WatchFoldersChanged(items, changeCount);
        }
        void AddWatchFolder(const FolderwatcherStateItem& item) override
        {
            items.push_back(item);
            Changed();
        }
        void RemoveWatchFolderAt(std::int32_t index) override
        {
            // Counted before the range check, so out-of-range calls still show in removeCalls.
            ++removeCalls;
            if (index < 0 || static_cast<std::size_t>(index) >= items.size())
                return;
            items.erase(items.begin() + index);
            Changed();
        }
        void ClearWatchFolders() override
        {
            items.clear();
            Changed();
        }
        void SaveWatchFolders() override {}
        void LoadWatchFolders() override {}
        std::vector<FolderwatcherStateItem> GetWatchFolders(std::int32_t* count) override
        {
            // When asked, the caller also gets the current change counter.
            if (count)
                *count = changeCount;
            return items;
        }

        // Tells the listener as the model does after a change.
        void Changed()
        {
            // The counter rises with every change and is passed to the listener with the items.
            ++changeCount;
            if (listener)
                listener->WatchFoldersChanged(items, changeCount);
        }

        IWatchFoldersChanged* listener = nullptr;
        std::vector<IWatchFoldersChanged*> listenerCalls;
        std::vector<FolderwatcherStateItem> items;
        std::int32_t changeCount = 0;
        int removeCalls = 0;
    };

    // One fixed time for every item, so the expected added cell can be produced with the same
    // formatting function.
    const Pal::DateTime AddedTime = Pal::DateTime::FromComponents(2017, 3, 5, 14, 30, 0, 60);

    FolderwatcherStateItem MakeItem(const std::string& name, const std::string& user, const std::string& host,
                                    const std::wstring& source, const std::wstring& mountPoint,
                                    const std::wstring& relativePath, bool isRecursive,
                                    std::optional<ChannelType> channelType)
    {
        // The helper takes user before host, while the item takes host, a Guid, then user; the
        // remaining empty, null and Guid arguments are the same for every item.
        return FolderwatcherStateItem(name, host, Pal::Guid(), user, Pal::Guid(), source, L"", std::nullopt, isRecursive,
                                      mountPoint, relativePath, AddedTime, channelType);
    }

    QVariant Cell(QAbstractItemModel& list, int row, const char* roleName)
    {
        const auto roles = list.roleNames();
        const int role = roles.key(roleName, -1);
        // An unknown role name fails the test but is still queried, with role -1.
        EXPECT_NE(-1, role) << roleName;
        return list.data(list.index(row, 0), role);
    }

    QAbstractItemModel& ListOf(WatchFoldersViewModel& viewModel)
    {
        // The list is reached only through the QML property, which also checks that it is exposed
        // as an item model.
        auto* list = qobject_cast<QAbstractItemModel*>(viewModel.property("watchFoldersList").value<QObject*>());
        EXPECT_NE(nullptr, list);
        return *list;
    }

    // Counts the list model's resets and the view model's list signal.
    struct ChangeCounter
    {
        ChangeCounter(WatchFoldersViewModel& viewModel, QAbstractItemModel& list)
        {
            QObject::connect(&list, &QAbstractItemModel::modelReset, [this] { ++resets; });
            QObject::connect(&viewModel, &WatchFoldersViewModel::WatchFoldersListSignal, [this] {
                ++signalCount;
                // rowsAtSignal, when set, reads the row count at the moment the signal fires, so a
                // test can check the list was already replaced; -1 means it was not set.
                signalRows = rowsAtSignal ? rowsAtSignal() : -1;
            });
        }

        int resets = 0;
        int signalCount = 0;
        int signalRows = -1;
        std::function<int()> rowsAtSignal;
    };
}

TEST(WatchFoldersViewModelTests, RegistersWithTheModelListsItAtOnceAndDetachesWhenDestroyed)
{
    const auto model = std::make_shared<FakeWatchFoldersModel>();
    model->items.push_back(MakeItem("one", "bob", "server1", L"/in", L"Data", L"", false, std::nullopt));
    {
        // Building the view model registers it, and the model at once reports its one item.
        WatchFoldersViewModel viewModel(model, nullptr);
        ASSERT_EQ(1u, model->listenerCalls.size());
        EXPECT_EQ(static_cast<IWatchFoldersChanged*>(&viewModel), model->listenerCalls[0]);
        EXPECT_EQ(1, ListOf(viewModel).rowCount());
    }
    // Leaving the scope destroys the view model, which then registers null as the listener.
    ASSERT_EQ(2u, model->listenerCalls.size());
    EXPECT_EQ(nullptr, model->listenerCalls[1]);
}

TEST(WatchFoldersViewModelTests, RowsShowTheTableColumns)
{
    const auto model = std::make_shared<FakeWatchFoldersModel>();
    model->items = {
        MakeItem("Reports", "bob", "server1", L"/home/bob/Reports", L"Data", L"In/Box", true, ChannelType::Tcp),
        MakeItem("Empty", "eve", "host2", L"/srv/\u00E9t\u00E9", L"", L"", false, ChannelType::Udt),
        MakeItem("NoType", "al", "h", L"/x", L"/Root", L"", false, std::nullopt),
        MakeItem("Backslashes", "al", "h", L"/x", L"Data", L"a\\b", false, std::nullopt),
    };
    WatchFoldersViewModel viewModel(model, nullptr);
    QAbstractItemModel& list = ListOf(viewModel);
    ASSERT_EQ(4, list.rowCount());

    const QString added = QString::fromStdString(Vantorel::Applications::TolvanrixModel::FormatDateTimeForDisplay(AddedTime));
    EXPECT_EQ("Reports", Cell(list, 0, "name").toString());
    EXPECT_EQ("/home/bob/Reports", Cell(list, 0, "source").toString());
    // The destination is user@host followed by the mount point and relative path joined with "/":
    // bob, server1, Data and In/Box give "bob@server1/Data/In/Box".
    EXPECT_EQ("bob@server1/Data/In/Box", Cell(list, 0, "destination").toString());
    EXPECT_EQ(added, Cell(list, 0, "added").toString());
    // recursive reads as the text "true" or "false", and ChannelType::Tcp reads as "tcp".
    EXPECT_EQ("true", Cell(list, 0, "recursive").toString());
    EXPECT_EQ("tcp", Cell(list, 0, "connection").toString());

    // The wide source string keeps its non-ASCII characters in the cell.
    EXPECT_EQ(QString::fromUtf8("/srv/été"), Cell(list, 1, "source").toString());
    // With an empty mount point and relative path the destination is user@host followed by a
    // single "/".
    EXPECT_EQ("eve@host2/", Cell(list, 1, "destination").toString());
    EXPECT_EQ("false", Cell(list, 1, "recursive").toString());
    EXPECT_EQ("udp", Cell(list, 1, "connection").toString());

    // A path that already begins with "/" gets no second one; no channel type reads "udp".
    EXPECT_EQ("al@h/Root", Cell(list, 2, "destination").toString());
    EXPECT_EQ("udp", Cell(list, 2, "connection").toString());

    // Backslashes in the relative path become slashes: "a\b" under Data gives "al@h/Data/a/b".
    EXPECT_EQ("al@h/Data/a/b", Cell(list, 3, "destination").toString());
}

TEST(WatchFoldersViewModelTests, RoleNamesAreNumberedFromUserRolePlusOne)
{
    const auto model = std::make_shared<FakeWatchFoldersModel>();
    WatchFoldersViewModel viewModel(model, nullptr);
    const auto roles = ListOf(viewModel).roleNames();

    // Qt::UserRole is 256, so the six roles run from 257 to 262.
    const std::vector<std::pair<int, QByteArray>> expected = {{257, "name"},  {258, "source"},    {259, "destination"},
                                                              {260, "added"}, {261, "recursive"}, {262, "connection"}};
    for (const auto& [role, name] : expected)
        EXPECT_EQ(name, roles.value(role)) << role;
}

TEST(WatchFoldersViewModelTests, CellsOutsideTheListAndUnknownRolesAreEmpty)
{
    const auto model = std::make_shared<FakeWatchFoldersModel>();
    model->items.push_back(MakeItem("one", "bob", "server1", L"/in", L"Data", L"", false, std::nullopt));
    WatchFoldersViewModel viewModel(model, nullptr);
    QAbstractItemModel& list = ListOf(viewModel);

    // A row past the end, an invalid index, a role Qt uses for display and the role after the last
    // one all give an invalid QVariant; 257 on an existing row is the one valid case.
    EXPECT_FALSE(list.data(list.index(1, 0), 257).isValid());
    EXPECT_FALSE(list.data(QModelIndex(), 257).isValid());
    EXPECT_FALSE(list.data(list.index(0, 0), Qt::DisplayRole).isValid());
    EXPECT_FALSE(list.data(list.index(0, 0), 263).isValid());
    EXPECT_TRUE(list.data(list.index(0, 0), 257).isValid());
}

TEST(WatchFoldersViewModelTests, AnAddedTimeBeforeNineteenSeventyInUtcLeavesTheCellEmpty)
{
    const auto model = std::make_shared<FakeWatchFoldersModel>();
    // Built directly because MakeItem always uses the fixed added time.
    model->items.push_back(FolderwatcherStateItem("early", "h", Pal::Guid(), "u", Pal::Guid(), L"/in", L"", std::nullopt,
                                                  false, L"", L"", Pal::DateTime::FromComponents(1970, 1, 1, 0, 0, 0, 60),
                                                  std::nullopt));
    WatchFoldersViewModel viewModel(model, nullptr);
    QAbstractItemModel& list = ListOf(viewModel);

    EXPECT_EQ("early", Cell(list, 0, "name").toString());
    // For this time the added cell is an invalid QVariant while the rest of the row is still
    // filled.
    EXPECT_FALSE(Cell(list, 0, "added").isValid());
}

TEST(WatchFoldersViewModelTests, RemovingAnEntryResetsTheListAndSignalsWithTheNewRows)
{
    const auto model = std::make_shared<FakeWatchFoldersModel>();
    model->items = {MakeItem("a", "u", "h", L"/a", L"D", L"", false, std::nullopt),
                    MakeItem("b", "u", "h", L"/b", L"D", L"", false, std::nullopt)};
    WatchFoldersViewModel viewModel(model, nullptr);
    QAbstractItemModel& list = ListOf(viewModel);
    ChangeCounter counter(viewModel, list);
    counter.rowsAtSignal = [&list] { return list.rowCount(); };

    // Removal through the invokable, as QML calls it: one reset and one signal, and the signal
    // already sees one row, b.
    ASSERT_TRUE(QMetaObject::invokeMethod(&viewModel, "removeWatchFolder", Q_ARG(int, 0)));

    EXPECT_EQ(1, counter.resets);
    EXPECT_EQ(1, counter.signalCount);
    EXPECT_EQ(1, counter.signalRows);
    EXPECT_EQ("b", Cell(list, 0, "name").toString());
}

TEST(WatchFoldersViewModelTests, RemovingOutsideTheListChangesAndEmitsNothing)
{
    const auto model = std::make_shared<FakeWatchFoldersModel>();
    model->items = {MakeItem("a", "u", "h", L"/a", L"D", L"", false, std::nullopt)};
    WatchFoldersViewModel viewModel(model, nullptr);
    QAbstractItemModel& list = ListOf(viewModel);
    ChangeCounter counter(viewModel, list);

    // -1, one past the end and far past the end; each call reaches the model, but the model
    // reports no change, so neither the list nor the signal reacts.
    for (int index : {-1, 1, 100})
        viewModel.removeWatchFolder(index);

    EXPECT_EQ(3, model->removeCalls);
    EXPECT_EQ(0, counter.resets);
    EXPECT_EQ(0, counter.signalCount);
    EXPECT_EQ(1, list.rowCount());
}

TEST(WatchFoldersViewModelTests, AWatchFolderAddedElsewhereIsListedAtOnce)
{
    const auto model = std::make_shared<FakeWatchFoldersModel>();
    WatchFoldersViewModel viewModel(model, nullptr);
    QAbstractItemModel& list = ListOf(viewModel);
    ChangeCounter counter(viewModel, list);
    ASSERT_EQ(0, list.rowCount());

    // A change made on the model, not through the view model, still reaches the list at once.
    model->AddWatchFolder(MakeItem("new", "u", "h", L"/n", L"D", L"", true, ChannelType::Tcp));

    EXPECT_EQ(1, counter.resets);
    EXPECT_EQ(1, counter.signalCount);
    ASSERT_EQ(1, list.rowCount());
    EXPECT_EQ("new", Cell(list, 0, "name").toString());
}

TEST(WatchFoldersViewModelTests, AGoneModelLeavesAnEmptyListAndIgnoresRemovals)
{
    auto model = std::make_shared<FakeWatchFoldersModel>();
    model->items = {MakeItem("a", "u", "h", L"/a", L"D", L"", false, std::nullopt)};
    WatchFoldersViewModel viewModel(model, nullptr);
    QAbstractItemModel& list = ListOf(viewModel);
    // The view model does not keep the model alive: once the test releases it, the list is empty
    // and a removal does nothing.
    model.reset();

    EXPECT_EQ(0, list.rowCount());
    EXPECT_FALSE(list.data(list.index(0, 0), 257).isValid());
    EXPECT_NO_THROW(viewModel.removeWatchFolder(0));
}

TEST(WatchFoldersViewModelTests, ANotificationFromAWorkerResetsTheListOnTheGuiThread)
{
    const auto model = std::make_shared<FakeWatchFoldersModel>();
    WatchFoldersViewModel viewModel(model, nullptr);
    QAbstractItemModel& list = ListOf(viewModel);
    QThread* signalThread = nullptr;
    QObject::connect(&viewModel, &WatchFoldersViewModel::WatchFoldersListSignal,
                     [&signalThread] { signalThread = QThread::currentThread(); });

    std::atomic<bool> done{false};
    bool signalledBeforeReturn = false;
    // The change is reported on the worker thread, as from a model updated elsewhere.
    std::thread worker([&] {
        model->items.push_back(MakeItem("w", "u", "h", L"/w", L"D", L"", false, std::nullopt));
        model->Changed();
        // Read right after Changed returns on the worker and expected set, so the report waits
        // until the GUI thread has emitted the signal.
        signalledBeforeReturn = signalThread != nullptr;
        done = true;
    });
    // The GUI thread processes events while waiting, which lets the worker's report be handled
    // there; the signal is expected on this main thread.
    ASSERT_TRUE(GuiTests::ProcessEventsUntil([&] { return done.load(); }));
    worker.join();

    EXPECT_TRUE(signalledBeforeReturn);
    EXPECT_EQ(QThread::currentThread(), signalThread);
    EXPECT_EQ(1, list.rowCount());
}
