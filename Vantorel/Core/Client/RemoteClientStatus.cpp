// The status operations of the remote client: the session's status, asked of the server or, while the
// client receives a download, built by the client itself; and the status of every session.

#include "Vantorel/Core/Client/RemoteClient.h"

#include "Vantorel/Core/Client/RemoteClientImpl.h"
#include "Vantorel/Core/Client/RemoteRequests.h"
#include "Vantorel/Core/Common/Rpc/FileSystemMessages.h"
#include "Vantorel/Core/Common/Rpc/StatusMessages.h"
#include "Vantorel/Core/Types/Exceptions/UserException.h"
#include "Vantorel/Core/Types/Job/IUploadDownload.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <mutex>
#include <utility>

namespace Vantorel::Core::Client
{
    namespace Rpc = Common::Rpc;

    namespace
    {
        constexpr Types::Exceptions::UserErrorCode ServerOutOfDate = Types::Exceptions::MakeUserErrorCode(6);
        constexpr Types::Exceptions::UserErrorCode NotConnected = Types::Exceptions::MakeUserErrorCode(7);

        // The server is told about this many of the queued jobs at most.
        constexpr std::size_t DescribedJobs = 4;

        std::string EndpointText(const std::optional<Pal::Network::Endpoint>& endpoint)
        {
            return endpoint ? endpoint->ToString() : std::string();
        }

        // Any direction value other than 0 counts as receiving; the data-channel client is asked
        // on each call.
        bool IsReceiving(const Detail::DataChannelClient& dataChannelClient)
        {
            return static_cast<std::int32_t>(dataChannelClient.GetNetworkDirection()) != 0;
        }
    }

    // The order matters. A closed channel is a user error, and a lost one yields no status and no
    // exchange. Only then does the data direction decide whether the client or the server builds
    // the status.
    std::optional<Common::Channel::OverallStatus> RemoteClient::GetOverallStatus()
    {
        const ControlChannel& channel = *impl_->controlChannel;
        if (channel.IsClosed())
            Types::Exceptions::ThrowUserException(NotConnected);
        if (channel.IsLost())
            return std::nullopt;
        if (IsReceiving(*impl_->dataChannelClient))
            return ReportClientUploadStatus();
        return RequestOverallStatus();
    }

    std::vector<Common::Channel::OverallStatus> RemoteClient::GetOverallStatusOfAllSessions()
    {
        Impl& impl = *impl_;
        impl.controlChannel->ThrowIfClosed();
        // The closed check comes before the capability test, so a closed client sees the closed
        // refusal even when the session lacks serverAbove5_6.
        if (!impl.Snapshot().capabilities.serverAbove5_6)
            Types::Exceptions::ThrowUserException(ServerOutOfDate);
        return Detail::Exchange<Rpc::GetOverallStatusOfAllSessionsResponse>(
                   *impl.controlChannel, Detail::MakeRequestText<Rpc::GetOverallStatusOfAllSessionsRequest>())
            ->statuses;
    }

    Common::Channel::OverallStatus RemoteClient::RequestOverallStatus()
    {
        // The request carries snapshots of up to DescribedJobs queued jobs, taken when the request
        // text is built.
        return Detail::Exchange<Rpc::OverallStatusResponse>(
                   *impl_->controlChannel, Detail::MakeRequestText<Rpc::OverallStatusRequest>(BuildPendingJobsSnapshots()))
            ->overallStatus;
    }

    Common::Channel::OverallStatus RemoteClient::ReportClientUploadStatus()
    {
        Impl& impl = *impl_;
        // The disk status is asked for first, even when nothing is reported afterwards, because
        // both the report and the returned status need it.
        const auto disks = Detail::Exchange<Rpc::GetMountPointStatusResponse>(
            *impl.controlChannel, Detail::MakeRequestText<Rpc::GetMountPointStatusRequest>());

        const Impl::Session session = impl.Snapshot();
        // The report is sent only by an authenticated session whose server has serverAbove6_0.
        // Otherwise the status is still built and returned locally.
        if (session.IsAuthenticated() && session.capabilities.serverAbove6_0)
        {
            // The server shows the session's progress to others (an administrator's activity view);
            // only this client knows how far the data has reached its disk.
            impl.controlChannel->SendRequest(Detail::MakeRequestText<Rpc::SetClientUploadTransferOverallStatusRequest>(
                BuildOwnOverallStatus(disks->diskStatusList, disks->mountPointsVersion), BuildPendingJobsSnapshots()),
                Rpc::AnswerLimitFor(Rpc::SetClientUploadTransferOverallStatusResponse::MethodName));
        }
        // The status is built again rather than reused, so the returned value reads the transfer
        // progress and the queue afresh.
        return BuildOwnOverallStatus(disks->diskStatusList, disks->mountPointsVersion);
    }

    Common::Channel::OverallStatus RemoteClient::BuildOwnOverallStatus(
        const std::vector<Types::IO::DiskStatus>& diskStatusList, const std::optional<std::int32_t>& mountPointsVersion) const
    {
        const Impl& impl = *impl_;
        // A channel without a session id, a connection time or an end point still yields a status.
        // An empty Guid, a default DateTime and empty end point text are used instead.
        const ControlChannel& channel = *impl.controlChannel;
        const Impl::Session session = impl.Snapshot();

        auto transfer = std::make_unique<Types::Transfer::TransferStatus>();
        // When GetStatus reports no transfer, the status carries none rather than an empty record.
        // Otherwise the direction is fixed at 1, whatever GetStatus wrote.
        if (impl.dataChannelClient->GetStatus(*transfer))
            transfer->networkDirection = 1;
        else
            transfer.reset();

        // The end points are named from the server's side, as the server names them for its sessions.
        return Common::Channel::OverallStatus(
            Types::Identifiers::SessionID(channel.GetSessionId().value_or(Pal::Guid())),
            channel.GetConnectedAt().value_or(Pal::DateTime()), session.sessionState.userName,
            Types::Identifiers::ServerApplicationID(session.serverId), EndpointText(channel.GetRemoteEndpoint()),
            EndpointText(channel.GetLocalEndpoint()), diskStatusList, mountPointsVersion, std::move(transfer),
            BuildPendingJobsSnapshots());
    }

    std::vector<Types::Transfer::PendingJobsSnapshot> RemoteClient::BuildPendingJobsSnapshots() const
    {
        const Impl& impl = *impl_;
        // Read before the lock is taken, since the data-channel client guards itself. Every
        // snapshot gets this one channel type, not a type of its own job.
        const Common::Channel::ChannelType channelType = impl.dataChannelClient->GetChannelType();

        // Under the lock: the model removes a finished job from the queue meanwhile, destroying it.
        // The fields read are fixed when a job is made.
        const std::lock_guard<std::mutex> lock(impl.mutex);
        const auto& queue = impl.transferQueue;
        // Only the front of the queue is described. With 6 queued jobs, count is min(6, 4) = 4,
        // and jobs 0 to 3 are sent; with 2 jobs, both are sent.
        const std::size_t count = std::min(queue.size(), DescribedJobs);
        std::vector<Types::Transfer::PendingJobsSnapshot> snapshots;
        snapshots.reserve(count);
        for (std::size_t index = 0; index < count; ++index)
        {
            const Types::Job::IUploadDownload& job = *queue[index];
            Types::Transfer::PendingJobsSnapshot snapshot;
            snapshot.vantorelID = Types::Identifiers::ServerApplicationID(job.GetServerApplicationID());
            snapshot.clientID = Types::Identifiers::SessionID(job.GetClientID());
            snapshot.numberOfItems = job.GetNumberOfItems();
            snapshot.channelType = channelType;
            snapshot.dataTransferDirection = job.IsUpload() ? Types::Transfer::DataTransferDirection::Upload
                                                            : Types::Transfer::DataTransferDirection::Download;
            snapshot.proposedBandwidthLimit = job.GetProposedBandwidthLimit();
            snapshot.isRecursive = job.IsRecursive();
            snapshot.startTime = job.GetStartTime();
            snapshot.name = job.GetName();
            snapshot.sourceLabel = job.GetSourceLabel();
            snapshot.destinationLabel = job.GetDestinationLabel();
            snapshot.sourceMountPoint = job.GetSourceMountPoint();
            snapshot.destinationMountPoint = job.GetDestinationMountPoint();
            snapshots.push_back(std::move(snapshot));
        }
        return snapshots;
    }
}
