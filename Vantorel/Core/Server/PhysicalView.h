#pragma once

#include "Pal/IO/BytesTotalAndFree.h"
#include "Pal/IO/SpecialFolders.h"
#include "Vantorel/Core/Types/IO/FileFolderTypes.h"
#include "Vantorel/Core/Types/IO/MountPointData.h"
#include "Vantorel/Core/Types/IO/RelativeFileInformation.h"

#include <functional>
#include <string>
#include <vector>

namespace Vantorel::Core::Server
{
    // The server machine's own file system as an administrator browses it: the top-level places
    // (the root, user-visible mounts) stand in for shares, named by their display names.
    class PhysicalView
    {
    public:
        using PlacesSource = std::function<std::vector<Pal::IO::ShellPlace>()>;

        // The places of the server's view of the computer (the filtered shell places).
        PhysicalView();
        // Places from elsewhere; they are asked again for every operation.
        explicit PhysicalView(PlacesSource places);

        // The folder of the first place whose display name equals the name exactly (case counts).
        // "Could not determine full path of share" when there is none or its folder is empty.
        std::wstring GetShareFullPath(const std::wstring& displayName) const;

        // The size and free space of the place's volume; "Cannot determine capacity of absolute
        // share/mountpoint" when the system cannot tell.
        Pal::IO::BytesTotalAndFree GetPhysicalCapacity(const std::wstring& displayName) const;

        // The entries of a folder of a place, in the platform's listing order, each named by its path
        // below the folder with "/" separators ("" or "/" is the place's own folder). Bit 0 of the
        // types keeps regular files, bit 1 folders (the parent entry ".." included). A relative path
        // that could leave the place (an absolute path, "..", an empty component) is refused with the
        // text of the received-path check.
        std::vector<Types::IO::RelativeFileInformation> ListPhysicalDirectory(const std::wstring& displayName,
                                                                              const std::wstring& relativePath,
                                                                              bool includeParentDirectoryInResult,
                                                                              Types::IO::FileFolderTypes fileFolderTypes) const;

        // One mount point per place, in order: its display name, the last component of its folder as
        // root name, and the folder as full path.
        std::vector<Types::IO::MountPointData> ListPhysicalMountPoints() const;
        std::vector<std::wstring> ListPhysicalMountPointNames() const;

    private:
        PlacesSource places_;
    };
}
