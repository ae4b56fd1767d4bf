/*
 * Drives the root model's background poll against fake clients and sessions. A poll counts itself
 * and toggles an activity light. Ticks that arrive while a poll waits in the queue add no further
 * poll. The first poll refreshes the local pane; polls also start each remote client's first
 * queued job and follow its status into the transfers model. When a transfer ends, a poll moves it
 * to history and reloads the server pane. The fixture builds a local and a remote session with one
 * queued upload, then scripts the fake client's startTransfer and status callbacks under its lock
 * to choose each outcome, including lost or offline channels, refused starts and other failures
 * that drop the session.
 */
#include "RootModelTestSupport.h"

#include "Pal/RuntimeException.h"
#include "Vantorel/Applications/TolvanrixModel/Activity/ActivityModel.h"
#include "Vantorel/Engine/ControlChannelOffline.h"
#include "Vantorel/Engine/RemoteOperation.h"
#include "Vantorel/Core/Types/Exceptions/UserException.h"
#include "Vantorel/Core/Types/Job/IUploadDownload.h"
#include "Vantorel/Core/Types/Transfer/TransferStatus.h"

#include <gtest/gtest.h>

#include <future>

using namespace TestSupport;
using namespace Vantorel::Applications::TolvanrixModel;
using Vantorel::Core::Common::Channel::OverallStatus;
using Vantorel::Core::Types::Transfer::TransferPhase;
using Vantorel::Core::Types::Transfer::TransferStatus;

namespace
{
    OverallStatus StatusOf(const std::optional<TransferStatus>& transfer, const std::string& user = "bob")
    {
        // Fresh session and server ids each time; the transfer, if given, is copied into the
        // status, and nullopt gives a status with no transfer.
        return OverallStatus(Vantorel::Core::Types::Identifiers::SessionID(Pal::Guid::NewGuid()), Pal::DateTime(), user,
                             Vantorel::Core::Types::Identifiers::ServerApplicationID(Pal::Guid::NewGuid()), "local",
                             "remote", {}, std::nullopt,
                             transfer ? std::make_unique<TransferStatus>(*transfer) : nullptr, {});
    }

    TransferStatus TransferOf(const Pal::Guid& transferId, TransferPhase phase)
    {
        // Fixed numbers: 1024 of 2048 bytes done, and an elapsed time of 3500 that history later
        // shows as 3 seconds.
        TransferStatus status;
        status.guidId = Vantorel::Core::Types::Identifiers::TransferID(transferId);
        status.transferState = phase;
        status.totalBytes = 2048;
        status.bytesTransferred = 1024;
        status.elapsedTime = 3500;
        status.receiveBandwidthInBytesPerSecond = 512;
        return status;
    }

    class PollingTest : public RootModelTest
    {
    protected:
        void Poll()
        {
            // Waiting for the worker lets the assertions see everything this poll did.
            model->RunBackgroundPolling();
            WaitForWorker();
        }

        // A local pane, a connected server as the active remote session, and one upload queued on it.
        void SetUpUpload()
        {
            StartModel();
            local = AddLocalSession();
            remote = ConnectRemote();
            ASSERT_NE(local, nullptr);
            ASSERT_NE(remote, nullptr);
            client = FakeClientOf(*remote);
            ASSERT_NE(client, nullptr);
            folder.WriteFile("a.txt", "content");
            // Selects the file a.txt on the local side and the Projects folder on the server's
            // Data mount point, so the transfer goes from the local pane to the server.
            local->fileManager->SetPosition(LocalRootPlace(), FolderBelowRoot(),
                                            {RelativeFileInformation(L"a.txt", false)});
            remote->fileManager->SetPosition(Vantorel::Core::Types::IO::MountPointData(L"Data", L"Data", L"/srv/Data"),
                                             L"Projects", {});
            // The job is queued on the worker, so the wait is needed before checking there is
            // exactly one queued job.
            model->TransferSelectedFilesAndFolders("job", true);
            WaitForWorker();
            ASSERT_EQ(client->QueuedJobs().size(), 1u);
        }

        // Lets the poll start the queued job and answers with the transfer in the given phase.
        Pal::Guid StartJobAndReport(TransferPhase phase)
        {
            const Pal::Guid transferId = Pal::Guid::NewGuid();
            {
                const std::lock_guard<std::mutex> guard(client->lock);
                // Set under the client's lock because the worker reads these callbacks; the id
                // pair reuses the client's current session id.
                client->startTransfer = [transferId, sessionId = client->sessionId] {
                    return FakeClient::TransferAndSessionIDs(transferId, sessionId);
                };
            }
            // This poll starts the job; the status is scripted only afterwards, so it is the next
            // poll that sees the transfer's phase.
            Poll();
            {
                const std::lock_guard<std::mutex> guard(client->lock);
                client->status = [transferId, phase] { return StatusOf(TransferOf(transferId, phase)); };
            }
            return transferId;
        }

        std::shared_ptr<FakeSession> local;
        std::shared_ptr<FakeSession> remote;
        std::shared_ptr<FakeClient> client;
    };
}

TEST_F(PollingTest, EveryCompletedPollCountsAndFlipsTheActivityLight)
{
    StartModel();
    EXPECT_FALSE(model->GetBackgroundThreadLedState());
    Poll();
    EXPECT_EQ(listener.Polls(), std::vector<std::uint32_t>{1});
    // The light flips on every completed poll: off, then on after poll 1, then off after poll 2.
    EXPECT_TRUE(model->GetBackgroundThreadLedState());
    Poll();
    EXPECT_EQ(listener.Polls(), (std::vector<std::uint32_t>{1, 2}));
    EXPECT_FALSE(model->GetBackgroundThreadLedState());
}

TEST_F(PollingTest, TicksWhileAPollWaitsPostNoFurtherPoll)
{
    StartModel();
    // Hold the worker, so that the timer's ticks meet a poll still waiting in the queue.
    auto release = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = release->get_future().share();
    // Keeps the worker busy for up to 30 seconds, so the five ticks below all meet a queued poll.
    model->RunTaskOnBackgroundThread([released] { released.wait_for(std::chrono::seconds(30)); }, "hold",
                                     std::nullopt);
    for (int tick = 0; tick < 5; ++tick)
        model->RunBackgroundPolling();
    release->set_value();
    WaitForWorker();
    // Five ticks while a poll was queued led to a single poll.
    EXPECT_EQ(listener.Polls(), std::vector<std::uint32_t>{1});

    // Once that poll has run, the next tick polls again.
    Poll();
    EXPECT_EQ(listener.Polls().size(), 2u);
}

TEST_F(PollingTest, TheFirstPollAfterStartRefreshesTheLocalPaneAndTheNextOneSoonAfterDoesNot)
{
    StartModel();
    const std::shared_ptr<FakeSession> local = AddLocalSession();
    ASSERT_NE(local, nullptr);
    Poll();
    EXPECT_EQ(local->mountPointChecks, 1);
    // The first poll after Start checks mount points and reloads the local pane once; the second,
    // right after it, does not reload.
    EXPECT_EQ(local->fileManager->Reloads(), 1);
    Poll();
    EXPECT_EQ(local->fileManager->Reloads(), 1);
}

TEST_F(PollingTest, APollStartsTheFirstQueuedJobOnceAndFollowsItsProgress)
{
    SetUpUpload();
    const Pal::Guid transferId = StartJobAndReport(TransferPhase::Transferring);
    EXPECT_EQ(client->uploads, 1);

    Poll();
    // The job runs in the client's current session: it is not started again.
    EXPECT_EQ(client->uploads, 1);
    const auto state = remote->transfers->GetTransferState();
    ASSERT_TRUE(state.has_value());
    EXPECT_EQ(state->transferID.GetGuid(), transferId);
    // State comes from the scripted status, so it carries the transfer id and TransferOf's 1024
    // bytes.
    EXPECT_EQ(state->bytesTransferred, 1024);
    EXPECT_FALSE(remote->transfers->IsTransferListEmpty());
    EXPECT_TRUE(model->AnyTransfersStillPending());
}

TEST_F(PollingTest, AnEndedTransferLeavesItsRowAndQueueGoesToTheHistoryAndReloadsTheServerPane)
{
    struct Case
    {
        const char* name;
        TransferPhase phase;
        bool simulated;
        std::optional<std::int32_t> historyStatus;
    };
    // History status codes: 0 for completed, 2 for aborted, and no entry at all for simulated
    // input and output.
    const Case cases[] = {
        {"completed", TransferPhase::Completed, false, 0},
        {"aborted", TransferPhase::AbortedOrCancelled, false, 2},
        {"simulated input and output keep no history", TransferPhase::Completed, true, std::nullopt},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetUpUpload();
        client->isSimulated = c.simulated;
        const Pal::Guid transferId = StartJobAndReport(c.phase);
        // Counted just before the ending poll, so the extra reload is the one that poll caused.
        const int reloadsBefore = remote->fileManager->Reloads();
        Poll();

        EXPECT_TRUE(client->QueuedJobs().empty());
        EXPECT_TRUE(remote->transfers->IsTransferListEmpty());
        EXPECT_FALSE(model->AnyTransfersStillPending());
        EXPECT_EQ(remote->fileManager->Reloads(), reloadsBefore + 1);
        const auto history = remote->history->GetHistory(nullptr);
        if (c.historyStatus)
        {
            ASSERT_EQ(history.size(), 1u);
            EXPECT_EQ(history[0].transferID, transferId);
            EXPECT_EQ(history[0].status, *c.historyStatus);
            EXPECT_EQ(history[0].jobName, "job");
            // The status's 3500 of elapsed time is stored as 3 whole seconds.
            EXPECT_EQ(history[0].elapsedSeconds, 3);
        }
        else
        {
            EXPECT_TRUE(history.empty());
        }
        // Each case builds its own model, so the fixture is torn down between cases and again
        // after the last one.
        TearDown();
    }
}

TEST_F(PollingTest, AnEndedTransferThatNoQueuedJobKnowsStartsTheFirstQueuedJob)
{
    SetUpUpload();
    {
        const std::lock_guard<std::mutex> guard(client->lock);
        // A completed status for a transfer no queued job knows leaves the queue alone, and the
        // poll starts the first job.
        client->status = [] { return StatusOf(TransferOf(Pal::Guid::NewGuid(), TransferPhase::Completed)); };
    }
    Poll();
    EXPECT_EQ(client->uploads, 1);
    EXPECT_EQ(client->QueuedJobs().size(), 1u);
}

TEST_F(PollingTest, ALostControlChannelReportsReconnectingAndHoldsTheQueueUntilItIsBack)
{
    SetUpUpload();
    client->controlChannelLost = true;
    // Two polls while the channel is lost start nothing, yet the listener later hears only one
    // true and one false, because repeated values are not forwarded.
    Poll();
    Poll();
    EXPECT_EQ(client->uploads, 0);
    EXPECT_TRUE(remote->IsReconnecting());

    client->controlChannelLost = false;
    Poll();
    EXPECT_EQ(client->uploads, 1);
    EXPECT_FALSE(remote->IsReconnecting());
    const Pal::Guid id = remote->GetClientID();
    EXPECT_EQ(listener.Reconnecting(), (std::vector<std::pair<Pal::Guid, bool>>{{id, true}, {id, false}}));
    EXPECT_TRUE(listener.Dead().empty());
}

TEST_F(PollingTest, AnOfflineChannelClearsTheProgressAndKeepsTheSession)
{
    SetUpUpload();
    StartJobAndReport(TransferPhase::Transferring);
    Poll();
    ASSERT_TRUE(remote->transfers->GetTransferState().has_value());

    {
        const std::lock_guard<std::mutex> guard(client->lock);
        client->status = []() -> std::optional<OverallStatus> {
            // The offline exception from the status call clears the progress but leaves the
            // session, the queued job and the error sink untouched.
            throw Vantorel::Engine::ControlChannelOfflineException(
                "Error, control channel lost while getting overall status.");
        };
    }
    Poll();
    EXPECT_FALSE(remote->transfers->GetTransferState().has_value());
    EXPECT_TRUE(listener.Dead().empty());
    EXPECT_TRUE(listener.Errors().empty());
    EXPECT_EQ(client->QueuedJobs().size(), 1u);
}

// A control channel that fails as a queued job starts is the session going offline, not the job failing:
// the job keeps its place and its row for when the session is back, and nobody is told of an error.
TEST_F(PollingTest, AJobWhoseStartFindsTheControlChannelOfflineKeepsItsPlaceForWhenTheSessionIsBack)
{
    SetUpUpload();
    {
        const std::lock_guard<std::mutex> guard(client->lock);
        client->startTransfer = []() -> FakeClient::TransferAndSessionIDs {
            throw Vantorel::Engine::ControlChannelOfflineException(Vantorel::Engine::OfflineMessages::StartTransfer);
        };
    }
    Poll();
    // uploads counts the start attempt even though it threw.
    EXPECT_EQ(client->uploads, 1);
    EXPECT_TRUE(listener.Errors().empty());
    EXPECT_TRUE(listener.Dead().empty());
    // The client is not released, so the session survives the offline start.
    EXPECT_TRUE(clients->Released().empty());
    ASSERT_EQ(client->QueuedJobs().size(), 1u);
    EXPECT_EQ(client->QueuedJobs()[0]->GetName(), "job");
    EXPECT_EQ(remote->transfers->GetTransfers(nullptr).size(), 1u);
    EXPECT_FALSE(remote->transfers->GetTransferState().has_value());

    // Back online: the next poll starts the same job.
    StartJobAndReport(TransferPhase::Transferring);
    // The same job started a second time, bringing the attempts to two.
    EXPECT_EQ(client->uploads, 2);
    Poll();
    EXPECT_TRUE(remote->transfers->GetTransferState().has_value());
    EXPECT_TRUE(listener.Errors().empty());
}

TEST_F(PollingTest, AJobThatIsRefusedAtItsStartIsDroppedAloneAndReportedWithItsReason)
{
    // The client's refusal text; the expected reason pulls the quoted path out of it as its
    // detail.
    const std::string samePath = "Two of the items to upload arrive at the same path: \"in/same.txt\"; send them "
                                 "separately or rename one.";
    struct Case
    {
        const char* name;
        std::function<void()> failure;
        std::vector<int> reported;
        std::vector<FailureReason> reasons;
    };
    const Case cases[] = {
        {"a user error keeps its code", [] { throw Vantorel::Core::Types::Exceptions::UserException(7); }, {7}, {}},
        {"another failure is reported as 27 with its words", [] { throw Pal::RuntimeException("Nothing to upload."); },
         {27}, {{FailureKind::Unrecognised, {"Nothing to upload."}, "Nothing to upload."}}},
        {"the client's refusal of one path named twice names the path",
         [samePath] { throw Pal::RuntimeException(samePath); }, {27},
         {{FailureKind::UploadPathsCollide, {"\"in/same.txt\""}, samePath}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetUpUpload();
        // A second job queued behind the first, so the test can show that only the failing first
        // job is dropped.
        model->TransferSelectedFilesAndFolders("second", true);
        WaitForWorker();
        ASSERT_EQ(client->QueuedJobs().size(), 2u);
        {
            const std::lock_guard<std::mutex> guard(client->lock);
            // Wraps the case's failure to fit the startTransfer signature; the return is reached
            // only if the failure does not throw.
            client->startTransfer = [failure = c.failure]() -> FakeClient::TransferAndSessionIDs {
                failure();
                return {};
            };
        }
        const std::size_t errorsBefore = listener.Errors().size();
        const std::size_t reasonsBefore = listener.Reasons().size();
        const std::size_t deadBefore = listener.Dead().size();
        Poll();
        const auto errors = listener.Errors();
        EXPECT_EQ(std::vector<int>(errors.begin() + static_cast<std::ptrdiff_t>(errorsBefore), errors.end()), c.reported);
        const auto reasons = listener.Reasons();
        EXPECT_EQ(std::vector<FailureReason>(reasons.begin() + static_cast<std::ptrdiff_t>(reasonsBefore), reasons.end()),
                  c.reasons);
        // The session and its other job stay.
        EXPECT_EQ(listener.Dead().size(), deadBefore);
        ASSERT_EQ(client->QueuedJobs().size(), 1u);
        EXPECT_EQ(client->QueuedJobs()[0]->GetName(), "second");
        const auto rows = remote->transfers->GetTransfers(nullptr);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].jobName, "second");
        TearDown();
    }
}

TEST_F(PollingTest, AnyOtherPollFailureDropsTheSessionInTheSamePoll)
{
    struct Case
    {
        const char* name;
        std::function<void()> failure;
        std::vector<int> reported;
    };
    const Case cases[] = {
        {"a user error is shown", [] { throw Vantorel::Core::Types::Exceptions::UserException(7); }, {7}},
        {"another failure is only logged", [] { throw Pal::RuntimeException("broken"); }, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetUpUpload();
        {
            const std::lock_guard<std::mutex> guard(client->lock);
            // Any non-offline status failure drops the session within this same poll; a user error
            // is shown with its code, and other failures leave no sink entry.
            client->status = [failure = c.failure]() -> std::optional<OverallStatus> {
                failure();
                return std::nullopt;
            };
        }
        const std::size_t pollsBefore = listener.Polls().size();
        const std::size_t errorsBefore = listener.Errors().size();
        const std::size_t deadBefore = listener.Dead().size();
        const std::size_t releasedBefore = clients->Released().size();
        Poll();
        // The failing poll still counts as completed.
        EXPECT_EQ(listener.Polls().size(), pollsBefore + 1);
        const auto errors = listener.Errors();
        EXPECT_EQ(std::vector<int>(errors.begin() + static_cast<std::ptrdiff_t>(errorsBefore), errors.end()), c.reported);
        const auto dead = listener.Dead();
        ASSERT_EQ(dead.size(), deadBefore + 1);
        EXPECT_EQ(dead.back(), remote->GetClientID());
        EXPECT_TRUE(remote->transfers->IsTransferListEmpty());
        ASSERT_EQ(clients->Released().size(), releasedBefore + 1);
        // Exactly one client is released, and it is the dropped session's client.
        EXPECT_EQ(clients->Released().back(), client);
        TearDown();
    }
}

TEST_F(PollingTest, TheServersActivityIsReadOnlyForTheActiveSessionThatOffersIt)
{
    StartModel();
    AddLocalSession();
    const std::shared_ptr<FakeSession> first = ConnectRemote("server1");
    const std::shared_ptr<FakeSession> second = ConnectRemote("server2");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const std::shared_ptr<FakeClient> firstClient = FakeClientOf(*first);
    const std::shared_ptr<FakeClient> secondClient = FakeClientOf(*second);
    for (const auto& fake : {firstClient, secondClient})
    {
        const std::lock_guard<std::mutex> guard(fake->lock);
        // Both clients offer transfer capability and report the same two server sessions.
        fake->transferCapability = true;
        fake->allSessions = {StatusOf(std::nullopt, "alice"), StatusOf(std::nullopt, "carol")};
    }

    // The second connection is the active one.
    Poll();
    // Only the active session, the one connected last, is asked for the server's sessions.
    EXPECT_EQ(firstClient->allSessionsRequests, 0);
    EXPECT_EQ(secondClient->allSessionsRequests, 1);
    int changeCount = 0;
    const auto activity =
        std::static_pointer_cast<Activity::ActivityModel>(model->GetActivityModel())->GetActivityItems(&changeCount);
    ASSERT_EQ(activity.size(), 2u);
    // The activity list mirrors the second client's sessions in order, so carol comes second.
    EXPECT_EQ(activity[1].GetUser(), "carol");

    {
        const std::lock_guard<std::mutex> guard(secondClient->lock);
        // With the capability gone, the next poll stops asking.
        secondClient->transferCapability = false;
    }
    Poll();
    // The request count stays at 1, so the poll made no further request.
    EXPECT_EQ(secondClient->allSessionsRequests, 1);
}
