#pragma once

#include "Pal/IO/BytesTotalAndFree.h"
#include "Pal/IO/ConfinedRoot.h"
#include "Pal/IO/FileOwner.h"
#include "Vantorel/Core/Types/IO/DiskStatus.h"
#include "Vantorel/Core/Types/IO/FileFolderTypes.h"
#include "Vantorel/Core/Types/IO/MountPointData.h"
#include "Vantorel/Core/Types/IO/MountPointInformation.h"
#include "Vantorel/Core/Types/IO/RelativeFileInformation.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Vantorel::Core::Server
{
    // The host's shares and everything done on their files. A mount point is the name of a share as
    // clients see it; relative paths inside a share use "/". Called in the serializer's turn, which a
    // walk of a folder gives back while it reads only the disk. A refusal the client should read is
    // thrown as AnsweredRefusal.
    class IDiskOperationsCallback
    {
    public:
        virtual ~IDiskOperationsCallback() = default;

        // The share names that a user who is not locked to a home share sees.
        virtual void GetShareNames(std::vector<std::wstring>& names) = 0;
        // The shares with display name, root name and full path ("getMountPoints").
        virtual void GetMountPoints(std::vector<Types::IO::MountPointData>& mountPoints) = 0;
        // The configured shares, as administrators read and replace them; the setter returns the
        // host's data version.
        virtual void GetMountPointInformation(std::vector<Types::IO::MountPointInformation>& shares) = 0;
        virtual std::int32_t SetMountPointInformation(const std::vector<Types::IO::MountPointInformation>& shares) = 0;
        // The space of every share and the version of the share list.
        virtual void GetDiskStatus(std::vector<Types::IO::DiskStatus>& statuses, std::int32_t& mountPointsVersion) = 0;
        // The physical path of an item of a share.
        virtual void GetAbsolutePath(std::wstring& absolutePath, const std::wstring& mountPoint,
                                     const std::wstring& relativePath) = 0;
        virtual bool RemoveItems(const std::wstring& mountPoint, const std::vector<std::wstring>& relativePaths) = 0;
        // The entries of a folder of a share.
        virtual void ListDirectory(std::vector<Types::IO::RelativeFileInformation>& entries,
                                   const std::wstring& mountPoint,
                                   const std::wstring& relativePath,
                                   bool includeParentDirectoryInResult,
                                   Types::IO::FileFolderTypes fileFolderTypes) = 0;
        // The virtual root that shows the shares as folders; the server always passes lockedToHome false.
        virtual void ListRoot(std::vector<Types::IO::RelativeFileInformation>& entries, bool lockedToHome,
                              const std::wstring& relativePath) = 0;
        virtual bool CreateDirectory(const std::optional<Pal::IO::FileOwner>& owner, const std::wstring& mountPoint,
                                     const std::wstring& relativePath) = 0;
        // The size and free space of the volume that holds the share.
        virtual Pal::IO::BytesTotalAndFree GetCapacity(const std::wstring& mountPoint) = 0;
        // Renames inside a share and tells the physical paths of both names.
        virtual bool Rename(const std::optional<Pal::IO::FileOwner>& owner,
                            const std::wstring& mountPoint,
                            const std::wstring& fromRelativePath,
                            const std::wstring& toRelativePath,
                            std::wstring& absoluteFromPath,
                            std::wstring& absoluteToPath) = 0;
        // The share's root name and its physical root folder.
        virtual void ResolveMountPoint(const std::wstring& mountPoint, std::wstring& rootName,
                                       std::wstring& physicalRootPath) = 0;
        // One physical path per requested item of a download.
        virtual void GetAbsoluteItemPaths(std::vector<std::wstring>& absolutePaths, const std::wstring& mountPoint,
                                          const std::vector<std::wstring>& relativePaths) = 0;
        // The share's root folder, beneath which every path of a request is opened. A host that keeps
        // its shares' folders open hands out the one it keeps; by default the physical root path of
        // ResolveMountPoint is opened now. A root that is empty or not absolute would make paths
        // relative to the working folder: it fails with "Cannot locate mount point for transfer.".
        virtual std::shared_ptr<const Pal::IO::ConfinedRoot> OpenShareRoot(const std::wstring& mountPoint);
    };
}
