/*
 * Tests TransferReportWindow.qml against a real TransferReportViewModel built on an in-memory
 * report model. The view model is put into a property map under "transferReport", and that map is
 * passed to the window as its "session" property. The report records each load flag, filter and
 * date write, so a test can check both what the window shows and what it sends back. Each test
 * opens the window and finds children by objectName to read or set their properties, and most then
 * check that nothing was logged under "TransferReport".
 */
#include "Vantorel/Applications/TolvanrixGui/QmlTestSupport.h"

#include "Vantorel/Applications/TolvanrixGui/ViewModels/Session/TransferReport/TransferReportViewModel.h"

#include <QDateTime>
#include <QQmlPropertyMap>

#include <gtest/gtest.h>

#include <memory>

using Vantorel::Applications::TolvanrixGui::ViewModels::Session::TransferReport::TransferReportViewModel;
using Vantorel::Applications::TolvanrixModel::Session::TransferReport::ITransferReportChanged;
using Vantorel::Applications::TolvanrixModel::Session::TransferReport::ITransferReportModel;
using Vantorel::Applications::TolvanrixModel::Session::TransferReport::TransferReportItem;

namespace
{
    const QString Window = QStringLiteral("qrc:///Views/LeftOrRightSessionPanels/TransferReport/TransferReportWindow.qml");

    // A report whose load answers at once with two users and one record.
    class FakeReport : public ITransferReportModel
    {
    public:
        void SetTransferReportChanged(ITransferReportChanged* l) override { listener = l; }
        void AddTransferReportItem(const TransferReportItem&) override {}
        void ClearTransferReportItems() override {}
        // Answers synchronously: it records the flag, fills one row and three users (the first one
        // empty), then tells the listener about the rows and afterwards about the users. The
        // second argument is the number of loads so far. With no listener set, only the stored
        // state changes.
        void LoadTransferReportAsync(bool selectFirstRowAfterLoad) override
        {
            loads.push_back(selectFirstRowAfterLoad);
            rows = {TransferReportItem(Pal::DateTime::FromComponents(2022, 5, 1, 8, 30, 0, 0), "host", "john",
                                       Vantorel::Core::Types::Logging::ClientOperation::Login)};
            filteredUsers = {"", "john", "mary"};
            if (listener)
            {
                listener->TransferReportChanged(rows, static_cast<int>(loads.size()));
                listener->FilteredUsersChanged(filteredUsers);
            }
        }
        std::vector<TransferReportItem> GetTransferReportItems() const override { return rows; }
        std::vector<std::string> GetFilteredUsers() const override { return filteredUsers; }
        int GetFilteredUserSelected() const override { return 0; }
        void SetFilteredUserSelected(int index) override { selections.push_back(index); }
        // Pairs with GetFilteredUserSelected always returning 0. at(0) throws std::out_of_range if
        // this is called before a load has filled the list.
        std::string GetFilteredUserSelectedAsString() const override { return filteredUsers.at(0); }
        std::string GetFilter() const override { return filter; }
        void SetFilter(const std::string& text) override { filters.push_back(text); }
        std::optional<Pal::LocalDateTime> GetFromDate() const override { return from; }
        // Both setters count into dateWrites, so a test can prove that showing the period on
        // opening did not write it back.
        void SetFromDate(const std::optional<Pal::LocalDateTime>& date) override
        {
            from = date;
            ++dateWrites;
        }
        std::optional<Pal::LocalDateTime> GetToDate() const override { return to; }
        void SetToDate(const std::optional<Pal::LocalDateTime>& date) override
        {
            to = date;
            ++dateWrites;
        }
        // Fixed at 2022-05-07 10:00, which the picker test expects as the from picker's
        // maximumDate.
        Pal::LocalDateTime GetMaximumDate() const override { return Pal::LocalDateTime::FromComponents(2022, 5, 7, 10, 0, 0); }

        ITransferReportChanged* listener = nullptr;
        std::vector<bool> loads;
        std::vector<TransferReportItem> rows;
        std::vector<std::string> filteredUsers;
        std::vector<int> selections;
        std::vector<std::string> filters;
        std::string filter;
        // Initial period 2022-04-07 to 2022-05-06 is what the two pickers must show straight after
        // opening.
        std::optional<Pal::LocalDateTime> from = Pal::LocalDateTime::FromComponents(2022, 4, 7, 10, 0, 0);
        std::optional<Pal::LocalDateTime> to = Pal::LocalDateTime::FromComponents(2022, 5, 6, 10, 0, 0);
        int dateWrites = 0;
    };

    class TransferReportWindowTest : public GuiTests::QmlFixture
    {
    protected:
        TransferReportWindowTest()
        {
            // Must be inserted before Open(), because the window looks the view model up through
            // the session map when it is created.
            session_.insert("transferReport", QVariant::fromValue<QObject*>(&viewModel_));
        }
        // Runs before the members are destroyed, so created windows go away while the view model
        // and session map they reference still exist.
        ~TransferReportWindowTest() override { DestroyCreated(); }

        QObject* Open() { return Create(Window, {{"session", QVariant::fromValue<QObject*>(&session_)}}); }

        // Declared before viewModel_, so it is initialised first and the view model receives a
        // live model.
        std::shared_ptr<FakeReport> report_ = std::make_shared<FakeReport>();
        TransferReportViewModel viewModel_{report_};
        QQmlPropertyMap session_;
    };

    TEST_F(TransferReportWindowTest, CompilesFromItsResource)
    {
        EXPECT_EQ(CompileErrors(Window), QStringList());
    }

    TEST_F(TransferReportWindowTest, OpeningLoadsTheReportOnceAndShowsIt)
    {
        QObject* window = Open();
        ASSERT_NE(nullptr, window);
        // Exactly one load, asked to select the first row afterwards.
        EXPECT_EQ(report_->loads, std::vector<bool>{true});
        EXPECT_EQ(Child(window, "reportTable")->property("rowCount").toInt(), 1);
        EXPECT_EQ(Child(window, "usersTable")->property("rowCount").toInt(), 3);
        EXPECT_EQ(Child(window, "pagingText")->property("text").toString(), "1-30 of 212");
        EXPECT_EQ(WarningsOf("TransferReport"), QStringList());
    }

    TEST_F(TransferReportWindowTest, ThePickersShowThePeriodWithoutWritingItBack)
    {
        QObject* window = Open();
        ASSERT_NE(nullptr, window);
        QObject* from = Child(window, "fromDatePicker");
        EXPECT_EQ(from->property("currentDate").toDateTime().date(), QDate(2022, 4, 7));
        EXPECT_EQ(from->property("maximumDate").toDateTime().date(), QDate(2022, 5, 7));
        EXPECT_EQ(Child(window, "toDatePicker")->property("currentDate").toDateTime().date(), QDate(2022, 5, 6));
        EXPECT_EQ(report_->dateWrites, 0);

        // A day the user picks goes to the model.
        from->setProperty("currentDate", QDateTime(QDate(2022, 3, 1), QTime(0, 0)));
        // The picked day 2022-03-01 00:00 reaches the model as the plain date 2022-03-01.
        ASSERT_TRUE(report_->from.has_value());
        EXPECT_EQ(*report_->from, Pal::LocalDateTime::FromDate(2022, 3, 1));
        EXPECT_EQ(WarningsOf("TransferReport"), QStringList());
    }

    TEST_F(TransferReportWindowTest, TheFilterFieldHandsWhatIsTypedToTheModel)
    {
        QObject* window = Open();
        ASSERT_NE(nullptr, window);
        // Two spaces must arrive unchanged: the field passes text on without trimming it.
        Child(window, "filterField")->setProperty("text", "  ");
        ASSERT_FALSE(report_->filters.empty());
        EXPECT_EQ(report_->filters.back(), "  ");
    }

    TEST_F(TransferReportWindowTest, CloseClosesTheWindow)
    {
        QObject* window = Open();
        ASSERT_NE(nullptr, window);
        // Shown first, so that the later false can only come from the close action.
        window->setProperty("visible", true);
        QObject* closeAction = Child(window, "closeButton")->property("action").value<QObject*>();
        ASSERT_NE(nullptr, closeAction);
        QMetaObject::invokeMethod(closeAction, "trigger");
        EXPECT_FALSE(window->property("visible").toBool());
    }
}
