#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Pal::IO
{
    // A file without a name (O_TMPFILE, mode 0600) in a folder: nobody else can open it, and it is gone
    // with its descriptor, however the process ends. Move-only; destruction closes the descriptor.
    // One thread at a time, but for ReleaseBlocks.
    class UnlinkedTemporaryFile
    {
    public:
        // Throws "Cannot create a temporary file in " and the folder, with the system's reason.
        explicit UnlinkedTemporaryFile(const std::string& folder);
        ~UnlinkedTemporaryFile();
        UnlinkedTemporaryFile(UnlinkedTemporaryFile&& other) noexcept;
        UnlinkedTemporaryFile& operator=(UnlinkedTemporaryFile&& other) noexcept;
        UnlinkedTemporaryFile(const UnlinkedTemporaryFile&) = delete;
        UnlinkedTemporaryFile& operator=(const UnlinkedTemporaryFile&) = delete;

        // Appends every byte; false when the file system refuses them (a full disk above all), with
        // what was written before kept.
        bool Append(const char* data, std::size_t size);
        std::size_t Size() const { return size_; }
        // Every byte written, read back from the start.
        std::string ReadAll() const;
        // The bytes that an unprivileged writer may still put on the folder's file system.
        std::uint64_t FreeBytes() const;
        // Gives every byte's room back to the file system; Size stays, so reading back fails and a later
        // Append leaves a hole before its bytes. Another thread may call it while the owner uses the file
        // (not while it is moved or destroyed).
        void ReleaseBlocks() const;

    private:
        int descriptor_ = -1;
        std::size_t size_ = 0;
    };
}
