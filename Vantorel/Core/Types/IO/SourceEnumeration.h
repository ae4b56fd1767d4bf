#pragma once

#include "Pal/IO/ConfinedRoot.h"
#include "Vantorel/Core/Types/IO/AbsoluteFileInformation.h"
#include "Vantorel/Core/Types/IO/RelativeFileInformation.h"

#include <string>
#include <vector>

namespace Vantorel::Core::Types::IO
{
    // Expands the items a user selected (absolute paths with forward slashes) into the files and folders
    // to send, each with the relative path under which it arrives: the destination prefix, the item's
    // name and the path below the item. Missing items are skipped; folders are taken only with the
    // recursive flag, and then contribute everything below them (hidden entries left out, hidden
    // folders searched), ordered by depth, folders first, then by path without case, or themselves
    // when nothing below them is sent. Partial files are never sent, whether selected or found in a
    // folder. The two lists are replaced, have the same length and correspond entry for entry.
    //
    // Each item is read beneath the folder that holds it: a link that leads out of that folder, a
    // link loop and a link that cannot be read are left out with a warning, never followed, and fail
    // nothing else. A link below an item that leads to a file inside is sent as that file; one that
    // leads to a folder is not descended. Devices, FIFOs and sockets are left out.
    void EnumerateSourceFiles(const std::vector<std::wstring>& sources, const std::wstring& destinationPrefix,
                              bool recursive, std::vector<AbsoluteFileInformation>& absoluteFiles,
                              std::vector<RelativeFileInformation>& relativeFiles);

    // The same for items named relative to a root (a share): everything is read beneath the root, and
    // an item or entry behind a link that leaves the root is left out with a warning. The absolute
    // paths are the root's path joined with the relative paths.
    void EnumerateSourceFilesBeneath(const Pal::IO::ConfinedRoot& root, const std::vector<std::wstring>& items,
                                     const std::wstring& destinationPrefix, bool recursive,
                                     std::vector<AbsoluteFileInformation>& absoluteFiles,
                                     std::vector<RelativeFileInformation>& relativeFiles);
}
