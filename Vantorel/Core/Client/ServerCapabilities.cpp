/*
 * Works out from a server's software version the flags a client checks, each a strict comparison
 * with a fixed (major, minor) pair, and separately whether handshake identifiers travel in network
 * byte order.
 */
#include "Vantorel/Core/Client/ServerCapabilities.h"

namespace Vantorel::Core::Client
{
    ServerCapabilities ServerCapabilities::FromVersion(const Types::SoftwareVersion& serverVersion)
    {
        ServerCapabilities capabilities;
        capabilities.serverAbove6_5 = serverVersion > Types::SoftwareVersion(6, 5);
        capabilities.serverAbove6_0 = serverVersion > Types::SoftwareVersion(6, 0);
        capabilities.serverAbove5_6 = serverVersion > Types::SoftwareVersion(5, 6);
        capabilities.serverBelow5_3 = serverVersion < Types::SoftwareVersion(5, 3);
        return capabilities;
    }

    bool UsesNetworkByteOrder(const Types::SoftwareVersion& serverVersion)
    {
        // Strict comparison: a 6.0 server gets false here and a 5.9 server gets true.
        return serverVersion < Types::SoftwareVersion(6, 0);
    }
}
