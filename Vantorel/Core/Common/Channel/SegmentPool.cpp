#include "Vantorel/Core/Common/Channel/SegmentPool.h"

#include "Pal/RuntimeException.h"
#include "Vantorel/Core/Common/Channel/SegmentBufferRecycler.h"
#include "Vantorel/Core/Common/Segments/SegmentBuffer.h"

namespace Vantorel::Core::Common::Channel
{
    SegmentPool::SegmentPool() : recycler(&SegmentBufferRecycler::Shared())
    {
    }

    SegmentPool::SegmentPool(SegmentBufferRecycler& bufferRecycler) : recycler(&bufferRecycler)
    {
    }

    void SegmentPool::AllocateBuffers(std::int32_t payloadSizeWithSlop, std::int32_t payloadSize)
    {
        if (payloadSizeWithSlop <= 0)
            Pal::Throw("payloadSizeWithSlop cannot be negative.");
        if (payloadSize <= 0)
            Pal::Throw("payloadSize cannot be negative.");

        // Built aside first, so that a failed allocation leaves the pool as it was.
        std::vector<BufferPointer> added;
        added.reserve(BuffersPerAllocation);
        for (std::int32_t index = 0; index < BuffersPerAllocation; ++index)
        {
            auto buffer = recycler->Take(payloadSizeWithSlop);
            buffer->SetPayloadSize(payloadSize);
            added.push_back(std::move(buffer));
        }
        buffers.insert(buffers.end(), added.begin(), added.end());
    }

    void SegmentPool::GiveBackPages()
    {
        for (const BufferPointer& buffer : buffers)
            buffer->GiveBackPages();
    }

    SegmentPool::BufferQueue SegmentPool::ToQueue() const
    {
        BufferQueue queue;
        std::int32_t position = 0;
        for (const BufferPointer& buffer : buffers)
        {
            buffer->SetSequenceNumber(position++);
            queue.push_back(buffer);
        }
        return queue;
    }
}
