#pragma once

// The state of a data channel, shared by the channel and its pipeline. Not for use elsewhere.

#include "Pal/Stopwatch.h"
#include "Pal/TaskService/TaskService.h"
#include "Pal/Time/DateTime.h"
#include "Vantorel/Core/Common/Channel/DataChannel.h"
#include "Vantorel/Core/Common/Channel/DataProgress.h"
#include "Vantorel/Core/Common/Channel/ITributary.h"
#include "Vantorel/Core/Common/Channel/SegmentIO.h"
#include "Vantorel/Core/Common/Channel/SegmentPool.h"
#include "Vantorel/Core/Common/Channel/WorkUnitList.h"
#include "Vantorel/Core/Common/Segments/DiskTransferState.h"
#include "Vantorel/Core/Common/Segments/ISegmentProcessor.h"
#include "Vantorel/Core/Types/Transfer/TransferData.h"
#include "Vantorel/Core/Types/Transfer/TransferStatus.h"

#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace Vantorel::Core::Common::Channel
{
    class DataChannel::Impl
    {
    public:
        Impl(const Types::Network::OptionalBandwidth& limit, std::shared_ptr<Segments::ISegmentProcessor> processor,
             const std::optional<Pal::IO::FileOwner>& fileOwner);
        Impl(const Impl&) = delete;
        Impl& operator=(const Impl&) = delete;

        // Under the mutex.
        void SetState(Types::Transfer::TransferPhase newPhase);
        bool GetStatus(Types::Transfer::TransferStatus& status) const;
        // The file bytes received so far, without the resumed bytes; under the mutex.
        std::int64_t BytesTransferred() const;

        DataChannel::Files GetFirstFiles(std::int32_t count) const;
        // Copies of the files the disk side has finished, in list order.
        DataChannel::Files GetFinishedFiles() const;
        // Under the mutex, since the owner may clear it at any time.
        std::optional<Types::Identifiers::TransferID> GetTransferId() const;
        // Hands the end-of-transfer record to the completion callback (unless suppressed); nothing for a
        // simulated channel. Never throws.
        void NotifyEndOfSendOrReceive(bool suppressCallback);

        // Shared with the disk requests, so that one still queued when the channel goes finds them alive.
        std::shared_ptr<Segments::DiskTransferState> SharedDiskState(const std::shared_ptr<Impl>& self);
        std::shared_ptr<const std::atomic<bool>> SharedRunning(const std::shared_ptr<Impl>& self);

        std::shared_ptr<Segments::ISegmentProcessor> segmentProcessor;
        SegmentPool segmentPool;
        Types::Identifiers::SessionID sessionID;
        std::string userName;
        std::wstring sourceLabel;
        std::wstring destinationLabel;
        std::string reportText;
        bool simulated = false;
        std::optional<Types::Identifiers::TransferID> transferID;
        Types::Transfer::DataTransferDirection direction = Types::Transfer::DataTransferDirection::Upload;
        NetworkDirection networkDirection = NetworkDirection::Send;
        WorkUnitList workUnits;
        // Under the mutex, built with workUnits.
        DataProgress dataProgress;
        // Once the run has ended and its list has gone (ShedListAfterRun): the file bytes it moved,
        // which its progress then reads rather than the list. Under the mutex.
        std::optional<std::int64_t> bytesAtListShed;
        // The report has read the sender's files (a download's confirmation): they go with the
        // rest of the list once the run has ended. Under the mutex.
        bool filesForgotten = false;
        std::atomic<Types::Transfer::TransferPhase> phase{Types::Transfer::TransferPhase::Preparing};
        std::unique_ptr<Types::Transfer::TransferStatus> storedStatus;
        Pal::DateTime startTime;
        Pal::Stopwatch stopwatch;
        mutable std::mutex mutex;
        const std::optional<Pal::IO::FileOwner> owner;
        const Types::Network::OptionalBandwidth bandwidthLimit;
        DataChannel::CompletionCallback completionCallback;
        std::function<void()> interruptHandler;
        // Set before Start; called on the channel's thread once its run has ended.
        std::function<void(bool completed)> runEndHandler;
        std::function<void(std::size_t stillHeld)> listShedHandler;
        // Set before Start, read by the segment steps.
        bool largeFileSegmentsResident = false;
        Segments::DiskTransferState diskState;
        // The disk side's count of finished bytes when the run ended (and its counters were reset);
        // -1 until then.
        std::atomic<std::int64_t> diskBytesAtEnd{-1};
        SegmentIO segmentIO;
        std::promise<void> startedSignal;
        std::atomic<bool> running{false};
        std::unique_ptr<ITributary> tributary;
        // The channel's thread (at the end of its run) and Close may both stop the tributary.
        std::mutex tributaryStopMutex;
        // Last, so that it is stopped and joined first when the state goes, before the tributary.
        Pal::TaskService networkWorker;
        std::atomic<bool> started{false};

        void StopTributary()
        {
            std::lock_guard<std::mutex> lock(tributaryStopMutex);
            tributary->Stop();
        }
    };
}
