/*
 * Builds history records from a transfer's last status and its job, computes when a record's
 * transfer finished, and compares records field by field.
 */
#include "Vantorel/Applications/TolvanrixModel/Session/History/HistoryItem.h"

#include "Pal/Text/Utf8.h"
#include "Vantorel/Core/Types/Job/IUploadDownload.h"
#include "Vantorel/Core/Types/Transfer/TransferStatus.h"

namespace Vantorel::Applications::History
{
    HistoryItem HistoryItem::FromEndedTransfer(const Core::Types::Transfer::TransferStatus& status,
                                               const Core::Types::Job::IUploadDownload& job)
    {
        HistoryItem item;
        item.transferID = status.guidId.GetGuid();
        item.jobName = job.GetName();
        // Only the Completed phase maps to Completed; every other final phase, including a
        // cancellation, is recorded as Failed, so a record made here never carries Canceled and
        // AddHistoryItem never drops it.
        item.status = status.transferState == Core::Types::Transfer::TransferPhase::Completed ? HistoryStatus::Completed
                                                                                              : HistoryStatus::Failed;
        // The job's labels are wide strings; the record keeps them as UTF-8 so it matches the
        // record's narrow string fields.
        item.source = Pal::ToUtf8(job.GetSourceLabel());
        item.destination = Pal::ToUtf8(job.GetDestinationLabel());
        item.totalBytes = status.totalBytes;
        item.started = job.GetStartTime();
        // The transfer's elapsed time counts thousandths of a second and the record keeps whole
        // seconds, with the fraction dropped: 2500 becomes 2, and anything under 1000 becomes 0.
        item.elapsedSeconds = status.elapsedTime / 1000;
        // The last reported receive rate, not total bytes over elapsed time, so a transfer that
        // slowed at the end shows its final speed.
        item.averageSpeed = status.receiveBandwidthInBytesPerSecond;
        return item;
    }

    Pal::DateTime HistoryItem::GetFinished() const
    {
        return Pal::DateTime::AddSeconds(started, elapsedSeconds);
    }

    bool operator==(const HistoryItem& a, const HistoryItem& b)
    {
        return a.transferID == b.transferID && a.jobName == b.jobName && a.status == b.status &&
               a.source == b.source && a.destination == b.destination && a.totalBytes == b.totalBytes &&
               a.started == b.started && a.elapsedSeconds == b.elapsedSeconds && a.averageSpeed == b.averageSpeed;
    }
}
