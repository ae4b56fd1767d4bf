#pragma once

#include <cstdint>
#include <string>

namespace Pal::IO
{
    // A set of the POSIX open(2) flag values as Windows peers and the data channels use them. Each bit
    // is translated on its own to this system's flag; the numbers are never handed to open(2).
    using OpenFlags = std::int32_t;

    namespace OpenFlag
    {
        // Read-only is the absence of both access bits.
        constexpr OpenFlags ReadOnly = 0;
        constexpr OpenFlags WriteOnly = 0x1;
        constexpr OpenFlags ReadWrite = 0x2;
        constexpr OpenFlags Create = 0x40;
        // With Create: fail when the file exists. In every case: the open fails while any other
        // descriptor of the file is open (in this process or another).
        constexpr OpenFlags Exclusive = 0x80;
        constexpr OpenFlags Truncate = 0x200;
        // Writes go to the end; the handle cannot read, even with ReadWrite.
        constexpr OpenFlags Append = 0x400;
        // Accepted and kept; it changes nothing.
        constexpr OpenFlags Sync = 0x1000;
        // Transfers bypass the system cache where the file system allows it, else the same file is
        // used buffered.
        constexpr OpenFlags Direct = 0x4000;
        // A symbolic link in the last component makes the open fail (partial files are opened so).
        constexpr OpenFlags NoFollow = 0x20000;
    }

    // The open(2) flags for a set of open flags, as TryOpen passes them. For Exclusive with Truncate
    // the truncation is left out: TryOpen and TakeOpenedFile truncate once it is proved that nobody
    // else holds the file, so that a refused open destroys nothing.
    int ToSystemOpenFlags(OpenFlags flags);

    // The owner of one open file descriptor. It reads, writes and seeks without buffering of its own.
    // Move-only; destruction closes the descriptor.
    class FileHandle
    {
    public:
        FileHandle() noexcept = default;
        ~FileHandle();
        FileHandle(FileHandle&& other) noexcept;
        FileHandle& operator=(FileHandle&& other) noexcept;
        FileHandle(const FileHandle&) = delete;
        FileHandle& operator=(const FileHandle&) = delete;

        // Closes a descriptor held before, then opens; false (and closed) when the file cannot be
        // opened. New files get mode 0644. Throws "Empty pathname." for an empty path.
        bool TryOpen(const std::wstring& path, OpenFlags flags);
        // TryOpen; throws "Cannot open file " followed by the quoted path when it fails.
        void Open(const std::wstring& path, OpenFlags flags);
        // Closes a descriptor held before, then takes over a descriptor of a regular file opened
        // elsewhere with ToSystemOpenFlags(flags) (for instance beneath a confined root; the caller has
        // created it with O_EXCL or looked at it with fstat) and applies what TryOpen applies after its
        // open: a file held elsewhere is refused when Exclusive, a deferred truncation is done and
        // direct I/O set. False, with the descriptor closed, when refused. The path only names the
        // file in messages.
        bool TakeOpenedFile(int descriptor, OpenFlags flags, const std::wstring& path);

        bool IsOpen() const { return descriptor_ >= 0; }
        // The descriptor, -1 when closed.
        int GetNativeHandle() const { return descriptor_; }
        // Whether transfers currently bypass the system cache.
        bool IsDirect() const;

        // Reads up to count bytes, looping over partial reads; fewer only at the end of the file,
        // 0 there.
        std::int32_t Read(void* buffer, std::int32_t count);
        // Whether every page of the next count bytes (from the position, up to the end of the file)
        // is in the system cache, asked without reading anything. False when it cannot be told:
        // the system tells only the file's owner and those who may write it.
        bool IsCachedAhead(std::int64_t count) const;
        // Reads as Read, through the system cache also while transfers bypass it, which they do
        // again afterwards: for bytes that IsCachedAhead found there.
        std::int32_t ReadThroughCache(void* buffer, std::int32_t count);
        // Writes every byte (looping over partial writes); always true, failures throw.
        bool Write(const void* buffer, std::int32_t count);
        // Positions at offset from the start (beyond the end is allowed); false when refused.
        bool Seek(std::int64_t offset);
        // 0 when the size cannot be read.
        std::int64_t GetSize();
        // Sets the last-write time only, in seconds since 1970-01-01 00:00:00 UTC.
        void SetLastModifiedTime(std::int64_t secondsSinceEpoch);
        // Not offered by the handle (use SetLength): always false, the file stays unchanged.
        bool Truncate();
        // Sets the file's length; false when refused.
        bool SetLength(std::int64_t length);
        // Applies the permission bits masked with 0777 (never set-uid, set-gid or sticky); false
        // when refused.
        bool SetPermissions(std::int32_t permissions);
        // Closes when open; closed afterwards in every case.
        void Close();

    private:
        void CheckOpen() const;
        // What TryOpen and TakeOpenedFile do once the descriptor's kind is known.
        bool Adopt(int descriptor, OpenFlags flags, const std::wstring& path, bool regularFile);
        // Stops bypassing the cache after the file system refused a direct transfer.
        bool FallBackToBuffered();

        int descriptor_ = -1;
    };
}
