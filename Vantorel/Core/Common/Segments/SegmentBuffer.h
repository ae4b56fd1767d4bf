#pragma once

#include "Pal/AlignedBuffer.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

namespace Vantorel::Core::Common::Segments
{
    // How far the step that fills a segment has come, as the step that drains it sees it.
    struct SegmentFill
    {
        // The bytes from the start of the segment that are in the buffer.
        std::int64_t filled = 0;
        // The filling step is over: no byte beyond filled will come.
        bool ended = false;
        // It ended by a failure.
        bool failed = false;
    };

    // The memory that carries one segment between the disk and the network. The block is page-aligned
    // and a whole number of pages long, so files can be read and written with direct I/O straight
    // into and out of it.
    //
    // Who may hold which bytes, and when:
    // - Between transfers a buffer is kept by the recycler of one server or one client
    //   (Channel::SegmentBufferRecycler) and holds no byte of any transfer: its pages were given back
    //   to the system before the recycler took it, so the whole block reads as zeros.
    // - During a transfer it belongs to the pool of one data channel and holds bytes of that transfer
    //   only. The channel's pipeline hands it to one segment at a time: the step that fills it writes
    //   from the start and announces each range it completed (AddFilled, then EndFilling); the step
    //   that drains it takes only ranges announced so, and announces what it is done with (AddDrained,
    //   then EndDraining). Drained never passes filled. A fill that fails or is stopped ends at what it
    //   really put in the buffer, never further, so the drainer never takes bytes that are not the
    //   segment's. The filler also writes the rest of each piece's last page (zeros when it reads from
    //   disk), so a segment on the wire carries nothing but the transfer's bytes and zeros.
    // - With a window the filler stays at most that far ahead of the drainer, and pages the drainer is
    //   done with are given back to the system, so a segment of small pieces never has the whole
    //   buffer resident. A buffer that never began streaming counts as filled whole.
    // - Once a run of the pipeline has ended, however it ended, and no step holds the buffer any more,
    //   every page goes back to the system (GiveBackPages) and the buffer leaves its resident place.
    //
    // The fill and drain marks are guarded by a mutex of their own (shared with no one); everything
    // else has no lock: the payload size, sequence number and valid bytes are set while one party holds
    // the buffer, and the two steps touch disjoint byte ranges. The resident place and the count of
    // places taken are atomic. Always held by std::shared_ptr. Not copyable; a move hands the block
    // over and leaves the source without memory.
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
        ~SegmentBuffer();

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
        // sequence number and valid bytes 0, not used. The memory is left as it is: the recycler gave
        // its pages back before it kept it. Throws "Payload size ..." as SetPayloadSize does when
        // requestedCapacity is above the capacity.
        void Reuse(std::int32_t requestedCapacity);

        // Starts a segment's fill and drain: nothing filled or drained yet. window bounds how far the
        // filler may run ahead of the drainer (0: no bound, and the buffer's pages are kept); a window
        // wider than WidestSmallFileWindow asks for huge pages. Called before either step starts.
        // A wide window of a buffer that may stay resident takes one of the ResidentWideBuffers
        // places if one is free.
        void BeginStreaming(std::int64_t window, bool mayStayResident = false);
        std::int64_t GetWindow() const;
        // The filler: bytes [0, end) are in the buffer. A smaller end than before changes nothing.
        void AddFilled(std::int64_t end);
        // The filler is over: filled becomes finalFilled (which may be below what was announced,
        // when a failure leaves only whole pages worth keeping).
        void EndFilling(std::int64_t finalFilled, bool failed);
        // Waits until [0, end) is filled or the filling ended, at most timeout; the state then.
        SegmentFill WaitFilled(std::int64_t end, std::chrono::milliseconds timeout) const;
        SegmentFill GetFill() const;
        // The drainer is done with [0, end), as far as it is filled. With a window, what lies below end goes back to the
        // system (its contents are lost; the next fill writes them again): for a window of at most
        // WidestSmallFileWindow in whole pages; for a wider one in whole huge pages, only when the
        // block has them and the buffer holds none of the ResidentWideBuffers places.
        void AddDrained(std::int64_t end);
        // The drainer is over: the filler no longer waits for room.
        void EndDraining();
        // Waits, at most timeout, until the filler may fill up to end: no window, end within the
        // window past what is drained, nothing filled that is not drained yet, or the drainer over.
        bool WaitForRoom(std::int64_t end, std::chrono::milliseconds timeout) const;

        // The widest window of a segment of small files, which streams through ordinary pages. A
        // wider one is a large file's: it asks for huge pages, and keeps its drained pages when the
        // system gives none, since faulting a large file's segment in again page by page costs more
        // time than its memory is worth.
        static constexpr std::int64_t WidestSmallFileWindow = 4 * 1048576;

        // How many buffers of the process keep a wide window's drained huge pages for their next
        // segment: the first that begin a wide window and may stay resident take the places, and
        // hold them until they give their pages back or are destroyed. Faulting a large file's
        // segments in afresh, every huge page zeroed by the system, took longer than writing them to
        // disk; the two buffers a large transfer works with then stay resident, and more transfers
        // at once cost no more than that.
        static constexpr int ResidentWideBuffers = 2;
        // Gives every page of the block back to the system (the whole block then reads as zeros)
        // and leaves the buffer's resident place: for a buffer no step holds any more. Called while
        // nothing streams through it, from any thread, also by two at once.
        void GiveBackPages() noexcept;

    private:
        struct Streaming;

        void LeaveResidentPlace() noexcept;
        // Where the part of [0, drained) that can go back to the system ends.
        std::int64_t ReleasableEnd(std::int64_t drained, bool hugePages) const noexcept;

        Pal::AlignedBuffer block_;
        std::int32_t capacity_ = 0;
        std::int32_t payloadSize_ = 0;
        std::int32_t sequenceNumber_ = 0;
        std::int64_t validBytes_ = 0;
        bool used_ = false;
        // The buffer holds one of the ResidentWideBuffers places.
        std::atomic<bool> residentPlace_{false};
        // Held through a pointer, so that the buffer stays movable.
        std::unique_ptr<Streaming> streaming_;
    };
}
