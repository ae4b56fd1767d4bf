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
    struct PendingConnections::Entry
    {
        std::string sourceAddress;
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
        auto entry = std::make_unique<Entry>();
        entry->sourceAddress = sourceAddress;
        entry->connection = std::make_shared<Connection>(Clock::now() + timeLimit_);
        if (tcpSocket != nullptr)
            entry->shutdown = std::make_unique<Pal::Network::SocketShutdownHandle>(*tcpSocket);
        const std::shared_ptr<Connection> connection = entry->connection;

        std::lock_guard<std::mutex> lock(mutex_);
        ReapFinishedTasksLocked();
        // Connections being shut down still hold their tasks until they notice.
        if (closed_ || totalLimit_ == 0 || perAddressLimit_ == 0 || entries_.size() >= 2 * totalLimit_)
            return false;
        MakeRoomLocked(sourceAddress);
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
            for (auto& item : entries_)
            {
                Entry& entry = *item.second;
                if (entry.shutDown)
                    continue;
                if (entry.connection->Deadline() <= now)
                    RetireLocked(entry);
                else
                    next = std::min(next, entry.connection->Deadline());
            }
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

    void PendingConnections::MakeRoomLocked(const std::string& sourceAddress)
    {
        const auto found = perAddress_.find(sourceAddress);
        const std::size_t fromAddress = found == perAddress_.end() ? 0 : found->second;
        std::string victimAddress;
        if (fromAddress >= perAddressLimit_)
            victimAddress = sourceAddress;
        else if (counted_ >= totalLimit_ || (fromAddress > 0 && counted_ + reserve_ >= totalLimit_))
            victimAddress = BusiestAddressLocked();
        else
            return;
        if (Entry* const victim = OldestOfLocked(victimAddress))
        {
            PAL_LOG(Pal::Logging::Debug, "Too many connections waiting; closed the oldest from "
                                             << victimAddress << " for a new one from " << sourceAddress);
            RetireLocked(*victim);
        }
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

    std::string PendingConnections::BusiestAddressLocked()
    {
        // Of equally busy addresses, the one whose oldest connection waits longest.
        std::string busiest;
        std::size_t most = 0;
        for (const auto& item : entries_)
        {
            if (!item.second->counted)
                continue;
            const std::size_t count = perAddress_[item.second->sourceAddress];
            if (count > most)
            {
                most = count;
                busiest = item.second->sourceAddress;
            }
        }
        return busiest;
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
