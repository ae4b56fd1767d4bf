#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace Vantorel::Core::Server
{
    // How many UDT data connections the server lets fill their buffers at once: each may hold its
    // receive buffer's worth of packets the reader has not taken, so one account, and all of them,
    // get a bounded share. A place is reserved when a UDT transfer is prepared, so that a user who
    // cannot have one is told so in the answer, and is held by the transfer's connection until it
    // closes. Accounts are told apart by name in any letter case; a holder (a session) counts once
    // however many of its tickets live, since it runs one transfer at a time and the ticket of the
    // transfer it replaces goes with it.
    //
    // The places are shared fairly: an account gets at most the total divided among the accounts that
    // hold places or were lately refused for want of room (at least 1, at most its own limit), so
    // that while another account waits none of them takes more than its share. When an account is
    // refused for want of room, the places other accounts hold above their share and no connection
    // has taken up yet are taken back (a transfer that never connects would otherwise keep its place
    // for as long as its session lives): their transfers are refused when they connect. Places above
    // a share that shrank whose connections came are kept until their transfers end.
    //
    // The shared state (the limits, the holders per account, the accounts waiting) is kept under its
    // own mutex; a ticket may outlive the budget.
    class UdtConnectionBudget
    {
        struct State;
        struct Place;

    public:
        using Clock = std::function<std::chrono::steady_clock::time_point()>;

        // One holder's place; given back when the holder's last ticket goes.
        class Ticket
        {
        public:
            Ticket(Ticket&& other) noexcept = default;
            Ticket& operator=(Ticket&& other) noexcept;
            Ticket(const Ticket&) = delete;
            Ticket& operator=(const Ticket&) = delete;
            ~Ticket();

            // The place of the ticket's connection from now on; false when it was taken back for
            // another account meanwhile (the ticket then holds nothing).
            bool Connect();

        private:
            friend class UdtConnectionBudget;
            Ticket(std::shared_ptr<State> state, std::shared_ptr<Place> place, std::string account, std::string holder);
            void Release() noexcept;

            std::shared_ptr<State> state_;
            std::shared_ptr<Place> place_;
            std::string account_;
            std::string holder_;
            bool connected_ = false;
        };

        // Each of a user's sessions (16 by default) may run one UDT transfer.
        static constexpr std::size_t DefaultPerAccount = 16;
        static constexpr std::size_t DefaultTotal = 64;
        // The server's places where a quarter of the memory it may use holds the receive buffers of
        // that many connections, each of connectionBytes at worst (as the requests in flight get a
        // quarter): at least 1, at most DefaultTotal.
        static std::size_t DefaultTotalFor(std::uint64_t usableMemoryBytes, std::uint64_t connectionBytes);
        // How long an account refused for want of room counts as waiting, from its last refusal.
        static constexpr std::chrono::seconds WaitingTime{60};

        UdtConnectionBudget(std::size_t perAccount = DefaultPerAccount, std::size_t total = DefaultTotal,
                            Clock clock = std::chrono::steady_clock::now);

        // For the places taken from now on; those held keep them.
        void SetLimits(std::size_t perAccount, std::size_t total);

        // A place for the holder (one of the account's sessions). A holder that has one keeps it while
        // its account is within its share. None, with the reason (a sentence a user may read), when the
        // account has its share or the server has no place left; the latter counts the account as
        // waiting.
        std::optional<Ticket> Reserve(const std::string& account, const std::string& holder, std::string& reason);
        // Places held, each holder once.
        std::size_t InUse() const;

    private:
        // Under the state's mutex, for a waiter whose share is given.
        static void TakeBackUnconnectedAboveShare(State& state, const std::string& waiter, std::size_t share);

        std::shared_ptr<State> state_;
        const Clock clock_;
    };
}
