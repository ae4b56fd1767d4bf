/*
 * Keeps a growing list of segment buffers taken from one recycler and hands them to a pipeline run
 * as a queue of leases. AllocateBuffers adds eight buffers per call. ToQueue numbers the buffers
 * by their position in the pool, so the calls to AllocateBuffers made before it decide the
 * numbering. Each lease points at the same buffer as the pool does, but its deleter frees nothing:
 * it only calls GiveBackPages on an owning copy it captured.
 */
#include "Vantorel/Core/Common/Channel/SegmentPool.h"

#include "Pal/ArgumentChecks.h"
#include "Pal/RuntimeException.h"
#include "Vantorel/Core/Common/Channel/SegmentBufferRecycler.h"
#include "Vantorel/Core/Common/Segments/SegmentBuffer.h"

#include <utility>

namespace Vantorel::Core::Common::Channel
{
    SegmentPool::SegmentPool() : recycler(std::make_shared<SegmentBufferRecycler>(0))
    {
    }

    SegmentPool::SegmentPool(std::shared_ptr<SegmentBufferRecycler> bufferRecycler) : recycler(std::move(bufferRecycler))
    {
        // AllocateBuffers dereferences the recycler without a check, so a null one is refused
        // here.
        if (!recycler)
            Pal::ThrowNullPointer("recycler");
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

    void SegmentPool::ReleaseBuffers()
    {
        // This drops only the pool's own pointers. Leases from ToQueue still hold their captured
        // copies, so a buffer in use stays alive until its last lease is gone.
        buffers.clear();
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
            // Numbering starts at 0 on every call and is written into the shared buffers
            // themselves, even though the method is const.
            buffer->SetSequenceNumber(position++);
            // The lease keeps the buffer; its end means the run and its steps are done with it.
            queue.push_back(BufferPointer(buffer.get(), [held = buffer](Segments::SegmentBuffer*) { held->GiveBackPages(); }));
        }
        return queue;
    }
}
