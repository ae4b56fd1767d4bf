/*
 * Supplies the desktop program's default factories for the root model's parts. Each sub-model
 * factory is a lambda that makes the concrete model shared and hands it a weak reference to its
 * parent callbacks. Sessions are built through SessionModel::Create. The watch-folder supervisor
 * is started through the common folder-watching library. The remote client factory is left empty.
 */
#include "Vantorel/Applications/TolvanrixModel/MainModelParts.h"

#include "Vantorel/Applications/Common/FolderWatching/WatchFolderSupervisor.h"
#include "Vantorel/Applications/TolvanrixModel/Connect/ConnectModel.h"
#include "Vantorel/Applications/TolvanrixModel/Orchestration/OrchestrationModel.h"
#include "Vantorel/Applications/TolvanrixModel/Scheduled/ScheduledModel.h"
#include "Vantorel/Applications/TolvanrixModel/Session/SessionModel.h"
#include "Vantorel/Applications/TolvanrixModel/WatchFolders/WatchFoldersModel.h"

#include <utility>

namespace Vantorel::Applications::TolvanrixModel
{
    namespace
    {
        // A sub-model made shared and handed its parent.
        template <typename Model, typename Interface, typename Parent>
        MainModelParts::SubModelFactory<Interface, Parent> SubModel()
        {
            // The parent arrives as a weak_ptr, so a sub-model never keeps its parent alive. The
            // lambda captures nothing, so one SubModel instantiation can be copied into any part.
            return [](std::weak_ptr<Parent> parent) -> std::shared_ptr<Interface> {
                auto model = std::make_shared<Model>();
                model->SetParentCallbacks(std::move(parent));
                return model;
            };
        }
    }

    // Each field set here can be replaced afterwards, one at a time, because the struct is
    // returned by value.
    MainModelParts MainModelParts::Default()
    {
        MainModelParts parts;
        parts.createConnectModel = SubModel<Connect::ConnectModel, Connect::IConnectModel, Connect::IConnectParentCallbacks>();
        parts.createOrchestrationModel =
            SubModel<Orchestration::OrchestrationModel, Orchestration::IOrchestrationModel,
                     Orchestration::IOrchestrationParentCallbacks>();
        parts.createScheduledModel =
            SubModel<Scheduled::ScheduledModel, Scheduled::IScheduledModel, Scheduled::IScheduledParentCallbacks>();
        parts.createWatchFoldersModel = SubModel<WatchFolders::WatchFoldersModel, WatchFolders::IWatchFoldersModel,
                                                 WatchFolders::IWatchFoldersParentCallbacks>();
        // A plain forwarder: every argument is moved straight into SessionModel::Create, so this
        // part adds no behaviour of its own.
        parts.createSession = [](std::weak_ptr<Session::ISessionParentCallbacks> parent,
                                 std::weak_ptr<IRunTaskOnBackgroundThread> runner,
                                 std::shared_ptr<Engine::IClient> client, std::string sessionName,
                                 Session::LastLocationCallback lastLocationCallback)
            -> std::shared_ptr<Session::IRootSessionModel> {
            return Session::SessionModel::Create(std::move(parent), std::move(runner), std::move(client),
                                                 std::move(sessionName), std::move(lastLocationCallback));
        };
        // The running flag is passed by pointer to the supervisor, so clearing it from another
        // thread is what stops the run; the returned future ends when the run ends.
        parts.runWatchFolderSupervisor = [](std::atomic<bool>* running,
                                            std::function<void(const std::string&)> reportFailure) {
            Common::FolderWatching::WatchFolderSupervisorOptions options;
            options.reportFailure = std::move(reportFailure);
            return Common::FolderWatching::RunWatchFolderSupervisorAsync(running, options);
        };
        // The remote clients come from the model's own engine.
        return parts;
    }
}
