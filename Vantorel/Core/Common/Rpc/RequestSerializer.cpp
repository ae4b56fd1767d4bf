/*
 * Keeps, for each thread, a chain of the turns it holds (Held) and a chain of client-gone watches,
 * both linked through outer pointers. HeldTurn pushes a Held when it has the turn and pops it
 * before unlocking. OutsideTurn then uses the innermost Held to give turn_ back, and it waits for
 * the account's lane while the work runs. OutsideLane steps out of that lane for a while. Post and
 * Drain take their place in turn_ when they are called, and a one-worker TaskService waits for
 * that place before adopting the turn. Lanes live in lanes_ only while someone holds one or waits
 * for it.
 */
#include "Vantorel/Core/Common/Rpc/RequestSerializer.h"

#include <utility>

namespace Vantorel::Core::Common::Rpc
{
    thread_local RequestSerializer::Held* RequestSerializer::heldByThisThread_ = nullptr;
    thread_local RequestSerializer::ClientGoneWatch* RequestSerializer::watchOfThisThread_ = nullptr;

    // The previous watch is saved in outer_ and put back by the destructor, so nested watches
    // restore the outer one as they go out of scope.
    RequestSerializer::ClientGoneWatch::ClientGoneWatch(std::function<bool()> clientGone)
        : clientGone_(std::move(clientGone)), outer_(watchOfThisThread_)
    {
        watchOfThisThread_ = this;
    }

    RequestSerializer::ClientGoneWatch::~ClientGoneWatch()
    {
        watchOfThisThread_ = outer_;
    }

    void RequestSerializer::ThrowIfClientGone()
    {
        const ClientGoneWatch* const watch = watchOfThisThread_;
        // An empty callable never reports the client gone.
        if (watch != nullptr && watch->clientGone_ && watch->clientGone_())
            throw ClientGoneException();
    }

    // Held is linked to the previous innermost one before Lock blocks. It is published only once
    // the turn is granted, so ThisThreadHoldsATurn stays false while the thread waits.
    RequestSerializer::HeldTurn::HeldTurn(RequestSerializer& serializer, const std::string& lane)
        : held_{&serializer, lane, false, heldByThisThread_}
    {
        serializer.turn_.Lock(lane);
        heldByThisThread_ = &held_;
    }

    // The worker already has the turn through WaitForTurn. The empty lane means that work the job
    // runs outside the turn enters no lane.
    RequestSerializer::HeldTurn::HeldTurn(RequestSerializer& serializer, AdoptTurn)
        : held_{&serializer, std::string(), false, heldByThisThread_}
    {
        heldByThisThread_ = &held_;
    }

    RequestSerializer::HeldTurn::~HeldTurn()
    {
        // The outer Held comes back before the turn is unlocked.
        heldByThisThread_ = held_.outer;
        held_.serializer->turn_.Unlock();
    }

    RequestSerializer::OutsideTurn::OutsideTurn() : held_(heldByThisThread_)
    {
        // This check comes before anything is given back, so a ClientGoneException leaves the
        // thread holding its turn.
        ThrowIfClientGone();
        RequestSerializer& serializer = *held_->serializer;
        // The turn is given back before the lane is awaited, so a thread waiting for its account's
        // lane holds nobody else's turn. Setting outside makes a nested RunOutsideTurn run its
        // work as it is.
        serializer.turn_.Unlock();
        held_->outside = true;
        if (!held_->lane.empty())
            serializer.EnterLane(held_->lane);
    }

    RequestSerializer::OutsideTurn::~OutsideTurn()
    {
        RequestSerializer& serializer = *held_->serializer;
        // The lane is left before the turn is asked for again, so the account's other work can go
        // on while this thread waits for its next round.
        if (!held_->lane.empty())
            serializer.LeaveLane(held_->lane);
        held_->outside = false;
        serializer.turn_.Lock(held_->lane);
    }

    RequestSerializer::OutsideLane::OutsideLane()
    {
        Held* const held = heldByThisThread_;
        // Only a thread outside its turn and inside a lane has anything to leave. Otherwise held_
        // stays null and the destructor does nothing.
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
        // users is counted under lanesMutex_ before the wait, so the entry cannot be erased by
        // LeaveLane while this thread waits. The wait itself happens outside that mutex.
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

    std::size_t RequestSerializer::WaitingForTurn() const
    {
        return turn_.Waiting();
    }

    std::size_t RequestSerializer::WaitingInLane(const std::string& lane) const
    {
        std::lock_guard<std::mutex> lock(lanesMutex_);
        const auto found = lanes_.find(lane);
        // A lane that nobody holds or waits for has no entry, and counts 0.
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
        // serializer is being destroyed), nothing asks for the turn any more. Should the job not be
        // queued at all, its ticket goes back at once: left at the head of the line, it would hold
        // every later request and job waiting for a turn that never comes.
        const Pal::Threading::LaneTurnLock::Ticket ticket = turn_.TakeJobTicket();
        try
        {
            // If the job throws, HeldTurn still gives the turn back as the exception leaves the
            // lambda.
            worker_.Post([this, ticket, job = std::move(job)]() {
                turn_.WaitForTurn(ticket);
                const HeldTurn held(*this, AdoptTurn());
                job();
            });
        }
        catch (...)
        {
            turn_.GiveBack(ticket);
            throw;
        }
    }

    void RequestSerializer::Drain()
    {
        // A ticket behind every ticket taken so far waits until they are all served. The empty
        // HeldTurn gives the turn back at once, and wait() blocks the caller until then.
        worker_.Enqueue([this]() {
            turn_.WaitForTurn(turn_.TakeTicketBehindAll());
            const HeldTurn held(*this, AdoptTurn());
        }).wait();
    }
}
