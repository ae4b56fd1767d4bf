/*
 * Implements the no-file stream: Open only records the path and marks the stream open, and Close
 * clears both.
 */
#include "Vantorel/Core/Common/Disk/SimulatedStream.h"

#include <cstring>

namespace Vantorel::Core::Common::Disk
{
    void SimulatedStream::Open(const std::wstring& path, Pal::IO::OpenFlags /*flags*/, std::int32_t /*mode*/)
    {
        path_ = path;
        open_ = true;
    }

    void SimulatedStream::Close()
    {
        if (!open_)
            return;
        path_.clear();
        open_ = false;
    }

    void SimulatedStream::Seek(std::int64_t /*offset*/) {}

    void SimulatedStream::Write(const void* /*data*/, std::int32_t /*count*/) {}

    // Returns count unchanged; the buffer is zeroed only when data is non-null and count is
    // positive.
    std::int32_t SimulatedStream::Read(void* data, std::int32_t count)
    {
        if (count > 0 && data != nullptr)
            std::memset(data, 0, static_cast<std::size_t>(count));
        return count;
    }
}
