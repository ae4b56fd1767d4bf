// The file-system operations of the remote client: one request each, after the argument checks.

#include "Vantorel/Core/Client/RemoteClient.h"

#include "Pal/IO/FileSystem.h"
#include "Pal/IO/Path.h"
#include "Pal/RuntimeException.h"
#include "Vantorel/Core/Client/RemoteClientImpl.h"
#include "Vantorel/Core/Client/RemoteRequests.h"
#include "Vantorel/Core/Common/Rpc/FileSystemMessages.h"
#include "Vantorel/Core/Types/Exceptions/UserException.h"
#include "Vantorel/Core/Types/IO/FileFolderTypes.h"

#include <utility>

namespace Vantorel::Core::Client
{
    namespace Rpc = Common::Rpc;

    namespace
    {
        constexpr Types::Exceptions::UserErrorCode NothingToTransfer = Types::Exceptions::MakeUserErrorCode(1);
        constexpr Types::Exceptions::UserErrorCode NoDirectoryToCreate = Types::Exceptions::MakeUserErrorCode(8);
        constexpr Types::Exceptions::UserErrorCode NothingToRemove = Types::Exceptions::MakeUserErrorCode(9);

        // An empty name, a forward slash and a backslash all count as the root.
        bool IsRootName(const std::wstring& mountPoint)
        {
            return mountPoint.empty() || mountPoint == L"/" || mountPoint == L"\\";
        }

        // Shared by the two mount point queries; actual selects which list is asked for. Only the
        // closed check runs here, so any administrator check stays with the caller and runs before
        // it.
        std::vector<Types::IO::MountPointData> RequestMountPoints(ControlChannel& channel, bool actual)
        {
            channel.ThrowIfClosed();
            return Detail::Exchange<Rpc::GetMountPointsResponse>(
                       channel, Detail::MakeRequestText<Rpc::GetMountPointsRequest>(actual))
                ->mountPoints;
        }

        // An empty relative path is sent without validation; any other path must pass
        // ValidateRelativePath first. The third request argument is always false from here.
        std::vector<Types::IO::RelativeFileInformation> RequestListing(ControlChannel& channel,
                                                                       const std::wstring& mountPoint,
                                                                       const std::wstring& relativePath,
                                                                       std::int32_t fileFolderTypes, bool actual)
        {
            channel.ThrowIfClosed();
            if (!relativePath.empty())
                Pal::IO::ValidateRelativePath(relativePath);
            return Detail::Exchange<Rpc::ListFileOrDirectoryResponse>(
                       channel, Detail::MakeRequestText<Rpc::ListFileOrDirectoryRequest>(
                                    mountPoint, relativePath, false,
                                    static_cast<Types::IO::FileFolderTypes>(fileFolderTypes), actual))
                ->fileInformations;
        }
    }

    std::vector<Types::IO::MountPointData> RemoteClient::GetMountPoints()
    {
        // Any session may ask; only the closed check applies.
        return RequestMountPoints(*impl_->controlChannel, false);
    }

    std::vector<Types::IO::MountPointData> RemoteClient::GetActualMountPoints()
    {
        // The administrator requirement is checked before the channel's closed check inside
        // RequestMountPoints.
        RequireAdministrator();
        return RequestMountPoints(*impl_->controlChannel, true);
    }

    std::vector<Types::IO::RelativeFileInformation> RemoteClient::ListFileOrDirectory(const std::wstring& mountPoint,
                                                                                     const std::wstring& relativePath,
                                                                                     std::int32_t fileFolderTypes)
    {
        const Impl& impl = *impl_;
        // One snapshot serves both the name check and the share list, so both see the same session
        // even if a disconnect replaces it meanwhile.
        const Impl::Session session = impl.Snapshot();
        session.CheckMountPointName(mountPoint, true);
        // For a root name on a session whose list is not exactly "/", the answer is built locally
        // with no request. Example: with shares Data and Media, "/" yields two folder entries,
        // Data and Media. With the list {"/"}, the request goes to the server instead.
        if (IsRootName(mountPoint) && !session.HasOnlyRootMountPoint())
        {
            // The shares themselves are the root's folders.
            std::vector<Types::IO::RelativeFileInformation> shares;
            // relativePath and fileFolderTypes are not used on this branch, and the closed check
            // does not run, so a closed client still gets the share list.
            for (const std::wstring& name : session.sessionState.mountPoints)
                shares.emplace_back(name, true);
            return shares;
        }
        return RequestListing(*impl.controlChannel, mountPoint, relativePath, fileFolderTypes, false);
    }

    std::vector<Types::IO::RelativeFileInformation> RemoteClient::ListActualFileOrDirectory(const std::wstring& mountPoint,
                                                                                           const std::wstring& relativePath,
                                                                                           std::int32_t fileFolderTypes)
    {
        // No session mount point check runs here, so a name outside the session's list is sent to
        // the server.
        RequireAdministrator();
        return RequestListing(*impl_->controlChannel, mountPoint, relativePath, fileFolderTypes, true);
    }

    bool RemoteClient::CreateDirectory(const std::wstring& mountPoint, const std::wstring& relativePath)
    {
        Impl& impl = *impl_;
        // The share is checked against the session before the channel, so an unknown share is
        // refused even on a closed client; the root is not accepted here.
        impl.Snapshot().CheckMountPointName(mountPoint, false);
        impl.controlChannel->ThrowIfClosed();
        // An empty path is refused as a user error instead of being sent.
        if (relativePath.empty())
            Types::Exceptions::ThrowUserException(NoDirectoryToCreate);
        Pal::IO::ValidateRelativePath(relativePath);
        return Detail::Exchange<Rpc::CreateDirectoryResponse>(
                   *impl.controlChannel, Detail::MakeRequestText<Rpc::CreateDirectoryRequest>(mountPoint, relativePath))
            ->directoryCreated;
    }

    bool RemoteClient::RemoveFilesOrDirectories(const std::wstring& mountPoint,
                                                const std::vector<std::wstring>& relativePaths)
    {
        Impl& impl = *impl_;
        impl.Snapshot().CheckMountPointName(mountPoint, false);
        impl.controlChannel->ThrowIfClosed();
        // An empty list and any empty entry give the same user error. The paths are validated in
        // order, and the first bad one throws before any request is sent.
        if (relativePaths.empty())
            Types::Exceptions::ThrowUserException(NothingToRemove);
        for (const std::wstring& path : relativePaths)
        {
            if (path.empty())
                Types::Exceptions::ThrowUserException(NothingToRemove);
            Pal::IO::ValidateRelativePath(path);
        }
        return Detail::Exchange<Rpc::RemoveFilesOrDirectoriesResponse>(
                   *impl.controlChannel,
                   Detail::MakeRequestText<Rpc::RemoveFilesOrDirectoriesRequest>(mountPoint, relativePaths))
            ->filesOrDirectoriesRemoved;
    }

    void RemoteClient::RenameFileOrDirectory(const std::wstring& mountPoint, const std::wstring& fromRelativePath,
                                             const std::wstring& toRelativePath)
    {
        Impl& impl = *impl_;
        // Only the share and the channel are checked; both relative paths go to the server as
        // given.
        impl.Snapshot().CheckMountPointName(mountPoint, false);
        impl.controlChannel->ThrowIfClosed();
        Detail::Exchange<Rpc::RenameFileOrDirectoryResponse>(
            *impl.controlChannel,
            Detail::MakeRequestText<Rpc::RenameFileOrDirectoryRequest>(mountPoint, fromRelativePath, toRelativePath));
    }

    Pal::IO::BytesTotalAndFree RemoteClient::GetCapacity(const std::wstring& mountPoint, bool actual)
    {
        // No share check and no administrator check run here. actual is forwarded, so
        // GetActualCapacity reuses this body after its own administrator check.
        ControlChannel& channel = *impl_->controlChannel;
        channel.ThrowIfClosed();
        return Detail::Exchange<Rpc::GetCapacityResponse>(
                   channel, Detail::MakeRequestText<Rpc::GetCapacityRequest>(mountPoint, actual))
            ->GetBytesTotalAndFree();
    }

    Pal::IO::BytesTotalAndFree RemoteClient::GetActualCapacity(const std::wstring& mountPoint)
    {
        RequireAdministrator();
        return GetCapacity(mountPoint, true);
    }

    std::vector<Types::IO::AbsoluteFileInformation> RemoteClient::ResolveFileDifference(
        const std::wstring& localFolder, const std::vector<std::wstring>& itemNames,
        const std::wstring& serverMountPoint, const std::wstring& serverFolder)
    {
        // The local folder and the server share are checked before the channel; serverFolder is
        // not checked and may be empty.
        if (!Pal::IO::IsDirectory(localFolder))
            Pal::Throw("Client parent directory must exist");
        if (serverMountPoint.empty())
            Pal::Throw("Server point should not be empty.");
        ControlChannel& channel = *impl_->controlChannel;
        channel.ThrowIfClosed();

        std::vector<Types::IO::AbsoluteFileInformation> localItems;
        std::vector<Types::IO::RelativeFileInformation> serverItems;
        localItems.reserve(itemNames.size());
        serverItems.reserve(itemNames.size());
        // Each local item is read once. Its size, permissions, modification time and kind describe
        // the server-side item at serverFolder joined with the same name.
        for (const std::wstring& name : itemNames)
        {
            const Types::IO::AbsoluteFileInformation local(Pal::IO::Combine(localFolder, name));
            serverItems.emplace_back(Pal::IO::JoinPaths(serverFolder, name), local.GetSize(), local.GetPermissions(),
                                     local.GetLastModifiedTime(), local.IsDirectory());
            // localItems and serverItems are filled in the same order, so a position in the
            // server's answer selects the matching local item.
            localItems.push_back(local);
        }
        // This test comes after the loop, so an empty itemNames is refused only after the folder,
        // share and channel checks.
        if (localItems.empty())
            Types::Exceptions::ThrowUserException(NothingToTransfer);

        const auto answer = Detail::Exchange<Rpc::ResolveFileDifferenceResponse>(
            channel, Detail::MakeRequestText<Rpc::ResolveFileDifferenceRequest>(serverMountPoint, std::move(serverItems)));
        // An index the request never held is refused rather than read beyond the list.
        return answer->SelectDifferingFiles(localItems);
    }
}
