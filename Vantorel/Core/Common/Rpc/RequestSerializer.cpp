#include "Vantorel/Core/Common/Rpc/RequestSerializer.h"

#include <utility>

namespace Vantorel::Core::Common::Rpc
{
    thread_local RequestSerializer::Held* RequestSerializer::heldByThisThread_ = nullptr;

    RequestSerializer::HeldTurn::HeldTurn(RequestSerializer& serializer, const std::string& lane)
        : held_{&serializer, lane, false, heldByThisThread_}
    {
        heldByThisThread_ = &held_;
    }

    RequestSerializer::HeldTurn::~HeldTurn()
    {
        heldByThisThread_ = held_.outer;
    }

    RequestSerializer::OutsideTurn::OutsideTurn() : held_(heldByThisThread_)
    {
        RequestSerializer& serializer = *held_->serializer;
        serializer.turn_.unlock();
        held_->outside = true;
        if (!held_->lane.empty())
            serializer.EnterLane(held_->lane);
    }

    RequestSerializer::OutsideTurn::~OutsideTurn()
    {
        RequestSerializer& serializer = *held_->serializer;
        if (!held_->lane.empty())
            serializer.LeaveLane(held_->lane);
        held_->outside = false;
        serializer.turn_.lock();
    }

    RequestSerializer::OutsideLane::OutsideLane()
    {
        Held* const held = heldByThisThread_;
        if (held == nullptr || !held->outside || held->lane.empty())
            return;
        held_ = held;
        held_->serializer->LeaveLane(held_->lane);
    }

    RequestSerializer::OutsideLane::~OutsideLane()
    {
        if (held_ != nullptr)
            held_->serializer->EnterLane(held_->lane);
    }

    RequestSerializer::RequestSerializer(std::string name) : worker_(1, std::move(name))
    {
    }

    void RequestSerializer::EnterLane(const std::string& name)
    {
        Lane* lane = nullptr;
        {
            std::lock_guard<std::mutex> lock(lanesMutex_);
            lane = &lanes_[name];
            ++lane->users;
        }
        // The map's entries stay where they are while others come and go.
        lane->turn.lock();
    }

    void RequestSerializer::LeaveLane(const std::string& name)
    {
        std::lock_guard<std::mutex> lock(lanesMutex_);
        const auto found = lanes_.find(name);
        found->second.turn.unlock();
        if (--found->second.users == 0)
            lanes_.erase(found);
    }

    std::size_t RequestSerializer::WaitingInLane(const std::string& lane) const
    {
        std::lock_guard<std::mutex> lock(lanesMutex_);
        const auto found = lanes_.find(lane);
        return found == lanes_.end() ? 0 : static_cast<std::size_t>(found->second.turn.Waiting());
    }

    bool RequestSerializer::ThisThreadHoldsATurn()
    {
        const Held* const held = heldByThisThread_;
        return held != nullptr && !held->outside;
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
            const HeldTurn held(*this, std::string());
            job();
        });
    }

    void RequestSerializer::Drain()
    {
        worker_.Enqueue([this]() { RunInTurn([]() {}); }).wait();
    }
}
