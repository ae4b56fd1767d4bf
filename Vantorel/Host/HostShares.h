#pragma once

#include "Vantorel/Core/Server/IDiskOperationsCallback.h"
#include "Vantorel/Host/ShareRoots.h"

#include <memory>
#include <string>

namespace Vantorel::Host
{
    class HostConfiguration;

    // The shares of "vantorel.config" and the disk work inside them. Each share's root folder is
    // resolved when the share is set (at start for the file's) and every request works beneath that
    // folder (ShareRoots). A name that is no share, or a share whose folder is missing, fails the
    // request with the user error "The requested mount point is not available on the remote server.";
    // a share that was refused (moved, replaced or linked away since, or reached through a link others
    // could change) is answered that text and that an administrator must set it again. The share
    // stays listed and the server keeps running.
    class HostShares : public Core::Server::IDiskOperationsCallback
    {
    public:
        // The configuration outlives this object.
        explicit HostShares(HostConfiguration& configuration);

        void GetShareNames(std::vector<std::wstring>& names) override;
        void GetMountPoints(std::vector<Core::Types::IO::MountPointData>& mountPoints) override;
        void GetMountPointInformation(std::vector<Core::Types::IO::MountPointInformation>& shares) override;
        std::int32_t SetMountPointInformation(const std::vector<Core::Types::IO::MountPointInformation>& shares) override;
        void GetDiskStatus(std::vector<Core::Types::IO::DiskStatus>& statuses, std::int32_t& mountPointsVersion) override;
        void GetAbsolutePath(std::wstring& absolutePath, const std::wstring& mountPoint,
                             const std::wstring& relativePath) override;
        bool RemoveItems(const std::wstring& mountPoint, const std::vector<std::wstring>& relativePaths) override;
        void ListDirectory(std::vector<Core::Types::IO::RelativeFileInformation>& entries,
                           const std::wstring& mountPoint,
                           const std::wstring& relativePath,
                           bool includeParentDirectoryInResult,
                           Core::Types::IO::FileFolderTypes fileFolderTypes) override;
        void ListRoot(std::vector<Core::Types::IO::RelativeFileInformation>& entries, bool lockedToHome,
                      const std::wstring& relativePath) override;
        bool CreateDirectory(const std::optional<Pal::IO::FileOwner>& owner, const std::wstring& mountPoint,
                             const std::wstring& relativePath) override;
        Pal::IO::BytesTotalAndFree GetCapacity(const std::wstring& mountPoint) override;
        bool Rename(const std::optional<Pal::IO::FileOwner>& owner,
                    const std::wstring& mountPoint,
                    const std::wstring& fromRelativePath,
                    const std::wstring& toRelativePath,
                    std::wstring& absoluteFromPath,
                    std::wstring& absoluteToPath) override;
        void ResolveMountPoint(const std::wstring& mountPoint, std::wstring& rootName,
                               std::wstring& physicalRootPath) override;
        void GetAbsoluteItemPaths(std::vector<std::wstring>& absolutePaths, const std::wstring& mountPoint,
                                  const std::vector<std::wstring>& relativePaths) override;
        std::shared_ptr<const Pal::IO::ConfinedRoot> OpenShareRoot(const std::wstring& mountPoint) override;

    private:
        // The share of that name; throws the user error when there is none.
        Core::Types::IO::MountPointInformation ShareOf(const std::wstring& mountPoint) const;
        // Its root folder as kept; throws the user error when there is no such share or its folder is
        // missing, the answered refusal when the share is refused.
        std::shared_ptr<const Pal::IO::ConfinedRoot> RootOf(const std::wstring& mountPoint);

        HostConfiguration& configuration_;
        ShareRoots roots_;
    };
}
