#include "Vantorel/Core/Common/Channel/NetworkIOTask.h"

#include "Pal/Logging/Logging.h"
#include "Pal/RuntimeException.h"
#include "Vantorel/Core/Common/Channel/DataChannelImpl.h"
#include "Vantorel/Core/Common/Channel/SegmentSize.h"
#include "Vantorel/Core/Common/Segments/SegmentBuffer.h"
#include "Vantorel/Core/Types/IO/AbsoluteFileInformation.h"

#include <chrono>
#include <exception>
#include <mutex>
#include <utility>

namespace Vantorel::Core::Common::Channel
{
    namespace
    {
        using Types::Transfer::TransferPhase;
        using BufferPointer = SegmentIO::BufferPointer;
        using BufferFuture = SegmentIO::BufferFuture;
        using WeakImpl = std::weak_ptr<DataChannel::Impl>;

        // The network steps wait for the tributary in slices of this length and check the running flag
        // between them, so a closing channel never waits much longer for an unresponsive connection.
        constexpr auto NetworkWaitSlice = std::chrono::seconds(1);

        std::shared_ptr<DataChannel::Impl> Lock(const WeakImpl& weakImpl)
        {
            std::shared_ptr<DataChannel::Impl> impl = weakImpl.lock();
            if (!impl)
                Pal::Throw("Cannot lock weak pointer");
            return impl;
        }

        bool IsReceiving(const DataChannel::Impl& impl)
        {
            return impl.networkDirection == NetworkDirection::Receive;
        }

        BufferFuture ReadFromDisk(DataChannel::Impl& impl, const std::shared_ptr<DataChannel::Impl>& self,
                                  BufferPointer buffer, std::function<void()> done)
        {
            impl.diskState.SetRoot(impl.workUnits.GetRoot());
            const auto& units = impl.workUnits.GetSegmentWorkUnits(buffer->GetSequenceNumber());
            buffer->BeginStreaming(impl.segmentProcessor->GetStreamingWindow(units), impl.largeFileSegmentsResident);
            return impl.segmentProcessor->ReadSegmentFromDisk(units, std::move(buffer),
                                                              impl.GetTransferId().value_or(Types::Identifiers::TransferID()),
                                                              impl.SharedDiskState(self), impl.SharedRunning(self),
                                                              std::move(done));
        }

        BufferFuture WriteToDisk(DataChannel::Impl& impl, const std::shared_ptr<DataChannel::Impl>& self,
                                 BufferPointer buffer, std::function<void()> done)
        {
            impl.diskState.SetOwner(impl.owner);
            impl.diskState.SetRoot(impl.workUnits.GetRoot());
            const auto& units = impl.workUnits.GetSegmentWorkUnits(buffer->GetSequenceNumber());
            return impl.segmentProcessor->WriteSegmentToDisk(units, std::move(buffer),
                                                             impl.GetTransferId().value_or(Types::Identifiers::TransferID()),
                                                             impl.SharedDiskState(self), impl.SharedRunning(self),
                                                             std::move(done));
        }

        // Ends the fill of a received segment however the receive ends, so the disk write that follows
        // it never waits for bytes that will not come.
        class FillEnd
        {
        public:
            explicit FillEnd(Segments::SegmentBuffer& buffer) : buffer_(buffer) {}
            ~FillEnd() { buffer_.EndFilling(buffer_.GetValidBytes(), failed_); }
            FillEnd(const FillEnd&) = delete;
            FillEnd& operator=(const FillEnd&) = delete;
            void Fail() { failed_ = true; }

        private:
            Segments::SegmentBuffer& buffer_;
            bool failed_ = false;
        };

        // Waits for the tributary's result while the channel runs. Close stops the tributary before
        // it clears the channel's flag, so a step that stopped waiting because of a close finds the
        // result there (a broken promise for an operation the tributary never began).
        bool AwaitResult(const DataChannel::Impl& impl, std::future<TributaryResult>& pending)
        {
            while (impl.running && pending.wait_for(NetworkWaitSlice) != std::future_status::ready)
            {
            }
            return pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        }

        BufferPointer ReceiveTask(const WeakImpl& weakImpl, const BufferPointer& buffer, const std::function<void()>& done)
        {
            buffer->SetValidBytes(0);
            FillEnd fillEnd(*buffer);
            const std::shared_ptr<DataChannel::Impl> impl = Lock(weakImpl);
            if (!impl->running)
            {
                fillEnd.Fail();
                Pal::Throw("Data channel stopped.");
            }
            impl->segmentIO.SetReceivingSequence(buffer->GetSequenceNumber());
            std::future<TributaryResult> pending = impl->tributary->ReceiveSegment(buffer);
            TributaryResult result;
            bool failed = true;
            if (AwaitResult(*impl, pending))
            {
                try
                {
                    result = pending.get();
                    failed = result.failed;
                }
                catch (const std::exception& e)
                {
                    // A close abandons an operation the tributary had not begun: no failure of the peer.
                    const Pal::Logging::LogLevel level = impl->running ? Pal::Logging::Error : Pal::Logging::Debug;
                    PAL_LOG(level, "Retrieval of currentStripe for tributary failed:" << e.what());
                    result = TributaryResult();
                }
            }
            const std::int64_t received = result.offset + result.size;
            // A segment counts as received only when it arrived whole while the channel ran: one that
            // a close cut short, or that the channel stopped under, fails, whatever the tributary said.
            const bool stopped = !impl->running;
            if (!failed && (stopped || received < impl->workUnits.GetPastEndOffset(buffer->GetSequenceNumber())))
                failed = true;
            // After a failure only whole pages of what arrived are worth anything.
            buffer->SetValidBytes(failed ? RoundDownToSegmentPage(received) : received);
            if (failed)
            {
                fillEnd.Fail();
                Pal::Throw(stopped ? "Data channel stopped." : "Problem writing segment");
            }
            if (done)
                done();
            return buffer;
        }

        // Ends the drain of a sent segment however the send ends, so the disk read never waits for room.
        class DrainEnd
        {
        public:
            explicit DrainEnd(Segments::SegmentBuffer& buffer) : buffer_(buffer) {}
            ~DrainEnd() { buffer_.EndDraining(); }
            DrainEnd(const DrainEnd&) = delete;
            DrainEnd& operator=(const DrainEnd&) = delete;

        private:
            Segments::SegmentBuffer& buffer_;
        };

        BufferPointer SendTask(const WeakImpl& weakImpl, const BufferPointer& buffer, const std::function<void()>& done)
        {
            const DrainEnd drainEnd(*buffer);
            const std::shared_ptr<DataChannel::Impl> impl = Lock(weakImpl);
            if (!impl->running)
                Pal::Throw("Data channel stopped.");
            std::future<TributaryResult> pending = impl->tributary->SendSegment(buffer);
            // A failed send, also one a close cut short, throws here.
            if (AwaitResult(*impl, pending))
                pending.get();
            // Only a segment sent whole while the channel ran counts as sent.
            if (!impl->running)
                Pal::Throw("Data channel stopped.");
            if (done)
                done();
            return buffer;
        }

        BufferFuture ReceiveFromNetwork(DataChannel::Impl& impl, const WeakImpl& weakImpl, BufferPointer buffer,
                                        std::function<void()> done)
        {
            buffer->BeginStreaming(
                impl.segmentProcessor->GetStreamingWindow(impl.workUnits.GetSegmentWorkUnits(buffer->GetSequenceNumber())),
                impl.largeFileSegmentsResident);
            return impl.networkWorker.Enqueue([weakImpl, buffer = std::move(buffer), done = std::move(done)]() {
                return ReceiveTask(weakImpl, buffer, done);
            });
        }

        BufferFuture SendToNetwork(DataChannel::Impl& impl, const WeakImpl& weakImpl, BufferPointer buffer,
                                   std::function<void()> done)
        {
            return impl.networkWorker.Enqueue([weakImpl, buffer = std::move(buffer), done = std::move(done)]() {
                return SendTask(weakImpl, buffer, done);
            });
        }

        // After every run, also a failed one.
        void EndOfRun(DataChannel::Impl& impl)
        {
            impl.SetState(impl.segmentIO.AllSegmentsWritten() ? TransferPhase::Completed
                                                              : TransferPhase::AbortedOrCancelled);
            // Only the receiving side reports the transfer to its owner.
            impl.NotifyEndOfSendOrReceive(!IsReceiving(impl));
            impl.diskBytesAtEnd.store(impl.diskState.bytesCompleted.load());
            impl.diskState.ResetCounters();
        }
    }

    namespace
    {
        // The run is over: the tributary stops (its worker is joined) before the owner may close the
        // connection under it.
        void EndConnection(DataChannel::Impl& impl) noexcept
        {
            if (!impl.runEndHandler)
                return;
            try
            {
                impl.StopTributary();
                impl.runEndHandler(impl.phase.load() == TransferPhase::Completed);
            }
            catch (const std::exception& e)
            {
                PAL_LOG(Pal::Logging::Error, "Cannot end a data channel's connection: " << e.what());
            }
        }
    }

    namespace
    {
        // The run is over, however it ended: once nothing of it can read the list any more, what
        // only the run needed goes now rather than when the channel goes, which on a server is only
        // once the session's next transfer starts. A run that did not complete may have left a network
        // step behind (the pipeline does not wait for it), and the tributary reads the layout: both
        // stop first. The progress is kept as a figure; a sender keeps its files' records for its
        // report (a download's confirmation names them) unless that report has read them already.
        void ShedListAfterRun(DataChannel::Impl& impl) noexcept
        {
            if (!impl.listShedHandler)
                return;
            try
            {
                impl.StopTributary();
                // Nothing runs on the worker after a run: a channel runs once.
                impl.networkWorker.Stop();
                impl.networkWorker.Join();
                std::size_t stillHeld = 0;
                {
                    std::lock_guard<std::mutex> lock(impl.mutex);
                    impl.bytesAtListShed = impl.BytesTransferred();
                    const bool keepFiles = !IsReceiving(impl) && !impl.filesForgotten;
                    impl.workUnits.DropLayout(keepFiles);
                    stillHeld = keepFiles ? Types::IO::HeldBytesOf(impl.workUnits.GetFiles()) : 0;
                }
                impl.listShedHandler(stillHeld);
            }
            catch (const std::exception& e)
            {
                PAL_LOG(Pal::Logging::Error, "Cannot let go of an ended run's file list: " << e.what());
            }
        }
    }

    void BindSegmentIO(const std::shared_ptr<DataChannel::Impl>& impl)
    {
        const WeakImpl weakImpl = impl;
        impl->segmentIO.Bind(
            [weakImpl]() { return Lock(weakImpl)->running.load(); },
            [weakImpl](BufferPointer&& buffer, std::function<void()>&& done) {
                const auto self = Lock(weakImpl);
                if (IsReceiving(*self))
                    return ReceiveFromNetwork(*self, weakImpl, std::move(buffer), std::move(done));
                return ReadFromDisk(*self, self, std::move(buffer), std::move(done));
            },
            [weakImpl](BufferPointer&& buffer, std::function<void()>&& done) {
                const auto self = Lock(weakImpl);
                if (IsReceiving(*self))
                    return WriteToDisk(*self, self, std::move(buffer), std::move(done));
                return SendToNetwork(*self, weakImpl, std::move(buffer), std::move(done));
            });
    }

    void RunNetworkIOTask(const WeakImpl& weakImpl)
    {
        std::shared_ptr<DataChannel::Impl> impl;
        try
        {
            impl = Lock(weakImpl);
            // The start hook comes before the signal, so that it cannot undo a phase the owner sets
            // once Start has returned.
            impl->SetState(TransferPhase::Preparing);
            impl->startedSignal.set_value();

            try
            {
                // The buffers give their pages back once this run and its steps let go of them (the
                // queue's leases), also when the run ends early, rather than when the channel goes,
                // which a client's does only when its next transfer replaces it.
                impl->segmentIO.Run(impl->segmentPool.ToQueue(), impl->workUnits.GetSegmentCount());
                // Every segment was filled and drained: no step works with a buffer any more, though
                // a finished one may not have let go of it yet.
                if (impl->segmentIO.AllSegmentsWritten())
                    impl->segmentPool.GiveBackPages();
            }
            catch (...)
            {
                EndOfRun(*impl);
                throw;
            }
            EndOfRun(*impl);
        }
        catch (const std::exception& e)
        {
            try
            {
                if (impl)
                {
                    // Start must not wait for ever when the run failed before it signalled.
                    try
                    {
                        impl->startedSignal.set_value();
                    }
                    catch (const std::future_error&)
                    {
                    }
                    impl->SetState(TransferPhase::AbortedOrCancelled);
                    // A close (a cancel, a disconnect, the next transfer) stops the tributary and
                    // the channel's worker under the run, whose step in hand then fails: that is
                    // the requested end, not a failure.
                    const bool closing = !impl->running.load() || !impl->started.load();
                    const Pal::Logging::LogLevel level = closing ? Pal::Logging::Debug : Pal::Logging::Error;
                    const auto transferID = impl->GetTransferId();
                    if (transferID)
                        PAL_LOG(level, "DataChannel RunNetworkIOTask failure for " << transferID->ToString() << ", "
                                                                                     << e.what());
                    else
                        PAL_LOG(level, "DataChannel RunNetworkIOTask failure for a null transfer, " << e.what());
                }
            }
            catch (...)
            {
            }
        }
        if (!impl)
            return;
        impl->running = false;
        EndConnection(*impl);
        ShedListAfterRun(*impl);
    }
}
