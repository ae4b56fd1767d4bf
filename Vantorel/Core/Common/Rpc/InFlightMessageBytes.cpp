/*
 * Keeps one server-wide count of charged message bytes under a mutex. Charge adds to the count,
 * waiting on released_ while there is no room. Release takes a holder's whole charge off and wakes
 * every waiter. holders_ and waitingHolders_ let Charge refuse the one holder whose wait would
 * leave every holder waiting. ForServer builds its budget on first use, with DefaultCapacity.
 */
#include "Vantorel/Core/Common/Rpc/InFlightMessageBytes.h"

#include "Pal/ArgumentChecks.h"

#include <algorithm>

namespace Vantorel::Core::Common::Rpc
{
    namespace
    {
        // Bounds each wait, so that cancelled is looked at again even when nothing is released.
        constexpr std::chrono::milliseconds CancelCheckInterval{50};
    }

    InFlightMessageBytes::InFlightMessageBytes(std::size_t capacity) : capacity_(capacity)
    {
        Pal::CheckNonZeroSize(capacity_, "capacity");
    }

    bool InFlightMessageBytes::Charge(std::size_t bytes, std::size_t heldAlready,
                                      std::chrono::steady_clock::time_point deadline,
                                      const std::atomic<bool>& cancelled)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // A charge beyond the whole capacity could never fit, so it is refused without waiting.
        if (bytes > capacity_)
            return false;
        const bool holding = heldAlready > 0;
        if (!Fits(bytes))
        {
            // Example: with three holders of which two already wait, the third would make all
            // three wait for room that only they can free, so it is refused instead.
            if (holding && waitingHolders_ + 1 == holders_)
                return false;
            if (holding)
                ++waitingHolders_;
            // Each wake, whether timed or from Release's notify_all, checks room, cancellation and
            // the deadline again; one wait lasts until the deadline or 50 ms on, whichever is
            // sooner.
            while (!Fits(bytes) && !cancelled && std::chrono::steady_clock::now() < deadline)
                released_.wait_until(lock, std::min(deadline, std::chrono::steady_clock::now() + CancelCheckInterval));
            if (holding)
                --waitingHolders_;
            // Room may have appeared just as the wait ended by timeout or cancellation; only the
            // fit decides.
            if (!Fits(bytes))
                return false;
        }
        charged_ += bytes;
        peak_ = std::max(peak_, charged_);
        // A reader becomes a holder on its first charge; a holder's later charges leave the count
        // unchanged.
        if (!holding)
            ++holders_;
        return true;
    }

    void InFlightMessageBytes::Release(std::size_t bytes)
    {
        if (bytes == 0)
            return;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Clamped, so a release larger than the charge leaves zero instead of wrapping round.
            charged_ -= std::min(bytes, charged_);
            holders_ -= holders_ > 0 ? 1 : 0;
        }
        released_.notify_all();
    }

    std::size_t InFlightMessageBytes::Charged() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return charged_;
    }

    std::size_t InFlightMessageBytes::PeakCharged() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return peak_;
    }

    InFlightMessageBytes& InFlightMessageBytes::ForServer()
    {
        // A function-local static is built once, with thread-safe initialisation, and lives until
        // the process ends.
        static InFlightMessageBytes budget;
        return budget;
    }
}
