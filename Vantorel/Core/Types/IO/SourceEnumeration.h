#pragma once

#include "Pal/IO/ConfinedRoot.h"
#include "Pal/IO/FolderWalk.h"
#include "Vantorel/Core/Types/IO/AbsoluteFileInformation.h"
#include "Vantorel/Core/Types/IO/RelativeFileInformation.h"

#include <string>
#include <vector>

namespace Vantorel::Core::Types::IO
{
    // Expands the items a user selected (absolute paths with forward slashes) into the files and folders
    // to send, each with the relative path under which it arrives: the destination prefix, the item's
    // name and the path below the item. Missing items are skipped; folders are taken only with the
    // recursive flag, and then contribute everything below them as Pal::IO::WalkFolder finds it
    // (hidden entries left out, hidden folders searched but for "$RECYCLE.BIN"; ordered by depth,
    // folders first, then by path without case), or themselves when nothing below them is sent.
    // Partial files are never sent, whether selected or found in a folder. The two lists are
    // replaced, have the same length and correspond entry for entry.
    //
    // A selected item is taken as the user chose it: a selected link is followed wherever it leads
    // and arrives under its own name. Below a selected folder, everything is read beneath that folder:
    // a link that stays inside it (also by an absolute target) is sent as what it leads to, a link to
    // a folder arriving as a folder without what lies in it; a link that leads out of the folder, a
    // link loop and a link that cannot be read are left out with a warning, never followed, and fail
    // nothing else. Devices, FIFOs and sockets are left out. A folder that cannot be read, or an entry
    // deeper than any path reaches, throws Pal::IO::UnreachableEntryException: the send fails with
    // the reason rather than go without it.
    void EnumerateSourceFiles(const std::vector<std::wstring>& sources, const std::wstring& destinationPrefix,
                              bool recursive, std::vector<AbsoluteFileInformation>& absoluteFiles,
                              std::vector<RelativeFileInformation>& relativeFiles);

    // The same for items named relative to a root: everything, the items themselves included, is
    // read beneath the root, and an item or entry behind a link that leaves the root, loops or
    // dangles is left out with a warning. The absolute paths are the root's path joined with the
    // relative paths.
    //
    // Links follow the kernel's rule for paths opened beneath a root (Pal::IO::WalkLinks::BeneathRoot):
    // a relative target that stays inside is followed, an absolute target counts as leaving the root
    // even where it names a place inside. That is the rule for a share, whose paths from a peer are
    // opened the same way and whose listings show no such link. A local folder of the user's own
    // (a watched folder) may ask for WalkLinks::BeneathRootByAnyTarget instead: an absolute target
    // that names a place inside the root is then followed there, and the absolute path is that of
    // the target.
    //
    // growth, when given, is told how the lists grow (the files found and the characters of their
    // paths beneath the root, those of the folder being read included) before each folder's entries
    // are made, and after each item; it throws to end the enumeration.
    void EnumerateSourceFilesBeneath(const Pal::IO::ConfinedRoot& root, const std::vector<std::wstring>& items,
                                     const std::wstring& destinationPrefix, bool recursive,
                                     std::vector<AbsoluteFileInformation>& absoluteFiles,
                                     std::vector<RelativeFileInformation>& relativeFiles,
                                     Pal::IO::WalkLinks links = Pal::IO::WalkLinks::BeneathRoot,
                                     const Pal::IO::WalkGrowth& growth = nullptr);
}
