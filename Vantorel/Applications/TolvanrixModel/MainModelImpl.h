#pragma once

// The root model's state, shared by the files that implement MainModel; nothing else includes it.

#include "Pal/Guid.h"
#include "Pal/TaskService/TaskService.h"
#include "Vantorel/Applications/TolvanrixModel/Activity/ActivityModel.h"
#include "Vantorel/Applications/TolvanrixModel/IMainModelChanged.h"
#include "Vantorel/Applications/TolvanrixModel/IMainModelNotifyErrors.h"
#include "Vantorel/Applications/TolvanrixModel/MainModel.h"
#include "Vantorel/Applications/TolvanrixModel/Settings/FileBrowser/FileBrowserModel.h"
#include "Vantorel/Applications/TolvanrixModel/Settings/SettingsModel.h"
#include "Vantorel/Engine/VantorelEngine.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace Vantorel::Applications::TolvanrixModel
{
    struct MainModel::Impl
    {
        Impl(const Pal::Guid& id, MainModelParts modelParts)
            : applicationId(id),
              taskService(MainModel::CreateTaskService()),
              activity(std::make_shared<Activity::ActivityModel>()),
              settings(Settings::SettingsModel::Create()),
              parts(std::move(modelParts))
        {
        }

        // Set on the GUI thread, read on the worker.
        std::atomic<IMainModelChanged*> listener{nullptr};
        std::atomic<IMainModelNotifyErrors*> errorSink{nullptr};
        const Pal::Guid applicationId;
        // Made by the start task on the worker; the GUI thread reads it only after waiting for that task.
        std::unique_ptr<Engine::VantorelEngine> engine;
        // Guarded by serviceLock, so that a post never meets a service being taken away.
        std::unique_ptr<Pal::TaskService> taskService;
        std::atomic<bool> pollingRunning{false};
        std::shared_ptr<Engine::IClient> localClient;
        // Guarded by sessionsLock.
        std::vector<std::shared_ptr<Engine::IClient>> deadClients;
        std::shared_ptr<Activity::ActivityModel> activity;
        std::shared_ptr<Connect::IConnectModel> connect;
        Settings::FileBrowser::FileBrowserModel fileBrowser;
        std::shared_ptr<Orchestration::IOrchestrationModel> orchestration;
        std::shared_ptr<Scheduled::IScheduledModel> scheduled;
        std::shared_ptr<Settings::SettingsModel> settings;
        std::shared_ptr<WatchFolders::IWatchFoldersModel> watchFolders;
        std::atomic<std::uint32_t> pollCounter{0};
        // Guarded by sessionsLock. The all-zero key (the local session) sorts first.
        std::map<Pal::Guid, SessionPointer> sessions;
        std::optional<Pal::Guid> activeRemoteSession;
        std::atomic<bool> started{false};
        std::atomic<bool> supervisorRunning{false};
        std::future<void> supervisor;
        // The last refresh of the local pane; none yet when empty. Touched by the poll only.
        std::optional<std::chrono::steady_clock::time_point> lastLocalPoll;

        MainModelParts parts;
        // A poll is queued or runs: the timer then posts none, so polls never pile up behind a slow one.
        std::atomic<bool> pollQueued{false};
        // What Start has read is what Shutdown writes back; a model never started leaves the files alone.
        bool settingsLoaded = false;
        bool watchFoldersLoaded = false;

        std::mutex serviceLock;
        std::mutex sessionsLock;
    };
}
