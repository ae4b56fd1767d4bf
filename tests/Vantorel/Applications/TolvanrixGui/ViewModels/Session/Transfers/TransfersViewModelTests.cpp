/*
 * Drives TransfersViewModel through a real TransfersModel and checks what QML would read: the
 * formatted progress texts, the transfers list exposed as a QAbstractItemModel, the selection
 * property and the cancel invokable. The fixture wires the model to a RecordingTransfersParent, so
 * a cancel that the view model passes down shows up as a recorded row index. Progress is pushed
 * with SetTransferState and read back through the view model's getters, including from a worker
 * thread whose signals must arrive on the GUI thread. A model whose getters throw, and a model
 * released while the view model still lives, must both leave the view model showing neutral
 * values.
 */
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Session/Transfers/TransfersViewModel.h"

#include "Vantorel/Applications/TolvanrixGui/GuiTestSupport.h"
#include "Vantorel/Applications/TolvanrixGui/SignalRecorder.h"
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Session/Transfers/RecordingTransfersParent.h"
#include "Vantorel/Applications/TolvanrixModel/DateTimeDisplay.h"
#include "Vantorel/Applications/TolvanrixModel/Session/Transfers/TransfersModel.h"

#include <QAbstractItemModel>
#include <QThread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>

using namespace Vantorel::Applications::TolvanrixGui::ViewModels::Session::Transfers;
using Vantorel::Applications::TolvanrixModel::Session::Transfers::ITransfersChanged;
using Vantorel::Applications::TolvanrixModel::Session::Transfers::ITransfersModel;
using Vantorel::Applications::TolvanrixModel::Session::Transfers::TransferState;
using Vantorel::Applications::TolvanrixModel::Session::Transfers::TransfersItem;
using Vantorel::Applications::TolvanrixModel::Session::Transfers::TransfersModel;
using Vantorel::Core::Types::Network::BandwidthBitsPerSecond;

namespace
{
    class TransfersViewModelTest : public testing::Test
    {
    protected:
        // The order of the members matters here. model_ is declared before viewModel_, so the
        // model exists when the view model is built from it. On destruction the view model goes
        // first and detaches from a model that is still alive.
        TransfersViewModelTest()
            : model_(TransfersModel::Create({}, Pal::Guid(), std::nullopt)), viewModel_(model_)
        {
            // The parent is attached after construction, so the cancel test can read the row
            // indices the model forwards to it.
            model_->SetParentCallbacks(parent_);
        }

        // Only the percentage is set; every other field keeps TransferState's defaults.
        TransferState State(double percentDone)
        {
            TransferState state;
            state.percentDone = percentDone;
            return state;
        }

        // Reads one cell of the transfers list by role name, as a QML delegate does. An unknown
        // role name maps to -1, which gives an invalid QVariant and so an empty string, not an
        // error.
        QString List(int row, const char* role)
        {
            auto* list = qobject_cast<QAbstractItemModel*>(viewModel_.GetTransfersList());
            const int roleId = list->roleNames().key(role, -1);
            return list->data(list->index(row, 0), roleId).toString();
        }

        // The fixture keeps its own reference, so a test can inspect the indices recorded by the
        // parent.
        std::shared_ptr<GuiTests::RecordingTransfersParent> parent_ =
            std::make_shared<GuiTests::RecordingTransfersParent>();
        std::shared_ptr<TransfersModel> model_;
        TransfersViewModel viewModel_;
    };

    // With no state set, the percentage text is still "0%" while every other text is empty.
    // Compare ExpectNeutral below, where a failing or released model leaves even the percentage
    // text empty.
    TEST_F(TransfersViewModelTest, WithoutATransferTheNumbersAreZeroAndTheTextsEmpty)
    {
        EXPECT_EQ(viewModel_.GetPercentDone(), 0);
        EXPECT_EQ(viewModel_.GetPercentDoneString(), "0%");
        EXPECT_EQ(viewModel_.GetSpeedNormalizedForDial(), 0);
        EXPECT_EQ(viewModel_.GetRawSpeedForDialString(), "");
        EXPECT_EQ(viewModel_.GetRawSpeedForDialStringUnits(), "");
        EXPECT_EQ(viewModel_.GetElapsedTimeString(), "");
        EXPECT_EQ(viewModel_.GetBytesTransferred(), 0);
        EXPECT_EQ(viewModel_.GetTotalBytes(), 0);
        EXPECT_EQ(viewModel_.GetBytesTransferredOfTotalString(), "");
        EXPECT_EQ(viewModel_.GetSourceString(), "");
        EXPECT_EQ(viewModel_.GetDestinationString(), "");
        EXPECT_EQ(viewModel_.GetCopyOptionsString(), "");
        EXPECT_EQ(viewModel_.GetCurrentTransferItemOneBased(), 0);
        EXPECT_EQ(viewModel_.GetTotalTransferItems(), 0);
        EXPECT_EQ(viewModel_.GetCompletedItemsTallyString(), "");
        EXPECT_EQ(viewModel_.GetTransferSelected(), -1);
        EXPECT_EQ(qobject_cast<QAbstractItemModel*>(viewModel_.GetTransfersList())->rowCount(), 0);
    }

    TEST_F(TransfersViewModelTest, PercentTextTurnsToFinalizingOnlyAtTheEnd)
    {
        // 42.7 is truncated to 42, not rounded. 130 is capped at 100 and -5 is raised to 0. Only a
        // value of 100 or more switches the text to "Finalizing...", so 99.9 still reads "99%".
        const struct
        {
            double percent;
            double shown;
            const char* text;
        } cases[] = {{0, 0, "0%"}, {42.7, 42, "42%"}, {99.9, 99, "99%"}, {100, 100, "Finalizing..."},
                     {130, 100, "Finalizing..."}, {-5, 0, "0%"}};
        for (const auto& c : cases)
        {
            model_->SetTransferState(State(c.percent));
            EXPECT_EQ(viewModel_.GetPercentDone(), c.shown) << c.percent;
            EXPECT_EQ(viewModel_.GetPercentDoneString(), c.text) << c.percent;
        }
    }

    TEST_F(TransfersViewModelTest, SpeedIsSplitIntoNumberAndUnitPerSecond)
    {
        // Units step by 1024: 1500000 divided by 1024 twice is about 1.43, which shows as "1.4"
        // with "MB/sec". 800 stays in bytes but still keeps one decimal. A zero or negative speed
        // gives neither a number nor a unit.
        const struct
        {
            double bytesPerSecond;
            const char* number;
            const char* units;
        } cases[] = {{800, "800.0", "B/sec"}, {1500000, "1.4", "MB/sec"}, {0, "", ""}, {-3, "", ""}};
        for (const auto& c : cases)
        {
            TransferState state;
            state.speed = c.bytesPerSecond;
            model_->SetTransferState(state);
            EXPECT_EQ(viewModel_.GetRawSpeedForDialString(), c.number) << c.bytesPerSecond;
            EXPECT_EQ(viewModel_.GetRawSpeedForDialStringUnits(), c.units) << c.bytesPerSecond;
        }
        TransferState fast;
        fast.speed = 150000000;
        model_->SetTransferState(fast);
        // The dial value is an int. A speed of 150000000 B/s must map to 82.
        EXPECT_EQ(viewModel_.GetSpeedNormalizedForDial(), 82);
    }

    TEST_F(TransfersViewModelTest, ElapsedTimeReadsHoursMinutesSecondsThenDays)
    {
        // 307 s is 5 min 7 s, giving "00:05:07", and 86399 is the last value shown as hh:mm:ss.
        // From 86400 on only whole days appear, so the 5 extra seconds in 3 days + 5 s are
        // dropped. 0 shows nothing rather than "00:00:00".
        const struct
        {
            std::int64_t seconds;
            const char* text;
        } cases[] = {{0, ""}, {307, "00:05:07"}, {3725, "01:02:05"}, {7800, "02:10:00"},
                     {86399, "23:59:59"}, {86400, "1 days"}, {3 * 86400 + 5, "3 days"}};
        for (const auto& c : cases)
        {
            TransferState state;
            state.elapsedSeconds = c.seconds;
            model_->SetTransferState(state);
            EXPECT_EQ(viewModel_.GetElapsedTimeString(), c.text) << c.seconds;
        }
    }

    TEST_F(TransfersViewModelTest, RunningTransferShowsItsFiguresAsTexts)
    {
        // Bytes are also divided by 1024^3: 9663676416 gives exactly 9.0 and 1825361101 gives
        // about 1.70, hence "1.7 GB of 9.0 GB". Bandwidth is in bits with decimal steps, so
        // 100000000 reads "100 Mbits/s". The source holds a non-ASCII letter to check that the
        // wide string converts without loss.
        TransferState state;
        state.bytesTransferred = 1825361101;
        state.totalBytes = 9663676416;
        state.source = L"C:/Fotos/Ålesund";
        state.destination = L"Backup:/Fotos";
        state.bandwidthLimit = BandwidthBitsPerSecond(100000000);
        state.currentTransferItemOneBased = 3;
        state.totalTransferItems = 10;
        model_->SetTransferState(state);

        EXPECT_EQ(viewModel_.GetBytesTransferred(), 1825361101);
        EXPECT_EQ(viewModel_.GetTotalBytes(), 9663676416);
        EXPECT_EQ(viewModel_.GetBytesTransferredOfTotalString(), "1.7 GB of 9.0 GB");
        EXPECT_EQ(viewModel_.GetSourceString(), QString::fromUtf8("C:/Fotos/Ålesund"));
        EXPECT_EQ(viewModel_.GetDestinationString(), "Backup:/Fotos");
        EXPECT_EQ(viewModel_.GetCopyOptionsString(), "Bandwidth: 100 Mbits/s");
        EXPECT_EQ(viewModel_.GetCurrentTransferItemOneBased(), 3);
        EXPECT_EQ(viewModel_.GetTotalTransferItems(), 10);
        // The tally combines the one-based current item with the total, so item 3 of 10 reads
        // "Copying 3 of 10".
        EXPECT_EQ(viewModel_.GetCompletedItemsTallyString(), "Copying 3 of 10");

        // Nothing moved yet: no "of" text, and no tally without items.
        state.bytesTransferred = 0;
        state.currentTransferItemOneBased = 0;
        state.bandwidthLimit.reset();
        model_->SetTransferState(state);
        EXPECT_EQ(viewModel_.GetBytesTransferredOfTotalString(), "");
        EXPECT_EQ(viewModel_.GetCompletedItemsTallyString(), "");
        EXPECT_EQ(viewModel_.GetCopyOptionsString(), "");
    }

    TEST_F(TransfersViewModelTest, RowsShowTheFirstAsActiveAndTheRestAsWaiting)
    {
        model_->AddTransfer(TransfersItem::Create("Nightly", L"C:/a", L"Server:/a", nullptr));
        model_->AddTransfer(TransfersItem::Create("Fotos", L"C:/b", L"Server:/b", nullptr));

        auto* list = qobject_cast<QAbstractItemModel*>(viewModel_.GetTransfersList());
        // Rows keep the order in which they were added, and only row 0 reads "Active".
        ASSERT_EQ(list->rowCount(), 2);
        EXPECT_EQ(List(0, "status"), "Active");
        EXPECT_EQ(List(1, "status"), "Waiting");
        EXPECT_EQ(List(1, "jobName"), "Fotos");
        EXPECT_EQ(List(1, "source"), "C:/b");
        EXPECT_EQ(List(1, "destination"), "Server:/b");
        // A freshly added item gets a non-empty "added" text, and it equals its "scheduled" text.
        EXPECT_FALSE(List(0, "added").isEmpty());
        EXPECT_EQ(List(0, "added"), List(0, "scheduled"));
        // Row 2 lies past the end, and Qt::UserRole + 50 has no role name; both give an invalid
        // QVariant.
        EXPECT_FALSE(list->data(list->index(2, 0), list->roleNames().key("status")).isValid());
        EXPECT_FALSE(list->data(list->index(0, 0), Qt::UserRole + 50).isValid());
    }

    TEST_F(TransfersViewModelTest, RowsWithAChangeCounterAlreadyHeldDoNotResetTheList)
    {
        auto* list = qobject_cast<QAbstractItemModel*>(viewModel_.GetTransfersList());
        int resets = 0;
        // Counting modelReset shows whether the list was rebuilt, as opposed to just being
        // signalled.
        QObject::connect(list, &QAbstractItemModel::modelReset, [&] { ++resets; });
        GuiTests::SignalRecorder recorder(&viewModel_);

        const std::vector<TransfersItem> rows{TransfersItem::Create("a", L"s", L"d", nullptr)};
        // The second call repeats counter 7, which the view model already holds, so it is dropped.
        // The two calls therefore give one reset and one TransfersListSignal.
        viewModel_.TransfersChanged(rows, 7);
        viewModel_.TransfersChanged(rows, 7);
        EXPECT_EQ(resets, 1);
        EXPECT_EQ(recorder.Count("TransfersListSignal"), 1);

        // Another counter always resets, even to an empty list.
        viewModel_.TransfersChanged({}, 8);
        EXPECT_EQ(resets, 2);
        EXPECT_EQ(list->rowCount(), 0);
    }

    TEST_F(TransfersViewModelTest, ProgressFromTheWorkerReachesQmlOnTheGuiThreadInOrder)
    {
        GuiTests::SignalRecorder recorder(&viewModel_);
        QThread* emittedOn = nullptr;
        QObject::connect(&viewModel_, &TransfersViewModel::PercentDoneSignal,
                         [&] { emittedOn = QThread::currentThread(); });

        std::atomic<bool> done{false};
        bool sawSignalsBeforeReturn = false;
        // The worker calls SetTransferState directly. Its call returns only after the signals were
        // emitted on the GUI thread, which sawSignalsBeforeReturn checks. So the main thread must
        // keep pumping events through ProcessEventsUntil, or the worker would not return.
        std::thread worker([&] {
            model_->SetTransferState(State(50));
            sawSignalsBeforeReturn = emittedOn != nullptr;
            done = true;
        });
        ASSERT_TRUE(GuiTests::ProcessEventsUntil([&] { return done.load(); }));
        worker.join();

        EXPECT_TRUE(sawSignalsBeforeReturn);
        EXPECT_EQ(emittedOn, QThread::currentThread());
        // One state change emits these fifteen signals, in exactly this order.
        EXPECT_EQ(recorder.Emitted(),
                  QStringList({"PercentDoneSignal", "PercentDoneStringSignal", "SpeedNormalizedForDialSignal",
                               "RawSpeedForDialStringSignal", "RawSpeedForDialStringUnitsSignal",
                               "BytesTransferredSignal", "TotalBytesSignal", "BytesTransferredOfTotalStringSignal",
                               "ElapsedTimeStringSignal", "SourceStringSignal", "DestinationStringSignal",
                               "CopyOptionsStringSignal", "CurrentTransferItemOneBasedSignal",
                               "TotalTransferItemsSignal", "CompletedItemsTallyStringSignal"}));
    }

    TEST_F(TransfersViewModelTest, SelectionIsTheModelsAndItsChangeIsSignalled)
    {
        GuiTests::SignalRecorder recorder(&viewModel_);
        // -1 is the value already held, so writing it emits nothing. The later write of 2 through
        // the Q_PROPERTY reaches the model and signals once.
        viewModel_.SetTransferSelected(-1);
        EXPECT_EQ(recorder.Count("TransferSelectedSignal"), 0);
        EXPECT_TRUE(viewModel_.setProperty("transferSelected", 2));
        EXPECT_EQ(model_->GetTransferSelected(), 2);
        EXPECT_EQ(viewModel_.property("transferSelected").toInt(), 2);
        EXPECT_EQ(recorder.Count("TransferSelectedSignal"), 1);
    }

    TEST_F(TransfersViewModelTest, CancelAsksTheSessionForExistingRowsOnly)
    {
        model_->AddTransfer(TransfersItem::Create("a", L"s", L"d", nullptr));
        model_->AddTransfer(TransfersItem::Create("b", L"s", L"d", nullptr));
        // Row 1 is one of the two rows, so it is forwarded to the parent; invoking by name also
        // shows the method is reachable from QML. Row 5 is out of range and never reaches the
        // parent.
        QMetaObject::invokeMethod(&viewModel_, "cancelTransfer", Q_ARG(int, 1));
        viewModel_.cancelTransfer(5);
        EXPECT_EQ(parent_->removedOrCancelled, std::vector<int>{1});
    }

    // The progress, text and selection getters throw, and so do CancelTransfer and
    // SetTransferSelected. SetTransfersChanged only records the listener, so the detach on
    // destruction can be checked.
    class ThrowingTransfersModel : public ITransfersModel
    {
    public:
        void SetTransfersChanged(ITransfersChanged* l) override { listener = l; }
        void SetTransferState(const std::optional<TransferState>&) override {}
        std::optional<TransferState> GetTransferState() const override { return std::nullopt; }
        void AddTransfer(const TransfersItem&) override {}
        void ClearTransfers() override {}
        void RemoveTransfersOfClient(const Vantorel::Core::Types::Job::ITransfer&) override {}
        bool RemoveTransferAt(int, IUploadDownload**) override { return false; }
        std::optional<TransferID> GetTransferIdAt(int) const override { throw std::runtime_error("broken"); }
        void RemoveTransferOfJob(const IUploadDownload*) override {}
        bool IsTransferListEmpty() const override { return true; }
        bool IsCurrentTransfer(const TransferID&) const override { return false; }
        bool RequestBandwidthLimitForCurrentItem() override { return false; }
        void SetBandwidthLimitForItemAsync(const TransferID&, OptionalBandwidth) override {}
        void CancelTransfer(int) override { throw std::runtime_error("session gone"); }
        double GetPercentDone() const override { throw std::runtime_error("broken"); }
        double GetSpeedNormalizedForDial() const override { throw std::runtime_error("broken"); }
        std::optional<double> GetRawSpeed() const override { throw std::runtime_error("broken"); }
        std::optional<std::int64_t> GetElapsedTime() const override { throw std::runtime_error("broken"); }
        std::wstring GetSourceString() const override { throw std::runtime_error("broken"); }
        std::wstring GetDestinationString() const override { throw std::runtime_error("broken"); }
        OptionalBandwidth GetCopyOptions() const override { throw std::runtime_error("broken"); }
        std::optional<int> GetCurrentTransferItemOneBased() const override { throw std::runtime_error("broken"); }
        std::optional<int> GetTotalTransferItems() const override { throw std::runtime_error("broken"); }
        std::optional<std::int64_t> GetBytesTransferred() const override { throw std::runtime_error("broken"); }
        std::optional<std::int64_t> GetTotalBytes() const override { throw std::runtime_error("broken"); }
        int GetTransferSelected() const override { throw std::runtime_error("broken"); }
        void SetTransferSelected(int) override { throw std::runtime_error("broken"); }

        ITransfersChanged* listener = nullptr;
    };

    // These are the values expected when the model cannot answer. Unlike a live model with no
    // state, the percentage text is empty here rather than "0%". The closing SetTransferSelected
    // must not let the model's exception escape.
    void ExpectNeutral(TransfersViewModel& viewModel)
    {
        EXPECT_EQ(viewModel.GetPercentDone(), 0);
        EXPECT_EQ(viewModel.GetPercentDoneString(), "");
        EXPECT_EQ(viewModel.GetSpeedNormalizedForDial(), 0);
        EXPECT_EQ(viewModel.GetRawSpeedForDialString(), "");
        EXPECT_EQ(viewModel.GetElapsedTimeString(), "");
        EXPECT_EQ(viewModel.GetBytesTransferred(), 0);
        EXPECT_EQ(viewModel.GetTotalBytes(), 0);
        EXPECT_EQ(viewModel.GetSourceString(), "");
        EXPECT_EQ(viewModel.GetCopyOptionsString(), "");
        EXPECT_EQ(viewModel.GetCompletedItemsTallyString(), "");
        EXPECT_EQ(viewModel.GetTransferSelected(), -1);
        viewModel.SetTransferSelected(3);
    }

    TEST(TransfersViewModelFailures, FailingModelGivesNeutralValuesAndACancelFailureIsLogged)
    {
        auto model = std::make_shared<ThrowingTransfersModel>();
        TransfersViewModel viewModel(model);
        ExpectNeutral(viewModel);

        GuiTests::LogCapture log;
        // The exception from CancelTransfer is caught, and its message is logged at Info level
        // after a fixed prefix.
        viewModel.cancelTransfer(0);
        EXPECT_TRUE(log.Contains(Pal::Logging::Info, "Cancel transfer failure: session gone"));
    }

    TEST(TransfersViewModelFailures, ListenerIsDetachedOnDestructionAndAGoneModelIsHarmless)
    {
        auto model = std::make_shared<ThrowingTransfersModel>();
        {
            // The view model registers itself as the model's listener on construction. Its
            // destructor sets the listener back to nullptr, so the model is never left pointing at
            // a destroyed object.
            TransfersViewModel viewModel(model);
            EXPECT_EQ(model->listener, &viewModel);
        }
        EXPECT_EQ(model->listener, nullptr);

        auto real = TransfersModel::Create({}, Pal::Guid(), std::nullopt);
        TransfersViewModel viewModel(real);
        // Once the last shared_ptr is dropped, the view model must read neutral values. A live
        // model would give "0%" for the percentage text, so passing ExpectNeutral shows the view
        // model no longer reaches the released model. Cancelling afterwards must not fail either.
        real.reset();
        ExpectNeutral(viewModel);
        viewModel.cancelTransfer(0);
    }
}
