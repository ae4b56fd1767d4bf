/*
 * Shares one memory budget among a server's requests. Each MessageMemoryHolder charges its
 * request, handler and answer to a MessageMemoryBudget, always under the budget's mutex_. RaiseTo
 * is the only call that grows a charge: it grants at once when nobody is ahead and there is room.
 * Otherwise it joins line_ and waits on changed_ until it is first and fits, its deadline passes
 * or it is cancelled. Places in line_ order by round, then arrival, so accounts take turns, and
 * growing holders take round 0 and go first. LowerTo gives bytes back and wakes waiters, and the
 * destructor lowers to zero.
 */
#include "Vantorel/Core/Common/Rpc/MessageMemoryBudget.h"

#include "Pal/ArgumentChecks.h"
#include "Pal/Text/Text.h"
#include "Vantorel/Core/Common/Rpc/ControlChannelReader.h"
#include "Vantorel/Core/Common/Rpc/MessageMemoryCost.h"
#include "Vantorel/Core/Common/Rpc/RequestSerializer.h"

#include <algorithm>
#include <limits>
#include <sstream>
#include <utility>

namespace Vantorel::Core::Common::Rpc
{
    namespace
    {
        constexpr std::chrono::milliseconds CancelCheckInterval{50};
        // Used when a holder is given no cancel flag, so cancelled_ is never null.
        const std::atomic<bool> NeverCancelled{false};
        constexpr const char* BusyReason =
            "The server is busy with other large requests and did not read this one. Try again later.";
        constexpr const char* HandlerBusyReason =
            "The server is busy with other large requests and could not answer this one. Try again later.";

        // Why the request, or its answer, would take more than the whole budget.
        std::string NeverFitsReason(std::size_t capacity, bool answer)
        {
            std::ostringstream reason = Pal::MakeMessageStream();
            // The capacity is shown in whole MiB, rounded down: 300 MiB plus one byte reads as
            // 300.
            reason << (answer ? "Answering this request" : "The request is too large for this server: reading it")
                   << " would take more than the " << capacity / (1024 * 1024)
                   << " MiB of memory that the server gives to requests. "
                   << (answer ? "Transfer or" : "Transfer, remove or") << " list fewer items at a time.";
            return reason.str();
        }
    }

    std::size_t MessageMemoryBudget::DefaultCapacityFor(std::uint64_t usableMemoryBytes)
    {
        // Takes a quarter of usable memory, capped at MaximumDefaultCapacity and at least 1, so
        // the constructor's non-zero check holds; 8 GiB of memory gives 2 GiB unless the cap is
        // lower.
        return static_cast<std::size_t>(
            std::max<std::uint64_t>(1, std::min<std::uint64_t>(MaximumDefaultCapacity, usableMemoryBytes / 4)));
    }

    MessageMemoryBudget::MessageMemoryBudget(std::size_t capacity) : capacity_(capacity)
    {
        Pal::CheckNonZeroSize(capacity_, "capacity");
    }

    std::chrono::steady_clock::time_point MessageMemoryBudget::Now() const
    {
        // When set, clock_ replaces the steady clock in every deadline check of the budget.
        return clock_ ? clock_() : std::chrono::steady_clock::now();
    }

    void MessageMemoryBudget::SetCapacity(std::size_t capacity)
    {
        Pal::CheckNonZeroSize(capacity, "capacity");
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            capacity_ = capacity;
        }
        // Wakes every waiter: a wait whose cost now exceeds the capacity ends with the never-fits
        // reason, and one that now fits can be served.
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
        // Example: with servedRound_ at 5, an account whose next round was 3 is dropped and starts
        // again at 5, while one whose next round is 7 gets 7 and moves on to 8. Each further
        // waiting request of one account therefore sits a round later.
        std::uint64_t& next = nextRound_[account];
        const std::uint64_t round = std::max(servedRound_, next);
        next = round + 1;
        // arrivals_ grows with every place handed out, so two places of one round order by arrival
        // and never compare equal.
        return Place{round, ++arrivals_};
    }

    bool MessageMemoryBudget::FitsLocked(std::size_t more) const
    {
        // The first test keeps capacity_ - charged_ from wrapping after SetCapacity has lowered
        // the capacity below what is charged.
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

    std::optional<std::string> MessageMemoryHolder::RaiseTo(std::size_t cost,
                                                            std::chrono::steady_clock::time_point deadline,
                                                            bool forAnswer)
    {
        std::unique_lock<std::mutex> lock(budget_.mutex_);
        // RaiseTo never lowers: a cost within what is held already succeeds at once.
        if (cost <= held_)
            return std::nullopt;
        // No release could ever make this fit, so it is refused before any wait.
        if (cost > budget_.capacity_)
            return NeverFitsReason(budget_.capacity_, forAnswer);
        const std::string busy = forAnswer ? HandlerBusyReason : BusyReason;
        const std::size_t more = cost - held_;
        // What a grant holds already goes back only once it is served: it grows ahead of new requests.
        const bool grows = held_ > 0;
        std::set<MessageMemoryBudget::Place>& line = budget_.line_;
        // A new request goes straight through only when nobody waits. A growing holder may pass
        // waiters as long as the first of them is not itself growing (round 0).
        const bool nobodyAhead = line.empty() || (grows && line.begin()->first != 0);
        if (nobodyAhead && budget_.FitsLocked(more))
        {
            ChargeLocked(more);
            return std::nullopt;
        }
        // A growing wait is refused at once when the costs that growing holders already wait for,
        // plus this one, would pass the capacity, since their held room comes back only once they
        // are served.
        if (budget_.Now() >= deadline || (grows && budget_.growing_ > budget_.capacity_ - cost))
            return busy;
        const MessageMemoryBudget::Place place =
            grows ? MessageMemoryBudget::Place{0, ++budget_.arrivals_} : budget_.TakePlaceLocked(account_);
        line.insert(place);
        const std::size_t growing = grows ? cost : 0;
        budget_.growing_ += growing;
        std::optional<std::string> refusal = busy;
        for (;;)
        {
            // Only the first place in the line is charged, so smaller requests that would fit
            // cannot keep passing a large one ahead of them.
            if (*line.begin() == place && budget_.FitsLocked(more))
            {
                ChargeLocked(more);
                budget_.servedRound_ = std::max(budget_.servedRound_, place.first);
                refusal.reset();
                break;
            }
            // SetCapacity may have lowered the capacity below this cost during the wait.
            if (cost > budget_.capacity_)
            {
                refusal = NeverFitsReason(budget_.capacity_, forAnswer);
                break;
            }
            if (*cancelled_ || budget_.Now() >= deadline)
                break;
            // The timed wait lets cancellation and the deadline be noticed even with no
            // notification.
            budget_.changed_.wait_for(lock, CancelCheckInterval);
        }
        budget_.growing_ -= growing;
        // The place leaves the line on every outcome, and waiters are woken because the first
        // place may now belong to another.
        line.erase(place);
        budget_.changed_.notify_all();
        return refusal;
    }

    void MessageMemoryHolder::LowerTo(std::size_t cost)
    {
        {
            const std::lock_guard<std::mutex> lock(budget_.mutex_);
            // LowerTo only lowers: a cost at or above what is held leaves everything unchanged.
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

    std::optional<std::string> MessageMemoryHolder::Admit(std::size_t cost, bool whole)
    {
        const std::size_t capacity = budget_.Capacity();
        // A message not read whole is only told whether it could ever fit; nothing is charged.
        if (!whole)
            return cost > capacity ? std::optional<std::string>(NeverFitsReason(capacity, false)) : std::nullopt;
        // The deadline is kept for ChargeHandler's second wait, so a handler waits no longer than
        // MemoryWaitLimit counted from admission.
        deadline_ = budget_.Now() + MemoryWaitLimit;
        std::optional<std::string> refusal;
        // A cost no larger than that of a SmallMessageLimit message is never charged, so small
        // requests never wait here.
        if (cost > MessageMemoryCostOf(SmallMessageLimit))
            refusal = RaiseTo(cost, deadline_, false);
        // request_ records what the request itself holds, the base that handler and answer charges
        // add to; it stays 0 for a small request.
        request_ = held_;
        return refusal;
    }

    bool MessageMemoryHolder::ChargeHandler(std::size_t cost, std::string& reason)
    {
        // A small request with a small handler cost stays off the budget altogether.
        if (request_ == 0 && cost <= SmallMessageLimit)
            return true;
        // The sum saturates at the largest size_t instead of wrapping; such a cost exceeds any
        // capacity and is refused as never fitting.
        const std::size_t raised = request_ + std::min(cost, std::numeric_limits<std::size_t>::max() - request_);
        // A default time point, the clock's epoch, serves as a deadline already passed, so this
        // call grants only what fits at once and returns the busy reason otherwise.
        std::optional<std::string> refusal = RaiseTo(raised, {}, true);
        // A handler in the serializer's turn would hold every other request behind its wait.
        if (refusal && raised <= budget_.Capacity() && !RequestSerializer::ThisThreadHoldsATurn() &&
            budget_.Now() < deadline_)
        {
            // Out of the account's lane: another of its sessions may hold room and wait for the lane.
            const RequestSerializer::OutsideLane outsideLane;
            refusal = RaiseTo(raised, deadline_, true);
        }
        if (refusal)
            reason = std::move(*refusal);
        return !refusal;
    }

    bool MessageMemoryHolder::ReserveAnswer(std::size_t answerBytes, std::string& reason)
    {
        // Evaluated in order: a small answer, or one no larger than the request's own charge,
        // needs no new room; only a larger answer raises the charge through ChargeHandler.
        return answerBytes <= SmallMessageLimit || answerBytes <= request_ || ChargeHandler(answerBytes, reason);
    }

    void MessageMemoryHolder::ChargeAnswer(std::size_t answerBytes)
    {
        // Handler room beyond the request is cut to the answer's size: with request_ at 10 and
        // held_ at 50, a 30-byte answer lowers the charge to 40.
        if (held_ > request_)
            LowerTo(request_ + std::min(answerBytes, held_ - request_));
        // Charged even past the capacity: the answer exists, and others wait until it is written.
        const std::lock_guard<std::mutex> lock(budget_.mutex_);
        // If the answer outgrew what is held, only the difference is charged, with no fit check:
        // held_ at 40 and a 60-byte answer charge 20 more.
        if (answerBytes > SmallMessageLimit && answerBytes > held_)
            ChargeLocked(answerBytes - held_);
    }

    void MessageMemoryHolder::EndRequest()
    {
        // Cleared before lowering, so a later ChargeHandler on this holder counts no request
        // charge.
        request_ = 0;
        LowerTo(0);
    }
}
