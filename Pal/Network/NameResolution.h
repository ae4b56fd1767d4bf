#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct addrinfo;

namespace Pal::Network
{
    void FreeAddressList(addrinfo* list);

    struct AddressListDeleter
    {
        void operator()(addrinfo* list) const { FreeAddressList(list); }
    };

    // A resolver result list, released with freeaddrinfo when its owner goes.
    using AddressList = std::unique_ptr<addrinfo, AddressListDeleter>;

    // Resolves a host name to its IPv4 addresses, in the resolver's order. False when the resolver
    // fails or finds no IPv4 address; the resolver's error is kept for GetLastResolverErrorMessage.
    // An empty host throws "Invalid hostname".
    bool ResolveIpv4Addresses(const std::string& host, std::vector<std::uint32_t>& addresses);

    // Resolves host and port for a passive IPv4 stream socket; throws
    // "getaddrinfo failed for <host>:<port>" when the resolver fails.
    AddressList ResolveAddress(const std::string& host, int port);

    // The first entry of the list whose family is IPv4, or null.
    const addrinfo* FindIpv4AddrInfo(const addrinfo* list);

    // The calling thread's last resolver result (0 after a success) and its text.
    int GetLastResolverError();
    std::string GetLastResolverErrorMessage();
}
