#pragma once

#include "Vantorel/Core/Common/Segments/IStream.h"

#include <cstdint>
#include <string>

namespace Vantorel::Core::Common::Disk
{
    // The stream of "Simulated I/O" transfers: it remembers a path and touches no file. Nothing fails,
    // reads fill every byte asked for with zeros (the buffer goes on the wire, and must carry nothing
    // it held before), writes and seeks do nothing, and the size is always 0.
    class SimulatedStream : public Segments::IStream
    {
    public:
        void Open(const std::wstring& path, Pal::IO::OpenFlags flags, std::int32_t mode) override;
        void Close() override;
        bool IsOpen() const override { return open_; }
        bool IsUnbuffered() const override { return false; }
        void Seek(std::int64_t offset) override;
        void Write(const void* data, std::int32_t count) override;
        std::int32_t Read(void* data, std::int32_t count) override;
        std::int64_t GetSize() override { return 0; }
        const std::wstring& GetPath() const override { return path_; }
        bool IsSimulated() const override { return true; }

    private:
        std::wstring path_;
        bool open_ = false;
    };
}
