// The status poll: what the model learns of its clients every 750 ms, and the start and end of the
// queued transfers.

#include "Vantorel/Applications/TolvanrixModel/MainModel.h"

#include "Pal/Logging/Logging.h"
#include "Vantorel/Applications/TolvanrixModel/BackgroundAction.h"
#include "Vantorel/Applications/TolvanrixModel/MainModelImpl.h"
#include "Vantorel/Applications/TolvanrixModel/Session/History/HistoryItem.h"
#include "Vantorel/Applications/TolvanrixModel/Session/Transfers/TransferState.h"
#include "Vantorel/Core/Types/Job/IUploadDownload.h"
#include "Vantorel/Core/Types/Transfer/TransferStatus.h"
#include "Vantorel/Engine/ControlChannelOffline.h"
#include "Vantorel/Engine/IClient.h"

#include <algorithm>
#include <chrono>
#include <exception>

namespace Vantorel::Applications::TolvanrixModel
{
    namespace
    {
        using Core::Types::Transfer::TransferPhase;
        using Core::Types::Transfer::TransferStatus;

        // The local pane is refreshed once more than this many whole seconds have passed.
        constexpr std::int64_t LocalPollIntervalSeconds = 3;

        // "Cannot transfer items.": a queued job that the server refused to start.
        constexpr int TransferError = 27;

        // Clears the flag when the poll ends, however it ends.
        class FlagClearer
        {
        public:
            // Binds to the flag by reference, so the guarded flag must outlive this object;
            // copying is deleted, so only one object clears it.
            explicit FlagClearer(std::atomic<bool>& flag) : flag_(flag) {}
            // Runs on every exit from the poll, including an exception that RunStatusPoll's
            // std::exception handler lets through, so pollingRunning never stays set after a poll.
            ~FlagClearer() { flag_ = false; }
            FlagClearer(const FlagClearer&) = delete;
            FlagClearer& operator=(const FlagClearer&) = delete;

        private:
            std::atomic<bool>& flag_;
        };
    }

    // The counter rises by one per finished poll, so the LED flips each poll: count 3 is lit, 4 is
    // dark. Wrapping at 2^32 keeps the alternation, because 2^32 is even.
    bool MainModel::GetBackgroundThreadLedState()
    {
        return (impl_->pollCounter.load() & 1U) != 0;
    }

    void MainModel::RunBackgroundPolling()
    {
        Impl& impl = *impl_;
        // A poll that is still running, or a missing background thread, makes this call do
        // nothing.
        if (impl.pollingRunning || !IsBackgroundThreadAvailable())
            return;
        // At most one poll waits in the queue: a tick that comes while one waits or runs posts nothing.
        if (impl.pollQueued.exchange(true))
            return;
        // Stays false if PostBackgroundAction declines the action; the queued flag is then cleared
        // below, so a later call can post again.
        bool posted = false;
        try
        {
            // The action is given a weak reference to the model, taken through weak_from_this.
            posted = PostBackgroundAction(WhileModelLives(weak_from_this(),
                                                          [](MainModel& model) {
                                                              Impl& state = *model.impl_;
                                                              // Running before no longer queued, so that
                                                              // no tick slips a second poll in between.
                                                              const bool running = state.pollingRunning.exchange(true);
                                                              state.pollQueued = false;
                                                              if (running)
                                                                  return;
                                                              try
                                                              {
                                                                  model.RunStatusPoll();
                                                              }
                                                              catch (...)
                                                              {
                                                                  // Reached only for exceptions that are not
                                                                  // std::exception. The FlagClearer has already
                                                                  // cleared the flag; this covers a throw before it
                                                                  // existed.
                                                                  state.pollingRunning = false;
                                                              }
                                                          }),
                                          "Background polling action", std::nullopt);
        }
        catch (...)
        {
            // If posting throws, the queued flag is released before rethrowing; otherwise every
            // later call would return at the exchange and polling would stop for good.
            impl.pollQueued = false;
            throw;
        }
        if (!posted)
            impl.pollQueued = false;
    }

    void MainModel::RunStatusPoll()
    {
        Impl& impl = *impl_;
        // Set here as well, so a poll entered directly, not through RunBackgroundPolling, also
        // blocks new posts.
        impl.pollingRunning = true;
        const FlagClearer clearer(impl.pollingRunning);
        try
        {
            // The remote polls fill deadClients, so culling comes after them and drops the failed
            // clients in the same poll. Idle transfer states are cleared last, after jobs may have
            // ended.
            PollLocalClientIfDue();
            PollRemoteClients();
            CullDeadRemoteClients();
            ClearIdleTransferStates();
            // fetch_add returns the old value, so adding one gives the new count: the first poll
            // reports 1.
            const std::uint32_t counter = impl.pollCounter.fetch_add(1) + 1;
            if (IMainModelChanged* listener = Listener())
                listener->DoneStatusPolling(counter);
        }
        catch (const std::exception& e)
        {
            // Only exceptions escaping the steps reach here; each step catches its own per-client
            // failures first.
            PAL_LOG(Pal::Logging::Info, "Unexpected exception in background polling: " << e.what());
        }
    }

    void MainModel::PollLocalClientIfDue()
    {
        try
        {
            // The monotonic clock: a wall clock set back would hold the refresh off until it caught up.
            const std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
            // No stored time means the first poll refreshes at once. duration_cast truncates, so
            // 3.9 s counts as 3 and does not refresh. At 750 ms per poll, the fifth poll is 3.75 s
            // in and is skipped, and the sixth is 4.5 s in and refreshes.
            if (!impl_->lastLocalPoll ||
                std::chrono::duration_cast<std::chrono::seconds>(now - *impl_->lastLocalPoll).count() >
                    LocalPollIntervalSeconds)
            {
                // Stored before the reload, so a reload that throws also waits out the full
                // interval before it is tried again.
                impl_->lastLocalPoll = now;
                PollLocalClient();
            }
        }
        catch (const std::exception& e)
        {
            PAL_LOG(Pal::Logging::Info, "Poll local client failure: " << e.what());
            // Reported without an error code, unlike a refused transfer.
            ReportFailureToUser(GetMainModelNotifyErrors(), std::nullopt);
        }
    }

    void MainModel::PollLocalClient()
    {
        SessionPointer session;
        {
            const std::lock_guard<std::mutex> lock(impl_->sessionsLock);
            const auto first = impl_->sessions.begin();
            // The local session is the map's first entry, and only when its key IsEmpty. An empty
            // map or a non-empty first key means no local session, and nothing is refreshed.
            if (first == impl_->sessions.end() || !first->first.IsEmpty())
                return;
            // Only the shared pointer is copied under the lock. The status call and the reload
            // below run after the lock is released, so they never hold sessionsLock.
            session = first->second;
        }
        const std::optional<Core::Common::Channel::OverallStatus> status = session->GetClient()->GetOverallStatus();
        session->CheckMountPointsVersion(status);
        session->GetMainFileManagerModel()->Reload();
    }

    void MainModel::CancelServerRequestsInProgress()
    {
        // Sessions whose client is null or has an empty client id are skipped here and in
        // PollRemoteClients, which leaves the local session out.
        for (const SessionPointer& session : GetSessionsInKeyOrder())
        {
            const std::shared_ptr<IClient> client = session->GetClient();
            if (client && !client->GetClientId().IsEmpty())
                client->CancelRequestInProgress();
        }
    }

    void MainModel::PollRemoteClients()
    {
        for (const SessionPointer& session : GetSessionsInKeyOrder())
        {
            const std::shared_ptr<IClient> client = session->GetClient();
            if (client && !client->GetClientId().IsEmpty())
                PollRemoteClient(client);
        }
    }

    void MainModel::PollRemoteClient(const std::shared_ptr<IClient>& client)
    {
        try
        {
            const Pal::Guid clientId = client->GetClientId();
            GetSessionModel(clientId)->SetIsReconnecting(client->IsControlChannelLost());

            // While the channel is lost this first tries to open it again: the poll is what brings a
            // lost connection back.
            const std::optional<Core::Common::Channel::OverallStatus> status = client->GetOverallStatus();
            // A missing status, or one without a transfer part, skips transfer handling and leaves
            // the transfer rows as they are.
            if (status && status->TransferStatus() != nullptr)
                HandleTransferStatus(client, *status->TransferStatus());

            // The next queued job is started only while the control channel is up; otherwise it
            // waits for a later poll.
            if (!client->IsControlChannelLost())
                ExecuteFirstQueuedJob(clientId);

            const std::optional<bool> offersActivity = client->GetServerTransferCapability();
            // An unknown capability counts as none. The activity pane follows only the active
            // remote session.
            if (offersActivity.value_or(false) && GetActiveRemoteSession() == clientId)
                UpdateActivity(client->GetOverallStatusOfAllSessions());

            if (const SessionPointer session = FindSessionModel(clientId))
                session->CheckMountPointsVersion(status);
        }
        catch (const Engine::ControlChannelOfflineException&)
        {
            // The session stays and only its transfer state is cleared, so the next poll's
            // GetOverallStatus can bring the channel back.
            MarkSessionOffline(client);
        }
        catch (const std::exception& e)
        {
            ReportFailureToUser(GetMainModelNotifyErrors(), std::nullopt);
            PAL_LOG(Pal::Logging::Info, "Poll remote client failure: " << e.what());
            const std::lock_guard<std::mutex> lock(impl_->sessionsLock);
            // Any other failure queues the client for dropping, under sessionsLock because
            // deadClients is shared. CullDeadRemoteClients drops it later in this same poll.
            impl_->deadClients.push_back(client);
        }
    }

    void MainModel::MarkSessionOffline(const std::shared_ptr<IClient>& client)
    {
        try
        {
            // Any failure is swallowed, for example a session already gone, so that being offline
            // never escalates into dropping the client.
            GetSessionModel(client->GetClientId())->GetTransfersModel()->SetTransferState(std::nullopt);
        }
        catch (const std::exception&)
        {
        }
    }

    void MainModel::HandleTransferStatus(const std::shared_ptr<IClient>& client, const TransferStatus& status)
    {
        const Pal::Guid clientId = client->GetClientId();
        // An ended transfer whose job is still in the client's queue is completed. When the job is
        // no longer found, there is nothing to finish and the next queued job is started instead.
        if (status.transferState == TransferPhase::Completed || status.transferState == TransferPhase::AbortedOrCancelled)
        {
            if (IUploadDownload* job = FindJob(clientId, status))
                CompleteTransfer(status, job);
            else
                ExecuteFirstQueuedJob(clientId);
        }
        else
        {
            UpdateTransferProgress(clientId, status);
        }
    }

    MainModel::IUploadDownload* MainModel::FindJob(const Pal::Guid& clientId, const TransferStatus& status)
    {
        const SessionPointer session = FindSessionModel(clientId);
        if (!session)
            return nullptr;
        IUploadDownload* job = nullptr;
        if (!session->GetClient()->TryGetTransfer(status.guidId.GetGuid(), &job))
            return nullptr;
        return job;
    }

    void MainModel::ExecuteFirstQueuedJob(const Pal::Guid& clientId)
    {
        const SessionPointer session = FindSessionModel(clientId);
        if (!session)
            return;
        IUploadDownload* job = nullptr;
        // A job that already runs in the client's current session is left alone by Execute, so the
        // jobs of one client run one at a time, in queue order.
        if (!session->GetClient()->TryGetFirstTransfer(&job) || job == nullptr)
            return;
        try
        {
            job->Execute();
        }
        catch (const Engine::ControlChannelOfflineException&)
        {
            // Rethrown so that PollRemoteClient marks the session offline instead of discarding a
            // job the server never got to judge.
            throw;
        }
        catch (const std::exception& e)
        {
            // The server or the client refused this one job (its items or its share went away, two
            // items would arrive at one path): the job and its row go, the session and its other jobs
            // stay, and the user reads why.
            PAL_LOG(Pal::Logging::Info, "Starting transfer " << job->GetName() << " failed: " << e.what());
            ReportFailureToUser(GetMainModelNotifyErrors(), TransferError, true);
            // The row is removed first, while the job still exists, because RemoveJobAndReloadView
            // destroys it.
            RemoveTransferItem(*job);
            RemoveJobAndReloadView(job);
        }
    }

    void MainModel::UpdateTransferProgress(const Pal::Guid& clientId, const TransferStatus& status)
    {
        const SessionPointer session = FindSessionModel(clientId);
        // Progress is applied only to the transfer the transfers model shows as current; statuses
        // for any other job are ignored.
        if (!session || !session->GetTransfersModel()->IsCurrentTransfer(status.guidId))
            return;
        if (IUploadDownload* job = FindJob(clientId, status))
            UpdateTransferState(status, *job);
    }

    void MainModel::UpdateTransferState(const TransferStatus& status, IUploadDownload& job)
    {
        GetSessionModel(job.GetClientID())
            ->GetTransfersModel()
            ->SetTransferState(Session::Transfers::TransferState::FromStatus(status, job));
    }

    void MainModel::CompleteTransfer(const TransferStatus& status, IUploadDownload* job)
    {
        // Order matters: show the final state, drop the row, record history, and only then destroy
        // the job, which the earlier steps still read. An unknown simulated flag counts as real,
        // so the transfer is recorded.
        UpdateTransferState(status, *job);
        RemoveTransferItem(*job);
        if (const SessionPointer session = FindSessionModel(job->GetClientID()))
        {
            if (!session->GetClient()->IsSimulated().value_or(false))
                RecordInHistory(status, *job);
        }
        RemoveJobAndReloadView(job);
    }

    void MainModel::RemoveTransferItem(IUploadDownload& job)
    {
        GetSessionModel(job.GetClientID())->GetTransfersModel()->RemoveTransferOfJob(&job);
    }

    void MainModel::RecordInHistory(const TransferStatus& status, IUploadDownload& job)
    {
        GetSessionModel(job.GetClientID())
            ->GetHistoryModel()
            ->AddHistoryItem(Session::History::HistoryItem::FromEndedTransfer(status, job));
    }

    void MainModel::RemoveJobAndReloadView(IUploadDownload* job)
    {
        // Read before the queue destroys the job.
        const Pal::Guid clientId = job->GetClientID();
        const bool isUpload = job->IsUpload();
        const SessionPointer session = GetSessionModel(clientId);
        session->GetClient()->RemoveTransfer(job);
        // The server's pane shows the new files; after a download the local pane catches up at its
        // next poll.
        if (isUpload)
            session->GetMainFileManagerModel()->Reload();
    }

    void MainModel::UpdateActivity(const std::vector<Core::Common::Channel::OverallStatus>& statuses)
    {
        // One activity item per status, in the same order, replacing the whole list on each call.
        std::vector<Activity::ActivityItem> items;
        items.reserve(statuses.size());
        for (const Core::Common::Channel::OverallStatus& status : statuses)
            items.emplace_back(status);
        impl_->activity->SetActivityItems(items);
    }

    void MainModel::CullDeadRemoteClients()
    {
        std::vector<std::shared_ptr<IClient>> dead;
        {
            const std::lock_guard<std::mutex> lock(impl_->sessionsLock);
            // The swap empties the shared list while holding the lock. Dropping then happens
            // outside the lock, so clients that fail meanwhile queue for the next cull.
            dead.swap(impl_->deadClients);
        }
        std::vector<const IClient*> dropped;
        for (const std::shared_ptr<IClient>& client : dead)
        {
            // A tab closed twice, or closed and failed in the same poll, is dropped once.
            if (std::find(dropped.begin(), dropped.end(), client.get()) != dropped.end())
                continue;
            dropped.push_back(client.get());
            try
            {
                // Each drop is tried on its own, so one failing client does not stop the rest from
                // being dropped.
                DropClient(client);
            }
            catch (const std::exception& e)
            {
                PAL_LOG(Pal::Logging::Info, "Cull dead remote clients failure: " << e.what());
            }
        }
    }

    void MainModel::ClearIdleTransferStates()
    {
        for (const SessionPointer& session : GetSessionsInKeyOrder())
        {
            const std::shared_ptr<Session::Transfers::ITransfersModel> transfers = session->GetTransfersModel();
            // A session with no transfers left has its progress display cleared, which also covers
            // a job removed without a final status.
            if (transfers->IsTransferListEmpty())
                transfers->SetTransferState(std::nullopt);
        }
    }
}
