#include "Vantorel/Core/Common/Rpc/RequestSerializer.h"

#include <utility>

namespace Vantorel::Core::Common::Rpc
{
    namespace
    {
        thread_local Pal::Threading::TurnLock* turnOfThisThread = nullptr;
    }

    RequestSerializer::HeldTurn::HeldTurn(Pal::Threading::TurnLock& turn) : outer_(turnOfThisThread)
    {
        turnOfThisThread = &turn;
    }

    RequestSerializer::HeldTurn::~HeldTurn()
    {
        turnOfThisThread = outer_;
    }

    RequestSerializer::RequestSerializer(std::string name) : worker_(1, std::move(name))
    {
    }

    void RequestSerializer::Post(std::function<void()> job)
    {
        std::lock_guard<std::mutex> lock(postMutex_);
        // The ticket is given back however the job ends. Should the worker never run the job (the
        // serializer is being destroyed), nothing asks for the turn any more.
        const std::uint64_t ticket = turn_.TakeTicket();
        worker_.Post([this, ticket, job = std::move(job)]() {
            turn_.WaitForTurn(ticket);
            const std::lock_guard<Pal::Threading::TurnLock> turn(turn_, std::adopt_lock);
            const HeldTurn held(turn_);
            job();
        });
    }

    void RequestSerializer::Drain()
    {
        worker_.Enqueue([this]() { RunInTurn([]() {}); }).wait();
    }

    Pal::Threading::TurnLock* RequestSerializer::TurnOfThisThread()
    {
        return turnOfThisThread;
    }
}
