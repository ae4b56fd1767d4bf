/*
 * Builds and prints host-and-port pairs; the constructor rejects only negative ports.
 */
#include "Pal/Network/Endpoint.h"

#include "Pal/RuntimeException.h"

namespace Pal::Network
{
    Endpoint::Endpoint(const std::string& host, std::int32_t port) : host(host), port(port)
    {
        if (port < 0)
            Throw("Port numbers cannot be negative.");
    }

    std::string Endpoint::ToString() const
    {
        if (host.empty())
            return std::string();
        // For ("host1", 80) this gives "host1:80".
        return host + ":" + std::to_string(port);
    }
}
