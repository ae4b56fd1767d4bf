#pragma once

#include "Pal/Time/DateTime.h"
#include "Vantorel/Core/Types/IO/DiskStatus.h"
#include "Vantorel/Core/Types/Identifiers/IDType.h"
#include "Vantorel/Core/Types/Transfer/PendingJobsSnapshot.h"
#include "Vantorel/Core/Types/Transfer/TransferStatus.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Vantorel::Core::Common::Channel
{
    // The status of one session: who is connected from where, the space of the shares it sees, its
    // running transfer and the jobs its client has waiting. An immutable value; copies share one state.
    class OverallStatus
    {
    public:
        OverallStatus(const Types::Identifiers::SessionID& sessionID,
                      const Pal::DateTime& connectionTime,
                      std::string userName,
                      const Types::Identifiers::ServerApplicationID& vantorelID,
                      std::string localEndPointAddress,
                      std::string remoteEndPointAddress,
                      std::vector<Types::IO::DiskStatus> diskStatusList,
                      const std::optional<std::int32_t>& mountPointsVersion,
                      std::unique_ptr<Types::Transfer::TransferStatus> transferStatus,
                      std::vector<Types::Transfer::PendingJobsSnapshot> pendingJobsSnapshots);

        const Types::Identifiers::SessionID& SessionID() const;
        // When the session's control connection was opened.
        const Pal::DateTime& ConnectionTime() const;
        const std::string& UserName() const;
        // The server.
        const Types::Identifiers::ServerApplicationID& VantorelID() const;
        // The addresses of the control connection as the side that built the status sees them.
        const std::string& LocalEndPointAddress() const;
        const std::string& RemoteEndPointAddress() const;
        const std::vector<Types::IO::DiskStatus>& DiskStatusList() const;
        // The version of the server's share list; a client reloads the list when it changes.
        const std::optional<std::int32_t>& MountPointsVersion() const;
        // The session's running transfer; null when there is none.
        const Types::Transfer::TransferStatus* TransferStatus() const;
        const std::vector<Types::Transfer::PendingJobsSnapshot>& PendingJobsSnapshots() const;

        // Every field but the share list's version; the transfer statuses are equal when both are
        // absent or both present and equal.
        friend bool operator==(const OverallStatus& a, const OverallStatus& b);
        friend bool operator!=(const OverallStatus& a, const OverallStatus& b) { return !(a == b); }

    private:
        struct Impl;
        std::shared_ptr<const Impl> impl_;
    };
}
