#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace Vantorel::Core::Common::Rpc
{
    // The bytes of received messages that a whole server may hold at once, whatever the number of
    // sessions: every reader charges its message's buffer here once it grows past what any session may
    // hold on its own (SmallMessageLimit), and gives the charge back once its request is answered.
    // Sessions are counted apart; their small messages never wait here, so a login is answered
    // whatever large messages are in flight.
    //
    // A reader that finds no room waits, up to a limit, for others to give some back. When every
    // reader holding a charge is itself waiting, none could ever go on: the one that would complete
    // that circle is refused at once instead, so that the others can. mutex_ guards every member but
    // the capacity.
    class InFlightMessageBytes
    {
    public:
        // The bound of one server: one message of the largest size (MessageLimit), or several smaller
        // ones. Reading a message costs several times its size on top (its parsed document and the
        // wide strings of its paths), so this bounds the server's memory to a few GiB whatever the
        // peers do, while the largest legitimate job still fits.
        static constexpr std::size_t DefaultCapacity = std::size_t{512} * 1024 * 1024;

        explicit InFlightMessageBytes(std::size_t capacity = DefaultCapacity);

        InFlightMessageBytes(const InFlightMessageBytes&) = delete;
        InFlightMessageBytes& operator=(const InFlightMessageBytes&) = delete;

        // Charges bytes more to a holder that holds heldAlready now. True once charged; false when
        // there was no room before the deadline, the circle above would close, or cancelled became
        // true (looked at every 50 ms).
        bool Charge(std::size_t bytes, std::size_t heldAlready, std::chrono::steady_clock::time_point deadline,
                    const std::atomic<bool>& cancelled);
        // Gives back what one holder held (its whole charge: it holds nothing afterwards).
        void Release(std::size_t bytes);

        std::size_t Capacity() const { return capacity_; }
        std::size_t Charged() const;
        // The most that was ever charged at once.
        std::size_t PeakCharged() const;

        // The one budget of the server process: every server session reads through it.
        static InFlightMessageBytes& ForServer();

    private:
        bool Fits(std::size_t bytes) const { return bytes <= capacity_ - charged_; }

        const std::size_t capacity_;
        mutable std::mutex mutex_;
        std::condition_variable released_;
        std::size_t charged_ = 0;
        std::size_t peak_ = 0;
        // Readers holding a charge, and those of them that wait for more.
        std::size_t holders_ = 0;
        std::size_t waitingHolders_ = 0;
    };
}
