/*
 * Drives a TransferReportModel through a queued runner, a strict mock of the server administration
 * and a strict mock listener, with a clock fixed at Now so the default date range is known. Each
 * load is only posted to the runner and runs when the test calls RunAll, so tests can check what
 * was posted, drop the model or runner before it runs, and catch exceptions thrown by the load.
 * Strict mocks fail on any unexpected server request or notification, so a test that expects no
 * notification says so by setting no expectation. Load and LoadQuietly clear expectations after
 * each load so later steps start fresh.
 */
#include "Vantorel/Applications/TolvanrixModel/Session/TransferReport/TransferReportModel.h"

#include "support/QueuedRunner.h"
#include "Vantorel/Core/Types/Exceptions/UserException.h"
#include "Vantorel/Engine/IRemoteAdministration.h"
#include "support/ExceptionText.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Vantorel::Applications::TolvanrixModel::Session::TransferReport;
using Vantorel::Core::Common::User::UserAccountData;
using Vantorel::Core::Types::Logging::ClientOperation;
using TestSupport::MessageOf;
using TestSupport::QueuedRunner;
using testing::_;
using testing::ElementsAre;
using testing::InSequence;
using testing::Return;
using testing::SizeIs;
using testing::StrictMock;
using Strings = std::vector<std::string>;
using OptionalDate = std::optional<Pal::LocalDateTime>;

namespace
{
    // The administration of a client; only the report and the user accounts are asked for.
    class MockAdministration : public Vantorel::Engine::IRemoteAdministration
    {
    public:
        // Only these two members are mocked; every other member gives a fixed answer, so the
        // strict wrapper flags only unexpected report or account requests.
        MOCK_METHOD(std::vector<UserAccountData>, GetUserAccountData, (), (override));
        MOCK_METHOD(std::vector<TransferReportItem>, GetUserReportLogInformation,
                    (const Pal::LocalDateTime& start, const Pal::LocalDateTime& end), (override));

        std::optional<bool> IsAdministrator() override { return true; }
        std::optional<bool> IsReadOnly() override { return false; }
        std::optional<bool> IsLockedToRootMountPoint() override { return false; }
        std::optional<bool> GetServerTransferCapability() override { return true; }
        std::optional<bool> GetServerVersionCapability() override { return true; }
        std::vector<Vantorel::Core::Common::Channel::OverallStatus> GetOverallStatusOfAllSessions() override
        {
            return {};
        }
        void SetMountPointInformation(const std::vector<Vantorel::Core::Types::IO::MountPointInformation>&) override {}
        std::vector<Vantorel::Core::Types::IO::MountPointInformation> GetMountPointInformation() override { return {}; }
        Vantorel::Core::Types::Network::OwnedAdvancedInformation GetAdvancedInformation() override { return nullptr; }
        void SetAdvancedInformation(const std::optional<Vantorel::Core::Common::Channel::ChannelType>&) override {}
        void SetUserAccountData(const std::vector<UserAccountData>&, bool) override {}
        std::string GetServerLogInformation() override { return {}; }
    };

    // Wrapped in StrictMock by the fixture, so any notification without a matching expectation
    // fails the test.
    class MockTransferReportChanged : public ITransferReportChanged
    {
    public:
        MOCK_METHOD(void, TransferReportChanged, (const std::vector<TransferReportItem>& rows, int changeCount),
                    (override));
        MOCK_METHOD(void, UsersChanged, (const Strings& users), (override));
        MOCK_METHOD(void, FilteredUsersChanged, (const Strings& filteredUsers), (override));
        MOCK_METHOD(void, FilterChanged, (const std::string& filter), (override));
        MOCK_METHOD(void, FilteredUserSelectedChanged, (int index), (override));
        MOCK_METHOD(void, FromDateChanged, (const OptionalDate& date), (override));
        MOCK_METHOD(void, ToDateChanged, (const OptionalDate& date), (override));
        MOCK_METHOD(void, MaximumDateChanged, (const Pal::LocalDateTime& date), (override));
    };

    // Tomorrow is Now plus one day to the second; the model's default to-date and maximum date are
    // expected to equal it.
    const Pal::LocalDateTime Now = Pal::LocalDateTime::FromComponents(2024, 5, 10, 14, 30, 15);
    const Pal::LocalDateTime Tomorrow = Pal::LocalDateTime::FromComponents(2024, 5, 11, 14, 30, 15);

    // Only the name varies, so the accounts built here differ by name alone.
    UserAccountData Account(const std::string& name)
    {
        return UserAccountData(name, std::nullopt, false, false, false, {}, L"", "$S$HASH");
    }

    std::vector<UserAccountData> Accounts(const Strings& names)
    {
        std::vector<UserAccountData> accounts;
        for (const std::string& name : names)
            accounts.push_back(Account(name));
        return accounts;
    }

    // All records share one timestamp and host, so two records differ only by user and operation,
    // which the row comparisons rely on.
    TransferReportItem Record(const std::string& user, ClientOperation operation)
    {
        return TransferReportItem(Pal::DateTime::FromComponents(2024, 5, 9, 8, 0, 0, 0), "host", user, operation);
    }

    class TransferReportModelTest : public testing::Test
    {
    protected:
        // The listener is attached before any test step, so notifications from the first setter or
        // load already reach the strict mock.
        TransferReportModelTest() { model_->SetTransferReportChanged(&listener_); }

        // Posts a load and runs it with the server's report and accounts.
        void Load(const std::vector<TransferReportItem>& report, const Strings& users)
        {
            // Each server request is allowed exactly once per load; the range arguments are
            // ignored here, and tests that check them set their own expectations.
            EXPECT_CALL(*client_, GetUserReportLogInformation(_, _)).WillOnce(Return(report));
            EXPECT_CALL(*client_, GetUserAccountData()).WillOnce(Return(Accounts(users)));
            model_->LoadTransferReportAsync(true);
            runner_->RunAll();
            // Clearing lets the next Load on the same fixture set fresh once-only expectations
            // without earlier ones being matched against later calls.
            testing::Mock::VerifyAndClearExpectations(client_.get());
        }

        // A load whose notifications are not the point of the test.
        void LoadQuietly(const std::vector<TransferReportItem>& report, const Strings& users)
        {
            EXPECT_CALL(listener_, TransferReportChanged(_, _));
            // AtMost(1) because the filtered list is only reported when it differs from the last
            // one, which a repeated load with the same users does not.
            EXPECT_CALL(listener_, FilteredUsersChanged(_)).Times(testing::AtMost(1));
            EXPECT_CALL(listener_, UsersChanged(_));
            Load(report, users);
            testing::Mock::VerifyAndClearExpectations(&listener_);
        }

        // Shared with the model; posted tasks wait here until RunAll.
        std::shared_ptr<QueuedRunner> runner_ = std::make_shared<QueuedRunner>();
        std::shared_ptr<StrictMock<MockAdministration>> client_ = std::make_shared<StrictMock<MockAdministration>>();
        StrictMock<MockTransferReportChanged> listener_;
        // The clock always returns Now, which fixes the default dates the first test checks.
        std::shared_ptr<TransferReportModel> model_ =
            TransferReportModel::Create(runner_, client_, [] { return Now; });
    };

    TEST_F(TransferReportModelTest, ANewReportCoversTheLastThirtyDaysUpToTomorrowAndHasNoUsers)
    {
        EXPECT_EQ(OptionalDate(Tomorrow), model_->GetToDate());
        // The from-date is 30 days before Tomorrow at the same time of day, which is 2024-04-11.
        EXPECT_EQ(OptionalDate(Pal::LocalDateTime::FromComponents(2024, 4, 11, 14, 30, 15)), model_->GetFromDate());
        EXPECT_EQ(Tomorrow, model_->GetMaximumDate());
        EXPECT_TRUE(model_->GetTransferReportItems().empty());
        EXPECT_TRUE(model_->GetFilteredUsers().empty());
        EXPECT_EQ(0, model_->GetFilteredUserSelected());
        EXPECT_EQ("", model_->GetFilter());
        EXPECT_THROW(
            {
                try
                {
                    // The selection starts at 0 while the filtered list is empty, so reading it as
                    // a name throws std::out_of_range; the test also pins that message.
                    model_->GetFilteredUserSelectedAsString();
                }
                catch (const std::out_of_range& e)
                {
                    EXPECT_STREQ("invalid vector<T> subscript", e.what());
                    throw;
                }
            },
            std::out_of_range);
    }

    TEST(TransferReportModelCreationTest, AClockAtTheEndOfTheRangeCannotMakeTheDefaultRange)
    {
        const auto lastDay = [] { return Pal::LocalDateTime::FromComponents(9999, 12, 30, 12, 0, 0); };
        // Create gets no runner and no client; the clock alone makes it throw with the message
        // Invalid state.
        EXPECT_EQ("Invalid state.", MessageOf([&] { TransferReportModel::Create({}, nullptr, lastDay); }));
    }

    TEST_F(TransferReportModelTest, ALoadAsksForTheDateRangeAndTheAccountsThenReportsRowsAndUsers)
    {
        // The range sent to the server is the model's current from-date and Tomorrow, the default
        // to-date.
        EXPECT_CALL(*client_, GetUserReportLogInformation(*model_->GetFromDate(), Tomorrow))
            .WillOnce(Return(std::vector<TransferReportItem>{Record("b", ClientOperation::Login)}));
        EXPECT_CALL(*client_, GetUserAccountData()).WillOnce(Return(Accounts({"b", "a"})));
        {
            // Rows are reported first, then the filtered list with an empty entry in front, then
            // the full list, both in the order the server returned the accounts (b before a, not
            // sorted).
            InSequence order;
            // The second argument is the change counter, 1 after the first load that changed the
            // rows.
            EXPECT_CALL(listener_, TransferReportChanged(SizeIs(1), 1));
            EXPECT_CALL(listener_, FilteredUsersChanged(Strings{"", "b", "a"}));
            EXPECT_CALL(listener_, UsersChanged(Strings{"b", "a"}));
        }
        // Loading only posts a task; nothing reaches the server before RunAll.
        model_->LoadTransferReportAsync(false);
        ASSERT_EQ(1u, runner_->posted.size());
        EXPECT_EQ("LoadTransferReportAsync", runner_->posted[0].debugName);
        // Each load is posted under its method name with error code 41.
        EXPECT_EQ(std::optional<int>(41), runner_->posted[0].errorCode);
        runner_->RunAll();

        EXPECT_EQ((Strings{"", "b", "a"}), model_->GetFilteredUsers());
        // Selection 0 is the empty entry at the head of the filtered list, so it reads as an empty
        // name.
        EXPECT_EQ("", model_->GetFilteredUserSelectedAsString());
        EXPECT_EQ(std::vector<TransferReportItem>{Record("b", ClientOperation::Login)}, model_->GetTransferReportItems());
    }

    TEST_F(TransferReportModelTest, AnUnchangedReportKeepsItsCounterButIsReportedAgain)
    {
        const std::vector<TransferReportItem> report{Record("ann", ClientOperation::Upload)};
        LoadQuietly(report, {"ann"});

        // The same rows as before keep the counter at 1, yet TransferReportChanged is still sent;
        // the unchanged filtered list is not reported, since the strict listener has no
        // expectation for it.
        EXPECT_CALL(listener_, TransferReportChanged(SizeIs(1), 1));
        EXPECT_CALL(listener_, UsersChanged(Strings{"ann"}));
        Load(report, {"ann"});

        // A different row set raises the counter to 2.
        EXPECT_CALL(listener_, TransferReportChanged(SizeIs(2), 2));
        EXPECT_CALL(listener_, UsersChanged(Strings{"ann"}));
        Load({Record("ann", ClientOperation::Upload), Record("ann", ClientOperation::Logout)}, {"ann"});
    }

    TEST_F(TransferReportModelTest, AbsentDatesAreSentAsTheDefaultDate)
    {
        EXPECT_CALL(listener_, FromDateChanged(OptionalDate()));
        EXPECT_CALL(listener_, ToDateChanged(OptionalDate()));
        // Clearing either date reports an empty optional and also re-reports the maximum date,
        // hence two MaximumDateChanged calls.
        EXPECT_CALL(listener_, MaximumDateChanged(Tomorrow)).Times(2);
        model_->SetFromDate(std::nullopt);
        model_->SetToDate(std::nullopt);

        // With both dates absent the request carries default-constructed dates instead of being
        // skipped.
        EXPECT_CALL(*client_, GetUserReportLogInformation(Pal::LocalDateTime(), Pal::LocalDateTime()))
            .WillOnce(testing::Throw(Vantorel::Core::Types::Exceptions::UserException(10)));
        // A failed request still reports an empty row list before the exception leaves RunAll.
        EXPECT_CALL(listener_, TransferReportChanged(SizeIs(0), _));
        model_->LoadTransferReportAsync(true);
        EXPECT_THROW(runner_->RunAll(), Vantorel::Core::Types::Exceptions::UserException);
    }

    TEST_F(TransferReportModelTest, AFailedLoadReachesTheRunnerAndLeavesNoStaleRows)
    {
        // The runner shows a user error (10, 11, 12 for the dates) with its own code, anything else as 41.
        struct Case
        {
            const char* name;
            std::function<void()> arrange;
            std::string failure;
        };
        // Each case first loads one row and user ann, then fails the next load at a different
        // step: the report request itself, or the account request after it.
        const std::vector<Case> cases = {
            {"the dates are refused",
             [this] {
                 EXPECT_CALL(*client_, GetUserReportLogInformation(_, _))
                     .WillOnce(testing::Throw(Vantorel::Core::Types::Exceptions::UserException(12)));
             },
             "Start date must be before the end date."},
            {"the connection is lost before the accounts",
             [this] {
                 EXPECT_CALL(*client_, GetUserReportLogInformation(_, _))
                     .WillOnce(Return(std::vector<TransferReportItem>{}));
                 // The report request succeeds here, so the failure comes after new rows were
                 // available; they are still not kept.
                 EXPECT_CALL(*client_, GetUserAccountData()).WillOnce(testing::Throw(Pal::RuntimeException("lost")));
             },
             "lost"},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            LoadQuietly({Record("ann", ClientOperation::Login)}, {"ann"});
            c.arrange();
            // The rows of other dates are not shown as if they were the report asked for.
            EXPECT_CALL(listener_, TransferReportChanged(SizeIs(0), _));
            model_->LoadTransferReportAsync(true);
            ASSERT_EQ(1u, runner_->posted.size());
            // The posted code is 41 in both cases, before the failure is known.
            EXPECT_EQ(41, runner_->posted[0].errorCode);
            std::string failure = "<nothing thrown>";
            try
            {
                runner_->RunAll();
            }
            catch (const std::exception& e)
            {
                // The model does not swallow the exception, so its message identifies the failing
                // step.
                failure = e.what();
            }
            EXPECT_EQ(c.failure, failure);
            testing::Mock::VerifyAndClearExpectations(client_.get());
            testing::Mock::VerifyAndClearExpectations(&listener_);
            EXPECT_TRUE(model_->GetTransferReportItems().empty());
            // The user lists from the earlier load survive a failed load; only the rows are
            // cleared.
            EXPECT_EQ((Strings{"", "ann"}), model_->GetFilteredUsers());
        }
    }

    TEST_F(TransferReportModelTest, TheFilterIsTrimmedAndMatchesNameBeginningsWithoutBlanksOrCase)
    {
        LoadQuietly({}, {"john", "Johnny", "jo", "Mary"});
        {
            InSequence order;
            // Surrounding blanks are trimmed but the inner blank stays in the stored filter;
            // matching uses the normalized john, which selects john and Johnny but not jo (shorter
            // than the filter) nor Mary.
            EXPECT_CALL(listener_, FilterChanged("Jo hn"));
            EXPECT_CALL(listener_, FilteredUsersChanged(Strings{"", "john", "Johnny"}));
        }
        model_->SetFilter(" \tJo hn\r\n");
        // This trims to the same Jo hn, so the strict listener gets no second FilterChanged.
        model_->SetFilter("Jo hn ");
        EXPECT_EQ("Jo hn", model_->GetFilter());

        // A new filter that matches the same names changes only the filter.
        EXPECT_CALL(listener_, FilterChanged("JOHN"));
        model_->SetFilter("JOHN");

        EXPECT_CALL(listener_, FilterChanged("x"));
        // No name matches x, leaving only the empty head entry.
        EXPECT_CALL(listener_, FilteredUsersChanged(Strings{""}));
        model_->SetFilter("x");
    }

    TEST_F(TransferReportModelTest, ANewUserListIsFilteredWithTheCurrentFilter)
    {
        // A filter set before any load is applied to the next user list: m matches Mary and mike
        // regardless of case but not ann, and the full list keeps the server order.
        EXPECT_CALL(listener_, FilterChanged("m"));
        EXPECT_CALL(listener_, FilteredUsersChanged(Strings{""}));
        model_->SetFilter("m");

        EXPECT_CALL(listener_, TransferReportChanged(_, _));
        EXPECT_CALL(listener_, FilteredUsersChanged(Strings{"", "Mary", "mike"}));
        EXPECT_CALL(listener_, UsersChanged(Strings{"Mary", "ann", "mike"}));
        Load({}, {"Mary", "ann", "mike"});
    }

    TEST_F(TransferReportModelTest, TheSelectionIsStoredWithoutCheckAndReadAsANameWhenInRange)
    {
        LoadQuietly({}, {"ann", "bob"});
        // 0 equals the current selection, so nothing is reported.
        model_->SetFilteredUserSelected(0);

        EXPECT_CALL(listener_, FilteredUserSelectedChanged(2));
        model_->SetFilteredUserSelected(2);
        // Index 2 in the list of empty entry, ann and bob is bob.
        EXPECT_EQ("bob", model_->GetFilteredUserSelectedAsString());

        // The filter shrinks the list below the selection, which stays.
        EXPECT_CALL(listener_, FilterChanged("a"));
        EXPECT_CALL(listener_, FilteredUsersChanged(Strings{"", "ann"}));
        model_->SetFilter("a");
        EXPECT_EQ(2, model_->GetFilteredUserSelected());
        // The stored index 2 is past the end of the two-entry list, so reading the name throws
        // instead of clamping.
        EXPECT_THROW(model_->GetFilteredUserSelectedAsString(), std::out_of_range);

        EXPECT_CALL(listener_, FilteredUserSelectedChanged(-1));
        model_->SetFilteredUserSelected(-1);
        // A negative index is stored as given and also throws on reading.
        EXPECT_THROW(model_->GetFilteredUserSelectedAsString(), std::out_of_range);
    }

    TEST_F(TransferReportModelTest, ADateChangesOnlyWhenItDiffersToTheSecond)
    {
        const OptionalDate from = model_->GetFromDate();
        // Setting the current from-date, the same value built other ways, or Tomorrow as the
        // to-date changes nothing, so the strict listener stays silent.
        model_->SetFromDate(from);
        model_->SetFromDate(*from + 0);          // the same second
        model_->SetFromDate(from->AddSeconds(0));
        model_->SetToDate(Tomorrow);

        const Pal::LocalDateTime earlier = Pal::LocalDateTime::FromDate(2024, 1, 1);
        {
            // Each date change is followed by MaximumDateChanged, which stays Tomorrow; the
            // to-date may equal the from-date.
            InSequence order;
            EXPECT_CALL(listener_, FromDateChanged(OptionalDate(earlier)));
            EXPECT_CALL(listener_, MaximumDateChanged(Tomorrow));
            EXPECT_CALL(listener_, ToDateChanged(OptionalDate(earlier)));
            EXPECT_CALL(listener_, MaximumDateChanged(Tomorrow));
        }
        model_->SetFromDate(earlier);
        model_->SetToDate(earlier);
        EXPECT_EQ(OptionalDate(earlier), model_->GetFromDate());
        EXPECT_EQ(OptionalDate(earlier), model_->GetToDate());
    }

    TEST_F(TransferReportModelTest, FractionsOfASecondDoNotCountAsAChange)
    {
        const OptionalDate from = model_->GetFromDate();
        // Adds 250000 microseconds to the underlying time value; the from-date read back is the
        // original, so the fraction is neither stored nor reported.
        const Pal::LocalDateTime withFraction(from->Value() + boost::posix_time::microseconds(250000));
        model_->SetFromDate(withFraction);
        EXPECT_EQ(from, model_->GetFromDate());
    }

    TEST_F(TransferReportModelTest, RowsAddedOrClearedByHandAreCountedAndReported)
    {
        // Each manual change raises the counter: adding a row gives 1, clearing gives 2 with no
        // rows.
        EXPECT_CALL(listener_, TransferReportChanged(SizeIs(1), 1));
        EXPECT_CALL(listener_, TransferReportChanged(SizeIs(0), 2));
        model_->AddTransferReportItem(Record("ann", ClientOperation::Create));
        model_->ClearTransferReportItems();
    }

    TEST_F(TransferReportModelTest, WithoutListenerNothingIsReportedButTheStateChanges)
    {
        // A null listener is accepted; otherwise the strict mock would fail on the notifications
        // that follow.
        model_->SetTransferReportChanged(nullptr);
        model_->SetFilter("a");
        model_->SetFromDate(std::nullopt);
        // Selection 3 is stored without check, and the filter a applied at load leaves the empty
        // entry and ann out of ann and bob.
        model_->SetFilteredUserSelected(3);
        Load({Record("ann", ClientOperation::Login)}, {"ann", "bob"});
        EXPECT_EQ((Strings{"", "ann"}), model_->GetFilteredUsers());
        EXPECT_EQ(1u, model_->GetTransferReportItems().size());
    }

    TEST_F(TransferReportModelTest, AGoneModelLoadsNothingAndAGoneRunnerPostsNothing)
    {
        model_->LoadTransferReportAsync(true);
        model_->SetTransferReportChanged(nullptr);
        // The model is released before its posted load runs; the task then asks the strict client
        // nothing.
        model_.reset();
        runner_->RunAll();

        // The client is strict: any request it received would fail the test.
        auto runner = std::make_shared<QueuedRunner>();
        const auto model = TransferReportModel::Create(runner, client_, [] { return Now; });
        // With the runner released, a load neither throws nor reaches the client.
        runner.reset();
        EXPECT_NO_THROW(model->LoadTransferReportAsync(true));
    }

    TEST(TransferReportUsersTest, NamesAndFilterAreComparedWithoutWhiteSpaceAndWithAsciiLettersInLowerCase)
    {
        // Whitespace of any kind is removed, not only at the ends, and only ASCII letters are
        // lowercased; punctuation such as . ' @ is kept.
        const std::pair<std::string, std::string> cases[] = {
            {"Jo hn", "john"},
            {" \tA\vB\fC\r\n", "abc"},
            {"\xc3\x84" "BC", "\xc3\x84" "bc"}, // the bytes of a non-ASCII letter stay as they are
            {"mary.o'neil@HOST", "mary.o'neil@host"},
            {"", ""},
        };
        for (const auto& [text, normalized] : cases)
            EXPECT_EQ(normalized, TransferReportUsers::NormalizeForFilter(text)) << text;
    }
}
