#include "Vantorel/Core/Common/Disk/DiskStream.h"

#include "Pal/IO/Path.h"
#include "Pal/RuntimeException.h"

namespace Vantorel::Core::Common::Disk
{
    DiskStream::~DiskStream()
    {
        Close();
    }

    void DiskStream::Open(const std::wstring& path, Pal::IO::OpenFlags flags, std::int32_t /*mode*/)
    {
        Close();
        handle_.Open(path, flags);
        path_ = path;
        unbuffered_ = (flags & Pal::IO::OpenFlag::Direct) != 0;
    }

    void DiskStream::Close()
    {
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
        return handle_.Read(data, count);
    }

    std::int64_t DiskStream::GetSize()
    {
        return handle_.GetSize();
    }
}
