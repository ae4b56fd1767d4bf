#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace Vantorel::Core::Server
{
    // How many UDT data connections the server lets fill their buffers at once: each may hold its
    // receive buffer's worth of packets the reader has not taken, so one account, and all of them,
    // get a bounded share. Accounts are told apart by name in any letter case.
    //
    // The shared state (the shares, counts per account and in total) is kept under its own mutex; a
    // ticket may outlive the budget.
    class UdtConnectionBudget
    {
        struct State;

    public:
        // One admitted connection's place; given back when the ticket goes.
        class Ticket
        {
        public:
            Ticket(Ticket&& other) noexcept = default;
            Ticket& operator=(Ticket&& other) noexcept;
            Ticket(const Ticket&) = delete;
            Ticket& operator=(const Ticket&) = delete;
            ~Ticket();

        private:
            friend class UdtConnectionBudget;
            Ticket(std::shared_ptr<State> state, std::string account);
            void Release() noexcept;

            std::shared_ptr<State> state_;
            std::string account_;
        };

        // Each of a user's sessions (16 by default) may run one UDT transfer.
        static constexpr std::size_t DefaultPerAccount = 16;
        static constexpr std::size_t DefaultTotal = 64;

        UdtConnectionBudget(std::size_t perAccount = DefaultPerAccount, std::size_t total = DefaultTotal);

        // For the connections taken from now on; those admitted keep their places.
        void SetLimits(std::size_t perAccount, std::size_t total);

        // A place for one more connection of the account; none when it, or the server, has used up its
        // share.
        std::optional<Ticket> Take(const std::string& account);
        std::size_t InUse() const;

    private:
        std::shared_ptr<State> state_;
    };
}
