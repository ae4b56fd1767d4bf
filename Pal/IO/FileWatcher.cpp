/*
 * Wraps each watcher call around an inotify-based implementation held through a pointer. Before
 * forwarding, CheckThread makes the first calling thread the owner and rejects any other thread.
 * Only removal by identifier skips that check. A watcher that was moved from has no
 * implementation, so the checked calls throw. WatchId holds a non-negative identifier and leaves
 * -1 behind in a moved-from object.
 */
#include "Pal/IO/FileWatcher.h"

#include "Pal/IO/Detail/FileWatcherInotify.h"
#include "Pal/RuntimeException.h"

namespace Pal::IO
{
    WatchId::WatchId(std::int32_t value)
        : value_(value)
    {
        if (value < 0)
            Throw("Invalid identifier");
    }

    WatchId::WatchId(WatchId&& other) noexcept
        : value_(other.value_)
    {
        other.value_ = None;
    }

    WatchId& WatchId::operator=(WatchId&& other) noexcept
    {
        if (this != &other)
        {
            value_ = other.value_;
            other.value_ = None;
        }
        return *this;
    }

    FileWatcher::FileWatcher()
        : impl_(std::make_unique<Detail::FileWatcherInotify>())
    {
    }

    FileWatcher::~FileWatcher()
    {
        ownerThread_.reset();
        impl_.reset();
    }

    FileWatcher::FileWatcher(FileWatcher&& other) noexcept = default;
    FileWatcher& FileWatcher::operator=(FileWatcher&& other) noexcept = default;

    WatchId FileWatcher::AddWatch(const std::wstring& folder, std::unique_ptr<IFileWatchListener> listener)
    {
        CheckThread();
        // Passing true asks for a recursive watch. Wrapping the result in WatchId means a negative
        // identifier from the implementation throws "Invalid identifier".
        return WatchId(Implementation().AddWatch(folder, std::move(listener), true));
    }

    std::int32_t FileWatcher::AddWatchNonRecursive(const std::wstring& folder,
                                                   std::unique_ptr<IFileWatchListener> listener)
    {
        CheckThread();
        // The same call with recursion off. The raw identifier is returned without WatchId's
        // check.
        return Implementation().AddWatch(folder, std::move(listener), false);
    }

    void FileWatcher::RemoveWatch(const std::wstring& folder)
    {
        CheckThread();
        Implementation().RemoveWatchByPath(folder);
    }

    void FileWatcher::RemoveWatch(std::int32_t watchId)
    {
        // Neither the thread nor impl_ is checked here, so a moved-from watcher ignores the call
        // instead of throwing.
        if (impl_)
            impl_->RemoveWatch(watchId);
    }

    std::size_t FileWatcher::Update()
    {
        CheckThread();
        return Implementation().Update();
    }

    bool FileWatcher::WaitForChanges(std::chrono::milliseconds timeout)
    {
        CheckThread();
        return Implementation().WaitForChanges(static_cast<int>(timeout.count()));
    }

    void FileWatcher::CheckThread()
    {
        const std::thread::id caller = std::this_thread::get_id();
        // The thread is stored on the first call and is never cleared until destruction. Every
        // later call from a different thread throws.
        if (!ownerThread_)
            ownerThread_ = caller;
        else if (*ownerThread_ != caller)
            Throw("Wrong thread, the underlying APIs must only be called from the same thread.");
    }

    Detail::IFileWatcherImpl& FileWatcher::Implementation()
    {
        if (!impl_)
            Throw("The file watcher was moved away.");
        return *impl_;
    }
}
