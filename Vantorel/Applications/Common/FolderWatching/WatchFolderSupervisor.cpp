/*
 * Supervises the watch-folder tasks in generations. Each generation notes the list file's state,
 * loads the list, starts one task per item through the options' starter, and then sleeps until the
 * flag clears or the file's state changes. Leaving the generation's scope stops all of its tasks,
 * and the outer loop then starts the next generation. A failure of the supervisor itself ends the
 * loop and is logged, printed and reported.
 */
#include "Vantorel/Applications/Common/FolderWatching/WatchFolderSupervisor.h"

#include "Pal/ArgumentChecks.h"
#include "Pal/Logging/Logging.h"
#include "Vantorel/Applications/Common/FolderWatching/WatchFolderStore.h"
#include "Vantorel/Applications/Common/FolderWatching/WatchFoldersFile.h"
#include "Vantorel/Applications/Common/FolderWatching/WatchFoldersFileState.h"
#include "Vantorel/Core/Paths.h"

#include <exception>
#include <iostream>
#include <list>
#include <thread>
#include <utility>

namespace Vantorel::Applications::Common::FolderWatching
{
    namespace
    {
        // The tasks started from one load of the list. Going away, it asks every task to stop first
        // and then joins them in order, so that they wind down together rather than one by one.
        class TaskGeneration
        {
        public:
            TaskGeneration() = default;
            ~TaskGeneration()
            {
                // RequestStop only clears each task's flag, so every task starts winding down
                // before the first join. Popping from the front then destroys the tasks, and so
                // joins them, in the order they were added.
                for (const auto& task : tasks_)
                    task->RequestStop();
                while (!tasks_.empty())
                    tasks_.pop_front();
            }

            TaskGeneration(const TaskGeneration&) = delete;
            TaskGeneration& operator=(const TaskGeneration&) = delete;

            void Add(std::unique_ptr<WatchFolderTask> task)
            {
                Pal::CheckNotNull(task, "task");
                tasks_.push_back(std::move(task));
            }

        private:
            std::list<std::unique_ptr<WatchFolderTask>> tasks_;
        };

        // Sleeps until the flag clears or, at every checkEverySteps-th step, the list file's state
        // differs from the one at the load.
        void WaitForChange(const std::atomic<bool>& running, const WatchFoldersFileState& initial,
                           const WatchFolderSupervisorOptions& options)
        {
            std::int64_t count = 0;
            while (running.load())
            {
                std::this_thread::sleep_for(options.sleepStep);
                ++count;
                // With sleepStep at 1000 ms and checkEverySteps at 10, the file is checked after
                // sleeps 10, 20 and so on, that is, every ten seconds. A value of zero or less
                // checks after every sleep. A cleared flag is noticed after at most one sleep.
                if (options.checkEverySteps > 0 && count % options.checkEverySteps != 0)
                    continue;
                // The path is asked again: a machine-wide list created or removed meanwhile counts.
                if (WatchFoldersFileState(GetWatchFoldersFilePath()) != initial)
                    return;
            }
        }

        void RunGeneration(const std::atomic<bool>& running, const WatchFolderSupervisorOptions& options)
        {
            // Taken before the load: a save between the two then costs one more restart instead of
            // going unnoticed.
            const WatchFoldersFileState initial(GetWatchFoldersFilePath());
            const WatchFolderStore store;

            // If a starter throws partway through, unwinding stops and joins the tasks already
            // started before the exception reaches WatchFolderSupervisor.
            TaskGeneration tasks;
            std::optional<Pal::Guid> clientApplicationId;
            for (const auto& group : store.GetMap())
            {
                for (const FolderwatcherStateItem& item : group.second)
                {
                    // The client application identifier is fetched at most once per generation,
                    // and only when the list holds at least one item.
                    if (!clientApplicationId)
                        clientApplicationId = Core::Paths::GetClientApplicationID();
                    tasks.Add(options.startTask(item, *clientApplicationId));
                }
            }
            // Returning from here ends the scope, which stops every task. If the flag is still
            // set, the caller's loop then loads the list again.
            WaitForChange(running, initial, options);
        }
    }

    WatchFolderTaskSettings MakeWatchFolderTaskSettings(const FolderwatcherStateItem& item,
                                                        const Pal::Guid& clientApplicationId)
    {
        WatchFolderTaskSettings settings;
        settings.clientApplicationId = clientApplicationId;
        settings.user = item.GetUser();
        settings.host = item.GetHost();
        settings.connectionId = item.GetConnectionId();
        settings.sourceFolder = item.GetSource();
        settings.destinationMountPoint = item.GetDestinationMountPoint();
        settings.destinationRelativePath = item.GetDestinationRelativePath();
        settings.preferredChannelType = item.GetChannelType();
        settings.completedTransfersFolder = item.GetCompletedTransfers();
        settings.completedTransfersExpiryInDays = item.GetCompletedTransfersExpiryInDays();
        return settings;
    }

    std::unique_ptr<WatchFolderTask> StartWatchFolderTask(const FolderwatcherStateItem& item,
                                                          const Pal::Guid& clientApplicationId)
    {
        return std::make_unique<WatchFolderTask>(MakeWatchFolderTaskSettings(item, clientApplicationId));
    }

    void WatchFolderSupervisor(std::atomic<bool>* running, const WatchFolderSupervisorOptions& options)
    {
        try
        {
            // The checks sit inside the try, so whatever they throw is handled like any other
            // failure instead of escaping the thread.
            Pal::CheckNotNull(running, "running");
            Pal::CheckNotNull(options.startTask, "startTask");
            while (running->load())
                RunGeneration(*running, options);
        }
        catch (const std::exception& e)
        {
            PAL_LOG(Pal::Logging::Error, "The watch-folder supervisor stopped: " << e.what());
            std::cout << e.what() << '\n' << std::flush;
            if (options.reportFailure)
            {
                try
                {
                    options.reportFailure(e.what());
                }
                catch (...)
                {
                    // Whoever listens must not take the supervisor's thread down.
                }
            }
        }
    }

    std::future<void> RunWatchFolderSupervisorAsync(std::atomic<bool>* running,
                                                    const WatchFolderSupervisorOptions& options)
    {
        // The options are captured by copy, so the caller's struct may go away, but the flag is
        // captured as a pointer. The launch policy gives the supervisor a thread of its own.
        // Failures derived from std::exception are caught inside, so the future carries none of
        // them.
        return std::async(std::launch::async, [running, options] { WatchFolderSupervisor(running, options); });
    }
}
