#include "Vantorel/Core/Common/Rpc/MessageMemoryBudget.h"

#include "Pal/ArgumentChecks.h"
#include "Pal/Text/Text.h"
#include "Vantorel/Core/Common/Rpc/ControlChannelReader.h"
#include "Vantorel/Core/Common/Rpc/MessageMemoryCost.h"
#include "Vantorel/Core/Common/Rpc/RequestSerializer.h"

#include <algorithm>
#include <sstream>

namespace Vantorel::Core::Common::Rpc
{
    namespace
    {
        constexpr std::chrono::milliseconds CancelCheckInterval{50};
        const std::atomic<bool> NeverCancelled{false};
        constexpr const char* BusyReason =
            "The server is busy with other large requests and did not read this one. Try again later.";
        constexpr const char* HandlerBusyReason =
            "The server is busy with other large requests and could not answer this one. Try again later.";

        // Why the request, or its answer, would take more than the whole budget.
        std::string NeverFitsReason(std::size_t capacity, bool answer)
        {
            std::ostringstream reason = Pal::MakeMessageStream();
            reason << (answer ? "Answering this request" : "The request is too large for this server: reading it")
                   << " would take more than the " << capacity / (1024 * 1024)
                   << " MiB of memory that the server gives to requests. "
                   << (answer ? "Transfer or" : "Transfer, remove or") << " list fewer items at a time.";
            return reason.str();
        }
    }

    std::size_t MessageMemoryBudget::DefaultCapacityFor(std::uint64_t usableMemoryBytes)
    {
        return static_cast<std::size_t>(
            std::max<std::uint64_t>(1, std::min<std::uint64_t>(MaximumDefaultCapacity, usableMemoryBytes / 4)));
    }

    MessageMemoryBudget::MessageMemoryBudget(std::size_t capacity) : capacity_(capacity)
    {
        Pal::CheckNonZeroSize(capacity_, "capacity");
    }

    std::chrono::steady_clock::time_point MessageMemoryBudget::Now() const
    {
        return clock_ ? clock_() : std::chrono::steady_clock::now();
    }

    void MessageMemoryBudget::SetCapacity(std::size_t capacity)
    {
        Pal::CheckNonZeroSize(capacity, "capacity");
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            capacity_ = capacity;
        }
        changed_.notify_all();
    }

    std::size_t MessageMemoryBudget::Capacity() const
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return capacity_;
    }

    std::size_t MessageMemoryBudget::Charged() const
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return charged_;
    }

    std::size_t MessageMemoryBudget::PeakCharged() const
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return peak_;
    }

    std::size_t MessageMemoryBudget::Waiting() const
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return line_.size();
    }

    MessageMemoryBudget::Place MessageMemoryBudget::TakePlaceLocked(const std::string& account)
    {
        // An account whose next round has passed is as one that never waited.
        for (auto each = nextRound_.begin(); each != nextRound_.end();)
            each = each->second <= servedRound_ ? nextRound_.erase(each) : std::next(each);
        std::uint64_t& next = nextRound_[account];
        const std::uint64_t round = std::max(servedRound_, next);
        next = round + 1;
        return Place{round, ++arrivals_};
    }

    void MessageMemoryBudget::BreakCircleLocked()
    {
        if (line_.empty())
            return;
        const Waiter& head = line_.begin()->second;
        // Once every holder that does not wait has given back, the head has the room the waiters leave.
        if (capacity_ >= heldByWaiters_ && head.more <= capacity_ - heldByWaiters_)
            return;
        for (auto each = line_.rbegin(); std::next(each) != line_.rend(); ++each)
        {
            if (each->second.holds > 0 && !each->second.refused)
            {
                each->second.refused = true;
                changed_.notify_all();
                return;
            }
        }
    }

    bool MessageMemoryBudget::FitsLocked(std::size_t more) const
    {
        return charged_ <= capacity_ && more <= capacity_ - charged_;
    }

    MessageMemoryHolder::MessageMemoryHolder(MessageMemoryBudget& budget, const std::string& account,
                                             const std::atomic<bool>* cancelled)
        : budget_(budget), account_(Pal::AccountKey(account)), cancelled_(cancelled ? cancelled : &NeverCancelled)
    {
    }

    MessageMemoryHolder::~MessageMemoryHolder()
    {
        LowerTo(0);
    }

    MessageMemoryHolder::Outcome MessageMemoryHolder::RaiseTo(std::size_t cost,
                                                              std::chrono::steady_clock::time_point deadline)
    {
        std::unique_lock<std::mutex> lock(budget_.mutex_);
        if (cost <= held_)
            return Outcome::Charged;
        if (cost > budget_.capacity_)
            return Outcome::NeverFits;
        const std::size_t more = cost - held_;
        if (budget_.line_.empty() && budget_.FitsLocked(more))
        {
            ChargeLocked(more);
            return Outcome::Charged;
        }
        const MessageMemoryBudget::Place place = budget_.TakePlaceLocked(account_);
        budget_.line_[place] = MessageMemoryBudget::Waiter{more, held_, false};
        budget_.heldByWaiters_ += held_;
        Outcome outcome = Outcome::NoRoom;
        for (;;)
        {
            if (budget_.line_.at(place).refused)
                break;
            if (budget_.line_.begin()->first == place && budget_.FitsLocked(more))
            {
                ChargeLocked(more);
                budget_.servedRound_ = std::max(budget_.servedRound_, place.first);
                outcome = Outcome::Charged;
                break;
            }
            if (cost > budget_.capacity_)
            {
                outcome = Outcome::NeverFits;
                break;
            }
            if (*cancelled_ || budget_.Now() >= deadline)
                break;
            budget_.BreakCircleLocked();
            if (budget_.line_.at(place).refused)
                break;
            budget_.changed_.wait_for(lock, CancelCheckInterval);
        }
        budget_.heldByWaiters_ -= budget_.line_.at(place).holds;
        budget_.line_.erase(place);
        budget_.changed_.notify_all();
        return outcome;
    }

    bool MessageMemoryHolder::TryRaiseTo(std::size_t cost)
    {
        const std::lock_guard<std::mutex> lock(budget_.mutex_);
        if (cost <= held_)
            return true;
        if (!budget_.line_.empty() || !budget_.FitsLocked(cost - held_))
            return false;
        ChargeLocked(cost - held_);
        return true;
    }

    void MessageMemoryHolder::LowerTo(std::size_t cost)
    {
        {
            const std::lock_guard<std::mutex> lock(budget_.mutex_);
            if (cost >= held_)
                return;
            budget_.charged_ -= held_ - cost;
            held_ = cost;
        }
        budget_.changed_.notify_all();
    }

    void MessageMemoryHolder::ChargeLocked(std::size_t more)
    {
        budget_.charged_ += more;
        budget_.peak_ = std::max(budget_.peak_, budget_.charged_);
        held_ += more;
        peak_ = std::max(peak_, held_);
    }

    std::optional<std::string> MessageMemoryHolder::GrantRequest(std::size_t cost, bool charge)
    {
        handlerDeadline_ = budget_.Now() + MemoryWaitLimit;
        if (!charge)
            return std::nullopt;
        switch (RaiseTo(cost, handlerDeadline_))
        {
        case Outcome::Charged:
            return std::nullopt;
        case Outcome::NeverFits:
            return NeverFitsReason(budget_.Capacity(), false);
        case Outcome::NoRoom:
            break;
        }
        return std::string(BusyReason);
    }

    std::optional<std::string> MessageMemoryHolder::WhyNeverFits(std::size_t cost) const
    {
        const std::size_t capacity = budget_.Capacity();
        return cost > capacity ? std::optional<std::string>(NeverFitsReason(capacity, false)) : std::nullopt;
    }

    std::optional<std::string> MessageMemoryHolder::Admit(std::size_t cost, bool whole, bool spooled)
    {
        if (!whole)
            return WhyNeverFits(cost);
        return GrantRequest(cost, spooled || cost > MessageMemoryCostOf(SmallMessageLimit));
    }

    bool MessageMemoryHolder::ChargeHandler(std::size_t cost, std::string& reason)
    {
        if (!beforeHandler_)
            beforeHandler_ = held_;
        const std::size_t before = *beforeHandler_;
        if ((before == 0 && cost <= SmallMessageLimit) || TryRaiseTo(before + cost))
            return true;
        const std::size_t capacity = budget_.Capacity();
        Outcome outcome = cost > capacity - std::min(before, capacity) ? Outcome::NeverFits : Outcome::NoRoom;
        // A handler in the serializer's turn would hold every other request behind its wait.
        if (outcome == Outcome::NoRoom && !RequestSerializer::ThisThreadHoldsATurn() &&
            budget_.Now() < handlerDeadline_)
        {
            // Out of the account's lane: another of its sessions may hold room and wait for the lane.
            const RequestSerializer::OutsideLane outsideLane;
            outcome = RaiseTo(before + cost, handlerDeadline_);
        }
        if (outcome == Outcome::Charged)
            return true;
        reason = outcome == Outcome::NeverFits ? NeverFitsReason(capacity, true) : std::string(HandlerBusyReason);
        return false;
    }

    bool MessageMemoryHolder::ReserveAnswer(std::size_t answerBytes, std::string& reason)
    {
        if (answerBytes <= SmallMessageLimit || answerBytes <= beforeHandler_.value_or(held_))
            return true;
        return ChargeHandler(answerBytes, reason);
    }

    void MessageMemoryHolder::ChargeAnswer(std::size_t answerBytes)
    {
        if (beforeHandler_ && held_ > *beforeHandler_)
            LowerTo(*beforeHandler_ + std::min(answerBytes, held_ - *beforeHandler_));
        // Charged even past the capacity: the answer exists, and others wait until it is written.
        const std::lock_guard<std::mutex> lock(budget_.mutex_);
        if (answerBytes > SmallMessageLimit && answerBytes > held_)
            ChargeLocked(answerBytes - held_);
    }

    std::size_t MessageMemoryHolder::HandlerHeld() const
    {
        return beforeHandler_ ? held_ - std::min(*beforeHandler_, held_) : 0;
    }

    void MessageMemoryHolder::EndRequest()
    {
        beforeHandler_.reset();
        LowerTo(0);
    }
}
