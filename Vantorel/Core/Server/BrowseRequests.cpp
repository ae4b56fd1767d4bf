/*
 * Handles the requests a client uses to browse its shares. Each handler reads its request, then
 * asks Shares for the account's view: its mount points, a folder's entries or a share's capacity.
 * Listing a folder is the only request whose cost grows with the data. It alone charges request
 * memory through ChargeRequestMemory as the walk grows, and it builds its XML answer outside the
 * serializer's turn.
 */
#include "Vantorel/Core/Server/BrowseRequests.h"

#include "Pal/IO/FolderWalk.h"
#include "Vantorel/Core/Common/Rpc/FileSystemMessages.h"
#include "Vantorel/Core/Common/Rpc/RequestSerializer.h"
#include "Vantorel/Core/Common/Rpc/RpcHandlerMap.h"
#include "Vantorel/Core/Common/User/UserAccountData.h"
#include "Vantorel/Core/Server/AnsweredRefusal.h"
#include "Vantorel/Core/Server/ListingCost.h"
#include "Vantorel/Core/Server/ReceivedPaths.h"
#include "Vantorel/Core/Server/ServerRequestDispatch.h"
#include "Vantorel/Core/Server/Shares.h"
#include "Vantorel/Core/Types/SoftwareVersion.h"

#include <utility>

namespace Vantorel::Core::Server
{
    // The shares are kept by reference and the charge function by value, so this object must not
    // outlive the shares.
    BrowseRequests::BrowseRequests(const Shares& shares, ChargeRequestMemory charge)
        : shares_(shares), charge_(std::move(charge))
    {
    }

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
        // A folder of a share may hold any number of entries, whatever the request's few bytes: the
        // walk, the host's or the physical view's, is charged as it grows, before it is paid.
        const Types::Identifiers::SessionID sessionId = SessionOf(context);
        // While this scope lives, each growth report charges the walk's entries and path
        // characters. A refusal throws AnsweredRefusal out of the walk, so the user reads the
        // reason instead of "Internal Server Error.".
        const Pal::IO::WalkGrowthScope charged([this, &sessionId](const Pal::IO::WalkSize& size) {
            std::string reason;
            // The lambda takes sessionId by reference; that is valid because the scope is
            // destroyed before the local it refers to.
            if (!charge_(sessionId, ListingCostOf(size.entries, size.pathCharacters, 0), reason))
                throw AnsweredRefusal(reason);
        });
        // The shares make the mount point effective for the account.
        std::vector<Types::IO::RelativeFileInformation> entries = shares_.ListFileOrDirectory(
            AccountOf(context), request->mountPoint, request->relativePath, request->includeParentDirectoryInResult,
            request->fileFolderTypes, request->actualFileSystem);
        // The entries are moved into the response, so the large list is not copied before it is
        // serialized.
        const Common::Rpc::ListFileOrDirectoryResponse response(request->messageID, Types::SenderSoftwareVersion,
                                                                std::move(entries));
        // RunOutsideTurn returns the lambda's result, so capturing the response by reference is
        // valid. A long listing is turned into text without holding the turn that handlers share.
        return Common::Rpc::RunOutsideTurn(
            [&response]() { return Common::Rpc::ListFileOrDirectoryResponse::ToXml(response); });
    }

    std::string BrowseRequests::HandleGetCapacity(const Common::Rpc::RequestContext& context) const
    {
        const auto request = ReadServerRequest<Common::Rpc::GetCapacityRequest>(context);
        // The capacity is asked for the account's effective mount point; the total and free bytes
        // go into the answer unchanged.
        const Pal::IO::BytesTotalAndFree capacity =
            shares_.GetCapacity(AccountOf(context), request->mountPoint, request->actualFileSystem);
        return Common::Rpc::GetCapacityResponse::ToXml(Common::Rpc::GetCapacityResponse(
            request->messageID, Types::SenderSoftwareVersion, capacity.GetBytesTotal(), capacity.GetBytesFree()));
    }
}
