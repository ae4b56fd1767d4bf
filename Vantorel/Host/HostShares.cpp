#include "Vantorel/Host/HostShares.h"

#include "Pal/IO/FileSystem.h"
#include "Pal/Logging/Logging.h"
#include "Pal/Text/Text.h"
#include "Pal/Text/Utf8.h"
#include "Vantorel/Core/Common/Rpc/RequestSerializer.h"
#include "Vantorel/Core/Types/Exceptions/UserException.h"
#include "Vantorel/Host/HostConfiguration.h"
#include "Vantorel/Host/ShareFiles.h"

namespace Vantorel::Host
{
    namespace
    {
        using Core::Types::IO::MountPointInformation;

        // "The requested mount point is not available on the remote server."
        constexpr std::int32_t MountPointNotAvailable = 5;

        // Share names are matched without regard to case: the configuration never holds two that differ only so.
        const MountPointInformation* FindShare(const std::vector<MountPointInformation>& shares,
                                               const std::wstring& name)
        {
            for (const MountPointInformation& share : shares)
            {
                if (Pal::EqualsNoCase(share.displayName, name))
                    return &share;
            }
            return nullptr;
        }
    }

    HostShares::HostShares(HostConfiguration& configuration) : configuration_(configuration) {}

    std::wstring HostShares::RootOf(const std::wstring& mountPoint) const
    {
        return ShareOf(mountPoint).physicalRootPath;
    }

    MountPointInformation HostShares::ShareOf(const std::wstring& mountPoint) const
    {
        const ServerSettings settings = configuration_.GetSettings();
        const MountPointInformation* const share = FindShare(settings.shares, mountPoint);
        if (share == nullptr)
        {
            PAL_LOG(Pal::Logging::Info, "No share named '" << Pal::ToUtf8(mountPoint) << "'");
            Core::Types::Exceptions::ThrowUserException(MountPointNotAvailable);
        }
        if (!Pal::IO::IsDirectory(share->physicalRootPath))
        {
            PAL_LOG(Pal::Logging::Warning, "The folder of share '" << Pal::ToUtf8(share->displayName) << "' is missing: "
                                                                   << Pal::ToUtf8(share->physicalRootPath));
            Core::Types::Exceptions::ThrowUserException(MountPointNotAvailable);
        }
        return *share;
    }

    std::wstring HostShares::ResolveIn(const std::wstring& mountPoint, const std::wstring& relativePath) const
    {
        return ShareFiles::Resolve(RootOf(mountPoint), relativePath);
    }

    void HostShares::GetShareNames(std::vector<std::wstring>& names)
    {
        names.clear();
        for (const MountPointInformation& share : configuration_.GetSettings().shares)
            names.push_back(share.displayName);
    }

    void HostShares::GetMountPoints(std::vector<Core::Types::IO::MountPointData>& mountPoints)
    {
        mountPoints.clear();
        for (const MountPointInformation& share : configuration_.GetSettings().shares)
            mountPoints.emplace_back(share.displayName, share.displayName, share.physicalRootPath);
    }

    void HostShares::GetMountPointInformation(std::vector<MountPointInformation>& shares)
    {
        shares = configuration_.GetSettings().shares;
    }

    std::int32_t HostShares::SetMountPointInformation(const std::vector<MountPointInformation>& shares)
    {
        return configuration_.SetShares(shares);
    }

    void HostShares::GetDiskStatus(std::vector<Core::Types::IO::DiskStatus>& statuses, std::int32_t& mountPointsVersion)
    {
        statuses.clear();
        for (const MountPointInformation& share : configuration_.GetSettings().shares)
        {
            const std::optional<Pal::IO::BytesTotalAndFree> space =
                Pal::IO::IsDirectory(share.physicalRootPath) ? Pal::IO::GetDiskSpace(share.physicalRootPath)
                                                             : std::nullopt;
            statuses.emplace_back(share.displayName, space ? space->GetBytesTotal() : 0, space ? space->GetBytesFree() : 0);
        }
        mountPointsVersion = configuration_.GetSharesVersion();
    }

    void HostShares::GetAbsolutePath(std::wstring& absolutePath, const std::wstring& mountPoint,
                                     const std::wstring& relativePath)
    {
        absolutePath = ResolveIn(mountPoint, relativePath);
    }

    bool HostShares::RemoveItems(const std::wstring& mountPoint, const std::vector<std::wstring>& relativePaths)
    {
        const std::wstring root = RootOf(mountPoint);
        // Removing trees touches only the disk: the server's other requests go on meanwhile.
        return Core::Common::Rpc::RunOutsideTurn([&]() {
            bool removed = true;
            for (const std::wstring& relativePath : relativePaths)
                removed = ShareFiles::Remove(root, relativePath) && removed;
            return removed;
        });
    }

    void HostShares::ListDirectory(std::vector<Core::Types::IO::RelativeFileInformation>& entries,
                                   const std::wstring& mountPoint, const std::wstring& relativePath,
                                   bool includeParentDirectoryInResult, Core::Types::IO::FileFolderTypes fileFolderTypes)
    {
        const std::wstring root = RootOf(mountPoint);
        // A folder's walk touches only the disk: the server's other requests go on meanwhile.
        entries = Core::Common::Rpc::RunOutsideTurn([&]() {
            return ShareFiles::List(root, relativePath, includeParentDirectoryInResult, fileFolderTypes);
        });
    }

    void HostShares::ListRoot(std::vector<Core::Types::IO::RelativeFileInformation>& entries, bool,
                              const std::wstring&)
    {
        entries.clear();
        for (const MountPointInformation& share : configuration_.GetSettings().shares)
            entries.emplace_back(share.displayName, true);
    }

    bool HostShares::CreateDirectory(const std::optional<Pal::IO::FileOwner>&, const std::wstring& mountPoint,
                                     const std::wstring& relativePath)
    {
        return ShareFiles::CreateFolder(RootOf(mountPoint), relativePath);
    }

    Pal::IO::BytesTotalAndFree HostShares::GetCapacity(const std::wstring& mountPoint)
    {
        return ShareFiles::Capacity(RootOf(mountPoint));
    }

    bool HostShares::Rename(const std::optional<Pal::IO::FileOwner>&, const std::wstring& mountPoint,
                            const std::wstring& fromRelativePath, const std::wstring& toRelativePath,
                            std::wstring& absoluteFromPath, std::wstring& absoluteToPath)
    {
        const std::wstring root = RootOf(mountPoint);
        absoluteFromPath = ShareFiles::Resolve(root, fromRelativePath);
        absoluteToPath = ShareFiles::Resolve(root, toRelativePath);
        return ShareFiles::Rename(root, fromRelativePath, toRelativePath);
    }

    void HostShares::ResolveMountPoint(const std::wstring& mountPoint, std::wstring& rootName,
                                       std::wstring& physicalRootPath)
    {
        const MountPointInformation share = ShareOf(mountPoint);
        physicalRootPath = share.physicalRootPath;
        rootName = share.displayName;
    }

    void HostShares::GetAbsoluteItemPaths(std::vector<std::wstring>& absolutePaths, const std::wstring& mountPoint,
                                          const std::vector<std::wstring>& relativePaths)
    {
        const std::wstring root = RootOf(mountPoint);
        absolutePaths.clear();
        // The server enumerates a download's items beneath the share and skips, with a warning, those
        // that lead outside; one such item must not fail the whole download.
        for (const std::wstring& relativePath : relativePaths)
            absolutePaths.push_back(ShareFiles::Join(root, relativePath));
    }
}
