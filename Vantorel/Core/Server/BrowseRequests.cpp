#include "Vantorel/Core/Server/BrowseRequests.h"

#include "Vantorel/Core/Common/Rpc/FileSystemMessages.h"
#include "Vantorel/Core/Common/Rpc/RpcHandlerMap.h"
#include "Vantorel/Core/Common/User/UserAccountData.h"
#include "Vantorel/Core/Server/ReceivedPaths.h"
#include "Vantorel/Core/Server/ServerRequestDispatch.h"
#include "Vantorel/Core/Server/Shares.h"
#include "Vantorel/Core/Types/SoftwareVersion.h"

#include <utility>

namespace Vantorel::Core::Server
{
    BrowseRequests::BrowseRequests(const Shares& shares) : shares_(shares) {}

    std::string BrowseRequests::HandleGetMountPoints(const Common::Rpc::RequestContext& context) const
    {
        const auto request = ReadServerRequest<Common::Rpc::GetMountPointsRequest>(context);
        std::vector<Types::IO::MountPointData> mountPoints =
            shares_.ListMountPoints(AccountOf(context), request->actualFileSystem);
        return Common::Rpc::GetMountPointsResponse::ToXml(
            Common::Rpc::GetMountPointsResponse(request->messageID, Types::SenderSoftwareVersion, std::move(mountPoints)));
    }

    std::string BrowseRequests::HandleListFileOrDirectory(const Common::Rpc::RequestContext& context) const
    {
        const auto request = ReadServerRequest<Common::Rpc::ListFileOrDirectoryRequest>(context);
        // "/" names the top of the mount point (the virtual root of the shares without one).
        if (request->relativePath != L"/")
            CheckReceivedPathOrShare(request->relativePath);
        // The shares make the mount point effective for the account.
        std::vector<Types::IO::RelativeFileInformation> entries = shares_.ListFileOrDirectory(
            AccountOf(context), request->mountPoint, request->relativePath, request->includeParentDirectoryInResult,
            request->fileFolderTypes, request->actualFileSystem);
        return Common::Rpc::ListFileOrDirectoryResponse::ToXml(
            Common::Rpc::ListFileOrDirectoryResponse(request->messageID, Types::SenderSoftwareVersion, std::move(entries)));
    }

    std::string BrowseRequests::HandleGetCapacity(const Common::Rpc::RequestContext& context) const
    {
        const auto request = ReadServerRequest<Common::Rpc::GetCapacityRequest>(context);
        const Pal::IO::BytesTotalAndFree capacity =
            shares_.GetCapacity(AccountOf(context), request->mountPoint, request->actualFileSystem);
        return Common::Rpc::GetCapacityResponse::ToXml(Common::Rpc::GetCapacityResponse(
            request->messageID, Types::SenderSoftwareVersion, capacity.GetBytesTotal(), capacity.GetBytesFree()));
    }
}
