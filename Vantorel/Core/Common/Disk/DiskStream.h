#pragma once

#include "Pal/IO/FileHandle.h"
#include "Vantorel/Core/Common/Segments/IStream.h"

#include <cstdint>
#include <string>

namespace Vantorel::Core::Common::Disk
{
    // A stream over a real file, normally with direct (unbuffered) I/O.
    class DiskStream : public Segments::IStream
    {
    public:
        DiskStream() = default;
        ~DiskStream() override;
        DiskStream(const DiskStream&) = delete;
        DiskStream& operator=(const DiskStream&) = delete;

        // Closes a file that was open, then opens; throws "Cannot open file " followed by the quoted
        // path and stays closed when that fails. The mode is not used: new files get 0644.
        void Open(const std::wstring& path, Pal::IO::OpenFlags flags, std::int32_t mode) override;
        // As Open, beneath the root; throws "Cannot open file " followed by the quoted path and logs the
        // system's reason (a link that leaves the root gives "Invalid cross-device link").
        void OpenBeneath(const Pal::IO::ConfinedRoot& root, const std::wstring& relativePath,
                         Pal::IO::OpenFlags flags) override;
        std::error_code CreateBeneath(const Pal::IO::ConfinedRoot& root, const std::wstring& relativePath,
                                      Pal::IO::OpenFlags flags) override;
        void Close() override;
        bool IsOpen() const override;
        // Opened with the direct flag. Stays true where the file system made the file buffered, so
        // the disk side keeps covering whole pages and cuts the file to its length at the end.
        bool IsUnbuffered() const override;
        // Throws "Could not seek to offset for file" followed by the quoted path when refused.
        void Seek(std::int64_t offset) override;
        void Write(const void* data, std::int32_t count) override;
        // Through the system cache when every byte asked for is there, else as the file was opened.
        std::int32_t Read(void* data, std::int32_t count) override;
        // 0 when the size cannot be read.
        std::int64_t GetSize() override;
        const std::wstring& GetPath() const override { return path_; }
        bool IsSimulated() const override { return false; }
        const Pal::IO::FileHandle* GetHandle() const override { return handle_.IsOpen() ? &handle_ : nullptr; }
        bool SetLength(std::int64_t length) override;
        bool SetPermissions(std::int32_t permissions) override;
        bool SetLastWriteTime(std::int64_t secondsSinceEpoch) override;
        std::error_code RenameBeneath(const Pal::IO::ConfinedRoot& root, const std::wstring& from,
                                      const std::wstring& to, Pal::IO::ConfinedFolderCache& folders) override;

    private:
        Pal::IO::FileHandle handle_;
        std::wstring path_;
        bool unbuffered_ = false;
    };
}
