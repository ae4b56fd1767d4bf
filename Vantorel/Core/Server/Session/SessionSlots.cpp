/*
 * Counts session slots in a State that SessionSlots and every held Slot share through a
 * shared_ptr, with one mutex guarding all counts. Take checks the per-user limit first. It then
 * tries the pools in order (ordinary, administrators', server machine's), skipping those the login
 * may not use, and raises all three counters of the pool it takes together. Release lowers the
 * same counters under the same mutex. PoolSizes derives each pool's size from the total limit
 * through KeptForAdministrators and KeptForServerMachine.
 */
#include "Vantorel/Core/Server/Session/SessionSlots.h"

#include "Pal/RuntimeException.h"
#include "Pal/Text/Text.h"

#include <algorithm>
#include <array>
#include <map>
#include <mutex>
#include <sstream>
#include <utility>

namespace Vantorel::Core::Server::Session
{
    // Slots hold a shared_ptr to this state, so a slot can still be released after its
    // SessionSlots is gone.
    struct SessionSlots::Slot::State
    {
        mutable std::mutex mutex; // everything below
        SessionLimits limits;
        std::map<std::string, std::int32_t> perUser; // only users with sessions
        std::int32_t total = 0;
        // Indexed by OrdinaryPool, AdministratorPool and ServerMachinePool.
        std::array<std::int32_t, 3> perPool{}; // ordinary, administrators', the server machine's
    };

    namespace
    {
        // Lower-casing the name gives "Alice" and "ALICE" one shared count.
        std::string UserKey(const std::string& userName)
        {
            return Pal::ToLower(userName);
        }

        std::string Sessions(std::int32_t count)
        {
            return std::to_string(count) + (count == 1 ? " session" : " sessions");
        }

        constexpr int OrdinaryPool = 0;
        constexpr int AdministratorPool = 1;
        constexpr int ServerMachinePool = 2;

        // With total 128: 8 are kept for administrators, 8 for the machine and 112 are ordinary.
        // With total 2: 1, 0 and 1. With total 1: every slot is ordinary.
        std::array<std::int32_t, 3> PoolSizes(std::int32_t total)
        {
            const std::int32_t administrators = SessionSlots::KeptForAdministrators(total);
            const std::int32_t serverMachine = SessionSlots::KeptForServerMachine(total);
            return {total - administrators - serverMachine, administrators, serverMachine};
        }

        // "The server already has 112 sessions, the most it allows ordinary accounts; 16 more are
        // kept for administrators and for the server's own machine. Try again later."
        std::string TotalReached(const std::array<std::int32_t, 3>& sizes, SessionSlots::Login login)
        {
            // allowed adds up the pools this login may use and kept adds up the others. For a
            // non-administrator from elsewhere with total 128, allowed is 112 and kept is 16, for
            // "administrators and for the server's own machine".
            std::int32_t allowed = sizes[OrdinaryPool];
            std::int32_t kept = 0;
            std::string whom;
            std::string keptFor;
            if (login.administrator)
                allowed += sizes[AdministratorPool];
            else
            {
                kept += sizes[AdministratorPool];
                if (sizes[AdministratorPool] > 0)
                    keptFor = "administrators";
            }
            if (login.fromServerMachine)
                allowed += sizes[ServerMachinePool];
            else
            {
                kept += sizes[ServerMachinePool];
                if (sizes[ServerMachinePool] > 0)
                    keptFor += (keptFor.empty() ? "" : " and for ") + std::string("the server's own machine");
            }
            // An administrator on the server's machine may use every pool, so whom stays empty and
            // kept is 0.
            if (!login.administrator)
                whom = login.fromServerMachine ? " ordinary accounts on its own machine" : " ordinary accounts";
            else if (!login.fromServerMachine && kept > 0)
                whom = " from another machine";

            std::ostringstream text;
            text << "The server already has " << Sessions(allowed) << ", the most it allows" << whom;
            if (kept > 0)
                text << "; " << kept << (kept == 1 ? " more is" : " more are") << " kept for " << keptFor;
            text << ". Try again later.";
            return text.str();
        }
    }

    SessionSlots::Slot::Slot(std::shared_ptr<State> state, std::string userKey, int pool)
        : state_(std::move(state)), userKey_(std::move(userKey)), pool_(pool)
    {
    }

    SessionSlots::Slot::Slot(Slot&& other) noexcept
        : state_(std::move(other.state_)), userKey_(std::move(other.userKey_)), pool_(other.pool_)
    {
        // Clearing the state makes the moved-from slot's destructor do nothing, so the count is
        // given back only once.
        other.state_.reset();
    }

    SessionSlots::Slot& SessionSlots::Slot::operator=(Slot&& other) noexcept
    {
        if (this != &other)
        {
            // The slot this object already holds is given back first, otherwise its count would
            // never go down.
            Release();
            state_ = std::move(other.state_);
            userKey_ = std::move(other.userKey_);
            pool_ = other.pool_;
            other.state_.reset();
        }
        return *this;
    }

    void SessionSlots::Slot::Release() noexcept
    {
        if (state_ == nullptr)
            return;
        {
            std::lock_guard<std::mutex> lock(state_->mutex);
            const auto found = state_->perUser.find(userKey_);
            // A user's entry is erased when its count reaches zero, so perUser holds only users
            // with live sessions.
            if (found != state_->perUser.end() && --found->second <= 0)
                state_->perUser.erase(found);
            --state_->total;
            --state_->perPool[static_cast<std::size_t>(pool_)];
        }
        // With state_ cleared, later Release calls and the destructor return early.
        state_.reset();
    }

    SessionSlots::SessionSlots() : state_(std::make_shared<Slot::State>())
    {
    }

    void SessionSlots::SetLimits(const SessionLimits& limits)
    {
        // The check runs before the lock is taken, so invalid limits throw and leave the current
        // limits as they were.
        if (limits.perUser < 1 || limits.total < 1)
            Pal::Throw("Session limits must be at least 1, not ", limits.perUser, " per user and ", limits.total,
                       " in total");
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->limits = limits;
    }

    SessionLimits SessionSlots::GetLimits() const
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->limits;
    }

    std::int32_t SessionSlots::KeptForAdministrators(std::int32_t total)
    {
        if (total < 2)
            return 0;
        // Integer division: a total of 40 keeps 2, and a total of 10 gives 0, raised to 1.
        return std::max<std::int32_t>(1, total / 16);
    }

    std::int32_t SessionSlots::KeptForServerMachine(std::int32_t total)
    {
        // Requiring 3 means a total of 2 keeps one ordinary slot next to the administrators' one.
        if (total < 3)
            return 0;
        return std::max<std::int32_t>(1, total / 16);
    }

    SessionSlots::Slot SessionSlots::Take(const std::string& userName, Login login)
    {
        std::string key = UserKey(userName);
        std::lock_guard<std::mutex> lock(state_->mutex);
        const SessionLimits& limits = state_->limits;
        const auto found = state_->perUser.find(key);
        const std::int32_t ofUser = found == state_->perUser.end() ? 0 : found->second;
        // The per-user limit is checked before the pools, so a user at that limit gets the
        // per-user text even when the server is also full.
        if (ofUser >= limits.perUser)
        {
            std::ostringstream text;
            text << "User " << userName << " already has " << Sessions(ofUser)
                 << ", the most the server allows for one user. Close one of them and try again.";
            throw SessionLimitReached(text.str());
        }
        const std::array<std::int32_t, 3> sizes = PoolSizes(limits.total);
        const std::array<bool, 3> mayTake = {true, login.administrator, login.fromServerMachine};
        // Pools are tried in index order, so a login takes an ordinary slot before any kept one it
        // may use.
        for (int pool = OrdinaryPool; pool <= ServerMachinePool; ++pool)
        {
            const auto index = static_cast<std::size_t>(pool);
            if (!mayTake[index] || state_->perPool[index] >= sizes[index])
                continue;
            // The three counters go up together under the lock, matching the three that Release
            // lowers.
            ++state_->perUser[key];
            ++state_->total;
            ++state_->perPool[index];
            return Slot(state_, std::move(key), pool);
        }
        // Every pool this login may use is full; the text built from sizes names the limit it
        // reached.
        throw SessionLimitReached(TotalReached(sizes, login));
    }

    std::int32_t SessionSlots::CountOf(const std::string& userName) const
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        const auto found = state_->perUser.find(UserKey(userName));
        return found == state_->perUser.end() ? 0 : found->second;
    }

    std::int32_t SessionSlots::Total() const
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->total;
    }
}
