/*
 * Tests that ActivityViewModel turns ActivityModel updates into a table of sessions sorted by
 * connection time. Changes must arrive as row inserts, removes and data changes, never as a reset,
 * and an update whose counter is already held is ignored. Further tests check the per-role texts
 * and progress values, and that updates are delivered on the thread running the test. Helpers
 * build sessions and transfers with fixed values, read cells by role name and log the table's
 * signals. Each fixture test feeds whole answer lists through the model, then compares rows,
 * logged changes and the view model's own signals.
 */
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Activity/ActivityViewModel.h"

#include "Vantorel/Applications/TolvanrixGui/GuiTestSupport.h"
#include "Vantorel/Applications/TolvanrixGui/SignalRecorder.h"
#include "Vantorel/Applications/TolvanrixModel/Activity/ActivityModel.h"
#include "Vantorel/Applications/TolvanrixModel/DateTimeDisplay.h"
#include "Vantorel/Core/Types/Transfer/TransferStatus.h"

#include <QAbstractItemModel>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

using namespace Vantorel::Applications::TolvanrixGui::ViewModels::Activity;
using Vantorel::Applications::TolvanrixModel::Activity::ActivityItem;
using Vantorel::Applications::TolvanrixModel::Activity::ActivityModel;
using Vantorel::Applications::TolvanrixModel::Activity::IActivityChanged;
using Vantorel::Core::Common::Channel::OverallStatus;
using Vantorel::Core::Types::Identifiers::ServerApplicationID;
using Vantorel::Core::Types::Identifiers::SessionID;
using Vantorel::Core::Types::Transfer::DataTransferDirection;
using Vantorel::Core::Types::Transfer::TransferPhase;
using Vantorel::Core::Types::Transfer::TransferStatus;

namespace
{
    // Connection times are whole minutes after 09:00 (UTC+1); sessions are told apart by user name.
    Pal::DateTime At(int minute, int second = 0)
    {
        // The last argument is the offset in minutes, 60 for UTC+1. Only minute and second vary,
        // so two calls of At(5, 7) compare equal and At(1) sorts before At(10).
        return Pal::DateTime::FromComponents(2021, 3, 4, 9, minute, second, 60);
    }

    // Every transfer has the same name, labels, start At(30) and 1250.7 bytes per second download
    // speed, so tests vary only the phase and the byte counts.
    std::unique_ptr<TransferStatus> Transfer(TransferPhase phase, std::int64_t transferred, std::int64_t total)
    {
        auto transfer = std::make_unique<TransferStatus>();
        transfer->transferName = "nightly";
        transfer->sourceLabel = L"C:/data";
        transfer->destinationLabel = L"Backup:/data";
        transfer->transferStartDateTime = At(30);
        transfer->transferState = phase;
        transfer->receiveBandwidthInBytesPerSecond = 1250.7;
        transfer->dataTransferDirection = DataTransferDirection::Download;
        transfer->bytesTransferred = transferred;
        transfer->totalBytes = total;
        return transfer;
    }

    // IDs are default-constructed and both addresses are fixed, so two sessions of the same second
    // differ only by user name.
    ActivityItem Session(const std::string& user, const Pal::DateTime& connected,
                         std::unique_ptr<TransferStatus> transfer = nullptr)
    {
        return ActivityItem(OverallStatus(SessionID(), connected, user, ServerApplicationID(), "10.0.0.1:30303",
                                          "10.0.0.2:50000", {}, std::nullopt, std::move(transfer), {}));
    }

    QVariant Cell(QAbstractItemModel* list, int row, const char* role)
    {
        // Roles are looked up by their name. A row past the end gives an invalid index, for which
        // the tests expect an invalid QVariant.
        return list->data(list->index(row, 0), list->roleNames().key(role, -1));
    }

    QStringList Users(QAbstractItemModel* list)
    {
        QStringList users;
        for (int row = 0; row < list->rowCount(); ++row)
            users << Cell(list, row, "user").toString();
        return users;
    }

    // What the table sees of one update.
    struct Changes
    {
        QStringList events;
        // Logs only the first row of inserts and removes and the row span of data changes, e.g.
        // "change 1-1" when row 1 alone is refreshed. Tests compare the whole list, so any extra
        // signal fails them.
        void Attach(QAbstractItemModel* list)
        {
            QObject::connect(list, &QAbstractItemModel::rowsInserted,
                             [this](const QModelIndex&, int first, int) { events << QString("insert %1").arg(first); });
            QObject::connect(list, &QAbstractItemModel::rowsRemoved,
                             [this](const QModelIndex&, int first, int) { events << QString("remove %1").arg(first); });
            QObject::connect(list, &QAbstractItemModel::dataChanged, [this](const QModelIndex& a, const QModelIndex& b) {
                events << QString("change %1-%2").arg(a.row()).arg(b.row());
            });
            QObject::connect(list, &QAbstractItemModel::modelReset, [this] { events << "reset"; });
        }
    };

    class ActivityViewModelTest : public testing::Test
    {
    protected:
        // Attach runs after all members are built. model_ is declared before viewModel_, so the
        // view model is constructed from an existing model.
        ActivityViewModelTest() { changes_.Attach(List()); }

        QAbstractItemModel* List() { return qobject_cast<QAbstractItemModel*>(viewModel_.GetActivityList()); }

        void Show(std::vector<ActivityItem> items)
        {
            // Goes through the model rather than the view model, so each test exercises the
            // listener path from ActivityModel.
            model_->SetActivityItems(items);
        }

        std::shared_ptr<ActivityModel> model_ = std::make_shared<ActivityModel>();
        ActivityViewModel viewModel_{model_};
        Changes changes_;
    };

    TEST_F(ActivityViewModelTest, RowsAreSortedByConnectionTime)
    {
        // The answer is deliberately out of order.
        Show({Session("carol", At(20)), Session("alice", At(1)), Session("bob", At(10))});
        EXPECT_EQ(Users(List()), QStringList({"alice", "bob", "carol"}));
    }

    TEST_F(ActivityViewModelTest, ALaterSessionIsAppendedWithOneInsertAndOneListSignal)
    {
        Show({Session("alice", At(1)), Session("bob", At(10))});
        // Clearing the log and creating the recorder only now confines both to the next update.
        changes_.events.clear();
        GuiTests::SignalRecorder recorder(&viewModel_);

        Show({Session("alice", At(1)), Session("bob", At(10)), Session("carol", At(20))});

        // Carol at minute 20 sorts last, so she lands at row 2 of three.
        EXPECT_EQ(changes_.events, QStringList({"insert 2"}));
        EXPECT_EQ(recorder.Emitted(), QStringList({"ActivityListSignal"}));
        EXPECT_EQ(Users(List()), QStringList({"alice", "bob", "carol"}));
    }

    TEST_F(ActivityViewModelTest, ProgressOfOneSessionChangesOnlyItsRow)
    {
        Show({Session("alice", At(1)), Session("bob", At(10), Transfer(TransferPhase::Transferring, 1, 10))});
        changes_.events.clear();
        GuiTests::SignalRecorder recorder(&viewModel_);

        Show({Session("alice", At(1)), Session("bob", At(10), Transfer(TransferPhase::Transferring, 5, 10))});

        // Only bob's transfer changed, so only row 1 is refreshed and no list signal is raised.
        // Five of 10 bytes gives 50 percent.
        EXPECT_EQ(changes_.events, QStringList({"change 1-1"}));
        EXPECT_TRUE(recorder.Emitted().isEmpty());
        EXPECT_EQ(Cell(List(), 1, "progress").toInt(), 50);
    }

    TEST_F(ActivityViewModelTest, ALeavingSessionIsRemovedWhereItStood)
    {
        Show({Session("alice", At(1)), Session("bob", At(10)), Session("carol", At(20))});
        changes_.events.clear();
        GuiTests::SignalRecorder recorder(&viewModel_);

        // The answer's order does not matter; bob, who stood at row 1, is the one removed.
        Show({Session("carol", At(20)), Session("alice", At(1))});

        EXPECT_EQ(changes_.events, QStringList({"remove 1"}));
        EXPECT_EQ(recorder.Count("ActivityListSignal"), 1);
        EXPECT_EQ(Users(List()), QStringList({"alice", "carol"}));
    }

    TEST_F(ActivityViewModelTest, SessionsOfTheSameSecondBothShowAndTheRightOneStays)
    {
        Show({Session("alice", At(5, 7)), Session("bob", At(5, 7)), Session("carol", At(20))});
        EXPECT_EQ(Users(List()), QStringList({"alice", "bob", "carol"}));

        // Alice leaves: one row of that second goes, and the remaining row ends up as bob.
        Show({Session("bob", At(5, 7)), Session("carol", At(20))});
        // Both rows share a key second, so this checks that the surviving row shows bob rather
        // than alice's leftover, and that no reset was used.
        EXPECT_EQ(Users(List()), QStringList({"bob", "carol"}));
        EXPECT_FALSE(changes_.events.contains("reset"));
    }

    TEST_F(ActivityViewModelTest, SeveralArrivalsAndDeparturesEndKeyForKeyLikeTheServer)
    {
        const std::vector<std::vector<ActivityItem>> answers{
            {Session("a", At(3)), Session("b", At(3)), Session("c", At(9))},
            {Session("d", At(1)), Session("c", At(9)), Session("e", At(12)), Session("f", At(3))},
            {},
            {Session("g", At(7)), Session("h", At(7)), Session("i", At(7)), Session("j", At(2))},
            {Session("i", At(7)), Session("k", At(8))},
        };
        // Ties keep the answer's order (a before b; g, h, i). In the second answer, d at 1 and f
        // at 3 come before c at 9 and e at 12, and the empty answer empties the table.
        const std::vector<QStringList> expected{
            {"a", "b", "c"}, {"d", "f", "c", "e"}, {}, {"j", "g", "h", "i"}, {"i", "k"}};
        for (std::size_t i = 0; i < answers.size(); ++i)
        {
            Show(answers[i]);
            EXPECT_EQ(Users(List()), expected[i]) << "answer " << i;
        }
        EXPECT_FALSE(changes_.events.contains("reset"));
    }

    TEST_F(ActivityViewModelTest, AnUpdateWithTheCounterAlreadyHeldChangesNothing)
    {
        // The second argument is the update counter. The next call carries the same value 4 and is
        // dropped, so bob never replaces alice.
        viewModel_.ActivityChanged({Session("alice", At(1))}, 4);
        changes_.events.clear();
        viewModel_.ActivityChanged({Session("bob", At(2))}, 4);
        EXPECT_TRUE(changes_.events.isEmpty());
        EXPECT_EQ(Users(List()), QStringList({"alice"}));
    }

    TEST_F(ActivityViewModelTest, ASessionWithoutTransferShowsOnlyItsUserAndConnection)
    {
        Show({Session("alice", At(1))});
        EXPECT_EQ(Cell(List(), 0, "user").toString(), "alice");
        EXPECT_EQ(Cell(List(), 0, "connected").toString().toStdString(),
                  Vantorel::Applications::TolvanrixModel::FormatDateTimeForDisplay(At(1)));
        EXPECT_EQ(Cell(List(), 0, "source").toString(), "");
        EXPECT_EQ(Cell(List(), 0, "destination").toString(), "");
        EXPECT_EQ(Cell(List(), 0, "jobName").toString(), "");
        // Roles that exist only with a transfer give no value at all, whereas the text roles above
        // give empty strings.
        for (const char* role : {"direction", "started", "status", "speed", "transferred"})
            EXPECT_FALSE(Cell(List(), 0, role).isValid()) << role;
        EXPECT_EQ(Cell(List(), 0, "progress").toInt(), 0);
        EXPECT_FALSE(Cell(List(), 1, "user").isValid());
    }

    TEST_F(ActivityViewModelTest, ATransferShowsItsTexts)
    {
        // 3221225472 is 3×1024³ of 6×1024³ bytes, so the texts use 1024-based units: 3.0 GB and 50
        // percent. For speed, 1250.7/1024 ≈ 1.22 gives 1.2 KB/sec, where dividing by 1000 would
        // round to 1.3.
        Show({Session("alice", At(1), Transfer(TransferPhase::Transferring, 3221225472, 6442450944))});
        EXPECT_EQ(Cell(List(), 0, "source").toString(), "C:/data");
        EXPECT_EQ(Cell(List(), 0, "destination").toString(), "Backup:/data");
        EXPECT_EQ(Cell(List(), 0, "jobName").toString(), "nightly");
        EXPECT_EQ(Cell(List(), 0, "direction").toString(), "Download");
        EXPECT_EQ(Cell(List(), 0, "status").toString(), "Transferring");
        EXPECT_EQ(Cell(List(), 0, "speed").toString(), "1.2 KB/sec");
        EXPECT_EQ(Cell(List(), 0, "transferred").toString(), "3.0 GB");
        EXPECT_EQ(Cell(List(), 0, "started").toString().toStdString(),
                  Vantorel::Applications::TolvanrixModel::FormatDateTimeForDisplay(At(30)));
        EXPECT_EQ(Cell(List(), 0, "progress").toInt(), 50);
    }

    TEST_F(ActivityViewModelTest, ProgressFollowsThePhase)
    {
        // Completed shows 100 whatever the counts, while Preparing and aborted show 0.
        // Transferring 1 of 3 gives 33, and a zero total gives 0 instead of dividing. The unlisted
        // phase value 9 falls back to the byte ratio, 5 of 10 giving 50.
        const struct
        {
            TransferPhase phase;
            std::int64_t transferred;
            std::int64_t total;
            int progress;
        } cases[] = {
            {TransferPhase::Preparing, 5, 10, 0},         {TransferPhase::Transferring, 1, 3, 33},
            {TransferPhase::Finalizing, 10, 10, 100},     {TransferPhase::Completed, 0, 0, 100},
            {TransferPhase::Completed, 2, 10, 100},       {TransferPhase::AbortedOrCancelled, 5, 10, 0},
            {TransferPhase::Transferring, 0, 0, 0},       {static_cast<TransferPhase>(9), 5, 10, 50},
        };
        // Each case gets a higher counter, starting at 101, so no update is ignored as already
        // held.
        int counter = 100;
        for (const auto& c : cases)
        {
            viewModel_.ActivityChanged({Session("alice", At(1), Transfer(c.phase, c.transferred, c.total))}, ++counter);
            EXPECT_EQ(Cell(List(), 0, "progress").toInt(), c.progress)
                << static_cast<int>(c.phase) << " " << c.transferred << "/" << c.total;
        }
    }

    TEST_F(ActivityViewModelTest, APollOnTheWorkerIsShownBeforeTheWorkerContinues)
    {
        std::atomic<bool> done{false};
        int rowsSeenByWorker = -1;
        QThread* shownOn = nullptr;
        // Connected without a context object, so the lambda runs on whatever thread emits the
        // signal.
        QObject::connect(&viewModel_, &ActivityViewModel::ActivityListSignal,
                         [&] { shownOn = QThread::currentThread(); });
        std::thread worker([&] {
            model_->SetActivityItems({Session("alice", At(1))});
            // Read right after SetActivityItems returns: shownOn is already set only if the worker
            // waited until the view model had shown the update.
            rowsSeenByWorker = shownOn ? 1 : 0;
            done = true;
        });
        // The test thread must pump events while the worker runs; the assertion fails if done
        // never becomes true.
        ASSERT_TRUE(GuiTests::ProcessEventsUntil([&] { return done.load(); }));
        worker.join();
        EXPECT_EQ(rowsSeenByWorker, 1);
        // The list signal must come from the test thread, not the worker.
        EXPECT_EQ(shownOn, QThread::currentThread());
    }

    TEST(ActivityViewModelLifetime, TheListenerIsDetachedOnDestruction)
    {
        auto model = std::make_shared<ActivityModel>();
        {
            ActivityViewModel viewModel(model);
            // Called on the same thread, the update has reached the view model before rowCount is
            // read.
            model->AddActivityItem(Session("alice", At(1)));
            EXPECT_EQ(qobject_cast<QAbstractItemModel*>(viewModel.GetActivityList())->rowCount(), 1);
        }
        // Nobody listens any more: a change reaches no destroyed view model.
        model->AddActivityItem(Session("bob", At(2)));
        // Building another view model after bob was added, then dropping the test's own reference
        // to the model, must run without reaching the destroyed view model.
        ActivityViewModel later(model);
        model.reset();
    }
}
