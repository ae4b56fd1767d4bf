#include "Pal/Network/UdtRequestSources.h"

#include "Pal/Logging/Logging.h"
#include "Pal/Network/UdtAdmission.h"
#include "Pal/Network/UdtPeerLedger.h"

#include <arpa/inet.h>

#include <algorithm>
#include <utility>

namespace Pal::Network
{
    UdtRequestSources::Grant::Grant(std::shared_ptr<UdtRequestSources> sources, std::uint32_t address)
        : sources(std::move(sources)), address(address)
    {
    }

    UdtRequestSources::Grant& UdtRequestSources::Grant::operator=(Grant&& other) noexcept
    {
        if (this != &other)
        {
            Release();
            sources = std::move(other.sources);
            address = other.address;
        }
        return *this;
    }

    UdtRequestSources::Grant::~Grant()
    {
        Release();
    }

    void UdtRequestSources::Grant::Release() noexcept
    {
        if (const std::shared_ptr<UdtRequestSources> owner = std::exchange(sources, nullptr))
            owner->Remove(address);
    }

    UdtRequestSources::UdtRequestSources(UdtPeerLedger& ledger, double burstPerAddress, double perSecondPerAddress)
        : ledger(ledger), pace(burstPerAddress, perSecondPerAddress)
    {
    }

    std::optional<UdtRequestSources::Grant> UdtRequestSources::Allow(const std::string& address, std::string& reason)
    {
        in_addr parsed = {};
        if (::inet_pton(AF_INET, address.c_str(), &parsed) != 1)
        {
            reason = "UDT takes IPv4 peers only";
            return std::nullopt;
        }
        const std::uint32_t hostOrder = ntohl(parsed.s_addr);
        if (!ledger.Enter(hostOrder))
        {
            reason = "the server's UDT library has met as many peer addresses as it can remember; the server must "
                     "be restarted before a new address can use UDT";
            return std::nullopt;
        }
        bool added = false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            added = allowed[hostOrder]++ == 0;
        }
        if (added && !RefreshPorts())
        {
            Remove(hostOrder);
            reason = "the UDT data port has no room for another address now";
            return std::nullopt;
        }
        return Grant(shared_from_this(), hostOrder);
    }

    std::vector<std::uint32_t> UdtRequestSources::Addresses() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::uint32_t> addresses;
        addresses.reserve(allowed.size());
        for (const auto& entry : allowed)
            if (!pace.IsResting(entry.first))
                addresses.push_back(entry.first);
        return addresses;
    }

    void UdtRequestSources::Accepted(const std::string& address, std::chrono::steady_clock::time_point now)
    {
        in_addr parsed = {};
        if (::inet_pton(AF_INET, address.c_str(), &parsed) != 1)
            return;
        bool rests = false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            rests = pace.Accepted(ntohl(parsed.s_addr), now) && allowed.count(ntohl(parsed.s_addr)) != 0;
        }
        if (rests)
        {
            PAL_LOG(Logging::Info, "UDT connection requests from " << address << " paused: more than its pace");
            // A port that cannot take the shorter list keeps the longer one (logged by the port).
            RefreshPorts();
        }
    }

    void UdtRequestSources::EndRests(std::chrono::steady_clock::time_point now)
    {
        bool ended = false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            ended = pace.EndRests(now);
        }
        if (ended)
            RefreshPorts();
    }

    std::size_t UdtRequestSources::Count() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return allowed.size();
    }

    void UdtRequestSources::AddPort(const std::weak_ptr<UdtAdmission>& port)
    {
        std::lock_guard<std::mutex> lock(mutex);
        ports.erase(std::remove_if(ports.begin(), ports.end(), [](const auto& known) { return known.expired(); }),
                    ports.end());
        ports.push_back(port);
    }

    void UdtRequestSources::Remove(std::uint32_t address) noexcept
    {
        bool removed = false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            const auto found = allowed.find(address);
            if (found == allowed.end())
                return;
            if (--found->second == 0)
            {
                allowed.erase(found);
                removed = true;
            }
        }
        // A port that cannot take the shorter list keeps the longer one, which only lets more through
        // until its next change; logged by the port.
        if (removed)
            RefreshPorts();
    }

    bool UdtRequestSources::RefreshPorts()
    {
        std::vector<std::shared_ptr<UdtAdmission>> live;
        {
            std::lock_guard<std::mutex> lock(mutex);
            for (const std::weak_ptr<UdtAdmission>& port : ports)
                if (std::shared_ptr<UdtAdmission> locked = port.lock())
                    live.push_back(std::move(locked));
        }
        bool refreshed = true;
        for (const std::shared_ptr<UdtAdmission>& port : live)
            refreshed = port->RefreshRequestSources() && refreshed;
        return refreshed;
    }
}
