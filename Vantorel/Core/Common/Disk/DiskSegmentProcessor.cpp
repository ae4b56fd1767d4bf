#include "Vantorel/Core/Common/Disk/DiskSegmentProcessor.h"

#include "Pal/ArgumentChecks.h"
#include "Pal/RuntimeException.h"
#include "Pal/TaskService/TaskService.h"
#include "Vantorel/Core/Common/Channel/WorkUnitList.h"
#include "Vantorel/Core/Common/Disk/DiskStream.h"
#include "Vantorel/Core/Common/Disk/SimulatedStream.h"

#include <chrono>
#include <exception>
#include <optional>
#include <utility>

namespace Vantorel::Core::Common::Disk
{
    namespace
    {
        // The longest one turn of a request waits for the other step of its segment before it lets
        // the requests queued behind it (other channels') go first.
        constexpr auto TurnWait = std::chrono::milliseconds(10);

        StreamFactory MakeStreamFactory(bool simulated)
        {
            if (simulated)
                return []() -> std::unique_ptr<Segments::IStream> { return std::make_unique<SimulatedStream>(); };
            return []() -> std::unique_ptr<Segments::IStream> { return std::make_unique<DiskStream>(); };
        }

        // One disk request, from its first turn to its end.
        struct Request
        {
            Request(bool isWrite, const Segments::ISegmentProcessor::WorkUnits& workUnits,
                    Segments::ISegmentProcessor::BufferPointer segment, const Types::Identifiers::TransferID& transfer,
                    std::shared_ptr<Segments::DiskTransferState> diskState,
                    std::shared_ptr<const std::atomic<bool>> channelRunning, std::function<void()> onDone)
                : write(isWrite),
                  units(SegmentSchedule::InParts(workUnits)),
                  buffer(std::move(segment)),
                  transferId(transfer),
                  state(std::move(diskState)),
                  running(std::move(channelRunning)),
                  done(std::move(onDone))
            {
            }

            // A request dropped before its end (the processor went away) still ends its side of the
            // buffer, so that the other step never waits for it.
            ~Request()
            {
                if (!over)
                    EndBuffer(true);
            }

            Request(const Request&) = delete;
            Request& operator=(const Request&) = delete;

            void EndBuffer(bool failed)
            {
                over = true;
                if (write)
                    buffer->EndDraining();
                else
                    buffer->EndFilling(failed ? progress.filled : buffer->GetCapacity(), failed);
            }

            const bool write;
            const Segments::ISegmentProcessor::WorkUnits units;
            const Segments::ISegmentProcessor::BufferPointer buffer;
            const Types::Identifiers::TransferID transferId;
            const std::shared_ptr<Segments::DiskTransferState> state;
            const std::shared_ptr<const std::atomic<bool>> running;
            const std::function<void()> done;
            SegmentFileIO::SegmentProgress progress;
            // The state's reset count at the first turn.
            std::optional<std::uint64_t> resets;
            std::promise<Segments::ISegmentProcessor::BufferPointer> promise;
            bool over = false;
        };

        // One turn of the request on the worker; queues the next turn when the segment is not done.
        void RunTurn(const std::shared_ptr<Request>& request, const std::shared_ptr<SegmentFileIO>& fileIO,
                     Pal::TaskService* worker)
        {
            bool finished = true;
            bool stopped = false;
            bool cutShort = false;
            std::exception_ptr failure;
            try
            {
                // Taken before the flag is read: a channel clears its flag before it resets its state,
                // so a turn either finishes before the reset or does nothing at all; and a request
                // whose state was reset between its turns does nothing more.
                auto lock = request->state->Lock();
                if (!request->resets)
                    request->resets = request->state->resets;
                stopped = !request->running->load() || *request->resets != request->state->resets;
                if (!stopped)
                {
                    const auto until = std::chrono::steady_clock::now() + TurnWait;
                    finished = request->write ? fileIO->WriteSegmentTurn(request->units, *request->buffer,
                                                                         request->transferId, *request->state,
                                                                         request->progress, until)
                                              : fileIO->ReadSegmentTurn(request->units, *request->buffer,
                                                                        request->transferId, *request->state,
                                                                        request->progress, until);
                    // The segment's disk work counts only if the channel still ran when it was over,
                    // and a write only if the segment arrived whole: what a failed or stopped
                    // receive left is kept on disk for a resume, but the segment is not done.
                    if (finished)
                    {
                        stopped = !request->running->load();
                        cutShort = request->write && request->buffer->GetFill().failed;
                    }
                }
            }
            catch (...)
            {
                failure = std::current_exception();
            }
            if (!finished)
            {
                // Behind whatever other channels queued meanwhile.
                try
                {
                    worker->Post([request, fileIO, worker] { RunTurn(request, fileIO, worker); });
                    return;
                }
                catch (...)
                {
                    // A stopped worker ends the request: "Service stopped".
                    failure = std::current_exception();
                }
            }
            // A request whose channel stopped or was reset did not do its work (or not while the
            // channel ran): its buffer ends failed at what was really read, so that no sender still
            // at work takes the rest of it (old memory) for the segment, and the pipeline never
            // counts the segment as done.
            const bool diskFailure = failure != nullptr;
            if (stopped && !failure)
                failure = std::make_exception_ptr(Pal::RuntimeException("Data channel stopped."));
            if (cutShort && !failure)
                failure = std::make_exception_ptr(Pal::RuntimeException("Received segment was cut short."));
            request->EndBuffer(failure != nullptr);
            if (!diskFailure && request->done)
            {
                try
                {
                    request->done();
                }
                catch (...)
                {
                    failure = std::current_exception();
                }
            }
            if (failure)
                request->promise.set_exception(failure);
            else
                request->promise.set_value(request->buffer);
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

        impl_->worker->ThrowIfStopped();
        auto request = std::make_shared<Request>(write, workUnits, std::move(buffer), transferId, std::move(state),
                                                 std::move(running), std::move(done));
        BufferFuture future = request->promise.get_future();
        Pal::TaskService* worker = impl_->worker.get();
        worker->Post([request, fileIO = impl_->fileIO, worker] { RunTurn(request, fileIO, worker); });
        return future;
    }

    std::int64_t DiskSegmentProcessor::GetStreamingWindow(const WorkUnits& workUnits) const
    {
        return SegmentSchedule::StreamingWindowFor(workUnits);
    }
}
