#pragma once

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace Pal
{
    // A named pool of worker threads that all run one io_context. With one worker, jobs run one at
    // a time in posting order; with more, owners that need order use a strand over GetIoService().
    //
    // Stop() stops the io_context: jobs not yet started never run. Destruction stops it, waits for
    // the jobs in hand and destroys the queued ones, whose futures then report a broken promise.
    // The service may be destroyed from one of its own workers.
    class TaskService
    {
    public:
        TaskService(std::int32_t count, std::string name);
        ~TaskService();

        TaskService(const TaskService&) = delete;
        TaskService& operator=(const TaskService&) = delete;
        TaskService(TaskService&&) = delete;
        TaskService& operator=(TaskService&&) = delete;

        // Queues the callable; its result or exception reaches the caller through the future.
        template <typename Callable>
        auto Enqueue(Callable&& callable) -> std::future<std::invoke_result_t<std::decay_t<Callable>&>>
        {
            using Result = std::invoke_result_t<std::decay_t<Callable>&>;
            ThrowIfStopped();
            auto task = std::make_shared<std::packaged_task<Result()>>(std::forward<Callable>(callable));
            std::future<Result> future = task->get_future();
            Dispatch([task]() { (*task)(); });
            return future;
        }

        // Queues a job without a result. An exception that escapes it is logged and the worker
        // goes on with the next job.
        void Post(std::function<void()> job);

        // Throws "Service stopped: " followed by the name once the service is stopped.
        void ThrowIfStopped() const;
        bool IsStopped() const;
        // Stops the io_context without waiting for the workers.
        void Stop();
        // Stops the io_context and waits for the jobs in hand, so that whatever they hold is released
        // before this returns. On one of the service's own workers it waits for the others only. Not
        // to be called from two threads at once.
        void Join();

        boost::asio::io_context& GetIoService();
        const std::string& GetName() const;

    private:
        struct State;

        static void RunWorker(State& state);
        void Dispatch(std::function<void()> job);

        // Shared with every worker, so that the worker that destroys the service keeps the
        // io_context alive until it has left it.
        std::shared_ptr<State> state_;
    };
}
