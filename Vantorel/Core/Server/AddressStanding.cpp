/*
 * Keeps a bounded, decaying tally of the waste each client address and its surrounding networks
 * cause, and of each address's successful logins. Text becomes a 64-bit key through SipHash-2-4
 * under a secret drawn per instance, and each key owns one cell in every row of two tables:
 * counters_ for penalties and successes_ for credit. A key's value is its smallest cell, so other
 * keys sharing cells can raise it but never lower it. Each public method takes mutex_ and first
 * fades every cell by the half-lives since lastFade_, so callers pass the current time.
 */
#include "Vantorel/Core/Server/AddressStanding.h"

#include "Pal/Network/Ipv4Address.h"
#include "Pal/Network/Ipv6Address.h"

#include <algorithm>
#include <cstring>
#include <random>

namespace Vantorel::Core::Server
{
    namespace
    {
        std::uint64_t RotateLeft(std::uint64_t value, int bits)
        {
            // bits must lie between 1 and 63, since at 0 the right shift would be by 64, which C++
            // leaves undefined; the callers pass 13, 16, 17, 21 or 32.
            return (value << bits) | (value >> (64 - bits));
        }

        void SipRound(std::uint64_t& v0, std::uint64_t& v1, std::uint64_t& v2, std::uint64_t& v3)
        {
            v0 += v1;
            v1 = RotateLeft(v1, 13);
            v1 ^= v0;
            v0 = RotateLeft(v0, 32);
            v2 += v3;
            v3 = RotateLeft(v3, 16);
            v3 ^= v2;
            v0 += v3;
            v3 = RotateLeft(v3, 21);
            v3 ^= v0;
            v2 += v1;
            v1 = RotateLeft(v1, 17);
            v1 ^= v2;
            v2 = RotateLeft(v2, 32);
        }

        // SipHash-2-4: a keyed hash whose outputs nobody without the key can steer.
        std::uint64_t SipHash24(const std::array<std::uint64_t, 2>& key, const std::string& text)
        {
            std::uint64_t v0 = 0x736f6d6570736575ULL ^ key[0];
            std::uint64_t v1 = 0x646f72616e646f6dULL ^ key[1];
            std::uint64_t v2 = 0x6c7967656e657261ULL ^ key[0];
            std::uint64_t v3 = 0x7465646279746573ULL ^ key[1];
            const std::size_t length = text.size();
            const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
            std::size_t offset = 0;
            // Full 8-byte words are read little-endian (byte 7 is shifted in first and ends up
            // highest), and each is mixed in with two rounds.
            for (; offset + 8 <= length; offset += 8)
            {
                std::uint64_t word = 0;
                for (int byte = 7; byte >= 0; --byte)
                    word = (word << 8) | bytes[offset + static_cast<std::size_t>(byte)];
                v3 ^= word;
                SipRound(v0, v1, v2, v3);
                SipRound(v0, v1, v2, v3);
                v0 ^= word;
            }
            // The last word holds the length modulo 256 in its top byte and the 0 to 7 leftover
            // bytes below it: a 13-byte text gives 13 << 56 with bytes 8 to 12 in the low five
            // bytes.
            std::uint64_t last = static_cast<std::uint64_t>(length & 0xFF) << 56;
            for (std::size_t byte = 0; offset + byte < length; ++byte)
                last |= static_cast<std::uint64_t>(bytes[offset + byte]) << (8 * byte);
            v3 ^= last;
            SipRound(v0, v1, v2, v3);
            SipRound(v0, v1, v2, v3);
            v0 ^= last;
            v2 ^= 0xFF;
            for (int round = 0; round < 4; ++round)
                SipRound(v0, v1, v2, v3);
            return v0 ^ v1 ^ v2 ^ v3;
        }

        std::array<std::uint64_t, 2> DrawSecret()
        {
            std::random_device device;
            std::array<std::uint64_t, 2> secret{};
            for (std::uint64_t& word : secret)
                word = (static_cast<std::uint64_t>(device()) << 32) ^ device();
            return secret;
        }
    }

    AddressStanding::AddressStanding()
        : secret_(DrawSecret()), counters_(Rows * Columns, 0), successes_(Rows * Columns, 0), lastFade_(Clock::now())
    {
    }

    AddressStanding::Key AddressStanding::KeyOf(const std::string& address) const
    {
        return Key{SipHash24(secret_, address)};
    }

    AddressStanding::Party AddressStanding::PartyOf(const std::string& address) const
    {
        Party party;
        party.address = KeyOf(address);
        // A network's text starts with a byte no address's text has, so the two never share a key.
        const auto network = [this](const unsigned char* bytes, std::size_t length, char kind) {
            return KeyOf(std::string(1, kind) + std::string(reinterpret_cast<const char*>(bytes), length));
        };
        std::uint32_t version4 = 0;
        Pal::Network::Ipv6AddressBytes version6{};
        // An IPv4 address gets one network, its /24 (first three bytes). Network keys come from
        // the parsed bytes, but the address key hashes the text as given, so two spellings of one
        // IPv6 address share networks but not an address key. Text that parses as neither has no
        // networks.
        if (Pal::Network::TryParseIpv4Address(address, version4))
        {
            // In network order: its bytes lie in memory as they travel.
            party.networks[party.networkCount++] = network(reinterpret_cast<const unsigned char*>(&version4), 3, '\x04');
        }
        else if (Pal::Network::TryParseIpv6Address(address, version6))
        {
            // The first 12 bytes of an IPv4-mapped address (::ffff:0:0/96); its last 4 bytes are
            // the IPv4 address.
            static const unsigned char mappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
            if (std::memcmp(version6.data(), mappedPrefix, sizeof(mappedPrefix)) == 0)
            {
                // An IPv4 address seen through an IPv6 socket is the same party as itself.
                party.networks[party.networkCount++] = network(version6.data() + 12, 3, '\x04');
            }
            else
            {
                // The /64 and the wider /48 around the address, both under the '\x06' kind byte.
                party.networks[party.networkCount++] = network(version6.data(), 8, '\x06');
                party.networks[party.networkCount++] = network(version6.data(), 6, '\x06');
            }
        }
        return party;
    }

    std::size_t AddressStanding::IndexOf(Key key, std::size_t row)
    {
        // Two halves of one keyed hash make every row's column (double hashing); the odd step keeps
        // the rows apart.
        const std::uint64_t first = key.hash & 0xFFFFFFFFu;
        const std::uint64_t step = (key.hash >> 32) | 1u;
        // For hash 0x0000000500000003, first is 3 and step is 5, so row 2 uses column (3 + 2 × 5)
        // % Columns = 13 % Columns, at index 2 × Columns plus that column.
        return row * Columns + static_cast<std::size_t>((first + row * step) % Columns);
    }

    void AddressStanding::FadeLocked(Clock::time_point now)
    {
        int halvings = 0;
        // A now earlier than lastFade_ fades nothing, and a partial half-life stays in lastFade_
        // for the next call. After 16 halvings any 16-bit counter is zero, so the loop stops at 17
        // rather than stepping through a long idle gap one half-life at a time.
        while (now - lastFade_ >= HalfLife && halvings < 17)
        {
            lastFade_ += HalfLife;
            ++halvings;
        }
        if (halvings == 0)
            return;
        if (halvings >= 17)
        {
            // Everything has faded to nothing, logins' credit too; start counting from now.
            std::fill(counters_.begin(), counters_.end(), 0);
            std::fill(successes_.begin(), successes_.end(), 0);
            lastFade_ = now;
            return;
        }
        for (std::uint16_t& counter : counters_)
            counter = static_cast<std::uint16_t>(counter >> halvings);
        for (std::uint16_t& counter : successes_)
            counter = static_cast<std::uint16_t>(counter >> halvings);
    }

    std::uint32_t AddressStanding::LeastLocked(const std::vector<std::uint16_t>& counters, Key key)
    {
        // Starting at MaximumPenalty caps the result there; the smallest cell is the estimate
        // because collisions with other keys only add to cells.
        std::uint32_t least = MaximumPenalty;
        for (std::size_t row = 0; row < Rows; ++row)
            least = std::min<std::uint32_t>(least, counters[IndexOf(key, row)]);
        return least;
    }

    void AddressStanding::RaiseLocked(std::vector<std::uint16_t>& counters, Key key, std::uint32_t amount)
    {
        const std::uint32_t least = LeastLocked(counters, key);
        // Comparing amount with MaximumPenalty - least keeps least + amount from overflowing;
        // raised is never above MaximumPenalty.
        const std::uint32_t raised = amount >= MaximumPenalty - least ? MaximumPenalty : least + amount;
        for (std::size_t row = 0; row < Rows; ++row)
        {
            std::uint16_t& counter = counters[IndexOf(key, row)];
            // A cell already above the new value, raised by another key, stays as it is, so shared
            // cells grow no faster than needed: cells 3, 7 and 4 with amount 2 (below the cap)
            // give raised 5 and become 5, 7 and 5.
            counter = static_cast<std::uint16_t>(std::max<std::uint32_t>(counter, raised));
        }
    }

    void AddressStanding::AddWaste(Key key, Clock::time_point now, std::uint32_t amount)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        FadeLocked(now);
        // Only the given key is charged, no networks.
        RaiseLocked(counters_, key, amount);
    }

    void AddressStanding::AddWaste(const Party& party, Clock::time_point now, std::uint32_t amount)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        FadeLocked(now);
        RaiseLocked(counters_, party.address, amount);
        // The same amount lands on the address and on each of its networks, so a busy /24 builds a
        // penalty that StandingOf then applies to the network's other addresses that have no
        // credit.
        for (std::size_t network = 0; network < party.networkCount; ++network)
            RaiseLocked(counters_, party.networks[network], amount);
    }

    void AddressStanding::AddSuccess(Key key, Clock::time_point now)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        FadeLocked(now);
        const std::uint32_t credit = LeastLocked(successes_, key);
        // Credit stops at MaximumCredit: each success adds SuccessCredit or whatever is left below
        // the cap, and a key already at the cap is left untouched.
        if (credit < MaximumCredit)
            RaiseLocked(successes_, key, std::min(SuccessCredit, MaximumCredit - credit));
    }

    std::uint32_t AddressStanding::PenaltyOf(Key key, Clock::time_point now)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        FadeLocked(now);
        return LeastLocked(counters_, key);
    }

    std::uint32_t AddressStanding::StandingOf(const Party& party, Clock::time_point now)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        FadeLocked(now);
        const std::uint32_t own = LeastLocked(counters_, party.address);
        const std::uint32_t credit = LeastLocked(successes_, party.address);
        // An address with credit is judged by its own penalty less that credit and ignores its
        // networks: own 5 with credit 3 gives 2, and own 2 with credit 3 gives 0.
        if (credit > 0)
            return own > credit ? own - credit : 0;
        std::uint32_t worst = own;
        for (std::size_t network = 0; network < party.networkCount; ++network)
            worst = std::max(worst, LeastLocked(counters_, party.networks[network]));
        return worst;
    }
}
