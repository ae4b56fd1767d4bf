#pragma once

#include "Vantorel/Core/Types/SoftwareVersion.h"

namespace Vantorel::Core::Client
{
    // What a server's software version allows a client to use. Versions compare as the pair (major,
    // minor), so "above 6.5" holds for 6.6 and 7.0 but not for 6.5.
    struct ServerCapabilities
    {
        // Data connections open with the bare 40-byte handshake.
        bool serverBelow5_3 = false;
        // The status of all sessions may be asked for.
        bool serverAbove5_6 = false;
        // While receiving a download, the client reports its own status to the server.
        bool serverAbove6_0 = false;
        // The advanced information is exchanged.
        bool serverAbove6_5 = false;

        static ServerCapabilities FromVersion(const Types::SoftwareVersion& serverVersion);
    };

    // The handshake's identifiers travel in network byte order. Decided when a transfer starts.
    bool UsesNetworkByteOrder(const Types::SoftwareVersion& serverVersion);
}
