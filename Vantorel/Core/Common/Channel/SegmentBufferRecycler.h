#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Vantorel::Core::Common::Segments
{
    class SegmentBuffer;
}

namespace Vantorel::Core::Common::Channel
{
    // Keeps the segment buffers a pipeline worked with for the next transfer, so that the memory it
    // already touched is used again instead of fresh pages. A buffer comes back when the last pointer
    // to it goes, never while a pending step still holds it. Buffers that were never handed to a step
    // hold no touched memory and are freed; of the others the most recently returned are kept, up to
    // the limit, the pages of a resident wide buffer given back (SegmentBuffer::GiveBackPages).
    // Thread-safe: one mutex guards the kept buffers.
    class SegmentBufferRecycler
    {
    public:
        using BufferPointer = std::shared_ptr<Segments::SegmentBuffer>;

        // The buffers one transfer's pipeline works with.
        static constexpr std::size_t DefaultKeptLimit = 2;

        explicit SegmentBufferRecycler(std::size_t keptLimit = DefaultKeptLimit);
        SegmentBufferRecycler(const SegmentBufferRecycler&) = delete;
        SegmentBufferRecycler& operator=(const SegmentBufferRecycler&) = delete;

        // The one the data channels of this process share.
        static SegmentBufferRecycler& Shared();

        // A buffer as new (payload size requestedCapacity, sequence number and valid bytes 0, not
        // marked used): the most recently kept one of the same capacity, otherwise a new one. Throws as
        // the SegmentBuffer constructor does.
        BufferPointer Take(std::int32_t requestedCapacity);

        std::size_t GetKeptCount() const;

    private:
        struct Store;
        std::shared_ptr<Store> store;
    };
}
