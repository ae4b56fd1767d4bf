/*
 * Keeps two maps of failed logins, one keyed by folded user name plus source address and one by
 * address alone, and gates each login on the later of the two records' next turns. RecordFailure
 * pushes both records' turns out, WaitForTurn blocks until that turn and then spaces the next
 * login one delay later, and RecordSuccess clears only the name record. Every method works under
 * one mutex; waiting logins sleep on one condition variable that Stop and Wake signal.
 */
#include "Vantorel/Core/Server/Session/LoginThrottle.h"

#include "Pal/Logging/Logging.h"

#include <algorithm>

namespace Vantorel::Core::Server::Session
{
    LoginThrottle::Clock::duration LoginThrottle::DelayAfter(int failures, int freeFailures)
    {
        // Worked example with two free failures: five failures count 3, so the delay doubles
        // twice, 1000 to 2000 to 4000 ms; six count 4 and would reach 8000 ms, capped at 5000.
        const int counted = failures - freeFailures;
        if (counted <= 0)
            return Clock::duration::zero();
        Clock::duration delay = FirstDelay;
        // Stopping once the delay reaches the limit keeps a large count from doubling the duration
        // past its range.
        for (int step = 1; step < counted && delay < LongestDelay; ++step)
            delay *= 2;
        return std::min<Clock::duration>(delay, LongestDelay);
    }

    namespace
    {
        // User names are compared without regard to the case of ASCII letters.
        std::string Folded(const std::string& userName)
        {
            std::string folded = userName;
            std::transform(folded.begin(), folded.end(), folded.begin(), [](unsigned char character) {
                // Only ASCII letters are folded; any other byte, including those of multi-byte
                // characters, is kept as it is.
                return character >= 'A' && character <= 'Z' ? static_cast<char>(character - 'A' + 'a')
                                                             : static_cast<char>(character);
            });
            return folded;
        }
    }

    std::string LoginThrottle::NameKey(const std::string& userName, const std::string& sourceAddress)
    {
        // An address holds no NUL, so the pair is told apart from any other.
        return Folded(userName.substr(0, MaximumNameBytes)) + '\0' + sourceAddress;
    }

    LoginThrottle::Clock::time_point LoginThrottle::NextTurnLocked(const std::string& nameKey,
                                                                  const std::string& sourceAddress) const
    {
        // With neither record present the result is the clock's minimum, so a login with no
        // failures behind it never waits.
        Clock::time_point next = Clock::time_point::min();
        const auto name = names_.find(nameKey);
        if (name != names_.end())
            next = std::max(next, name->second.nextTurn);
        const auto address = addresses_.find(sourceAddress);
        if (address != addresses_.end())
            next = std::max(next, address->second.nextTurn);
        return next;
    }

    void LoginThrottle::TakeTurnLocked(Records& records, const std::string& key, int freeFailures, Clock::time_point now)
    {
        const auto found = records.find(key);
        if (found == records.end())
            return;
        // The next login waits as if this one failed; a success clears the name's record.
        found->second.nextTurn = now + DelayAfter(found->second.failures, freeFailures);
    }

    bool LoginThrottle::WaitForTurn(const std::string& userName, const std::string& sourceAddress,
                                    const Abandoned& abandoned)
    {
        const std::string nameKey = NameKey(userName, sourceAddress);
        bool waited = false;
        std::unique_lock<std::mutex> lock(mutex_);
        while (true)
        {
            // Checked again after every wake, since both Stop and Wake only notify and leave the
            // decision to this loop.
            if (stopping_ || (abandoned && abandoned()))
                return false;
            const Clock::time_point now = Clock::now();
            const Clock::time_point turn = NextTurnLocked(nameKey, sourceAddress);
            if (turn <= now)
            {
                TakeTurnLocked(names_, nameKey, FreeFailuresPerName, now);
                TakeTurnLocked(addresses_, sourceAddress, FreeFailuresPerAddress, now);
                return true;
            }
            if (turn - now > LongestDelay)
                return false;
            if (!waited)
            {
                // Says why a login is slow; once a login, and without the name a peer chose.
                PAL_LOG(Pal::Logging::Debug, "A login from " << sourceAddress << " waits for its turn");
                waited = true;
            }
            // The mutex is released while waiting, so failures, successes and other logins proceed
            // meanwhile; a wake before the turn just loops and recomputes it.
            stopped_.wait_until(lock, turn);
        }
    }

    void LoginThrottle::RecordFailure(const std::string& userName, const std::string& sourceAddress)
    {
        const Clock::time_point now = Clock::now();
        std::lock_guard<std::mutex> lock(mutex_);
        RecordFailureLocked(names_, NameKey(userName, sourceAddress), FreeFailuresPerName,
                            "user name '" + Folded(userName.substr(0, MaximumNameBytes)) + "' from " + sourceAddress,
                            now);
        RecordFailureLocked(addresses_, sourceAddress, FreeFailuresPerAddress, "source address " + sourceAddress,
                            now);
    }

    void LoginThrottle::RecordFailureLocked(Records& records, const std::string& key, int freeFailures,
                                            const std::string& description, Clock::time_point now)
    {
        // Pruning before records[key] makes room, so the map stays below MaximumRecords after the
        // insert.
        ForgetOldLocked(records, now);
        Record& record = records[key];
        // Capped so the count cannot overflow; DelayAfter already gives the longest delay well
        // before the cap.
        if (record.failures < freeFailures + 64)
            ++record.failures;
        record.lastFailure = now;
        // The max keeps a failure from moving a turn earlier than one already set by an earlier
        // failure or turn.
        record.nextTurn = std::max(record.nextTurn, now + DelayAfter(record.failures, freeFailures));
        // True only on the first failure that costs a delay (the third for a name); a forgotten
        // record that fails again logs again.
        if (record.failures == freeFailures + 1)
            PAL_LOG(Pal::Logging::Warning, "Repeated failed logins for " << description
                                                                          << ": further logins are delayed");
    }

    void LoginThrottle::ForgetOldLocked(Records& records, Clock::time_point now)
    {
        for (auto entry = records.begin(); entry != records.end();)
        {
            // A record goes only when it is both stale and its turn has passed, so no login still
            // waiting on it is released early.
            if (now - entry->second.lastFailure >= ForgetAfter && entry->second.nextTurn <= now)
                entry = records.erase(entry);
            else
                ++entry;
        }
        // Eviction scans the whole map for the oldest failure each time it runs.
        while (records.size() >= MaximumRecords)
        {
            const auto oldest = std::min_element(records.begin(), records.end(), [](const auto& left, const auto& right) {
                return left.second.lastFailure < right.second.lastFailure;
            });
            records.erase(oldest);
        }
    }

    void LoginThrottle::RecordSuccess(const std::string& userName, const std::string& sourceAddress)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The address record is left alone: its failures still count against other names from the
        // same address.
        names_.erase(NameKey(userName, sourceAddress));
    }

    LoginThrottle::Clock::duration LoginThrottle::GetWait(const std::string& userName,
                                                          const std::string& sourceAddress) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const Clock::time_point now = Clock::now();
        const Clock::time_point turn = NextTurnLocked(NameKey(userName, sourceAddress), sourceAddress);
        return turn > now ? turn - now : Clock::duration::zero();
    }

    void LoginThrottle::Stop()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Set under the mutex so a login between its check and its wait sees it; notified
            // after the lock is dropped.
            stopping_ = true;
        }
        stopped_.notify_all();
    }

    void LoginThrottle::Wake()
    {
        // Under the mutex, so that a login between its check and its wait cannot miss it.
        std::lock_guard<std::mutex> lock(mutex_);
        stopped_.notify_all();
    }

    void LoginThrottle::Resume()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Only clears the flag; no waiter is left to wake, since Stop already refused every one.
        stopping_ = false;
    }
}
