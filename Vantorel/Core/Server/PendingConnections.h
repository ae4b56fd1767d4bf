#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Pal::Network
{
    class Socket;
    class SocketShutdownHandle;
}

namespace Vantorel::Core::Server
{
    // Accepted connections that have not yet said who they are (a control connection before its
    // login, a data connection before its handshake). Each one's work runs on a task of its own, so
    // that a slow or silent peer never holds the accept loop; and each has a deadline, at which its
    // TCP connection is shut down (which fails whatever waits on it) and after which its work must
    // give up by itself.
    //
    // At most so many are pending at once in total and from one source address. A newcomer beyond
    // those caps is not simply refused: silent connections that reconnect would then keep everybody
    // else out. Instead a pending connection is shut down for it: at the per-address cap, the oldest
    // of its own address; at the total cap, the oldest of the busiest address. An address is as busy
    // as the larger of its pending connections and the connections it started within the time
    // limit, so that an address that churns (its connections shut down or closed, and started again)
    // stays busy while it has only one pending. A quarter of the total is kept for addresses with
    // nothing pending: an address that has some already takes its place from the busiest address
    // once only that reserve is left. A lone newcomer (the only connection of an address that started
    // no other lately, younger than LoneGrace) is never shut down for another: when only such are
    // left, the newcomer is refused. Connections shut down this way or at their deadline no longer
    // count; their tasks still do, up to twice the total, beyond which a newcomer is refused.
    //
    // The accept loop starts work; the tasks end it; Close (the closing thread) shuts every pending
    // connection down and waits for the tasks. All state is under the mutex; the watch thread, which
    // shuts connections down at their deadline, runs from the first start to Close. The let-go
    // handler runs under the mutex and must not call back.
    class PendingConnections
    {
    public:
        using Clock = std::chrono::steady_clock;

        // What the work of one connection may ask: when to give up, and whether the server closes.
        class Connection
        {
        public:
            explicit Connection(Clock::time_point deadline) : deadline_(deadline) {}
            Clock::time_point Deadline() const { return deadline_; }
            bool IsCancelled() const { return cancelled_; }
            // Past the deadline or cancelled.
            bool IsOver() const { return cancelled_ || Clock::now() >= deadline_; }
            void Cancel() { cancelled_ = true; }

        private:
            const Clock::time_point deadline_;
            std::atomic<bool> cancelled_{false};
        };

        using Work = std::function<void(const Connection& connection)>;

        // How long a lone newcomer is safe from being shut down for another connection: long enough
        // for a client's TLS handshake and login.
        static constexpr std::chrono::milliseconds LoneGrace{2000};

        PendingConnections(std::size_t totalLimit, std::size_t perAddressLimit, std::chrono::milliseconds timeLimit);
        // Closes.
        ~PendingConnections();

        PendingConnections(const PendingConnections&) = delete;
        PendingConnections& operator=(const PendingConnections&) = delete;

        // Runs the work on a task of its own, with a deadline of the time limit from now, and shuts
        // the TCP socket (when one is given; it must outlive the work's use of it) down at the
        // deadline or when a newcomer takes its place. False, without running anything, when the
        // tasks are at their bound or the set is closed: the caller then drops the connection. The work's failures are its own to report;
        // one that escapes is swallowed.
        bool Start(const std::string& sourceAddress, const Pal::Network::Socket* tcpSocket, Work work);

        // Before the first Start: called whenever connections were shut down for a newcomer or at
        // their deadline, so that work waiting elsewhere can look whether it was let go.
        void SetLetGoHandler(std::function<void()> handler);

        // Shuts every pending connection down, cancels its work and waits for every task. No work
        // starts until Open.
        void Close();
        // Lets work start again after Close.
        void Open();

        // The connections that count against the caps (not shut down).
        std::size_t GetCount() const;

    private:
        struct Entry;

        void Finish(std::uint64_t id);
        void Watch();
        void ReapFinishedTasksLocked();
        // Shuts the entry down and takes it off the counts.
        void RetireLocked(Entry& entry);
        // Makes room for a newcomer from the address as the caps say; false when the newcomer must
        // be refused.
        bool MakeRoomLocked(const std::string& sourceAddress, Clock::time_point now);
        Entry* OldestOfLocked(const std::string& sourceAddress);
        // The oldest connection of the busiest address, or null when that is a lone newcomer.
        Entry* BusiestVictimLocked(Clock::time_point now);
        // Counts a newcomer of the address among its recent starts.
        void NoteStartLocked(const std::string& sourceAddress, Clock::time_point now);
        std::size_t RecentStartsLocked(const std::string& sourceAddress, Clock::time_point now) const;

        const std::size_t totalLimit_;
        const std::size_t perAddressLimit_;
        const std::size_t reserve_;
        const std::chrono::milliseconds timeLimit_;

        mutable std::mutex mutex_;
        std::condition_variable changed_;
        std::map<std::uint64_t, std::unique_ptr<Entry>> entries_;
        std::map<std::string, std::size_t> perAddress_; // counted entries per address
        // Connections started per address since the window's start, for at most RecentAddressLimit
        // addresses (the staleest go first).
        struct RecentStarts
        {
            std::size_t count = 0;
            Clock::time_point windowStart;
        };
        std::map<std::string, RecentStarts> recentStarts_;
        std::function<void()> letGo_;
        std::size_t counted_ = 0;
        std::vector<std::future<void>> tasks_;
        std::uint64_t nextId_ = 0;
        bool closed_ = false;
        bool watching_ = false;
        std::thread watcher_;
    };
}
