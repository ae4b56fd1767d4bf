/*
 * Owns memory mapped directly with anonymous mmap. Each block is rounded up to whole pages,
 * zero-filled, and unmapped with munmap over exactly capacity_ bytes, so capacity_ must always
 * equal the length kept mapped. Resize reuses the block while it is large enough; otherwise
 * AllocateAlignedMemory frees the old block and maps a new one. For blocks of at least
 * HugePageSize, when transparent huge pages are enabled, it over-maps and trims so the block
 * starts on a huge-page boundary. Moves hand all four fields over and leave the source empty,
 * Release resets them together, and AdviseHugePages and GiveBackPages are madvise hints over the
 * same block.
 */
#include "Pal/AlignedBuffer.h"

#include "Pal/PageSize.h"
#include "Pal/RuntimeException.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <limits>
#include <string>
#include <utility>

namespace Pal
{
    AlignedBuffer::AlignedBuffer(std::int32_t size)
    {
        Resize(size);
    }

    AlignedBuffer::~AlignedBuffer()
    {
        Release();
    }

    // The source is emptied so that its destructor unmaps nothing, and the block is owned by this
    // object alone.
    AlignedBuffer::AlignedBuffer(AlignedBuffer&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)),
          size_(std::exchange(other.size_, 0)),
          capacity_(std::exchange(other.capacity_, 0)),
          hugePageAligned_(std::exchange(other.hugePageAligned_, false))
    {
    }

    AlignedBuffer& AlignedBuffer::operator=(AlignedBuffer&& other) noexcept
    {
        // Without this check a self-move would unmap the block in Release and then take back a
        // null pointer.
        if (this != &other)
        {
            Release();
            data_ = std::exchange(other.data_, nullptr);
            size_ = std::exchange(other.size_, 0);
            capacity_ = std::exchange(other.capacity_, 0);
            hugePageAligned_ = std::exchange(other.hugePageAligned_, false);
        }
        return *this;
    }

    void AlignedBuffer::Resize(std::int32_t size)
    {
        CheckAlignedSize(size);
        // A smaller or equal size keeps the mapping and its bytes. With 4096-byte pages, a buffer
        // made with 100 has capacity 4096, so Resize(4000) only changes size_, while Resize(5000)
        // maps a fresh, zeroed 8192-byte block.
        if (capacity_ >= size)
        {
            size_ = size;
            return;
        }
        AllocateAlignedMemory(*this, size);
    }

    bool AlignedBuffer::AdviseHugePages(bool use) noexcept
    {
        // An unaligned block is never advised, so the call reports false without asking the
        // system.
        if (!hugePageAligned_)
            return false;
        // Only a hint: whatever the system does with it, the block works.
        const int result = madvise(data_, static_cast<std::size_t>(capacity_), use ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
        // Turning huge pages off reports false even when madvise succeeds.
        return use && result == 0;
    }

    void AlignedBuffer::GiveBackPages(std::int64_t offset, std::int64_t length) noexcept
    {
        // Clipping example: with capacity 8192, offset -4096 and length 16384 give begin 0 and end
        // min(8192, 12288) = 8192.
        const std::int64_t begin = std::max<std::int64_t>(0, offset);
        const std::int64_t end = std::min<std::int64_t>(capacity_, offset + length);
        // An empty buffer or an empty range does nothing; size_ is left as it is in every case.
        if (data_ == nullptr || end <= begin)
            return;
        // A private anonymous mapping reads back as zeros after this.
        madvise(data_ + begin, static_cast<std::size_t>(end - begin), MADV_DONTNEED);
    }

    void AlignedBuffer::Clear() noexcept
    {
        Release();
    }

    void AlignedBuffer::Release() noexcept
    {
        // The length matches the mapping because capacity_ records exactly the bytes kept mapped,
        // including after the huge-page trim.
        if (data_ != nullptr)
            munmap(data_, static_cast<std::size_t>(capacity_));
        data_ = nullptr;
        size_ = 0;
        capacity_ = 0;
        hugePageAligned_ = false;
    }

    void CheckAlignedSize(std::int32_t size)
    {
        if (size < 1)
            Throw("Size value too small");
    }

    void AllocateAlignedMemory(AlignedBuffer& buffer, std::int32_t size)
    {
        CheckAlignedSize(size);
        // Whatever happens below, the buffer never keeps a capacity without a block behind it.
        buffer.Release();
        // For example, size 3,000,000 with 4096-byte pages rounds to 3,002,368, which is large
        // enough for huge-page alignment.
        const std::int64_t capacity = RoundUpToPageSize(size);
        // capacity_ is an int32, so a rounded size beyond its range is refused before anything is
        // mapped.
        if (capacity > std::numeric_limits<std::int32_t>::max())
            Throw("Could not allocate page aligned memory for size: ", size);
        // Anonymous mappings are page-aligned and zero-filled. A large block is placed on a huge-page
        // boundary by mapping a huge page more and unmapping what lies before and after it.
        const bool hugeAligned = capacity >= HugePageSize && HugePagesAvailable();
        const std::size_t length = static_cast<std::size_t>(capacity);
        // The extra huge page ensures that an aligned start of length bytes lies inside the
        // mapping.
        const std::size_t reserved = length + (hugeAligned ? static_cast<std::size_t>(HugePageSize) : 0);
        void* mapped = mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            Throw("Could not allocate page aligned memory for size: ", size);
        auto* block = static_cast<std::uint8_t*>(mapped);
        if (hugeAligned)
        {
            const auto address = reinterpret_cast<std::uintptr_t>(mapped);
            // This is the distance to the next boundary; the outer modulo makes an already aligned
            // address give 0 rather than a whole huge page. An address 4096 past a boundary gives
            // before 2,093,056 and after 4096.
            const std::size_t before =
                (static_cast<std::size_t>(HugePageSize) - address % static_cast<std::size_t>(HugePageSize)) %
                static_cast<std::size_t>(HugePageSize);
            if (before > 0)
                munmap(block, before);
            block += before;
            const std::size_t after = reserved - before - length;
            if (after > 0)
                munmap(block + length, after);
        }
        buffer.data_ = block;
        buffer.size_ = size;
        buffer.capacity_ = static_cast<std::int32_t>(capacity);
        buffer.hugePageAligned_ = hugeAligned;
    }

    bool HugePagesAvailable()
    {
        // "always [madvise] never": the word in brackets is the mode in force.
        static const bool available = [] {
            std::ifstream mode("/sys/kernel/mm/transparent_hugepage/enabled");
            std::string text;
            std::getline(mode, text);
            // A missing or unreadable file gives empty text and so false; any mode other than
            // never counts as available.
            return !text.empty() && text.find("[never]") == std::string::npos;
        }();
        return available;
    }

    void FreeAlignedMemory(AlignedBuffer* buffer)
    {
        if (buffer == nullptr)
            Throw("Bad reference to pointer passed to FreeAlignedMemory.");
        buffer->Release();
    }
}
