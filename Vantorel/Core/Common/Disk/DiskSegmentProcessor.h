#pragma once

#include "Vantorel/Core/Common/Disk/SegmentFileIO.h"
#include "Vantorel/Core/Common/Segments/ISegmentProcessor.h"

#include <memory>

namespace Vantorel::Core::Common::Disk
{
    // The disk side of data channels. Its one worker, "DiskSegmentProcessor", does every file read and
    // write of the channels that share the processor, in request order. A request follows the other
    // step of its segment (the network) through the buffer's marks; when it has to wait for that step
    // longer than a short turn, it goes behind the requests queued meanwhile, so no slow peer holds
    // the worker that other channels wait on. Received files are written under their partial names and
    // get their final names, permissions and times when their last byte is written. A simulated
    // processor touches no file.
    class DiskSegmentProcessor : public Segments::ISegmentProcessor
    {
    public:
        // The client passes a callback that does nothing; the server reports each file.
        static std::shared_ptr<DiskSegmentProcessor> Create(bool simulated, FileCallback fileCallback);

        // Starts the worker. Use Create.
        DiskSegmentProcessor(bool simulated, FileCallback fileCallback);
        // Waits for the request in hand; queued requests are dropped (their futures report a broken
        // promise).
        ~DiskSegmentProcessor() override;
        DiskSegmentProcessor(const DiskSegmentProcessor&) = delete;
        DiskSegmentProcessor& operator=(const DiskSegmentProcessor&) = delete;
        // The source is left disposed.
        DiskSegmentProcessor(DiskSegmentProcessor&& other) noexcept;
        DiskSegmentProcessor& operator=(DiskSegmentProcessor&& other) noexcept;

        // See ISegmentProcessor. A disposed processor throws "Object disposed.".
        BufferFuture WriteSegmentToDisk(const WorkUnits& workUnits, BufferPointer buffer,
                                        const Types::Identifiers::TransferID& transferId,
                                        std::shared_ptr<Segments::DiskTransferState> state,
                                        std::shared_ptr<const std::atomic<bool>> running,
                                        std::function<void()> done) override;
        BufferFuture ReadSegmentFromDisk(const WorkUnits& workUnits, BufferPointer buffer,
                                         const Types::Identifiers::TransferID& transferId,
                                         std::shared_ptr<Segments::DiskTransferState> state,
                                         std::shared_ptr<const std::atomic<bool>> running,
                                         std::function<void()> done) override;

        // Throws "Object disposed." when disposed.
        bool IsSimulated() const override;
        // SegmentSchedule::StreamingWindowFor.
        std::int64_t GetStreamingWindow(const WorkUnits& workUnits) const override;
        // Throws "Object disposed." after the processor was moved from.
        void ThrowIfDisposed() const;

    private:
        class Impl;

        BufferFuture Enqueue(bool write, const WorkUnits& workUnits, BufferPointer buffer,
                             const Types::Identifiers::TransferID& transferId,
                             std::shared_ptr<Segments::DiskTransferState> state,
                             std::shared_ptr<const std::atomic<bool>> running, std::function<void()> done);

        std::unique_ptr<Impl> impl_;
    };
}
