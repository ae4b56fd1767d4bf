#pragma once

#include "Vantorel/Core/Types/IO/MountPointInformation.h"

#include <vector>

namespace Vantorel::Core::Types::IO
{
    // A share list a server's host can store: every name non-empty, without "/" or "\", neither "."
    // nor "..", and unique without regard to case; every folder an absolute path without a NUL.
    // Throws the first problem found. Clients check with it before they send, so that a list the host
    // would refuse is never half applied.
    void CheckShares(const std::vector<MountPointInformation>& shares);
}
