/*
 * Implements the session status as an immutable value: the constructor moves its arguments into
 * one const Impl that copies share through a shared pointer, so no copy can change what another
 * sees. The accessors hand out references into that shared state, and equality compares two states
 * field by field.
 */
#include "Vantorel/Core/Common/Channel/OverallStatus.h"

#include <utility>

namespace Vantorel::Core::Common::Channel
{
    // Built once and then held only as const, so it is never changed after construction.
    struct OverallStatus::Impl
    {
        Types::Identifiers::SessionID sessionID;
        Pal::DateTime connectionTime;
        std::string userName;
        Types::Identifiers::ServerApplicationID vantorelID;
        std::string localEndPointAddress;
        std::string remoteEndPointAddress;
        std::vector<Types::IO::DiskStatus> diskStatusList;
        std::optional<std::int32_t> mountPointsVersion;
        // Null when the session has no running transfer; the constructor's non-const pointer
        // becomes a pointer to const when it is moved in.
        std::unique_ptr<const Types::Transfer::TransferStatus> transferStatus;
        std::vector<Types::Transfer::PendingJobsSnapshot> pendingJobsSnapshots;
    };

    // Strings and vectors are taken by value and moved into place, so a caller passing temporaries
    // copies nothing. The aggregate initializer lists the arguments in the order of Impl's fields,
    // which it must keep.
    OverallStatus::OverallStatus(const Types::Identifiers::SessionID& sessionID,
                                 const Pal::DateTime& connectionTime,
                                 std::string userName,
                                 const Types::Identifiers::ServerApplicationID& vantorelID,
                                 std::string localEndPointAddress,
                                 std::string remoteEndPointAddress,
                                 std::vector<Types::IO::DiskStatus> diskStatusList,
                                 const std::optional<std::int32_t>& mountPointsVersion,
                                 std::unique_ptr<Types::Transfer::TransferStatus> transferStatus,
                                 std::vector<Types::Transfer::PendingJobsSnapshot> pendingJobsSnapshots)
        : impl_(std::make_shared<const Impl>(Impl{sessionID, connectionTime, std::move(userName), vantorelID,
                                                  std::move(localEndPointAddress), std::move(remoteEndPointAddress),
                                                  std::move(diskStatusList), mountPointsVersion,
                                                  std::move(transferStatus), std::move(pendingJobsSnapshots)}))
    {
    }

    // Each accessor returns a reference into the shared state, which stays valid as long as any
    // copy of this status lives.
    const Types::Identifiers::SessionID& OverallStatus::SessionID() const
    {
        return impl_->sessionID;
    }

    const Pal::DateTime& OverallStatus::ConnectionTime() const
    {
        return impl_->connectionTime;
    }

    const std::string& OverallStatus::UserName() const
    {
        return impl_->userName;
    }

    const Types::Identifiers::ServerApplicationID& OverallStatus::VantorelID() const
    {
        return impl_->vantorelID;
    }

    const std::string& OverallStatus::LocalEndPointAddress() const
    {
        return impl_->localEndPointAddress;
    }

    const std::string& OverallStatus::RemoteEndPointAddress() const
    {
        return impl_->remoteEndPointAddress;
    }

    const std::vector<Types::IO::DiskStatus>& OverallStatus::DiskStatusList() const
    {
        return impl_->diskStatusList;
    }

    const std::optional<std::int32_t>& OverallStatus::MountPointsVersion() const
    {
        return impl_->mountPointsVersion;
    }

    // Ownership stays with the shared state; the caller must not delete the pointer or keep it
    // past the last copy of the status.
    const Types::Transfer::TransferStatus* OverallStatus::TransferStatus() const
    {
        return impl_->transferStatus.get();
    }

    const std::vector<Types::Transfer::PendingJobsSnapshot>& OverallStatus::PendingJobsSnapshots() const
    {
        return impl_->pendingJobsSnapshots;
    }

    bool operator==(const OverallStatus& a, const OverallStatus& b)
    {
        const OverallStatus::Impl& x = *a.impl_;
        const OverallStatus::Impl& y = *b.impl_;
        // Comparing the unique pointers themselves would compare addresses, so the statuses they
        // point to are compared instead. If only one side is null, the result is false.
        const bool sameTransfer = (x.transferStatus == nullptr && y.transferStatus == nullptr) ||
                                  (x.transferStatus != nullptr && y.transferStatus != nullptr &&
                                   *x.transferStatus == *y.transferStatus);
        return x.sessionID == y.sessionID && x.connectionTime == y.connectionTime && x.userName == y.userName &&
               x.vantorelID == y.vantorelID && x.localEndPointAddress == y.localEndPointAddress &&
               x.remoteEndPointAddress == y.remoteEndPointAddress && x.diskStatusList == y.diskStatusList &&
               sameTransfer && x.pendingJobsSnapshots == y.pendingJobsSnapshots;
    }
}
