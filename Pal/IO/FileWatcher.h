#pragma once

#include "Pal/IO/FileWatcherExceptions.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace Pal::IO
{
    namespace Detail
    {
        class IFileWatcherImpl;
    }

    enum class FileWatchAction : std::int32_t
    {
        Added = 0,
        Deleted = 1,
        // The file was written to; listeners treat it as "look again" (a rewrite of the same size
        // is reported too).
        Modified = 2,
    };

    // Receives the changes of one watch, on the thread that pumps the watcher.
    class IFileWatchListener
    {
    public:
        virtual ~IFileWatchListener() = default;

        // folder: the folder path exactly as it was given to the watch; fileName: the changed file's
        // path relative to that folder, its folders joined with "/".
        virtual void OnFileAction(std::int32_t watchId, const std::wstring& folder, const std::wstring& fileName,
                                  FileWatchAction action) = 0;
    };

    // The identifier of a watch; -1 means no watch.
    class WatchId
    {
    public:
        static constexpr std::int32_t None = -1;

        WatchId() = default;
        // Throws "Invalid identifier" for a negative value.
        explicit WatchId(std::int32_t value);
        WatchId(const WatchId& other) = default;
        WatchId& operator=(const WatchId& other) = default;
        // Moving leaves -1 behind.
        WatchId(WatchId&& other) noexcept;
        WatchId& operator=(WatchId&& other) noexcept;

        std::int32_t Value() const { return value_; }

    private:
        std::int32_t value_ = None;
    };

    // Reports changes of files inside watched folders. It has no thread of its own: the first thread
    // that adds a watch, removes one by path or pumps it owns it, and listeners are called on that
    // thread from Update. Only the removal of a watch by identifier may come from any thread.
    class FileWatcher
    {
    public:
        // Throws FolderWatcherException when the system grants no watcher (too many open).
        FileWatcher();
        virtual ~FileWatcher();

        FileWatcher(FileWatcher&& other) noexcept;
        FileWatcher& operator=(FileWatcher&& other) noexcept;
        FileWatcher(const FileWatcher&) = delete;
        FileWatcher& operator=(const FileWatcher&) = delete;

        // Watches the folder and every folder below it, including folders created later. Throws
        // FileWatcherFileNotFoundException when the folder cannot be watched; the listener is then
        // destroyed and the identifier stays used.
        WatchId AddWatch(const std::wstring& folder, std::unique_ptr<IFileWatchListener> listener);
        // Watches the folder's direct entries only.
        std::int32_t AddWatchNonRecursive(const std::wstring& folder, std::unique_ptr<IFileWatchListener> listener);

        // Removes the watch with the lowest identifier whose folder equals the path component by
        // component; nothing when none does.
        void RemoveWatch(const std::wstring& folder);
        // Removes the watch; nothing when no watch has the identifier. Callable from any thread: when
        // it returns, the watch's listener has been destroyed and is never called again (a listener
        // that removes its own watch is destroyed once it returns).
        void RemoveWatch(std::int32_t watchId);

        // Delivers the changes that have arrived, without waiting. Returns the number of listener calls.
        // A listener's exception leaves Update; the changes not yet delivered wait for the next Update.
        std::size_t Update();
        // Waits up to the time-out, without burning the processor, until Update has something to
        // deliver; true when it has. Called by the thread that pumps the watcher.
        bool WaitForChanges(std::chrono::milliseconds timeout);

    private:
        void CheckThread();
        Detail::IFileWatcherImpl& Implementation();

        std::unique_ptr<Detail::IFileWatcherImpl> impl_;
        std::optional<std::thread::id> ownerThread_;
    };
}
