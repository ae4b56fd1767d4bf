#pragma once

#include "Vantorel/Applications/TolvanrixModel/Connect/IConnectModel.h"
#include "Vantorel/Applications/TolvanrixModel/Orchestration/IOrchestrationModel.h"
#include "Vantorel/Applications/TolvanrixModel/Scheduled/IScheduledModel.h"
#include "Vantorel/Applications/TolvanrixModel/Session/IRootSessionModel.h"
#include "Vantorel/Applications/TolvanrixModel/WatchFolders/IWatchFoldersModel.h"

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <string>

namespace Vantorel::Engine
{
    class IClientFactory;
}

namespace Vantorel::Applications::TolvanrixModel
{
    // The pieces the root model is assembled from besides its engine and its settings: how it makes
    // its sub-models and sessions, how it runs the watch-folder supervisor and where its remote clients
    // come from. Default() holds the desktop program's own; a test replaces any of them.
    struct MainModelParts
    {
        template <typename Model, typename Parent>
        using SubModelFactory = std::function<std::shared_ptr<Model>(std::weak_ptr<Parent> parent)>;

        SubModelFactory<Connect::IConnectModel, Connect::IConnectParentCallbacks> createConnectModel;
        SubModelFactory<Orchestration::IOrchestrationModel, Orchestration::IOrchestrationParentCallbacks>
            createOrchestrationModel;
        SubModelFactory<Scheduled::IScheduledModel, Scheduled::IScheduledParentCallbacks> createScheduledModel;
        SubModelFactory<WatchFolders::IWatchFoldersModel, WatchFolders::IWatchFoldersParentCallbacks>
            createWatchFoldersModel;
        Session::SessionModelFactory createSession;

        // Starts the watch-folder supervisor, which runs while the flag is set; its future ends with it.
        // A failure that ends it goes to reportFailure, on the supervisor's thread.
        std::function<std::future<void>(std::atomic<bool>* running,
                                        std::function<void(const std::string& message)> reportFailure)>
            runWatchFolderSupervisor;

        // Makes and releases the remote clients; empty: the model's own engine does.
        std::shared_ptr<Engine::IClientFactory> remoteClientFactory;

        static MainModelParts Default();
    };
}
