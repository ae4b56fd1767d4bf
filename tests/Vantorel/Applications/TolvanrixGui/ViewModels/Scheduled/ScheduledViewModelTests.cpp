/*
 * Tests for ScheduledViewModel and the item model it exposes as the scheduledList property. They
 * check registration and detach with the model, the numbering and content of the roles, and how
 * notifications are filtered by change count. They also check clearing and delivery of a
 * notification made on a worker thread. ListOf fetches the list through the Qt property system,
 * Cell reads one cell by role name, and ChangeCounter counts list resets and list signals. Changes
 * are driven either through model calls or by calling IScheduledChanged directly with a chosen
 * count.
 */
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Scheduled/ScheduledItemViewModel.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Scheduled/ScheduledViewModel.h"

#include "Pal/Time/DateTime.h"
#include "Vantorel/Applications/TolvanrixGui/GuiTestSupport.h"
#include "Vantorel/Applications/TolvanrixModel/DateTimeDisplay.h"
#include "Vantorel/Applications/TolvanrixModel/Scheduled/ScheduledItem.h"
#include "Vantorel/Applications/TolvanrixModel/Scheduled/ScheduledModel.h"

#include <QAbstractItemModel>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using Vantorel::Applications::Scheduled::ScheduledItem;
using Vantorel::Applications::Scheduled::ScheduledItems;
using Vantorel::Applications::TolvanrixGui::ViewModels::Scheduled::ScheduledItemViewModel;
using Vantorel::Applications::TolvanrixGui::ViewModels::Scheduled::ScheduledViewModel;
using Vantorel::Applications::TolvanrixModel::Scheduled::IScheduledChanged;
using Vantorel::Applications::TolvanrixModel::Scheduled::ScheduledModel;
using Vantorel::Applications::TolvanrixModel::FormatDateTimeForDisplay;

namespace
{
    // Wraps the real model so that each listener registration, including the null detach, can be
    // checked in order.
    class RecordingScheduledModel : public ScheduledModel
    {
    public:
        void SetScheduledChanged(IScheduledChanged* listener) override
        {
            listenerCalls.push_back(listener);
            ScheduledModel::SetScheduledChanged(listener);
        }

        std::vector<IScheduledChanged*> listenerCalls;
    };

    QAbstractItemModel& ListOf(ScheduledViewModel& viewModel)
    {
        // Reads the property as a QObject pointer and casts it, so the test goes through the same
        // property path a QML view would use.
        auto* list = qobject_cast<QAbstractItemModel*>(viewModel.property("scheduledList").value<QObject*>());
        EXPECT_NE(nullptr, list);
        return *list;
    }

    QVariant Cell(QAbstractItemModel& list, int row, const char* roleName)
    {
        // The lookup defaults to -1, so an unknown role name fails the expectation and the name
        // appears in the message.
        const int role = list.roleNames().key(roleName, -1);
        EXPECT_NE(-1, role) << roleName;
        return list.data(list.index(row, 0), role);
    }

    struct ChangeCounter
    {
        ChangeCounter(ScheduledViewModel& viewModel, QAbstractItemModel& list)
        {
            // Counting both the list reset and the view model's signal lets each test check that
            // an applied change produces one of each.
            QObject::connect(&list, &QAbstractItemModel::modelReset, [this] { ++resets; });
            QObject::connect(&viewModel, &ScheduledViewModel::ScheduledListSignal, [this] { ++signalCount; });
        }

        int resets = 0;
        int signalCount = 0;
    };

    // Two distinct fixed times, so the scheduled and added cells can be told apart. The
    // expectations format them through FormatDateTimeForDisplay and do not depend on literal text.
    const Pal::DateTime ScheduledTime = Pal::DateTime::FromComponents(2020, 6, 1, 8, 15, 0, 120);
    const Pal::DateTime AddedTime = Pal::DateTime::FromComponents(2020, 5, 30, 23, 59, 0, -300);
}

TEST(ScheduledViewModelTests, RegistersWithoutNotificationStartsEmptyAndDetachesWhenDestroyed)
{
    const auto model = std::make_shared<RecordingScheduledModel>();
    // The record exists before the view model is built. The row count of 0 below shows that
    // construction registers but does not pull the current list.
    model->AddScheduledItem(ScheduledItem());
    {
        ScheduledViewModel viewModel(model, nullptr);
        ASSERT_EQ(1u, model->listenerCalls.size());
        EXPECT_EQ(static_cast<IScheduledChanged*>(&viewModel), model->listenerCalls[0]);
        EXPECT_EQ(0, ListOf(viewModel).rowCount());
    }
    ASSERT_EQ(2u, model->listenerCalls.size());
    EXPECT_EQ(nullptr, model->listenerCalls[1]);
}

TEST(ScheduledViewModelTests, RowsShowTheRecordsWithRolesFromUserRolePlusOne)
{
    const auto model = std::make_shared<ScheduledModel>();
    ScheduledViewModel viewModel(model, nullptr);
    model->AddScheduledItem(ScheduledItem(-3, "Nightly", ScheduledTime, "/src", "server:/dst", AddedTime));
    QAbstractItemModel& list = ListOf(viewModel);
    ASSERT_EQ(1, list.rowCount());

    const auto roles = list.roleNames();
    // Roles start at Qt::UserRole + 1, which is 256 + 1 = 257, and run in column order up to 262.
    const std::vector<std::pair<int, QByteArray>> expected = {{257, "status"}, {258, "jobName"},     {259, "scheduled"},
                                                              {260, "source"}, {261, "destination"}, {262, "added"}};
    for (const auto& [role, name] : expected)
        EXPECT_EQ(name, roles.value(role)) << role;

    // The integer status -3 is shown as the string "-3".
    EXPECT_EQ("-3", Cell(list, 0, "status").toString());
    EXPECT_EQ("Nightly", Cell(list, 0, "jobName").toString());
    EXPECT_EQ(QString::fromStdString(FormatDateTimeForDisplay(ScheduledTime)), Cell(list, 0, "scheduled").toString());
    EXPECT_EQ("/src", Cell(list, 0, "source").toString());
    EXPECT_EQ("server:/dst", Cell(list, 0, "destination").toString());
    EXPECT_EQ(QString::fromStdString(FormatDateTimeForDisplay(AddedTime)), Cell(list, 0, "added").toString());

    // A row past the end, role 263 past the last role, and the plain DisplayRole all give an
    // invalid QVariant.
    EXPECT_FALSE(list.data(list.index(1, 0), 257).isValid());
    EXPECT_FALSE(list.data(list.index(0, 0), 263).isValid());
    EXPECT_FALSE(list.data(list.index(0, 0), Qt::DisplayRole).isValid());
}

TEST(ScheduledViewModelTests, AListWithTheChangeCountAlreadyHeldResetsNothing)
{
    const auto model = std::make_shared<ScheduledModel>();
    ScheduledViewModel viewModel(model, nullptr);
    QAbstractItemModel& list = ListOf(viewModel);
    ChangeCounter counter(viewModel, list);
    IScheduledChanged& listener = viewModel;

    ScheduledItems items;
    items.items = {ScheduledItem(1, "a", ScheduledTime, "s", "d", AddedTime)};
    items.changeCount = 7;
    // The first notification, with count 7, is applied: one reset, one signal and one row.
    listener.ScheduledChanged(items, 7);
    EXPECT_EQ(1, counter.resets);
    EXPECT_EQ(1, counter.signalCount);
    EXPECT_EQ(1, list.rowCount());

    // The same count again, even with other records, is taken as already applied.
    items.items.push_back(ScheduledItem());
    listener.ScheduledChanged(items, 7);
    EXPECT_EQ(1, counter.resets);
    EXPECT_EQ(1, counter.signalCount);
    // The extra record is not shown, so the list still holds the single record from the first
    // notification.
    EXPECT_EQ(1, list.rowCount());

    // Count 8 differs from the held 7, so the list is replaced and shows both records.
    listener.ScheduledChanged(items, 8);
    EXPECT_EQ(2, counter.resets);
    EXPECT_EQ(2, counter.signalCount);
    EXPECT_EQ(2, list.rowCount());
}

TEST(ScheduledViewModelTests, TheFirstListIsTakenWhateverItsCount)
{
    const auto model = std::make_shared<ScheduledModel>();
    ScheduledViewModel viewModel(model, nullptr);
    QAbstractItemModel& list = ListOf(viewModel);
    ChangeCounter counter(viewModel, list);

    // An empty list with count 0 still counts as a change: nothing was held before.
    static_cast<IScheduledChanged&>(viewModel).ScheduledChanged(ScheduledItems{}, 0);
    EXPECT_EQ(1, counter.resets);
    EXPECT_EQ(1, counter.signalCount);
}

TEST(ScheduledViewModelTests, ClearingTheModelEmptiesTheList)
{
    const auto model = std::make_shared<ScheduledModel>();
    ScheduledViewModel viewModel(model, nullptr);
    QAbstractItemModel& list = ListOf(viewModel);
    model->AddScheduledItem(ScheduledItem());
    model->AddScheduledItem(ScheduledItem());
    ASSERT_EQ(2, list.rowCount());
    // The counter is attached after the adds, so only the two clears are counted.
    ChangeCounter counter(viewModel, list);

    model->ClearScheduled();
    model->ClearScheduled();

    // The second clear, on an already empty model, is still applied, so each clear must bring a
    // new change count.
    EXPECT_EQ(0, list.rowCount());
    EXPECT_EQ(2, counter.resets);
    EXPECT_EQ(2, counter.signalCount);
}

TEST(ScheduledViewModelTests, ANotificationFromAWorkerIsTakenOnTheGuiThreadBeforeTheWorkerGoesOn)
{
    const auto model = std::make_shared<ScheduledModel>();
    ScheduledViewModel viewModel(model, nullptr);
    QAbstractItemModel& list = ListOf(viewModel);
    QThread* signalThread = nullptr;
    QObject::connect(&viewModel, &ScheduledViewModel::ScheduledListSignal,
                     [&signalThread] { signalThread = QThread::currentThread(); });

    std::atomic<bool> done{false};
    int rowsSeenByWorker = -1;
    // AddScheduledItem notifies from the worker. The row count the worker reads straight after the
    // call shows whether it waited for the GUI thread to apply the change.
    std::thread worker([&] {
        model->AddScheduledItem(ScheduledItem(2, "w", ScheduledTime, "s", "d", AddedTime));
        rowsSeenByWorker = list.rowCount();
        done = true;
    });
    // The GUI thread has to pump events here; a worker waiting on it would otherwise never return.
    ASSERT_TRUE(GuiTests::ProcessEventsUntil([&] { return done.load(); }));
    worker.join();

    EXPECT_EQ(1, rowsSeenByWorker);
    // The signal is emitted on the test's own thread, the GUI thread, and not on the worker.
    EXPECT_EQ(QThread::currentThread(), signalThread);
}
