#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace Pal::Threading
{
    // A lock granted in the order it was asked for: a thread that waits is never passed by one that
    // came later, however often others take and give it back. Meets BasicLockable, for
    // std::lock_guard and std::unique_lock; not recursive.
    class TurnLock
    {
    public:
        TurnLock() = default;
        TurnLock(const TurnLock&) = delete;
        TurnLock& operator=(const TurnLock&) = delete;

        void lock();
        void unlock();

        // lock() in two steps, for a caller that keeps its place in the order now and waits for its
        // turn later, or on another thread. Every ticket taken must be waited for and unlocked:
        // until then every later one waits.
        std::uint64_t TakeTicket();
        void WaitForTurn(std::uint64_t ticket);

        // How many threads wait for their turn now.
        std::uint64_t Waiting() const;

    private:
        mutable std::mutex mutex_;
        std::condition_variable turnPassed_;
        // Both guarded by mutex_: the ticket the next comer draws and the one whose turn it is.
        std::uint64_t nextTicket_ = 0;
        std::uint64_t serving_ = 0;
    };
}
