#include "Vantorel/Core/Common/Segments/SegmentBuffer.h"

#include "Pal/PageSize.h"
#include "Pal/RuntimeException.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <utility>

namespace Vantorel::Core::Common::Segments
{
    struct SegmentBuffer::Streaming
    {
        Streaming& operator=(const Streaming& other)
        {
            filled = other.filled;
            fillEnded = other.fillEnded;
            fillFailed = other.fillFailed;
            drained = other.drained;
            drainEnded = other.drainEnded;
            window = other.window;
            released = other.released;
            hugePages = other.hugePages;
            releasesDrained = other.releasesDrained;
            return *this;
        }

        mutable std::mutex mutex;
        mutable std::condition_variable changed;
        // Outside a streamed segment everything counts as filled and there is no window.
        std::int64_t filled = std::numeric_limits<std::int64_t>::max();
        bool fillEnded = true;
        bool fillFailed = false;
        std::int64_t drained = 0;
        bool drainEnded = false;
        std::int64_t window = 0;
        // The pages below this were given back to the system.
        std::int64_t released = 0;
        // The segment's block is backed by huge pages.
        bool hugePages = false;
        // What the drainer is done with goes back to the system.
        bool releasesDrained = false;
    };

    namespace
    {
        std::atomic<int> residentPlacesTaken{0};

        bool TakeResidentPlace() noexcept
        {
            int taken = residentPlacesTaken.load();
            while (taken < SegmentBuffer::ResidentWideBuffers)
            {
                if (residentPlacesTaken.compare_exchange_weak(taken, taken + 1))
                    return true;
            }
            return false;
        }
    }

    SegmentBuffer::SegmentBuffer(std::int32_t requestedCapacity)
        : payloadSize_(requestedCapacity), streaming_(std::make_unique<Streaming>())
    {
        Pal::CheckAlignedSize(requestedCapacity);
        Pal::AllocateAlignedMemory(block_, requestedCapacity);
        // The block is the request rounded up to whole pages; all of it is usable.
        block_.Resize(block_.GetCapacity());
        capacity_ = block_.GetCapacity();
    }

    SegmentBuffer::SegmentBuffer(SegmentBuffer&& other) noexcept
        : block_(std::move(other.block_)),
          capacity_(std::exchange(other.capacity_, 0)),
          payloadSize_(std::exchange(other.payloadSize_, 0)),
          sequenceNumber_(std::exchange(other.sequenceNumber_, 0)),
          validBytes_(std::exchange(other.validBytes_, 0)),
          used_(std::exchange(other.used_, false)),
          residentPlace_(other.residentPlace_.exchange(false)),
          streaming_(std::exchange(other.streaming_, std::make_unique<Streaming>()))
    {
    }

    SegmentBuffer::~SegmentBuffer()
    {
        LeaveResidentPlace();
    }

    SegmentBuffer& SegmentBuffer::operator=(SegmentBuffer&& other) noexcept
    {
        if (this != &other)
        {
            block_ = std::move(other.block_);
            capacity_ = std::exchange(other.capacity_, 0);
            payloadSize_ = std::exchange(other.payloadSize_, 0);
            sequenceNumber_ = std::exchange(other.sequenceNumber_, 0);
            validBytes_ = std::exchange(other.validBytes_, 0);
            used_ = std::exchange(other.used_, false);
            LeaveResidentPlace();
            residentPlace_ = other.residentPlace_.exchange(false);
            streaming_ = std::exchange(other.streaming_, std::make_unique<Streaming>());
        }
        return *this;
    }

    void SegmentBuffer::SetPayloadSize(std::int32_t size)
    {
        if (size > capacity_)
            Pal::Throw("Payload size ", size, " exceeds Segment capacity ", capacity_);
        payloadSize_ = size;
    }
}

namespace Vantorel::Core::Common::Segments
{
    void SegmentBuffer::Reuse(std::int32_t requestedCapacity)
    {
        SetPayloadSize(requestedCapacity);
        sequenceNumber_ = 0;
        validBytes_ = 0;
        used_ = false;
        // Outside a streamed segment, as a new buffer.
        std::lock_guard<std::mutex> lock(streaming_->mutex);
        *streaming_ = Streaming();
    }

    void SegmentBuffer::BeginStreaming(std::int64_t window, bool mayStayResident)
    {
        // Huge pages only for a wide window: a small file's segment, given back in huge pages and
        // faulted in again, took a quarter longer than page by page.
        const bool wide = window > WidestSmallFileWindow;
        bool hugePages = false;
        if (window > 0)
            hugePages = block_.AdviseHugePages(wide);
        if (hugePages && mayStayResident && !residentPlace_)
            residentPlace_ = TakeResidentPlace();
        const bool staysResident = mayStayResident && residentPlace_;
        // Without huge pages a wide window keeps its pages: faulting them in again page by page
        // costs more time than their memory is worth.
        const bool releasesDrained = window > 0 && (!wide || (hugePages && !staysResident));
        {
            std::lock_guard<std::mutex> lock(streaming_->mutex);
            streaming_->filled = 0;
            streaming_->fillEnded = false;
            streaming_->fillFailed = false;
            streaming_->drained = 0;
            streaming_->drainEnded = false;
            streaming_->window = std::max<std::int64_t>(0, window);
            streaming_->released = 0;
            streaming_->hugePages = hugePages;
            streaming_->releasesDrained = releasesDrained;
        }
        streaming_->changed.notify_all();
    }

    void SegmentBuffer::GiveBackPages() noexcept
    {
        block_.GiveBackPages(0, capacity_);
        LeaveResidentPlace();
    }

    void SegmentBuffer::LeaveResidentPlace() noexcept
    {
        if (residentPlace_.exchange(false))
            residentPlacesTaken.fetch_sub(1);
    }

    std::int64_t SegmentBuffer::GetWindow() const
    {
        std::lock_guard<std::mutex> lock(streaming_->mutex);
        return streaming_->window;
    }

    void SegmentBuffer::AddFilled(std::int64_t end)
    {
        {
            std::lock_guard<std::mutex> lock(streaming_->mutex);
            streaming_->filled = std::max(streaming_->filled, end);
        }
        streaming_->changed.notify_all();
    }

    void SegmentBuffer::EndFilling(std::int64_t finalFilled, bool failed)
    {
        {
            std::lock_guard<std::mutex> lock(streaming_->mutex);
            streaming_->filled = std::max<std::int64_t>(0, finalFilled);
            streaming_->fillEnded = true;
            streaming_->fillFailed = failed;
        }
        streaming_->changed.notify_all();
    }

    SegmentFill SegmentBuffer::GetFill() const
    {
        std::lock_guard<std::mutex> lock(streaming_->mutex);
        return SegmentFill{streaming_->filled, streaming_->fillEnded, streaming_->fillFailed};
    }

    SegmentFill SegmentBuffer::WaitFilled(std::int64_t end, std::chrono::milliseconds timeout) const
    {
        std::unique_lock<std::mutex> lock(streaming_->mutex);
        streaming_->changed.wait_for(lock, timeout,
                                     [&] { return streaming_->fillEnded || streaming_->filled >= end; });
        return SegmentFill{streaming_->filled, streaming_->fillEnded, streaming_->fillFailed};
    }

    void SegmentBuffer::AddDrained(std::int64_t end)
    {
        std::int64_t releaseFrom = 0;
        std::int64_t releaseTo = 0;
        {
            std::lock_guard<std::mutex> lock(streaming_->mutex);
            // Never past what is filled: a page the filler still writes into does not go back.
            const std::int64_t upTo = std::min<std::int64_t>({end, capacity_, streaming_->filled});
            streaming_->drained = std::max(streaming_->drained, upTo);
            if (streaming_->releasesDrained)
            {
                releaseFrom = streaming_->released;
                releaseTo = std::max(releaseFrom, ReleasableEnd(streaming_->drained, streaming_->hugePages));
                streaming_->released = releaseTo;
            }
        }
        // The range is the drainer's alone: the filler is past it and nothing reads it again in this
        // segment. Freed pages read back as zeros when the next fill touches them.
        if (releaseTo > releaseFrom)
            block_.GiveBackPages(releaseFrom, releaseTo - releaseFrom);
        streaming_->changed.notify_all();
    }

    std::int64_t SegmentBuffer::ReleasableEnd(std::int64_t drained, bool hugePages) const noexcept
    {
        if (drained >= capacity_)
            return capacity_;
        // A huge page given back in part would be split, and the rest of it kept page by page.
        if (hugePages)
            return drained / Pal::HugePageSize * Pal::HugePageSize;
        return Pal::RoundDownToPageSize(drained);
    }

    void SegmentBuffer::EndDraining()
    {
        {
            std::lock_guard<std::mutex> lock(streaming_->mutex);
            streaming_->drainEnded = true;
        }
        streaming_->changed.notify_all();
    }

    bool SegmentBuffer::WaitForRoom(std::int64_t end, std::chrono::milliseconds timeout) const
    {
        std::unique_lock<std::mutex> lock(streaming_->mutex);
        return streaming_->changed.wait_for(lock, timeout, [&] {
            const Streaming& state = *streaming_;
            return state.window == 0 || state.drainEnded || state.filled <= state.drained ||
                   end - state.drained <= state.window;
        });
    }
}
