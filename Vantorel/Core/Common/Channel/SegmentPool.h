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

    // The segment buffers a data channel owns for its whole life. They come from the recycler of the
    // channel's server or client and go back to it when the last pointer to them goes.
    class SegmentPool
    {
    public:
        // Takes its buffers from a recycler of its own that keeps none: for a channel whose owner
        // shares none.
        SegmentPool();
        explicit SegmentPool(std::shared_ptr<SegmentBufferRecycler> recycler);

        using BufferPointer = std::shared_ptr<Segments::SegmentBuffer>;
        using BufferQueue = std::deque<BufferPointer>;

        // The number of buffers each allocation adds.
        static constexpr std::int32_t BuffersPerAllocation = 8;

        // Appends eight buffers of the capacity payloadSizeWithSlop, each carrying payloadSize, the
        // recycler's most recently used ones first. Both sizes must be above 0: "payloadSizeWithSlop cannot be negative." or "payloadSize cannot be negative.".
        void AllocateBuffers(std::int32_t payloadSizeWithSlop, std::int32_t payloadSize);
        // Lets go of every buffer; each goes back to the recycler once nothing else holds it.
        void ReleaseBuffers();

        // The pool's buffers in pool order, each numbered by its position, for one run of the
        // pipeline. Each pointer in the queue, and every copy of it, is a lease: once the last copy
        // of a buffer's lease is gone (the run is over and no step holds the buffer any more), the
        // buffer gives its pages back (SegmentBuffer::GiveBackPages), however the run ended.
        BufferQueue ToQueue() const;

        const std::vector<BufferPointer>& GetBuffers() const { return buffers; }

        // SegmentBuffer::GiveBackPages for every buffer: once no step works with them any more.
        void GiveBackPages();

    private:
        std::shared_ptr<SegmentBufferRecycler> recycler;
        std::vector<BufferPointer> buffers;
    };
}
