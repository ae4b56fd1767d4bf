#pragma once

#include "Pal/IO/FileOwner.h"
#include "Vantorel/Core/Common/Channel/NetworkDirection.h"
#include "Vantorel/Core/Types/IO/AbsoluteFileInformation.h"
#include "Vantorel/Core/Types/Identifiers/IDType.h"
#include "Vantorel/Core/Types/Network/BandwidthBitsPerSecond.h"
#include "Vantorel/Core/Types/Transfer/DataTransferDirection.h"
#include "Vantorel/Core/Types/Transfer/TransferPhase.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Vantorel::Core::Types::Transfer
{
    struct TransferData;
    struct TransferStatus;
}

namespace Vantorel::Core::Common::Segments
{
    class ISegmentProcessor;
}

namespace Vantorel::Core::Common::Channel
{
    class ITributary;
    class SegmentBufferRecycler;
    class WorkUnitList;

    // One transfer over one data connection, on either end and in either direction. It joins a
    // tributary (the connection), a segment processor (the disk) and the transfer's work units, runs the
    // segment pipeline on a thread of its own, keeps the transfer's phase, times and progress, and hands
    // its owner an end-of-transfer record when a receiving run ends.
    //
    // The owner calls Start, Close, GetStatus and the setters from its own threads, one at a time;
    // SetState may come from the tributary's worker. Close must not be called from inside the completion
    // callback (it then cannot wait for the channel's thread and leaves it to end by itself).
    class DataChannel
    {
    public:
        using Files = std::vector<Types::IO::AbsoluteFileInformationWithResumeOffset>;
        // The end-of-transfer record, the files finished (in list order, no folders) and the report
        // text of Start.
        using CompletionCallback =
            std::function<void(const Types::Transfer::TransferData& record, const Files& files, const std::string& reportText)>;

        // The channel's state. Its definition is internal to the channel and its pipeline.
        class Impl;

        // Constructs the channel and starts its network worker ("NetworkSegmentIO_" and a number that
        // counts the channels of the process from 0). The limit caps every later change of the rate; it
        // is not validated here.
        static std::unique_ptr<DataChannel> Create(const Types::Network::OptionalBandwidth& bandwidthLimit,
                                                   std::shared_ptr<Segments::ISegmentProcessor> segmentProcessor,
                                                   const std::optional<Pal::IO::FileOwner>& owner);

        // Use Create.
        DataChannel(const Types::Network::OptionalBandwidth& bandwidthLimit,
                    std::shared_ptr<Segments::ISegmentProcessor> segmentProcessor,
                    const std::optional<Pal::IO::FileOwner>& owner);
        // Closes the channel.
        ~DataChannel();

        DataChannel(const DataChannel&) = delete;
        DataChannel& operator=(const DataChannel&) = delete;

        // Replaces the tributary (the previous one is destroyed) and the completion callback. Before Start.
        void AttachTributary(std::unique_ptr<ITributary> tributary, CompletionCallback completionCallback);

        // Called by Close once the run has been told to end and before it waits for the tributary, so
        // that the owner can wake a call blocked on the connection (a send to a peer that no longer reads).
        void SetInterruptHandler(std::function<void()> handler);

        // Called on the channel's thread when its run has ended (done, failed or closed), once the
        // tributary has stopped and no longer uses the connection: the owner may close the connection
        // then rather than when the channel goes. The handler is told whether every segment was
        // moved. Before Start.
        void SetRunEndHandler(std::function<void(bool completed)> handler);

        // With a handler, a run that has ended (completed, failed or closed) lets go of what of its
        // file list nothing reads any more, on the channel's thread after the run-end handler, once
        // the tributary and the network worker have stopped (the channel cannot run again): all of it
        // on the receiving side (the transfer was reported at its end), all but the files' records on
        // the sending side (a download's confirmation names them). Its status then shows the bytes
        // moved as they stood at the end. The handler learns the heap the list still holds. Before
        // Start.
        void SetListShedHandler(std::function<void(std::size_t stillHeld)> handler);
        // Once the report has read the files (a download's confirmation), they go too: now, with the
        // heap the list still holds, when the run has ended and its list has gone; nothing is returned
        // otherwise, and the files go with the rest of the list when the run ends.
        std::optional<std::size_t> ForgetFilesOfEndedRun();

        // Lets the buffers of a large file's segments keep their pages from one segment to the next,
        // as far as SegmentBuffer::ResidentWideBuffers allows: for a channel over TCP, which moves a
        // large file faster than the system faults fresh pages in. Over UDT the library sets a slower
        // pace and holds much memory of its own, so the pages go back as they are done with. Before
        // Start.
        void KeepLargeFileSegmentsResident();

        // Takes the segment buffers from the recycler of the channel's server or client instead of a
        // recycler of its own. Before Start.
        void UseBufferRecycler(std::shared_ptr<SegmentBufferRecycler> recycler);

        // Takes over the work units, commits eight segment buffers of 32 MiB, starts the tributary and the
        // channel's thread, and returns once that thread runs. Once per channel.
        void Start(const Types::Identifiers::SessionID& sessionID, const std::string& userName,
                   const std::wstring& sourceLabel, const std::wstring& destinationLabel,
                   const std::string& reportText, bool simulated, Types::Transfer::DataTransferDirection direction,
                   NetworkDirection networkDirection, const Types::Identifiers::TransferID& transferID,
                   WorkUnitList&& workUnits);

        // Stops a started channel: the tributary first, so that nothing more goes on the wire or into a
        // buffer, then the run, whose segment steps in hand end as failed; the thread is joined, open
        // files are closed (received files keep their partial names). A run that had not finished
        // every segment ends AbortedOrCancelled (a receiving one reports so). Nothing otherwise.
        void Close();

        // Fills the status: live figures on the receiving side, the stored status on the sending side.
        // False when there is nothing to report (no transfer identifier, or a sender without a stored status).
        bool GetStatus(Types::Transfer::TransferStatus& status) const;
        void SetTransferStatus(std::unique_ptr<Types::Transfer::TransferStatus> status);
        void ClearTransferId();
        std::optional<Types::Identifiers::TransferID> GetTransferId() const;

        // Copies of the first count files of the work units, folders skipped: what a receiver that
        // finished count files has finished, since files finish in list order.
        Files GetFirstFiles(std::int32_t count) const;
        // The bytes of the files this channel's disk side finished (read to their end, or received
        // whole), by its own count.
        std::int64_t GetBytesToOrFromDisk() const;

        // The smaller of the limit and the channel's limit from construction goes to the tributary.
        // A limit of 0 or less fails with "If specified, the bandwidth limit in Kbits must be greater than zero.".
        void SetBandwidthLimit(const Types::Network::OptionalBandwidth& limit);
        void ResetStatistics();

        // Entering Transferring sets the start time and starts the clock; leaving it stops the clock.
        void SetState(Types::Transfer::TransferPhase phase);
        Types::Transfer::TransferPhase GetState() const;

        NetworkDirection GetNetworkDirection() const;
        // Start has completed and Close has not run.
        bool IsStarted() const;
        // The channel's thread is still running the transfer.
        bool IsRunning() const;
        // The name of the channel's network worker.
        const std::string& GetNetworkWorkerName() const;

    private:
        // Marks the channel running and started, and starts the channel's thread, which runs the
        // transfer; returns once that thread runs. A thread that cannot start stops the tributary.
        void StartNetworkIOTask();
        void JoinChannelThread();

        std::shared_ptr<Impl> impl;
        std::thread thread;
    };
}
