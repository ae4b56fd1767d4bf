/*
 * Holds incoming connections from their start until they succeed, in one of two kinds of place.
 * Silent ones, whose first message is not whole yet, are watched by one watcher thread through a
 * readiness watch. Working ones run their Work on a std::async task until it claims success
 * through Connection::Succeed. When the places or an address's share are full, Start may drop or
 * retire the worst-standing incumbent for a newcomer or refuse the newcomer, with AddressStanding
 * scoring each party by its waste and success. mutex_ guards the counts and entries_, and the
 * let-go handler and finished tasks are dealt with outside it.
 */
#include "Vantorel/Core/Server/PendingConnections.h"

#include "Pal/Logging/Logging.h"
#include "Pal/Network/ReadinessWatch.h"
#include "Pal/Network/Socket.h"
#include "Pal/Network/SocketShutdownHandle.h"
#include "Pal/Threading/CurrentThread.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <utility>

namespace Vantorel::Core::Server
{
    namespace
    {
        // Turns a deadline into the watcher's wait in milliseconds: -1 when none is pending, 0
        // once it has passed, otherwise rounded up and capped at 60000. For example, 1.2 ms
        // becomes 2 and two minutes becomes 60000, so the int cannot overflow and no wait asks for
        // more than a minute.
        int MillisecondsUntil(PendingConnections::Clock::time_point when, PendingConnections::Clock::time_point now)
        {
            if (when == PendingConnections::Clock::time_point::max())
                return -1;
            if (when <= now)
                return 0;
            // Rounded up, so the wait never ends just short of the deadline.
            const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(when - now).count();
            return static_cast<int>(std::min<std::int64_t>(milliseconds, 60000));
        }
    }

    // Moves the stage only forward. compare_exchange_weak reloads current on failure, so a racing
    // Advance to a later stage makes this one stop, and only the thread whose exchange won stamps
    // the stage's start.
    void PendingConnections::Connection::Advance(Stage stage)
    {
        Stage current = stage_.load();
        while (current < stage)
        {
            if (stage_.compare_exchange_weak(current, stage))
            {
                stageStart_ = Clock::now().time_since_epoch().count();
                return;
            }
        }
    }

    // Inside a set, success is decided by Claim under the set's lock, so it cannot cross a
    // cancellation. A connection with no set checks only its own cancelled flag.
    bool PendingConnections::Connection::Succeed()
    {
        if (set_ != nullptr)
            return set_->Claim(*this);
        if (cancelled_)
            return false;
        succeeded_ = true;
        return true;
    }

    // The set's record of one connection, owned by entries_ under its id until it is dropped or
    // refused, or its task finishes.
    struct PendingConnections::Entry
    {
        enum class Place
        {
            Silent,
            Working,
            Handed, // succeeded: its place is free, its task still hands it over
            Retired // shut down, its task still running
        };

        std::uint64_t id = 0;
        std::string sourceAddress;
        AddressStanding::Party party;
        std::shared_ptr<Connection> connection;
        // Until the connection works; it owns the socket.
        Work work;
        const Pal::Network::Socket* socket = nullptr;
        int descriptor = -1; // watched while silent
        // Made when the task starts, from the socket, so the set can still shut the socket down
        // after the work has taken ownership of it.
        std::unique_ptr<Pal::Network::SocketShutdownHandle> shutdown;
        Place place = Place::Silent;

        // Cancels first, so a later Claim fails, then shuts the socket down so that the work's use
        // of it ends. Called under mutex_.
        void ShutDown()
        {
            connection->Cancel();
            if (shutdown)
                shutdown->Shutdown();
        }
    };

    // A null standing gets a fresh AddressStanding of its own. The watcher thread is not started
    // here but by the first newcomer that StartLocked goes on to judge.
    PendingConnections::PendingConnections(std::size_t silentLimit, std::size_t workingLimit,
                                           std::size_t perAddressLimit, std::chrono::milliseconds timeLimit,
                                           std::shared_ptr<AddressStanding> standing, FirstMessage firstMessage)
        : silentLimit_(silentLimit)
        , workingLimit_(workingLimit)
        , perAddressLimit_(perAddressLimit)
        , timeLimit_(timeLimit)
        , standing_(standing ? std::move(standing) : std::make_shared<AddressStanding>())
        , firstMessage_(firstMessage)
        , watcher_(std::make_unique<Pal::Network::ReadinessWatch>())
    {
    }

    PendingConnections::~PendingConnections()
    {
        Close();
    }

    // Builds the entry and peeks at the first message outside the lock, then judges the entry
    // under it. A refused newcomer's entry, with its work and the socket the work owns, is
    // destroyed when Start returns, as are the futures reaped here.
    bool PendingConnections::Start(const std::string& sourceAddress, const Pal::Network::Socket* tcpSocket, Work work)
    {
        const Clock::time_point now = Clock::now();
        auto entry = std::make_unique<Entry>();
        entry->sourceAddress = sourceAddress;
        entry->party = standing_->PartyOf(sourceAddress);
        // One deadline covers the whole stay, silent and working alike; a promotion does not renew
        // it.
        entry->connection = std::make_shared<Connection>(now + timeLimit_);
        entry->connection->set_ = this;
        entry->work = std::move(work);
        entry->socket = tcpSocket;
        if (tcpSocket != nullptr)
            entry->descriptor = tcpSocket->GetDescriptor();
        // A client's first message mostly arrives with its connection.
        const FirstMessage::Arrival arrival =
            tcpSocket != nullptr ? firstMessage_.Peek(entry->descriptor) : FirstMessage::Arrival::Whole;

        // The let-go handler is told once the lock is released, whether or not the newcomer got in.
        bool admitted = false;
        std::exception_ptr failure;
        std::function<void()> letGo;
        // Cleared away once the lock is released: a finished task's end waits for its thread.
        std::vector<std::future<void>> finished;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            try
            {
                ReapFinishedTasksLocked(finished);
                admitted = StartLocked(entry, arrival, now);
            }
            catch (...)
            {
                failure = std::current_exception();
            }
            // Taken under the lock, so the flag is cleared once, but called after unlocking, so a
            // handler that calls back into the set does not find mutex_ held.
            letGo = TakeLetGoLocked();
        }
        if (letGo)
            letGo();
        if (failure)
            std::rethrow_exception(failure);
        return admitted;
    }

    // Returns whether the newcomer was placed. On false the caller still owns the entry.
    bool PendingConnections::StartLocked(std::unique_ptr<Entry>& entry, FirstMessage::Arrival arrival,
                                         Clock::time_point now)
    {
        if (closed_)
            return false;
        ReportLocked(now);
        if (arrival == FirstMessage::Arrival::Never)
        {
            // Closed before its message was whole, or sent what no client sends: it goes, wasted.
            standing_->AddWaste(entry->party, now);
            ++failed_;
            return false;
        }
        // Started with the first newcomer that is not wasted at once, and again after Close has
        // cleared watching_.
        if (!watching_)
        {
            watchThread_ = std::thread([this]() { Watch(); });
            watching_ = true;
        }
        if (arrival == FirstMessage::Arrival::Awaited)
            return AdmitSilentLocked(entry, now);

        // A whole first message puts the connection straight at Hello and into the working
        // contest, without passing through the watcher.
        entry->connection->Advance(Stage::Hello);
        if (!AdmitWorkingLocked(*entry, now))
            return false;
        const std::uint64_t id = entry->id = entry->connection->id_ = nextId_++;
        Entry& placed = *entries_.emplace(id, std::move(entry)).first->second;
        ++working_;
        ++workingPerAddress_[placed.sourceAddress];
        placed.place = Entry::Place::Working;
        // If the task cannot start, the counts and the entry are undone before the exception
        // leaves.
        try
        {
            StartTaskLocked(placed);
        }
        catch (...)
        {
            --working_;
            if (--workingPerAddress_[placed.sourceAddress] == 0)
                workingPerAddress_.erase(placed.sourceAddress);
            entries_.erase(id);
            throw;
        }
        WakeWatcherForLocked(placed.connection->Deadline());
        return true;
    }

    // A newcomer from an address at its own limit always displaces that address's worst silent
    // connection, with no comparison. When only the total is full, the worst overall gives way
    // unless its penalty is below the newcomer's standing. With penalties 3 and 1 waiting, a
    // newcomer of standing 2 displaces the 3, and one of standing 4 is refused; on a tie the
    // newcomer wins.
    bool PendingConnections::AdmitSilentLocked(std::unique_ptr<Entry>& entry, Clock::time_point now)
    {
        // Zero limits refuse every silent newcomer without counting it.
        if (silentLimit_ == 0 || perAddressLimit_ == 0)
            return false;
        const auto fromAddress = silentPerAddress_.find(entry->sourceAddress);
        std::uint32_t victimPenalty = 0;
        Entry* victim = nullptr;
        if (fromAddress != silentPerAddress_.end() && fromAddress->second >= perAddressLimit_)
        {
            // Its own oldest silent connection gives way: they are alike.
            victim = WorstSilentLocked(&entry->sourceAddress, now, victimPenalty);
        }
        else if (silent_ >= silentLimit_)
        {
            victim = WorstSilentLocked(nullptr, now, victimPenalty);
            if (victim != nullptr && victimPenalty < standing_->StandingOf(entry->party, now))
            {
                ++refused_;
                return false;
            }
        }
        if (victim != nullptr)
        {
            // The displaced connection counts as waste against its own party.
            DropSilentLocked(*victim, now, true);
            ++silentGivenUp_;
        }
        else if (silent_ >= silentLimit_)
        {
            // Reached only when the total is full and no silent entry was found to give way.
            ++refused_;
            return false;
        }

        const std::uint64_t id = entry->id = entry->connection->id_ = nextId_++;
        // Reported on each arrival, so a first message that comes in pieces is looked at again
        // with each piece.
        if (!watcher_->Add(entry->descriptor, id, Pal::Network::ReadinessWatch::Reporting::OnEachArrival))
            return false;
        const std::string& address = entry->sourceAddress;
        ++silentPerAddress_[address];
        ++silent_;
        const Clock::time_point deadline = entry->connection->Deadline();
        entries_.emplace(id, std::move(entry));
        WakeWatcherForLocked(deadline);
        return true;
    }

    // Decides only whether the entry may take a working place; the callers take it. Unlike the
    // silent case, the victim is compared with the newcomer in both cases, and keeps its place
    // when its score is lower than the newcomer's standing. A victim of standing 1 with a prompt
    // request scores -1 and stays against a newcomer of standing 0, while a stalled one of
    // standing 0 is retired for it.
    bool PendingConnections::AdmitWorkingLocked(Entry& entry, Clock::time_point now)
    {
        // Connections given up still hold their tasks until they notice; those handed over hold
        // their session's or transfer's place instead.
        if (workingLimit_ == 0 || perAddressLimit_ == 0 || tasks_.size() - handed_ >= 2 * workingLimit_)
        {
            // Running tasks are also bounded at twice the working limit, so retired connections
            // that are slow to notice cannot pile up threads. Only Start reaps tasks_, so finished
            // tasks count until then.
            ++refused_;
            return false;
        }
        const auto fromAddress = workingPerAddress_.find(entry.sourceAddress);
        std::int64_t victimScore = 0;
        Entry* victim = nullptr;
        if (fromAddress != workingPerAddress_.end() && fromAddress->second >= perAddressLimit_)
            victim = WorstWorkingLocked(&entry.sourceAddress, now, victimScore);
        else if (working_ >= workingLimit_)
            victim = WorstWorkingLocked(nullptr, now, victimScore);
        else
            return true;
        if (victim == nullptr || victimScore < ScoreOfNewcomerLocked(entry, now))
        {
            ++refused_;
            return false;
        }
        ++workingGivenUp_;
        RetireLocked(*victim);
        // The retired victim is told to the let-go handler once the lock is released.
        letGoToTell_ = true;
        return true;
    }

    // Called by the watcher when a silent connection's first message is whole. The connection
    // leaves the watch and the silent counts before it is judged for a working place, and keeps
    // its id and deadline.
    void PendingConnections::PromoteLocked(Entry& entry, Clock::time_point now)
    {
        watcher_->Remove(entry.descriptor);
        --silent_;
        if (--silentPerAddress_[entry.sourceAddress] == 0)
            silentPerAddress_.erase(entry.sourceAddress);
        entry.connection->Advance(Stage::Hello);
        if (!AdmitWorkingLocked(entry, now))
        {
            // Refused, not wasteful: it goes with its work.
            entries_.erase(entry.id);
            return;
        }
        ++working_;
        ++workingPerAddress_[entry.sourceAddress];
        entry.place = Entry::Place::Working;
        try
        {
            StartTaskLocked(entry);
        }
        catch (const std::exception& exception)
        {
            // Logged and undone here rather than thrown out of the watcher's loop.
            PAL_LOG(Pal::Logging::Warning, "Cannot start the work of a connection from " << entry.sourceAddress << ": "
                                                                                         << exception.what());
            --working_;
            if (--workingPerAddress_[entry.sourceAddress] == 0)
                workingPerAddress_.erase(entry.sourceAddress);
            entries_.erase(entry.id);
        }
    }

    // Removes a silent entry entirely. waste is false only when the set closes, so closing counts
    // against no one.
    void PendingConnections::DropSilentLocked(Entry& entry, Clock::time_point now, bool waste)
    {
        watcher_->Remove(entry.descriptor);
        --silent_;
        if (--silentPerAddress_[entry.sourceAddress] == 0)
            silentPerAddress_.erase(entry.sourceAddress);
        if (waste)
            standing_->AddWaste(entry.party, now);
        // Its work, which owns the socket, goes with it.
        entries_.erase(entry.id);
    }

    // Runs the connection's work on its own std::async thread and always ends with Finish for the
    // entry's id, even when the work throws. The captured shared_ptr keeps the Connection alive
    // for the work whatever becomes of the entry.
    void PendingConnections::StartTaskLocked(Entry& entry)
    {
        if (entry.socket != nullptr)
            entry.shutdown = std::make_unique<Pal::Network::SocketShutdownHandle>(*entry.socket);
        const std::uint64_t id = entry.id;
        tasks_.push_back(std::async(std::launch::async,
                                    [this, id, connection = entry.connection, work = std::move(entry.work)]() mutable {
                                        try
                                        {
                                            // Ended here, with whatever it owns, not when its task is cleared away.
                                            Work running = std::move(work);
                                            running(*connection);
                                        }
                                        catch (const std::exception& exception)
                                        {
                                            PAL_LOG(Pal::Logging::Info, "Pending connection failed: " << exception.what());
                                        }
                                        catch (...)
                                        {
                                        }
                                        Finish(id);
                                    }));
    }

    // The entry frees its place for a newcomer at once, but stays in entries_ as Retired until its
    // task reaches Finish.
    void PendingConnections::RetireLocked(Entry& entry)
    {
        LeavePlaceLocked(entry);
        entry.place = Entry::Place::Retired;
        entry.ShutDown();
    }

    // Silent and retired entries hold no working or handed count. The silent counts are kept by
    // the callers that remove an entry from the watch.
    void PendingConnections::LeavePlaceLocked(Entry& entry)
    {
        if (entry.place == Entry::Place::Working)
        {
            --working_;
            if (--workingPerAddress_[entry.sourceAddress] == 0)
                workingPerAddress_.erase(entry.sourceAddress);
        }
        else if (entry.place == Entry::Place::Handed)
        {
            --handed_;
        }
    }

    // When its task ends, an entry that never succeeded adds waste to its party unless the set is
    // closed, and that includes retired victims. failed_ counts only those that ended on their own
    // from a working place.
    void PendingConnections::Finish(std::uint64_t id)
    {
        std::unique_ptr<Entry> entry;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            const auto found = entries_.find(id);
            if (found == entries_.end())
                return;
            entry = std::move(found->second);
            entries_.erase(found);
            const bool working = entry->place == Entry::Place::Working;
            LeavePlaceLocked(*entry);
            if (!entry->connection->HasSucceeded() && !closed_)
            {
                standing_->AddWaste(entry->party, Clock::now());
                // One given up is counted already.
                if (working)
                    ++failed_;
            }
        }
        // The duplicate descriptor closes here, outside the lock.
    }

    // Reached from Succeed. Retirement cancels under this same lock, so either the claim comes
    // first and the entry turns Handed, which no victim search or deadline gives up, or the cancel
    // comes first and the claim fails.
    bool PendingConnections::Claim(Connection& connection)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A connection let go was cancelled under this lock: its socket may be shut down already.
        if (connection.cancelled_)
            return false;
        connection.succeeded_ = true;
        const auto found = entries_.find(connection.id_);
        if (found != entries_.end())
        {
            Entry& entry = *found->second;
            standing_->AddSuccess(entry.party.address, Clock::now());
            // Its place is free at once: what its task does from here (the answer, the report, the
            // session's start) is the session's, and under load it may take a while.
            if (entry.place == Entry::Place::Working)
            {
                LeavePlaceLocked(entry);
                entry.place = Entry::Place::Handed;
                ++handed_;
            }
        }
        return true;
    }

    // Higher is worse. The score is the party's standing, less 2 when the connection is at
    // Request, having reached it within PromptTime of its start; for example, standing 3 with a
    // prompt request scores 1.
    std::int64_t PendingConnections::WorkingScoreLocked(const Entry& entry, Clock::time_point now)
    {
        const std::int64_t penalty = standing_->StandingOf(entry.party, now);
        const Connection& connection = *entry.connection;
        // Only a login request read as soon as a real client sends one earns a rank.
        const bool prompt = connection.GetStage() == Stage::Request &&
                            connection.GetStageStart() - connection.GetStart() <= PromptTime;
        return penalty - (prompt ? 2 : 0);
    }

    // A newcomer has done nothing yet, so it gets no prompt bonus and competes on standing alone.
    std::int64_t PendingConnections::ScoreOfNewcomerLocked(const Entry& entry, Clock::time_point now)
    {
        return standing_->StandingOf(entry.party, now);
    }

    // penalty is written only when an entry is found, and a null ofAddress searches every address.
    // The strict comparison keeps the first entry met among equals.
    PendingConnections::Entry* PendingConnections::WorstSilentLocked(const std::string* ofAddress,
                                                                     Clock::time_point now, std::uint32_t& penalty)
    {
        // The entries go from oldest to newest, so the first found of a penalty is the oldest.
        Entry* worst = nullptr;
        for (auto& item : entries_)
        {
            Entry& entry = *item.second;
            if (entry.place != Entry::Place::Silent || (ofAddress != nullptr && entry.sourceAddress != *ofAddress))
                continue;
            const std::uint32_t entryPenalty = standing_->StandingOf(entry.party, now);
            if (worst == nullptr || entryPenalty > penalty)
            {
                worst = &entry;
                penalty = entryPenalty;
            }
        }
        return worst;
    }

    // Picks the highest score. Among equal scores, one stalled at Secured for longer than
    // RequestWait goes before one that is not, and otherwise the one with the earlier stage start
    // goes.
    PendingConnections::Entry* PendingConnections::WorstWorkingLocked(const std::string* ofAddress,
                                                                      Clock::time_point now, std::int64_t& score)
    {
        Entry* worst = nullptr;
        bool worstStalls = false;
        Clock::time_point worstStageStart;
        for (auto& item : entries_)
        {
            Entry& entry = *item.second;
            // One that succeeded belongs to its session or transfer already and leaves at once.
            if (entry.place != Entry::Place::Working || entry.connection->HasSucceeded() ||
                (ofAddress != nullptr && entry.sourceAddress != *ofAddress))
                continue;
            const std::int64_t entryScore = WorkingScoreLocked(entry, now);
            // Of equals, one that stalls after its handshake, then the one that has stayed longest
            // where it is: both go before one still moving on at a client's pace.
            const Clock::time_point stageStart = entry.connection->GetStageStart();
            const bool stalls = entry.connection->GetStage() == Stage::Secured && now - stageStart > RequestWait;
            const bool worse = worst == nullptr || entryScore > score ||
                               (entryScore == score && (stalls != worstStalls ? stalls : stageStart < worstStageStart));
            if (worse)
            {
                worst = &entry;
                score = entryScore;
                worstStalls = stalls;
                worstStageStart = stageStart;
            }
        }
        return worst;
    }

    // Gives up every connection past its deadline that has neither succeeded nor been retired.
    // Returns the earliest deadline still ahead, or time_point::max when there is none.
    PendingConnections::Clock::time_point PendingConnections::EnforceDeadlinesLocked(Clock::time_point now)
    {
        Clock::time_point next = Clock::time_point::max();
        bool retired = false;
        for (auto item = entries_.begin(); item != entries_.end();)
        {
            Entry& entry = *item->second;
            // Advanced before DropSilentLocked may erase the entry, so the loop never steps from
            // an erased iterator.
            ++item;
            if (entry.place == Entry::Place::Retired || entry.connection->HasSucceeded())
                continue;
            if (entry.connection->Deadline() > now)
            {
                next = std::min(next, entry.connection->Deadline());
                continue;
            }
            // A silent connection is dropped as waste at once; a working one is retired, and its
            // waste is added when its task finishes.
            if (entry.place == Entry::Place::Silent)
            {
                DropSilentLocked(entry, now, true);
                ++silentGivenUp_;
            }
            else
            {
                RetireLocked(entry);
                ++workingGivenUp_;
                retired = true;
            }
        }
        if (retired)
            letGoToTell_ = true;
        ReportLocked(now);
        return next;
    }

    // Under the lock, each pass enforces the deadlines and records watchUntil_. Then, unlocked, it
    // tells the let-go handler and waits on the readiness watch with the computed timeout. Back
    // under the lock, it judges the sockets reported ready.
    void PendingConnections::Watch()
    {
        Pal::Threading::SetThreadName("PendingConnections");
        std::unique_lock<std::mutex> lock(mutex_);
        while (!closed_)
        {
            const Clock::time_point now = Clock::now();
            const Clock::time_point next = EnforceDeadlinesLocked(now);
            const int timeout = MillisecondsUntil(next, now);
            // Lets WakeWatcherForLocked see when this wait ends, so a newcomer with an earlier
            // deadline wakes the watcher.
            watchUntil_ = timeout < 0 ? Clock::time_point::max() : now + std::chrono::milliseconds(timeout);
            // What the deadlines and the promotions of the last pass let go.
            const std::function<void()> letGo = TakeLetGoLocked();
            lock.unlock();
            if (letGo)
                letGo();
            const std::vector<std::uint64_t> ready = watcher_->Wait(timeout);
            lock.lock();
            // While awake, the watcher recomputes deadlines before its next wait, so no newcomer
            // needs to wake it.
            watchUntil_ = Clock::time_point::min();
            if (closed_)
                break;
            const Clock::time_point woken = Clock::now();
            for (const std::uint64_t id : ready)
            {
                const auto found = entries_.find(id);
                if (found == entries_.end() || found->second->place != Entry::Place::Silent)
                    continue;
                Entry& entry = *found->second;
                // One whose message is not yet whole is reported again when more of it arrives.
                const FirstMessage::Arrival arrival = firstMessage_.Peek(entry.descriptor);
                if (arrival == FirstMessage::Arrival::Whole)
                    PromoteLocked(entry, woken);
                else if (arrival == FirstMessage::Arrival::Never)
                    DropSilentLocked(entry, woken, true);
            }
        }
    }

    // Returns a copy of the handler and clears the flag, so several let-gos between two tellings
    // make one call. It returns an empty function when nothing was let go.
    std::function<void()> PendingConnections::TakeLetGoLocked()
    {
        if (!letGoToTell_)
            return {};
        letGoToTell_ = false;
        return letGo_;
    }

    // watchUntil_ is reset after a wake, so further earlier deadlines do not wake the watcher
    // again before its next pass.
    void PendingConnections::WakeWatcherForLocked(Clock::time_point deadline)
    {
        // Deadlines come in the order of the starts, so the watcher mostly knows of an earlier one.
        if (deadline < watchUntil_)
        {
            watcher_->Wake();
            watchUntil_ = Clock::time_point::min();
        }
    }

    // Moves the futures of finished tasks to the caller, which destroys them after the lock is
    // released. Unfinished tasks stay in tasks_.
    void PendingConnections::ReapFinishedTasksLocked(std::vector<std::future<void>>& finished)
    {
        const auto ready = std::partition(tasks_.begin(), tasks_.end(), [](std::future<void>& task) {
            return task.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
        });
        std::move(ready, tasks_.end(), std::back_inserter(finished));
        tasks_.erase(ready, tasks_.end());
    }

    // Drops silent entries without waste and retires every other entry, handed ones included, so
    // connections already handed over whose tasks still run have their sockets shut down too. The
    // tasks and the watcher are waited for after unlocking, because each task's Finish and the
    // watcher's loop take the lock.
    void PendingConnections::Close()
    {
        std::vector<std::future<void>> tasks;
        std::thread watcher;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            closed_ = true;
            const Clock::time_point now = Clock::now();
            for (auto item = entries_.begin(); item != entries_.end();)
            {
                Entry& entry = *item->second;
                ++item;
                if (entry.place == Entry::Place::Silent)
                    DropSilentLocked(entry, now, false);
                else
                    RetireLocked(entry);
            }
            tasks.swap(tasks_);
            watcher.swap(watchThread_);
            // Cleared so that a Start after Open starts a new watcher thread.
            watching_ = false;
        }
        watcher_->Wake();
        for (std::future<void>& task : tasks)
            task.wait();
        if (watcher.joinable())
            watcher.join();
    }

    // Writes at most one summary per ReportInterval, and only when something was given up, refused
    // or failed. The counts restart each interval either way.
    void PendingConnections::ReportLocked(Clock::time_point now)
    {
        if (now - lastReport_ < ReportInterval)
            return;
        if (silentGivenUp_ + workingGivenUp_ + refused_ + failed_ > 0)
        {
            const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now - lastReport_).count();
            PAL_LOG(Pal::Logging::Info, description_ << ": in the last " << seconds << " s, " << failed_
                                                     << " ended by themselves without success, " << silentGivenUp_
                                                     << " that had not sent their first message whole and "
                                                     << workingGivenUp_
                                                     << " at work were given up for others or at their deadline, and "
                                                     << refused_ << " newcomers were refused, the places being full");
        }
        silentGivenUp_ = 0;
        workingGivenUp_ = 0;
        refused_ = 0;
        failed_ = 0;
        lastReport_ = now;
    }

    void PendingConnections::SetDescription(std::string description)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        description_ = std::move(description);
    }

    void PendingConnections::SetLetGoHandler(std::function<void()> handler)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        letGo_ = std::move(handler);
    }

    // Lets Start admit again. Close has dropped every silent entry and waited for every task by
    // then.
    void PendingConnections::Open()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = false;
    }

    // Only silent and working places are counted; handed and retired entries are not.
    std::size_t PendingConnections::GetCount() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return silent_ + working_;
    }

    std::size_t PendingConnections::GetSilentCount() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return silent_;
    }
}
