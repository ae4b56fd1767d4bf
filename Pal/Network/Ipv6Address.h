#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace Pal::Network
{
    // The 16 bytes of an IPv6 address, in the order they travel.
    using Ipv6AddressBytes = std::array<std::uint8_t, 16>;

    // Parses IPv6 text as the system writes it (hexadecimal groups, "::", a dotted IPv4 tail); the
    // bytes are written only on success. False for anything else, IPv4 text included.
    bool TryParseIpv6Address(const std::string& text, Ipv6AddressBytes& bytes);
}
