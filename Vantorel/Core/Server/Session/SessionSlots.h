#pragma once

#include "Vantorel/Core/Server/SessionLimits.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace Vantorel::Core::Server::Session
{
    // A login that would hold more sessions than the server allows; its text is for the client.
    class SessionLimitReached : public std::runtime_error
    {
    public:
        using std::runtime_error::runtime_error;
    };

    // Counts the server's live sessions, per user name (in any letter case) and in total, against
    // the limits. A login takes a slot before it is answered and its session gives the slot back when
    // its connection is over, so that only live sessions count and two logins at once cannot both
    // take the last slot. All counts are under the mutex of a state that the slots share, so a slot
    // may outlive this object.
    class SessionSlots
    {
    public:
        // One session's place in the counts; moving hands it on, Release or destruction gives it back.
        class Slot
        {
        public:
            Slot() = default;
            ~Slot() { Release(); }
            Slot(Slot&& other) noexcept;
            Slot& operator=(Slot&& other) noexcept;
            Slot(const Slot&) = delete;
            Slot& operator=(const Slot&) = delete;

            // Gives the slot back once; later calls do nothing.
            void Release() noexcept;
            bool IsHeld() const { return state_ != nullptr; }

        private:
            friend class SessionSlots;
            struct State;
            Slot(std::shared_ptr<State> state, std::string userKey);

            std::shared_ptr<State> state_;
            std::string userKey_;
        };

        SessionSlots();
        SessionSlots(const SessionSlots&) = delete;
        SessionSlots& operator=(const SessionSlots&) = delete;

        // Applies to later logins; sessions above a lowered limit keep their slots. Each limit must
        // be at least 1.
        void SetLimits(const SessionLimits& limits);
        SessionLimits GetLimits() const;

        // Whether a login may take one of the slots kept back from ordinary logins.
        enum class Reserve
        {
            Kept,  // an ordinary login: the reserved slots are not for it
            MayUse // an administrator, or a client on the server's own machine
        };

        // The slots of the total kept for logins that may use the reserve: a sixteenth of the total,
        // at least one once the total is 2 or more, so that ordinary accounts can never keep an
        // administrator out.
        static std::int32_t ReservedOf(std::int32_t total);

        // A slot for a new session of the user, or SessionLimitReached with a text for the client
        // when the user, or the server (for an ordinary login: all but the reserved slots), already
        // holds as many sessions as allowed.
        Slot Take(const std::string& userName, Reserve reserve);
        // Any slot of the total.
        Slot Take(const std::string& userName) { return Take(userName, Reserve::MayUse); }

        std::int32_t CountOf(const std::string& userName) const;
        std::int32_t Total() const;

    private:
        std::shared_ptr<Slot::State> state_;
    };
}
