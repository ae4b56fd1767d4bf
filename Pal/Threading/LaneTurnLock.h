#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace Pal::Threading
{
    // A lock granted in rounds among lanes (a server's accounts): each round gives the turn once to
    // every lane that waits, and within a round in the order they asked. A lane with many waiters
    // then holds others back by one turn a round, not by all its waiters, while a lane on its own is
    // served in the order it asked, as a plain turn lock would. A waiter is never passed by more than
    // one turn of each other lane (jobs included, TakeJobTicket) for each of its own lane's turns
    // ahead of it, besides the jobs queued before it asked. Not recursive.
    class LaneTurnLock
    {
    public:
        // A place in the order: the round, then the order of asking within it.
        struct Ticket
        {
            std::uint64_t round = 0;
            std::uint64_t order = 0;

            bool operator<(const Ticket& other) const
            {
                return std::make_pair(round, order) < std::make_pair(other.round, other.order);
            }
        };

        LaneTurnLock() = default;
        LaneTurnLock(const LaneTurnLock&) = delete;
        LaneTurnLock& operator=(const LaneTurnLock&) = delete;

        void Lock(const std::string& lane);
        void Unlock();

        // Lock() in two steps, for a caller that keeps its place in the order now and waits for its
        // turn later, or on another thread. Every ticket taken must be waited for and unlocked: until
        // then every later one waits.
        // A place in the lane's next round.
        Ticket TakeTicket(const std::string& lane);
        // A place in the lane of jobs, ahead of every ticket taken after it (a job that must come
        // before any request asked after it was queued). Jobs too are served once a round, so that a
        // stream of them holds a lane's waiter back by one a round; a ticket of a lane taken after a
        // job goes no earlier than the job's round.
        Ticket TakeJobTicket();
        // A place behind every ticket taken so far.
        Ticket TakeTicketBehindAll();
        void WaitForTurn(const Ticket& ticket);
        // Gives back a ticket that will never be waited for (its job could not be queued), so that
        // the tickets behind it are not held up by it.
        void GiveBack(const Ticket& ticket);

        // How many tickets, of a lane or of all, wait for their turn now.
        std::size_t Waiting() const;
        std::size_t WaitingIn(const std::string& lane) const;

    private:
        // A lane's last round given and how many of its tickets wait. A lane stays while it waits, or
        // while it has had the round being served, so that its next ticket goes to the next round.
        struct Lane
        {
            std::uint64_t lastRound = 0;
            std::size_t waiting = 0;
        };

        Ticket TakeTicketLocked(std::uint64_t round);
        void ForgetIdleLanesLocked();

        mutable std::mutex mutex_;
        std::condition_variable turnPassed_;
        // All guarded by mutex_: the tickets taken and not yet granted, with their lanes (none for a
        // job or one behind all); the lanes; whether the lock is held; the round of the last ticket
        // granted, the highest round given, the round the next job may take, the round of the last
        // job (no later lane ticket goes before it), and the order the next ticket draws.
        std::map<Ticket, const std::string*> waiting_;
        std::map<std::string, Lane> lanes_;
        bool held_ = false;
        std::uint64_t servingRound_ = 0;
        std::uint64_t highestRound_ = 0;
        std::uint64_t nextJobRound_ = 0;
        std::uint64_t lastJobRound_ = 0;
        std::uint64_t nextOrder_ = 0;
    };
}
