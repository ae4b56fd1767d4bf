#pragma once

#include "Pal/IO/BytesTotalAndFree.h"
#include "Pal/IO/ConfinedRoot.h"
#include "Vantorel/Core/Server/PhysicalView.h"
#include "Vantorel/Core/Types/IO/FileFolderTypes.h"
#include "Vantorel/Core/Types/IO/MountPointData.h"
#include "Vantorel/Core/Types/IO/RelativeFileInformation.h"

#include <memory>
#include <string>
#include <vector>

namespace Vantorel::Core::Common::User
{
    class UserAccountData;
}

namespace Vantorel::Core::Server
{
    class HostCallbacks;
    class IDiskOperationsCallback;

    // The root folder of a share as the host hands it out (IDiskOperationsCallback::OpenShareRoot),
    // so that every path of a transfer or comparison is resolved beneath it.
    std::shared_ptr<const Pal::IO::ConfinedRoot> OpenShareRoot(IDiskOperationsCallback& diskOperations,
                                                               const std::wstring& mountPoint);

    // The shares as each user sees them. A user locked to a home share sees one root "/" and works
    // in the home share whatever a request names; administrators can also browse the server's
    // physical file system, whose places stand in for shares when a request asks for the actual file
    // system. Which shares exist and where they lie is the host's (the disk operations callback).
    class Shares
    {
    public:
        // The callbacks outlive this object.
        explicit Shares(const HostCallbacks& callbacks, PhysicalView physicalView = PhysicalView());

        // The mount point list of a session: "/" alone for a user locked to a home share, otherwise
        // the host's share names.
        std::vector<std::wstring> GetLoginMountPoints(const Common::User::UserAccountData& account) const;

        // The mount point a request works on: the account's home share when it is locked to one,
        // otherwise the requested one.
        static std::wstring GetEffectiveMountPoint(const Common::User::UserAccountData& account,
                                                   const std::wstring& requestedMountPoint);

        // "getMountPoints": the physical places (administrators only), the single mount point "/"
        // for a locked user, or the host's shares.
        std::vector<Types::IO::MountPointData> ListMountPoints(const Common::User::UserAccountData& account,
                                                              bool actualFileSystem) const;

        // "listFileOrDirectory" of the requested mount point (made effective here): a folder of the
        // physical view (administrators only), the host's virtual root of the shares (no mount point,
        // relative path "" or "/", a user not locked to a home share), or a folder of a share. The
        // disk operations guard runs first in every case.
        std::vector<Types::IO::RelativeFileInformation> ListFileOrDirectory(
            const Common::User::UserAccountData& account, const std::wstring& requestedMountPoint,
            const std::wstring& relativePath, bool includeParentDirectoryInResult,
            Types::IO::FileFolderTypes fileFolderTypes, bool actualFileSystem) const;

        // "getCapacity" of the requested mount point (made effective here): of a physical place
        // (administrators only) or of a share.
        Pal::IO::BytesTotalAndFree GetCapacity(const Common::User::UserAccountData& account,
                                               const std::wstring& requestedMountPoint, bool actualFileSystem) const;

        const PhysicalView& GetPhysicalView() const { return physicalView_; }

    private:
        const HostCallbacks& callbacks_;
        PhysicalView physicalView_;
    };
}
