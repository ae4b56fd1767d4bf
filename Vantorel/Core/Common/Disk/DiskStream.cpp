/*
 * Wraps one file handle as a segment stream, opened either by a full path or beneath a confined
 * root. Each open first closes any file already held. It then records the path for error messages
 * and whether the Direct flag was given, which Read uses to choose between direct and cached
 * reads. Close clears both. OpenBeneath and Seek throw on failure, CreateBeneath returns its
 * error, and the setters answer false.
 */
#include "Vantorel/Core/Common/Disk/DiskStream.h"

#include "Pal/IO/Path.h"
#include "Pal/IO/PathFailure.h"
#include "Pal/RuntimeException.h"

#include <exception>

namespace Vantorel::Core::Common::Disk
{
    DiskStream::~DiskStream()
    {
        Close();
    }

    // The mode argument is not used: the handle is opened with the flags alone.
    void DiskStream::Open(const std::wstring& path, Pal::IO::OpenFlags flags, std::int32_t /*mode*/)
    {
        Close();
        handle_.Open(path, flags);
        path_ = path;
        unbuffered_ = (flags & Pal::IO::OpenFlag::Direct) != 0;
    }

    void DiskStream::OpenBeneath(const Pal::IO::ConfinedRoot& root, const std::wstring& relativePath,
                                 Pal::IO::OpenFlags flags)
    {
        Close();
        // Joined before the open so that the failure message names the full path, not just the
        // part beneath the root.
        const std::wstring path = Pal::IO::JoinPaths(root.GetPath(), relativePath);
        if (const std::error_code error = root.OpenFile(relativePath, flags, handle_))
            Pal::IO::ThrowCannotOpenFile(path, error);
        path_ = path;
        unbuffered_ = (flags & Pal::IO::OpenFlag::Direct) != 0;
    }

    std::error_code DiskStream::CreateBeneath(const Pal::IO::ConfinedRoot& root, const std::wstring& relativePath,
                                              Pal::IO::OpenFlags flags)
    {
        Close();
        // Unlike OpenBeneath, a failure is returned rather than thrown, and it leaves path_ empty
        // and the stream not unbuffered.
        if (const std::error_code error = root.CreateNewFile(relativePath, flags, handle_))
            return error;
        path_ = Pal::IO::JoinPaths(root.GetPath(), relativePath);
        unbuffered_ = (flags & Pal::IO::OpenFlag::Direct) != 0;
        return {};
    }

    void DiskStream::Close()
    {
        // Closing a closed stream does nothing, so the destructor and each open can call it
        // freely.
        if (!handle_.IsOpen())
            return;
        handle_.Close();
        path_.clear();
        unbuffered_ = false;
    }

    bool DiskStream::IsOpen() const
    {
        return handle_.IsOpen();
    }

    bool DiskStream::IsUnbuffered() const
    {
        // False once the handle is closed, whatever the last open asked for.
        return unbuffered_ && handle_.IsOpen();
    }

    void DiskStream::Seek(std::int64_t offset)
    {
        if (!handle_.Seek(offset))
            Pal::Throw("Could not seek to offset for file", Pal::IO::QuotePath(path_));
    }

    void DiskStream::Write(const void* data, std::int32_t count)
    {
        handle_.Write(data, count);
    }

    std::int32_t DiskStream::Read(void* data, std::int32_t count)
    {
        // A source already in the system cache is read from there: a direct read would fetch it
        // from the device again, after writing back what is dirty in it. What is not cached is
        // still read directly, so that reading a large file once does not fill the cache.
        if (unbuffered_ && handle_.IsCachedAhead(count))
            return handle_.ReadThroughCache(data, count);
        return handle_.Read(data, count);
    }

    std::int64_t DiskStream::GetSize()
    {
        return handle_.GetSize();
    }

    bool DiskStream::SetLength(std::int64_t length)
    {
        return handle_.IsOpen() && handle_.SetLength(length);
    }

    bool DiskStream::SetPermissions(std::int32_t permissions)
    {
        return handle_.IsOpen() && handle_.SetPermissions(permissions);
    }

    bool DiskStream::SetLastWriteTime(std::int64_t secondsSinceEpoch)
    {
        // A closed stream or a time before the epoch is refused with false, without touching the
        // handle.
        if (!handle_.IsOpen() || secondsSinceEpoch < 0)
            return false;
        // A failure to set the time is reported as false instead of being thrown.
        try
        {
            handle_.SetLastModifiedTime(secondsSinceEpoch);
            return true;
        }
        catch (const std::exception&)
        {
            return false;
        }
    }

    std::error_code DiskStream::RenameBeneath(const Pal::IO::ConfinedRoot& root, const std::wstring& from,
                                              const std::wstring& to, Pal::IO::ConfinedFolderCache& folders)
    {
        // Renames through the root by the open handle; path_ keeps the old name for later
        // messages.
        return root.RenameOpenFile(handle_, from, to, folders);
    }
}
