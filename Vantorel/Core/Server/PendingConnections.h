#pragma once

#include "Vantorel/Core/Server/AddressStanding.h"
#include "Vantorel/Core/Server/FirstMessage.h"

#include <atomic>
#include <chrono>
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
    class ReadinessWatch;
    class Socket;
    class SocketShutdownHandle;
}

namespace Vantorel::Core::Server
{
    // Accepted connections that have not yet said who they are (a control connection before its
    // login, a data connection before its handshake), each with a deadline from its accept.
    //
    // A TCP connection whose first message (FirstMessage: for a control connection its TLS hello's
    // record, for a data connection its handshake) has not arrived whole waits silent, costing only
    // its descriptor: one watch thread looks again each time bytes arrive. Once the message is whole
    // (at once, for a client, whose first message arrives with the connection) its work runs on a
    // task of its own, so that a slow peer never holds the accept loop; a connection without a TCP
    // socket (UDT, whose library has done a handshake already) works at once. A peer that sends the
    // start of a message and waits thus never takes a working place from a client, and one whose
    // first bytes begin no such message goes at once, counted as waste. At its deadline a connection
    // is shut down (which fails whatever waits on it) and its work must give up by itself.
    //
    // The silent and the working connections have places of their own, in total and per source
    // address, so a connection that has shown it is a real client is never given up for one that
    // has not sent its first message whole. An address is ranked by its standing (AddressStanding: what it and its
    // networks wasted lately). When a newcomer finds its places taken, it takes the place of the
    // worst connection there, unless that one is better than the newcomer, in which case the
    // newcomer is refused:
    // - among the silent, the worst is the one whose address ranks worst, of equals the oldest;
    // - among the working, the one whose address ranks worst less what its own progress earns, of
    //   equals one that stalls after its TLS handshake (its request not read RequestWait after
    //   it) before the others, then the one that has stayed longest at its stage. Only what a real
    //   client does promptly
    //   earns: its login request read in full within PromptTime of its connection. A TLS handshake
    //   costs an attacker no more than a newcomer, and a request trickled in is no real client's,
    //   so neither earns anything. One that succeeded belongs to its session or transfer: it never
    //   goes, and its place is free at once;
    // - at its address's cap, a newcomer takes the place of its address's worst connection the
    //   same way.
    // A newcomer ranked no worse than the holders thus always finds a place, however many fresh
    // addresses flood the set, and keeps it until every other place has changed hands (the flood
    // paying a connection for each) or its login is read; churners give way to each other first.
    // A connection that ends without doing what it came for (Connection::Succeed), whether it
    // finished, was given up or reached its deadline, counts as waste for its address and its
    // networks; a refused newcomer counts nothing. Working connections given up still hold their
    // tasks until they notice; beyond twice the working places a newcomer that would work is
    // refused. The tasks of those that succeeded do not count there: each holds its session's or
    // transfer's place instead.
    //
    // The accept loop starts work; the watch thread promotes silent connections and shuts
    // connections down at their deadline; the tasks end work; Close (the closing thread) ends every
    // pending connection and waits for the tasks.
    //
    // Locking: mutex_ guards every member declared after it (the entries, the counts, the handler and
    // whether it is yet to be told, the summary's counts, the tasks, the watch state); the standing has
    // its own lock, taken inside mutex_; a Connection's state is atomic, and its success is marked
    // under mutex_, so that nothing shuts down a connection that its work has handed over. The let-go
    // handler is called with no lock held, after the section that let connections go, so it may take
    // locks of its own.
    class PendingConnections
    {
    public:
        using Clock = std::chrono::steady_clock;

        // How far a connection has come, as its work tells it.
        enum class Stage
        {
            Silent,  // nothing received
            Hello,   // its first message arrived whole (at once without a TCP socket)
            Secured, // its TLS handshake is done
            Request  // its first request is read
        };

        // What the work of one connection may ask (when to give up, whether the server let it go)
        // and tell (its progress, its success). Safe to use from any thread.
        class Connection
        {
        public:
            explicit Connection(Clock::time_point deadline) : deadline_(deadline) {}
            Clock::time_point Deadline() const { return deadline_; }
            // When it was taken in.
            Clock::time_point GetStart() const { return start_; }
            bool IsCancelled() const { return cancelled_; }
            // Past the deadline or cancelled.
            bool IsOver() const { return cancelled_ || Clock::now() >= deadline_; }
            void Cancel() { cancelled_ = true; }

            // Moves the connection on to the stage (never back), from now.
            void Advance(Stage stage);
            Stage GetStage() const { return stage_; }
            Clock::time_point GetStageStart() const { return Clock::time_point(Clock::duration(stageStart_.load())); }
            // The connection did what it came for (it logged in, or joined its transfer): from now
            // on nothing shuts it down, and its place is free. Called before its socket is handed
            // over (a login: before it is answered); false, without marking it, when the set has
            // already let it go (its socket may be shut down), so that the work gives up instead.
            bool Succeed();
            bool HasSucceeded() const { return succeeded_; }

        private:
            friend class PendingConnections;

            const Clock::time_point start_ = Clock::now();
            const Clock::time_point deadline_;
            // The set that took it in, and its entry there; none for a connection on its own.
            PendingConnections* set_ = nullptr;
            std::uint64_t id_ = 0;
            std::atomic<bool> cancelled_{false};
            std::atomic<Stage> stage_{Stage::Silent};
            std::atomic<Clock::rep> stageStart_{Clock::now().time_since_epoch().count()};
            std::atomic<bool> succeeded_{false};
        };

        using Work = std::function<void(Connection& connection)>;

        // How soon after its connection a login request read in full protects its connection: far
        // beyond what a client on a slow link needs for its TLS handshake and its request.
        static constexpr std::chrono::milliseconds PromptTime{3000};
        // How long after its TLS handshake a real client's login request has been read: a round trip,
        // well under a second even on a slow link. One that takes longer gives way first among its
        // equals, so a newcomer still in its handshake outlasts those that stall after theirs.
        static constexpr std::chrono::milliseconds RequestWait{1000};

        // silentLimit and workingLimit: places for each kind; perAddressLimit: of each kind, per
        // source address. The standing may be shared with other sets of the server. A TCP connection
        // works once its first message is whole.
        PendingConnections(std::size_t silentLimit, std::size_t workingLimit, std::size_t perAddressLimit,
                           std::chrono::milliseconds timeLimit, std::shared_ptr<AddressStanding> standing,
                           FirstMessage firstMessage = FirstMessage::AnyByte());
        // Closes.
        ~PendingConnections();

        PendingConnections(const PendingConnections&) = delete;
        PendingConnections& operator=(const PendingConnections&) = delete;

        // Takes the connection in with a deadline of the time limit from now, and runs the work on a
        // task of its own once the TCP socket (when given) has its first message whole to read. The work owns the
        // socket: a silent connection given up or past its deadline ends with its work, unrun; the
        // socket of working one is shut down at its deadline or when a newcomer takes its place.
        // False, without keeping the work, when the newcomer is refused or the set is closed: the
        // caller then drops the connection. The work's failures are its own to report; one that
        // escapes is swallowed.
        bool Start(const std::string& sourceAddress, const Pal::Network::Socket* tcpSocket, Work work);

        // Before the first Start: called (on the thread of a Start or on the watch thread, no lock
        // held) whenever working connections were shut down for a newcomer or at their deadline, so
        // that work waiting elsewhere can look whether it was let go.
        void SetLetGoHandler(std::function<void()> handler);
        // Before the first Start: what the set's summary in the log calls its connections. Connections
        // given up and newcomers refused are not logged one by one (a flood would flood the log), but
        // summed up at info level at most once per ReportInterval, and so are the connections whose
        // work ended without success (for which a control connection's work logs why at debug level
        // only).
        void SetDescription(std::string description);
        static constexpr std::chrono::seconds ReportInterval{60};

        // Ends every silent connection, shuts every working one down, cancels its work and waits for
        // every task. No connection is taken in until Open.
        void Close();
        // Lets connections in again after Close.
        void Open();

        // The connections that hold places: silent ones and working ones not given up.
        std::size_t GetCount() const;
        std::size_t GetSilentCount() const;

    private:
        struct Entry;

        // Start's part under the lock.
        bool StartLocked(std::unique_ptr<Entry>& entry, FirstMessage::Arrival arrival, Clock::time_point now);
        // The handler, when connections were let go since it was last told; otherwise empty.
        std::function<void()> TakeLetGoLocked();
        // Places a newcomer among the silent, or among the working once its first message is whole
        // (or it has no TCP socket); false when it is refused.
        bool AdmitSilentLocked(std::unique_ptr<Entry>& entry, Clock::time_point now);
        bool AdmitWorkingLocked(Entry& entry, Clock::time_point now);
        // The silent connection's first message is whole: it works, or goes when refused.
        void PromoteLocked(Entry& entry, Clock::time_point now);
        // Ends a silent connection (its work unrun), counted as waste when asked.
        void DropSilentLocked(Entry& entry, Clock::time_point now, bool waste);
        // Shuts a working connection down and frees its place; its task ends by itself.
        void RetireLocked(Entry& entry);
        void Finish(std::uint64_t id);
        void Watch();
        // Deadlines; the time of the next one.
        Clock::time_point EnforceDeadlinesLocked(Clock::time_point now);
        // Wakes the watch thread unless it wakes by the deadline anyway.
        void WakeWatcherForLocked(Clock::time_point deadline);
        // Moves the tasks that have ended out, for the caller to clear away once the lock is released.
        void ReapFinishedTasksLocked(std::vector<std::future<void>>& finished);
        // Gives back the place a working or handed-over connection holds, in its counts.
        void LeavePlaceLocked(Entry& entry);
        std::int64_t WorkingScoreLocked(const Entry& entry, Clock::time_point now);
        std::int64_t ScoreOfNewcomerLocked(const Entry& entry, Clock::time_point now);
        Entry* WorstSilentLocked(const std::string* ofAddress, Clock::time_point now, std::uint32_t& penalty);
        Entry* WorstWorkingLocked(const std::string* ofAddress, Clock::time_point now, std::int64_t& score);
        void StartTaskLocked(Entry& entry);
        void ReportLocked(Clock::time_point now);
        // Connection::Succeed of a connection of this set.
        bool Claim(Connection& connection);

        const std::size_t silentLimit_;
        const std::size_t workingLimit_;
        const std::size_t perAddressLimit_;
        const std::chrono::milliseconds timeLimit_;
        const std::shared_ptr<AddressStanding> standing_;
        const FirstMessage firstMessage_;

        mutable std::mutex mutex_;
        std::map<std::uint64_t, std::unique_ptr<Entry>> entries_; // identifiers grow with time
        std::map<std::string, std::size_t> silentPerAddress_;     // silent entries per address
        std::map<std::string, std::size_t> workingPerAddress_;    // working entries not given up
        std::size_t silent_ = 0;
        std::size_t working_ = 0;
        std::size_t handed_ = 0; // succeeded, their tasks still running
        std::function<void()> letGo_;
        bool letGoToTell_ = false; // working connections were let go since letGo_ was last told
        std::string description_ = "Connections before their login or handshake";
        // Since the last summary.
        std::uint64_t silentGivenUp_ = 0;
        std::uint64_t workingGivenUp_ = 0;
        std::uint64_t refused_ = 0;
        std::uint64_t failed_ = 0; // work that ended by itself without success
        Clock::time_point lastReport_ = Clock::now();
        std::vector<std::future<void>> tasks_;
        std::uint64_t nextId_ = 0;
        bool closed_ = false;
        // The silent connections' descriptors, reported at each arrival: one whose message is not yet
        // whole is looked at again only when more of it comes.
        const std::unique_ptr<Pal::Network::ReadinessWatch> watcher_;
        bool watching_ = false;
        // When the watch thread wakes by itself: the earliest deadline it knows of (max: none;
        // min: it is awake or woken).
        Clock::time_point watchUntil_ = Clock::time_point::min();
        std::thread watchThread_;
    };
}
