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
#include <set>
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

    // Grants the memory that the requests of one server may hold at once, in one line; mutex_ guards
    // every member but clock_, which is set before the budget is shared.
    //
    // A whole request's measured cost (MessageMemoryCostOf) is granted before it is loaded and given
    // back once its answer is written; a handler whose work grows (a listing, a walk) asks its grant
    // for more. Only the head of the line is served, and room that frees is kept for it, so nothing
    // behind it overtakes it. A grant that grows goes ahead of every new request (at once when it fits
    // and no earlier one waits to grow), in arrival order; new requests wait round robin by account
    // (one account with many requests waits behind one request of each other busy account), then in
    // arrival order. A request that could never fit is refused at once; one that waits past its
    // deadline is refused as busy.
    //
    // Why no circle of waiters can close: a new request holds nothing while it waits, and a grant may
    // wait to grow only while all that the growing waiters hold and want fits the budget together (it
    // is refused as busy at once otherwise). As they wait ahead of every new request, once the holders
    // that do not wait have given back (their handlers end; none waits in the serializer's turn),
    // each of them is served in turn.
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
        // Grants waiting in line now.
        std::size_t Waiting() const;

    private:
        friend class MessageMemoryHolder;

        // A place in line: the account's round (0 for a grant that grows), then the order of arrival.
        using Place = std::pair<std::uint64_t, std::uint64_t>;

        // Takes the next place in line of a new request of the account. Needs mutex_.
        Place TakePlaceLocked(const std::string& account);
        // Whether more fits in what is not charged. Needs mutex_.
        bool FitsLocked(std::size_t more) const;

        mutable std::mutex mutex_;
        std::condition_variable changed_;
        std::size_t capacity_;
        std::size_t charged_ = 0;
        std::size_t peak_ = 0;
        std::set<Place> line_;
        // What the grants waiting to grow hold and want, all together.
        std::size_t growing_ = 0;
        // The next round of each account that has waited, and the round served last.
        std::map<std::string, std::uint64_t> nextRound_;
        std::uint64_t servedRound_ = 1;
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

        // A reader's admission (ControlChannelReader::Admission). A whole request is granted its cost,
        // in line if it must wait, unless it costs no more than a message of SmallMessageLimit bytes,
        // which every session may hold on its own; its handler may then wait for more until
        // MemoryWaitLimit from now. One still arriving is refused only when it could never fit. The
        // reason when it is refused.
        std::optional<std::string> Admit(std::size_t cost, bool whole);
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
        std::size_t HandlerHeld() const { return held_ - request_; }
        // The request is answered: everything goes back.
        void EndRequest();

    private:
        // Raises the grant to cost (nothing when it holds that much already): at once when nobody it
        // must not overtake waits and it fits, else in line until the deadline (none when it has
        // passed); cancelled is looked at every 50 ms. The reason, for the request or (forAnswer) for
        // what its handler builds, when it is refused: it could never fit, or it was not served before
        // the deadline, was cancelled, or would have closed a circle of waiters.
        std::optional<std::string> RaiseTo(std::size_t cost, std::chrono::steady_clock::time_point deadline,
                                           bool forAnswer);
        // Gives back what it holds beyond cost.
        void LowerTo(std::size_t cost);
        // Takes more from the budget. Needs the budget's mutex_.
        void ChargeLocked(std::size_t more);

        MessageMemoryBudget& budget_;
        const std::string account_;
        const std::atomic<bool>* cancelled_;
        std::size_t held_ = 0;
        std::size_t peak_ = 0;
        // What the request's admission granted; the handler's charges come on top.
        std::size_t request_ = 0;
        // Until when the request's handler may wait for room.
        std::chrono::steady_clock::time_point deadline_{};
    };
}
