/*
 * Checks the history model and its entries using strict gmock mocks, so any notification a test
 * did not expect fails it. Adding an entry or clearing tells the parent first, then the listener
 * with all entries and a change counter; GetHistory returns the entries and writes the counter
 * when given a pointer. The remaining tests check a default entry, how the finish time follows
 * from the start and elapsed seconds, and how an ended transfer and its job become an entry.
 */
#include "Vantorel/Applications/TolvanrixModel/Session/History/HistoryModel.h"

#include "Vantorel/Applications/TolvanrixModel/Session/Transfers/TestUploadDownload.h"
#include "Vantorel/Core/Types/Transfer/TransferStatus.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Vantorel::Applications::TolvanrixModel::Session::History;
using Vantorel::Core::Types::Transfer::TransferPhase;
using Vantorel::Core::Types::Transfer::TransferStatus;
using testing::_;
using testing::ElementsAre;
using testing::Field;
using testing::InSequence;
using testing::SizeIs;
using testing::StrictMock;

namespace
{
    class MockHistoryChanged : public IHistoryChanged
    {
    public:
        // Receives the full list after each change, together with the counter.
        MOCK_METHOD(void, HistoryChanged, (const std::vector<HistoryItem>& entries, int changeCount), (override));
    };

    class MockHistoryParent : public IHistoryParentCallbacks
    {
    public:
        MOCK_METHOD(void, HistoryListsChanged, (), (override));
    };

    // Builds an entry with only a name and a status; all other fields keep their defaults.
    HistoryItem Entry(const std::string& name, std::int32_t status)
    {
        HistoryItem item;
        item.jobName = name;
        item.status = status;
        return item;
    }

    std::vector<std::string> Names(const std::vector<HistoryItem>& items)
    {
        std::vector<std::string> names;
        for (const HistoryItem& item : items)
            names.push_back(item.jobName);
        return names;
    }

    class HistoryModelTest : public testing::Test
    {
    protected:
        HistoryModelTest()
        {
            model_.SetParentCallbacks(parent_);
            model_.SetHistoryChanged(&listener_);
        }

        int Counter() const
        {
            // Starts at -1, so a GetHistory that left the counter unwritten would show up.
            int counter = -1;
            model_.GetHistory(&counter);
            return counter;
        }

        // The parent is handed over as a shared pointer and is strict too, so every parent call
        // must be expected.
        std::shared_ptr<StrictMock<MockHistoryParent>> parent_ = std::make_shared<StrictMock<MockHistoryParent>>();
        StrictMock<MockHistoryChanged> listener_;
        HistoryModel model_;
    };

    TEST_F(HistoryModelTest, ACanceledEntryChangesAndReportsNothing)
    {
        // A canceled entry is dropped: the strict mocks would fail on any call, and the counter
        // stays 0.
        model_.AddHistoryItem(Entry("canceled", HistoryStatus::Canceled));

        EXPECT_TRUE(model_.GetHistory(nullptr).empty());
        EXPECT_EQ(0, Counter());
    }

    TEST_F(HistoryModelTest, EachAddedEntryTellsTheParentFirstThenTheListenerWithAllEntriesSoFar)
    {
        {
            // InSequence makes the four calls match only in this order, parent before listener for
            // each add.
            InSequence order;
            EXPECT_CALL(*parent_, HistoryListsChanged());
            EXPECT_CALL(listener_, HistoryChanged(SizeIs(1), 1));
            EXPECT_CALL(*parent_, HistoryListsChanged());
            // The second listener call carries both entries, oldest first, with counter 2.
            EXPECT_CALL(listener_, HistoryChanged(ElementsAre(Field(&HistoryItem::jobName, "done"),
                                                              Field(&HistoryItem::jobName, "broken")),
                                                  2));
        }
        model_.AddHistoryItem(Entry("done", HistoryStatus::Completed));
        model_.AddHistoryItem(Entry("broken", HistoryStatus::Failed));

        EXPECT_EQ(2, Counter());
    }

    TEST_F(HistoryModelTest, ClearingAStatusKeepsTheOthersInOrder)
    {
        // Three adds and one clear each reach the parent; the listener's three add calls are
        // checked, then cleared, so the clear can be expected on its own.
        EXPECT_CALL(*parent_, HistoryListsChanged()).Times(4);
        EXPECT_CALL(listener_, HistoryChanged(_, _)).Times(3);
        model_.AddHistoryItem(Entry("a", HistoryStatus::Failed));
        model_.AddHistoryItem(Entry("b", HistoryStatus::Completed));
        model_.AddHistoryItem(Entry("c", HistoryStatus::Failed));
        testing::Mock::VerifyAndClearExpectations(&listener_);

        // Removing b leaves a and c in their original order, and the counter goes from 3 to 4.
        EXPECT_CALL(listener_, HistoryChanged(ElementsAre(Field(&HistoryItem::jobName, "a"),
                                                          Field(&HistoryItem::jobName, "c")),
                                              4));
        model_.ClearHistoryWithStatus(HistoryStatus::Completed);

        int counter = 0;
        EXPECT_EQ((std::vector<std::string>{"a", "c"}), Names(model_.GetHistory(&counter)));
        EXPECT_EQ(4, counter);
    }

    TEST_F(HistoryModelTest, ClearingAStatusThatNoEntryHasKeepsTheCounterButStillReports)
    {
        EXPECT_CALL(*parent_, HistoryListsChanged()).Times(2);
        // Both listener calls carry the single entry and counter 1: the clear removes nothing and
        // does not count, yet it still notifies.
        EXPECT_CALL(listener_, HistoryChanged(SizeIs(1), 1)).Times(2);
        model_.AddHistoryItem(Entry("done", HistoryStatus::Completed));

        model_.ClearHistoryWithStatus(HistoryStatus::Failed);

        EXPECT_EQ(1, Counter());
    }

    TEST_F(HistoryModelTest, ClearHistoryEmptiesAndCountsEvenWhenAlreadyEmpty)
    {
        EXPECT_CALL(*parent_, HistoryListsChanged()).Times(2);
        // Clearing counts every time, even with nothing to remove: 1, then 2.
        EXPECT_CALL(listener_, HistoryChanged(SizeIs(0), 1));
        EXPECT_CALL(listener_, HistoryChanged(SizeIs(0), 2));
        model_.ClearHistory();
        model_.ClearHistory();
    }

    TEST_F(HistoryModelTest, WithoutListenerOrParentTheEntriesStillChange)
    {
        // A model with no listener and, at first, no parent; the add still changes the entries and
        // counts.
        HistoryModel model;
        model.AddHistoryItem(Entry("done", HistoryStatus::Completed));
        // The parent is attached only after the add, so only the clear reaches it.
        model.SetParentCallbacks(parent_);
        EXPECT_CALL(*parent_, HistoryListsChanged());
        model.ClearHistoryWithStatus(HistoryStatus::Completed);

        int counter = 0;
        EXPECT_TRUE(model.GetHistory(&counter).empty());
        // Both the add and the clear counted: 2.
        EXPECT_EQ(2, counter);
    }

    TEST_F(HistoryModelTest, AGoneParentIsSkipped)
    {
        // With the test's only reference dropped, no parent call is expected, and the add still
        // reaches the listener.
        parent_.reset();
        EXPECT_CALL(listener_, HistoryChanged(SizeIs(1), 1));
        model_.AddHistoryItem(Entry("done", HistoryStatus::Completed));
    }

    // The listener may read the model again from inside the notification.
    TEST_F(HistoryModelTest, TheListenerMayCallBackIntoTheModel)
    {
        EXPECT_CALL(*parent_, HistoryListsChanged());
        // The callback reads the history again from inside the notification and already sees the
        // new entry.
        EXPECT_CALL(listener_, HistoryChanged(_, 1)).WillOnce([this](const std::vector<HistoryItem>&, int) {
            EXPECT_EQ(1u, model_.GetHistory(nullptr).size());
        });
        model_.AddHistoryItem(Entry("done", HistoryStatus::Completed));
    }

    TEST(HistoryItemTest, TheDefaultEntryIsEmptyAndCompleted)
    {
        const HistoryItem item;
        EXPECT_TRUE(item.transferID.IsEmpty());
        EXPECT_TRUE(item.jobName.empty());
        EXPECT_EQ(HistoryStatus::Completed, item.status);
        EXPECT_EQ(0, item.totalBytes);
        EXPECT_TRUE(item.started.IsDefault());
    }

    TEST(HistoryItemTest, TheFinishIsTheStartMovedByTheElapsedSeconds)
    {
        struct Case
        {
            Pal::DateTime started;
            std::int64_t elapsedSeconds;
            std::string finished;
        };
        // The last component is the offset in minutes, as the ISO text shows: 60 gives +01:00 and
        // -300 gives -05:00. Adding 125 s to 10:00:00 gives 10:02:05; one minute before midnight
        // at year end plus 120 s rolls into the next day and year; zero seconds leaves the start
        // unchanged.
        const Case cases[] = {
            {Pal::DateTime::FromComponents(2018, 1, 17, 10, 0, 0, 60), 125, "2018-01-17T10:02:05+01:00"},
            {Pal::DateTime::FromComponents(2018, 12, 31, 23, 59, 0, 0), 120, "2019-01-01T00:01:00+00:00"},
            {Pal::DateTime::FromComponents(2018, 1, 17, 10, 0, 0, -300), 0, "2018-01-17T10:00:00-05:00"},
        };
        for (const Case& c : cases)
        {
            HistoryItem item;
            item.started = c.started;
            item.elapsedSeconds = c.elapsedSeconds;
            EXPECT_EQ(c.finished, item.GetFinished().ToIsoString()) << c.elapsedSeconds;
        }
    }

    TEST(HistoryItemTest, AnEndedTransferBecomesAnEntryFromItsStatusAndJob)
    {
        struct Case
        {
            TransferPhase phase;
            std::int32_t status;
        };
        // A completed phase becomes Completed; an aborted or cancelled phase becomes Failed, not
        // Canceled.
        const Case cases[] = {
            {TransferPhase::Completed, HistoryStatus::Completed},
            {TransferPhase::AbortedOrCancelled, HistoryStatus::Failed},
        };
        TestSupport::TestUploadDownload job;
        job.name = "Holiday photos";
        job.sourceLabel = L"/home/ann/Bilder \u00e9t\u00e9";
        job.destinationLabel = L"Share:/photos";
        job.startTime = Pal::DateTime::FromComponents(2020, 5, 1, 8, 30, 0, 120);
        for (const Case& c : cases)
        {
            TransferStatus status;
            status.guidId = Vantorel::Core::Types::Identifiers::TransferID(Pal::Guid::NewGuid());
            status.transferState = c.phase;
            status.totalBytes = 5000;
            // 61999 becomes 61 elapsed seconds in the entry, cut down to whole thousands without
            // rounding up.
            status.elapsedTime = 61999;
            status.receiveBandwidthInBytesPerSecond = 80.5;

            const HistoryItem item = HistoryItem::FromEndedTransfer(status, job);

            // The entry's id is the transfer's GUID.
            EXPECT_EQ(status.guidId.GetGuid(), item.transferID);
            EXPECT_EQ("Holiday photos", item.jobName);
            EXPECT_EQ(c.status, item.status);
            // The wide source label comes back as its UTF-8 bytes in the narrow string.
            EXPECT_EQ("/home/ann/Bilder \xc3\xa9t\xc3\xa9", item.source);
            EXPECT_EQ("Share:/photos", item.destination);
            EXPECT_EQ(5000, item.totalBytes);
            // The start time and its +02:00 offset come from the job, not from the status.
            EXPECT_EQ("2020-05-01T08:30:00+02:00", item.started.ToIsoString());
            EXPECT_EQ(61, item.elapsedSeconds);
            EXPECT_DOUBLE_EQ(80.5, item.averageSpeed);
        }
    }
}
