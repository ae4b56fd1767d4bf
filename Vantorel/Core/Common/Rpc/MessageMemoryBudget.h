#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace Vantorel::Core::Common::Rpc
{
    class MessageMemoryHolder;
}

namespace Vantorel::Core::Common::Rpc
{
    // How long a whole request waits, in all, for its turn in the server's budget before
    // it is refused as busy: below the minute after which a client that has sent its whole request
    // gives up on the answer.
    constexpr std::chrono::seconds MemoryWaitLimit{45};

    // Grants the memory that the requests of one server may hold at once to whole requests, in turn by
    // account; mutex_ guards every member but clock_, which is set before the budget is shared.
    //
    // A request waits on disk until it is whole; then its measured cost (MessageMemoryCostOf) is granted
    // before it is loaded and parsed, and given back once its answer is written. A handler whose work
    // grows (a listing, a walk) asks the same grant for more.
    //
    // One line, served round robin by account: a request that must wait takes the next round of its
    // account (one account with many requests waits behind one request of each other busy account)
    // and the line is served in round, then arrival, order. Only the head of the line is served: room
    // that frees is kept for it while it does not fit, so no later request overtakes it. A request
    // that could never fit is refused at once; one that waits past its deadline is refused as busy.
    //
    // Why no circle of waiters can close: a waiter holds nothing but what its own grant held before it
    // asked for more, and only the head can be served, so the head waits only for holders that do not
    // wait (they end and give back) or for waiters behind it. The one case where the head could never
    // fit (what the waiters behind it hold keeps it out) is known at once: the last waiter in line that
    // holds memory is then refused as busy, and the line moves.
    class MessageMemoryBudget
    {
    public:
        using Clock = std::function<std::chrono::steady_clock::time_point()>;

        static constexpr std::size_t MaximumDefaultCapacity = std::size_t{1024} * 1024 * 1024;

        // The smaller of 1 GiB and a quarter of the memory the server may use.
        static std::size_t DefaultCapacityFor(std::uint64_t usableMemoryBytes);

        explicit MessageMemoryBudget(std::size_t capacity = MaximumDefaultCapacity);
        MessageMemoryBudget(const MessageMemoryBudget&) = delete;
        MessageMemoryBudget& operator=(const MessageMemoryBudget&) = delete;

        // The time that deadlines are measured with; the steady clock by default. Set before the budget
        // is shared.
        void SetClock(Clock clock) { clock_ = std::move(clock); }
        std::chrono::steady_clock::time_point Now() const;

        // For a server that opens with another configuration; what is charged stays charged.
        void SetCapacity(std::size_t capacity);
        std::size_t Capacity() const;
        std::size_t Charged() const;
        // The most that was ever charged at once.
        std::size_t PeakCharged() const;
        // Requests waiting in line now.
        std::size_t Waiting() const;

    private:
        friend class MessageMemoryHolder;

        // A place in line: the account's round, then the order of arrival.
        using Place = std::pair<std::uint64_t, std::uint64_t>;

        struct Waiter
        {
            std::size_t more = 0;
            // What its grant held when it began to wait.
            std::size_t holds = 0;
            bool refused = false;
        };

        // Takes a place in line for the account. Needs mutex_.
        Place TakePlaceLocked(const std::string& account);
        // Refuses the last waiter that holds memory when the head could never fit otherwise.
        // Needs mutex_.
        void BreakCircleLocked();
        // Whether more fits in what is not charged. Needs mutex_.
        bool FitsLocked(std::size_t more) const;

        mutable std::mutex mutex_;
        std::condition_variable changed_;
        std::size_t capacity_;
        std::size_t charged_ = 0;
        std::size_t peak_ = 0;
        std::map<Place, Waiter> line_;
        // What the waiters' grants hold, all together.
        std::size_t heldByWaiters_ = 0;
        // The next round of each account that has waited, and the round served last.
        std::map<std::string, std::uint64_t> nextRound_;
        std::uint64_t servedRound_ = 0;
        std::uint64_t arrivals_ = 0;
        Clock clock_;
    };

    // Holds one session's grant in a budget for the request it reads, handles and answers; no lock of its
    // own: one thread at a time uses it, and what it changes in the budget is guarded by the budget's.
    // One account whatever the letter case of its user name; the budget outlives it, and its charge goes
    // back when it is destroyed.
    class MessageMemoryHolder
    {
    public:
        // A wait in line gives up at once once cancelled is set (from any thread).
        MessageMemoryHolder(MessageMemoryBudget& budget, const std::string& account,
                            const std::atomic<bool>* cancelled = nullptr);
        ~MessageMemoryHolder();
        MessageMemoryHolder(const MessageMemoryHolder&) = delete;
        MessageMemoryHolder& operator=(const MessageMemoryHolder&) = delete;

        std::size_t Held() const { return held_; }
        // The most it has held at once.
        std::size_t Peak() const { return peak_; }

        // A request was read whole: it is granted cost now, in line if it must wait (when charge is
        // false, for a message within what every session may hold on its own, it is not), and its
        // handler may wait for more until MemoryWaitLimit from now. The reason when it is refused.
        std::optional<std::string> GrantRequest(std::size_t cost, bool charge);
        // Why a request whose bytes so far cost that much could never be granted; nothing when it could.
        std::optional<std::string> WhyNeverFits(std::size_t cost) const;
        // A reader's admission (ControlChannelReader::Admission): a whole message is granted, charged
        // when it waited in the spool or costs more than a small message may; one still arriving is
        // refused only when it could never fit.
        std::optional<std::string> Admit(std::size_t cost, bool whole, bool spooled);
        // While the request is handled: raises the grant to what the request held plus cost, for what
        // its handler builds (a listing, a walk, an answer it commits to); called again as that grows.
        // Up to SmallMessageLimit, for a request that held nothing, nothing is charged. Outside the
        // serializer's turn the handler waits in line, out of the account's lane, until its deadline;
        // in the turn, which every other request waits for, it is served only at once. False, with
        // the reason, when refused.
        bool ChargeHandler(std::size_t cost, std::string& reason);
        // Before the handler commits what its answer reports (an upload's prepared transfer): the answer
        // is covered by the request's grant when it is no larger than that grant or SmallMessageLimit,
        // and charged as ChargeHandler charges otherwise. False, with the reason, when refused.
        bool ReserveAnswer(std::size_t answerBytes, std::string& reason);
        // Once the handler has returned, for the answer until it is written: of what the handler added,
        // only answerBytes stay charged; an answer larger than SmallMessageLimit and than the grant is
        // recorded as it is, never refused, since its handler has committed to it.
        void ChargeAnswer(std::size_t answerBytes);
        // What the handler of the request added (ChargeHandler).
        std::size_t HandlerHeld() const;
        // The request is answered: everything goes back.
        void EndRequest();

    private:
        enum class Outcome
        {
            Charged,
            // More than the whole budget: it could never be charged.
            NeverFits,
            // Not served before the deadline, cancelled, or refused to open a circle of waiters.
            NoRoom,
        };

        // Raises the grant to cost (nothing when it holds that much already): at once when nobody waits
        // and it fits, else in line until the deadline; cancelled is looked at every 50 ms.
        Outcome RaiseTo(std::size_t cost, std::chrono::steady_clock::time_point deadline);
        // Raises it only when that needs no wait and overtakes nobody in line.
        bool TryRaiseTo(std::size_t cost);
        // Gives back what it holds beyond cost.
        void LowerTo(std::size_t cost);
        // Takes more from the budget. Needs the budget's mutex_.
        void ChargeLocked(std::size_t more);

        MessageMemoryBudget& budget_;
        const std::string account_;
        const std::atomic<bool>* cancelled_;
        std::size_t held_ = 0;
        std::size_t peak_ = 0;
        // What the request held before its handler charged more, once it has.
        std::optional<std::size_t> beforeHandler_;
        // Until when the request's handler may wait for room.
        std::chrono::steady_clock::time_point handlerDeadline_{};
    };
}
