#pragma once

#include "Pal/Guid.h"
#include "Pal/Time/DateTime.h"

#include <cstdint>
#include <string>

namespace Vantorel::Core::Types::Job
{
    class IUploadDownload;
}

namespace Vantorel::Core::Types::Transfer
{
    struct TransferStatus;
}

// The history record keeps the namespace under which the desktop program registers it as a
// Qt meta type, so registered type names stay the same.
namespace Vantorel::Applications::History
{
    // How an ended transfer ended.
    namespace HistoryStatus
    {
        constexpr std::int32_t Completed = 0;
        constexpr std::int32_t Canceled = 1;
        constexpr std::int32_t Failed = 2;
    }

    // One transfer that has ended, as the history shows it.
    struct HistoryItem
    {
        Pal::Guid transferID;
        std::string jobName;
        std::int32_t status = HistoryStatus::Completed;
        std::string source;      // UTF-8
        std::string destination; // UTF-8
        std::int64_t totalBytes = 0;
        Pal::DateTime started; // when the job was made
        std::int64_t elapsedSeconds = 0;
        double averageSpeed = 0; // bytes per second as last reported

        // The entry for a transfer whose last status is final: completed, or failed for any other
        // end (the history never makes a canceled entry of its own).
        static HistoryItem FromEndedTransfer(const Core::Types::Transfer::TransferStatus& status,
                                             const Core::Types::Job::IUploadDownload& job);

        // started moved forward by elapsedSeconds; "Invalid state." beyond the valid range.
        Pal::DateTime GetFinished() const;

        // Every field; the start time compares as an instant, the speed exactly.
        friend bool operator==(const HistoryItem& a, const HistoryItem& b);
        friend bool operator!=(const HistoryItem& a, const HistoryItem& b) { return !(a == b); }
    };
}

namespace Vantorel::Applications::TolvanrixModel::Session::History
{
    using Vantorel::Applications::History::HistoryItem;
    namespace HistoryStatus = Vantorel::Applications::History::HistoryStatus;
}
