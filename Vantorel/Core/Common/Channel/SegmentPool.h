#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace Vantorel::Core::Common::Segments
{
    class SegmentBuffer;
}

namespace Vantorel::Core::Common::Channel
{
    class SegmentBufferRecycler;

    // The segment buffers a data channel owns for its whole life. They come from a recycler and go
    // back to it when the last pointer to them goes.
    class SegmentPool
    {
    public:
        // Takes its buffers from the process's shared recycler.
        SegmentPool();
        // The recycler must outlive the pool (not its buffers).
        explicit SegmentPool(SegmentBufferRecycler& recycler);

        using BufferPointer = std::shared_ptr<Segments::SegmentBuffer>;
        using BufferQueue = std::deque<BufferPointer>;

        // The number of buffers each allocation adds.
        static constexpr std::int32_t BuffersPerAllocation = 8;

        // Appends eight buffers of the capacity payloadSizeWithSlop, each carrying payloadSize, the
        // recycler's most recently used ones first. Both sizes must be above 0: "payloadSizeWithSlop cannot be negative." or "payloadSize cannot be negative.".
        void AllocateBuffers(std::int32_t payloadSizeWithSlop, std::int32_t payloadSize);

        // The pool's buffers in pool order, each numbered by its position.
        BufferQueue ToQueue() const;

        const std::vector<BufferPointer>& GetBuffers() const { return buffers; }

        // SegmentBuffer::GiveBackPages for every buffer: once no step works with them any more.
        void GiveBackPages();

    private:
        SegmentBufferRecycler* recycler;
        std::vector<BufferPointer> buffers;
    };
}
