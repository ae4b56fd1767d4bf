#include "Vantorel/Core/Common/Channel/DataChannel.h"

#include "Pal/ArgumentChecks.h"
#include "Pal/Logging/Logging.h"
#include "Pal/RuntimeException.h"
#include "Vantorel/Core/Common/Channel/DataChannelImpl.h"
#include "Vantorel/Core/Common/Channel/NetworkIOTask.h"
#include "Vantorel/Core/Common/Channel/SegmentBufferRecycler.h"
#include "Vantorel/Core/Common/Channel/SegmentSize.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <utility>

namespace Vantorel::Core::Common::Channel
{
    namespace
    {
        using Types::Transfer::TransferPhase;

        std::string NextNetworkWorkerName()
        {
            static std::mutex counterMutex;
            static std::int32_t counter = 0;
            std::lock_guard<std::mutex> lock(counterMutex);
            return "NetworkSegmentIO_" + std::to_string(counter++);
        }
    }

    DataChannel::Impl::Impl(const Types::Network::OptionalBandwidth& limit,
                            std::shared_ptr<Segments::ISegmentProcessor> processor,
                            const std::optional<Pal::IO::FileOwner>& fileOwner)
        : segmentProcessor(std::move(processor)),
          workUnits(std::string(), WorkUnitList::Files()),
          owner(fileOwner),
          bandwidthLimit(limit),
          networkWorker(1, NextNetworkWorkerName())
    {
    }

    void DataChannel::Impl::SetState(TransferPhase newPhase)
    {
        std::lock_guard<std::mutex> lock(mutex);
        const TransferPhase current = phase.load();
        if (current == newPhase)
            return;
        if (newPhase == TransferPhase::Transferring)
        {
            startTime = Pal::DateTime::Now();
            stopwatch.Start();
        }
        else if (current == TransferPhase::Transferring)
        {
            stopwatch.Stop();
        }
        phase = newPhase;
    }

    std::int64_t DataChannel::Impl::BytesTransferred() const
    {
        if (bytesAtListShed)
            return *bytesAtListShed;
        if (phase.load() == TransferPhase::Preparing)
            return 0;
        if (segmentIO.GetSegmentCount() > 0 && segmentIO.AllSegmentsWritten())
            return dataProgress.GetTotal();
        // The pages that round each piece up travel too, but are no progress.
        return dataProgress.At(segmentIO.GetReceivingSequence(), tributary ? tributary->GetCounter() : 0);
    }

    bool DataChannel::Impl::GetStatus(Types::Transfer::TransferStatus& status) const
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!transferID)
            return false;

        if (networkDirection == NetworkDirection::Receive)
        {
            status.guidId = *transferID;
            status.transferName = workUnits.GetName();
            status.sourceLabel = sourceLabel;
            status.destinationLabel = destinationLabel;
            status.dataTransferDirection = direction;
            status.elapsedTime = stopwatch.ElapsedMilliseconds();
            status.transferStartDateTime = startTime;
            status.transferState = phase.load();
            status.bytesTransferred = workUnits.GetResumedBytes() + BytesTransferred();
            status.totalBytes = dataProgress.GetTotal() + workUnits.GetResumedBytes();
            status.receiveBandwidthInBytesPerSecond = tributary ? tributary->GetTransferRate() : 0.0;
            return true;
        }

        if (!storedStatus)
            return false;
        status.guidId = storedStatus->guidId;
        status.transferName = storedStatus->transferName;
        status.sourceLabel = storedStatus->sourceLabel;
        status.destinationLabel = storedStatus->destinationLabel;
        status.elapsedTime = storedStatus->elapsedTime;
        status.transferStartDateTime = storedStatus->transferStartDateTime;
        status.bytesTransferred = storedStatus->bytesTransferred;
        status.transferState = storedStatus->transferState;
        status.totalBytes = storedStatus->totalBytes;
        status.receiveBandwidthInBytesPerSecond = storedStatus->receiveBandwidthInBytesPerSecond;
        status.dataTransferDirection = Types::Transfer::DataTransferDirection::Download;
        return true;
    }

    DataChannel::Files DataChannel::Impl::GetFirstFiles(std::int32_t count) const
    {
        // An ended run may let go of its files meanwhile.
        std::lock_guard<std::mutex> lock(mutex);
        Files first;
        for (const auto& file : workUnits.GetFiles())
        {
            if (static_cast<std::int32_t>(first.size()) >= count)
                break;
            if (!file.fileInformation.IsDirectory())
                first.push_back(file);
        }
        return first;
    }

    DataChannel::Files DataChannel::Impl::GetFinishedFiles() const
    {
        const Files& files = workUnits.GetFiles();
        Files finished;
        for (const std::int32_t index : diskState.GetFinishedFiles())
        {
            if (index >= 0 && static_cast<std::size_t>(index) < files.size())
                finished.push_back(files[static_cast<std::size_t>(index)]);
        }
        return finished;
    }

    std::optional<Types::Identifiers::TransferID> DataChannel::Impl::GetTransferId() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return transferID;
    }

    void DataChannel::Impl::NotifyEndOfSendOrReceive(bool suppressCallback)
    {
        if (simulated)
            return;
        try
        {
            Types::Transfer::TransferData record;
            {
                std::lock_guard<std::mutex> lock(mutex);
                record.sessionID = sessionID;
                record.userName = userName;
                record.transferID = transferID.value_or(Types::Identifiers::TransferID());
                record.transferName = workUnits.GetName();
                record.direction = direction;
                record.transferState = phase.load();
                record.startTime = startTime;
                record.duration = stopwatch.ElapsedSeconds();
            }
            record.bytes = diskState.bytesCompleted.load();
            record.faultString.clear();

            const Files files = GetFinishedFiles();
            if (!suppressCallback && completionCallback)
                completionCallback(record, files, reportText);
        }
        catch (const std::exception&)
        {
            PAL_LOG(Pal::Logging::Debug, "Exception in NotifyEndOfSendOrReceive, upload/download will not be logged.");
        }
    }

    std::shared_ptr<Segments::DiskTransferState> DataChannel::Impl::SharedDiskState(const std::shared_ptr<Impl>& self)
    {
        return std::shared_ptr<Segments::DiskTransferState>(self, &self->diskState);
    }

    std::shared_ptr<const std::atomic<bool>> DataChannel::Impl::SharedRunning(const std::shared_ptr<Impl>& self)
    {
        return std::shared_ptr<const std::atomic<bool>>(self, &self->running);
    }

    std::unique_ptr<DataChannel> DataChannel::Create(const Types::Network::OptionalBandwidth& bandwidthLimit,
                                                     std::shared_ptr<Segments::ISegmentProcessor> segmentProcessor,
                                                     const std::optional<Pal::IO::FileOwner>& owner)
    {
        return std::make_unique<DataChannel>(bandwidthLimit, std::move(segmentProcessor), owner);
    }

    DataChannel::DataChannel(const Types::Network::OptionalBandwidth& bandwidthLimit,
                             std::shared_ptr<Segments::ISegmentProcessor> segmentProcessor,
                             const std::optional<Pal::IO::FileOwner>& owner)
        : impl(std::make_shared<Impl>(bandwidthLimit, std::move(segmentProcessor), owner))
    {
    }

    DataChannel::~DataChannel()
    {
        try
        {
            Close();
        }
        catch (...)
        {
        }
        // Close leaves the thread joined or, when it ran on the thread itself, detached.
        if (thread.joinable())
            thread.detach();
    }

    void DataChannel::AttachTributary(std::unique_ptr<ITributary> tributary, CompletionCallback completionCallback)
    {
        impl->tributary = std::move(tributary);
        impl->completionCallback = std::move(completionCallback);
        BindSegmentIO(impl);
    }

    void DataChannel::SetInterruptHandler(std::function<void()> handler)
    {
        impl->interruptHandler = std::move(handler);
    }

    void DataChannel::SetRunEndHandler(std::function<void(bool completed)> handler)
    {
        impl->runEndHandler = std::move(handler);
    }

    void DataChannel::SetListShedHandler(std::function<void(std::size_t stillHeld)> handler)
    {
        impl->listShedHandler = std::move(handler);
    }

    std::optional<std::size_t> DataChannel::ForgetFilesOfEndedRun()
    {
        std::lock_guard<std::mutex> lock(impl->mutex);
        impl->filesForgotten = true;
        // Until the list has gone at the run's end a step may still read it: the files go with it then.
        if (!impl->bytesAtListShed)
            return std::nullopt;
        impl->workUnits.DropLayout(false);
        return impl->workUnits.LayoutHeldBytes();
    }

    void DataChannel::KeepLargeFileSegmentsResident()
    {
        impl->largeFileSegmentsResident = true;
    }

    void DataChannel::UseBufferRecycler(std::shared_ptr<SegmentBufferRecycler> recycler)
    {
        impl->segmentPool = SegmentPool(std::move(recycler));
    }

    void DataChannel::Start(const Types::Identifiers::SessionID& sessionID, const std::string& userName,
                            const std::wstring& sourceLabel, const std::wstring& destinationLabel,
                            const std::string& reportText, bool simulated,
                            Types::Transfer::DataTransferDirection direction, NetworkDirection networkDirection,
                            const Types::Identifiers::TransferID& transferID, WorkUnitList&& workUnits)
    {
        Close();
        if (!impl->tributary)
            Pal::ThrowNullPointer("tributary");
        if (!impl->segmentProcessor)
            Pal::ThrowNullPointer("segmentProcessor");

        {
            std::lock_guard<std::mutex> lock(impl->mutex);
            impl->direction = direction;
            impl->networkDirection = networkDirection;
            impl->sessionID = sessionID;
            impl->userName = userName;
            impl->sourceLabel = sourceLabel;
            impl->destinationLabel = destinationLabel;
            impl->reportText = reportText;
            impl->transferID = transferID;
            impl->simulated = simulated;
            impl->workUnits.Swap(workUnits);
            impl->dataProgress = DataProgress(impl->workUnits);
        }

        // A channel started again takes fresh buffers: the earlier ones go back to the recycler, which
        // wipes them, once the requests of the earlier run let go of them.
        impl->segmentPool.ReleaseBuffers();
        impl->segmentPool.AllocateBuffers(SegmentSize, SegmentSize);
        impl->tributary->Start(transferID.GetGuid(), impl->bandwidthLimit, &impl->workUnits);
        StartNetworkIOTask();
    }

    void DataChannel::StartNetworkIOTask()
    {
        impl->startedSignal = std::promise<void>();
        std::future<void> threadStarted = impl->startedSignal.get_future();
        // The thread waits until it is stored here, so that even a run that ends at once (and a Close from
        // its completion callback) finds the channel started and its thread in place.
        std::promise<void> stored;
        impl->running = true;
        impl->started = true;
        try
        {
            thread = std::thread([weakImpl = std::weak_ptr<Impl>(impl), storedFuture = stored.get_future()]() {
                storedFuture.wait();
                RunNetworkIOTask(weakImpl);
            });
        }
        catch (...)
        {
            // Without a thread nothing may go on moving data into the channel.
            impl->started = false;
            impl->running = false;
            impl->tributary->Stop();
            throw;
        }
        stored.set_value();
        threadStarted.wait();
    }

    void DataChannel::Close()
    {
        // Only one Close goes on, also when the completion callback closes while the owner does.
        if (!impl->started.exchange(false))
            return;
        // The sender stops before anything learns that the channel stops: a disk request that finds
        // the channel stopped ends its segment where its reading ended, and a sender still running
        // could otherwise put what lies beyond on the wire. The tributary learns first that the run
        // ends, so that a call the handler cuts short ends as a stop. Either way the segment in hand
        // fails, and so does every step that finds the channel stopped: a closed run never counts
        // a segment it did not finish, and ends AbortedOrCancelled.
        impl->tributary->Interrupt();
        if (impl->interruptHandler)
        {
            try
            {
                impl->interruptHandler();
            }
            catch (const std::exception& e)
            {
                PAL_LOG(Pal::Logging::Info, "DataChannel interrupt handler failed: " << e.what());
            }
        }
        impl->StopTributary();
        impl->running = false;
        // Queued network steps are dropped.
        impl->networkWorker.Stop();
        JoinChannelThread();
        // The step in hand sees the run stopped and ends. Waiting for it keeps it from holding the
        // state past its owner, which would then be destroyed on the worker, after the owner (even
        // the process) may be gone.
        impl->networkWorker.Join();
        impl->segmentIO.Stop();
        {
            std::lock_guard<std::mutex> lock(impl->mutex);
            impl->storedStatus.reset();
        }
        impl->diskState.Reset();
    }

    void DataChannel::JoinChannelThread()
    {
        if (!thread.joinable())
            return;
        if (thread.get_id() == std::this_thread::get_id())
        {
            // Called from the channel's own thread (its completion callback): it cannot wait for itself,
            // so it ends by itself, keeping the state alive until then.
            thread.detach();
            return;
        }
        try
        {
            thread.join();
        }
        catch (const std::system_error&)
        {
        }
    }

    bool DataChannel::GetStatus(Types::Transfer::TransferStatus& status) const
    {
        return impl->GetStatus(status);
    }

    void DataChannel::SetTransferStatus(std::unique_ptr<Types::Transfer::TransferStatus> status)
    {
        std::lock_guard<std::mutex> lock(impl->mutex);
        impl->storedStatus = std::move(status);
    }

    void DataChannel::ClearTransferId()
    {
        std::lock_guard<std::mutex> lock(impl->mutex);
        impl->transferID.reset();
    }

    std::optional<Types::Identifiers::TransferID> DataChannel::GetTransferId() const
    {
        return impl->GetTransferId();
    }

    DataChannel::Files DataChannel::GetFirstFiles(std::int32_t count) const
    {
        return impl->GetFirstFiles(count);
    }

    std::int64_t DataChannel::GetBytesToOrFromDisk() const
    {
        const std::int64_t atEnd = impl->diskBytesAtEnd.load();
        return atEnd >= 0 ? atEnd : impl->diskState.bytesCompleted.load();
    }

    void DataChannel::SetBandwidthLimit(const Types::Network::OptionalBandwidth& limit)
    {
        if (limit && limit->GetValue() <= 0)
            Pal::Throw("If specified, the bandwidth limit in Kbits must be greater than zero.");
        const Types::Network::OptionalBandwidth effective = Types::Network::MinimumBandwidth(limit, impl->bandwidthLimit);
        if (effective)
            PAL_LOG(Pal::Logging::Debug, "Dynamically updating bandwidth to: " << effective->GetValue());
        else
            PAL_LOG(Pal::Logging::Debug, "Dynamically setting unlimited bandwidth");
        if (!impl->tributary)
            Pal::ThrowNullPointer("tributary");
        impl->tributary->SetBandwidthLimit(effective);
    }

    void DataChannel::ResetStatistics()
    {
        if (impl->tributary)
            impl->tributary->ResetStatistics();
    }

    void DataChannel::SetState(TransferPhase phase)
    {
        impl->SetState(phase);
    }

    TransferPhase DataChannel::GetState() const
    {
        return impl->phase.load();
    }

    NetworkDirection DataChannel::GetNetworkDirection() const
    {
        std::lock_guard<std::mutex> lock(impl->mutex);
        return impl->networkDirection;
    }

    bool DataChannel::IsStarted() const
    {
        return impl->started;
    }

    bool DataChannel::IsRunning() const
    {
        return impl->running.load();
    }

    const std::string& DataChannel::GetNetworkWorkerName() const
    {
        return impl->networkWorker.GetName();
    }
}
