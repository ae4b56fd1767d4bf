/*
 * Orders waiters in waiting_ by Ticket, round first and then global asking order, and grants a
 * free lock only to the smallest ticket. lanes_ keeps each lane's last round so that a lane gets
 * one place per round. The first grant of a later round moves servingRound_ there and drops lanes
 * that neither wait nor had that round.
 */
#include "Pal/Threading/LaneTurnLock.h"

#include <algorithm>

namespace Pal::Threading
{
    void LaneTurnLock::Lock(const std::string& lane)
    {
        WaitForTurn(TakeTicket(lane));
    }

    LaneTurnLock::Ticket LaneTurnLock::TakeTicket(const std::string& lane)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // waiting_ points at this key; it stays valid because a lane with waiting tickets is never
        // erased.
        const auto [found, added] = lanes_.try_emplace(lane);
        Lane& record = found->second;
        // A lane new to the lock, or idle since before the round being served, joins that round; one
        // that has had it or waits goes to its next round; neither before the last job.
        const std::uint64_t round =
            std::max({added ? servingRound_ : record.lastRound + 1, servingRound_, lastJobRound_});
        // Example: with serving round 3, a lane last given round 5 gets 6; a new lane gets 3, or 4
        // if the last job took 4.
        record.lastRound = round;
        ++record.waiting;
        const Ticket ticket = TakeTicketLocked(round);
        waiting_.emplace(ticket, &found->first);
        return ticket;
    }

    LaneTurnLock::Ticket LaneTurnLock::TakeJobTicket()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Each job takes the round after the last job's, never one already served, and lane
        // tickets taken later go no earlier.
        const std::uint64_t round = std::max(nextJobRound_, servingRound_);
        nextJobRound_ = round + 1;
        lastJobRound_ = round;
        const Ticket ticket = TakeTicketLocked(round);
        waiting_.emplace(ticket, nullptr);
        return ticket;
    }

    LaneTurnLock::Ticket LaneTurnLock::TakeTicketBehindAll()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const Ticket ticket = TakeTicketLocked(std::max(highestRound_, servingRound_));
        waiting_.emplace(ticket, nullptr);
        return ticket;
    }

    LaneTurnLock::Ticket LaneTurnLock::TakeTicketLocked(std::uint64_t round)
    {
        // nextOrder_ never restarts, so tickets are unique and each round follows the order of
        // asking.
        highestRound_ = std::max(highestRound_, round);
        return Ticket{round, nextOrder_++};
    }

    void LaneTurnLock::WaitForTurn(const Ticket& ticket)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        turnPassed_.wait(lock, [this, &ticket]() {
            // Neither comparison holding means this ticket is the smallest still waiting.
            return !held_ && !(waiting_.begin()->first < ticket) && !(ticket < waiting_.begin()->first);
        });
        const auto granted = waiting_.begin();
        if (granted->second != nullptr)
            --lanes_.find(*granted->second)->second.waiting;
        waiting_.erase(granted);
        held_ = true;
        if (ticket.round != servingRound_)
        {
            servingRound_ = ticket.round;
            ForgetIdleLanesLocked();
        }
    }

    void LaneTurnLock::GiveBack(const Ticket& ticket)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            const auto found = waiting_.find(ticket);
            // A ticket already granted or given back changes nothing.
            if (found == waiting_.end())
                return;
            if (found->second != nullptr)
                --lanes_.find(*found->second)->second.waiting;
            waiting_.erase(found);
        }
        // The removed ticket may have been the front, so the next one may now go.
        turnPassed_.notify_all();
    }

    void LaneTurnLock::ForgetIdleLanesLocked()
    {
        for (auto lane = lanes_.begin(); lane != lanes_.end();)
        {
            if (lane->second.waiting == 0 && lane->second.lastRound < servingRound_)
                lane = lanes_.erase(lane);
            else
                ++lane;
        }
    }

    void LaneTurnLock::Unlock()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            held_ = false;
        }
        turnPassed_.notify_all();
    }

    std::size_t LaneTurnLock::Waiting() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return waiting_.size();
    }

    std::size_t LaneTurnLock::WaitingIn(const std::string& lane) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = lanes_.find(lane);
        return found == lanes_.end() ? 0 : found->second.waiting;
    }
}
