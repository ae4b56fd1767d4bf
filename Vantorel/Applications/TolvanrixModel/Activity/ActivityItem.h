#pragma once

#include "Pal/Time/DateTime.h"
#include "Vantorel/Core/Common/Channel/OverallStatus.h"

#include <cstdint>
#include <optional>
#include <string>

// The activity record keeps the namespace under which the desktop program registers it as a
// Qt meta type, so registered type names stay the same.
namespace Vantorel::Applications::Activity
{
    // One session on a server as the activity tab shows it. It shares the server's status of the
    // session; the transfer values are present only while the session transfers.
    class ActivityItem
    {
    public:
        // No session: no user, the default connection time, no transfer. Value holders such as the
        // GUI's meta types need a default.
        ActivityItem();
        explicit ActivityItem(Core::Common::Channel::OverallStatus status);

        const Core::Common::Channel::OverallStatus& GetOverallStatus() const { return status_; }

        std::string GetUser() const;
        Pal::DateTime GetConnected() const;
        // Empty without a transfer.
        std::wstring GetSource() const;
        std::wstring GetDestination() const;
        std::string GetJobName() const;
        // The data transfer direction (0 upload, 1 download), when the transfer reports one.
        std::optional<int> GetDirection() const;
        std::optional<Pal::DateTime> GetStarted() const;
        // The transfer's phase.
        std::optional<int> GetStatus() const;
        // Bytes per second.
        std::optional<double> GetSpeed() const;
        std::optional<std::int64_t> GetTransferred() const;
        // Whole percent of the bytes moved, 0..100; absent without a transfer or without a total.
        std::optional<int> GetProgress() const;

        friend bool operator==(const ActivityItem& a, const ActivityItem& b) { return a.status_ == b.status_; }
        friend bool operator!=(const ActivityItem& a, const ActivityItem& b) { return !(a == b); }

    private:
        Core::Common::Channel::OverallStatus status_;
    };
}

namespace Vantorel::Applications::TolvanrixModel::Activity
{
    using Vantorel::Applications::Activity::ActivityItem;
}
