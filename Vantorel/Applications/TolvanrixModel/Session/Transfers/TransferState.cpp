/*
 * Builds a transfer's progress record from a status report and its job, and compares records field
 * by field so that unchanged polls can be ignored. It also maps percentages and speeds to the
 * whole numbers shown by the progress bar and the speed dial.
 */
#include "Vantorel/Applications/TolvanrixModel/Session/Transfers/TransferState.h"

#include "Vantorel/Core/Types/Job/IUploadDownload.h"
#include "Vantorel/Core/Types/Transfer/TransferStatus.h"

#include <algorithm>
#include <cmath>

namespace Vantorel::Applications::Session::Transfers
{
    TransferState TransferState::FromStatus(const Core::Types::Transfer::TransferStatus& status,
                                            const Core::Types::Job::IUploadDownload& job)
    {
        TransferState state;
        if (const auto id = job.GetTransferID())
            state.transferID = Core::Types::Identifiers::TransferID(*id);
        state.source = job.GetSourceLabel();
        state.destination = job.GetDestinationLabel();
        state.totalTransferItems = job.GetNumberOfItems();
        state.bandwidthLimit = job.GetDynamicBandwidthLimit();
        // A total below one byte gives 0 instead of a division by zero; the result is not clamped,
        // so more bytes than the total read above 100.
        state.percentDone =
            status.totalBytes < 1 ? 0.0 : static_cast<double>(status.bytesTransferred) * 100.0 / status.totalBytes;
        state.speed = status.receiveBandwidthInBytesPerSecond;
        // The integer division truncates: 2999 gives 2 seconds.
        state.elapsedSeconds = status.elapsedTime / 1000;
        state.bytesTransferred = status.bytesTransferred;
        state.totalBytes = status.totalBytes;
        state.networkDirection = status.networkDirection;
        if (state.totalTransferItems > 0)
        {
            // The items are not reported one by one, so the current one is estimated from the bytes.
            const std::int64_t total = state.totalTransferItems;
            // Ten items at 45.7 percent: 10 * 45 / 100 is 4, so item 5; at 100 percent 1 + 10 is
            // 11, which min cuts back to 10.
            const std::int64_t current = 1 + total * WholePercent(state.percentDone) / 100;
            state.currentTransferItemOneBased = static_cast<std::int32_t>(std::min(current, total));
        }
        return state;
    }

    bool operator==(const TransferState& a, const TransferState& b)
    {
        // Doubles are compared exactly, so any difference in speed counts as a change.
        return a.transferID == b.transferID && a.percentDone == b.percentDone && a.speed == b.speed &&
               a.elapsedSeconds == b.elapsedSeconds && a.bytesTransferred == b.bytesTransferred &&
               a.totalBytes == b.totalBytes && a.currentTransferItemOneBased == b.currentTransferItemOneBased &&
               a.totalTransferItems == b.totalTransferItems && a.source == b.source &&
               a.destination == b.destination && a.bandwidthLimit == b.bandwidthLimit &&
               a.networkDirection == b.networkDirection;
    }

    int WholePercent(double percent)
    {
        if (std::isnan(percent))
            return 0;
        // Clamping, then the cast truncates: 99.9 gives 99, -5 gives 0 and 250 gives 100.
        return static_cast<int>(std::clamp(percent, 0.0, 100.0));
    }

    double DialPosition(double bytesPerSecond)
    {
        // Below one bit per second the logarithm turns negative and its square would climb again,
        // so such a speed reads as standing still.
        const double bitsPerSecond = bytesPerSecond * 8;
        // The negated test also sends a NaN speed to 0.
        if (!(bitsPerSecond > 1))
            return 0;
        const double decimalOrder = std::log10(bitsPerSecond);
        const double square = decimalOrder * decimalOrder;
        if (square >= 100)
            return 100;
        // At 50 kbit/s the logarithm is about 4.7 and its square about 22.1, which reads 22.
        return std::trunc(square);
    }
}
