/*
 * Handles four status requests from client sessions. Each handler parses its request from the
 * context, gathers disk state from the host's disk callback and session state from the shared
 * session table, and returns the XML response carrying the request's message ID and the sender
 * version. For overallStatus the disk list is first narrowed to what the requesting account may
 * see. The object holds only references to the callbacks and the session table.
 */
#include "Vantorel/Core/Server/StatusRequests.h"

#include "Pal/Text/Text.h"
#include "Vantorel/Core/Common/Rpc/FileSystemMessages.h"
#include "Vantorel/Core/Common/Rpc/RpcHandlerMap.h"
#include "Vantorel/Core/Common/Rpc/StatusMessages.h"
#include "Vantorel/Core/Common/User/UserAccountData.h"
#include "Vantorel/Core/Server/HostCallbacks.h"
#include "Vantorel/Core/Server/IDiskOperationsCallback.h"
#include "Vantorel/Core/Server/PrivilegeChecks.h"
#include "Vantorel/Core/Server/ServerRequestDispatch.h"
#include "Vantorel/Core/Types/SoftwareVersion.h"

#include <utility>

namespace Vantorel::Core::Server
{
    void FilterDiskStatusForAccount(const Common::User::UserAccountData& account,
                                    std::vector<Types::IO::DiskStatus>& statuses, std::int32_t& mountPointsVersion)
    {
        // Accounts not locked to a home share keep the host's list and version untouched.
        if (!account.IsLockedToHome())
            return;
        // Both sides are lowered before comparing, so a home mount point "Data" matches a share
        // listed as "data".
        const std::wstring home = Pal::ToLower(account.GetLockedToHomeMountPoint());
        std::vector<Types::IO::DiskStatus> own;
        for (const Types::IO::DiskStatus& status : statuses)
        {
            if (Pal::ToLower(status.name) == home)
            {
                // Only the first match is kept, renamed "/" so the client never sees the share's
                // real name; its total and free space carry over.
                own.emplace_back(L"/", status.totalDiskSpace, status.freeDiskSpace);
                break;
            }
        }
        // A locked user sees no other share, not even when the host does not list the home share.
        statuses = std::move(own);
        // For a locked account the host's version is replaced by 0, whether or not the home share
        // was found.
        mountPointsVersion = 0;
    }

    StatusRequests::StatusRequests(const HostCallbacks& callbacks, Sessions& sessions)
        : callbacks_(callbacks), sessions_(sessions)
    {
    }

    std::string StatusRequests::HandleGetMountPointStatus(const Common::Rpc::RequestContext& context)
    {
        const auto request = ReadServerRequest<Common::Rpc::GetMountPointStatusRequest>(context);
        std::vector<Types::IO::DiskStatus> statuses;
        std::int32_t version = 0;
        // The host fills both the list and the version; version starts at 0 in case the host
        // leaves it unset.
        callbacks_.DiskOperations().GetDiskStatus(statuses, version);
        return Common::Rpc::GetMountPointStatusResponse::ToXml(Common::Rpc::GetMountPointStatusResponse(
            request->messageID, Types::SenderSoftwareVersion, std::move(statuses), version));
    }

    std::string StatusRequests::HandleOverallStatus(const Common::Rpc::RequestContext& context)
    {
        auto request = ReadServerRequest<Common::Rpc::OverallStatusRequest>(context);
        std::vector<Types::IO::DiskStatus> statuses;
        std::int32_t version = 0;
        callbacks_.DiskOperations().GetDiskStatus(statuses, version);
        // The list is narrowed before the session table builds the status, so a locked account's
        // overall status lists only its home share.
        FilterDiskStatusForAccount(AccountOf(context), statuses, version);
        Common::Channel::OverallStatus status = sessions_.GetOverallStatus(
            SessionOf(context), std::move(statuses), version, std::move(request->pendingJobsSnapshots));
        return Common::Rpc::OverallStatusResponse::ToXml(
            Common::Rpc::OverallStatusResponse(request->messageID, Types::SenderSoftwareVersion, std::move(status)));
    }

    std::string StatusRequests::HandleGetOverallStatusOfAllSessions(const Common::Rpc::RequestContext& context)
    {
        // The account is checked before the request is even read.
        CheckNotLockedToHome(AccountOf(context));
        const auto request = ReadServerRequest<Common::Rpc::GetOverallStatusOfAllSessionsRequest>(context);
        std::vector<Types::IO::DiskStatus> statuses;
        std::int32_t version = 0;
        callbacks_.DiskOperations().GetDiskStatus(statuses, version);
        std::vector<Common::Channel::OverallStatus> all =
            sessions_.GetOverallStatusOfAllSessions(SessionOf(context), statuses, version);
        return Common::Rpc::GetOverallStatusOfAllSessionsResponse::ToXml(Common::Rpc::GetOverallStatusOfAllSessionsResponse(
            request->messageID, Types::SenderSoftwareVersion, std::move(all)));
    }

    std::string StatusRequests::HandleSetClientUploadTransferOverallStatus(const Common::Rpc::RequestContext& context)
    {
        auto request = ReadServerRequest<Common::Rpc::SetClientUploadTransferOverallStatusRequest>(context);
        // The client's own upload status and job snapshots are stored against the requesting
        // session only.
        sessions_.SetClientUploadStatus(SessionOf(context), request->overallStatus,
                                        std::move(request->pendingJobsSnapshots));
        return Common::Rpc::SetClientUploadTransferOverallStatusResponse::ToXml(
            Common::Rpc::SetClientUploadTransferOverallStatusResponse(request->messageID, Types::SenderSoftwareVersion));
    }
}
