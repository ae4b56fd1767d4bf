/*
 * Keeps a mutex-guarded set of entered addresses and a map of held ones, so that their combined
 * count stays within capacity. Hold reserves room with a count per address, Release gives one hold
 * back, and Met turns any holds into a lasting entry without refusing. Enter is a Hold followed by
 * Met. Addresses the library does not cache cost nothing and pass every check. A new fill step is
 * found under the lock but logged after it is released.
 */
#include "Pal/Network/UdtPeerLedger.h"

#include "Pal/Logging/Logging.h"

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
        int step = 0;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (entered.count(address) != 0)
                return true;
            const auto found = held.find(address);
            if (found != held.end())
            {
                ++found->second;
                return true;
            }
            // Only a new address is refused: an address already entered or held passed above. With
            // DefaultCapacity 959, the 960th distinct address gets false.
            if (entered.size() + held.size() >= capacity)
                return false;
            held.emplace(address, 1);
            step = NewFillStepLocked();
        }
        // Logged outside the lock because Count takes the same non-recursive mutex again.
        LogFillStep(step, Count(), capacity);
        return true;
    }

    void UdtPeerLedger::Release(std::uint32_t address)
    {
        std::lock_guard<std::mutex> lock(mutex);
        const auto found = held.find(address);
        // Releasing an entered or unknown address does nothing; a held one is erased when its last
        // hold goes.
        if (found != held.end() && --found->second == 0)
            held.erase(found);
    }

    void UdtPeerLedger::Met(std::uint32_t address)
    {
        if (!LibraryRemembers(address))
            return;
        int step = 0;
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Every outstanding hold of the address is absorbed into the entry, and the insert
            // happens even past capacity.
            held.erase(address);
            entered.insert(address);
            step = NewFillStepLocked();
        }
        LogFillStep(step, Count(), capacity);
    }

    bool UdtPeerLedger::IsScarce() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        // With capacity 959 this turns true at 480 addresses, since 960 >= 959.
        return (entered.size() + held.size()) * 2 >= capacity;
    }

    int UdtPeerLedger::NewFillStepLocked()
    {
        const std::size_t count = entered.size() + held.size();
        int step = 0;
        // For capacity 959: step 1 at 480, step 2 at 768 (3840 >= 3836), step 3 at 959.
        if (count >= capacity)
            step = 3;
        else if (count * 5 >= capacity * 4)
            step = 2;
        else if (count * 2 >= capacity)
            step = 1;
        // loggedFill never falls, so each step is logged at most once per ledger even after
        // Release lowers the count.
        if (step <= loggedFill)
            return 0;
        loggedFill = step;
        return step;
    }

    void UdtPeerLedger::LogFillStep(int step, std::size_t count, std::size_t capacity)
    {
        if (step == 0)
            return;
        const char* const share = step == 1 ? "half" : step == 2 ? "four fifths" : "all";
        PAL_LOG(step == 3 ? Logging::Warning : Logging::Info,
                "UDT: " << count << " of the " << capacity << " client addresses the UDT library can serve in this "
                        << "process are taken (" << share << ")"
                        << (step == 3 ? "; a UDT transfer from a new address is refused from now on (TCP still serves "
                                        "it)"
                                      : "; each account brings at most its share of new addresses from now on")
                        << ". Only a restart of the server empties this count.");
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

    // On a little-endian host the sign bit here is the top bit of the address's last byte.
    bool UdtPeerLedger::LibraryRemembers(std::uint32_t address)
    {
        // The library's key: the address's first word as it lies in memory, read as an int.
        return static_cast<std::int32_t>(htonl(address)) >= 0;
    }

    UdtPeerLedger& ProcessUdtPeerLedger()
    {
        // Built on first call; the language makes that initialisation thread-safe.
        static UdtPeerLedger ledger;
        return ledger;
    }
}
