#pragma once

#include "Pal/IO/ConfinedRoot.h"

#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

#include <sys/types.h>

// A root folder (a share's) is chosen once by its path and kept by identity afterwards: its path is
// resolved when it is chosen, and the folder reached then is the root from then on, whatever its path
// names later. The path is resolved one component at a time, never following a link blindly: a link
// on the way is taken only where nobody but root and the trusted account (the server's own) can
// change it, since whoever can replace a link or a folder on the way could point the root anywhere.
namespace Pal::IO
{
    struct RootFolderJudgement
    {
        // Empty when the folder was taken; otherwise why not.
        std::string refusal;
        // The path as resolved, without links ("/a/b").
        std::string canonicalPath;
        // The folder reached (O_PATH); open when the folder was taken.
        UniqueDescriptor folder;
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        // The folders on the way (the root itself last) whose entries an account other than root and
        // the trusted one could change: whoever can write there can move the root or what lies in it.
        std::vector<std::string> writableByOthers;
        // The root's folder is missing (the refusal says so too); it may come later.
        bool missing = false;
    };

    // Resolves an absolute path from "/" as described above.
    RootFolderJudgement JudgeRootFolder(const std::string& path, uid_t trustedUser);

    // Whether the canonical path still names the folder with this device and inode, looked up without
    // following any link (openat2 with RESOLVE_NO_SYMLINKS, or where the kernel lacks it a walk from
    // "/" with O_NOFOLLOW on every component). ELOOP when a link is on the way, ENOENT when nothing
    // has the name, ESTALE when another folder has it.
    std::error_code CheckRootInPlace(const std::string& canonicalPath, std::uint64_t device, std::uint64_t inode);

    // The same by the walk only (the fallback, chosen explicitly to test it).
    std::error_code CheckRootInPlaceByWalk(const std::string& canonicalPath, std::uint64_t device,
                                           std::uint64_t inode);
}
