#pragma once

#include "Pal/IO/Detail/IFileWatcherImpl.h"
#include "Pal/IO/Detail/InotifyDescriptor.h"
#include "Pal/IO/Detail/WatchedFolderTable.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Pal::IO::Detail
{
    // One watch: fixed once added, shared with a delivery in progress so that a removal never pulls
    // the listener away from under a running call.
    struct DirectoryWatch
    {
        std::int32_t id = 0;
        std::wstring folder;
        // The folder as an absolute UTF-8 path, for the system calls.
        std::string root;
        bool recursive = true;
        std::shared_ptr<IFileWatchListener> listener;
    };

    // The watcher on inotify: one descriptor for all watches, one inotify watch per folder of a tree.
    // New folders are watched and then scanned, so files created in them before their watch existed
    // are still reported. A queue overflow rescans every watch and reports all its files as added.
    // The mutex guards the watch table, since a watch may be removed by identifier from any thread.
    class FileWatcherInotify : public IFileWatcherImpl
    {
    public:
        FileWatcherInotify();
        ~FileWatcherInotify() override;
        FileWatcherInotify(const FileWatcherInotify&) = delete;
        FileWatcherInotify& operator=(const FileWatcherInotify&) = delete;

        std::int32_t AddWatch(const std::wstring& folder, std::unique_ptr<IFileWatchListener> listener,
                              bool recursive) override;
        void RemoveWatchByPath(const std::wstring& folder) override;
        void RemoveWatch(std::int32_t watchId) override;
        std::size_t Update() override;
        bool WaitForChanges(int timeoutMilliseconds) override;
        // The action code is the event's inotify mask.
        void HandleAction(const DirectoryWatch& watch, const std::wstring& fileName, std::uint32_t systemAction) override;

    private:
        struct Notification
        {
            std::int32_t watchId = 0;
            std::wstring fileName;
            // The inotify mask of the change.
            std::uint32_t mask = 0;
        };

        using Lock = std::unique_lock<std::mutex>;
        using VisitedFolders = std::set<std::pair<int, std::string>>;

        std::shared_ptr<const DirectoryWatch> TakeWatch(Lock& lock, std::int32_t watchId);
        void ReleaseFolders(const std::vector<int>& descriptors);

        void TranslateEvents(const char* events, std::size_t length);
        void HandleEvent(const WatchedFolder& seenAs, std::uint32_t mask, const std::string& name);
        void RescanAll();
        // Watches the folder at relativePath and, for a recursive watch, every folder below it; reports
        // the files found as added when asked. False when the first folder cannot be watched.
        bool WatchTree(const DirectoryWatch& watch, const std::string& relativePath, bool reportFiles,
                       VisitedFolders* visited);
        void Queue(std::int32_t watchId, const std::string& relativeName, std::uint32_t mask);

        std::size_t DeliverPending();
        bool IsBeingDelivered(std::int32_t watchId) const;

        const InotifyDescriptor descriptor_;
        std::vector<char> buffer_;

        std::mutex mutex_;
        std::condition_variable deliveryFinished_;
        std::int32_t lastId_ = 0;
        std::map<std::int32_t, std::shared_ptr<const DirectoryWatch>> watches_;
        WatchedFolderTable folders_;
        std::deque<Notification> pending_;
        // The watches whose listeners are being called (nested when a listener pumps), and the thread
        // that calls them.
        std::vector<std::int32_t> delivering_;
        std::thread::id deliveringThread_;
    };
}
