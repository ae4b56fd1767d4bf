#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace Vantorel::Core::Server
{
    // What each source address has lately wasted of the server: connections that sent nothing,
    // stalled or ended without a login or a transfer, failed logins. How often an address connects
    // counts for nothing, so a client's own retries, or many users behind one address, never rank it
    // with the addresses that waste.
    //
    // The record covers every address in a fixed size, whatever their number: a count-min sketch of
    // Rows rows of Columns saturating counters. An address's penalty is the least of its counter in
    // each row, which may be too high (other addresses share counters) but never too low; adding
    // raises only the counters at that least value (the conservative update), which keeps addresses
    // that share some counters with wasteful ones close to their own figure. The columns come from a
    // keyed hash with a key drawn for each record, so nobody can choose addresses that share an
    // honest one's counters. Every counter is halved each HalfLife, so a penalty fades once the
    // waste stops.
    //
    // Thread-safe: every operation takes the record's mutex.
    class AddressStanding
    {
    public:
        using Clock = std::chrono::steady_clock;

        static constexpr std::size_t Rows = 4;
        static constexpr std::size_t Columns = 1u << 16;
        static constexpr std::chrono::seconds HalfLife{60};
        static constexpr std::uint32_t MaximumPenalty = 0xFFFF;

        // An address's place in the record, computed once per connection.
        struct Key
        {
            std::uint64_t hash = 0;
        };

        AddressStanding();
        AddressStanding(const AddressStanding&) = delete;
        AddressStanding& operator=(const AddressStanding&) = delete;

        Key KeyOf(const std::string& address) const;
        // Adds to the address's penalty (up to MaximumPenalty).
        void AddWaste(Key key, Clock::time_point now, std::uint32_t amount = 1);
        std::uint32_t PenaltyOf(Key key, Clock::time_point now);

    private:
        std::size_t IndexOf(Key key, std::size_t row) const;
        void FadeLocked(Clock::time_point now);
        std::uint32_t PenaltyLocked(Key key) const;

        const std::array<std::uint64_t, 2> secret_;
        std::mutex mutex_; // counters_, lastFade_
        std::vector<std::uint16_t> counters_; // row after row
        Clock::time_point lastFade_;
    };
}
