#include "Pal/AlignedBuffer.h"

#include "Pal/PageSize.h"
#include "Pal/RuntimeException.h"

#include <sys/mman.h>

#include <limits>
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

    AlignedBuffer::AlignedBuffer(AlignedBuffer&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)),
          size_(std::exchange(other.size_, 0)),
          capacity_(std::exchange(other.capacity_, 0))
    {
    }

    AlignedBuffer& AlignedBuffer::operator=(AlignedBuffer&& other) noexcept
    {
        if (this != &other)
        {
            Release();
            data_ = std::exchange(other.data_, nullptr);
            size_ = std::exchange(other.size_, 0);
            capacity_ = std::exchange(other.capacity_, 0);
        }
        return *this;
    }

    void AlignedBuffer::Resize(std::int32_t size)
    {
        CheckAlignedSize(size);
        if (capacity_ >= size)
        {
            size_ = size;
            return;
        }
        AllocateAlignedMemory(*this, size);
    }

    void AlignedBuffer::Clear() noexcept
    {
        Release();
    }

    void AlignedBuffer::Release() noexcept
    {
        if (data_ != nullptr)
            munmap(data_, static_cast<std::size_t>(capacity_));
        data_ = nullptr;
        size_ = 0;
        capacity_ = 0;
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
        const std::int64_t capacity = RoundUpToPageSize(size);
        if (capacity > std::numeric_limits<std::int32_t>::max())
            Throw("Could not allocate page aligned memory for size: ", size);
        // Anonymous mappings are page-aligned and zero-filled.
        void* block = mmap(nullptr, static_cast<std::size_t>(capacity), PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED)
            Throw("Could not allocate page aligned memory for size: ", size);
        buffer.data_ = static_cast<std::uint8_t*>(block);
        buffer.size_ = size;
        buffer.capacity_ = static_cast<std::int32_t>(capacity);
    }

    void FreeAlignedMemory(AlignedBuffer* buffer)
    {
        if (buffer == nullptr)
            Throw("Bad reference to pointer passed to FreeAlignedMemory.");
        buffer->Release();
    }
}
