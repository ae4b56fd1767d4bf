/*
 * Implements the root model's lifecycle and plumbing. Create builds the model, then hands each
 * sub-model a weak pointer back to it. Start loads the settings and watch folders and builds the
 * engine with its local client on the single "MainModel" worker; Stop or the destructor tear
 * everything down again. Every background action passes through PostBackgroundAction, which checks
 * the started flag and the task service under serviceLock, so actions are dropped once the model
 * stops. Shutdown ends the worker before it touches the engine, the settings or the watch folders,
 * and the callbacks at the end mostly forward to the listener or the settings.
 */
#include "Vantorel/Applications/TolvanrixModel/MainModel.h"

#include "Pal/Logging/Logging.h"
#include "Pal/RuntimeException.h"
#include "Vantorel/Applications/TolvanrixModel/BackgroundAction.h"
#include "Vantorel/Applications/TolvanrixModel/MainModelImpl.h"
#include "Vantorel/Applications/TolvanrixModel/Session/Welcome/WelcomeModel.h"

#include <utility>

namespace Vantorel::Applications::TolvanrixModel
{
    std::shared_ptr<MainModel> MainModel::Create(const Pal::Guid& applicationId)
    {
        // Default parts supply the real factories and supervisor; the second overload lets a
        // caller replace any of them.
        return Create(applicationId, MainModelParts::Default());
    }

    std::shared_ptr<MainModel> MainModel::Create(const Pal::Guid& applicationId, MainModelParts parts)
    {
        // WireSubModels needs shared_from_this, which only works once a shared_ptr owns the
        // object, so it cannot run inside the constructor.
        auto model = std::make_shared<MainModel>(ConstructionToken{}, applicationId, std::move(parts));
        model->WireSubModels();
        return model;
    }

    MainModel::MainModel(ConstructionToken, const Pal::Guid& applicationId, MainModelParts parts)
        : impl_(std::make_unique<Impl>(applicationId, std::move(parts)))
    {
    }

    void MainModel::WireSubModels()
    {
        const std::shared_ptr<MainModel> self = shared_from_this();
        Impl& impl = *impl_;
        MainModelParts& parts = impl.parts;

        // Sub-models get weak pointers, so they never keep the root model alive; activity,
        // fileBrowser and settings always exist, while the other four are made only when the parts
        // carry a factory.
        impl.activity->SetParentCallbacks(std::weak_ptr<Activity::IActivityParentCallbacks>(self));
        if (parts.createConnectModel)
            impl.connect = parts.createConnectModel(std::weak_ptr<Connect::IConnectParentCallbacks>(self));
        impl.fileBrowser.SetParentCallbacks(std::weak_ptr<Settings::FileBrowser::IFileBrowserParentCallbacks>(self));
        if (parts.createOrchestrationModel)
            impl.orchestration =
                parts.createOrchestrationModel(std::weak_ptr<Orchestration::IOrchestrationParentCallbacks>(self));
        if (parts.createScheduledModel)
            impl.scheduled = parts.createScheduledModel(std::weak_ptr<Scheduled::IScheduledParentCallbacks>(self));
        impl.settings->SetParentCallbacks(std::weak_ptr<Settings::ISettingsParentCallbacks>(self));
        if (parts.createWatchFoldersModel)
            impl.watchFolders =
                parts.createWatchFoldersModel(std::weak_ptr<WatchFolders::IWatchFoldersParentCallbacks>(self));
    }

    MainModel::~MainModel()
    {
        Impl& impl = *impl_;
        // A destructor must not throw, so a failing Stop is swallowed and the teardown goes on.
        try
        {
            Stop();
        }
        catch (...)
        {
        }
        // The local client goes back to the engine that made it before either is dropped; both may
        // be null when Start never completed.
        if (impl.localClient && impl.engine)
        {
            try
            {
                impl.engine->ReleaseClient(impl.localClient);
            }
            catch (...)
            {
            }
        }
        impl.localClient.reset();
        impl.supervisor = std::future<void>();
        impl.activeRemoteSession.reset();
        impl.sessions.clear();
        impl.watchFolders.reset();
        impl.settings.reset();
        impl.scheduled.reset();
        impl.orchestration.reset();
        impl.connect.reset();
        impl.activity.reset();
        impl.deadClients.clear();
        // The service is taken out under serviceLock, so a concurrent post or
        // IsBackgroundThreadAvailable sees it gone, and it is destroyed after the lock is
        // released.
        std::unique_ptr<Pal::TaskService> service;
        {
            const std::lock_guard<std::mutex> lock(impl.serviceLock);
            service = std::move(impl.taskService);
        }
        service.reset();
        // Last: the engine stops its own workers and lets go of the clients that remain.
        impl.engine.reset();
    }

    std::unique_ptr<Pal::TaskService> MainModel::CreateTaskService()
    {
        // One thread, so background actions never run concurrently with each other.
        return std::make_unique<Pal::TaskService>(1, "MainModel");
    }

    void MainModel::Start()
    {
        Impl& impl = *impl_;
        // Already running: stopping here would end the task service for good.
        if (impl.started)
            return;

        // The loaded flags let Shutdown save only what was actually loaded, so settings that were
        // never read are not overwritten with defaults.
        impl.settings->Load();
        impl.settingsLoaded = true;
        if (impl.watchFolders)
        {
            impl.watchFolders->LoadWatchFolders();
            impl.watchFoldersLoaded = true;
        }

        std::future<void> startTask;
        {
            // The lock covers only the enqueue; the wait below happens outside it, so other
            // threads can still post or query meanwhile.
            const std::lock_guard<std::mutex> lock(impl.serviceLock);
            // Shutdown moved the service out, so a Start after Shutdown lands here.
            if (!impl.taskService)
                Pal::Throw("The model has been shut down and cannot be started again.");
            startTask = impl.taskService->Enqueue([&impl] {
                // A client must not outlive the engine that serves it.
                impl.localClient.reset();
                impl.engine = std::make_unique<Engine::VantorelEngine>(impl.applicationId);
                impl.localClient = impl.engine->CreateLocalClient();
                // Set on the worker, at the end of the start task, so posts made before the engine
                // exists are dropped by PostBackgroundAction.
                impl.started = true;
            });
        }
        startTask.get();

        // Started after the engine exists, because Start has waited for the task above.
        StartWatchFolderSupervisor();
    }

    void MainModel::DoTheInitialLoad()
    {
        // The left pane's action is posted before any connection attempt, so on the one worker the
        // local session comes first.
        CreateTheLeftHandLocalComputerFileView();
        ConnectLocalServerIfWelcomeNotCompleted();
    }

    void MainModel::ConnectLocalServerIfWelcomeNotCompleted()
    {
        // A completed welcome ends the first-start test; without a server configuration there is
        // nothing local to log in to.
        if (Session::Welcome::WelcomeCompletedFileExists())
            return;
        if (Session::Welcome::ServerConfigFileExists())
            LogInToLocalServerAsAdmin();
    }

    void MainModel::LogInToLocalServerAsAdmin()
    {
        // TCP, no bookmark, no simulated I/O and the engine's default buffer sizes; the final true
        // raises the welcome window after a successful login.
        DoConnectToVantorelAsync("localhost", LocalServerAdministrator, LocalServerDefaultPassword, ChannelType::Tcp,
                                 false, false, std::nullopt, std::nullopt, true);
    }

    void MainModel::StartWatchFolderSupervisor()
    {
        Impl& impl = *impl_;
        // Without a supervisor runner in the parts there is no supervision at all.
        if (!impl.parts.runWatchFolderSupervisor)
            return;
        // exchange returns the old value: true means a supervisor already runs, so a second call
        // starts nothing.
        if (impl.supervisorRunning.exchange(true))
            return;
        try
        {
            // The supervisor has ended before the model goes (Stop waits for it), so the state it
            // reaches through this pointer outlives it.
            Impl* const state = &impl;
            impl.supervisor = impl.parts.runWatchFolderSupervisor(
                &impl.supervisorRunning, [state](const std::string& message) {
                    // The sink is read when the supervisor reports, not when it starts, so a sink
                    // set later is still used; with no sink the message is dropped.
                    if (IMainModelNotifyErrors* sink = state->errorSink)
                        sink->ShowErrorMessageAsync(
                            FailureReason{FailureKind::WatchFoldersStopped, {message}, "The watch folders have stopped: " + message});
                });
        }
        catch (...)
        {
            // A runner that throws leaves the flag clear, so a later Start may try again.
            impl.supervisorRunning = false;
            throw;
        }
    }

    void MainModel::StopWatchFolderSupervisor()
    {
        Impl& impl = *impl_;
        // False means no supervisor is running and there is nothing to wait for; clearing the flag
        // is also how the supervisor is told to end.
        if (!impl.supervisorRunning.exchange(false))
            return;
        if (impl.supervisor.valid())
            impl.supervisor.wait();
    }

    void MainModel::StopBackgroundPolling()
    {
        Impl& impl = *impl_;
        if (!impl.started)
            return;
        StopWatchFolderSupervisor();
        // Cleared before the service stops, so new posts are refused; the service object stays
        // until Shutdown.
        impl.started = false;
        const std::lock_guard<std::mutex> lock(impl.serviceLock);
        // Stopping twice is avoided by checking IsStopped under the same lock that posting uses.
        if (impl.taskService && !impl.taskService->IsStopped())
            impl.taskService->Stop();
    }

    void MainModel::Stop()
    {
        if (!impl_->started)
            return;
        // StopBackgroundPolling repeats this call, which is harmless because the flag is already
        // clear.
        StopWatchFolderSupervisor();
        StopBackgroundPolling();
        Shutdown();
    }

    void MainModel::Shutdown()
    {
        Impl& impl = *impl_;

        // The worker ends first: an action still running may use the engine, the settings or the
        // bookmarks, none of which may be touched from two threads at once.
        std::unique_ptr<Pal::TaskService> service;
        {
            const std::lock_guard<std::mutex> lock(impl.serviceLock);
            service = std::move(impl.taskService);
        }
        if (service)
        {
            service->Stop();
            service.reset();
        }

        // Only remote clients are released here; the local client stays until the destructor.
        if (impl.engine)
            impl.engine->ReleaseAllRemoteClients();
        if (impl.settingsLoaded)
            impl.settings->Save();
        if (impl.watchFoldersLoaded && impl.watchFolders)
        {
            try
            {
                impl.watchFolders->SaveWatchFolders();
            }
            catch (const std::exception&)
            {
                // Logged by the model; every change was written when it was made.
            }
        }
    }

    void MainModel::SetMainModelChanged(IMainModelChanged* listener)
    {
        // Stored as a plain pointer; every call site checks it for null, so null turns
        // notifications off.
        impl_->listener = listener;
    }

    void MainModel::SetMainModelNotifyErrors(IMainModelNotifyErrors* sink)
    {
        impl_->errorSink = sink;
    }

    IMainModelNotifyErrors* MainModel::GetMainModelNotifyErrors() const
    {
        return impl_->errorSink;
    }

    IMainModelChanged* MainModel::Listener() const
    {
        return impl_->listener;
    }

    std::shared_ptr<Activity::IActivityModel> MainModel::GetActivityModel()
    {
        return impl_->activity;
    }

    std::shared_ptr<Connect::IConnectModel> MainModel::GetConnectModel()
    {
        return impl_->connect;
    }

    std::shared_ptr<Orchestration::IOrchestrationModel> MainModel::GetOrchestrationModel()
    {
        return impl_->orchestration;
    }

    std::shared_ptr<Scheduled::IScheduledModel> MainModel::GetScheduledModel()
    {
        return impl_->scheduled;
    }

    std::shared_ptr<Settings::ISettingsModel> MainModel::GetSettingsModel()
    {
        return impl_->settings;
    }

    std::shared_ptr<WatchFolders::IWatchFoldersModel> MainModel::GetWatchFoldersModel()
    {
        return impl_->watchFolders;
    }

    const std::string& MainModel::GetVersion()
    {
        static const std::string none;
        // Before Start completes there is no engine, and the function-local static keeps the
        // returned reference valid.
        return impl_->engine ? impl_->engine->GetVersion() : none;
    }

    const std::string& MainModel::GetVersionForWebCheck()
    {
        static const std::string none;
        return impl_->engine ? impl_->engine->GetVersionForWebCheck() : none;
    }

    bool MainModel::IsBackgroundThreadAvailable()
    {
        Impl& impl = *impl_;
        const std::lock_guard<std::mutex> lock(impl.serviceLock);
        return impl.started && impl.taskService && !impl.taskService->IsStopped();
    }

    void MainModel::RunTaskOnBackgroundThread(const std::function<void()>& action, const std::string& debugName,
                                              std::optional<int> errorCode)
    {
        // The bool result is discarded: the interface promises that a dropped action is silent.
        PostBackgroundAction(action, debugName, errorCode);
    }

    bool MainModel::PostBackgroundAction(const std::function<void()>& action, const std::string& debugName,
                                         std::optional<int> errorCode)
    {
        Impl& impl = *impl_;
        const std::lock_guard<std::mutex> lock(impl.serviceLock);
        // The check and the post share one lock, so Shutdown cannot remove the service between
        // them.
        if (!impl.started || !impl.taskService || impl.taskService->IsStopped())
            return false;
        // The record holds the model weakly, so a queued action does not keep the model alive.
        BackgroundAction record{weak_from_this(), action, debugName, errorCode};
        impl.taskService->Post([record = std::move(record)] { record.Run(); });
        return true;
    }

    // IConnectParentCallbacks

    std::vector<Connect::BookmarksItem> MainModel::GetBookmarks(std::int32_t* changeCounter)
    {
        return impl_->settings->GetBookmarksModel()->GetBookmarks(changeCounter);
    }

    std::string MainModel::GetLastServer()
    {
        return impl_->settings->GetGeneralModel()->GetLastServer();
    }

    std::string MainModel::GetLastUsername()
    {
        return impl_->settings->GetGeneralModel()->GetLastUsername();
    }

    void MainModel::SetLastServerAndUsername(const std::string& server, const std::string& username)
    {
        const std::shared_ptr<Settings::General::IGeneralModel> general = impl_->settings->GetGeneralModel();
        general->SetLastServer(server);
        general->SetLastUsername(username);
        // Saved at once, so the last server survives a crash before Shutdown.
        impl_->settings->Save();
    }

    void MainModel::ConnectToServer(const std::string& server, const std::string& username, const std::string& password,
                                    const std::optional<ChannelType>& preferredChannelType, bool addToBookmarks,
                                    bool simulatedIO, const std::optional<std::int32_t>& socketBufferSize,
                                    const std::optional<std::int32_t>& maximumUdpSegmentSize)
    {
        // Unlike the first-start login, a user's connection never raises the welcome window.
        DoConnectToVantorelAsync(server, username, password, preferredChannelType, addToBookmarks, simulatedIO,
                                 socketBufferSize, maximumUdpSegmentSize, false);
    }

    // ISessionParentCallbacks

    void MainModel::NotifySelectedFilesAndFoldersChanged(const Pal::Guid&, const std::wstring&, const std::wstring&)
    {
        // The session id and paths are dropped; the listener is only told that a selection
        // changed.
        if (IMainModelChanged* listener = Listener())
            listener->NotifySelectedFilesAndFoldersChanged();
    }

    void MainModel::BandwithLimitForCurrentTransferChanged(const Pal::Guid& clientId,
                                                           const Core::Types::Identifiers::TransferID& transferId,
                                                           const Core::Types::Network::OptionalBandwidth& limit,
                                                           const std::string& limitText, int unitIndex)
    {
        if (IMainModelChanged* listener = Listener())
            listener->BandwithLimitForCurrentTransferChanged(clientId, transferId, limit, limitText, unitIndex);
    }

    void MainModel::BandwithLimitRequestFailed(const Pal::Guid& clientId)
    {
        if (IMainModelChanged* listener = Listener())
            listener->BandwithLimitRequestFailed(clientId);
    }

    void MainModel::RemoveOrCancelTransfer(const Pal::Guid&, int rowIndex)
    {
        // The row index always refers to the active remote session's list.
        RemoveOrCancelTransferAsync(rowIndex);
    }

    // Nothing in the root model reacts to a session's history lists changing.
    void MainModel::HistoryListsChanged(const Pal::Guid&)
    {
    }

    void MainModel::NotifySessionReconnectingStatusChanged(const Pal::Guid& clientId, bool isReconnecting)
    {
        if (IMainModelChanged* listener = Listener())
            listener->NotifySessionReconnectingStatusChanged(clientId, isReconnecting);
    }
}
