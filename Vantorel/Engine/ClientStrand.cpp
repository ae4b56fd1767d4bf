#include "Vantorel/Engine/ClientStrand.h"

#include "Pal/ArgumentChecks.h"
#include "Pal/RuntimeException.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

namespace Vantorel::Engine
{
    namespace
    {
        // Belongs to one posted run of a lane. A run that the service destroys unrun (the service
        // went) takes the lane's waiting tasks with it, so that their futures report a broken promise.
        template <typename Lane>
        struct PostedRun
        {
            std::shared_ptr<Lane> lane;
            bool ran = false;

            ~PostedRun()
            {
                if (ran)
                    return;
                std::deque<std::function<void()>> dropped;
                {
                    const std::lock_guard<std::mutex> lock(lane->mutex);
                    dropped.swap(lane->tasks);
                    lane->runPosted = false;
                }
            }
        };

        // Posts a run that takes the lane's first task: the lane has one, and it is marked as having a
        // run posted. Called without the lane's lock.
        template <typename Lane>
        void PostRun(boost::asio::io_context& context, const std::shared_ptr<Lane>& lane)
        {
            auto run = std::make_shared<PostedRun<Lane>>();
            run->lane = lane;
            boost::asio::post(context, [&context, run]() {
                run->ran = true;
                const std::shared_ptr<Lane>& lane = run->lane;
                std::function<void()> task;
                {
                    const std::lock_guard<std::mutex> lock(lane->mutex);
                    task = std::move(lane->tasks.front());
                    lane->tasks.pop_front();
                }
                // A packaged task: its failure goes to its future.
                task();
                bool more = false;
                {
                    const std::lock_guard<std::mutex> lock(lane->mutex);
                    more = !lane->tasks.empty();
                    lane->runPosted = more;
                }
                if (more)
                    PostRun(context, lane);
            });
        }
    }

    ClientStrand::ClientStrand(const std::shared_ptr<Pal::TaskService>& service) : service_(service)
    {
        Pal::CheckNotNull(service, "service");
    }

    std::shared_ptr<Pal::TaskService> ClientStrand::ThrowIfServiceStopped() const
    {
        std::shared_ptr<Pal::TaskService> service = service_.lock();
        if (service == nullptr || service->IsStopped())
            Pal::Throw("Service stopped");
        return service;
    }

    void ClientStrand::Enqueue(Pal::TaskService& service, std::function<void()> task)
    {
        {
            const std::lock_guard<std::mutex> lock(lane_->mutex);
            lane_->tasks.push_back(std::move(task));
            if (lane_->runPosted)
                return;
            lane_->runPosted = true;
        }
        // Outside the lock: a run that cannot be posted is destroyed here, and takes the tasks with it.
        PostRun(service.GetIoService(), lane_);
    }
}
