/*
 * Provides the shared base for root-model tests: a listener that records every notification, and a
 * fixture that builds the model over fake sessions and fake remote clients inside a temporary
 * folder. RecordingListener keeps each kind of notification in its own list behind one mutex and
 * hands out copies, so tests can read while the model's worker writes. RootModelTest creates the
 * model with CreateModel or StartModel, opens panes with AddLocalSession and ConnectRemote, and
 * syncs with the worker through WaitForWorker. TearDown stops polling and shuts the model down
 * before releasing it.
 */
#pragma once

#include "FakeClient.h"
#include "FakeSession.h"
#include "support/EnvironmentOverride.h"
#include "support/TemporaryFolder.h"

#include "Vantorel/Applications/TolvanrixModel/IMainModelChanged.h"
#include "Vantorel/Applications/TolvanrixModel/IMainModelNotifyErrors.h"
#include "Vantorel/Applications/TolvanrixModel/MainModel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace TestSupport
{
    // The main view model's part: records every notification and every user error, from any thread.
    class RecordingListener : public Vantorel::Applications::TolvanrixModel::IMainModelChanged,
                              public Vantorel::Applications::TolvanrixModel::IMainModelNotifyErrors
    {
    public:
        // One AddedNewClient call: the session with the tab data it came with.
        struct AddedClient
        {
            std::shared_ptr<Vantorel::Applications::TolvanrixModel::Session::ISessionModel> session;
            Vantorel::Applications::TolvanrixModel::FileBrowserTabData tabData;
        };

        // Each getter copies under the lock, so the result stays valid while the worker keeps
        // adding.
        std::vector<int> Errors()
        {
            const std::lock_guard<std::mutex> guard(lock_);
            return errors_;
        }
        // The reasons that came with errors, in order; an error without one adds none.
        std::vector<Vantorel::Applications::TolvanrixModel::FailureReason> Reasons()
        {
            const std::lock_guard<std::mutex> guard(lock_);
            return reasons_;
        }
        std::vector<Vantorel::Applications::TolvanrixModel::FailureReason> Messages()
        {
            const std::lock_guard<std::mutex> guard(lock_);
            return messages_;
        }
        std::vector<AddedClient> Added()
        {
            const std::lock_guard<std::mutex> guard(lock_);
            return added_;
        }
        std::vector<Pal::Guid> Activated()
        {
            const std::lock_guard<std::mutex> guard(lock_);
            return activated_;
        }
        std::vector<Pal::Guid> Dead()
        {
            const std::lock_guard<std::mutex> guard(lock_);
            return dead_;
        }
        std::vector<std::uint32_t> Polls()
        {
            const std::lock_guard<std::mutex> guard(lock_);
            return polls_;
        }
        std::vector<Pal::Guid> Welcomes()
        {
            const std::lock_guard<std::mutex> guard(lock_);
            return welcomes_;
        }
        std::vector<Vantorel::Applications::TolvanrixModel::WatchFolderProposal> Proposals()
        {
            const std::lock_guard<std::mutex> guard(lock_);
            return proposals_;
        }
        // Each failed connection's words, with the number of errors reported before it.
        std::vector<std::string> FailedConnections()
        {
            const std::lock_guard<std::mutex> guard(lock_);
            return failedConnections_;
        }
        std::vector<std::pair<Pal::Guid, bool>> Reconnecting()
        {
            const std::lock_guard<std::mutex> guard(lock_);
            return reconnecting_;
        }

        void ShowUserExceptionMessageAsync(const Vantorel::Core::Types::Exceptions::UserErrorCode& code) override
        {
            const std::lock_guard<std::mutex> guard(lock_);
            errors_.push_back(static_cast<int>(code));
        }
        // Errors gains an entry on both error paths, Reasons only on this one, so Reasons can be
        // shorter than Errors.
        void ShowUserExceptionWithReasonAsync(const Vantorel::Core::Types::Exceptions::UserErrorCode& code,
                                              const Vantorel::Applications::TolvanrixModel::FailureReason& reason) override
        {
            const std::lock_guard<std::mutex> guard(lock_);
            errors_.push_back(static_cast<int>(code));
            reasons_.push_back(reason);
        }
        // Kept apart from errors_: a message with no error code does not change Errors.
        void ShowErrorMessageAsync(const Vantorel::Applications::TolvanrixModel::FailureReason& reason) override
        {
            const std::lock_guard<std::mutex> guard(lock_);
            messages_.push_back(reason);
        }
        // Records the error count at that moment, e.g. "refused after 2 errors" when two errors
        // came first.
        void Experimental___FailedToConnectToRemoteVantorel(const std::string& message) override
        {
            const std::lock_guard<std::mutex> guard(lock_);
            failedConnections_.push_back(message + " after " + std::to_string(errors_.size()) + " errors");
        }
        void Experimental___NotifyOnlineStatusChanged() override {}
        void DoneStatusPolling(std::uint32_t pollCounter) override
        {
            const std::lock_guard<std::mutex> guard(lock_);
            polls_.push_back(pollCounter);
        }
        void AddedNewClient(const std::shared_ptr<Vantorel::Applications::TolvanrixModel::Session::ISessionModel>& session,
                            const Vantorel::Applications::TolvanrixModel::FileBrowserTabData& tabData) override
        {
            const std::lock_guard<std::mutex> guard(lock_);
            added_.push_back({session, tabData});
        }
        void NotifyNewActiveSession(const Pal::Guid& clientId) override
        {
            const std::lock_guard<std::mutex> guard(lock_);
            activated_.push_back(clientId);
        }
        // The callback runs after the lock is released, so it may call the getters here without
        // blocking on the non-recursive mutex.
        void NotifyDeadSession(const Pal::Guid& clientId) override
        {
            {
                const std::lock_guard<std::mutex> guard(lock_);
                dead_.push_back(clientId);
            }
            if (onDeadSession)
                onDeadSession(clientId);
        }
        // Called on the model's worker after a dead session is recorded; set before the model runs.
        std::function<void(const Pal::Guid&)> onDeadSession;
        void NotifySelectedFilesAndFoldersChanged() override {}
        void BandwithLimitForCurrentTransferChanged(const Pal::Guid&, const Vantorel::Core::Types::Identifiers::TransferID&,
                                                    const Vantorel::Core::Types::Network::OptionalBandwidth&,
                                                    const std::string&, std::int32_t) override
        {
        }
        void BandwithLimitRequestFailed(const Pal::Guid&) override {}
        void DisplayDialogToAddNewWatchfolder(
            const Vantorel::Applications::TolvanrixModel::WatchFolderProposal& proposal) override
        {
            const std::lock_guard<std::mutex> guard(lock_);
            proposals_.push_back(proposal);
        }
        void NotifySessionReconnectingStatusChanged(const Pal::Guid& clientId, bool isReconnecting) override
        {
            const std::lock_guard<std::mutex> guard(lock_);
            reconnecting_.emplace_back(clientId, isReconnecting);
        }
        void RaiseWelcomeWindowForSession(const Pal::Guid& clientId) override
        {
            const std::lock_guard<std::mutex> guard(lock_);
            welcomes_.push_back(clientId);
        }

    private:
        std::mutex lock_;
        std::vector<int> errors_;
        std::vector<Vantorel::Applications::TolvanrixModel::FailureReason> reasons_;
        std::vector<Vantorel::Applications::TolvanrixModel::FailureReason> messages_;
        std::vector<AddedClient> added_;
        std::vector<Pal::Guid> activated_;
        std::vector<Pal::Guid> dead_;
        std::vector<std::uint32_t> polls_;
        std::vector<Pal::Guid> welcomes_;
        std::vector<Vantorel::Applications::TolvanrixModel::WatchFolderProposal> proposals_;
        std::vector<std::pair<Pal::Guid, bool>> reconnecting_;
        std::vector<std::string> failedConnections_;
    };

    // A root model over the real engine and its local client in temporary data folders, with fake
    // sessions and fake remote clients.
    class RootModelTest : public ::testing::Test
    {
    protected:
        using MainModel = Vantorel::Applications::TolvanrixModel::MainModel;

        // How long a test waits for the model's worker at most.
        static constexpr std::chrono::seconds WorkerTimeout{30};

        // A test that never created a model still gets its fake clients' queues cleared.
        void TearDown() override
        {
            if (model)
            {
                model->StopBackgroundPolling();
                model->Shutdown();
            }
            clients->ClearQueues();
            model.reset();
        }

        // The session registry and client factory are shared with the fixture, so tests can find
        // the fakes the model makes.
        Vantorel::Applications::TolvanrixModel::MainModelParts Parts()
        {
            Vantorel::Applications::TolvanrixModel::MainModelParts parts;
            parts.createSession = FakeSession::Factory(sessions);
            parts.remoteClientFactory = clients;
            return parts;
        }

        void CreateModel() { CreateModel(Parts()); }

        // The listener is attached before any Start, so no notification from starting is lost.
        void CreateModel(Vantorel::Applications::TolvanrixModel::MainModelParts parts)
        {
            model = MainModel::Create(Pal::Guid::NewGuid(), std::move(parts));
            model->SetMainModelChanged(&listener);
            model->SetMainModelNotifyErrors(&listener);
        }

        void StartModel()
        {
            CreateModel();
            model->Start();
        }

        // Returns once every action posted so far has run; fails the test when the worker is stuck.
        void WaitForWorker() { WaitForWorkerOf(*model); }

        // The barrier task is posted behind all earlier tasks, so the promise is fulfilled only
        // after they have run. The shared_ptr keeps the promise alive even if the wait times out
        // first.
        static void WaitForWorkerOf(MainModel& target)
        {
            auto done = std::make_shared<std::promise<void>>();
            std::future<void> finished = done->get_future();
            target.RunTaskOnBackgroundThread([done] { done->set_value(); }, "test barrier", std::nullopt);
            ASSERT_EQ(finished.wait_for(WorkerTimeout), std::future_status::ready) << "the model's worker is stuck";
        }

        // Opens the local pane and waits until its session exists.
        std::shared_ptr<FakeSession> AddLocalSession()
        {
            // The local session is the one registered under a default-constructed Guid.
            model->DoTheInitialLoad();
            WaitForWorker();
            return sessions->Of(Pal::Guid());
        }

        // Connects a fake server as user@host and makes its session the active remote one.
        std::shared_ptr<FakeSession> ConnectRemote(const std::string& host = "server1", const std::string& user = "bob")
        {
            // Counting clients first shows whether this call made exactly one new client;
            // otherwise the result is null.
            const std::size_t before = clients->Created().size();
            model->DoConnectToVantorelAsync(host, user, "secret", std::nullopt, false, false, std::nullopt,
                                            std::nullopt, false);
            WaitForWorker();
            const auto created = clients->Created();
            if (created.size() != before + 1)
                return nullptr;
            const std::shared_ptr<FakeSession> session = sessions->Of(created.back()->GetClientId());
            if (session)
            {
                // Activating the new tab makes its session the active remote one.
                model->NotifyActivatedFileBrowserTabAsync(session->GetClientID());
                WaitForWorker();
            }
            return session;
        }

        // The local computer's place for "/", from the local session's first view.
        MountPointData LocalRootPlace()
        {
            // Searches the tab data of every local AddedNewClient call for the place whose full
            // path is "/". When none is found, it returns an empty place after recording a
            // failure.
            for (const auto& added : listener.Added())
            {
                if (!added.session->IsLocal())
                    continue;
                for (const MountPointData& mountPoint : added.tabData.GetMountPoints())
                {
                    if (mountPoint.fullPath == L"/")
                        return mountPoint;
                }
            }
            ADD_FAILURE() << "the local computer shows no place for /";
            return MountPointData();
        }

        // The test's temporary folder relative to "/".
        std::wstring FolderBelowRoot() const { return folder.WidePath().substr(1); }

        // Matches on client id; null when the model made no client for that session.
        std::shared_ptr<FakeClient> FakeClientOf(FakeSession& session)
        {
            for (const auto& client : clients->Created())
            {
                if (client->GetClientId() == session.GetClientID())
                    return client;
            }
            return nullptr;
        }

        // folder is declared before dataFolders, which is built from it. listener is declared
        // before model, so the model is destroyed before the listener it points to.
        TemporaryFolder folder;
        DataFolderOverride dataFolders{folder};
        std::shared_ptr<FakeClientFactory> clients = std::make_shared<FakeClientFactory>();
        std::shared_ptr<FakeSession::Made> sessions = std::make_shared<FakeSession::Made>();
        RecordingListener listener;
        std::shared_ptr<MainModel> model;
    };
}
