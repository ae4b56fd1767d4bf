#pragma once

#include <cstdint>
#include <string>

struct in_addr;

// IPv4 addresses are 32-bit values in network byte order: the first number of the dotted text is
// the first byte in memory.
namespace Pal::Network
{
    // Parses dotted text of exactly four decimal parts of at most 255 each; the result is written
    // only on success. Characters after a part's digits, up to the next ".", are skipped, and one
    // "." after the fourth part is accepted. Null arguments throw.
    bool InetAton(const char* text, std::uint32_t* address);

    // Throws "Failed to convert address for <text>" when the text is not an address.
    std::uint32_t ParseIpv4Address(const std::string& text);
    // The address is set to 0 first; false for an empty or unparsable text.
    bool TryParseIpv4Address(const std::string& text, std::uint32_t& address);

    std::string FormatIpv4Address(std::uint32_t address);
    std::string InetNtop(const in_addr* address);

    // 1 to 5 for the classes A to E, by the leading byte.
    std::int32_t GetIpv4AddressClass(std::uint32_t address);

    // Only the two special addresses have names ("INADDR_ANY", "INADDR_BROADCAST"); text that is no
    // address is passed through. Any other address gives false with an empty name: reverse lookups
    // are not supported.
    bool GetHostNameForAddress(const std::string& addressText, std::string& name);
}
