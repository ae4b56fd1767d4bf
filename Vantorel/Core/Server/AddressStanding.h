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
    // Waste counts for the address's networks too (IPv4: its /24; IPv6: its /64 and its /48), so the
    // thousands of addresses of one network that each connect once are one party: an address is
    // ranked by the worse of its own standing and its networks'. Only an address that logged in
    // lately is ranked by its own alone, less what its logins earned: nobody gets that without a
    // password, so an attacker cannot choose it, and a client that retries from one address is not
    // ranked below fresh addresses by its own failures.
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
        // Each wasteful connection fills a counter per row for its address and one for each network:
        // a flood from every /24 of an IPv4 /8, once a minute, fills some 130,000 a row. With a few
        // times as many columns, a clean newcomer meets a wasteful counter in all four rows rarely
        // (0.4 % of newcomers after 60,000 such networks, against 76 % with 65,536 columns).
        static constexpr std::size_t Columns = 1u << 19;
        static constexpr std::chrono::seconds HalfLife{60};
        static constexpr std::uint32_t MaximumPenalty = 0xFFFF;

        // An address's place in the record, computed once per connection.
        struct Key
        {
            std::uint64_t hash = 0;
        };
        // An address and its networks (none for a text that is no address).
        struct Party
        {
            Key address;
            std::array<Key, 2> networks;
            std::size_t networkCount = 0;
        };

        // What one login earns against its address's own waste, and the most that logins may bank:
        // a few logins' worth, so an account holder cannot log in again and again to waste freely
        // from its addresses later.
        static constexpr std::uint32_t SuccessCredit = 16;
        static constexpr std::uint32_t MaximumCredit = 4 * SuccessCredit;

        AddressStanding();
        AddressStanding(const AddressStanding&) = delete;
        AddressStanding& operator=(const AddressStanding&) = delete;

        Key KeyOf(const std::string& address) const;
        // The address (as its text) and its networks.
        Party PartyOf(const std::string& address) const;
        // Adds to the address's penalty (up to MaximumPenalty).
        void AddWaste(Key key, Clock::time_point now, std::uint32_t amount = 1);
        // Adds to the penalty of the address and of each of its networks.
        void AddWaste(const Party& party, Clock::time_point now, std::uint32_t amount = 1);
        // The address logged in.
        void AddSuccess(Key key, Clock::time_point now);
        std::uint32_t PenaltyOf(Key key, Clock::time_point now);
        // What the party is ranked by: its address's own penalty less its logins' credit when it
        // logged in lately, otherwise the worst of its address's and its networks' penalties.
        std::uint32_t StandingOf(const Party& party, Clock::time_point now);

    private:
        static std::size_t IndexOf(Key key, std::size_t row);
        void FadeLocked(Clock::time_point now);
        static std::uint32_t LeastLocked(const std::vector<std::uint16_t>& counters, Key key);
        static void RaiseLocked(std::vector<std::uint16_t>& counters, Key key, std::uint32_t amount);

        const std::array<std::uint64_t, 2> secret_;
        std::mutex mutex_; // counters_, successes_, lastFade_
        std::vector<std::uint16_t> counters_;  // waste, row after row
        std::vector<std::uint16_t> successes_; // logins' credit, the same way
        Clock::time_point lastFade_;
    };
}
