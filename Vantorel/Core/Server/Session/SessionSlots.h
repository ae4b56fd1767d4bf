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
    // take the last slot.
    //
    // Of the total, some slots are kept for administrators (from any address) and some for logins
    // from the server's own machine (of any account): each kind of login takes an ordinary slot
    // first and a kept one only when none is left, and gives back the kind of slot it took. So
    // ordinary accounts never keep an administrator out, however many sessions they open from the
    // server's machine, and logins from elsewhere never keep the machine's own out.
    //
    // All counts are under the mutex of a state that the slots share, so a slot may outlive this
    // object.
    class SessionSlots
    {
    public:
        // Who logs in, for the slots kept back.
        struct Login
        {
            bool administrator = false;
            bool fromServerMachine = false;
        };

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
            Slot(std::shared_ptr<State> state, std::string userKey, int pool);

            std::shared_ptr<State> state_;
            std::string userKey_;
            int pool_ = 0;
        };

        SessionSlots();
        SessionSlots(const SessionSlots&) = delete;
        SessionSlots& operator=(const SessionSlots&) = delete;

        // Applies to later logins; sessions above a lowered limit keep their slots. Each limit must
        // be at least 1.
        void SetLimits(const SessionLimits& limits);
        SessionLimits GetLimits() const;

        // The slots of the total kept for administrators and for the server's own machine: a
        // sixteenth of the total each, at least one each while an ordinary slot is left beside them.
        static std::int32_t KeptForAdministrators(std::int32_t total);
        static std::int32_t KeptForServerMachine(std::int32_t total);

        // A slot for a new session of the user, or SessionLimitReached with a text for the client
        // when the user, or the server (of the slots this login may take), already holds as many
        // sessions as allowed; the text names that limit.
        Slot Take(const std::string& userName, Login login);
        // Any slot of the total.
        Slot Take(const std::string& userName) { return Take(userName, Login{true, true}); }

        std::int32_t CountOf(const std::string& userName) const;
        std::int32_t Total() const;

    private:
        std::shared_ptr<Slot::State> state_;
    };
}
