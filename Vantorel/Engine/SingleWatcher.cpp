#include "Vantorel/Engine/SingleWatcher.h"

#include "Pal/ArgumentChecks.h"
#include "Pal/IO/DirectoryListing.h"
#include "Pal/IO/FileHandle.h"
#include "Pal/IO/FileSystem.h"
#include "Pal/IO/FileWatcher.h"
#include "Pal/IO/Path.h"
#include "Pal/Logging/Logging.h"
#include "Pal/Text/PathText.h"
#include "Pal/Time/DateTimeBase.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <utility>

namespace Vantorel::Engine
{
    namespace
    {
        using Clock = std::chrono::steady_clock;

        // How often the watcher's thread, waiting for changes, looks whether it is to stop.
        constexpr std::chrono::milliseconds StopCheckInterval{50};

        // When the system last reported the path; the earliest time for files listed at the start,
        // of which no change has been seen.
        using PendingPaths = std::map<std::wstring, Clock::time_point>;

        // The size and last-write time of a file when it was last looked at, and when they last
        // changed from one look to the next.
        struct Observation
        {
            std::uint64_t size = 0;
            std::int64_t lastWrite = 0;
            Clock::time_point changedAt = Clock::time_point::min();
        };

        // Hands every change of the watch to one callback; deletions are of no interest.
        class UpdateListener : public Pal::IO::IFileWatchListener
        {
        public:
            explicit UpdateListener(std::function<void(const std::wstring&, const std::wstring&)> callback)
                : callback_(std::move(callback))
            {
            }

            void OnFileAction(std::int32_t, const std::wstring& folder, const std::wstring& fileName,
                              Pal::IO::FileWatchAction action) override
            {
                if (action == Pal::IO::FileWatchAction::Deleted)
                    return;
                callback_(folder, fileName);
            }

        private:
            std::function<void(const std::wstring&, const std::wstring&)> callback_;
        };
    }

    class SingleWatcher::Impl : public std::enable_shared_from_this<SingleWatcher::Impl>
    {
    public:
        Impl(const std::wstring& folder, std::chrono::milliseconds settleTime) : folder(folder), settleTime(settleTime)
        {
        }

        // On the creating thread, once the watch is in place (or has failed), so that a file created
        // meanwhile is listed, reported, or both, but never missed.
        void QueueExistingFiles()
        {
            const std::wstring root = Pal::IO::WithForwardSlashes(folder);
            for (const std::wstring& path : Pal::IO::ListFilesRecursive(root))
            {
                // The listing holds folders too.
                if (!Pal::IO::IsFile(path))
                    continue;
                // Only the leading root goes: the same text deeper in the path is part of a name.
                if (path.compare(0, root.size(), root) != 0)
                    continue;
                std::wstring relative = path.substr(root.size());
                if (!relative.empty() && relative.front() == L'/')
                    relative.erase(0, 1);
                if (relative.empty())
                    continue;
                // A report of the watch that came first stays: that file is new.
                const std::lock_guard<std::mutex> lock(mutex);
                pending.emplace(std::move(relative), Clock::time_point::min());
            }
        }

        // The listener's callback, on the watcher's thread.
        void QueuePath(const std::wstring& name)
        {
            // Temporary and hidden files are not the user's files (the listings' rule); a tool that
            // writes one and renames it into place is reported again under the final name. What is
            // moved into a recycle bin was deleted, as the listings leave it out too.
            if (name.empty() || Pal::IO::IsHiddenName(name) || Pal::IO::LiesInRecycleBin(name))
                return;
            const std::lock_guard<std::mutex> lock(mutex);
            pending[name] = Clock::now();
        }

        void Run()
        {
            try
            {
                try
                {
                    StartWatching();
                }
                catch (...)
                {
                    watchStarted.set_value();
                    throw;
                }
                watchStarted.set_value();
                while (running.load())
                {
                    fileWatcher.Update();
                    // Sleeps in the system until a change arrives; the time-out only bounds how long
                    // a stop waits for this thread.
                    fileWatcher.WaitForChanges(StopCheckInterval);
                }
            }
            catch (const std::exception& e)
            {
                PAL_LOG(Pal::Logging::Info, "Error in folder watcher: " << e.what());
            }
        }

        void StartWatching()
        {
            std::shared_ptr<Impl> self = shared_from_this();
            auto listener = std::make_unique<UpdateListener>(
                [self](const std::wstring&, const std::wstring& name) { self->QueuePath(name); });
            watchId = fileWatcher.AddWatch(folder, std::move(listener)).Value();
        }

        // After the thread has been joined: the file watcher allows this from any thread.
        void StopWatching()
        {
            if (watchId == Pal::IO::WatchId::None)
                return;
            fileWatcher.RemoveWatch(watchId);
            watchId = Pal::IO::WatchId::None;
        }

        bool GetChangedPaths(std::vector<std::wstring>* result)
        {
            Pal::CheckNotNull(result, "result");
            result->clear();

            PendingPaths taken;
            {
                const std::lock_guard<std::mutex> lock(mutex);
                taken.swap(pending);
            }
            if (taken.empty())
                return false;

            PendingPaths retries;
            for (const auto& [path, reportedAt] : taken)
            {
                const std::wstring fullPath = Pal::IO::Combine(folder, path);
                if (Pal::IO::IsDirectory(fullPath))
                {
                    observations.erase(path);
                    continue;
                }
                if (Pal::IO::IsFile(fullPath) && HasSettled(path, fullPath, reportedAt) && IsClosedEverywhere(fullPath))
                {
                    observations.erase(path);
                    result->push_back(path);
                    continue;
                }
                retries.emplace(path, reportedAt);
            }

            if (!retries.empty())
            {
                const std::lock_guard<std::mutex> lock(mutex);
                for (const auto& [path, reportedAt] : retries)
                {
                    auto inserted = pending.emplace(path, reportedAt);
                    if (!inserted.second)
                        inserted.first->second = std::max(inserted.first->second, reportedAt);
                }
            }
            return !result->empty();
        }

        // Its size and last-write time have stayed the same for the settle time since the last
        // change seen, by the system's report or by our own looks.
        bool HasSettled(const std::wstring& path, const std::wstring& fullPath, Clock::time_point reportedAt)
        {
            const Clock::time_point now = Clock::now();
            const std::uint64_t size = Pal::IO::GetFileSize(fullPath);
            const std::int64_t lastWrite = Pal::IO::GetLastWriteTime(fullPath).SecondsSinceEpoch();

            const auto found = observations.find(path);
            if (found == observations.end())
            {
                Observation& first = observations[path];
                first.size = size;
                first.lastWrite = lastWrite;
                // A file written in the last moments (or dated in the future) may still be growing
                // even though nobody holds it open right now.
                if (lastWrite >= Pal::UtcDateTime::Now().SecondsSinceEpoch() - 1)
                    first.changedAt = now;
            }
            else if (found->second.size != size || found->second.lastWrite != lastWrite)
            {
                found->second.size = size;
                found->second.lastWrite = lastWrite;
                found->second.changedAt = now;
            }

            const Clock::time_point lastChange = std::max(reportedAt, observations[path].changedAt);
            return lastChange == Clock::time_point::min() || now - lastChange >= settleTime;
        }

        // No other descriptor, in any process, has the file open.
        static bool IsClosedEverywhere(const std::wstring& fullPath)
        {
            Pal::IO::FileHandle handle;
            const bool opened = handle.TryOpen(fullPath, Pal::IO::OpenFlag::ReadOnly | Pal::IO::OpenFlag::Exclusive);
            handle.Close();
            return opened;
        }

        Pal::IO::FileWatcher fileWatcher;
        std::int32_t watchId = Pal::IO::WatchId::None;
        std::atomic<bool> running{false};
        PendingPaths pending;
        const std::wstring folder;
        std::mutex mutex;
        // Set by the watcher's thread once its watch is registered or has failed.
        std::promise<void> watchStarted;
        // Only the thread of the pass reads and writes these.
        const std::chrono::milliseconds settleTime;
        std::map<std::wstring, Observation> observations;
    };

    SingleWatcher::SingleWatcher(const std::wstring& folder, std::chrono::milliseconds settleTime)
        : impl_(std::make_shared<Impl>(folder, settleTime))
    {
        std::future<void> watchStarted = impl_->watchStarted.get_future();
        Start();
        watchStarted.wait();
        try
        {
            impl_->QueueExistingFiles();
        }
        catch (...)
        {
            Stop();
            throw;
        }
    }

    SingleWatcher::~SingleWatcher()
    {
        Stop();
    }

    void SingleWatcher::Stop()
    {
        if (impl_ == nullptr)
            return;
        impl_->running.store(false);
        if (thread_.joinable())
            thread_.join();
        impl_->StopWatching();
        impl_.reset();
    }

    void SingleWatcher::Start()
    {
        impl_->running.store(true);
        std::shared_ptr<Impl> impl = impl_;
        thread_ = std::thread([impl] { impl->Run(); });
    }

    bool SingleWatcher::GetChangedPaths(std::vector<std::wstring>* result)
    {
        return impl_->GetChangedPaths(result);
    }
}
