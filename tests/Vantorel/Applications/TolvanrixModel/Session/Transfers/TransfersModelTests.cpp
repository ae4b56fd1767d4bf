/*
 * Checks the transfer list model through its listener and parent interfaces, with a queued runner
 * standing in for the background thread. Rows are added with TransfersItem::Create over
 * TestUploadDownload jobs. Each list change hands the listener a copy of all rows plus a change
 * counter, which GetTransfers also returns. Bandwidth-limit requests and settings are posted to
 * the runner and take effect only when the test runs the queue. That lets a test change the list,
 * drop the model or drop the runner between posting and running. The parent and listener are
 * strict mocks, so any call a test does not expect fails it.
 */
#include "Vantorel/Applications/TolvanrixModel/Session/Transfers/TransfersModel.h"


#include "support/QueuedRunner.h"
#include "Vantorel/Applications/TolvanrixModel/Session/Transfers/TestUploadDownload.h"
#include "support/ExceptionText.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace Vantorel::Applications::TolvanrixModel::Session::Transfers;
using Vantorel::Core::Types::Identifiers::TransferID;
using Vantorel::Core::Types::Job::IUploadDownload;
using Vantorel::Core::Types::Network::BandwidthBitsPerSecond;
using Vantorel::Core::Types::Network::OptionalBandwidth;
using TestSupport::MessageOf;
using TestSupport::QueuedRunner;
using TestSupport::TestTransferClient;
using TestSupport::TestUploadDownload;
using testing::_;
using testing::ElementsAre;
using testing::Field;
using testing::InSequence;
using testing::Optional;
using testing::SizeIs;
using testing::StrictMock;

namespace
{
    // Strict mock of the listener: each test states which of the three notifications it expects,
    // and any other call fails the test.
    class MockTransfersChanged : public ITransfersChanged
    {
    public:
        MOCK_METHOD(void, TransferStateChanged, (const std::optional<TransferState>& state), (override));
        MOCK_METHOD(void, TransfersChanged, (const std::vector<TransfersItem>& rows, int changeCount), (override));
        MOCK_METHOD(void, TransferSelectedChanged, (int index), (override));
    };

    // Strict mock of the parent, which receives bandwidth-limit answers, request failures and
    // cancel requests forwarded by row index.
    class MockTransfersParent : public ITransfersParentCallbacks
    {
    public:
        MOCK_METHOD(void, BandwithLimitForCurrentTransferChanged,
                    (const TransferID& transferId, OptionalBandwidth limit, const std::string& limitText,
                     int unitIndex),
                    (override));
        MOCK_METHOD(void, BandwithLimitRequestFailed, (), (override));
        MOCK_METHOD(void, RemoveOrCancelTransfer, (int index), (override));
    };

    // Matcher for a row whose job pointer is the given job, used inside ElementsAre to check both
    // which rows are sent and their order.
    auto JobIs(const IUploadDownload* job)
    {
        return Field(&TransfersItem::job, job);
    }

    class TransfersModelTest : public testing::Test
    {
    protected:
        // Both callbacks are set before any row exists, so every notification reaches the mocks;
        // the three jobs start with no transfer id and no client until Started is called on them.
        TransfersModelTest()
        {
            model_->SetParentCallbacks(parent_);
            model_->SetTransfersChanged(&listener_);
            for (auto& job : jobs_)
                job = std::make_unique<TestUploadDownload>();
        }

        // A job of the given client, started under a fresh transfer id.
        TestUploadDownload& Started(std::size_t index, std::shared_ptr<TestTransferClient> client = nullptr)
        {
            TestUploadDownload& job = *jobs_[index];
            // A fresh id on each call, so no two started jobs share one and IsCurrentTransfer can
            // tell them apart.
            job.transferId = Pal::Guid::NewGuid();
            // Jobs started without a client share the fixture's client_; tests that remove rows by
            // client pass a second client for some jobs.
            job.client = client ? client : client_;
            return job;
        }

        // Dereferences the job's transfer id, so it may only be called for a job that went through
        // Started.
        static TransferID IdOf(const TestUploadDownload& job) { return TransferID(*job.transferId); }

        // Adds rows for jobs_[0] through jobs_[count - 1], so count is at most 3, and expects
        // exactly one notification per row. It then clears the listener's expectations so the
        // test's own EXPECT_CALLs start from nothing. After AddRows(n) on a fresh model the change
        // counter is n.
        void AddRows(std::size_t count)
        {
            EXPECT_CALL(listener_, TransfersChanged(_, _)).Times(static_cast<int>(count));
            for (std::size_t i = 0; i < count; ++i)
                model_->AddTransfer(TransfersItem::Create("job " + std::to_string(i), L"from", L"to", jobs_[i].get()));
            testing::Mock::VerifyAndClearExpectations(&listener_);
        }

        // Reads only the change counter from GetTransfers; it starts at -1 so a call that left it
        // untouched would show.
        int Counter() const
        {
            int counter = -1;
            model_->GetTransfers(&counter);
            return counter;
        }

        // The queue records each posted action with its debug name and error code and runs them
        // only when asked, which lets tests act between posting and running.
        std::shared_ptr<QueuedRunner> runner_ = std::make_shared<QueuedRunner>();
        std::shared_ptr<TestTransferClient> client_ = std::make_shared<TestTransferClient>();
        // Passed to the model as a shared_ptr; one test resets it to show the model no longer
        // calls the parent once the test lets it go.
        std::shared_ptr<StrictMock<MockTransfersParent>> parent_ = std::make_shared<StrictMock<MockTransfersParent>>();
        StrictMock<MockTransfersChanged> listener_;
        std::shared_ptr<TransfersModel> model_ = TransfersModel::Create(runner_, Pal::Guid::NewGuid(), std::nullopt);
        // Owned here, not by the rows: each row keeps only a raw job pointer, so a test can
        // destroy a job while a posted action is still queued.
        std::unique_ptr<TestUploadDownload> jobs_[3];
    };

    // Each add raises the counter by one and sends the whole list in insertion order. With three
    // jobs the counts go 1, 2, 3, and the rows hold job 0, then jobs 0 and 1, then all three.
    TEST_F(TransfersModelTest, EachAddedRowCountsAndHandsACopyOfAllRowsSoFar)
    {
        {
            InSequence order;
            EXPECT_CALL(listener_, TransfersChanged(ElementsAre(JobIs(jobs_[0].get())), 1));
            EXPECT_CALL(listener_, TransfersChanged(ElementsAre(JobIs(jobs_[0].get()), JobIs(jobs_[1].get())), 2));
            EXPECT_CALL(listener_, TransfersChanged(SizeIs(3), 3));
        }
        for (auto& job : jobs_)
            model_->AddTransfer(TransfersItem::Create("name", L"from", L"to", job.get()));
        EXPECT_FALSE(model_->IsTransferListEmpty());
    }

    // Clearing two rows sends an empty list with count 3, and clearing the already-empty list
    // still counts and notifies, giving 4.
    TEST_F(TransfersModelTest, ClearingCountsAndReportsEvenAnEmptyList)
    {
        AddRows(2);
        EXPECT_CALL(listener_, TransfersChanged(SizeIs(0), 3));
        EXPECT_CALL(listener_, TransfersChanged(SizeIs(0), 4));
        model_->ClearTransfers();
        model_->ClearTransfers();
        EXPECT_TRUE(model_->IsTransferListEmpty());
    }

    // Rows are matched by client. A new client matches no row, changes nothing and sends nothing,
    // since the strict listener has no expectation. Removing the other client's two rows raises
    // the counter by two, from 3 to 5, but sends a single notification holding only job 1.
    TEST_F(TransfersModelTest, RemovingAClientsRowsCountsEachRowAndReportsOnce)
    {
        const auto other = std::make_shared<TestTransferClient>();
        Started(0, other);
        Started(1);
        Started(2, other);
        AddRows(3);

        model_->RemoveTransfersOfClient(TestTransferClient());
        EXPECT_EQ(3, Counter());

        EXPECT_CALL(listener_, TransfersChanged(ElementsAre(JobIs(jobs_[1].get())), 5));
        model_->RemoveTransfersOfClient(*other);
        EXPECT_EQ(5, Counter());
    }

    // Indexes -1 and 2 lie outside two rows: the call returns false, writes nullptr over the
    // out-parameter's old value and leaves the counter at 2. Index 1 removes the second row,
    // returns its job and counts once.
    TEST_F(TransfersModelTest, RemoveTransferAtHandsBackTheJobOfAnExistingRowOnly)
    {
        AddRows(2);
        IUploadDownload* job = jobs_[2].get();
        for (const int index : {-1, 2})
        {
            EXPECT_FALSE(model_->RemoveTransferAt(index, &job)) << index;
            EXPECT_EQ(nullptr, job);
        }
        EXPECT_EQ(2, Counter());

        EXPECT_CALL(listener_, TransfersChanged(ElementsAre(JobIs(jobs_[0].get())), 3));
        EXPECT_TRUE(model_->RemoveTransferAt(1, &job));
        EXPECT_EQ(jobs_[1].get(), job);
    }

    // A job that has no row is ignored without a notification; removing job 0's row leaves job 1
    // and counts to 3.
    TEST_F(TransfersModelTest, RemoveTransferOfJobRemovesItsRowOrNothing)
    {
        AddRows(2);
        model_->RemoveTransferOfJob(jobs_[2].get());
        EXPECT_EQ(2, Counter());

        EXPECT_CALL(listener_, TransfersChanged(ElementsAre(JobIs(jobs_[1].get())), 3));
        model_->RemoveTransferOfJob(jobs_[0].get());
    }

    // GetTransferIdAt returns the id of the row's job, or nullopt for a job never started. For an
    // index outside the rows it throws "Item not in collection" rather than returning nullopt.
    TEST_F(TransfersModelTest, TransferIdsAreReadFromTheRowsJobs)
    {
        Started(1);
        AddRows(2);
        EXPECT_EQ(std::nullopt, model_->GetTransferIdAt(0));
        EXPECT_EQ(std::optional<TransferID>(IdOf(*jobs_[1])), model_->GetTransferIdAt(1));
        for (const int index : {-1, 2})
            EXPECT_EQ("Item not in collection", MessageOf([&] { model_->GetTransferIdAt(index); })) << index;
    }

    // The current transfer is row 0's: with no rows nothing is current, and row 1's id is not
    // current. A default TransferID never matches, whether row 0's job has an id or not, so a job
    // without an id is not taken to have the default one.
    TEST_F(TransfersModelTest, OnlyRowZerosTransferIsTheCurrentOne)
    {
        Started(0);
        Started(1);
        EXPECT_FALSE(model_->IsCurrentTransfer(IdOf(*jobs_[0])));
        AddRows(2);
        EXPECT_TRUE(model_->IsCurrentTransfer(IdOf(*jobs_[0])));
        EXPECT_FALSE(model_->IsCurrentTransfer(IdOf(*jobs_[1])));
        EXPECT_FALSE(model_->IsCurrentTransfer(TransferID()));

        jobs_[0]->transferId.reset();
        EXPECT_FALSE(model_->IsCurrentTransfer(TransferID()));
    }

    // The listener reads the model while it is being told of the change and already sees the new
    // row, so the notification must come after the row is stored and must allow calls back into
    // the model.
    TEST_F(TransfersModelTest, TheListenerMayCallBackIntoTheModel)
    {
        EXPECT_CALL(listener_, TransfersChanged(_, 1)).WillOnce([this](const std::vector<TransfersItem>&, int) {
            EXPECT_FALSE(model_->IsTransferListEmpty());
            EXPECT_EQ(std::nullopt, model_->GetTransferIdAt(0));
        });
        model_->AddTransfer(TransfersItem::Create("name", L"from", L"to", jobs_[0].get()));
    }

    // With no listener nothing is sent, but the add and the clear still count, giving 2.
    TEST_F(TransfersModelTest, WithoutListenerTheRowsStillCount)
    {
        model_->SetTransfersChanged(nullptr);
        model_->AddTransfer(TransfersItem::Create("name", L"from", L"to", jobs_[0].get()));
        model_->ClearTransfers();
        EXPECT_EQ(2, Counter());
    }

    // Before any state is set, the two percentages read 0 and every other figure and string is
    // empty.
    TEST_F(TransfersModelTest, WithoutStateTheFiguresAreNeutral)
    {
        EXPECT_EQ(std::nullopt, model_->GetTransferState());
        EXPECT_EQ(0.0, model_->GetPercentDone());
        EXPECT_EQ(0.0, model_->GetSpeedNormalizedForDial());
        EXPECT_EQ(std::nullopt, model_->GetRawSpeed());
        EXPECT_EQ(std::nullopt, model_->GetElapsedTime());
        EXPECT_EQ(L"", model_->GetSourceString());
        EXPECT_EQ(L"", model_->GetDestinationString());
        EXPECT_EQ(std::nullopt, model_->GetCopyOptions());
        EXPECT_EQ(std::nullopt, model_->GetCurrentTransferItemOneBased());
        EXPECT_EQ(std::nullopt, model_->GetTotalTransferItems());
        EXPECT_EQ(std::nullopt, model_->GetBytesTransferred());
        EXPECT_EQ(std::nullopt, model_->GetTotalBytes());
    }

    // Setting an equal state twice notifies once; changing only bytesTransferred notifies again;
    // clearing twice notifies once with an empty optional. The percentage is read back as 99 from
    // 99.9, so it is cut to a whole number, not rounded. The dial value for a speed of 150000 is
    // expected as 36.
    TEST_F(TransfersModelTest, TheStateIsStoredReadBackAndReportedWhenItChanges)
    {
        TransferState state;
        state.percentDone = 99.9;
        state.speed = 150000;
        state.elapsedSeconds = 61;
        state.bytesTransferred = 999;
        state.totalBytes = 1000;
        state.currentTransferItemOneBased = 10;
        state.totalTransferItems = 10;
        state.source = L"here";
        state.destination = L"there";
        state.bandwidthLimit = BandwidthBitsPerSecond(1000000);

        EXPECT_CALL(listener_, TransferStateChanged(Optional(state)));
        model_->SetTransferState(state);
        model_->SetTransferState(state);

        EXPECT_EQ(99.0, model_->GetPercentDone());
        EXPECT_EQ(36.0, model_->GetSpeedNormalizedForDial());
        EXPECT_EQ(std::optional<double>(150000), model_->GetRawSpeed());
        EXPECT_EQ(std::optional<std::int64_t>(61), model_->GetElapsedTime());
        EXPECT_EQ(L"here", model_->GetSourceString());
        EXPECT_EQ(L"there", model_->GetDestinationString());
        EXPECT_EQ(OptionalBandwidth(BandwidthBitsPerSecond(1000000)), model_->GetCopyOptions());
        EXPECT_EQ(std::optional<int>(10), model_->GetCurrentTransferItemOneBased());
        EXPECT_EQ(std::optional<int>(10), model_->GetTotalTransferItems());
        EXPECT_EQ(std::optional<std::int64_t>(999), model_->GetBytesTransferred());
        EXPECT_EQ(std::optional<std::int64_t>(1000), model_->GetTotalBytes());

        state.bytesTransferred = 1000;
        EXPECT_CALL(listener_, TransferStateChanged(Optional(state)));
        model_->SetTransferState(state);

        EXPECT_CALL(listener_, TransferStateChanged(std::optional<TransferState>()));
        model_->SetTransferState(std::nullopt);
        model_->SetTransferState(std::nullopt);
        EXPECT_EQ(std::nullopt, model_->GetTransferState());
    }

    // The selection starts at -1; setting -1 again, or 2 a second time, sends nothing, and only
    // the change to 2 notifies.
    TEST_F(TransfersModelTest, TheSelectionIsReportedWhenItChanges)
    {
        EXPECT_EQ(-1, model_->GetTransferSelected());
        model_->SetTransferSelected(-1);

        EXPECT_CALL(listener_, TransferSelectedChanged(2));
        model_->SetTransferSelected(2);
        model_->SetTransferSelected(2);
        EXPECT_EQ(2, model_->GetTransferSelected());
    }

    // Of two rows, only index 1 reaches the parent, while 2 and -1 are dropped. Cancelling does
    // not remove the row itself, so the counter stays at 2. Once the test drops its parent
    // reference, cancelling row 0 must not reach the strict mock, which expects nothing.
    TEST_F(TransfersModelTest, CancelPassesAnExistingRowToTheParent)
    {
        AddRows(2);
        EXPECT_CALL(*parent_, RemoveOrCancelTransfer(1));
        model_->CancelTransfer(1);
        model_->CancelTransfer(2);
        model_->CancelTransfer(-1);
        EXPECT_EQ(2, Counter());

        parent_.reset();
        model_->CancelTransfer(0);
    }

    // With no row there is no current item: the request returns false and posts nothing.
    TEST_F(TransfersModelTest, WithoutRowsNoLimitIsRequested)
    {
        EXPECT_FALSE(model_->RequestBandwidthLimitForCurrentItem());
        EXPECT_TRUE(runner_->posted.empty());
    }

    // The request only posts an action, named SetBandwidthLimitForItemAsync with error code 24.
    // When that action runs, it takes the dynamic bandwidth set on row 0's client. It then gives
    // the parent row 0's transfer id, the limit, the text "2500" and unit index 0 for 2500000000.
    TEST_F(TransfersModelTest, TheCurrentLimitIsReadInTheBackgroundAndReportedToTheParent)
    {
        Started(0).client->SetDynamicBandwidth(BandwidthBitsPerSecond(2500000000));
        Started(1);
        AddRows(2);

        EXPECT_TRUE(model_->RequestBandwidthLimitForCurrentItem());
        ASSERT_EQ(1u, runner_->posted.size());
        EXPECT_EQ("SetBandwidthLimitForItemAsync", runner_->posted[0].debugName);
        EXPECT_EQ(std::optional<int>(24), runner_->posted[0].errorCode);

        EXPECT_CALL(*parent_, BandwithLimitForCurrentTransferChanged(
                                  IdOf(*jobs_[0]), OptionalBandwidth(BandwidthBitsPerSecond(2500000000)), "2500", 0));
        runner_->RunAll();
    }

    TEST_F(TransfersModelTest, ACurrentTransferWithoutIdOrThatHasEndedHasNoLimitToRead)
    {
        // Each failed request is told to the parent, so that the editor does not wait for an answer
        // that never comes.
        EXPECT_CALL(*parent_, BandwithLimitRequestFailed()).Times(2);
        // Job 0 has no transfer id, so the request is still posted, but the action throws "Item
        // not in collection" and the parent is told of the failure.
        AddRows(1);
        EXPECT_TRUE(model_->RequestBandwidthLimitForCurrentItem());
        EXPECT_EQ("Item not in collection", MessageOf([&] { runner_->RunAll(); }));

        // The transfer ends, and its job goes, between the request and the action.
        Started(0);
        // The row is removed and its job destroyed after posting; the action then throws the same
        // text, and the parent receives the second expected failure.
        EXPECT_TRUE(model_->RequestBandwidthLimitForCurrentItem());
        EXPECT_CALL(listener_, TransfersChanged(SizeIs(0), _));
        model_->RemoveTransferOfJob(jobs_[0].get());
        jobs_[0].reset();
        EXPECT_EQ("Item not in collection", MessageOf([&] { runner_->RunAll(); }));
    }

    // Setting a limit posts one action under the same name and code and touches no job until it
    // runs; then only the job of the given transfer receives the limit. A nullopt limit is passed
    // on too, recorded as an empty bandwidth.
    TEST_F(TransfersModelTest, ANewLimitIsSetOnTheTransfersJobInTheBackground)
    {
        Started(0);
        Started(1);
        AddRows(2);
        const OptionalBandwidth limit = BandwidthBitsPerSecond(300000000);

        model_->SetBandwidthLimitForItemAsync(IdOf(*jobs_[1]), limit);
        ASSERT_EQ(1u, runner_->posted.size());
        EXPECT_EQ("SetBandwidthLimitForItemAsync", runner_->posted[0].debugName);
        EXPECT_EQ(std::optional<int>(24), runner_->posted[0].errorCode);
        EXPECT_TRUE(jobs_[1]->limitsSet.empty());

        runner_->RunAll();
        EXPECT_THAT(jobs_[1]->limitsSet, ElementsAre(limit));
        EXPECT_TRUE(jobs_[0]->limitsSet.empty());

        model_->SetBandwidthLimitForItemAsync(IdOf(*jobs_[1]), std::nullopt);
        runner_->RunAll();
        EXPECT_THAT(jobs_[1]->limitsSet, ElementsAre(limit, OptionalBandwidth()));
    }

    // An id that matches no row throws at once and posts nothing. A limit posted for a transfer
    // whose row is removed before the queue runs is dropped: no limit is set and nothing is
    // thrown.
    TEST_F(TransfersModelTest, ALimitForAnUnknownTransferFailsAtOnceAndOneForAnEndedTransferIsDropped)
    {
        Started(0);
        AddRows(1);
        EXPECT_EQ("Item not in collection",
                  MessageOf([&] { model_->SetBandwidthLimitForItemAsync(TransferID(Pal::Guid::NewGuid()), {}); }));
        EXPECT_TRUE(runner_->posted.empty());

        model_->SetBandwidthLimitForItemAsync(IdOf(*jobs_[0]), BandwidthBitsPerSecond(1000000));
        EXPECT_CALL(listener_, TransfersChanged(SizeIs(0), _));
        model_->RemoveTransferOfJob(jobs_[0].get());
        runner_->RunAll();
        EXPECT_TRUE(jobs_[0]->limitsSet.empty());
    }

    // Actions posted before the model is destroyed do nothing when run later. A model whose runner
    // the test has released still answers true to the request and accepts a limit without failing.
    TEST_F(TransfersModelTest, ActionsOfAGoneModelDoNothingAndAGoneRunnerPostsNothing)
    {
        Started(0);
        AddRows(1);
        model_->RequestBandwidthLimitForCurrentItem();
        model_->SetBandwidthLimitForItemAsync(IdOf(*jobs_[0]), BandwidthBitsPerSecond(1000000));
        model_->SetTransfersChanged(nullptr);
        model_.reset();
        runner_->RunAll();
        EXPECT_TRUE(jobs_[0]->limitsSet.empty());

        auto runner = std::make_shared<QueuedRunner>();
        const auto model = TransfersModel::Create(runner, Pal::Guid(), std::nullopt);
        model->AddTransfer(TransfersItem::Create("name", L"from", L"to", jobs_[0].get()));
        runner.reset();
        EXPECT_TRUE(model->RequestBandwidthLimitForCurrentItem());
        model->SetBandwidthLimitForItemAsync(IdOf(*jobs_[0]), std::nullopt);
    }

    // Create fills each field from its arguments with kind 0, and stamps scheduled and added with
    // the same non-default time, compared through their ISO strings.
    TEST(TransfersItemTest, ANewRowIsScheduledAndAddedAtTheSameMoment)
    {
        TestUploadDownload job;
        const TransfersItem row = TransfersItem::Create("Photos", L"/home/ann", L"Share:/", &job);
        EXPECT_EQ(0, row.kind);
        EXPECT_EQ("Photos", row.jobName);
        EXPECT_EQ(L"/home/ann", row.source);
        EXPECT_EQ(L"Share:/", row.destination);
        EXPECT_EQ(&job, row.job);
        EXPECT_EQ(row.scheduled.ToIsoString(), row.added.ToIsoString());
        EXPECT_FALSE(row.scheduled.IsDefault());
    }
}
