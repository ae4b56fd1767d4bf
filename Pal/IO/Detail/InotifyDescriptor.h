#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Pal::IO::Detail
{
    // Owns one non-blocking inotify descriptor. Adding and removing watches may happen on any thread;
    // reading belongs to one thread at a time.
    class InotifyDescriptor
    {
    public:
        // Throws FolderWatcherException when the system refuses a new descriptor.
        InotifyDescriptor();
        ~InotifyDescriptor();
        InotifyDescriptor(const InotifyDescriptor&) = delete;
        InotifyDescriptor& operator=(const InotifyDescriptor&) = delete;

        // Watches a folder for file creation, deletion, renames and writes. Returns the watch
        // descriptor, or -1 with errno set. Symbolic links are followed only when asked, so a recursive
        // tree never leaves itself through a link.
        int AddFolder(const std::string& path, bool followLinks) const;
        // Errors (a folder already gone) are ignored.
        void RemoveFolder(int watchDescriptor) const;

        // Reads the events that are ready, without waiting; 0 when there are none.
        std::size_t Read(void* buffer, std::size_t size) const;
        // Waits up to the time-out for events to read; true when there are some. An interrupted
        // wait returns false early.
        bool WaitReadable(int timeoutMilliseconds) const;

    private:
        int descriptor_ = -1;
    };
}
