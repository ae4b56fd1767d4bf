#include "Vantorel/Core/Server/FileSystemRequests.h"

#include "Pal/IO/ConfinedRoot.h"
#include "Pal/IO/Path.h"
#include "Pal/RuntimeException.h"
#include "Pal/Text/Utf8.h"
#include "Vantorel/Core/Common/Rpc/ControlChannelReader.h"
#include "Vantorel/Core/Common/Rpc/FileSystemMessages.h"
#include "Vantorel/Core/Common/Rpc/RequestSerializer.h"
#include "Vantorel/Core/Common/Rpc/RpcHandlerMap.h"
#include "Vantorel/Core/Common/User/UserAccountData.h"
#include "Vantorel/Core/Server/AnsweredRefusal.h"
#include "Vantorel/Core/Server/HostCallbacks.h"
#include "Vantorel/Core/Server/HostReports.h"
#include "Vantorel/Core/Server/IDiskOperationsCallback.h"
#include "Vantorel/Core/Server/IUserManagementCallback.h"
#include "Vantorel/Core/Server/PrivilegeChecks.h"
#include "Vantorel/Core/Server/ReceivedPaths.h"
#include "Vantorel/Core/Server/ServerRequestDispatch.h"
#include "Vantorel/Core/Server/Shares.h"
#include "Vantorel/Core/Types/IO/AbsoluteFileInformation.h"
#include "Vantorel/Core/Types/IO/FileInformationConversions.h"
#include "Vantorel/Core/Types/SoftwareVersion.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Vantorel::Core::Server
{
    namespace
    {
        // How far ahead of what it has made a removal charges its records: what every request may
        // hold without a charge.
        constexpr std::size_t ChargeSlice = Common::Rpc::SmallMessageLimit;

        // Whether the entry at the path below the root is not the file described: missing or
        // unreadable (also behind a link that leaves the root), or a regular file of another size or
        // another modification time (to the whole second). Folders and links never differ. Looked at
        // beneath the root by descriptor, so nothing outside the share is looked at.
        bool Differs(const Pal::IO::ConfinedRoot& root, const Types::IO::RelativeFileInformation& wanted)
        {
            Pal::IO::ConfinedStatus status;
            if (root.Stat(wanted.GetRelativePath(), status, false))
                return true;
            if (status.kind != Pal::IO::ConfinedStatus::Kind::File)
                return false;
            return static_cast<std::int64_t>(status.size) != wanted.GetSize() ||
                   status.lastWriteSeconds != wanted.GetLastModifiedSeconds();
        }
    }

    FileSystemRequests::FileSystemRequests(const HostCallbacks& callbacks, ChargeRequestMemory charge)
        : callbacks_(callbacks), charge_(std::move(charge))
    {
    }

    std::string FileSystemRequests::HandleCreateDirectory(const Common::Rpc::RequestContext& context) const
    {
        const auto request = ReadServerRequest<Common::Rpc::CreateDirectoryRequest>(context);
        CheckReceivedPath(request->relativePath);
        const Common::User::UserAccountData& account = AccountOf(context);
        const std::wstring mountPoint = Shares::GetEffectiveMountPoint(account, request->mountPoint);
        CheckReadAccess(account);
        std::optional<Pal::IO::FileOwner> owner;
        callbacks_.UserManagement().GetFileOwner(owner, account, request->relativePath);
        const bool created = callbacks_.DiskOperations().CreateDirectory(owner, mountPoint, request->relativePath);
        std::string response = Common::Rpc::CreateDirectoryResponse::ToXml(
            Common::Rpc::CreateDirectoryResponse(request->messageID, Types::SenderSoftwareVersion, created));
        // A report that cannot be written fails the request although the folder exists.
        if (created)
            ReportCreateDirectory(callbacks_, Pal::IO::Combine(mountPoint, request->relativePath), account,
                                  SessionOf(context), RemoteEndpointOf(context));
        return response;
    }

    std::string FileSystemRequests::HandleRemoveFilesOrDirectories(const Common::Rpc::RequestContext& context) const
    {
        const auto request = ReadServerRequest<Common::Rpc::RemoveFilesOrDirectoriesRequest>(context);
        CheckReceivedPaths(request->relativePaths);
        const Common::User::UserAccountData& account = AccountOf(context);
        const std::wstring mountPoint = Shares::GetEffectiveMountPoint(account, request->mountPoint);
        IDiskOperationsCallback& disk = callbacks_.DiskOperations();
        // The report describes the items as they were before they went. Their records hold every path
        // once more, with the share's root, until the report is written: charged to the request before
        // they are made. First what they hold at the least (each path and a separator), so that a list
        // that can never fit is refused at once as such; then the root's part as each is made, a slice
        // ahead so that a long list asks for room now and then.
        const Types::Identifiers::SessionID sessionId = SessionOf(context);
        const auto leastHeldBy = [](const std::wstring& relativePath) {
            return Types::IO::AbsoluteFileInformation::HeldBytesFor(relativePath.size() + 1);
        };
        std::size_t needed = request->relativePaths.size() * sizeof(Types::IO::AbsoluteFileInformation);
        for (const std::wstring& relativePath : request->relativePaths)
            needed += leastHeldBy(relativePath);
        std::size_t charged = 0;
        const auto charge = [&](std::size_t cost) {
            charged = cost;
            std::string reason;
            if (!charge_(sessionId, charged, reason))
                throw AnsweredRefusal(reason);
        };
        charge(needed);
        std::vector<Types::IO::AbsoluteFileInformation> items;
        items.reserve(request->relativePaths.size());
        for (const std::wstring& relativePath : request->relativePaths)
        {
            std::wstring absolutePath;
            disk.GetAbsolutePath(absolutePath, mountPoint, relativePath);
            const std::size_t held = Types::IO::AbsoluteFileInformation::HeldBytesFor(absolutePath.size());
            needed += held - std::min(leastHeldBy(relativePath), held);
            // A small removal stays within what every request may hold uncharged.
            if (needed > charged)
                charge(needed <= ChargeSlice ? ChargeSlice : needed + ChargeSlice);
            items.emplace_back(absolutePath);
        }
        CheckReadAccess(account);
        const bool removed = disk.RemoveItems(mountPoint, request->relativePaths);
        if (removed)
        {
            for (const Types::IO::AbsoluteFileInformation& item : items)
                ReportRemove(callbacks_, item, account, SessionOf(context), RemoteEndpointOf(context));
        }
        return Common::Rpc::RemoveFilesOrDirectoriesResponse::ToXml(
            Common::Rpc::RemoveFilesOrDirectoriesResponse(request->messageID, Types::SenderSoftwareVersion, removed));
    }

    std::string FileSystemRequests::HandleRenameFileOrDirectory(const Common::Rpc::RequestContext& context) const
    {
        const auto request = ReadServerRequest<Common::Rpc::RenameFileOrDirectoryRequest>(context);
        CheckReceivedPath(request->fromRelative);
        CheckReceivedPath(request->toRelative);
        const Common::User::UserAccountData& account = AccountOf(context);
        CheckReadAccess(account);
        std::optional<Pal::IO::FileOwner> owner;
        callbacks_.UserManagement().GetFileOwner(owner, account, std::wstring());
        const std::wstring mountPoint = Shares::GetEffectiveMountPoint(account, request->mountPoint);
        std::wstring fromPath;
        std::wstring toPath;
        const bool done = callbacks_.DiskOperations().Rename(owner, mountPoint, request->fromRelative,
                                                             request->toRelative, fromPath, toPath);
        // The answer has no place for the outcome: a rename that did nothing (no such item, the new
        // name taken) must fail, or the client would take it for done.
        if (!done)
            Pal::Throw("Cannot rename ", Pal::ToUtf8(request->fromRelative), " to ", Pal::ToUtf8(request->toRelative),
                       " in ", Pal::ToUtf8(mountPoint));
        std::string response = Common::Rpc::RenameFileOrDirectoryResponse::ToXml(
            Common::Rpc::RenameFileOrDirectoryResponse(request->messageID, Types::SenderSoftwareVersion));
        ReportRename(callbacks_, account, SessionOf(context), RemoteEndpointOf(context), fromPath, toPath);
        return response;
    }

    std::string FileSystemRequests::HandleResolveFileDifference(const Common::Rpc::RequestContext& context) const
    {
        // The list is read and its files looked at outside the serializer's turn: that work grows
        // with the list and needs none of the state that handlers share.
        const auto request = Common::Rpc::RunOutsideTurn([&context]() {
            auto read = ReadServerRequest<Common::Rpc::ResolveFileDifferenceRequest>(context);
            CheckReceivedPaths(read->fileInformations);
            return read;
        });
        const std::wstring mountPoint = Shares::GetEffectiveMountPoint(AccountOf(context), request->mountPoint);
        const std::shared_ptr<const Pal::IO::ConfinedRoot> root = OpenShareRoot(callbacks_.DiskOperations(), mountPoint);
        return Common::Rpc::RunOutsideTurn([&]() {
            std::vector<std::int32_t> differences;
            for (std::size_t index = 0; index < request->fileInformations.size(); ++index)
            {
                if (Differs(*root, request->fileInformations[index]))
                    differences.push_back(static_cast<std::int32_t>(index));
            }
            return Common::Rpc::ResolveFileDifferenceResponse::ToXml(Common::Rpc::ResolveFileDifferenceResponse(
                request->messageID, Types::SenderSoftwareVersion, std::move(differences)));
        });
    }
}
