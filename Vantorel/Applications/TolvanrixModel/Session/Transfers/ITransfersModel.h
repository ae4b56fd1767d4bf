#pragma once

#include "Vantorel/Applications/TolvanrixModel/Session/Transfers/TransferState.h"
#include "Vantorel/Applications/TolvanrixModel/Session/Transfers/TransfersItem.h"
#include "Vantorel/Core/Types/Identifiers/IDType.h"
#include "Vantorel/Core/Types/Network/BandwidthBitsPerSecond.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Vantorel::Core::Types::Job
{
    class ITransfer;
    class IUploadDownload;
}

namespace Vantorel::Applications::TolvanrixModel::Session::Transfers
{
    // Told of the changes of a session's transfer queue (the transfers view model).
    class ITransfersChanged
    {
    public:
        virtual ~ITransfersChanged() = default;
        // The progress of the current transfer changed, or went away.
        virtual void TransferStateChanged(const std::optional<TransferState>& state) = 0;
        // A copy of the rows made for this call, with their change counter.
        virtual void TransfersChanged(const std::vector<TransfersItem>& rows, int changeCount) = 0;
        virtual void TransferSelectedChanged(int index) = 0;
    };

    // What the transfers model reports to the session that owns it.
    class ITransfersParentCallbacks
    {
    public:
        virtual ~ITransfersParentCallbacks() = default;
        // The answer to RequestBandwidthLimitForCurrentItem: the limit of the client's running transfer
        // and its editor form (BitRateValue::FromBandwidth; an editor gives it back through
        // BitRateValue::FromEditor).
        virtual void BandwithLimitForCurrentTransferChanged(const Core::Types::Identifiers::TransferID& transferId,
                                                            Core::Types::Network::OptionalBandwidth limit,
                                                            const std::string& limitText, int unitIndex) = 0;
        // The user asked to remove or cancel the row at the index.
        virtual void RemoveOrCancelTransfer(int index) = 0;

        // This program's own additions come after the slots every implementation has, so that those
        // keep their places.
        // RequestBandwidthLimitForCurrentItem gets no answer: the limit could not be read.
        virtual void BandwithLimitRequestFailed() = 0;
    };

    // A session's queue of submitted transfers, row 0 being the one that runs or runs next, and the
    // progress of that transfer.
    class ITransfersModel
    {
    public:
        using TransferID = Core::Types::Identifiers::TransferID;
        using OptionalBandwidth = Core::Types::Network::OptionalBandwidth;
        using IUploadDownload = Core::Types::Job::IUploadDownload;

        virtual ~ITransfersModel() = default;

        // Null detaches the listener.
        virtual void SetTransfersChanged(ITransfersChanged* listener) = 0;
        // Stores the progress (empty: no current transfer); the listener hears of a real change.
        virtual void SetTransferState(const std::optional<TransferState>& state) = 0;
        virtual std::optional<TransferState> GetTransferState() const = 0;
        virtual void AddTransfer(const TransfersItem& row) = 0;
        virtual void ClearTransfers() = 0;
        // Removes the rows whose job runs on that client; reported only when a row went.
        virtual void RemoveTransfersOfClient(const Core::Types::Job::ITransfer& client) = 0;
        // Hands back the row's job (null when there is no such row) and removes the row.
        virtual bool RemoveTransferAt(int index, IUploadDownload** job) = 0;
        // The transfer id of the row's job, absent until the job has started; "Item not in collection"
        // for an index outside the rows.
        virtual std::optional<TransferID> GetTransferIdAt(int index) const = 0;
        // Removes the first row of that job; nothing when no row has it.
        virtual void RemoveTransferOfJob(const IUploadDownload* job) = 0;
        virtual bool IsTransferListEmpty() const = 0;
        // Row 0's job has this transfer id; later rows are not looked at.
        virtual bool IsCurrentTransfer(const TransferID& transferId) const = 0;
        // Reads the limit of row 0's transfer in the background and reports it to the parent; false
        // when there are no rows.
        virtual bool RequestBandwidthLimitForCurrentItem() = 0;
        // Sets the limit of that transfer in the background; "Item not in collection" at once when no
        // row has the transfer.
        virtual void SetBandwidthLimitForItemAsync(const TransferID& transferId, OptionalBandwidth limit) = 0;
        // Passes the request on to the parent when a row exists at the index.
        virtual void CancelTransfer(int index) = 0;

        // The current transfer's figures; 0, empty or absent while there is none.
        virtual double GetPercentDone() const = 0;
        virtual double GetSpeedNormalizedForDial() const = 0;
        virtual std::optional<double> GetRawSpeed() const = 0;
        virtual std::optional<std::int64_t> GetElapsedTime() const = 0;
        virtual std::wstring GetSourceString() const = 0;
        virtual std::wstring GetDestinationString() const = 0;
        virtual OptionalBandwidth GetCopyOptions() const = 0;
        virtual std::optional<int> GetCurrentTransferItemOneBased() const = 0;
        virtual std::optional<int> GetTotalTransferItems() const = 0;
        virtual std::optional<std::int64_t> GetBytesTransferred() const = 0;
        virtual std::optional<std::int64_t> GetTotalBytes() const = 0;

        // The row selected in the transfers table, -1 for none.
        virtual int GetTransferSelected() const = 0;
        virtual void SetTransferSelected(int index) = 0;
    };
}
