#pragma once

#include "Vantorel/Core/Common/Segments/DiskTransferState.h"
#include "Vantorel/Core/Common/Segments/SegmentBuffer.h"
#include "Vantorel/Core/Types/Identifiers/IDType.h"

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <vector>

namespace Vantorel::Core::Common::Channel
{
    struct WorkUnit;
}

namespace Vantorel::Core::Common::Segments
{
    // The disk side of data channels as the channel sees it. One processor may serve several channels;
    // their requests start in the order they were made and run one at a time, though a request that
    // waits for the other step of its segment may let later ones go first.
    class ISegmentProcessor
    {
    public:
        using BufferPointer = std::shared_ptr<SegmentBuffer>;
        using BufferFuture = std::future<BufferPointer>;
        using WorkUnits = std::vector<Channel::WorkUnit>;

        virtual ~ISegmentProcessor() = default;

        // Both requests take the same arguments:
        // - the work units of the segment in the buffer (copied into the request);
        // - the buffer;
        // - the transfer identifier;
        // - the channel's disk state and its running flag, shared with the request so that a request
        //   still queued when the channel goes away finds them alive;
        // - a function called when the disk work of the request is over (may be empty).
        // Each returns at once with the future of the request, which yields the same buffer. A
        // request that finds its channel no longer running, or its state reset, at any of its turns
        // (also once its last turn is over) does no more disk work, ends the buffer's fill as failed
        // at what it really read (a read) or its drain (a write), calls done and fails with "Data
        // channel stopped.": it never passes for a segment read or written whole. A write whose
        // buffer's fill ended failed writes what arrived (whole pages, under partial names) and then
        // fails with "Received segment was cut short.", done called. A disk failure ends the request
        // before done is called; it, or a failure of done, is stored in the future. A null buffer,
        // state or flag throws at once ("Null pointer: ...").

        // Both may start while the other step still fills or drains the buffer: a write takes the
        // received bytes as the buffer's fill marks announce them and ends the buffer's drain when it
        // is over; a read announces what it has read and ends the buffer's fill, also when it fails.

        // Writes the received segment (its valid bytes) into the destination files.
        virtual BufferFuture WriteSegmentToDisk(const WorkUnits& workUnits, BufferPointer buffer,
                                                const Types::Identifiers::TransferID& transferId,
                                                std::shared_ptr<DiskTransferState> state,
                                                std::shared_ptr<const std::atomic<bool>> running,
                                                std::function<void()> done) = 0;

        // Fills the buffer (its payload size) with the segment's bytes from the source files.
        virtual BufferFuture ReadSegmentFromDisk(const WorkUnits& workUnits, BufferPointer buffer,
                                                 const Types::Identifiers::TransferID& transferId,
                                                 std::shared_ptr<DiskTransferState> state,
                                                 std::shared_ptr<const std::atomic<bool>> running,
                                                 std::function<void()> done) = 0;

        virtual bool IsSimulated() const = 0;

        // How far the step that fills a segment of these work units may run ahead of the step that
        // drains it (see SegmentBuffer::BeginStreaming); 0 for no bound.
        virtual std::int64_t GetStreamingWindow(const WorkUnits& /*workUnits*/) const { return 0; }
    };
}
