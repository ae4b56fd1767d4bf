/*
 * Parses IPv6 text with inet_pton, which returns 1 only on success, and copies its 16 bytes
 * unchanged in network order.
 */
#include "Pal/Network/Ipv6Address.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>

namespace Pal::Network
{
    bool TryParseIpv6Address(const std::string& text, Ipv6AddressBytes& bytes)
    {
        in6_addr parsed{};
        if (::inet_pton(AF_INET6, text.c_str(), &parsed) != 1)
            return false;
        std::memcpy(bytes.data(), parsed.s6_addr, bytes.size());
        return true;
    }
}
