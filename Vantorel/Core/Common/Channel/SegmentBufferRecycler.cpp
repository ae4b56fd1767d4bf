#include "Vantorel/Core/Common/Channel/SegmentBufferRecycler.h"

#include "Pal/PageSize.h"
#include "Vantorel/Core/Common/Segments/SegmentBuffer.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <utility>

namespace Vantorel::Core::Common::Channel
{
    struct SegmentBufferRecycler::Store
    {
        explicit Store(std::size_t limit) : keptLimit(limit) {}

        // Runs in a deleter: a buffer that cannot be kept is freed, nothing is thrown.
        void Give(std::unique_ptr<Segments::SegmentBuffer> buffer) noexcept
        {
            if (!buffer->WasUsed() || keptLimit == 0)
                return;
            // Whoever takes it next, perhaps another user's transfer, finds nothing of this one; and
            // while it waits it holds no memory and no resident place.
            buffer->GiveBackPages();
            std::unique_ptr<Segments::SegmentBuffer> dropped;
            try
            {
                std::lock_guard<std::mutex> lock(mutex);
                kept.push_front(std::move(buffer));
                if (kept.size() > keptLimit)
                {
                    // Freed after the lock is released.
                    dropped = std::move(kept.back());
                    kept.pop_back();
                }
            }
            catch (...)
            {
            }
        }

        const std::size_t keptLimit;
        mutable std::mutex mutex;
        // Most recently returned first.
        std::deque<std::unique_ptr<Segments::SegmentBuffer>> kept;
    };

    SegmentBufferRecycler::SegmentBufferRecycler(std::size_t keptLimit) : store(std::make_shared<Store>(keptLimit))
    {
    }

    SegmentBufferRecycler::BufferPointer SegmentBufferRecycler::Take(std::int32_t requestedCapacity)
    {
        std::unique_ptr<Segments::SegmentBuffer> buffer;
        if (requestedCapacity > 0)
        {
            const std::int64_t capacity = Pal::RoundUpToPageSize(requestedCapacity);
            std::lock_guard<std::mutex> lock(store->mutex);
            const auto match = std::find_if(store->kept.begin(), store->kept.end(),
                                            [capacity](const auto& kept) { return kept->GetCapacity() == capacity; });
            if (match != store->kept.end())
            {
                buffer = std::move(*match);
                store->kept.erase(match);
            }
        }
        if (buffer)
            buffer->Reuse(requestedCapacity);
        else
            buffer = std::make_unique<Segments::SegmentBuffer>(requestedCapacity);
        // The store outlives every buffer it hands out, also one still held when the process ends.
        return BufferPointer(buffer.release(), [keeper = store](Segments::SegmentBuffer* returned) {
            keeper->Give(std::unique_ptr<Segments::SegmentBuffer>(returned));
        });
    }

    std::size_t SegmentBufferRecycler::GetKeptCount() const
    {
        std::lock_guard<std::mutex> lock(store->mutex);
        return store->kept.size();
    }
}
