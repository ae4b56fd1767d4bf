#include "Vantorel/Core/Server/PendingConnections.h"

#include "Pal/Logging/Logging.h"
#include "Pal/Network/Socket.h"
#include "Pal/Network/SocketShutdownHandle.h"
#include "Pal/Threading/CurrentThread.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace Vantorel::Core::Server
{
    namespace
    {
        // Addresses whose recent starts are remembered, per allowed pending connection.
        constexpr std::size_t RecentAddressesPerPlace = 8;
    }

    struct PendingConnections::Entry
    {
        std::string sourceAddress;
        PendingConnections::Clock::time_point started;
        std::shared_ptr<Connection> connection;
        std::unique_ptr<Pal::Network::SocketShutdownHandle> shutdown;
        bool shutDown = false;
        // Still counted against the caps.
        bool counted = true;

        void ShutDown()
        {
            connection->Cancel();
            if (shutdown && !shutDown)
                shutdown->Shutdown();
            shutDown = true;
        }
    };

    PendingConnections::PendingConnections(std::size_t totalLimit, std::size_t perAddressLimit,
                                           std::chrono::milliseconds timeLimit)
        : totalLimit_(totalLimit)
        , perAddressLimit_(perAddressLimit)
        , reserve_(totalLimit / 4)
        , timeLimit_(timeLimit)
    {
    }

    PendingConnections::~PendingConnections()
    {
        Close();
    }

    bool PendingConnections::Start(const std::string& sourceAddress, const Pal::Network::Socket* tcpSocket, Work work)
    {
        const Clock::time_point now = Clock::now();
        auto entry = std::make_unique<Entry>();
        entry->sourceAddress = sourceAddress;
        entry->started = now;
        entry->connection = std::make_shared<Connection>(now + timeLimit_);
        if (tcpSocket != nullptr)
            entry->shutdown = std::make_unique<Pal::Network::SocketShutdownHandle>(*tcpSocket);
        const std::shared_ptr<Connection> connection = entry->connection;

        std::lock_guard<std::mutex> lock(mutex_);
        ReapFinishedTasksLocked();
        // Connections being shut down still hold their tasks until they notice.
        if (closed_ || totalLimit_ == 0 || perAddressLimit_ == 0 || entries_.size() >= 2 * totalLimit_)
            return false;
        NoteStartLocked(sourceAddress, now);
        if (!MakeRoomLocked(sourceAddress, now))
            return false;
        std::size_t& fromAddress = perAddress_[sourceAddress];
        if (!watching_)
        {
            watcher_ = std::thread([this]() { Watch(); });
            watching_ = true;
        }
        const std::uint64_t id = nextId_++;
        entries_.emplace(id, std::move(entry));
        ++fromAddress;
        ++counted_;
        try
        {
            tasks_.push_back(std::async(std::launch::async, [this, id, connection, work = std::move(work)]() {
                try
                {
                    work(*connection);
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
        catch (...)
        {
            entries_.erase(id);
            --counted_;
            if (--fromAddress == 0)
                perAddress_.erase(sourceAddress);
            throw;
        }
        changed_.notify_all();
        return true;
    }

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
            if (entry->counted)
            {
                entry->counted = false;
                --counted_;
                const auto address = perAddress_.find(entry->sourceAddress);
                if (address != perAddress_.end() && --address->second == 0)
                    perAddress_.erase(address);
            }
        }
        changed_.notify_all();
        // The duplicate descriptor closes here, outside the lock.
    }

    void PendingConnections::Watch()
    {
        Pal::Threading::SetThreadName("PendingConnections");
        std::unique_lock<std::mutex> lock(mutex_);
        while (!closed_)
        {
            Clock::time_point next = Clock::time_point::max();
            const Clock::time_point now = Clock::now();
            bool retired = false;
            for (auto& item : entries_)
            {
                Entry& entry = *item.second;
                if (entry.shutDown)
                    continue;
                if (entry.connection->Deadline() <= now)
                {
                    RetireLocked(entry);
                    retired = true;
                }
                else
                    next = std::min(next, entry.connection->Deadline());
            }
            if (retired && letGo_)
                letGo_();
            if (next == Clock::time_point::max())
                changed_.wait(lock);
            else
                changed_.wait_until(lock, next);
        }
    }

    void PendingConnections::RetireLocked(Entry& entry)
    {
        if (entry.counted)
        {
            entry.counted = false;
            --counted_;
            const auto address = perAddress_.find(entry.sourceAddress);
            if (address != perAddress_.end() && --address->second == 0)
                perAddress_.erase(address);
        }
        entry.ShutDown();
    }

    bool PendingConnections::MakeRoomLocked(const std::string& sourceAddress, Clock::time_point now)
    {
        const auto found = perAddress_.find(sourceAddress);
        const std::size_t fromAddress = found == perAddress_.end() ? 0 : found->second;
        Entry* victim = nullptr;
        if (fromAddress >= perAddressLimit_)
            victim = OldestOfLocked(sourceAddress);
        else if (counted_ >= totalLimit_ || (fromAddress > 0 && counted_ + reserve_ >= totalLimit_))
            victim = BusiestVictimLocked(now);
        else
            return true;
        if (victim == nullptr)
        {
            PAL_LOG(Pal::Logging::Debug, "Too many connections waiting, none of them to close; refused one from "
                                             << sourceAddress);
            return false;
        }
        PAL_LOG(Pal::Logging::Debug, "Too many connections waiting; closed the oldest from "
                                         << victim->sourceAddress << " for a new one from " << sourceAddress);
        RetireLocked(*victim);
        if (letGo_)
            letGo_();
        return true;
    }

    PendingConnections::Entry* PendingConnections::OldestOfLocked(const std::string& sourceAddress)
    {
        // The identifiers grow with time, so the first found is the oldest.
        for (auto& item : entries_)
        {
            if (item.second->counted && item.second->sourceAddress == sourceAddress)
                return item.second.get();
        }
        return nullptr;
    }

    PendingConnections::Entry* PendingConnections::BusiestVictimLocked(Clock::time_point now)
    {
        // Of equally busy addresses, the one whose oldest connection waits longest: the entries go
        // from oldest to newest, so the first address found of a business wins.
        Entry* victim = nullptr;
        std::size_t most = 0;
        for (auto& item : entries_)
        {
            Entry& entry = *item.second;
            if (!entry.counted)
                continue;
            const std::size_t business =
                std::max(perAddress_[entry.sourceAddress], RecentStartsLocked(entry.sourceAddress, now));
            if (business > most)
            {
                most = business;
                victim = &entry;
            }
        }
        if (victim != nullptr && most <= 1 && now - victim->started < LoneGrace)
            return nullptr;
        return victim;
    }

    void PendingConnections::NoteStartLocked(const std::string& sourceAddress, Clock::time_point now)
    {
        auto found = recentStarts_.find(sourceAddress);
        if (found == recentStarts_.end())
        {
            const std::size_t limit = RecentAddressesPerPlace * totalLimit_;
            if (recentStarts_.size() >= limit)
            {
                for (auto item = recentStarts_.begin(); item != recentStarts_.end();)
                {
                    if (now - item->second.windowStart >= timeLimit_)
                        item = recentStarts_.erase(item);
                    else
                        ++item;
                }
            }
            if (recentStarts_.size() >= limit)
            {
                const auto stalest = std::min_element(recentStarts_.begin(), recentStarts_.end(),
                                                      [](const auto& left, const auto& right) {
                                                          return left.second.windowStart < right.second.windowStart;
                                                      });
                recentStarts_.erase(stalest);
            }
            found = recentStarts_.emplace(sourceAddress, RecentStarts{0, now}).first;
        }
        RecentStarts& recent = found->second;
        if (now - recent.windowStart >= timeLimit_)
            recent = RecentStarts{0, now};
        ++recent.count;
    }

    std::size_t PendingConnections::RecentStartsLocked(const std::string& sourceAddress, Clock::time_point now) const
    {
        const auto found = recentStarts_.find(sourceAddress);
        if (found == recentStarts_.end() || now - found->second.windowStart >= timeLimit_)
            return 0;
        return found->second.count;
    }

    void PendingConnections::ReapFinishedTasksLocked()
    {
        tasks_.erase(std::remove_if(tasks_.begin(), tasks_.end(),
                                    [](std::future<void>& task) {
                                        return task.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
                                    }),
                     tasks_.end());
    }

    void PendingConnections::Close()
    {
        std::vector<std::future<void>> tasks;
        std::thread watcher;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            closed_ = true;
            for (auto& item : entries_)
                item.second->ShutDown();
            tasks.swap(tasks_);
            watcher.swap(watcher_);
            watching_ = false;
        }
        changed_.notify_all();
        for (std::future<void>& task : tasks)
            task.wait();
        if (watcher.joinable())
            watcher.join();
    }

    void PendingConnections::SetLetGoHandler(std::function<void()> handler)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        letGo_ = std::move(handler);
    }

    void PendingConnections::Open()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = false;
    }

    std::size_t PendingConnections::GetCount() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return counted_;
    }
}
