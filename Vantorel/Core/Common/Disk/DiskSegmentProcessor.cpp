#include "Vantorel/Core/Common/Disk/DiskSegmentProcessor.h"

#include "Pal/ArgumentChecks.h"
#include "Pal/RuntimeException.h"
#include "Pal/TaskService/TaskService.h"
#include "Vantorel/Core/Common/Channel/WorkUnitList.h"
#include "Vantorel/Core/Common/Disk/DiskStream.h"
#include "Vantorel/Core/Common/Disk/SimulatedStream.h"

#include <utility>

namespace Vantorel::Core::Common::Disk
{
    namespace
    {
        StreamFactory MakeStreamFactory(bool simulated)
        {
            if (simulated)
                return []() -> std::unique_ptr<Segments::IStream> { return std::make_unique<SimulatedStream>(); };
            return []() -> std::unique_ptr<Segments::IStream> { return std::make_unique<DiskStream>(); };
        }
    }

    class DiskSegmentProcessor::Impl
    {
    public:
        Impl(bool simulated, FileCallback fileCallback)
            : fileIO(std::make_shared<SegmentFileIO>(simulated, MakeStreamFactory(simulated), std::move(fileCallback))),
              worker(std::make_unique<Pal::TaskService>(1, "DiskSegmentProcessor")),
              simulated(simulated)
        {
        }

        ~Impl()
        {
            // The request in hand finishes before anything it uses goes away.
            worker.reset();
        }

        // Shared with every request, so that one that runs while the processor goes away keeps it.
        std::shared_ptr<SegmentFileIO> fileIO;
        std::unique_ptr<Pal::TaskService> worker;
        const bool simulated;
    };

    std::shared_ptr<DiskSegmentProcessor> DiskSegmentProcessor::Create(bool simulated, FileCallback fileCallback)
    {
        return std::make_shared<DiskSegmentProcessor>(simulated, std::move(fileCallback));
    }

    DiskSegmentProcessor::DiskSegmentProcessor(bool simulated, FileCallback fileCallback)
        : impl_(std::make_unique<Impl>(simulated, std::move(fileCallback)))
    {
    }

    DiskSegmentProcessor::~DiskSegmentProcessor() = default;
    DiskSegmentProcessor::DiskSegmentProcessor(DiskSegmentProcessor&& other) noexcept = default;
    DiskSegmentProcessor& DiskSegmentProcessor::operator=(DiskSegmentProcessor&& other) noexcept = default;

    void DiskSegmentProcessor::ThrowIfDisposed() const
    {
        if (!impl_)
            Pal::Throw("Object disposed.");
    }

    bool DiskSegmentProcessor::IsSimulated() const
    {
        ThrowIfDisposed();
        return impl_->simulated;
    }

    DiskSegmentProcessor::BufferFuture DiskSegmentProcessor::WriteSegmentToDisk(
        const WorkUnits& workUnits, BufferPointer buffer, const Types::Identifiers::TransferID& transferId,
        std::shared_ptr<Segments::DiskTransferState> state, std::shared_ptr<const std::atomic<bool>> running,
        std::function<void()> done)
    {
        return Enqueue(true, workUnits, std::move(buffer), transferId, std::move(state), std::move(running),
                       std::move(done));
    }

    DiskSegmentProcessor::BufferFuture DiskSegmentProcessor::ReadSegmentFromDisk(
        const WorkUnits& workUnits, BufferPointer buffer, const Types::Identifiers::TransferID& transferId,
        std::shared_ptr<Segments::DiskTransferState> state, std::shared_ptr<const std::atomic<bool>> running,
        std::function<void()> done)
    {
        return Enqueue(false, workUnits, std::move(buffer), transferId, std::move(state), std::move(running),
                       std::move(done));
    }

    DiskSegmentProcessor::BufferFuture DiskSegmentProcessor::Enqueue(
        bool write, const WorkUnits& workUnits, BufferPointer buffer, const Types::Identifiers::TransferID& transferId,
        std::shared_ptr<Segments::DiskTransferState> state, std::shared_ptr<const std::atomic<bool>> running,
        std::function<void()> done)
    {
        ThrowIfDisposed();
        if (!buffer)
            Pal::ThrowNullPointer("buffer");
        if (!state)
            Pal::ThrowNullPointer("state");
        if (!running)
            Pal::ThrowNullPointer("running");

        return impl_->worker->Enqueue(
            [write, fileIO = impl_->fileIO, units = workUnits, buffer = std::move(buffer), transferId,
             state = std::move(state), running = std::move(running), done = std::move(done)]() {
                {
                    // Taken before the flag is read: a channel clears its flag before it resets its
                    // state, so a request either finishes before the reset or does nothing at all.
                    auto lock = state->Lock();
                    if (running->load())
                    {
                        if (write)
                            fileIO->WriteSegment(units, *buffer, transferId, *state);
                        else
                            fileIO->ReadSegment(units, *buffer, transferId, *state);
                    }
                }
                if (done)
                    done();
                return buffer;
            });
    }
}
