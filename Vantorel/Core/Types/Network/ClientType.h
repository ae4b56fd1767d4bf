#pragma once

#include <cstdint>

namespace Vantorel::Core::Types::Network
{
    // The kind of client that authenticates, carried as a signed 32-bit integer.
    enum class ClientType : std::int32_t
    {
        Unattended = 0,     // the user-sync tool and the watch-folder passes
        Desktop = 2,        // the desktop program's interactive connections
        Administrative = 3, // accepted only for an administrator account
    };
}
