/*
 * Holds one nameless file through its descriptor and a byte count the class keeps itself. Append
 * writes at that count and raises it, and ReadAll reads exactly that many bytes from offset zero,
 * so the file position is never used. ReleaseBlocks truncates the file but leaves the count, so
 * reads after it throw. Moves hand over the descriptor and leave -1, which the destructor skips.
 */
#include "Pal/IO/UnlinkedTemporaryFile.h"

#include "Pal/RuntimeException.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utility>

namespace Pal::IO
{
    UnlinkedTemporaryFile::UnlinkedTemporaryFile(const std::string& folder)
        : descriptor_(::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600))
    {
        if (descriptor_ < 0)
            Pal::Throw("Cannot create a temporary file in ", folder, ": ", std::strerror(errno));
    }

    UnlinkedTemporaryFile::~UnlinkedTemporaryFile()
    {
        if (descriptor_ >= 0)
            ::close(descriptor_);
    }

    UnlinkedTemporaryFile::UnlinkedTemporaryFile(UnlinkedTemporaryFile&& other) noexcept
        : descriptor_(std::exchange(other.descriptor_, -1)), size_(std::exchange(other.size_, 0))
    {
    }

    UnlinkedTemporaryFile& UnlinkedTemporaryFile::operator=(UnlinkedTemporaryFile&& other) noexcept
    {
        // Without this check a self-move would close the descriptor it then keeps.
        if (this != &other)
        {
            if (descriptor_ >= 0)
                ::close(descriptor_);
            descriptor_ = std::exchange(other.descriptor_, -1);
            size_ = std::exchange(other.size_, 0);
        }
        return *this;
    }

    bool UnlinkedTemporaryFile::Append(const char* data, std::size_t size)
    {
        while (size > 0)
        {
            // Writing at size_ lets a short write resume in place: 10 bytes at offset 4 with 6
            // written retries 4 bytes at offset 10.
            const ssize_t written = ::pwrite(descriptor_, data, size, static_cast<off_t>(size_));
            if (written < 0 && errno == EINTR)
                continue;
            // A zero return would otherwise loop forever, so it counts as refusal; size_ already
            // holds the earlier bytes.
            if (written <= 0)
                return false;
            data += written;
            size -= static_cast<std::size_t>(written);
            size_ += static_cast<std::size_t>(written);
        }
        return true;
    }

    std::string UnlinkedTemporaryFile::ReadAll() const
    {
        std::string text(size_, '\0');
        std::size_t done = 0;
        while (done < size_)
        {
            const ssize_t read = ::pread(descriptor_, text.data() + done, size_ - done, static_cast<off_t>(done));
            if (read < 0 && errno == EINTR)
                continue;
            // A zero return before size_ bytes means the file is shorter, as after ReleaseBlocks.
            if (read <= 0)
                Pal::Throw("Cannot read back a temporary file: ", read < 0 ? std::strerror(errno) : "it is shorter");
            done += static_cast<std::size_t>(read);
        }
        return text;
    }

    std::uint64_t UnlinkedTemporaryFile::FreeBytes() const
    {
        struct statvfs status
        {
        };
        if (::fstatvfs(descriptor_, &status) != 0)
            return 0;
        // A failing fstatvfs reports 0 free bytes.
        return static_cast<std::uint64_t>(status.f_bavail) * status.f_frsize;
    }

    void UnlinkedTemporaryFile::ReleaseBlocks() const
    {
        // Nothing else is left to do on failure: the room comes back when the descriptor closes.
        while (::ftruncate(descriptor_, 0) != 0 && errno == EINTR)
        {
        }
    }
}
