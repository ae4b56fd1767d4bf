#include "Pal/TaskService/TaskService.h"

#include "Pal/ArgumentChecks.h"
#include "Pal/Logging/Logging.h"
#include "Pal/RuntimeException.h"

#include <boost/asio/post.hpp>

#include <exception>

namespace Pal
{
    struct TaskService::State
    {
        State(std::int32_t count, std::string serviceName)
            : ioContext(count), work(boost::asio::make_work_guard(ioContext)), name(std::move(serviceName))
        {
        }

        // Destroyed last: queued jobs go with it.
        boost::asio::io_context ioContext;
        // Keeps run() from returning while the queue is empty.
        boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work;
        std::string name;
        std::vector<std::thread> workers;
    };

    TaskService::TaskService(std::int32_t count, std::string name)
    {
        CheckGreaterThanZero(count, "count");
        state_ = std::make_shared<State>(count, std::move(name));
        state_->workers.reserve(static_cast<std::size_t>(count));
        try
        {
            for (std::int32_t index = 0; index < count; ++index)
            {
                state_->workers.emplace_back([state = state_]() mutable {
                    RunWorker(*state);
                    // The last owner may be this worker; the io_context then goes here, after run().
                    state.reset();
                });
            }
        }
        catch (...)
        {
            state_->ioContext.stop();
            for (std::thread& worker : state_->workers)
                worker.join();
            throw;
        }
    }

    TaskService::~TaskService()
    {
        Join();
        for (std::thread& worker : state_->workers)
        {
            // Joining itself is impossible; this worker leaves run() when the job in hand returns
            // and then releases the shared state.
            if (worker.joinable())
                worker.detach();
        }
    }

    void TaskService::Join()
    {
        state_->ioContext.stop();
        const std::thread::id self = std::this_thread::get_id();
        for (std::thread& worker : state_->workers)
        {
            if (worker.joinable() && worker.get_id() != self)
                worker.join();
        }
    }

    void TaskService::RunWorker(State& state)
    {
        // run() returns normally only once the io_context is stopped; a job's exception ends
        // run() early, and the worker then goes back to the queue.
        for (;;)
        {
            try
            {
                state.ioContext.run();
                return;
            }
            catch (const std::exception& e)
            {
                PAL_LOG(Logging::Info, "Task service \"" << state.name << "\": a job failed: " << e.what());
            }
            catch (...)
            {
                PAL_LOG(Logging::Info, "Task service \"" << state.name << "\": a job failed with an unknown exception");
            }
        }
    }

    void TaskService::Post(std::function<void()> job)
    {
        CheckNotNull(job, "job");
        ThrowIfStopped();
        Dispatch(std::move(job));
    }

    void TaskService::Dispatch(std::function<void()> job)
    {
        // The job may destroy this service before post() has returned here (it wakes a worker
        // after queueing), so the io_context is kept alive by a reference of our own.
        const std::shared_ptr<State> state = state_;
        boost::asio::post(state->ioContext, std::move(job));
    }

    void TaskService::ThrowIfStopped() const
    {
        if (IsStopped())
            Throw("Service stopped: ", state_->name);
    }

    bool TaskService::IsStopped() const
    {
        return state_->ioContext.stopped();
    }

    void TaskService::Stop()
    {
        if (!state_->ioContext.stopped())
            state_->ioContext.stop();
    }

    boost::asio::io_context& TaskService::GetIoService()
    {
        return state_->ioContext;
    }

    const std::string& TaskService::GetName() const
    {
        return state_->name;
    }
}
