#pragma once

#include <cstdint>

namespace Pal::IO
{
    // The owner the host's user management wants new folders and received files to get. Only its
    // presence matters here: ownership is never changed on this platform.
    struct FileOwner
    {
        std::int32_t userId = 0;
        std::int32_t groupId = 0;
    };
}
