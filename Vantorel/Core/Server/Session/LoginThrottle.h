#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace Vantorel::Core::Server::Session
{
    // Slows password guessing down. After failed logins, each further login of the same user name
    // (in any letter case) from the same source address, and each further login from that address,
    // waits its turn: turns come one delay apart, and the delay doubles with every failure, up to a
    // limit. A name is counted per address, so that nobody elsewhere can slow or starve a user's
    // logins (the administrator's above all) by failing on purpose; an address may fail more often
    // before it is slowed as a whole, since many users may share one. A login whose turn is further
    // off than the longest wait is refused without being checked. A successful login clears the
    // record of its name from its address; a record without failures for a while is forgotten, and
    // the first delay of a record is logged once.
    //
    // Each login waits on its own connection's task, never on a thread that other logins need, and
    // gives up as soon as its connection is let go. All state is under the mutex; Stop (a closing
    // server) wakes and refuses every waiting login.
    class LoginThrottle
    {
    public:
        using Clock = std::chrono::steady_clock;

        // Failures that cost nothing yet, per user name from one address and per source address.
        static constexpr int FreeFailuresPerName = 2;
        static constexpr int FreeFailuresPerAddress = 10;
        static constexpr std::chrono::milliseconds FirstDelay{1000};
        static constexpr std::chrono::milliseconds LongestDelay{5000};
        static constexpr std::chrono::minutes ForgetAfter{15};
        // Records kept at most; beyond it the one that failed longest ago goes.
        static constexpr std::size_t MaximumRecords = 4096;

        // The delay between turns after the given failures.
        static Clock::duration DelayAfter(int failures, int freeFailures);

        // A record keeps at most this much of a name: a peer cannot make it hold more.
        static constexpr std::size_t MaximumNameBytes = 256;

        // Tells a waiting login that its connection is over; checked whenever the throttle is woken.
        using Abandoned = std::function<bool()>;

        // Waits for the login's turn and takes it (a login that has to wait logs so at debug level,
        // once). False when the login must be refused unchecked, and when it was abandoned while it
        // waited (Wake tells it to look).
        bool WaitForTurn(const std::string& userName, const std::string& sourceAddress,
                         const Abandoned& abandoned = Abandoned());
        // Lets every waiting login look whether it was abandoned.
        void Wake();
        void RecordFailure(const std::string& userName, const std::string& sourceAddress);
        void RecordSuccess(const std::string& userName, const std::string& sourceAddress);

        // How long a login of the name from the address would wait now.
        Clock::duration GetWait(const std::string& userName, const std::string& sourceAddress) const;

        // Wakes and refuses every waiting login, and every later one until Resume.
        void Stop();
        void Resume();

    private:
        struct Record
        {
            int failures = 0;
            Clock::time_point lastFailure;
            Clock::time_point nextTurn;
        };
        using Records = std::map<std::string, Record>;

        static std::string NameKey(const std::string& userName, const std::string& sourceAddress);
        Clock::time_point NextTurnLocked(const std::string& nameKey, const std::string& sourceAddress) const;
        void TakeTurnLocked(Records& records, const std::string& key, int freeFailures, Clock::time_point now);
        void RecordFailureLocked(Records& records, const std::string& key, int freeFailures,
                                 const std::string& description, Clock::time_point now);
        void ForgetOldLocked(Records& records, Clock::time_point now);

        mutable std::mutex mutex_;
        std::condition_variable stopped_;
        Records names_; // by user name and source address
        Records addresses_;
        bool stopping_ = false;
    };
}
