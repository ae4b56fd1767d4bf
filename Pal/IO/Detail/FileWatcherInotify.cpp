/*
 * Turns inotify events into per-watch file notifications. AddWatch records a watch and every
 * folder of its tree in the folder table. Update reads raw events and translates them, under the
 * mutex, into a queue of pending notifications. It then delivers them one at a time with the mutex
 * released, so listeners can add watches, remove watches or pump. Folder creation, moves and
 * deletion keep the table in step with the disk, and a queue overflow rescans every watch. Removal
 * waits on a condition variable until no other thread is calling the removed watch's listener.
 */
#include "Pal/IO/Detail/FileWatcherInotify.h"

#include "Pal/ArgumentChecks.h"
#include "Pal/IO/Detail/WatchedNames.h"
#include "Pal/IO/FileWatcherExceptions.h"
#include "Pal/Logging/Logging.h"
#include "Pal/Text/PathText.h"
#include "Pal/Text/Utf8.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/inotify.h>
#include <system_error>

namespace Pal::IO::Detail
{
    namespace
    {
        // Large enough for a few thousand events per read.
        constexpr std::size_t EventBufferSize = 64 * 1024;
        // Bounds one Update under a continuous stream of changes; the rest waits for the next pump.
        constexpr int MaximumReadsPerUpdate = 64;

        // Builds the absolute path of a folder of the watch: "" gives the root itself, and "a/b"
        // gives root + "/a/b".
        std::string FullPath(const DirectoryWatch& watch, const std::string& relativePath)
        {
            return relativePath.empty() ? watch.root : watch.root + "/" + relativePath;
        }

        // Deletion wins over modification, which wins over addition: IN_MOVED_FROM|IN_ISDIR is
        // Deleted, IN_CLOSE_WRITE is Modified, and IN_CREATE or IN_MOVED_TO falls through to
        // Added.
        FileWatchAction ActionOf(std::uint32_t mask)
        {
            if ((mask & (IN_DELETE | IN_MOVED_FROM)) != 0)
                return FileWatchAction::Deleted;
            if ((mask & (IN_MODIFY | IN_CLOSE_WRITE)) != 0)
                return FileWatchAction::Modified;
            return FileWatchAction::Added;
        }
    }

    FileWatcherInotify::FileWatcherInotify()
        : buffer_(EventBufferSize)
    {
    }

    FileWatcherInotify::~FileWatcherInotify()
    {
        // The watches are moved out under the lock and destroyed after it is released, so a
        // listener's destructor never runs with the mutex held.
        std::map<std::int32_t, std::shared_ptr<const DirectoryWatch>> watches;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            watches.swap(watches_);
            pending_.clear();
        }
        // The descriptor's closing releases every inotify watch; the listeners go in id order.
        while (!watches.empty())
            watches.erase(watches.begin());
    }

    std::int32_t FileWatcherInotify::AddWatch(const std::wstring& folder, std::unique_ptr<IFileWatchListener> listener,
                                              bool recursive)
    {
        CheckNotNull(listener, "listener");
        auto watch = std::make_shared<DirectoryWatch>();
        watch->folder = folder;
        watch->recursive = recursive;
        watch->listener = std::move(listener);

        std::lock_guard<std::mutex> lock(mutex_);
        // The identifier is taken before the checks below, so a refused add still uses up one
        // number.
        const std::int32_t id = ++lastId_;
        watch->id = id;
        // Later scans must not depend on the working folder of the moment.
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(ToUtf8(folder), error);
        if (folder.empty() || error)
            throw FileWatcherFileNotFoundException(folder);
        watch->root = absolute.string();

        // This first scan reports no files, so the folder's existing content is never announced.
        // The mutex stays held for the whole tree walk.
        if (!WatchTree(*watch, std::string(), false, nullptr))
        {
            // Drops whatever folder entries were recorded under the new id before the watch is
            // refused.
            ReleaseFolders(folders_.RemoveWatch(id));
            throw FileWatcherFileNotFoundException(folder);
        }
        watches_.emplace(id, std::move(watch));
        return id;
    }

    void FileWatcherInotify::RemoveWatchByPath(const std::wstring& folder)
    {
        // Matches the folder string as given to AddWatch, compared as paths, not the absolute
        // root: a watch added as "logs" is not found by "/srv/logs".
        const std::filesystem::path wanted(ToUtf8(folder));
        std::shared_ptr<const DirectoryWatch> removed;
        Lock lock(mutex_);
        for (const auto& [id, watch] : watches_)
        {
            if (std::filesystem::path(ToUtf8(watch->folder)) == wanted)
            {
                // Only the first match in id order is removed. The loop must stop here because
                // TakeWatch erases from the map being walked.
                removed = TakeWatch(lock, id);
                break;
            }
        }
        lock.unlock();
        // The listener, unless a call of it is running on this very thread, goes here.
        removed.reset();
    }

    void FileWatcherInotify::RemoveWatch(std::int32_t watchId)
    {
        Lock lock(mutex_);
        // An unknown identifier gives nullptr and changes nothing.
        std::shared_ptr<const DirectoryWatch> removed = TakeWatch(lock, watchId);
        lock.unlock();
        // The listener is destroyed after the unlock, so its destructor may call back into the
        // watcher.
        removed.reset();
    }

    std::shared_ptr<const DirectoryWatch> FileWatcherInotify::TakeWatch(Lock& lock, std::int32_t watchId)
    {
        const auto found = watches_.find(watchId);
        if (found == watches_.end())
            return nullptr;
        std::shared_ptr<const DirectoryWatch> removed = std::move(found->second);
        watches_.erase(found);
        // Descriptors still seen by another watch stay in place; only those no watch sees any more
        // are removed from inotify.
        ReleaseFolders(folders_.RemoveWatch(watchId));
        // Its changes still queued are dropped at delivery. A call of its listener running on the
        // pumping thread is waited for, so that no call happens after the removal returns; a listener
        // removing its own watch cannot wait for itself.
        deliveryFinished_.wait(lock, [&] {
            // The wait releases the mutex so the delivering thread can finish and notify. On that
            // thread itself, the pointer held by DeliverPending keeps the listener alive until its
            // call returns.
            return !IsBeingDelivered(watchId) || deliveringThread_ == std::this_thread::get_id();
        });
        return removed;
    }

    void FileWatcherInotify::ReleaseFolders(const std::vector<int>& descriptors)
    {
        for (const int descriptor : descriptors)
            descriptor_.RemoveFolder(descriptor);
    }

    std::size_t FileWatcherInotify::Update()
    {
        // Anything left queued by an earlier Update, for instance after a listener threw, goes out
        // before new reads.
        std::size_t delivered = DeliverPending();
        for (int reads = 0; reads < MaximumReadsPerUpdate; ++reads)
        {
            const std::size_t length = descriptor_.Read(buffer_.data(), buffer_.size());
            if (length == 0)
                break;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                // Translation needs the mutex because it edits the folder table and the queue; the
                // delivery after it runs without it.
                TranslateEvents(buffer_.data(), length);
            }
            delivered += DeliverPending();
        }
        return delivered;
    }

    bool FileWatcherInotify::WaitForChanges(int timeoutMilliseconds)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Queued notifications count as changes, since they need no new system event to be
            // delivered.
            if (!pending_.empty())
                return true;
        }
        return descriptor_.WaitReadable(timeoutMilliseconds);
    }

    void FileWatcherInotify::TranslateEvents(const char* events, std::size_t length)
    {
        std::size_t offset = 0;
        // Each record is a fixed header followed by event.len name bytes. The loop stops once a
        // whole header no longer fits.
        while (length - offset >= sizeof(inotify_event))
        {
            inotify_event event;
            // Copied out because a record inside the byte buffer need not be aligned for
            // inotify_event.
            std::memcpy(&event, events + offset, sizeof event);
            const char* const nameBytes = events + offset + sizeof event;
            offset += sizeof event + event.len;
            // A record whose name runs past the data read is dropped, along with the rest of the
            // buffer.
            if (offset > length)
                break;

            // An overflow record names no folder, so every watch is rebuilt instead.
            if ((event.mask & IN_Q_OVERFLOW) != 0)
            {
                PAL_LOG(Logging::Warning, "Folder watcher event queue overflowed; rescanning the watched folders.");
                RescanAll();
                continue;
            }
            if ((event.mask & IN_IGNORED) != 0)
            {
                // IN_IGNORED follows the end of a watch descriptor, by inotify_rm_watch or because
                // its folder went away. The entry is only forgotten, not released again.
                folders_.Forget(event.wd);
                continue;
            }
            // Events of a watched folder itself (deleted, moved) carry no name and report nothing.
            if (event.len == 0)
                continue;
            // The name is NUL-padded up to event.len; strnlen trims the padding.
            const std::string name(nameBytes, strnlen(nameBytes, event.len));
            const std::vector<WatchedFolder>* seenBy = folders_.Find(event.wd);
            if (seenBy == nullptr || name.empty())
                continue;
            // Handling may change the table (new or moved folders).
            const std::vector<WatchedFolder> copy = *seenBy;
            // Watches of overlapping trees may share one descriptor; each gets its own report
            // under its own relative path.
            for (const WatchedFolder& seenAs : copy)
                HandleEvent(seenAs, event.mask, name);
        }
    }

    void FileWatcherInotify::HandleEvent(const WatchedFolder& seenAs, std::uint32_t mask, const std::string& name)
    {
        const auto found = watches_.find(seenAs.watchId);
        if (found == watches_.end())
            return;
        const DirectoryWatch& watch = *found->second;
        const std::string relativeName = JoinRelative(seenAs.relativePath, name);

        // Files are queued for delivery. Folder events only reshape the watched tree and are never
        // reported themselves.
        if ((mask & IN_ISDIR) == 0)
        {
            Queue(watch.id, relativeName, mask);
            return;
        }
        // A non-recursive watch ignores its subfolders entirely, creation included.
        if (!watch.recursive)
            return;
        // A folder created or moved in is watched with its subtree, and the files already in it
        // are reported as added.
        if ((mask & (IN_CREATE | IN_MOVED_TO)) != 0)
            WatchTree(watch, relativeName, true, nullptr);
        else if ((mask & (IN_MOVED_FROM | IN_DELETE)) != 0)
            ReleaseFolders(folders_.RemoveTree(watch.id, relativeName));
    }

    void FileWatcherInotify::RescanAll()
    {
        for (const auto& [id, watch] : watches_)
        {
            VisitedFolders visited;
            // Re-adding a folder already watched gives back the same descriptor. Every file found
            // is queued as added, so listeners see each existing file again.
            WatchTree(*watch, std::string(), true, &visited);
            // Folders moved away or deleted while events were lost.
            ReleaseFolders(folders_.RemoveAllExcept(id, visited));
        }
    }

    bool FileWatcherInotify::WatchTree(const DirectoryWatch& watch, const std::string& relativePath, bool reportFiles,
                                       VisitedFolders* visited)
    {
        bool firstWatched = false;
        // Used as a stack, so the tree is walked depth first without recursion.
        std::vector<std::string> toVisit{relativePath};
        while (!toVisit.empty())
        {
            const std::string current = std::move(toVisit.back());
            toVisit.pop_back();
            const std::string path = FullPath(watch, current);
            // The watched folder itself may be a link; nothing below it is followed.
            const int descriptor = descriptor_.AddFolder(path, current.empty());
            // Only the first folder decides the result. A subfolder that vanished or cannot be
            // watched is logged and skipped, quietly for ENOENT and ENOTDIR since the tree may
            // change during the walk.
            if (descriptor < 0)
            {
                const int error = errno;
                PAL_LOG(error == ENOENT || error == ENOTDIR ? Logging::Debug : Logging::Warning,
                        "Folder watcher cannot watch " << path << ": " << std::generic_category().message(error));
                continue;
            }
            if (current == relativePath)
                firstWatched = true;
            // The folder is watched before it is listed, so a file created in between may be
            // reported both by the scan and by an event.
            folders_.Add(descriptor, WatchedFolder{watch.id, current});
            if (visited != nullptr)
                visited->insert({descriptor, current});
            // With nothing to report and nothing to descend into, the listing is skipped.
            if (!reportFiles && !watch.recursive)
                continue;

            std::error_code error;
            for (std::filesystem::directory_iterator entry(path, error), end; !error && entry != end;
                 entry.increment(error))
            {
                const std::string entryPath = JoinRelative(current, entry->path().filename().string());
                std::error_code statusError;
                // symlink_status keeps links from counting as folders: a link to a folder is never
                // descended and is reported as a file.
                const auto status = entry->symlink_status(statusError);
                if (statusError)
                    continue;
                if (std::filesystem::is_directory(status))
                {
                    if (watch.recursive)
                        toVisit.push_back(entryPath);
                }
                else if (reportFiles)
                {
                    // IN_CREATE maps to Added.
                    Queue(watch.id, entryPath, IN_CREATE);
                }
            }
        }
        return firstWatched;
    }

    void FileWatcherInotify::Queue(std::int32_t watchId, const std::string& relativeName, std::uint32_t mask)
    {
        std::optional<std::wstring> fileName = NarrowNameToWide(relativeName);
        // A backslash would read as a separator everywhere else in the system.
        if (!fileName || relativeName.find('\\') != std::string::npos)
        {
            PAL_LOG(Logging::Warning, "Folder watcher skips a name it cannot represent: " << relativeName);
            return;
        }
        // A write reaches us as a modification and a close; one report of it is enough.
        if (ActionOf(mask) == FileWatchAction::Modified && !pending_.empty())
        {
            const Notification& last = pending_.back();
            if (last.watchId == watchId && ActionOf(last.mask) == FileWatchAction::Modified &&
                last.fileName == *fileName)
                return;
        }
        pending_.push_back(Notification{watchId, std::move(*fileName), mask});
    }

    std::size_t FileWatcherInotify::DeliverPending()
    {
        std::size_t delivered = 0;
        for (;;)
        {
            // One notification is taken per turn so that no listener runs with the mutex held; a
            // listener may therefore add or remove watches or pump Update itself.
            Notification notification;
            std::shared_ptr<const DirectoryWatch> watch;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (pending_.empty())
                    break;
                notification = std::move(pending_.front());
                pending_.pop_front();
                const auto found = watches_.find(notification.watchId);
                // Notifications of watches removed since they were queued are dropped and not
                // counted.
                if (found == watches_.end())
                    continue;
                watch = found->second;
                // Kept as a stack so that nested pumps keep their own entries; FinishDelivery pops
                // the top one.
                delivering_.push_back(notification.watchId);
                deliveringThread_ = std::this_thread::get_id();
            }

            // Runs on every way out, a throwing listener included: the watch is let go first, so that a
            // removal waiting for this call finds its listener destroyed or destroys it itself.
            struct FinishDelivery
            {
                FileWatcherInotify& owner;
                std::shared_ptr<const DirectoryWatch>& watch;
                ~FinishDelivery()
                {
                    watch.reset();
                    {
                        std::lock_guard<std::mutex> lock(owner.mutex_);
                        owner.delivering_.pop_back();
                    }
                    owner.deliveryFinished_.notify_all();
                }
            } finish{*this, watch};

            // A throwing listener ends this Update with the exception, and the rest of the queue
            // stays for a later pump.
            HandleAction(*watch, notification.fileName, notification.mask);
            ++delivered;
        }
        return delivered;
    }

    void FileWatcherInotify::HandleAction(const DirectoryWatch& watch, const std::wstring& fileName,
                                          std::uint32_t systemAction)
    {
        watch.listener->OnFileAction(watch.id, watch.folder, fileName, ActionOf(systemAction));
    }

    bool FileWatcherInotify::IsBeingDelivered(std::int32_t watchId) const
    {
        // Linear search over the nesting stack, which holds one entry per listener call now
        // running.
        return std::find(delivering_.begin(), delivering_.end(), watchId) != delivering_.end();
    }
}
