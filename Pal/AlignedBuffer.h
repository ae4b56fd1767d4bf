#pragma once

#include <cstdint>

namespace Pal
{
    // An owned block of page-aligned, zero-filled memory whose capacity is a whole number of pages.
    // Movable (the source is left empty), not copyable. Belongs to one thread at a time.
    class AlignedBuffer
    {
    public:
        AlignedBuffer() noexcept = default;
        explicit AlignedBuffer(std::int32_t size);
        ~AlignedBuffer();

        AlignedBuffer(const AlignedBuffer&) = delete;
        AlignedBuffer& operator=(const AlignedBuffer&) = delete;
        AlignedBuffer(AlignedBuffer&& other) noexcept;
        AlignedBuffer& operator=(AlignedBuffer&& other) noexcept;

        // Sets the size in use. The block is kept, with its contents, while it is large enough;
        // otherwise a new zero-filled block replaces it and the old contents are lost.
        void Resize(std::int32_t size);
        // Frees the block: no data, size and capacity 0.
        void Clear() noexcept;

        std::uint8_t* GetData() noexcept { return data_; }
        const std::uint8_t* GetData() const noexcept { return data_; }
        std::int32_t GetSize() const noexcept { return size_; }
        std::int32_t GetCapacity() const noexcept { return capacity_; }
        // Whether the block starts on a huge-page boundary, where the system could back it with huge
        // pages (see AllocateAlignedMemory).
        bool IsHugePageAligned() const noexcept { return hugePageAligned_; }
        // Asks the system to back the block with huge pages (touching it then costs one fault and
        // one clear per huge page instead of one per page), or not to. True when huge pages are
        // asked for now: the block is aligned and HugePagesAvailable.
        bool AdviseHugePages(bool use) noexcept;
        // Gives the pages of [offset, offset + length) back to the system, clipped to the block: their
        // contents are gone and they read as zeros when next touched. Both ends must lie on page
        // boundaries (the last may be the end of the block).
        void GiveBackPages(std::int64_t offset, std::int64_t length) noexcept;

    private:
        friend void AllocateAlignedMemory(AlignedBuffer& buffer, std::int32_t size);
        friend void FreeAlignedMemory(AlignedBuffer* buffer);

        void Release() noexcept;

        std::uint8_t* data_ = nullptr;
        std::int32_t size_ = 0;
        std::int32_t capacity_ = 0;
        bool hugePageAligned_ = false;
    };

    // The huge pages that the system can give a process on its own (transparent huge pages).
    constexpr std::int64_t HugePageSize = 2097152;
    // Whether the system gives huge pages to memory that asks for them; read once.
    bool HugePagesAvailable();

    // Throws "Size value too small" for a size below 1.
    void CheckAlignedSize(std::int32_t size);

    // Gives the buffer a new zero-filled block of size bytes rounded up to whole pages (any block it
    // held is freed first). A block of HugePageSize or more starts on a huge-page boundary where
    // HugePagesAvailable. On failure the buffer is left empty and
    // "Could not allocate page aligned memory for size: " followed by the size is thrown.
    void AllocateAlignedMemory(AlignedBuffer& buffer, std::int32_t size);

    // Frees the buffer's block, if any, and leaves it empty. A null buffer throws.
    void FreeAlignedMemory(AlignedBuffer* buffer);
}
