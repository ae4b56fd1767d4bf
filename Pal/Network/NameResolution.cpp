/*
 * Wraps getaddrinfo for IPv4 lookups. Each call records its result per thread through
 * RecordResolverResult, and AddressList owns each result list so that freeaddrinfo runs on every
 * path. GetLastResolverErrorMessage later turns the recorded result into text.
 */
#include "Pal/Network/NameResolution.h"

#include "Pal/RuntimeException.h"
#include "Pal/SystemUtilities.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace Pal::Network
{
    namespace
    {
        // getaddrinfo reports through its result, not errno; the result is kept per thread so that
        // a caller's failure text can describe it.
        thread_local int lastResolverError = 0;
        thread_local int lastResolverSystemError = 0;

        int RecordResolverResult(int result)
        {
            lastResolverError = result;
            // errno has meaning only when getaddrinfo returns EAI_SYSTEM, and it is read here
            // before any later call can overwrite it.
            lastResolverSystemError = result == EAI_SYSTEM ? errno : 0;
            return result;
        }
    }

    void FreeAddressList(addrinfo* list)
    {
        if (list != nullptr)
            freeaddrinfo(list);
    }

    bool ResolveIpv4Addresses(const std::string& host, std::vector<std::uint32_t>& addresses)
    {
        addresses.clear();
        if (host.empty())
            Throw("Invalid hostname");

        addrinfo hints = {};
        hints.ai_family = AF_INET;
        addrinfo* rawList = nullptr;
        const int result = RecordResolverResult(getaddrinfo(host.c_str(), nullptr, &hints, &rawList));
        // The list is taken into ownership before the result is tested, so it is freed on every
        // return below.
        const AddressList list(rawList);
        if (result != 0 || !list)
            return false;

        for (const addrinfo* entry = list.get(); entry != nullptr; entry = entry->ai_next)
        {
            // The length test makes sure the memcpy below reads no more than the entry holds.
            if (entry->ai_family != AF_INET || entry->ai_addr == nullptr ||
                entry->ai_addrlen < static_cast<socklen_t>(sizeof(sockaddr_in)))
                continue;
            sockaddr_in address;
            std::memcpy(&address, entry->ai_addr, sizeof(address));
            // Without a socket type the resolver lists each address once per type; keep it once.
            if (std::find(addresses.begin(), addresses.end(), address.sin_addr.s_addr) == addresses.end())
                addresses.push_back(address.sin_addr.s_addr);
        }
        return !addresses.empty();
    }

    AddressList ResolveAddress(const std::string& host, int port)
    {
        addrinfo hints = {};
        // With AI_PASSIVE and an empty host passed as null, the resolver gives the wildcard
        // address for binding; a named host resolves as usual.
        hints.ai_flags = AI_PASSIVE;
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_protocol = 0;
        // The port goes in as decimal service text, so 8080 becomes "8080".
        const std::string service = std::to_string(port);
        addrinfo* rawList = nullptr;
        const int result = RecordResolverResult(
            getaddrinfo(host.empty() ? nullptr : host.c_str(), service.c_str(), &hints, &rawList));
        AddressList list(rawList);
        // The list is owned before the throw, so a failed call leaves nothing allocated; on
        // success the caller takes ownership.
        if (result != 0)
            Throw("getaddrinfo failed for ", host, ":", port);
        return list;
    }

    const addrinfo* FindIpv4AddrInfo(const addrinfo* list)
    {
        for (const addrinfo* entry = list; entry != nullptr; entry = entry->ai_next)
        {
            if (entry->ai_family == AF_INET)
                return entry;
        }
        return nullptr;
    }

    int GetLastResolverError()
    {
        return lastResolverError;
    }

    std::string GetLastResolverErrorMessage()
    {
        if (lastResolverError == 0)
            return std::string();
        // EAI_SYSTEM carries its detail in the errno saved alongside it; other codes have their
        // own resolver text.
        if (lastResolverError == EAI_SYSTEM)
            return GetSystemErrorMessage(lastResolverSystemError);
        return gai_strerror(lastResolverError);
    }
}
