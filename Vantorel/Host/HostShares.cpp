/*
 * Answers disk requests for the configured shares. Each request names a share: ShareOf finds it in
 * the current settings by a case-insensitive name, and RootOf asks roots_ for that share's
 * confined root folder. RootOf turns a missing share or folder into user error 5 and a refused
 * share into an answered refusal; the file work then goes to ShareFiles with that root. roots_ is
 * filled from the settings at construction and again after SetMountPointInformation stores new
 * shares, so the configuration must be updated before the roots.
 */
#include "Vantorel/Host/HostShares.h"

#include "Pal/Logging/Logging.h"
#include "Pal/Text/Text.h"
#include "Pal/Text/Utf8.h"
#include "Vantorel/Core/Common/Rpc/RequestSerializer.h"
#include "Vantorel/Core/Server/AnsweredRefusal.h"
#include "Vantorel/Core/Types/Exceptions/UserException.h"
#include "Vantorel/Host/HostConfiguration.h"
#include "Vantorel/Host/ShareFiles.h"

#include <unistd.h>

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
            // The scan is linear, and the first match is returned.
            for (const MountPointInformation& share : shares)
            {
                if (Pal::EqualsNoCase(share.displayName, name))
                    return &share;
            }
            // nullptr means no share has that name.
            return nullptr;
        }
    }

    // roots_ is given the effective user id. It is then filled from the shares configured at
    // start.
    HostShares::HostShares(HostConfiguration& configuration) : configuration_(configuration), roots_(::geteuid())
    {
        roots_.Set(configuration_.GetSettings().shares);
    }

    MountPointInformation HostShares::ShareOf(const std::wstring& mountPoint) const
    {
        // settings is a local value, so the share found points into it and is copied out before it
        // goes.
        const ServerSettings settings = configuration_.GetSettings();
        const MountPointInformation* const share = FindShare(settings.shares, mountPoint);
        if (share == nullptr)
        {
            // The name is logged on the server before the client gets only the error code.
            PAL_LOG(Pal::Logging::Info, "No share named '" << Pal::ToUtf8(mountPoint) << "'");
            Core::Types::Exceptions::ThrowUserException(MountPointNotAvailable);
        }
        return *share;
    }

    std::shared_ptr<const Pal::IO::ConfinedRoot> HostShares::RootOf(const std::wstring& mountPoint)
    {
        bool refused = false;
        // roots_ reports a refusal through the out flag. It is checked before the null test, so a
        // refused share gets the explanation rather than the bare error.
        std::shared_ptr<const Pal::IO::ConfinedRoot> root = roots_.RootOf(ShareOf(mountPoint), refused);
        // The client is told what to do about it; the log says why.
        if (refused)
            throw Core::Server::AnsweredRefusal("The requested mount point is not available on the remote server: "
                                                "an administrator must set the share again (the server's log "
                                                "says why).");
        // A share with no root folder gets the same user error as an unknown name.
        if (!root)
            Core::Types::Exceptions::ThrowUserException(MountPointNotAvailable);
        return root;
    }

    std::shared_ptr<const Pal::IO::ConfinedRoot> HostShares::OpenShareRoot(const std::wstring& mountPoint)
    {
        // The interface's name for RootOf, with the same errors.
        return RootOf(mountPoint);
    }

    void HostShares::GetShareNames(std::vector<std::wstring>& names)
    {
        names.clear();
        // Names come in the order of the settings.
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
        // The whole configured list is copied to the caller.
        shares = configuration_.GetSettings().shares;
    }

    std::int32_t HostShares::SetMountPointInformation(const std::vector<MountPointInformation>& shares)
    {
        // The configuration stores the shares and gives their version. The roots are then rebuilt
        // from what the configuration now holds, not from the argument.
        const std::int32_t version = configuration_.SetShares(shares);
        roots_.Set(configuration_.GetSettings().shares);
        return version;
    }

    void HostShares::GetDiskStatus(std::vector<Core::Types::IO::DiskStatus>& statuses, std::int32_t& mountPointsVersion)
    {
        statuses.clear();
        // Every share gets a status, even a refused or missing one, which reports 0 total and 0
        // free. No exception is thrown here.
        for (const MountPointInformation& share : configuration_.GetSettings().shares)
        {
            bool refused = false;
            const std::shared_ptr<const Pal::IO::ConfinedRoot> root = roots_.RootOf(share, refused);
            const std::optional<Pal::IO::BytesTotalAndFree> space =
                root ? ShareFiles::SpaceOf(*root) : std::nullopt;
            statuses.emplace_back(share.displayName, space ? space->GetBytesTotal() : 0, space ? space->GetBytesFree() : 0);
        }
        // The version is read after the loop.
        mountPointsVersion = configuration_.GetSharesVersion();
    }

    void HostShares::GetAbsolutePath(std::wstring& absolutePath, const std::wstring& mountPoint,
                                     const std::wstring& relativePath)
    {
        // RootOf throws first when the share is unavailable.
        absolutePath = ShareFiles::Resolve(*RootOf(mountPoint), relativePath);
    }

    bool HostShares::RemoveItems(const std::wstring& mountPoint, const std::vector<std::wstring>& relativePaths)
    {
        // The root is taken, and any error thrown, before leaving the turn.
        const std::shared_ptr<const Pal::IO::ConfinedRoot> root = RootOf(mountPoint);
        // Removing trees touches only the disk: the server's other requests go on meanwhile.
        return Core::Common::Rpc::RunOutsideTurn([&]() {
            bool removed = true;
            for (const std::wstring& relativePath : relativePaths)
                removed = ShareFiles::Remove(*root, relativePath) && removed;
            return removed;
        });
    }

    void HostShares::ListDirectory(std::vector<Core::Types::IO::RelativeFileInformation>& entries,
                                   const std::wstring& mountPoint, const std::wstring& relativePath,
                                   bool includeParentDirectoryInResult, Core::Types::IO::FileFolderTypes fileFolderTypes)
    {
        const std::shared_ptr<const Pal::IO::ConfinedRoot> root = RootOf(mountPoint);
        // A folder's walk touches only the disk: the server's other requests go on meanwhile.
        entries = Core::Common::Rpc::RunOutsideTurn([&]() {
            // Any error from List is thrown here after the walk.
            return ShareFiles::List(*root, relativePath, includeParentDirectoryInResult, fileFolderTypes);
        });
    }

    void HostShares::ListRoot(std::vector<Core::Types::IO::RelativeFileInformation>& entries, bool,
                              const std::wstring&)
    {
        // lockedToHome and relativePath are ignored. Each share is listed by display name with
        // true.
        entries.clear();
        for (const MountPointInformation& share : configuration_.GetSettings().shares)
            entries.emplace_back(share.displayName, true);
    }

    bool HostShares::CreateDirectory(const std::optional<Pal::IO::FileOwner>&, const std::wstring& mountPoint,
                                     const std::wstring& relativePath)
    {
        // The owner is ignored.
        return ShareFiles::CreateFolder(*RootOf(mountPoint), relativePath);
    }

    Pal::IO::BytesTotalAndFree HostShares::GetCapacity(const std::wstring& mountPoint)
    {
        // Throws through RootOf when the share is unavailable.
        return ShareFiles::Capacity(*RootOf(mountPoint));
    }

    bool HostShares::Rename(const std::optional<Pal::IO::FileOwner>&, const std::wstring& mountPoint,
                            const std::wstring& fromRelativePath, const std::wstring& toRelativePath,
                            std::wstring& absoluteFromPath, std::wstring& absoluteToPath)
    {
        const std::shared_ptr<const Pal::IO::ConfinedRoot> root = RootOf(mountPoint);
        // Both absolute paths are resolved before the rename, so they name the items as they were.
        // They are set even when Rename returns false.
        absoluteFromPath = ShareFiles::Resolve(*root, fromRelativePath);
        absoluteToPath = ShareFiles::Resolve(*root, toRelativePath);
        return ShareFiles::Rename(*root, fromRelativePath, toRelativePath);
    }

    void HostShares::ResolveMountPoint(const std::wstring& mountPoint, std::wstring& rootName,
                                       std::wstring& physicalRootPath)
    {
        // ShareOf gives the display name. RootOf looks the share up again and gives the folder
        // actually kept.
        const MountPointInformation share = ShareOf(mountPoint);
        physicalRootPath = RootOf(mountPoint)->GetPath();
        rootName = share.displayName;
    }

    void HostShares::GetAbsoluteItemPaths(std::vector<std::wstring>& absolutePaths, const std::wstring& mountPoint,
                                          const std::vector<std::wstring>& relativePaths)
    {
        // A bad share fails the whole request here, before any item is joined.
        const std::shared_ptr<const Pal::IO::ConfinedRoot> root = RootOf(mountPoint);
        absolutePaths.clear();
        // The server enumerates a download's items beneath the share and skips, with a warning, those
        // that lead outside; one such item must not fail the whole download.
        for (const std::wstring& relativePath : relativePaths)
            absolutePaths.push_back(ShareFiles::Join(root->GetPath(), relativePath));
    }
}
