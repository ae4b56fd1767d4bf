/*
 * Hands out increasing tickets and serves them strictly in number order, each unlock advancing
 * serving_ by one and waking every waiter to check its number.
 */
#include "Pal/Threading/TurnLock.h"

namespace Pal::Threading
{
    void TurnLock::lock()
    {
        WaitForTurn(TakeTicket());
    }

    std::uint64_t TurnLock::TakeTicket()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return nextTicket_++;
    }

    void TurnLock::WaitForTurn(std::uint64_t ticket)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        turnPassed_.wait(lock, [this, ticket]() { return serving_ == ticket; });
    }

    void TurnLock::unlock()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++serving_;
        }
        turnPassed_.notify_all();
    }

    std::uint64_t TurnLock::Waiting() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The ticket being served is held, not waited for, once it has been drawn.
        return nextTicket_ - serving_ - (nextTicket_ > serving_ ? 1 : 0);
    }
}
