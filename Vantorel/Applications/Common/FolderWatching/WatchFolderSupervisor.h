#pragma once

#include "Pal/Guid.h"
#include "Vantorel/Applications/Common/FolderWatching/FolderwatcherStateItem.h"
#include "Vantorel/Applications/Common/FolderWatching/WatchFolderTask.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>

namespace Vantorel::Applications::Common::FolderWatching
{
    // Starts the task of one watch folder; destroying it stops and joins the task.
    using WatchFolderTaskStarter =
        std::function<std::unique_ptr<WatchFolderTask>(const FolderwatcherStateItem& item, const Pal::Guid& clientApplicationId)>;

    // What the task of a watch folder gets from its item: the stored connection and no password, the
    // folders, the channel type and the expiry; the defaults for everything else.
    WatchFolderTaskSettings MakeWatchFolderTaskSettings(const FolderwatcherStateItem& item,
                                                        const Pal::Guid& clientApplicationId);

    // The product's task for a watch folder, with the settings above.
    std::unique_ptr<WatchFolderTask> StartWatchFolderTask(const FolderwatcherStateItem& item,
                                                          const Pal::Guid& clientApplicationId);

    // The pace of the supervisor and the tasks it starts. The product uses the defaults; tests
    // shorten them.
    struct WatchFolderSupervisorOptions
    {
        // The list file is looked at every checkEverySteps sleeps of sleepStep.
        std::chrono::milliseconds sleepStep{1000};
        std::int32_t checkEverySteps = 10;
        WatchFolderTaskStarter startTask = StartWatchFolderTask;
        // Told of the failure that ends the supervisor, on its thread; may be empty.
        std::function<void(const std::string& message)> reportFailure;
    };

    // Runs one task per watch folder of the list while the flag is set, and starts them all again from
    // a fresh load whenever the list file changes (its presence, size or last-write time to the second).
    // A failure of its own ends it, after its tasks have stopped; it is logged, written to standard
    // output and given to the options' reportFailure.
    void WatchFolderSupervisor(std::atomic<bool>* running,
                               const WatchFolderSupervisorOptions& options = WatchFolderSupervisorOptions());

    // WatchFolderSupervisor on a thread of its own. The caller sets the flag before, keeps it alive
    // until the future is ready, and clears it to stop the supervisor.
    std::future<void> RunWatchFolderSupervisorAsync(
        std::atomic<bool>* running, const WatchFolderSupervisorOptions& options = WatchFolderSupervisorOptions());
}
