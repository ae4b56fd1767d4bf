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
    struct XmlShape;
    class MessageMemoryHolder;
}

namespace Vantorel::Core::Common::Rpc
{
    // What a received message costs the server's memory from its first byte until its answer is
    // written: the reader's buffer (with the copy made while it grows), the parsed document, the
    // decoded values, the wide strings of its paths (four bytes a character), what the handler makes
    // of each entry and the answer. It grows with the bytes and with the nodes (MeasureXml): an
    // element and what a handler makes of it as a list entry cost most, an attribute or a text run
    // less. While a message arrives it is charged by its bytes alone; once it is whole, and before
    // the parser sees it, by its bytes and nodes. Measured on every shape, dense markup and every
    // list-carrying request with short and long paths, the charge is at least what the server held
    // (from 1.4 times for "<a/>x" repeated to about twice for a list of short paths):
    // bench/README.md, "Memory under the largest messages". Six bytes a byte also cover the buffer
    // of a message that arrives (up to three times its bytes while it grows).
    constexpr std::size_t MessageMemoryPerByte = 6;
    // A "%XX" escape (a URL-encoded name's byte) decodes to one byte, four at most as part of a wide
    // character: its three bytes are held twice as they came and a fifth of that decoded, so once the
    // message is whole each of them is charged this instead of MessageMemoryPerByte.
    constexpr std::size_t MessageMemoryPerEscapedByte = 4;
    constexpr std::size_t MessageMemoryPerElement = 1152;
    constexpr std::size_t MessageMemoryPerOtherNode = 64;

    // The memory that the received messages of one server may cost at once, whatever the number of
    // sessions and accounts: every reader charges it with what its message will cost
    // (MessageMemoryPerByte for every byte that has arrived) once the message grows past what any
    // session may hold on its own (SmallMessageLimit), then, once it is whole, with what its bytes and
    // nodes cost (CostOf(bytes, shape)) when that is more than such a message costs, and gives the
    // charge back once its request is answered. Small messages of plain shape (logins above all)
    // never wait here.
    //
    // Fair between accounts: while a reader of another account waits, an account may grow its charge
    // only up to its share (the capacity divided among the accounts that hold or wait). A reader that
    // finds no room waits, up to a deadline, for others to give some back; when every reader holding
    // a charge would wait and the first waiter does not fit, none could go on, so one of that circle
    // is refused at once, one at a time in the reverse of the order they are served in: messages of
    // an account's later turns before any account's first, so that an account with one message in
    // line is not refused for the many of others; of one rank, those of accounts beyond their share
    // first, then the one served last, a message that has not waited yet counting with the turn it
    // would take. Readers are told whether others wait (MessageMemoryHolder::OthersWait), so that a
    // message that trickles in gives its memory up to them.
    //
    // Served in turn, so that any message that fits the budget alone is read however many accounts
    // are busy: a message takes its turn when it first has to wait and keeps it, through every later
    // wait, until its charge is given back. Turns go round the accounts: a turn comes after every turn
    // taken while fewer of its account's messages held one, then after those taken before it, so
    // that an account with one message in line waits behind one message of each busy account, not
    // behind all of theirs. The waiter of the earliest turn (the first) is served first, whatever its
    // share; while others wait, a message that holds nothing yet is charged only when every waiter
    // before it still fits in what is left (room is kept for them). Messages that hold a charge
    // already may still grow within their share: they end and give it back; but room that the first
    // waiter fits in is the first's, and they take only what is left beyond it. While another account
    // waits, an account holds at most its share: a message of an account above it gives its charge up
    // at its next read (MessageMemoryHolder::GivesWayToOthers) unless, at its pace, the most it may
    // still bring arrives before the waiter's deadline. Within its share or not, a message gives way
    // too when the first waiter does not fit in what is free and the message, at its pace, would not
    // end before that waiter's deadline: only as many of them as the waiter needs, the slowest (then
    // the largest) first, so that a few accounts that trickle within their shares cannot keep a
    // request that fits the budget alone from ever being read. Where a message ends is not known
    // before its end tag arrives, so that is judged when it is too late: once the waiter is within
    // GiveWayBeforeDeadline of its deadline. Every message being read tells its pace at each read
    // (GivesWayToOthers), so the slowest are known.
    //
    // What an answered request leaves behind for its session (a prepared transfer's file list) is
    // charged too, as kept memory of its account, for as long as it is kept (KeptMemory): it counts
    // towards the account's share like a message does, so that an account that keeps much is the one
    // that gives way. Kept memory is given back only when its session lets it go, so it is bounded
    // apart: all accounts together keep at most a 1 / KeptPartDivisor part of the capacity, one
    // account at most a 1 / KeptPartDivisor part of that; the rest stays for messages, and other
    // accounts still get their requests in and keep theirs. A few accounts can fill that part
    // together, and as their sessions replace their lists they would take back every room that
    // frees; so an account refused for want of that room has what it needed kept for it
    // (KeptRoomHeldFor, from its last refusal): until it comes back and keeps its list, an account
    // that would keep more than its part of the rest (split among the accounts that keep lists) keeps
    // only what leaves that room free, and one within its part keeps as before. One account at a
    // time: the first refused, or a later one that keeps less than it.
    //
    // mutex_ guards every member; clock_ is set before the budget is shared.
    class MessageMemoryBudget
    {
    public:
        using Clock = std::function<std::chrono::steady_clock::time_point()>;

        static constexpr std::size_t MaximumDefaultCapacity = std::size_t{1024} * 1024 * 1024;

        // The smaller of 1 GiB and a quarter of the memory the server may use.
        static std::size_t DefaultCapacityFor(std::uint64_t usableMemoryBytes);
        // What a message of that many bytes costs while it arrives.
        static std::size_t CostOf(std::size_t messageBytes);
        // What a whole message of that many bytes and that shape (MeasureXml) costs until its answer
        // is written: at least CostOf(messageBytes).
        static std::size_t CostOf(std::size_t messageBytes, const XmlShape& shape, std::size_t escapes = 0);
        // The "%XX" escapes of a text (two hexadecimal digits after the sign), none of them overlapping.
        static std::size_t EscapesIn(const std::string& text);

        explicit MessageMemoryBudget(std::size_t capacity = MaximumDefaultCapacity);

        MessageMemoryBudget(const MessageMemoryBudget&) = delete;
        MessageMemoryBudget& operator=(const MessageMemoryBudget&) = delete;

        // The time that deadlines are measured with; the steady clock by default. Set before the budget
        // is shared; it is called from every thread that uses the budget.
        void SetClock(Clock clock) { clock_ = std::move(clock); }
        std::chrono::steady_clock::time_point Now() const;

        // For a server that opens with another configuration; what is charged stays charged.
        void SetCapacity(std::size_t capacity);
        std::size_t Capacity() const;
        std::size_t Charged() const;
        std::size_t ChargedTo(const std::string& account) const;
        // The most that was ever charged at once.
        std::size_t PeakCharged() const;
        // Readers waiting for room now.
        std::size_t Waiting() const;
        // What is kept now (KeptMemory), of every account.
        std::size_t Kept() const;
        // What is kept now for the account.
        std::size_t KeptFor(const std::string& account) const;
        // The part of the capacity that kept memory may take, all accounts together, and the part of
        // that one account may.
        static constexpr std::size_t KeptPartDivisor = 2;

        // How long before a waiter's deadline a message of an account above its share gives way to
        // it: the waiter then has that long to be read.
        static constexpr std::chrono::seconds GiveWayBeforeDeadline{15};
        // How long kept room stays held for the account refused for want of it, from its last
        // refusal: time for its client to send the request again.
        static constexpr std::chrono::seconds KeptRoomHeldFor{60};

    private:
        friend class MessageMemoryHolder;
        friend class KeptMemory;

        struct Account
        {
            // Of what it is charged, the part that is kept memory.
            std::size_t kept = 0;
            std::size_t charged = 0;
            std::size_t waiting = 0;
            // Its messages that hold a turn.
            std::size_t turns = 0;
        };

        // A turn orders by the number of messages of its account that held a turn when it was taken
        // (its rank), then by when it was taken: accounts are served in turn with one another, and
        // each account's messages in the order they came.
        static constexpr unsigned SequenceBits = 40;
        static constexpr std::uint64_t SequenceMask = (std::uint64_t{1} << SequenceBits) - 1;
        static constexpr std::uint64_t LastRank = (std::uint64_t{1} << (64 - SequenceBits)) - 1;

        // The pace of a message being read, as it last told at a read: how long the most it may still
        // bring would then take and when it would have arrived, and whether it keeps a slow link's pace.
        struct Pace
        {
            std::chrono::steady_clock::duration endsWithin;
            std::chrono::steady_clock::time_point endsBy;
            bool keepsPace = false;
        };

        struct Waiter
        {
            std::string account;
            std::size_t more = 0;
            std::chrono::steady_clock::time_point deadline;
            // Whether its message holds a charge already.
            bool holding = false;
        };

        // Kept room held for an account that was refused for want of it.
        struct KeptRoomHeld
        {
            std::string account;
            std::size_t bytes = 0;
            std::chrono::steady_clock::time_point until;
        };

        // Whether a message of the account and turn (0 for none) may have more now; holding says
        // whether it holds a charge already. Needs mutex_.
        bool Allows(const std::string& account, std::uint64_t turn, bool holding, std::size_t more) const;
        // Whether a holder of the account and turn (0 for none yet) that cannot have more gives way
        // rather than wait: when every other holder waits too and the first waiter does not fit (none
        // could ever go on), and it is not the first waiter, and it comes first in the order in which
        // the others of the circle give way: the highest rank of turn, then beyond its account's share,
        // then served last. Needs mutex_.
        bool GivesWay(const std::string& account, std::uint64_t turn) const;
        // Whether the first waiter fits in what is free now. Needs mutex_.
        bool FirstWaiterFitsLocked() const;
        // What the account (by its key) keeps now. Needs mutex_.
        std::size_t KeptByLocked(const std::string& accountKey) const;
        // Takes less of kept memory off the account's charge and the budget's. Needs mutex_.
        void UnchargeKeptLocked(const std::string& account, std::size_t less);
        // Whether a message of that turn (0 for none) is, or once it waits will be, the first waiter.
        // Needs mutex_.
        bool IsFirstWaiter(std::uint64_t turn) const;
        std::size_t ShareLocked() const;
        // Drops the account's entry once it holds, waits for and has a turn for nothing. Needs mutex_.
        void ForgetIdleLocked(const std::string& account);
        std::chrono::steady_clock::time_point NowLocked() const;

        mutable std::mutex mutex_;
        std::condition_variable released_;
        std::size_t capacity_;
        std::size_t charged_ = 0;
        std::size_t peak_ = 0;
        // The part of charged_ that is kept memory.
        std::size_t kept_ = 0;
        // Readers holding a charge, those of them waiting for more, and every waiting reader.
        std::size_t holders_ = 0;
        std::size_t waitingHolders_ = 0;
        std::size_t waiting_ = 0;
        // Accounts that hold a charge or wait for one.
        std::map<std::string, Account> accounts_;
        // The readers waiting now, by their message's turn: the first is served first.
        std::uint64_t nextTurn_ = 1;
        std::map<std::uint64_t, Waiter> waiters_;
        // The messages being read that hold a charge, with the pace each last told.
        std::map<const MessageMemoryHolder*, Pace> paces_;
        // Kept room held for an account refused for want of it, if any.
        std::optional<KeptRoomHeld> keptRoomHeld_;
        Clock clock_;
    };

    // Memory an answered request left behind for its session, charged to its account until this goes
    // (or Release): made by MessageMemoryHolder::Keep. An empty one (no budget) charges nothing. The
    // budget outlives it. Used by one thread at a time.
    class KeptMemory
    {
    public:
        KeptMemory() = default;
        ~KeptMemory();
        KeptMemory(KeptMemory&& other) noexcept;
        KeptMemory& operator=(KeptMemory&& other) noexcept;
        KeptMemory(const KeptMemory&) = delete;
        KeptMemory& operator=(const KeptMemory&) = delete;

        std::size_t Held() const { return held_; }
        void Release();

    private:
        friend class MessageMemoryHolder;

        MessageMemoryBudget* budget_ = nullptr;
        std::string account_;
        std::size_t held_ = 0;
    };

    // One reader's charge in a budget, for one account (user names in any letter case are one
    // account). Used by one thread at a time; the budget outlives it. Gives its charge back when
    // destroyed.
    class MessageMemoryHolder
    {
    public:
        enum class Outcome
        {
            Charged,
            // More than the whole budget: it could never be charged.
            NeverFits,
            // No room before the deadline, or cancelled.
            NoRoom,
            // Every holder would wait, none could go on, and this one gave way to the others. It keeps
            // its charge and its turn: a caller that frees what it built, gives the charge back with
            // LowerKeepingTurn and waits again (RaiseTo) comes back in its place in line.
            GaveWay,
        };

        MessageMemoryHolder(MessageMemoryBudget& budget, const std::string& account);
        ~MessageMemoryHolder();

        MessageMemoryHolder(const MessageMemoryHolder&) = delete;
        MessageMemoryHolder& operator=(const MessageMemoryHolder&) = delete;

        // Raises the charge to cost (nothing when it holds that much already), waiting for room until
        // the deadline; cancelled is looked at every 50 ms.
        Outcome RaiseTo(std::size_t cost, std::chrono::steady_clock::time_point deadline,
                        const std::atomic<bool>& cancelled);
        // Raises the charge to cost only when the budget allows it now: it never waits, takes no turn and
        // never gives way.
        bool TryRaiseTo(std::size_t cost);
        // Gives back what it holds beyond cost; with nothing left, its turn ends too.
        void LowerTo(std::size_t cost);
        // The same, but its turn stays, for a holder that gave way and will wait again.
        void LowerKeepingTurn(std::size_t cost);
        void Release() { LowerTo(0); }
        // Charges cost, what the answered message leaves kept for its session, to the account as
        // kept memory: out of this message's charge first (the message's own cost covers what its
        // handler makes of it), the rest anew when there is room at once: it never waits, since
        // requests are handled one at a time. Without room, nothing changes and the reason is given.
        // A rest of at most withoutRoom is charged even when there is no room now, as a small message
        // is read without a charge: others' large messages do not keep a small request from keeping
        // its list. The kept parts bound it all the same. What the account keeps already for a list
        // that this one replaces (replaces, the session's transfer) is left out of those parts: it
        // goes once this one is in place, and a session can always keep a list as large as its last.
        std::optional<KeptMemory> Keep(std::size_t cost, std::string& reason, std::size_t withoutRoom = 0,
                                       std::size_t replaces = 0);

        std::size_t Held() const { return held_; }
        // The most it has held at once.
        std::size_t Peak() const { return peak_; }
        // Whether any other reader waits for room now.
        bool OthersWait() const;
        // Whether the message should give its charge up now, at a read: a reader of another account
        // is within GiveWayBeforeDeadline of its deadline and the message will not have ended by
        // then (endsWithin is how long the most it may still bring takes at its pace), and either its
        // account holds more than its share while the budget would serve that reader (the first, or
        // one within its own share), or that reader is the first, does not fit in what is free, and
        // this message is among the slowest (then largest) of those that would not end in time
        // that together free what it needs. A message whose turn comes before that waiter's does not
        // give way to it while it keeps the pace of a slow link (keepsPace). Called at every read of
        // a message that holds a charge: the pace it tells is what others are judged against.
        bool GivesWayToOthers(std::chrono::steady_clock::duration endsWithin = std::chrono::steady_clock::duration::max(),
                              bool keepsPace = false) const;
        // The message has arrived whole: it is read no more, and never gives way at a read.
        void Arrived();

    private:
        // Takes the message's turn. Needs the budget's mutex_.
        void TakeTurnLocked(MessageMemoryBudget::Account& account);
        // Gives the turn up. Needs the budget's mutex_.
        void LeaveTurnLocked();
        // Charges what cost needs beyond what it holds. Needs the budget's mutex_.
        void ChargeLocked(std::size_t cost);
        // Gives back what it holds beyond cost, then notifies the waiters.
        void Lower(std::size_t cost, bool keepTurn);
        // The rules of GivesWayToOthers: for an account beyond its share, and for the first waiter
        // that does not fit. Need the budget's mutex_.
        bool GivesWayBeyondShareLocked(std::chrono::steady_clock::time_point now,
                                       std::chrono::steady_clock::duration endsWithin, bool keepsPace) const;
        bool GivesWayToTheFirstLocked(std::chrono::steady_clock::time_point now) const;

        MessageMemoryBudget& budget_;
        const std::string account_;
        std::size_t held_ = 0;
        std::size_t peak_ = 0;
        // The message's turn once it has waited; 0 before.
        std::uint64_t turn_ = 0;
    };
}
