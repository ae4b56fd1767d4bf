/*
 * Tests ActivityModel, which keeps a list of ActivityItem and a change counter, and ActivityItem,
 * which presents one OverallStatus with its optional transfer. The model is observed through a
 * strict mock listener, so any ActivityChanged call that no test expects fails the test. Each
 * expected call checks the list it receives and the counter value. The item tests build statuses
 * with the Session and Transfer helpers and check the getters derived from the transfer, including
 * the rounding and range of the progress percentage.
 */
#include "Vantorel/Applications/TolvanrixModel/Activity/ActivityModel.h"

#include "Vantorel/Core/Types/Transfer/TransferStatus.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace Vantorel::Applications::TolvanrixModel::Activity;
using Vantorel::Core::Common::Channel::OverallStatus;
using Vantorel::Core::Types::Identifiers::ServerApplicationID;
using Vantorel::Core::Types::Identifiers::SessionID;
using Vantorel::Core::Types::Transfer::DataTransferDirection;
using Vantorel::Core::Types::Transfer::TransferPhase;
using Vantorel::Core::Types::Transfer::TransferStatus;
using testing::_;
using testing::ElementsAre;
using testing::SizeIs;
using testing::StrictMock;

namespace
{
    // Mocks the listener so that every notification is checked against expectations for the list
    // and the counter.
    class MockActivityChanged : public IActivityChanged
    {
    public:
        MOCK_METHOD(void, ActivityChanged, (const std::vector<ActivityItem>& entries, int changeCount), (override));
    };

    const SessionID FirstSession(Pal::Guid("11111111-2222-3333-4444-555555555555"));
    const SessionID SecondSession(Pal::Guid("66666666-2222-3333-4444-555555555555"));
    const Pal::DateTime Connected = Pal::DateTime::FromComponents(2021, 3, 4, 9, 15, 0, 60);

    // The connection time and the addresses are the same for every item; passing no transfer gives
    // a session with no transfer running.
    ActivityItem Session(const SessionID& id, const std::string& user,
                         std::unique_ptr<TransferStatus> transfer = nullptr)
    {
        return ActivityItem(OverallStatus(id, Connected, user, ServerApplicationID(), "10.0.0.1:30303",
                                          "10.0.0.2:50000", {}, std::nullopt, std::move(transfer), {}));
    }

    // Only the byte counts vary between the transfers the tests build.
    std::unique_ptr<TransferStatus> Transfer(std::int64_t bytesTransferred, std::int64_t totalBytes)
    {
        auto transfer = std::make_unique<TransferStatus>();
        transfer->transferName = "nightly";
        transfer->sourceLabel = L"C:/data";
        transfer->destinationLabel = L"Backup:/data";
        transfer->transferStartDateTime = Pal::DateTime::FromComponents(2021, 3, 4, 10, 0, 0, 60);
        transfer->transferState = TransferPhase::Transferring;
        transfer->receiveBandwidthInBytesPerSecond = 1250.5;
        transfer->dataTransferDirection = DataTransferDirection::Download;
        transfer->bytesTransferred = bytesTransferred;
        transfer->totalBytes = totalBytes;
        return transfer;
    }

    class ActivityModelTest : public testing::Test
    {
    protected:
        // The listener is attached for every test. It is declared before the model, so it is
        // destroyed after the model and outlives the raw pointer the model holds.
        ActivityModelTest() { model_.SetActivityChanged(&listener_); }

        // The counter is read through GetActivityItems' out-parameter, and -1 shows up if that
        // parameter is never written.
        int Counter() const
        {
            int counter = -1;
            model_.GetActivityItems(&counter);
            return counter;
        }

        StrictMock<MockActivityChanged> listener_;
        ActivityModel model_;
    };

    // Every add and every clear raises the counter by one and notifies the listener, even a clear
    // of a list that is already empty.
    TEST_F(ActivityModelTest, AddAndClearCountAndReportEveryChange)
    {
        EXPECT_CALL(listener_, ActivityChanged(SizeIs(1), 1));
        EXPECT_CALL(listener_, ActivityChanged(SizeIs(2), 2));
        EXPECT_CALL(listener_, ActivityChanged(SizeIs(0), 3));
        EXPECT_CALL(listener_, ActivityChanged(SizeIs(0), 4));
        model_.AddActivityItem(Session(FirstSession, "ann"));
        model_.AddActivityItem(Session(SecondSession, "bob"));
        model_.ClearActivity();
        model_.ClearActivity();
    }

    // The second answer compares equal item by item, so SetActivityItems returns false, the strict
    // mock gets no call and the counter stays at 1.
    TEST_F(ActivityModelTest, TheSameServerAnswerTwiceChangesNothingTheSecondTime)
    {
        const std::vector<ActivityItem> answer{Session(FirstSession, "ann"), Session(SecondSession, "bob")};
        EXPECT_CALL(listener_, ActivityChanged(ElementsAre(answer[0], answer[1]), 1));
        EXPECT_TRUE(model_.SetActivityItems(answer));

        // A new answer with equal statuses, not the same shared objects.
        EXPECT_FALSE(model_.SetActivityItems({Session(FirstSession, "ann"), Session(SecondSession, "bob")}));
        EXPECT_EQ(1, Counter());
    }

    // A change in one session's bytes, 10 then 20 of 100, makes the whole new list be reported in
    // one call with the counter at 2.
    TEST_F(ActivityModelTest, OneSessionsProgressReplacesTheWholeListAndReportsOnce)
    {
        EXPECT_CALL(listener_, ActivityChanged(_, 1));
        model_.SetActivityItems({Session(FirstSession, "ann", Transfer(10, 100)), Session(SecondSession, "bob")});

        const std::vector<ActivityItem> next{Session(FirstSession, "ann", Transfer(20, 100)),
                                             Session(SecondSession, "bob")};
        EXPECT_CALL(listener_, ActivityChanged(ElementsAre(next[0], next[1]), 2));
        EXPECT_TRUE(model_.SetActivityItems(next));
    }

    // A second empty answer equals the current empty list, so it returns false and sends no
    // notification.
    TEST_F(ActivityModelTest, AShorterOrLongerAnswerReplacesTheList)
    {
        EXPECT_CALL(listener_, ActivityChanged(SizeIs(2), 1));
        EXPECT_CALL(listener_, ActivityChanged(SizeIs(1), 2));
        EXPECT_CALL(listener_, ActivityChanged(SizeIs(0), 3));
        EXPECT_TRUE(model_.SetActivityItems({Session(FirstSession, "ann"), Session(SecondSession, "bob")}));
        EXPECT_TRUE(model_.SetActivityItems({Session(FirstSession, "ann")}));
        EXPECT_TRUE(model_.SetActivityItems({}));
        EXPECT_FALSE(model_.SetActivityItems({}));
    }

    // With the listener detached, the counter still reaches 2 after the set and the clear.
    // GetActivityItems also accepts a null out-parameter.
    TEST_F(ActivityModelTest, WithoutListenerTheListStillChangesAndADetachedListenerHearsNothing)
    {
        model_.SetActivityChanged(nullptr);
        EXPECT_TRUE(model_.SetActivityItems({Session(FirstSession, "ann")}));
        model_.ClearActivity();
        EXPECT_EQ(2, Counter());
        EXPECT_TRUE(model_.GetActivityItems(nullptr).empty());
    }

    // Without a transfer, the wide-string and string getters are empty and every optional getter
    // is empty.
    TEST(ActivityItemTest, ASessionWithoutTransferHasOnlyItsUserAndConnectionTime)
    {
        const ActivityItem item = Session(FirstSession, "ann");
        EXPECT_EQ("ann", item.GetUser());
        EXPECT_EQ(Connected, item.GetConnected());
        EXPECT_EQ(L"", item.GetSource());
        EXPECT_EQ(L"", item.GetDestination());
        EXPECT_EQ("", item.GetJobName());
        EXPECT_FALSE(item.GetDirection());
        EXPECT_FALSE(item.GetStarted());
        EXPECT_FALSE(item.GetStatus());
        EXPECT_FALSE(item.GetSpeed());
        EXPECT_FALSE(item.GetTransferred());
        EXPECT_FALSE(item.GetProgress());
    }

    // A default item has a default connection time, equals another default item and differs from a
    // real session.
    TEST(ActivityItemTest, TheDefaultEntryIsASessionOfNobodyWithoutTransfer)
    {
        const ActivityItem item;
        EXPECT_EQ("", item.GetUser());
        EXPECT_TRUE(item.GetConnected().IsDefault());
        EXPECT_FALSE(item.GetProgress());
        EXPECT_EQ(ActivityItem(), item);
        EXPECT_NE(Session(FirstSession, "ann"), item);
    }

    // With the helper's transfer, Download comes back as direction 1 and Transferring as status 1,
    // and the speed is the receive bandwidth.
    TEST(ActivityItemTest, ATransferringSessionShowsItsTransfer)
    {
        const ActivityItem item = Session(FirstSession, "ann", Transfer(5, 10));
        EXPECT_EQ(L"C:/data", item.GetSource());
        EXPECT_EQ(L"Backup:/data", item.GetDestination());
        EXPECT_EQ("nightly", item.GetJobName());
        EXPECT_EQ(std::optional<int>(1), item.GetDirection());
        EXPECT_EQ("2021-03-04T10:00:00+01:00", item.GetStarted()->ToIsoString());
        EXPECT_EQ(std::optional<int>(1), item.GetStatus());
        EXPECT_EQ(std::optional<double>(1250.5), item.GetSpeed());
        EXPECT_EQ(std::optional<std::int64_t>(5), item.GetTransferred());
    }

    TEST(ActivityItemTest, ATransferWithoutDirectionHasNone)
    {
        auto transfer = Transfer(5, 10);
        transfer->dataTransferDirection.reset();
        EXPECT_FALSE(Session(FirstSession, "ann", std::move(transfer)).GetDirection());
    }

    TEST(ActivityItemTest, ProgressIsTheWholePercentOfTheBytesMoved)
    {
        struct Case
        {
            std::int64_t transferred;
            std::int64_t total;
            std::optional<int> progress;
        };
        // Progress is empty when the total is 0 or negative. It is truncated, so 1 of 3 gives 33
        // and 2 of 3 gives 66, and it is clamped to 0 to 100, so 15 of 10 gives 100 and -5 of 10
        // gives 0. The INT64_MAX cases require 99 and 49, so the calculation must not overflow.
        const Case cases[] = {
            {0, 0, std::nullopt},
            {5, 0, std::nullopt},
            {5, -10, std::nullopt},
            {0, 10, 0},
            {5, 10, 50},
            {1, 3, 33},
            {2, 3, 66},
            {10, 10, 100},
            {15, 10, 100},
            {-5, 10, 0},
            {INT64_MAX - 1, INT64_MAX, 99},
            {INT64_MAX / 2, INT64_MAX, 49},
        };
        for (const Case& c : cases)
            EXPECT_EQ(c.progress, Session(FirstSession, "ann", Transfer(c.transferred, c.total)).GetProgress())
                << c.transferred << " of " << c.total;
    }

    TEST(ActivityItemTest, CopiesShareTheStatusAndEqualityFollowsTheStatus)
    {
        const ActivityItem item = Session(FirstSession, "ann", Transfer(5, 10));
        const ActivityItem copy = item;
        // Both copies return the same address for the user name, so a copy shares the status
        // object instead of duplicating it.
        EXPECT_EQ(&item.GetOverallStatus().UserName(), &copy.GetOverallStatus().UserName());
        EXPECT_EQ(item, Session(FirstSession, "ann", Transfer(5, 10)));
        // Equality compares status contents: one more byte transferred, a missing transfer or
        // another user each makes the items differ.
        EXPECT_NE(item, Session(FirstSession, "ann", Transfer(6, 10)));
        EXPECT_NE(item, Session(FirstSession, "ann"));
        EXPECT_NE(item, Session(FirstSession, "bob", Transfer(5, 10)));
    }
}
