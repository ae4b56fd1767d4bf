#include "Pal/Network/UdtPeerLedger.h"

#include <arpa/inet.h>

namespace Pal::Network
{
    bool UdtPeerLedger::Enter(std::uint32_t address)
    {
        if (!LibraryRemembers(address))
            return true;
        std::lock_guard<std::mutex> lock(mutex);
        if (entered.count(address) != 0)
            return true;
        if (entered.size() >= capacity)
            return false;
        entered.insert(address);
        return true;
    }

    std::size_t UdtPeerLedger::Count() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return entered.size();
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
