#pragma once

#include "Vantorel/Core/Types/IO/MountPointInformation.h"

#include <cstddef>
#include <vector>

namespace Vantorel::Core::Types::IO
{
    // What keeps a share list from being stored by a Linux host.
    enum class ShareProblem
    {
        None,
        NameMissing,       // a name empty or only blanks
        NameNotAllowed,    // a name with "/" or "\", or "." or ".."
        FolderNotAbsolute, // a folder that does not begin with "/"
        FolderHoldsNul,    // a folder with a NUL character
        NameUsedTwice,     // two names equal without regard to case
    };

    struct ShareListProblem
    {
        ShareProblem problem = ShareProblem::None;
        // The share it was found at.
        std::size_t index = 0;
    };

    // The first problem of the list, in the order of its shares and, for each share, of the enumeration.
    ShareListProblem FindShareProblem(const std::vector<MountPointInformation>& shares);

    // A share list a server's host can store: every name non-empty, without "/" or "\", neither "."
    // nor "..", and unique without regard to case; every folder an absolute path without a NUL.
    // Throws the first problem found. Clients check with it before they send to a Linux host, so that a
    // list the host would refuse is never half applied.
    void CheckShares(const std::vector<MountPointInformation>& shares);
}
