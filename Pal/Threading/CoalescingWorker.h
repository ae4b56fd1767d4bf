#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace Pal::Threading
{
    // Runs posted jobs one at a time on a thread of its own, the latest only: a job posted while
    // another waits replaces it, so that a burst of posts costs one or two runs, never one each.
    // Posting never waits for a job. The thread stops with the worker; a job already running ends
    // first, one still waiting is dropped. The worker may be destroyed on its own thread (by a job
    // that drops the last owner of the worker's owner): the thread then ends by itself.
    //
    // State::mutex guards State's pending, running and stopping.
    class CoalescingWorker
    {
    public:
        CoalescingWorker();
        ~CoalescingWorker();

        CoalescingWorker(const CoalescingWorker&) = delete;
        CoalescingWorker& operator=(const CoalescingWorker&) = delete;

        // The job runs on the worker's thread soon, in place of any job posted before that has not begun.
        void Post(std::function<void()> job);
        // Waits until no job waits or runs (one posted meanwhile is waited for too). Never from a job.
        void WaitUntilIdle() const;

    private:
        struct State
        {
            std::mutex mutex;
            std::condition_variable changed;
            std::function<void()> pending;
            bool running = false;
            bool stopping = false;
        };

        static void Run(const std::shared_ptr<State>& state);

        // Shared with the thread, which may outlive the worker (see above).
        std::shared_ptr<State> state;
        std::thread thread;
    };
}
