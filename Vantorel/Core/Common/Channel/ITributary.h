#pragma once

#include "Pal/Guid.h"
#include "Vantorel/Core/Types/Network/BandwidthBitsPerSecond.h"

#include <cstdint>
#include <future>
#include <memory>

namespace Vantorel::Core::Common::Segments
{
    class SegmentBuffer;
}

namespace Vantorel::Core::Common::Channel
{
    class WorkUnitList;

    // The outcome of one segment operation.
    struct TributaryResult
    {
        // Set when a receive failed, also when the end of the run cut it short; a failed send throws
        // instead. Only a whole segment is a success.
        bool failed = false;
        // Where the last chunk moved starts in the segment, and its byte count.
        std::int64_t offset = 0;
        std::int32_t size = 0;
    };

    // Moves whole segments over one data connection, one at a time, on a worker of its own. The data
    // channel starts it for a transfer and hands it segments in ascending sequence order, posting the
    // next one only after it has taken the previous result.
    class ITributary
    {
    public:
        virtual ~ITributary() = default;

        // Ends a previous run, then starts the worker for this transfer. The work units stay owned by
        // the caller and must outlive the run. Never called on the worker.
        virtual void Start(const Pal::Guid& transferID, const Types::Network::OptionalBandwidth& limit,
                           const WorkUnitList* workUnits) = 0;
        // Ends the run and joins the worker; an operation it had not begun is dropped (its future
        // reports a broken promise). Nothing when not started. Never called on the worker.
        virtual void Stop() = 0;
        // Ends the run without waiting: an operation under way stops at its next check, and fails
        // unless its segment had moved whole.
        virtual void Interrupt() = 0;

        // Writes the segment's bytes (its page-rounded past-end offset) to the connection.
        virtual std::future<TributaryResult> SendSegment(std::shared_ptr<Segments::SegmentBuffer> segment) = 0;
        // Reads the segment's bytes from the connection into the buffer.
        virtual std::future<TributaryResult> ReceiveSegment(std::shared_ptr<Segments::SegmentBuffer> segment) = 0;

        // The smoothed receive rate in bytes per second; 0 for a tributary that only sends.
        virtual double GetTransferRate() const = 0;
        // Takes effect at the next write; an absent limit means none.
        virtual void SetBandwidthLimit(const Types::Network::OptionalBandwidth& limit) = 0;
        // Bytes moved in the current segment.
        virtual std::int32_t GetCounter() const = 0;
        virtual void ResetStatistics() = 0;
    };
}
