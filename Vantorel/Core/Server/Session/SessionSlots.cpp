#include "Vantorel/Core/Server/Session/SessionSlots.h"

#include "Pal/RuntimeException.h"
#include "Pal/Text/Text.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <sstream>
#include <utility>

namespace Vantorel::Core::Server::Session
{
    struct SessionSlots::Slot::State
    {
        mutable std::mutex mutex; // everything below
        SessionLimits limits;
        std::map<std::string, std::int32_t> perUser; // only users with sessions
        std::int32_t total = 0;
    };

    namespace
    {
        std::string UserKey(const std::string& userName)
        {
            return Pal::ToLower(userName);
        }

        std::string Sessions(std::int32_t count)
        {
            return std::to_string(count) + (count == 1 ? " session" : " sessions");
        }
    }

    SessionSlots::Slot::Slot(std::shared_ptr<State> state, std::string userKey)
        : state_(std::move(state)), userKey_(std::move(userKey))
    {
    }

    SessionSlots::Slot::Slot(Slot&& other) noexcept
        : state_(std::move(other.state_)), userKey_(std::move(other.userKey_))
    {
        other.state_.reset();
    }

    SessionSlots::Slot& SessionSlots::Slot::operator=(Slot&& other) noexcept
    {
        if (this != &other)
        {
            Release();
            state_ = std::move(other.state_);
            userKey_ = std::move(other.userKey_);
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
            if (found != state_->perUser.end() && --found->second <= 0)
                state_->perUser.erase(found);
            --state_->total;
        }
        state_.reset();
    }

    SessionSlots::SessionSlots() : state_(std::make_shared<Slot::State>())
    {
    }

    void SessionSlots::SetLimits(const SessionLimits& limits)
    {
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

    std::int32_t SessionSlots::ReservedOf(std::int32_t total)
    {
        if (total < 2)
            return 0;
        return std::max<std::int32_t>(1, total / 16);
    }

    SessionSlots::Slot SessionSlots::Take(const std::string& userName, Reserve reserve)
    {
        std::string key = UserKey(userName);
        std::lock_guard<std::mutex> lock(state_->mutex);
        const SessionLimits& limits = state_->limits;
        const auto found = state_->perUser.find(key);
        const std::int32_t ofUser = found == state_->perUser.end() ? 0 : found->second;
        if (ofUser >= limits.perUser)
        {
            std::ostringstream text;
            text << "User " << userName << " already has " << Sessions(ofUser)
                 << ", the most the server allows for one user. Close one of them and try again.";
            throw SessionLimitReached(text.str());
        }
        const std::int32_t allowed = reserve == Reserve::MayUse ? limits.total : limits.total - ReservedOf(limits.total);
        if (state_->total >= allowed)
        {
            std::ostringstream text;
            text << "The server already has " << Sessions(state_->total) << ", the most it allows. Try again later.";
            throw SessionLimitReached(text.str());
        }
        ++state_->perUser[key];
        ++state_->total;
        return Slot(state_, std::move(key));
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
