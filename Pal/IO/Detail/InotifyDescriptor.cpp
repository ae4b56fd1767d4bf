/*
 * Wraps one inotify descriptor. The constructor creates it non-blocking and close-on-exec, watches
 * are added and removed with a fixed event mask, and each read is preceded by a zero-time poll so
 * it never waits.
 */
#include "Pal/IO/Detail/InotifyDescriptor.h"

#include "Pal/IO/FileWatcherExceptions.h"

#include <cerrno>
#include <system_error>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace Pal::IO::Detail
{
    namespace
    {
        // Files only are reported; folder events are needed to follow the tree. Events of files
        // already unlinked (temporary files written after deletion) are not wanted.
        constexpr std::uint32_t FolderEvents =
            IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_CLOSE_WRITE | IN_ONLYDIR | IN_EXCL_UNLINK;
    }

    InotifyDescriptor::InotifyDescriptor()
        : descriptor_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (descriptor_ < 0)
            throw FolderWatcherException("Cannot create a folder watcher: " + std::generic_category().message(errno));
    }

    InotifyDescriptor::~InotifyDescriptor()
    {
        ::close(descriptor_);
    }

    int InotifyDescriptor::AddFolder(const std::string& path, bool followLinks) const
    {
        // IN_ONLYDIR makes a path that is not a folder fail with ENOTDIR rather than be watched.
        return ::inotify_add_watch(descriptor_, path.c_str(), FolderEvents | (followLinks ? 0u : IN_DONT_FOLLOW));
    }

    void InotifyDescriptor::RemoveFolder(int watchDescriptor) const
    {
        ::inotify_rm_watch(descriptor_, watchDescriptor);
    }

    bool InotifyDescriptor::WaitReadable(int timeoutMilliseconds) const
    {
        pollfd ready{descriptor_, POLLIN, 0};
        // A negative time-out waits without limit, as poll does.
        return ::poll(&ready, 1, timeoutMilliseconds) > 0 && (ready.revents & POLLIN) != 0;
    }

    std::size_t InotifyDescriptor::Read(void* buffer, std::size_t size) const
    {
        pollfd ready{descriptor_, POLLIN, 0};
        if (::poll(&ready, 1, 0) <= 0 || (ready.revents & POLLIN) == 0)
            return 0;
        for (;;)
        {
            // A read failing for any reason other than EINTR, such as a buffer too small for the
            // next event, gives 0 as if nothing were ready.
            const ssize_t got = ::read(descriptor_, buffer, size);
            if (got > 0)
                return static_cast<std::size_t>(got);
            if (got < 0 && errno == EINTR)
                continue;
            return 0;
        }
    }
}
