#pragma once

#include "Pal/AlignedBuffer.h"

#include <cstdint>

namespace Vantorel::Core::Common::Segments
{
    // The memory that carries one segment between the disk and the network. The block is page-aligned
    // and a whole number of pages long, so files can be read and written with direct I/O straight
    // into and out of it.
    //
    // No lock: at any moment one party works on it, the step that fills it or the step that drains it;
    // the pipeline hands it from one to the other through futures. Always held by std::shared_ptr.
    // Not copyable; a move hands the block over and leaves the source without memory.
    class SegmentBuffer
    {
    public:
        // The capacity is requestedCapacity rounded up to whole pages; the payload size is
        // requestedCapacity as given. Throws "Size value too small" below 1, and
        // "Could not allocate page aligned memory for size: " followed by the size when the memory
        // cannot be committed.
        explicit SegmentBuffer(std::int32_t requestedCapacity);

        SegmentBuffer(const SegmentBuffer&) = delete;
        SegmentBuffer& operator=(const SegmentBuffer&) = delete;
        SegmentBuffer(SegmentBuffer&& other) noexcept;
        SegmentBuffer& operator=(SegmentBuffer&& other) noexcept;
        ~SegmentBuffer() = default;

        std::uint8_t* GetData() noexcept { return block_.GetData(); }
        const std::uint8_t* GetData() const noexcept { return block_.GetData(); }
        std::int32_t GetCapacity() const noexcept { return capacity_; }

        // The number of bytes a segment of this buffer is meant to carry.
        std::int32_t GetPayloadSize() const noexcept { return payloadSize_; }
        // Throws "Payload size " + size + " exceeds Segment capacity " + capacity when size is above
        // the capacity, and leaves the buffer unchanged then.
        void SetPayloadSize(std::int32_t size);

        // The sequence number of the segment the buffer holds.
        std::int32_t GetSequenceNumber() const noexcept { return sequenceNumber_; }
        void SetSequenceNumber(std::int32_t sequenceNumber) noexcept { sequenceNumber_ = sequenceNumber; }

        // The bytes of received data in the buffer: set by the network receive, read by the disk write.
        std::int64_t GetValidBytes() const noexcept { return validBytes_; }
        void SetValidBytes(std::int64_t validBytes) noexcept { validBytes_ = validBytes; }

        // Whether the buffer was handed to a step that fills it: only then can its memory be touched,
        // and only then is it worth keeping for another transfer.
        bool WasUsed() const noexcept { return used_; }
        void MarkUsed() noexcept { used_ = true; }

        // Makes a kept buffer look new for another transfer: payload size requestedCapacity,
        // sequence number and valid bytes 0, not used. The memory keeps its old bytes; every step
        // writes what it sends or stores before it is read. Throws "Payload size ..." as
        // SetPayloadSize does when requestedCapacity is above the capacity.
        void Reuse(std::int32_t requestedCapacity);

    private:
        Pal::AlignedBuffer block_;
        std::int32_t capacity_ = 0;
        std::int32_t payloadSize_ = 0;
        std::int32_t sequenceNumber_ = 0;
        std::int64_t validBytes_ = 0;
        bool used_ = false;
    };
}
