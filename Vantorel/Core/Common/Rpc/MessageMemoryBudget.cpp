#include "Vantorel/Core/Common/Rpc/MessageMemoryBudget.h"

#include "Pal/ArgumentChecks.h"
#include "Pal/Text/Text.h"
#include "Vantorel/Core/Common/Rpc/MessageBudget.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <tuple>
#include <utility>
#include <vector>

namespace Vantorel::Core::Common::Rpc
{
    namespace
    {
        constexpr std::chrono::milliseconds CancelCheckInterval{50};

        const char* const KeptListTooLarge =
            "The transfer's file list is too large for the server's memory. Send fewer files at a time.";
        const char* const KeptListsFull =
            "The server keeps as many prepared transfers' file lists as its memory allows. Try again later.";
        const char* const AccountKeptListsFull =
            "This account keeps as many prepared transfers' file lists as the server's memory allows it. Finish "
            "or cancel one of its transfers, or try again later.";
        const char* const KeptListBusy =
            "The server is busy with other large requests and could not keep this transfer's file list. "
            "Try again later.";

        std::chrono::steady_clock::time_point Later(std::chrono::steady_clock::time_point time,
                                                    std::chrono::steady_clock::duration by)
        {
            const auto most = std::chrono::steady_clock::time_point::max();
            return by >= most - time ? most : time + by;
        }
    }

    std::size_t MessageMemoryBudget::DefaultCapacityFor(std::uint64_t usableMemoryBytes)
    {
        return static_cast<std::size_t>(
            std::max<std::uint64_t>(1, std::min<std::uint64_t>(MaximumDefaultCapacity, usableMemoryBytes / 4)));
    }

    std::size_t MessageMemoryBudget::CostOf(std::size_t messageBytes)
    {
        if (messageBytes > std::numeric_limits<std::size_t>::max() / MessageMemoryPerByte)
            return std::numeric_limits<std::size_t>::max();
        return messageBytes * MessageMemoryPerByte;
    }

    std::size_t MessageMemoryBudget::EscapesIn(const std::string& text)
    {
        const auto isHex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
        std::size_t escapes = 0;
        for (std::size_t at = 0; at + 2 < text.size(); ++at)
        {
            if (text[at] == '%' && isHex(text[at + 1]) && isHex(text[at + 2]))
            {
                ++escapes;
                at += 2;
            }
        }
        return escapes;
    }

    std::size_t MessageMemoryBudget::CostOf(std::size_t messageBytes, const XmlShape& shape, std::size_t escapes)
    {
        const std::size_t others = shape.nodes - std::min(shape.nodes, shape.elements);
        const std::size_t limit = std::numeric_limits<std::size_t>::max();
        // Every figure is bounded by the message's size or the node limit; saturate all the same.
        if (shape.elements > limit / 4 / MessageMemoryPerElement || others > limit / 4 / MessageMemoryPerOtherNode)
            return limit;
        const std::size_t nodes = shape.elements * MessageMemoryPerElement + others * MessageMemoryPerOtherNode;
        const std::size_t escapedBytes = std::min(messageBytes, 3 * escapes);
        const std::size_t bytes = CostOf(messageBytes - escapedBytes) + escapedBytes * MessageMemoryPerEscapedByte;
        return bytes > limit - nodes ? limit : bytes + nodes;
    }

    MessageMemoryBudget::MessageMemoryBudget(std::size_t capacity) : capacity_(capacity)
    {
        Pal::CheckNonZeroSize(capacity_, "capacity");
    }

    std::chrono::steady_clock::time_point MessageMemoryBudget::Now() const
    {
        return NowLocked();
    }

    std::chrono::steady_clock::time_point MessageMemoryBudget::NowLocked() const
    {
        return clock_ ? clock_() : std::chrono::steady_clock::now();
    }

    void MessageMemoryBudget::SetCapacity(std::size_t capacity)
    {
        Pal::CheckNonZeroSize(capacity, "capacity");
        {
            std::lock_guard<std::mutex> lock(mutex_);
            capacity_ = capacity;
        }
        released_.notify_all();
    }

    std::size_t MessageMemoryBudget::Capacity() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return capacity_;
    }

    std::size_t MessageMemoryBudget::Charged() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return charged_;
    }

    std::size_t MessageMemoryBudget::ChargedTo(const std::string& account) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = accounts_.find(Pal::AccountKey(account));
        return found == accounts_.end() ? 0 : found->second.charged;
    }

    std::size_t MessageMemoryBudget::PeakCharged() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return peak_;
    }

    std::size_t MessageMemoryBudget::Waiting() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return waiting_;
    }

    void MessageMemoryBudget::ForgetIdleLocked(const std::string& account)
    {
        const auto found = accounts_.find(account);
        if (found != accounts_.end() && found->second.charged == 0 && found->second.waiting == 0 &&
            found->second.turns == 0)
            accounts_.erase(found);
    }

    std::size_t MessageMemoryBudget::ShareLocked() const
    {
        return capacity_ / std::max<std::size_t>(1, accounts_.size());
    }

    bool MessageMemoryBudget::IsFirstWaiter(std::uint64_t turn) const
    {
        return turn != 0 && (waiters_.empty() || turn <= waiters_.begin()->first);
    }

    bool MessageMemoryBudget::FirstWaiterFitsLocked() const
    {
        return !waiters_.empty() && charged_ <= capacity_ &&
               std::min(waiters_.begin()->second.more, capacity_) <= capacity_ - charged_;
    }

    bool MessageMemoryBudget::GivesWay(const std::string& account, std::uint64_t turn) const
    {
        // Without a waiter there is no circle: what keeps it out is kept memory, which giving way
        // would not free, so it waits for its deadline like any other.
        if (waiters_.empty() || waitingHolders_ + 1 < holders_)
            return false;
        // The first waiter is served in its turn: the others of the circle give way to it. One that fits
        // goes on, so the circle is not closed.
        if (IsFirstWaiter(turn) || FirstWaiterFitsLocked())
            return false;
        const std::size_t share = ShareLocked();
        // The order in which the holders of the circle give way, greatest first: an account's later
        // messages before any account's first (the rank of their turns), then, of one rank, those of
        // accounts beyond their share, then the one served last. A holder that has not waited yet
        // counts with the turn it would take now.
        const auto orderOf = [this, share](const std::string& holderAccount, std::uint64_t holderTurn) {
            const auto found = accounts_.find(holderAccount);
            if (holderTurn == 0)
            {
                const std::uint64_t turns = found == accounts_.end() ? 0 : found->second.turns;
                holderTurn = (std::min<std::uint64_t>(turns, LastRank) << SequenceBits) | (nextTurn_ & SequenceMask);
            }
            const bool beyondShare = found != accounts_.end() && found->second.charged > share;
            return std::make_tuple(holderTurn >> SequenceBits, beyondShare, holderTurn & SequenceMask);
        };
        const auto own = orderOf(account, turn);
        // Every other holder waits: all but the first waiter are of the circle.
        for (auto waiter = std::next(waiters_.begin()); waiter != waiters_.end(); ++waiter)
        {
            if (waiter->second.holding && waiter->first != turn && orderOf(waiter->second.account, waiter->first) > own)
                return false;
        }
        return true;
    }

    bool MessageMemoryBudget::Allows(const std::string& account, std::uint64_t turn, bool holding,
                                     std::size_t more) const
    {
        if (charged_ > capacity_ || more > capacity_ - charged_)
            return false;
        // The first waiter fits the budget alone; it is not held to its share.
        if (IsFirstWaiter(turn))
            return true;
        const auto found = accounts_.find(account);
        const Account none;
        const Account& own = found == accounts_.end() ? none : found->second;
        const bool otherAccountWaits = waiting_ > own.waiting;
        if (otherAccountWaits && own.charged + more > ShareLocked())
            return false;
        // Room is kept for those who came first: a message that holds nothing yet starts only when
        // every waiter before it still fits after it. One that holds a charge ends and gives it back,
        // but does not take the room that the first waiter fits in now: that is the first's to take.
        if (holding)
        {
            const std::size_t free = capacity_ - charged_;
            return !FirstWaiterFitsLocked() || std::min(waiters_.begin()->second.more, capacity_) <= free - more;
        }
        std::size_t earlier = 0;
        for (auto waiter = waiters_.begin(); waiter != waiters_.end() && (turn == 0 || waiter->first < turn); ++waiter)
            earlier += std::min(waiter->second.more, capacity_);
        return earlier <= capacity_ - charged_ - more;
    }

    MessageMemoryHolder::MessageMemoryHolder(MessageMemoryBudget& budget, const std::string& account)
        : budget_(budget), account_(Pal::AccountKey(account))
    {
    }

    MessageMemoryHolder::~MessageMemoryHolder()
    {
        Release();
        std::lock_guard<std::mutex> lock(budget_.mutex_);
        budget_.paces_.erase(this);
    }

    MessageMemoryHolder::Outcome MessageMemoryHolder::RaiseTo(std::size_t cost,
                                                              std::chrono::steady_clock::time_point deadline,
                                                              const std::atomic<bool>& cancelled)
    {
        if (cost <= held_)
            return Outcome::Charged;
        const std::size_t more = cost - held_;
        const bool holding = held_ > 0;
        std::unique_lock<std::mutex> lock(budget_.mutex_);
        if (cost > budget_.capacity_)
            return Outcome::NeverFits;
        bool waited = false;
        if (!budget_.Allows(account_, turn_, holding, more))
        {
            if (holding && budget_.GivesWay(account_, turn_))
                return Outcome::GaveWay;
            // A reader that would not wait does not count as one that waits.
            if (budget_.NowLocked() >= deadline || cancelled)
            {
                LeaveTurnLocked();
                return Outcome::NoRoom;
            }
            MessageMemoryBudget::Account& account = budget_.accounts_[account_];
            if (turn_ == 0)
                TakeTurnLocked(account);
            // A message that waits here is not read meanwhile: it gives way only as one of a circle.
            budget_.paces_.erase(this);
            budget_.waiters_[turn_] = MessageMemoryBudget::Waiter{account_, more, deadline, holding};
            ++account.waiting;
            ++budget_.waiting_;
            if (holding)
                ++budget_.waitingHolders_;
            bool gaveWay = false;
            while (!budget_.Allows(account_, turn_, holding, more) && !cancelled && budget_.NowLocked() < deadline)
            {
                // The deadline is on the budget's clock: looked at again with cancelled.
                budget_.released_.wait_for(lock, std::min<std::chrono::steady_clock::duration>(
                                                     CancelCheckInterval, deadline - budget_.NowLocked()));
                // Another holder may have begun to wait meanwhile: one of a circle gives way.
                if (holding && budget_.waitingHolders_ == budget_.holders_ &&
                    !budget_.Allows(account_, turn_, holding, more) && budget_.GivesWay(account_, turn_))
                {
                    gaveWay = true;
                    break;
                }
            }
            budget_.waiters_.erase(turn_);
            --account.waiting;
            --budget_.waiting_;
            if (holding)
                --budget_.waitingHolders_;
            if (!budget_.Allows(account_, turn_, holding, more))
            {
                if (!gaveWay)
                {
                    LeaveTurnLocked();
                    budget_.ForgetIdleLocked(account_);
                }
                lock.unlock();
                // The shares of the others grow now that this one no longer waits, and the room kept
                // for it is free.
                budget_.released_.notify_all();
                return gaveWay ? Outcome::GaveWay : Outcome::NoRoom;
            }
            waited = true;
        }
        ChargeLocked(cost);
        if (waited)
        {
            lock.unlock();
            // Another waiter may be the first now.
            budget_.released_.notify_all();
        }
        return Outcome::Charged;
    }

    bool MessageMemoryHolder::TryRaiseTo(std::size_t cost)
    {
        if (cost <= held_)
            return true;
        std::lock_guard<std::mutex> lock(budget_.mutex_);
        if (cost > budget_.capacity_ || !budget_.Allows(account_, turn_, held_ > 0, cost - held_))
            return false;
        ChargeLocked(cost);
        return true;
    }

    void MessageMemoryHolder::ChargeLocked(std::size_t cost)
    {
        const std::size_t more = cost - held_;
        MessageMemoryBudget::Account& account = budget_.accounts_[account_];
        account.charged += more;
        budget_.charged_ += more;
        budget_.peak_ = std::max(budget_.peak_, budget_.charged_);
        if (held_ == 0)
            ++budget_.holders_;
        held_ = cost;
        peak_ = std::max(peak_, cost);
    }

    void MessageMemoryHolder::LowerTo(std::size_t cost)
    {
        Lower(cost, false);
    }

    void MessageMemoryHolder::LowerKeepingTurn(std::size_t cost)
    {
        Lower(cost, true);
    }

    void MessageMemoryHolder::Lower(std::size_t cost, bool keepTurn)
    {
        if (cost >= held_ && !(cost == 0 && turn_ != 0 && !keepTurn))
            return;
        {
            std::lock_guard<std::mutex> lock(budget_.mutex_);
            if (cost < held_)
            {
                const std::size_t less = held_ - cost;
                budget_.charged_ -= std::min(less, budget_.charged_);
                const auto found = budget_.accounts_.find(account_);
                if (found != budget_.accounts_.end())
                {
                    found->second.charged -= std::min(less, found->second.charged);
                }
                if (cost == 0)
                {
                    budget_.holders_ -= budget_.holders_ > 0 ? 1 : 0;
                    budget_.paces_.erase(this);
                }
                held_ = cost;
            }
            // The message's turn ends with its charge.
            if (cost == 0 && !keepTurn)
                LeaveTurnLocked();
            budget_.ForgetIdleLocked(account_);
        }
        budget_.released_.notify_all();
    }

    void MessageMemoryHolder::TakeTurnLocked(MessageMemoryBudget::Account& account)
    {
        const std::uint64_t rank = std::min<std::uint64_t>(account.turns, MessageMemoryBudget::LastRank);
        std::uint64_t sequence = budget_.nextTurn_++ & MessageMemoryBudget::SequenceMask;
        if (sequence == 0)
            sequence = budget_.nextTurn_++ & MessageMemoryBudget::SequenceMask;
        turn_ = (rank << MessageMemoryBudget::SequenceBits) | sequence;
        ++account.turns;
    }

    void MessageMemoryHolder::LeaveTurnLocked()
    {
        if (turn_ == 0)
            return;
        turn_ = 0;
        const auto found = budget_.accounts_.find(account_);
        if (found != budget_.accounts_.end() && found->second.turns > 0)
            --found->second.turns;
    }

    bool MessageMemoryHolder::GivesWayToOthers(std::chrono::steady_clock::duration endsWithin, bool keepsPace) const
    {
        std::lock_guard<std::mutex> lock(budget_.mutex_);
        if (held_ == 0)
            return false;
        const auto now = budget_.NowLocked();
        budget_.paces_[this] = MessageMemoryBudget::Pace{endsWithin, Later(now, endsWithin), keepsPace};
        if (budget_.waiting_ == 0)
            return false;
        return GivesWayBeyondShareLocked(now, endsWithin, keepsPace) || GivesWayToTheFirstLocked(now);
    }

    bool MessageMemoryHolder::GivesWayBeyondShareLocked(std::chrono::steady_clock::time_point now,
                                                        std::chrono::steady_clock::duration endsWithin,
                                                        bool keepsPace) const
    {
        const std::size_t share = budget_.ShareLocked();
        const auto own = budget_.accounts_.find(account_);
        if (own == budget_.accounts_.end() || own->second.charged <= share)
            return false;
        bool first = true;
        for (const auto& entry : budget_.waiters_)
        {
            const MessageMemoryBudget::Waiter& waiter = entry.second;
            const bool served = first || [&] {
                const auto account = budget_.accounts_.find(waiter.account);
                const std::size_t charged = account == budget_.accounts_.end() ? 0 : account->second.charged;
                return charged + waiter.more <= share;
            }();
            first = false;
            // Its message did not end before that waiter's deadline came near, and at its pace it
            // will not end before that deadline either.
            const auto left = waiter.deadline - now;
            const bool nearsItsEnd = left <= MessageMemoryBudget::GiveWayBeforeDeadline;
            // A message ahead of the waiter in line keeps its place while it arrives as fast as a slow
            // link brings it.
            const bool behind = turn_ != 0 && entry.first > turn_ && keepsPace;
            if (waiter.account != account_ && served && !behind && nearsItsEnd && endsWithin >= left)
                return true;
        }
        return false;
    }

    bool MessageMemoryHolder::GivesWayToTheFirstLocked(std::chrono::steady_clock::time_point now) const
    {
        if (budget_.waiters_.empty())
            return false;
        const std::uint64_t firstTurn = budget_.waiters_.begin()->first;
        const MessageMemoryBudget::Waiter& first = budget_.waiters_.begin()->second;
        const std::size_t free = budget_.charged_ < budget_.capacity_ ? budget_.capacity_ - budget_.charged_ : 0;
        if (first.account == account_ || first.more <= free ||
            first.deadline - now > MessageMemoryBudget::GiveWayBeforeDeadline)
            return false;
        // The messages of other accounts that, at the pace they last told, will not have ended by the
        // waiter's deadline; one ahead of it in line that keeps a slow link's pace keeps its place.
        std::vector<std::pair<const MessageMemoryHolder*, std::chrono::steady_clock::duration>> late;
        for (const auto& [holder, pace] : budget_.paces_)
        {
            const bool aheadAtPace = holder->turn_ != 0 && holder->turn_ < firstTurn && pace.keepsPace;
            if (holder->held_ > 0 && holder->account_ != first.account && pace.endsBy >= first.deadline && !aheadAtPace)
                late.emplace_back(holder, pace.endsWithin);
        }
        // The slowest first, then the largest: only as many as free what the waiter needs.
        std::sort(late.begin(), late.end(), [](const auto& one, const auto& other) {
            if (one.second != other.second)
                return one.second > other.second;
            if (one.first->held_ != other.first->held_)
                return one.first->held_ > other.first->held_;
            if (one.first->account_ != other.first->account_)
                return one.first->account_ < other.first->account_;
            return std::less<const MessageMemoryHolder*>()(one.first, other.first);
        });
        const std::size_t needed = first.more - free;
        std::size_t freed = 0;
        for (const auto& entry : late)
        {
            if (freed >= needed)
                break;
            if (entry.first == this)
                return true;
            freed += entry.first->held_;
        }
        return false;
    }

    void MessageMemoryHolder::Arrived()
    {
        std::lock_guard<std::mutex> lock(budget_.mutex_);
        budget_.paces_.erase(this);
    }

    bool MessageMemoryHolder::OthersWait() const
    {
        std::lock_guard<std::mutex> lock(budget_.mutex_);
        return budget_.waiting_ > 0;
    }

    std::optional<KeptMemory> MessageMemoryHolder::Keep(std::size_t cost, std::string& reason, std::size_t withoutRoom,
                                                        std::size_t replaces)
    {
        KeptMemory kept;
        {
            std::lock_guard<std::mutex> lock(budget_.mutex_);
            const std::size_t keptLimit = budget_.capacity_ / MessageMemoryBudget::KeptPartDivisor;
            const std::size_t accountKeptLimit = keptLimit / MessageMemoryBudget::KeptPartDivisor;
            if (cost > accountKeptLimit)
            {
                reason = KeptListTooLarge;
                return std::nullopt;
            }
            const auto found = budget_.accounts_.find(account_);
            // What the list replaces goes once it is in place: the parts are judged without it.
            const std::size_t keptAlready = found == budget_.accounts_.end() ? 0 : found->second.kept;
            replaces = std::min(replaces, keptAlready);
            const std::size_t keptByAccount = keptAlready - replaces;
            if (keptByAccount > accountKeptLimit - cost)
            {
                reason = AccountKeptListsFull;
                return std::nullopt;
            }
            // Room held for another account refused before is not this one's to take.
            const auto now = budget_.NowLocked();
            std::optional<MessageMemoryBudget::KeptRoomHeld>& held = budget_.keptRoomHeld_;
            if (held && held->until <= now)
                held.reset();
            std::size_t heldForOthers = held && held->account != account_ ? held->bytes : 0;
            if (heldForOthers > 0)
            {
                // The hold makes the accounts that keep more than their part of what is left beside it
                // give way, never one within it: else an account that keeps nothing, which nobody can
                // take the hold from, would keep every other list out, however small.
                std::size_t others = keptByAccount == 0 ? 1 : 0;
                for (const auto& [key, entry] : budget_.accounts_)
                    others += key != held->account && entry.kept > 0 ? 1 : 0;
                const std::size_t othersPart = (keptLimit - std::min(keptLimit, heldForOthers)) / others;
                if (keptByAccount + cost <= othersPart)
                    heldForOthers = 0;
            }
            if (budget_.kept_ - std::min(replaces, budget_.kept_) + heldForOthers + cost > keptLimit)
            {
                // The room goes to the refused account that keeps least: one that keeps lists in many
                // sessions is refused again and again, and would otherwise hold the room for good.
                if (!held || held->account == account_ || keptByAccount < budget_.KeptByLocked(held->account))
                    held = MessageMemoryBudget::KeptRoomHeld{account_, cost, now + MessageMemoryBudget::KeptRoomHeldFor};
                reason = KeptListsFull;
                return std::nullopt;
            }
            // What the message holds covers what its handler made of it: that part stays charged to
            // the account, now as kept memory; only the rest is charged anew.
            const std::size_t fromMessage = std::min(cost, held_);
            const std::size_t fresh = cost - fromMessage;
            if (fresh > withoutRoom && !budget_.Allows(account_, 0, false, fresh))
            {
                reason = KeptListBusy;
                return std::nullopt;
            }
            held_ -= fromMessage;
            if (fromMessage > 0 && held_ == 0)
            {
                budget_.holders_ -= budget_.holders_ > 0 ? 1 : 0;
                LeaveTurnLocked();
            }
            MessageMemoryBudget::Account& account = budget_.accounts_[account_];
            account.charged += fresh;
            account.kept += cost;
            budget_.charged_ += fresh;
            budget_.kept_ += cost;
            budget_.peak_ = std::max(budget_.peak_, budget_.charged_);
            if (held && held->account == account_)
                held.reset();
            kept.budget_ = &budget_;
            kept.account_ = account_;
            kept.held_ = cost;
        }
        return kept;
    }

    KeptMemory::~KeptMemory()
    {
        Release();
    }

    KeptMemory::KeptMemory(KeptMemory&& other) noexcept
        : budget_(other.budget_), account_(std::move(other.account_)), held_(std::exchange(other.held_, 0))
    {
    }

    KeptMemory& KeptMemory::operator=(KeptMemory&& other) noexcept
    {
        if (this != &other)
        {
            Release();
            budget_ = other.budget_;
            account_ = std::move(other.account_);
            held_ = std::exchange(other.held_, 0);
        }
        return *this;
    }

    void KeptMemory::Release()
    {
        if (held_ == 0 || budget_ == nullptr)
            return;
        {
            std::lock_guard<std::mutex> lock(budget_->mutex_);
            budget_->UnchargeKeptLocked(account_, held_);
            held_ = 0;
        }
        budget_->released_.notify_all();
    }

    std::size_t MessageMemoryBudget::Kept() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return kept_;
    }

    std::size_t MessageMemoryBudget::KeptFor(const std::string& account) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return KeptByLocked(Pal::AccountKey(account));
    }

    std::size_t MessageMemoryBudget::KeptByLocked(const std::string& accountKey) const
    {
        const auto found = accounts_.find(accountKey);
        return found == accounts_.end() ? 0 : found->second.kept;
    }

    void MessageMemoryBudget::UnchargeKeptLocked(const std::string& account, std::size_t less)
    {
        charged_ -= std::min(less, charged_);
        kept_ -= std::min(less, kept_);
        const auto found = accounts_.find(account);
        if (found == accounts_.end())
            return;
        found->second.charged -= std::min(less, found->second.charged);
        found->second.kept -= std::min(less, found->second.kept);
        ForgetIdleLocked(account);
    }
}
