/*
 * Tests TransferReportViewModel over a fake ITransferReportModel. The fake holds the report's
 * rows, users, filter, selection and dates, and calls back the registered listener the way the
 * model does. LoadFromWorker plays a finished load on a separate thread while the GUI thread
 * processes events, so notifications arrive from another thread as they would in use. The tests
 * cover cell contents and duration text, and skipping the table reset when a reload has the same
 * counter. They also cover the user filter and selection, conversion of dates to midnight
 * QDateTime values, forwarding of loadAll, and the fallbacks given when the model throws or has
 * been released.
 */
#include "Vantorel/Applications/TolvanrixGui/ViewModels/Session/TransferReport/TransferReportViewModel.h"

#include "Vantorel/Applications/TolvanrixGui/GuiTestSupport.h"
#include "Vantorel/Applications/TolvanrixGui/SignalRecorder.h"
#include "Vantorel/Applications/TolvanrixModel/DateTimeDisplay.h"

#include <QAbstractItemModel>
#include <QDate>
#include <QDateTime>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>

using namespace Vantorel::Applications::TolvanrixGui::ViewModels::Session::TransferReport;
using Vantorel::Applications::TolvanrixModel::Session::TransferReport::ITransferReportChanged;
using Vantorel::Applications::TolvanrixModel::Session::TransferReport::ITransferReportModel;
using Vantorel::Applications::TolvanrixModel::Session::TransferReport::TransferReportItem;
using Vantorel::Core::Types::Logging::ClientOperation;

namespace
{
    // Keeps the report's state and notifies as the model does: only real changes, the dates with the
    // latest date after them. A load is played by the test through Load().
    class FakeTransferReportModel : public ITransferReportModel
    {
    public:
        // The view model registers itself here on construction and clears it on destruction. The
        // failure tests check both through listener.
        void SetTransferReportChanged(ITransferReportChanged* l) override { listener = l; }
        void AddTransferReportItem(const TransferReportItem&) override {}
        void ClearTransferReportItems() override {}
        // Only records the flag. No rows change until the test calls Load.
        void LoadTransferReportAsync(bool selectFirstRowAfterLoad) override
        {
            loads.push_back(selectFirstRowAfterLoad);
        }
        std::vector<TransferReportItem> GetTransferReportItems() const override { return rows; }
        std::vector<std::string> GetFilteredUsers() const override { return filteredUsers; }
        int GetFilteredUserSelected() const override { return selected; }
        void SetFilteredUserSelected(int index) override
        {
            // Selecting the current index returns early with no notification.
            if (index == selected)
                return;
            selected = index;
            if (listener)
                listener->FilteredUserSelectedChanged(index);
        }
        std::string GetFilteredUserSelectedAsString() const override
        {
            // Before the first load, filteredUsers is empty, so the default index 0 throws. The
            // view model must turn this into the empty heading checked at the start of the
            // selected-user test.
            if (selected < 0 || selected >= static_cast<int>(filteredUsers.size()))
                throw std::out_of_range("invalid vector<T> subscript");
            return filteredUsers[static_cast<std::size_t>(selected)];
        }
        std::string GetFilter() const override { return filter; }
        void SetFilter(const std::string& text) override
        {
            // Trailing spaces are cut: "joh " becomes "joh". An all-space text gives
            // find_last_not_of == npos, npos + 1 wraps to 0, and the result is the empty filter.
            const std::string trimmed = text.substr(0, text.find_last_not_of(' ') + 1);
            if (trimmed == filter)
                return;
            filter = trimmed;
            if (listener)
                listener->FilterChanged(filter);
            // Users are re-filtered after the filter notification, so a filter change can be
            // followed by a users-list change.
            Filter();
        }
        std::optional<Pal::LocalDateTime> GetFromDate() const override { return fromDate; }
        void SetFromDate(const std::optional<Pal::LocalDateTime>& date) override
        {
            // Every set notifies, even with an unchanged date, and always sends the date first,
            // then the maximum date. The recorder tests expect this order.
            fromDate = date;
            if (listener)
            {
                listener->FromDateChanged(date);
                listener->MaximumDateChanged(GetMaximumDate());
            }
        }
        std::optional<Pal::LocalDateTime> GetToDate() const override { return toDate; }
        void SetToDate(const std::optional<Pal::LocalDateTime>& date) override
        {
            toDate = date;
            if (listener)
            {
                listener->ToDateChanged(date);
                listener->MaximumDateChanged(GetMaximumDate());
            }
        }
        // Fixed at the default to-date's value, including 13:14:15, so the date test can check
        // that the time of day is dropped.
        Pal::LocalDateTime GetMaximumDate() const override { return Pal::LocalDateTime::FromComponents(2022, 5, 6, 13, 14, 15); }

        // A finished load as the worker reports it.
        void Load(std::vector<TransferReportItem> newRows, int counter, std::vector<std::string> newUsers)
        {
            // Notification order: rows with their counter, then the filtered users if they
            // changed, then the full user list.
            rows = std::move(newRows);
            users = std::move(newUsers);
            if (listener)
                listener->TransferReportChanged(rows, counter);
            Filter();
            if (listener)
                listener->UsersChanged(users);
        }

        void Filter()
        {
            // The leading empty entry is the one the view model shows as "All Users". Users match
            // by prefix, and an empty filter matches all. Example: john, johnny and mary with "jo"
            // give {"", john, johnny}, three rows. "joh" gives the same list and so sends nothing.
            std::vector<std::string> result{""};
            for (const auto& user : users)
            {
                if (user.compare(0, filter.size(), filter) == 0)
                    result.push_back(user);
            }
            if (result == filteredUsers)
                return;
            filteredUsers = result;
            if (listener)
                listener->FilteredUsersChanged(filteredUsers);
        }

        ITransferReportChanged* listener = nullptr;
        std::vector<bool> loads;
        std::vector<TransferReportItem> rows;
        std::vector<std::string> users;
        std::vector<std::string> filteredUsers;
        int selected = 0;
        std::string filter;
        // Both dates carry a time of day, so the view model's reduction to midnight is visible.
        std::optional<Pal::LocalDateTime> fromDate = Pal::LocalDateTime::FromComponents(2022, 4, 7, 13, 14, 15);
        std::optional<Pal::LocalDateTime> toDate = Pal::LocalDateTime::FromComponents(2022, 5, 6, 13, 14, 15);
    };

    // Every record has the same timestamp, host and user, so rows differ only by operation and any
    // fields the test sets.
    TransferReportItem Record(ClientOperation operation)
    {
        TransferReportItem record(Pal::DateTime::FromComponents(2022, 5, 1, 8, 30, 0, 120), "10.1.1.7", "john",
                                  operation);
        return record;
    }

    QVariant Cell(QObject* listObject, int row, const char* role)
    {
        auto* list = qobject_cast<QAbstractItemModel*>(listObject);
        // roleNames().key(role, -1) gives -1 for an unknown role name. A row past the end gives an
        // invalid index, and both give an invalid QVariant.
        return list->data(list->index(row, 0), list->roleNames().key(role, -1));
    }

    int Rows(QObject* listObject)
    {
        return qobject_cast<QAbstractItemModel*>(listObject)->rowCount();
    }

    // Plays a load on a worker thread while the GUI thread runs its events.
    void LoadFromWorker(FakeTransferReportModel& model, std::vector<TransferReportItem> rows, int counter,
                        std::vector<std::string> users)
    {
        std::atomic<bool> done{false};
        std::thread worker([&] {
            model.Load(std::move(rows), counter, std::move(users));
            done = true;
        });
        // The GUI thread keeps handling events until the load finishes, so notifications queued
        // from the worker are delivered. The worker is joined before its captured references go
        // out of scope.
        EXPECT_TRUE(GuiTests::ProcessEventsUntil([&] { return done.load(); }));
        worker.join();
    }

    class TransferReportViewModelTest : public testing::Test
    {
    protected:
        std::shared_ptr<FakeTransferReportModel> model_ = std::make_shared<FakeTransferReportModel>();
        // Declared after model_, so the model exists when the view model registers with it.
        TransferReportViewModel viewModel_{model_};
    };

    TEST(TransferReportDuration, ReadsSecondsMinutesHoursThenDays)
    {
        const struct
        {
            std::int64_t seconds;
            const char* text;
        } cases[] = {{-4, "-"},        {0, "-"},          {42, "42s"},         {59, "59s"},
                     {60, "01:00"},    {307, "05:07"},    {3599, "59:59"},     {3600, "01:00:00"},
                     {3725, "01:02:05"}, {86399, "23:59:59"}, {90000, "1 day(s)"}, {2 * 86400 + 7, "2 day(s)"}};
        for (const auto& c : cases)
            EXPECT_EQ(TransferReportItemsViewModel::FormatDuration(c.seconds), c.text) << c.seconds;
    }

    TEST_F(TransferReportViewModelTest, ReportRowsShowTheRecordsFields)
    {
        TransferReportItem upload = Record(ClientOperation::Upload);
        upload.startTime = Pal::DateTime::FromComponents(2022, 5, 1, 8, 29, 0, 120);
        upload.duration = 3725;
        upload.totalBytes = 1048576;
        LoadFromWorker(*model_, {Record(ClientOperation::LoginError), upload, Record(static_cast<ClientOperation>(9))},
                       1, {});

        QObject* list = viewModel_.GetTransferReportList();
        ASSERT_EQ(Rows(list), 3);
        EXPECT_EQ(Cell(list, 0, "action").toString(), "Login error");
        EXPECT_EQ(Cell(list, 0, "user").toString(), "john");
        EXPECT_EQ(Cell(list, 0, "host").toString(), "10.1.1.7");
        // The start column uses the same display formatter as the model library, so the test does
        // not depend on locale formatting.
        EXPECT_EQ(Cell(list, 0, "start").toString().toStdString(),
                  Vantorel::Applications::TolvanrixModel::FormatDateTimeForDisplay(
                      Pal::DateTime::FromComponents(2022, 5, 1, 8, 30, 0, 120)));
        // Figures that a login does not have are no value at all.
        EXPECT_FALSE(Cell(list, 0, "transferStarted").isValid());
        EXPECT_FALSE(Cell(list, 0, "duration").isValid());
        EXPECT_FALSE(Cell(list, 0, "size").isValid());

        EXPECT_EQ(Cell(list, 1, "action").toString(), "Upload");
        EXPECT_EQ(Cell(list, 1, "transferStarted").toString().toStdString(),
                  Vantorel::Applications::TolvanrixModel::FormatDateTimeForDisplay(*upload.startTime));
        EXPECT_EQ(Cell(list, 1, "duration").toString(), "01:02:05");
        // The size is shown as the raw byte count, 1048576, not scaled to larger units.
        EXPECT_EQ(Cell(list, 1, "size").toString(), "1048576");

        // The third record's operation is a cast integer, and its action text is empty.
        EXPECT_EQ(Cell(list, 2, "action").toString(), "");
        // Row 3 is past the three loaded rows, so the cell reads as no value.
        EXPECT_FALSE(Cell(list, 3, "user").isValid());
    }

    TEST_F(TransferReportViewModelTest, AReloadWithTheSameCounterLeavesTheTableAlone)
    {
        int resets = 0;
        QObject::connect(qobject_cast<QAbstractItemModel*>(viewModel_.GetTransferReportList()),
                         &QAbstractItemModel::modelReset, [&] { ++resets; });
        GuiTests::SignalRecorder recorder(&viewModel_);
        LoadFromWorker(*model_, {Record(ClientOperation::Login)}, 1, {"john"});
        // Both loads carry counter 1, so the second causes neither a model reset nor a second list
        // signal.
        LoadFromWorker(*model_, {Record(ClientOperation::Login)}, 1, {"john"});
        EXPECT_EQ(resets, 1);
        EXPECT_EQ(recorder.Count("TransferReportListSignal"), 1);
    }

    TEST_F(TransferReportViewModelTest, TheSelectedUserReadsAllUsersOnceTheFirstLoadHasComeIn)
    {
        EXPECT_EQ(viewModel_.GetFilteredUserSelectedAsString(), "");
        GuiTests::SignalRecorder recorder(&viewModel_);

        // After this load the filtered list is {"", john, mary}. Entry 0 is the "All Users"
        // heading and index 2 is mary.
        LoadFromWorker(*model_, {}, 1, {"john", "mary"});

        // The heading is told to read again, and now names all users.
        EXPECT_GE(recorder.Count("FilteredUserSelectedAsStringSignal"), 1);
        EXPECT_EQ(viewModel_.GetFilteredUserSelectedAsString(), "All Users");
        QObject* users = viewModel_.GetFilteredUsers();
        ASSERT_EQ(Rows(users), 3);
        EXPECT_EQ(Cell(users, 0, "name").toString(), "All Users");
        EXPECT_EQ(Cell(users, 2, "name").toString(), "mary");

        recorder.Clear();
        EXPECT_TRUE(viewModel_.setProperty("filteredUserSelected", 2));
        EXPECT_EQ(model_->selected, 2);
        // Writing the property goes through to the model. The resulting callback emits the index
        // signal, then the heading-text signal.
        EXPECT_EQ(recorder.Emitted(), QStringList({"FilteredUserSelectedSignal", "FilteredUserSelectedAsStringSignal"}));
        EXPECT_EQ(viewModel_.property("filteredUserSelectedAsString").toString(), "mary");
    }

    TEST_F(TransferReportViewModelTest, TypingAFilterResetsTheUsersOnlyWhenTheirListChanges)
    {
        LoadFromWorker(*model_, {Record(ClientOperation::Login)}, 1, {"john", "johnny", "mary"});
        int userResets = 0;
        int rowResets = 0;
        QObject::connect(qobject_cast<QAbstractItemModel*>(viewModel_.GetFilteredUsers()),
                         &QAbstractItemModel::modelReset, [&] { ++userResets; });
        QObject::connect(qobject_cast<QAbstractItemModel*>(viewModel_.GetTransferReportList()),
                         &QAbstractItemModel::modelReset, [&] { ++rowResets; });

        // Starting from the loaded users and the empty filter, "jo" drops mary and resets the
        // users list once. "joh" and "joh " leave the list unchanged, so the count stays 1.
        viewModel_.setProperty("filter", "jo");
        EXPECT_EQ(model_->filter, "jo");
        EXPECT_EQ(Rows(viewModel_.GetFilteredUsers()), 3);
        viewModel_.setProperty("filter", "joh");
        viewModel_.setProperty("filter", "joh ");
        EXPECT_EQ(userResets, 1);
        // Filtering acts on the user list only. The report rows are neither reset nor reduced.
        EXPECT_EQ(rowResets, 0);
        EXPECT_EQ(viewModel_.property("filter").toString(), "joh");
        EXPECT_EQ(Rows(viewModel_.GetTransferReportList()), 1);
    }

    TEST_F(TransferReportViewModelTest, DatesTravelAsMidnightOfTheirCalendarDay)
    {
        const QVariant from = viewModel_.property("fromDate");
        ASSERT_EQ(from.userType(), QMetaType::QDateTime);
        // The fake's 13:14:15 is dropped, and the QDateTime sits at midnight of the same calendar
        // day.
        EXPECT_EQ(from.toDateTime(), QDateTime(QDate(2022, 4, 7), QTime(0, 0)));
        EXPECT_EQ(viewModel_.property("maximumDate").toDateTime(), QDateTime(QDate(2022, 5, 6), QTime(0, 0)));

        GuiTests::SignalRecorder recorder(&viewModel_);
        // The 17:45 time is discarded on the way in, and the model stores only the calendar day.
        viewModel_.setProperty("toDate", QDateTime(QDate(2017, 3, 5), QTime(17, 45)));
        ASSERT_TRUE(model_->toDate.has_value());
        EXPECT_EQ(*model_->toDate, Pal::LocalDateTime::FromDate(2017, 3, 5));
        EXPECT_EQ(recorder.Emitted(), QStringList({"ToDateSignal", "MaximumDateSignal"}));

        // No date: stored as absent and read back as no value.
        recorder.Clear();
        // An invalid QVariant clears the date in the model.
        viewModel_.setProperty("fromDate", QVariant());
        EXPECT_FALSE(model_->fromDate.has_value());
        EXPECT_FALSE(viewModel_.property("fromDate").isValid());
        EXPECT_EQ(recorder.Emitted(), QStringList({"FromDateSignal", "MaximumDateSignal"}));
    }

    TEST_F(TransferReportViewModelTest, LoadAllPassesTheFlagOn)
    {
        // loadAll can be called by name through the meta-object, as QML would call it, as well as
        // directly. Both calls forward their flag, in order.
        QMetaObject::invokeMethod(&viewModel_, "loadAll", Q_ARG(bool, true));
        viewModel_.loadAll(false);
        EXPECT_EQ(model_->loads, std::vector<bool>({true, false}));
    }

    // Registration is left working, so the view model still attaches. The overridden calls throw,
    // and each one exercises a fallback.
    class ThrowingTransferReportModel : public FakeTransferReportModel
    {
    public:
        void LoadTransferReportAsync(bool) override { throw std::runtime_error("no runner"); }
        int GetFilteredUserSelected() const override { throw std::runtime_error("broken"); }
        std::string GetFilter() const override { throw std::runtime_error("broken"); }
        void SetFilter(const std::string&) override { throw std::runtime_error("broken"); }
        std::optional<Pal::LocalDateTime> GetFromDate() const override { throw std::runtime_error("broken"); }
        void SetFromDate(const std::optional<Pal::LocalDateTime>&) override { throw std::runtime_error("broken"); }
        std::optional<Pal::LocalDateTime> GetToDate() const override { throw std::runtime_error("broken"); }
        Pal::LocalDateTime GetMaximumDate() const override { throw std::runtime_error("Invalid state."); }
    };

    TEST(TransferReportViewModelFailures, FailuresGiveFallbacksAndChangeNothing)
    {
        auto model = std::make_shared<ThrowingTransferReportModel>();
        {
            TransferReportViewModel viewModel(model);
            EXPECT_EQ(model->listener, &viewModel);
            // The fallbacks are index 0, an empty filter, and a QVariant holding an empty string
            // for each date. The setters and loadAll must not let the exception escape.
            EXPECT_EQ(viewModel.GetFilteredUserSelected(), 0);
            EXPECT_EQ(viewModel.GetFilter(), "");
            EXPECT_EQ(viewModel.GetFromDate(), QVariant(QString()));
            EXPECT_EQ(viewModel.GetToDate(), QVariant(QString()));
            EXPECT_EQ(viewModel.GetMaximumDate(), QVariant(QString()));
            viewModel.SetFilter("x");
            viewModel.SetFromDate(QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
            viewModel.loadAll(true);
        }
        // The inner scope ends the view model's life, and its destructor clears the listener even
        // though the model misbehaves.
        EXPECT_EQ(model->listener, nullptr);
    }

    TEST(TransferReportViewModelFailures, AGoneModelGivesTheSameFallbacks)
    {
        auto model = std::make_shared<FakeTransferReportModel>();
        TransferReportViewModel viewModel(model);
        // The only test-held reference is released before the calls, so reads fall back to the
        // same values as a throwing model, and writes and loadAll do nothing visible.
        model.reset();
        EXPECT_EQ(viewModel.GetFilteredUserSelectedAsString(), "");
        EXPECT_EQ(viewModel.GetFromDate(), QVariant(QString()));
        viewModel.loadAll(true);
        viewModel.SetFilteredUserSelected(3);
    }
}
