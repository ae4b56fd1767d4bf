/*
 * Implements FileHandle on POSIX descriptors. TryOpen translates the portable OpenFlags with
 * ToSystemFlags, opens non-blocking so that a FIFO cannot hang the call, and refuses folders and
 * FIFOs. It then hands the descriptor to Adopt, which TakeOpenedFile also uses. Adopt enforces
 * Exclusive by looking for other open descriptors, performs any truncation deferred until that
 * check passed, and tries to turn on O_DIRECT. Read and Write loop over partial transfers and
 * EINTR, and on EINVAL drop to buffered I/O through FallBackToBuffered, because the direct flag
 * lives on the descriptor and can be toggled at any time. ReadThroughCache clears that flag for
 * one read so that pages IsCachedAhead found resident come from the cache.
 */
#include "Pal/IO/FileHandle.h"

#include "Pal/IO/OpenDescriptors.h"
#include "Pal/IO/Path.h"
#include "Pal/IO/PathFailure.h"
#include "Pal/Logging/Logging.h"
#include "Pal/PageSize.h"
#include "Pal/RuntimeException.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Pal::IO
{
    namespace
    {
        // Mode requested for files an open creates; the process's umask still removes bits from
        // it.
        constexpr mode_t NewFileMode = 0644;

        bool Has(OpenFlags flags, OpenFlags flag)
        {
            return (flags & flag) != 0;
        }

        // The open(2) flags for the access, creation and symbolic-link bits. Truncation of an
        // existing file is left to the caller when the open must first prove that nobody else holds
        // the file, so that a refused open destroys nothing.
        int ToSystemFlags(OpenFlags flags, bool deferTruncation)
        {
            // O_CLOEXEC on every open keeps these descriptors from passing into programs started
            // with exec.
            int systemFlags = O_CLOEXEC;
            // The checks are ordered: Append with ReadWrite still opens O_WRONLY|O_APPEND, and
            // O_RDONLY is what remains when no access bit is set.
            if (Has(flags, OpenFlag::Append))
                systemFlags |= O_WRONLY | O_APPEND;
            else if (Has(flags, OpenFlag::ReadWrite))
                systemFlags |= O_RDWR;
            else if (Has(flags, OpenFlag::WriteOnly))
                systemFlags |= O_WRONLY;
            else
                systemFlags |= O_RDONLY;

            const bool create = Has(flags, OpenFlag::Create);
            const bool truncate = Has(flags, OpenFlag::Truncate) && !deferTruncation;
            // When creating, Truncate takes precedence over Exclusive, so
            // Create|Exclusive|Truncate never gets O_EXCL: the file is created or opened and, with
            // truncation deferred, emptied later. Without Create, Exclusive adds no open(2) flag,
            // and only the other-descriptor check in Adopt enforces it.
            if (create && Has(flags, OpenFlag::Truncate))
                systemFlags |= O_CREAT | (truncate ? O_TRUNC : 0);
            else if (create && Has(flags, OpenFlag::Exclusive))
                systemFlags |= O_CREAT | O_EXCL;
            else if (create)
                systemFlags |= O_CREAT;
            else if (truncate)
                systemFlags |= O_TRUNC;

            if (Has(flags, OpenFlag::NoFollow))
                systemFlags |= O_NOFOLLOW;
            return systemFlags;
        }

        // Turns O_DIRECT on or off in the descriptor's status flags; it skips F_SETFL when the
        // flag already has the wanted state and reports false when either fcntl fails.
        bool SetDirect(int descriptor, bool direct)
        {
            const int current = ::fcntl(descriptor, F_GETFL);
            if (current < 0)
                return false;
            const int wanted = direct ? (current | O_DIRECT) : (current & ~O_DIRECT);
            return wanted == current || ::fcntl(descriptor, F_SETFL, wanted) == 0;
        }

        // Empties the open file, also through a descriptor that was opened for reading only.
        bool TruncateOpenFile(int descriptor)
        {
            // ftruncate fails on a read-only descriptor, so the fallback truncates through the
            // /proc/self/fd link, which names the same open file and is checked against the
            // caller's write permission instead.
            if (::ftruncate(descriptor, 0) == 0)
                return true;
            const std::string self = "/proc/self/fd/" + std::to_string(descriptor);
            return ::truncate(self.c_str(), 0) == 0;
        }

        void CloseDescriptor(int descriptor)
        {
            // A failed close is only logged; the handle never retries it.
            if (::close(descriptor) != 0)
                PAL_LOG(Logging::Info, "Cannot close underlying file handle");
        }
    }

    int ToSystemOpenFlags(OpenFlags flags)
    {
        // Defers truncation exactly when TryOpen does, so a descriptor opened elsewhere with these
        // flags and given to TakeOpenedFile is emptied by Adopt, not by open(2).
        return ToSystemFlags(flags, Has(flags, OpenFlag::Exclusive) && Has(flags, OpenFlag::Truncate));
    }

    FileHandle::~FileHandle()
    {
        Close();
    }

    // The moved-from handle gets -1, so its destructor closes nothing.
    FileHandle::FileHandle(FileHandle&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}

    FileHandle& FileHandle::operator=(FileHandle&& other) noexcept
    {
        // Without this check a self-move would close the descriptor it is about to keep.
        if (this != &other)
        {
            Close();
            descriptor_ = std::exchange(other.descriptor_, -1);
        }
        return *this;
    }

    bool FileHandle::TryOpen(const std::wstring& path, OpenFlags flags)
    {
        if (path.empty())
            Throw("Empty pathname.");
        // Closing before opening means a failed TryOpen leaves the handle closed, never still
        // holding the earlier file.
        Close();

        const bool exclusive = Has(flags, OpenFlag::Exclusive);
        const bool deferTruncation = exclusive && Has(flags, OpenFlag::Truncate);
        const std::string systemPath = ToSystemPath(path);
        const int systemFlags = ToSystemFlags(flags, deferTruncation);
        // Without O_NONBLOCK, opening a FIFO would wait for its other end; it is no file to transfer
        // and is refused below, once the open descriptor tells what it is.
        int descriptor;
        // O_NONBLOCK and O_NOCTTY apply to the open itself; the F_SETFL below resets the status
        // flags without O_NONBLOCK, so later reads and writes block normally.
        do
            descriptor = ::open(systemPath.c_str(), systemFlags | O_NONBLOCK | O_NOCTTY, NewFileMode);
        while (descriptor < 0 && errno == EINTR);
        if (descriptor < 0)
            return false;
        struct stat status{};
        // The checks use the open descriptor, not the path, so the file checked is the file kept
        // even if the path changes meanwhile. Other kinds, such as character devices, pass here
        // but count as non-regular, so Adopt skips the Exclusive check for them.
        if (::fstat(descriptor, &status) != 0 || S_ISDIR(status.st_mode) || S_ISFIFO(status.st_mode) ||
            ::fcntl(descriptor, F_SETFL, systemFlags & ~O_NONBLOCK) != 0)
        {
            ::close(descriptor);
            return false;
        }
        return Adopt(descriptor, flags, path, S_ISREG(status.st_mode));
    }

    bool FileHandle::TakeOpenedFile(int descriptor, OpenFlags flags, const std::wstring& path)
    {
        Close();
        // A negative descriptor, as a failed open returns, is rejected after the earlier
        // descriptor has already been closed.
        if (descriptor < 0)
            return false;
        // regularFile is passed as true because the caller vouches for the kind, so the Exclusive
        // check always runs.
        return Adopt(descriptor, flags, path, true);
    }

    bool FileHandle::Adopt(int descriptor, OpenFlags flags, const std::wstring& path, bool regularFile)
    {
        const bool exclusive = Has(flags, OpenFlag::Exclusive);
        const bool deferTruncation = exclusive && Has(flags, OpenFlag::Truncate);

        // No sharing: refuse while any other descriptor has the file open.
        if (exclusive && regularFile && HasOtherOpenDescriptors(descriptor))
        {
            ::close(descriptor);
            return false;
        }
        // The truncation deferred by ToSystemFlags happens only here, after the exclusivity check
        // passed; if it fails, the descriptor is closed and the open counts as failed.
        if (deferTruncation && !TruncateOpenFile(descriptor))
        {
            ::close(descriptor);
            return false;
        }

        // Where the file system refuses to bypass its cache (tmpfs on older kernels, some overlay
        // and network file systems), the same file is used buffered.
        if (Has(flags, OpenFlag::Direct) && !SetDirect(descriptor, true))
            PAL_LOG(Logging::Debug, "Direct I/O refused, using buffered I/O for " << QuotePath(path));

        // The handle takes ownership only on success; each refusal above closed the descriptor
        // itself.
        descriptor_ = descriptor;
        return true;
    }

    void FileHandle::Open(const std::wstring& path, OpenFlags flags)
    {
        if (!TryOpen(path, flags))
            Throw(CannotOpenFileText(path));
    }

    bool FileHandle::IsDirect() const
    {
        // The flag is asked each time rather than remembered, because FallBackToBuffered and
        // ReadThroughCache change it after the open.
        if (descriptor_ < 0)
            return false;
        const int current = ::fcntl(descriptor_, F_GETFL);
        return current >= 0 && (current & O_DIRECT) != 0;
    }

    void FileHandle::CheckOpen() const
    {
        if (descriptor_ < 0)
            Throw("FileHandle is null, the object is closed/disposed.");
    }

    bool FileHandle::FallBackToBuffered()
    {
        // False when direct I/O was not on, so an EINVAL on a buffered descriptor counts as a real
        // error and the caller throws instead of retrying forever.
        if (!IsDirect())
            return false;
        if (!SetDirect(descriptor_, false))
            return false;
        PAL_LOG(Logging::Debug, "Direct I/O refused by the file system, continuing buffered");
        return true;
    }

    std::int32_t FileHandle::Read(void* buffer, std::int32_t count)
    {
        CheckOpen();
        if (buffer == nullptr)
            Throw("Null buffer argument");
        if (count < 0)
            Throw("Invalid read request, count was negative");

        // Example: count 10000 on a buffered file with 6000 bytes left: the reads return 6000 and
        // then 0, so the loop breaks and returns 6000.
        auto* bytes = static_cast<char*>(buffer);
        std::int32_t total = 0;
        while (total < count)
        {
            const std::int32_t wanted = count - total;
            const ssize_t n = ::read(descriptor_, bytes + total, static_cast<size_t>(wanted));
            if (n < 0)
            {
                if (errno == EINTR)
                    continue;
                // The read is retried buffered; FallBackToBuffered has cleared O_DIRECT, so a
                // second EINVAL finds IsDirect false and throws.
                if (errno == EINVAL && FallBackToBuffered())
                    continue;
                PAL_LOG(Logging::Info, "ReadFile()");
                Throw("Cannot read from handle.");
            }
            // 0 marks the end of the file; a short read that is not 0 simply loops for the rest.
            if (n == 0)
                break;
            total += static_cast<std::int32_t>(n);
            // A short direct read ends at the end of the file; reading on from that unaligned
            // position would be refused.
            if (n < wanted && IsDirect())
                break;
        }
        return total;
    }

    bool FileHandle::IsCachedAhead(std::int64_t count) const
    {
        if (descriptor_ < 0 || count <= 0)
            return false;
        const off_t position = ::lseek(descriptor_, 0, SEEK_CUR);
        struct stat status{};
        if (position < 0 || ::fstat(descriptor_, &status) != 0 || !S_ISREG(status.st_mode))
            return false;
        // Clipping to the file size keeps the mapping inside the file; a position at or past the
        // end leaves nothing to check.
        const std::int64_t end = std::min<std::int64_t>(position + count, status.st_size);
        if (end <= position)
            return false;
        // A mapping that is never touched reads nothing; mincore tells which of its pages the
        // system holds.
        const std::int64_t page = GetPageSize();
        // mmap needs a page-aligned offset, so the start is rounded down. Example: page 4096,
        // position 5000, count 10000, size 12000: end 12000, start 4096, length 7904, and two
        // pages are checked.
        const off_t start = position / page * page;
        const auto length = static_cast<std::size_t>(end - start);
        void* const mapping = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, descriptor_, start);
        if (mapping == MAP_FAILED)
            return false;
        std::vector<unsigned char> resident((length + static_cast<std::size_t>(page) - 1) / static_cast<std::size_t>(page));
        const bool known = ::mincore(mapping, length, resident.data()) == 0;
        ::munmap(mapping, length);
        // Bit 0 of each mincore byte marks a resident page; one missing page makes the answer
        // false.
        return known && std::all_of(resident.begin(), resident.end(), [](unsigned char flags) { return (flags & 1) != 0; });
    }

    std::int32_t FileHandle::ReadThroughCache(void* buffer, std::int32_t count)
    {
        CheckOpen();
        // When direct I/O is off, or cannot be switched off, a plain Read already goes through the
        // cache.
        if (!IsDirect() || !SetDirect(descriptor_, false))
            return Read(buffer, count);
        std::int32_t read = 0;
        try
        {
            read = Read(buffer, count);
        }
        catch (...)
        {
            // O_DIRECT is restored whether the read succeeds or throws, so later transfers bypass
            // the cache again.
            SetDirect(descriptor_, true);
            throw;
        }
        SetDirect(descriptor_, true);
        return read;
    }

    bool FileHandle::Write(const void* buffer, std::int32_t count)
    {
        CheckOpen();
        if (buffer == nullptr)
            Throw("Null buffer argument");
        if (count < 0)
            Throw("Invalid write request, count was negative");

        const auto* bytes = static_cast<const char*>(buffer);
        std::int32_t total = 0;
        while (total < count)
        {
            const ssize_t n = ::write(descriptor_, bytes + total, static_cast<size_t>(count - total));
            if (n < 0)
            {
                if (errno == EINTR)
                    continue;
                if (errno == EINVAL && FallBackToBuffered())
                    continue;
                PAL_LOG(Logging::Info, "FileHandle::Write()");
                Throw("Cannot write to handle.");
            }
            // A write of 0 bytes for a non-empty request would loop forever, so it throws.
            if (n == 0)
                Throw("Cannot write all bytes to handle");
            total += static_cast<std::int32_t>(n);
        }
        return true;
    }

    bool FileHandle::Seek(std::int64_t offset)
    {
        CheckOpen();
        if (offset < 0)
            Throw("Cannot seek a value before the start of the file.");
        // lseek accepts positions beyond the end; it fails on descriptors that cannot seek.
        if (::lseek(descriptor_, static_cast<off_t>(offset), SEEK_SET) < 0)
        {
            PAL_LOG(Logging::Info, "SetFilePointer(" << offset << ")");
            return false;
        }
        return true;
    }

    std::int64_t FileHandle::GetSize()
    {
        CheckOpen();
        struct stat status{};
        if (::fstat(descriptor_, &status) != 0)
        {
            PAL_LOG(Logging::Info, "GetFileSizeEx failed.");
            // A failed fstat is logged and reported as size 0, which cannot be told apart from an
            // empty file.
            return 0;
        }
        return static_cast<std::int64_t>(status.st_size);
    }

    void FileHandle::SetLastModifiedTime(std::int64_t secondsSinceEpoch)
    {
        CheckOpen();
        if (secondsSinceEpoch < 0)
            Throw("Epoch timestamp cannot be negative.");
        // UTIME_OMIT leaves the access time as it is; only the modification time is set, with zero
        // nanoseconds.
        timespec times[2];
        times[0].tv_sec = 0;
        times[0].tv_nsec = UTIME_OMIT;
        times[1].tv_sec = static_cast<time_t>(secondsSinceEpoch);
        times[1].tv_nsec = 0;
        if (::futimens(descriptor_, times) != 0)
            Throw("Cannot set last modified time on file handle.");
    }

    bool FileHandle::Truncate()
    {
        CheckOpen();
        PAL_LOG(Logging::Debug, "FileHandle::Truncate is not implemented on Windows.");
        return false;
    }

    bool FileHandle::SetLength(std::int64_t length)
    {
        CheckOpen();
        if (length < 0)
            Throw("Invalid length value, cannot be negative.");
        // ftruncate both shrinks and extends; the file position does not move.
        return ::ftruncate(descriptor_, static_cast<off_t>(length)) == 0;
    }

    bool FileHandle::SetPermissions(std::int32_t permissions)
    {
        CheckOpen();
        return ::fchmod(descriptor_, static_cast<mode_t>(permissions) & 0777) == 0;
    }

    void FileHandle::Close()
    {
        if (descriptor_ < 0)
            return;
        // descriptor_ becomes -1 before close runs, so the handle counts as closed even when close
        // reports an error.
        CloseDescriptor(std::exchange(descriptor_, -1));
    }
}
