/*
 * Runs one watch folder on a thread of its own. The task owns shared state holding the flag, the
 * settings and a pass function, and the thread repeats passes while the flag is set. It pauses
 * between passes unless a pass used up its budget. Each default pass builds a fresh engine and
 * remote client, logs in, and syncs the folder within the budget. The first pass made with a
 * password records the connection identifier, so later passes log in with that instead. Stopping
 * clears the flag and joins the thread.
 */
#include "Vantorel/Applications/Common/FolderWatching/WatchFolderTask.h"

#include "Pal/ArgumentChecks.h"
#include "Pal/Logging/Logging.h"
#include "Vantorel/Core/Types/Network/ClientType.h"
#include "Vantorel/Engine/EngineWithRemoteClient.h"
#include "Vantorel/Engine/IFolderWatcher.h"
#include "Vantorel/Engine/ScopedFolderWatcher.h"

#include <exception>
#include <utility>

namespace Vantorel::Applications::Common::FolderWatching
{
    namespace
    {
        // The session value with which the watch folders' remote clients identify their sessions.
        constexpr std::int64_t SessionNumericValue = 60;
    }

    bool RunWatchFolderPass(WatchFolderTaskSettings& settings, const std::atomic<bool>* running,
                            std::int64_t budgetSeconds)
    {
        // A new engine and client are made for each pass, so nothing of the connection outlives
        // the pass except the identifier kept in the settings.
        Engine::EngineWithRemoteClient engine(settings.clientApplicationId, settings.isSimulated,
                                              settings.socketBufferSize, settings.maximumUdpSegmentSize,
                                              SessionNumericValue);
        if (settings.connectionId)
        {
            engine.client->ConnectWithConnectionId(settings.host, settings.user, *settings.connectionId,
                                                   settings.preferredChannelType,
                                                   Core::Types::Network::ClientType::Unattended);
        }
        else
        {
            engine.client->Connect(settings.host, settings.user, settings.password, settings.preferredChannelType,
                                   Core::Types::Network::ClientType::Unattended);
            // Later passes log in again with the connection instead of the password.
            settings.connectionId = engine.client->GetConnectionId();
        }

        // The watcher goes before the engine that made it.
        const Engine::ScopedFolderWatcher watcher(&engine.engine, engine.client, settings.sourceFolder,
                                                  settings.destinationMountPoint, settings.destinationRelativePath,
                                                  settings.proposedBandwidthLimit, settings.completedTransfersFolder,
                                                  settings.completedTransfersExpiryInDays);
        // The result goes straight through to Run, which skips the pause when it is true.
        return watcher->SyncItems(running, budgetSeconds);
    }

    class WatchFolderTask::Impl : public std::enable_shared_from_this<WatchFolderTask::Impl>
    {
    public:
        Impl(WatchFolderTaskSettings settings, WatchFolderPass pass, const WatchFolderTaskTimings& timings)
            : settings(std::move(settings)), pass(std::move(pass)), timings(timings)
        {
            Pal::CheckNotNull(this->pass, "pass");
        }

        void Run()
        {
            try
            {
                while (running.load())
                {
                    if (RunOnePass())
                        continue;
                    // Each pause step checks the flag again, so a stop waits at most one
                    // pauseStep. For instance, with 30 steps of one second each, a pass that
                    // finishes early is followed by the next one about 30 seconds later.
                    for (std::int32_t step = 0; step < timings.pauseSteps && running.load(); ++step)
                        std::this_thread::sleep_for(timings.pauseStep);
                }
            }
            catch (const std::exception& e)
            {
                // Only failures raised outside a pass reach this point, and they end the thread's
                // loop while the task object lives on.
                PAL_LOG(Pal::Logging::Info, "Error in WatchFolderTask: " << e.what());
            }
        }

        // True when the pass used up its budget, so that the next one follows at once.
        bool RunOnePass()
        {
            try
            {
                return pass(settings, &running, timings.passBudgetSeconds);
            }
            catch (const std::exception& e)
            {
                // A failed pass is logged and treated as not having used up its budget, so the
                // task pauses and then tries again.
                PAL_LOG(Pal::Logging::Info, "Failed to sync items: " << e.what());
            }
            return false;
        }

        // The flag starts false. Start sets it before creating the thread, because a thread that
        // saw false would leave Run at once.
        std::atomic<bool> running{false};
        // Read and written by the task's thread alone once it runs.
        WatchFolderTaskSettings settings;
        const WatchFolderPass pass;
        const WatchFolderTaskTimings timings;
    };

    // The braces fill the settings' fields in declaration order, so the arguments must follow that
    // order. std::exchange moves each rvalue optional out and leaves the caller's copy empty.
    WatchFolderTask::WatchFolderTask(const Pal::Guid& clientApplicationId, const std::string& user,
                                     const std::string& host, const std::string& password,
                                     std::optional<Pal::Guid>&& connectionId, bool isSimulated,
                                     std::optional<std::int32_t>&& socketBufferSize,
                                     std::optional<std::int32_t>&& maximumUdpSegmentSize,
                                     const std::wstring& sourceFolder, const std::wstring& destinationMountPoint,
                                     const std::wstring& destinationRelativePath,
                                     std::optional<Core::Common::Channel::ChannelType>&& preferredChannelType,
                                     Core::Types::Network::OptionalBandwidth&& proposedBandwidthLimit,
                                     const std::wstring& completedTransfersFolder,
                                     std::optional<std::int32_t>&& completedTransfersExpiryInDays)
        : WatchFolderTask(WatchFolderTaskSettings{clientApplicationId,
                                                  user,
                                                  host,
                                                  password,
                                                  std::exchange(connectionId, std::nullopt),
                                                  isSimulated,
                                                  std::exchange(socketBufferSize, std::nullopt),
                                                  std::exchange(maximumUdpSegmentSize, std::nullopt),
                                                  sourceFolder,
                                                  destinationMountPoint,
                                                  destinationRelativePath,
                                                  std::exchange(preferredChannelType, std::nullopt),
                                                  std::exchange(proposedBandwidthLimit, std::nullopt),
                                                  completedTransfersFolder,
                                                  std::exchange(completedTransfersExpiryInDays, std::nullopt)})
    {
    }

    WatchFolderTask::WatchFolderTask(WatchFolderTaskSettings settings, WatchFolderPass pass,
                                     const WatchFolderTaskTimings& timings)
        : impl_(std::make_shared<Impl>(std::move(settings), std::move(pass), timings))
    {
        // The thread starts inside the constructor, so a task runs from the moment it exists.
        Start();
    }

    WatchFolderTask::~WatchFolderTask()
    {
        // Clearing the flag before joining lets a pause end within one step; the join then also
        // waits for any pass in progress.
        RequestStop();
        if (thread_.joinable())
            thread_.join();
        impl_.reset();
    }

    void WatchFolderTask::RequestStop()
    {
        impl_->running.store(false);
    }

    void WatchFolderTask::Start()
    {
        impl_->running.store(true);
        // The lambda holds its own reference to the shared state, so the state lives as long as
        // the thread runs, whichever of the thread and the task lets go last.
        std::shared_ptr<Impl> impl = impl_;
        thread_ = std::thread([impl] { impl->Run(); });
    }
}
