/*
 * Decides what each user sees of the host's shares. A home-locked account gets the single root "/"
 * and always works in its home mount point, whatever it asks for. Administrators may ask for the
 * physical file system instead of the shares. Everyone else gets what the disk operations callback
 * reports. The listing and capacity methods check the actual-file-system flag first, which needs
 * an administrator and goes to the physical view. Otherwise they map the requested mount point to
 * the effective one before asking the host.
 */
#include "Vantorel/Core/Server/Shares.h"

#include "Vantorel/Core/Common/User/UserAccountData.h"
#include "Vantorel/Core/Server/HostCallbacks.h"
#include "Vantorel/Core/Server/IDiskOperationsCallback.h"
#include "Vantorel/Core/Server/PrivilegeChecks.h"
#include "Vantorel/Core/Types/Exceptions/UserException.h"

#include <utility>

namespace Vantorel::Core::Server
{
    using Common::User::UserAccountData;

    namespace
    {
        // The one root a home-locked account sees. It is also the relative path that, like "",
        // names the host's virtual root in ListFileOrDirectory.
        const wchar_t* const LockedRoot = L"/";
    }

    std::shared_ptr<const Pal::IO::ConfinedRoot> IDiskOperationsCallback::OpenShareRoot(const std::wstring& mountPoint)
    {
        std::wstring rootName;
        std::wstring root;
        ResolveMountPoint(mountPoint, rootName, root);
        // An empty root, or one that does not start with '/', is refused with user error code 4
        // before any ConfinedRoot is made. Every share root handed out here is therefore an
        // absolute path.
        if (root.empty() || root.front() != L'/')
            Types::Exceptions::ThrowUserException(Types::Exceptions::MakeUserErrorCode(4));
        return std::make_shared<const Pal::IO::ConfinedRoot>(root);
    }

    std::shared_ptr<const Pal::IO::ConfinedRoot> OpenShareRoot(IDiskOperationsCallback& diskOperations,
                                                               const std::wstring& mountPoint)
    {
        return diskOperations.OpenShareRoot(mountPoint);
    }

    Shares::Shares(const HostCallbacks& callbacks, PhysicalView physicalView)
        : callbacks_(callbacks), physicalView_(std::move(physicalView))
    {
    }

    std::vector<std::wstring> Shares::GetLoginMountPoints(const UserAccountData& account) const
    {
        // A home-locked account never sees the host's share names, whatever shares exist.
        if (account.IsLockedToHome())
            return {LockedRoot};
        std::vector<std::wstring> names;
        callbacks_.DiskOperations().GetShareNames(names);
        return names;
    }

    std::wstring Shares::GetEffectiveMountPoint(const UserAccountData& account, const std::wstring& requestedMountPoint)
    {
        // The requested mount point is ignored for a locked account, so a request naming another
        // share still lands in the home share.
        if (account.IsLockedToHome())
            return account.GetLockedToHomeMountPoint();
        return requestedMountPoint;
    }

    std::vector<Types::IO::MountPointData> Shares::ListMountPoints(const UserAccountData& account,
                                                                  bool actualFileSystem) const
    {
        // The administrator check comes before any physical listing is made.
        if (actualFileSystem)
        {
            CheckAdministrator(account);
            return physicalView_.ListPhysicalMountPoints();
        }
        // A locked account gets one record whose root name, display name and full path are all
        // "/".
        if (account.IsLockedToHome())
            return {Types::IO::MountPointData(LockedRoot, LockedRoot, LockedRoot)};
        std::vector<Types::IO::MountPointData> mountPoints;
        callbacks_.DiskOperations().GetMountPoints(mountPoints);
        // Where a share lies on the server's disks is the administrator's business: a user names a
        // share by its display name only, so that is all its records carry.
        if (!account.IsAdministrator())
        {
            for (Types::IO::MountPointData& mountPoint : mountPoints)
            {
                mountPoint.rootName = mountPoint.displayName;
                mountPoint.fullPath = mountPoint.displayName;
            }
        }
        return mountPoints;
    }

    std::vector<Types::IO::RelativeFileInformation> Shares::ListFileOrDirectory(
        const UserAccountData& account, const std::wstring& requestedMountPoint, const std::wstring& relativePath,
        bool includeParentDirectoryInResult, Types::IO::FileFolderTypes fileFolderTypes, bool actualFileSystem) const
    {
        // Fetched before the flag is checked, so the host's disk operations accessor runs even for
        // a physical listing.
        IDiskOperationsCallback& diskOperations = callbacks_.DiskOperations();
        if (actualFileSystem)
        {
            CheckAdministrator(account);
            return physicalView_.ListPhysicalDirectory(requestedMountPoint, relativePath,
                                                       includeParentDirectoryInResult, fileFolderTypes);
        }

        const std::wstring mountPoint = GetEffectiveMountPoint(account, requestedMountPoint);
        std::vector<Types::IO::RelativeFileInformation> entries;
        // Only an unlocked account with no mount point and a relative path of "" or "/" gets the
        // virtual root. For example, mount point "" with path "/docs" goes to ListDirectory
        // instead.
        if (!account.IsLockedToHome() && mountPoint.empty() && (relativePath.empty() || relativePath == LockedRoot))
            diskOperations.ListRoot(entries, false, relativePath);
        else
            diskOperations.ListDirectory(entries, mountPoint, relativePath, includeParentDirectoryInResult,
                                         fileFolderTypes);
        return entries;
    }

    Pal::IO::BytesTotalAndFree Shares::GetCapacity(const UserAccountData& account,
                                                   const std::wstring& requestedMountPoint,
                                                   bool actualFileSystem) const
    {
        if (actualFileSystem)
        {
            CheckAdministrator(account);
            return physicalView_.GetPhysicalCapacity(requestedMountPoint);
        }
        // A locked account always gets its home share's figures here, never those of the share it
        // named.
        return callbacks_.DiskOperations().GetCapacity(GetEffectiveMountPoint(account, requestedMountPoint));
    }
}
