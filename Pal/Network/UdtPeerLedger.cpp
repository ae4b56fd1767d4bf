#include "Pal/Network/UdtPeerLedger.h"

#include <arpa/inet.h>

namespace Pal::Network
{
    bool UdtPeerLedger::Enter(std::uint32_t address)
    {
        // An entry is a hold that the library has met at once.
        if (!Hold(address))
            return false;
        Met(address);
        return true;
    }

    bool UdtPeerLedger::Hold(std::uint32_t address)
    {
        if (!LibraryRemembers(address))
            return true;
        std::lock_guard<std::mutex> lock(mutex);
        if (entered.count(address) != 0)
            return true;
        const auto found = held.find(address);
        if (found != held.end())
        {
            ++found->second;
            return true;
        }
        if (entered.size() + held.size() >= capacity)
            return false;
        held.emplace(address, 1);
        return true;
    }

    void UdtPeerLedger::Release(std::uint32_t address)
    {
        std::lock_guard<std::mutex> lock(mutex);
        const auto found = held.find(address);
        if (found != held.end() && --found->second == 0)
            held.erase(found);
    }

    void UdtPeerLedger::Met(std::uint32_t address)
    {
        if (!LibraryRemembers(address))
            return;
        std::lock_guard<std::mutex> lock(mutex);
        held.erase(address);
        entered.insert(address);
    }

    bool UdtPeerLedger::IsEntered(std::uint32_t address) const
    {
        if (!LibraryRemembers(address))
            return true;
        std::lock_guard<std::mutex> lock(mutex);
        return entered.count(address) != 0;
    }

    std::size_t UdtPeerLedger::Count() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return entered.size() + held.size();
    }

    bool UdtPeerLedger::LibraryRemembers(std::uint32_t address)
    {
        // The library's key: the address's first word as it lies in memory, read as an int.
        return static_cast<std::int32_t>(htonl(address)) >= 0;
    }

    UdtPeerLedger& ProcessUdtPeerLedger()
    {
        static UdtPeerLedger ledger;
        return ledger;
    }
}
