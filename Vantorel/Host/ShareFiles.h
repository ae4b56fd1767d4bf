#pragma once

#include "Pal/IO/BytesTotalAndFree.h"
#include "Pal/IO/ConfinedRoot.h"
#include "Vantorel/Core/Types/IO/FileFolderTypes.h"
#include "Vantorel/Core/Types/IO/RelativeFileInformation.h"

#include <optional>
#include <string>
#include <vector>

// The host's own work on the files of a share, every path opened beneath the share's root folder as
// the host keeps it open (Pal::IO::ConfinedRoot): a relative path never climbs out of it ("..", NUL),
// and a symbolic link is followed only while it stays inside the share. Nothing here opens the
// share's path by name. All disk access of the host's share operations goes through here.
namespace Vantorel::Host::ShareFiles
{
    // The physical path of the item (the root's path as shown, joined with the item's); throws "The
    // path leaves its share: " and the path for one that would.
    std::wstring Resolve(const Pal::IO::ConfinedRoot& root, const std::wstring& relativePath);
    // The physical path of an item by its name alone (its components checked, nothing looked up), for
    // readers that open it beneath the share themselves and skip what leads outside.
    std::wstring Join(const std::wstring& root, const std::wstring& relativePath);

    // The folder's entries by name (a parent entry ".." first when asked for), folders before files,
    // names without regard to case; hidden entries, links that leave the share and anything but
    // files and folders left out.
    std::vector<Core::Types::IO::RelativeFileInformation> List(const Pal::IO::ConfinedRoot& root,
                                                               const std::wstring& relativePath,
                                                               bool includeParent,
                                                               Core::Types::IO::FileFolderTypes types);

    // Creates the folder with its missing parents; false when something else has the name.
    bool CreateFolder(const Pal::IO::ConfinedRoot& root, const std::wstring& relativePath);
    // Never replaces an existing item; false when the target exists or the rename fails.
    bool Rename(const Pal::IO::ConfinedRoot& root, const std::wstring& from, const std::wstring& to);
    // Removes the item (a folder with everything below it; a link, never what it points to). The
    // share's folder itself is never removed.
    bool Remove(const Pal::IO::ConfinedRoot& root, const std::wstring& relativePath);

    // The size and free space of the root's volume; Capacity throws "Cannot determine the capacity of
    // the share" where SpaceOf gives nothing.
    std::optional<Pal::IO::BytesTotalAndFree> SpaceOf(const Pal::IO::ConfinedRoot& root);
    Pal::IO::BytesTotalAndFree Capacity(const Pal::IO::ConfinedRoot& root);
}
