/*
 * Tests HistoryViewModel against a real HistoryModel. Entries added to the model reach the view
 * model through IHistoryChanged and are split into a successful list and a failed list. Rows are
 * read through role names with Cell, which makes the checks independent of role numbers. Clears
 * are forwarded to the model, failures are logged without signals, and a missing model makes them
 * do nothing. One test adds an entry from a worker thread to check delivery on the GUI thread.
 */
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Session/History/HistoryViewModel.h"

#include "Vantorel/Applications/TolvanrixGui/GuiTestSupport.h"
#include "Vantorel/Applications/TolvanrixGui/SignalRecorder.h"
#include "Vantorel/Applications/TolvanrixModel/DateTimeDisplay.h"
#include "Vantorel/Applications/TolvanrixModel/Session/History/HistoryModel.h"

#include <QAbstractItemModel>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>

using namespace Vantorel::Applications::TolvanrixGui::ViewModels::Session::History;
using Vantorel::Applications::TolvanrixModel::FormatDateTimeForDisplay;
using Vantorel::Applications::TolvanrixModel::Session::History::HistoryItem;
using Vantorel::Applications::TolvanrixModel::Session::History::HistoryModel;
using Vantorel::Applications::TolvanrixModel::Session::History::IHistoryChanged;
using Vantorel::Applications::TolvanrixModel::Session::History::IHistoryModel;
namespace HistoryStatus = Vantorel::Applications::TolvanrixModel::Session::History::HistoryStatus;

namespace
{
    // 1610612736 bytes is 1.5 × 1024³, shown as "1.5 GB". 12897484.9 bytes per second is about
    // 12.3 × 1024², shown as "12.3 MB". A start of 23:59 plus 120 seconds gives the next-day
    // finish checked later.
    HistoryItem Entry(const std::string& name, std::int32_t status)
    {
        HistoryItem item;
        item.jobName = name;
        item.status = status;
        item.source = "C:/" + name;
        item.destination = "Server:/" + name;
        item.totalBytes = 1610612736;
        item.started = Pal::DateTime::FromComponents(2021, 6, 1, 23, 59, 0, 0);
        item.elapsedSeconds = 120;
        item.averageSpeed = 12897484.9;
        return item;
    }

    // Looks up the role number by its name, so tests name roles as QML would.
    QVariant Cell(QObject* listObject, int row, const char* role)
    {
        auto* list = qobject_cast<QAbstractItemModel*>(listObject);
        return list->data(list->index(row, 0), list->roleNames().key(role, -1));
    }

    int Rows(QObject* listObject)
    {
        return qobject_cast<QAbstractItemModel*>(listObject)->rowCount();
    }

    class HistoryViewModelTest : public testing::Test
    {
    protected:
        // model_ is declared first, so it exists when viewModel_ is constructed with it.
        std::shared_ptr<HistoryModel> model_ = std::make_shared<HistoryModel>();
        HistoryViewModel viewModel_{model_};
    };

    TEST_F(HistoryViewModelTest, CompletedAndFailedEntriesGoToTheirOwnListsAndCanceledToNeither)
    {
        // The model drops canceled entries itself; hand one over directly as well.
        const std::vector<HistoryItem> entries{Entry("done", HistoryStatus::Completed),
                                               Entry("cancel", HistoryStatus::Canceled),
                                               Entry("broken", HistoryStatus::Failed)};
        // Calls the listener method directly, bypassing the model's own filtering.
        viewModel_.HistoryChanged(entries, 3);

        ASSERT_EQ(Rows(viewModel_.GetSuccessfulHistoryList()), 1);
        ASSERT_EQ(Rows(viewModel_.GetFailedHistoryList()), 1);
        EXPECT_EQ(Cell(viewModel_.GetSuccessfulHistoryList(), 0, "jobName").toString(), "done");
        EXPECT_EQ(Cell(viewModel_.GetSuccessfulHistoryList(), 0, "status").toString(), "Completed");
        EXPECT_EQ(Cell(viewModel_.GetFailedHistoryList(), 0, "jobName").toString(), "broken");
        EXPECT_EQ(Cell(viewModel_.GetFailedHistoryList(), 0, "status").toString(), "Failed");
    }

    TEST_F(HistoryViewModelTest, RowsShowSizesSpeedsAndTheFinishTime)
    {
        model_->AddHistoryItem(Entry("done", HistoryStatus::Completed));
        QObject* list = viewModel_.GetSuccessfulHistoryList();
        EXPECT_EQ(Cell(list, 0, "source").toString(), "C:/done");
        EXPECT_EQ(Cell(list, 0, "destination").toString(), "Server:/done");
        EXPECT_EQ(Cell(list, 0, "size").toString(), "1.5 GB");
        EXPECT_EQ(Cell(list, 0, "averageSpeed").toString(), "12.3 MB");
        const Pal::DateTime started = Pal::DateTime::FromComponents(2021, 6, 1, 23, 59, 0, 0);
        EXPECT_EQ(Cell(list, 0, "started").toString().toStdString(), FormatDateTimeForDisplay(started));
        // Two minutes after 23:59 is the next day at 00:01.
        EXPECT_EQ(Cell(list, 0, "finished").toString().toStdString(),
                  FormatDateTimeForDisplay(Pal::DateTime::FromComponents(2021, 6, 2, 0, 1, 0, 0)));
        // Row 1 does not exist and Qt::UserRole + 40 is not a role, so both read invalid values.
        EXPECT_FALSE(Cell(list, 1, "jobName").isValid());
        auto* model = qobject_cast<QAbstractItemModel*>(list);
        EXPECT_FALSE(model->data(model->index(0, 0), Qt::UserRole + 40).isValid());
    }

    TEST_F(HistoryViewModelTest, StatusTextsOfEveryValue)
    {
        const struct
        {
            std::int32_t status;
            const char* text;
        } cases[] = {{0, "Completed"}, {1, "Canceled"}, {2, "Failed"}, {3, ""}, {-1, ""}};
        // A standalone list model, fed through Update without a HistoryViewModel.
        HistoryItemViewModel list;
        for (const auto& c : cases)
        {
            list.Update({Entry("x", c.status)}, c.status + 10);
            EXPECT_EQ(Cell(&list, 0, "status").toString(), c.text) << c.status;
        }
    }

    TEST_F(HistoryViewModelTest, ClearingTheFailedListResetsBothButKeepsTheCompletedRows)
    {
        model_->AddHistoryItem(Entry("done", HistoryStatus::Completed));
        model_->AddHistoryItem(Entry("broken", HistoryStatus::Failed));
        int successfulResets = 0;
        // Counts resets of the successful list, to show a failed-list clear rebuilds it once.
        QObject::connect(qobject_cast<QAbstractItemModel*>(viewModel_.GetSuccessfulHistoryList()),
                         &QAbstractItemModel::modelReset, [&] { ++successfulResets; });
        GuiTests::SignalRecorder recorder(&viewModel_);

        // Called by name through the meta-object, the same way QML reaches an invokable.
        QMetaObject::invokeMethod(&viewModel_, "clearFailedHistoryList");

        EXPECT_EQ(Rows(viewModel_.GetFailedHistoryList()), 0);
        EXPECT_EQ(Rows(viewModel_.GetSuccessfulHistoryList()), 1);
        EXPECT_EQ(Cell(viewModel_.GetSuccessfulHistoryList(), 0, "jobName").toString(), "done");
        EXPECT_EQ(successfulResets, 1);
        // Both lists changed with the model, then the invokable signals its own list once more.
        EXPECT_EQ(recorder.Emitted(), QStringList({"SuccessfulHistoryListSignal", "FailedHistoryListSignal",
                                                   "FailedHistoryListSignal"}));

        recorder.Clear();
        viewModel_.clearSuccessfulHistoryList();
        EXPECT_EQ(Rows(viewModel_.GetSuccessfulHistoryList()), 0);
        // One signal comes from the model change and one from the invokable itself.
        EXPECT_EQ(recorder.Count("SuccessfulHistoryListSignal"), 2);
    }

    TEST_F(HistoryViewModelTest, ClearingAnEmptyListKeepsTheCounterAndResetsNothing)
    {
        model_->AddHistoryItem(Entry("done", HistoryStatus::Completed));
        int resets = 0;
        QObject::connect(qobject_cast<QAbstractItemModel*>(viewModel_.GetSuccessfulHistoryList()),
                         &QAbstractItemModel::modelReset, [&] { ++resets; });
        // With no failed entries, the clear must leave the successful list unreset and intact.
        viewModel_.clearFailedHistoryList();
        EXPECT_EQ(resets, 0);
        EXPECT_EQ(Rows(viewModel_.GetSuccessfulHistoryList()), 1);
    }

    TEST_F(HistoryViewModelTest, AnEndedTransferFromTheWorkerIsShownBeforeTheWorkerContinues)
    {
        std::atomic<bool> done{false};
        int rowsSeenByWorker = -1;
        QThread* signalledOn = nullptr;
        // Records the thread on which the signal handler ran.
        QObject::connect(&viewModel_, &HistoryViewModel::SuccessfulHistoryListSignal,
                         [&] { signalledOn = QThread::currentThread(); });
        std::thread worker([&] {
            model_->AddHistoryItem(Entry("done", HistoryStatus::Completed));
            // signalledOn is already set when AddHistoryItem returns only if the worker waited for
            // the GUI thread to handle the change.
            rowsSeenByWorker = signalledOn ? 1 : 0;
            done = true;
        });
        ASSERT_TRUE(GuiTests::ProcessEventsUntil([&] { return done.load(); }));
        worker.join();
        EXPECT_EQ(rowsSeenByWorker, 1);
        // The handler ran on the test's main thread, not the worker.
        EXPECT_EQ(signalledOn, QThread::currentThread());
        EXPECT_EQ(Rows(viewModel_.GetSuccessfulHistoryList()), 1);
    }

    // Only ClearHistoryWithStatus throws. The log texts below show that both clears go through it.
    class ThrowingHistoryModel : public IHistoryModel
    {
    public:
        void SetHistoryChanged(IHistoryChanged* l) override { listener = l; }
        void AddHistoryItem(const HistoryItem&) override {}
        void ClearHistoryWithStatus(std::int32_t) override { throw std::runtime_error("no history"); }
        void ClearHistory() override {}
        std::vector<HistoryItem> GetHistory(int*) const override { return {}; }

        IHistoryChanged* listener = nullptr;
    };

    TEST(HistoryViewModelFailures, ClearFailuresAreLoggedAndTheListenerIsDetached)
    {
        auto model = std::make_shared<ThrowingHistoryModel>();
        {
            HistoryViewModel viewModel(model);
            EXPECT_EQ(model->listener, &viewModel);
            GuiTests::SignalRecorder recorder(&viewModel);
            GuiTests::LogCapture log;
            viewModel.clearSuccessfulHistoryList();
            viewModel.clearFailedHistoryList();
            EXPECT_TRUE(log.Contains(Pal::Logging::Info, "Clear successful history list failure: no history"));
            EXPECT_TRUE(log.Contains(Pal::Logging::Info, "Clear failed history list failure: no history"));
            // A failed clear emits no signal.
            EXPECT_TRUE(recorder.Emitted().isEmpty());
        }
        // Leaving the scope destroyed the view model, which detached itself from the model.
        EXPECT_EQ(model->listener, nullptr);
    }

    TEST(HistoryViewModelFailures, AGoneModelMakesTheClearsDoNothing)
    {
        auto model = std::make_shared<HistoryModel>();
        HistoryViewModel viewModel(model);
        // Drops the only strong pointer, so both clears must do nothing and emit nothing.
        model.reset();
        GuiTests::SignalRecorder recorder(&viewModel);
        viewModel.clearSuccessfulHistoryList();
        viewModel.clearFailedHistoryList();
        EXPECT_TRUE(recorder.Emitted().isEmpty());
    }
}
