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
    // Keeps the segment buffers the pipelines of one server or one client worked with for their next
    // transfers, so that their mappings are used again rather than made anew. A buffer comes back
    // when the last pointer to it goes, never while a pending step still holds it, and gives every
    // page back to the system before it is kept (SegmentBuffer::GiveBackPages): a buffer taken from
    // here holds nothing of any earlier transfer, whoever's it was. Buffers that were never handed to
    // a step are freed; of the others the most recently returned are kept, up to the limit.
    // Thread-safe: one mutex guards the kept buffers; buffers still out keep the store alive.
    class SegmentBufferRecycler
    {
    public:
        using BufferPointer = std::shared_ptr<Segments::SegmentBuffer>;

        // The buffers one transfer's pipeline works with.
        static constexpr std::size_t DefaultKeptLimit = 2;

        explicit SegmentBufferRecycler(std::size_t keptLimit = DefaultKeptLimit);
        SegmentBufferRecycler(const SegmentBufferRecycler&) = delete;
        SegmentBufferRecycler& operator=(const SegmentBufferRecycler&) = delete;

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
