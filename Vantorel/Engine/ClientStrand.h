#pragma once

#include "Pal/TaskService/TaskService.h"

#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

namespace Vantorel::Engine
{
    // One client's lane on the engine's task service: the tasks posted here run one at a time, in
    // posting order, on the service's workers, while other clients' tasks run beside them.
    //
    // The lane is a queue of its own with at most one run of it posted to the service at a time; each
    // run takes one task and posts the next run, so that lanes take turns on the workers. (Asio's
    // io_context::strand shares a fixed pool of queues among all strands, so two clients could land
    // on one queue and wait for each other.)
    //
    // The service belongs to the engine. The strand only watches it, so that a client kept past its
    // engine fails with "Service stopped" instead of posting into a service that is gone.
    class ClientStrand
    {
    public:
        explicit ClientStrand(const std::shared_ptr<Pal::TaskService>& service);

        ClientStrand(const ClientStrand&) = delete;
        ClientStrand& operator=(const ClientStrand&) = delete;

        // Queues the task (never runs it inside this call) and returns the future of its result or
        // its exception. Throws "Service stopped", queueing nothing, once the engine's service has
        // stopped or is gone. A task still queued when the service goes is destroyed unrun: its future
        // then reports a broken promise.
        template <typename Task>
        auto Post(Task task) -> std::future<std::invoke_result_t<Task&>>
        {
            using Result = std::invoke_result_t<Task&>;
            // Held while posting, so the service cannot go half-way through.
            const std::shared_ptr<Pal::TaskService> service = ThrowIfServiceStopped();
            auto packaged = std::make_shared<std::packaged_task<Result()>>(std::move(task));
            std::future<Result> future = packaged->get_future();
            Enqueue(*service, [packaged]() { (*packaged)(); });
            return future;
        }

    private:
        // The tasks waiting, and whether a run is posted; both under the mutex. Shared with the posted
        // run, which the service destroys unrun when it goes.
        struct Lane
        {
            std::mutex mutex;
            std::deque<std::function<void()>> tasks;
            bool runPosted = false;
        };

        std::shared_ptr<Pal::TaskService> ThrowIfServiceStopped() const;
        void Enqueue(Pal::TaskService& service, std::function<void()> task);

        std::weak_ptr<Pal::TaskService> service_;
        const std::shared_ptr<Lane> lane_ = std::make_shared<Lane>();
    };
}
