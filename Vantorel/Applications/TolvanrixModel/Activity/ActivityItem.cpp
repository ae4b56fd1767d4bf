/*
 * Reads the activity tab's columns out of a session's overall status. The user and the connection
 * time come straight from the status. Every transfer getter first asks for the transfer status and
 * answers with an empty string or no value when it is null. Progress is derived from the bytes
 * moved and the total, with both bounded.
 */
#include "Vantorel/Applications/TolvanrixModel/Activity/ActivityItem.h"

#include <algorithm>
#include <utility>

namespace Vantorel::Applications::Activity
{
    // Every argument is an empty or default value, so the item stands for no session at all.
    ActivityItem::ActivityItem()
        : status_(Core::Types::Identifiers::SessionID(), Pal::DateTime(), std::string(),
                  Core::Types::Identifiers::ServerApplicationID(), std::string(), std::string(), {}, std::nullopt,
                  nullptr, {})
    {
    }

    ActivityItem::ActivityItem(Core::Common::Channel::OverallStatus status) : status_(std::move(status)) {}

    std::string ActivityItem::GetUser() const
    {
        return status_.UserName();
    }

    Pal::DateTime ActivityItem::GetConnected() const
    {
        return status_.ConnectionTime();
    }

    std::wstring ActivityItem::GetSource() const
    {
        const auto* transfer = status_.TransferStatus();
        // The label is copied out, so the caller holds no reference into the shared status.
        return transfer != nullptr ? transfer->sourceLabel : std::wstring();
    }

    std::wstring ActivityItem::GetDestination() const
    {
        const auto* transfer = status_.TransferStatus();
        return transfer != nullptr ? transfer->destinationLabel : std::wstring();
    }

    std::string ActivityItem::GetJobName() const
    {
        const auto* transfer = status_.TransferStatus();
        return transfer != nullptr ? transfer->transferName : std::string();
    }

    std::optional<int> ActivityItem::GetDirection() const
    {
        const auto* transfer = status_.TransferStatus();
        // Absent also while a transfer exists but reports no direction.
        if (transfer == nullptr || !transfer->dataTransferDirection)
            return std::nullopt;
        return static_cast<int>(*transfer->dataTransferDirection);
    }

    std::optional<Pal::DateTime> ActivityItem::GetStarted() const
    {
        const auto* transfer = status_.TransferStatus();
        if (transfer == nullptr)
            return std::nullopt;
        // Present whenever a transfer exists, with no check of the start time itself.
        return transfer->transferStartDateTime;
    }

    std::optional<int> ActivityItem::GetStatus() const
    {
        const auto* transfer = status_.TransferStatus();
        if (transfer == nullptr)
            return std::nullopt;
        return static_cast<int>(transfer->transferState);
    }

    std::optional<double> ActivityItem::GetSpeed() const
    {
        const auto* transfer = status_.TransferStatus();
        if (transfer == nullptr)
            return std::nullopt;
        // Taken from the receive bandwidth field.
        return transfer->receiveBandwidthInBytesPerSecond;
    }

    std::optional<std::int64_t> ActivityItem::GetTransferred() const
    {
        const auto* transfer = status_.TransferStatus();
        if (transfer == nullptr)
            return std::nullopt;
        return transfer->bytesTransferred;
    }

    std::optional<int> ActivityItem::GetProgress() const
    {
        const auto* transfer = status_.TransferStatus();
        // The figures come from a server: a total that is not positive gives no share at all, and the
        // bytes moved are kept within 0..total so that the result always lies within 0..100.
        if (transfer == nullptr || transfer->totalBytes <= 0)
            return std::nullopt;
        const std::int64_t total = transfer->totalBytes;
        const std::int64_t done = std::clamp<std::int64_t>(transfer->bytesTransferred, 0, total);
        // The product is taken in 128 bits so that totals near the 64-bit limit cannot overflow it.
        const auto percent = static_cast<unsigned __int128>(done) * 100 / static_cast<unsigned __int128>(total);
        // Division truncates: 50 of 200 bytes gives 25, and 199 of 200 gives 99, so 100 appears
        // only when every byte is moved. The cast to int loses nothing, since the percent is at
        // most 100.
        return static_cast<int>(percent);
    }
}
