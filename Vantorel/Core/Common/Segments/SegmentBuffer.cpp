#include "Vantorel/Core/Common/Segments/SegmentBuffer.h"

#include "Pal/RuntimeException.h"

#include <utility>

namespace Vantorel::Core::Common::Segments
{
    SegmentBuffer::SegmentBuffer(std::int32_t requestedCapacity) : payloadSize_(requestedCapacity)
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
          used_(std::exchange(other.used_, false))
    {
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
    }
}
