/*
 * Keeps at most one waiting job in a State shared by the owner and a worker thread. Post
 * overwrites State::pending, and Run takes the job out under the mutex and calls it unlocked. One
 * condition variable wakes both the thread and WaitUntilIdle callers on each change. The
 * destructor sets stopping, which ends Run and releases every waiter.
 */
#include "Pal/Threading/CoalescingWorker.h"

#include <utility>

namespace Pal::Threading
{
    CoalescingWorker::CoalescingWorker() : state(std::make_shared<State>())
    {
        // The thread holds its own copy of the pointer, so the State outlives the worker when the
        // worker is destroyed by its own job.
        thread = std::thread([shared = state] { Run(shared); });
    }

    CoalescingWorker::~CoalescingWorker()
    {
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            state->stopping = true;
            // A job not yet begun is dropped here rather than run.
            state->pending = nullptr;
        }
        state->changed.notify_all();
        // Destroyed by its own job: the thread holds the state and ends once the job returns.
        if (std::this_thread::get_id() == thread.get_id())
            thread.detach();
        else
            thread.join();
    }

    void CoalescingWorker::Post(std::function<void()> job)
    {
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            if (state->stopping)
                return;
            state->pending = std::move(job);
        }
        state->changed.notify_all();
    }

    void CoalescingWorker::WaitUntilIdle() const
    {
        std::unique_lock<std::mutex> lock(state->mutex);
        state->changed.wait(lock, [this] { return state->stopping || (!state->pending && !state->running); });
    }

    void CoalescingWorker::Run(const std::shared_ptr<State>& state)
    {
        std::unique_lock<std::mutex> lock(state->mutex);
        for (;;)
        {
            state->changed.wait(lock, [&state] { return state->stopping || state->pending; });
            if (state->stopping)
                return;
            std::function<void()> job = std::exchange(state->pending, nullptr);
            state->running = true;
            lock.unlock();
            job();
            // Whatever the job held goes before the worker counts as idle.
            job = nullptr;
            lock.lock();
            state->running = false;
            state->changed.notify_all();
        }
    }
}
