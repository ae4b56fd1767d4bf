#pragma once

#include "Pal/TaskService/TaskService.h"

#include <boost/asio/io_context_strand.hpp>
#include <boost/asio/post.hpp>

#include <future>
#include <memory>
#include <type_traits>
#include <utility>

namespace Vantorel::Engine
{
    // One client's lane on the engine's task service: the tasks posted here run one at a time, in
    // posting order, on the service's workers, while other clients' tasks run beside them.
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
            boost::asio::post(strand_, [packaged]() { (*packaged)(); });
            return future;
        }

    private:
        std::shared_ptr<Pal::TaskService> ThrowIfServiceStopped() const;

        std::weak_ptr<Pal::TaskService> service_;
        boost::asio::io_context::strand strand_;
    };
}
