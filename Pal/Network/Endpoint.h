#pragma once

#include <cstdint>
#include <string>

namespace Pal::Network
{
    // One end of a connection: a host name or dotted IPv4 text and a port.
    class Endpoint
    {
    public:
        Endpoint() = default;
        // A negative port throws "Port numbers cannot be negative."
        Endpoint(const std::string& host, std::int32_t port);

        std::string GetHost() const { return host; }
        std::int32_t GetPort() const { return port; }
        // "host:port", or the empty text when there is no host.
        std::string ToString() const;

        bool operator==(const Endpoint& other) const { return host == other.host && port == other.port; }
        bool operator!=(const Endpoint& other) const { return !(*this == other); }

    private:
        std::string host;
        std::int32_t port = 0;
    };
}
