/*
 * Decides which IPv4 addresses the UDT ports admit, and when a departed address's room in the
 * ledger is given back. Allow applies the account's share of new addresses, the ports' room and
 * the ledger's hold, then counts the address in allowed and returns a Grant. Destroying the Grant
 * calls Remove, which queues the address in returning. RefreshPorts stamps that entry with a
 * change once every port has read the shorter list, and GiveBackUpTo releases it once every live
 * port reports quiet past that change. Proved charges a per-address pace and a per-account pace
 * shared among the accounts that connected lately, and Addresses gives the ports the allowed list
 * without resting addresses. One mutex guards the state, and calls into ports are made outside it.
 */
#include "Pal/Network/UdtRequestSources.h"

#include "Pal/Logging/Logging.h"
#include "Pal/Network/Ipv4Address.h"
#include "Pal/Network/UdtPeerLedger.h"
#include "Pal/Text/Text.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <utility>

namespace Pal::Network
{
    namespace
    {
        // The address in host order; none for text that is no IPv4 address.
        std::optional<std::uint32_t> ParseIpv4(const std::string& address)
        {
            std::uint32_t networkOrder = 0;
            if (!TryParseIpv4Address(address, networkOrder))
                return std::nullopt;
            // Every map and ledger key is in host order.
            return ntohl(networkOrder);
        }
    }

    // The owning pointer keeps the sources alive as long as any grant.
    UdtRequestSources::Grant::Grant(std::shared_ptr<UdtRequestSources> sources, std::string account,
                                    std::uint32_t address)
        : sources(std::move(sources)), account(std::move(account)), address(address)
    {
    }

    // The current grant is released before another's is taken; the moved-from shared_ptr is left
    // empty, so the other's destructor releases nothing.
    UdtRequestSources::Grant& UdtRequestSources::Grant::operator=(Grant&& other) noexcept
    {
        if (this != &other)
        {
            Release();
            sources = std::move(other.sources);
            account = std::move(other.account);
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
        // Taking the owner out first makes a second Release, or the destructor after a move, do
        // nothing.
        if (const std::shared_ptr<UdtRequestSources> owner = std::exchange(sources, nullptr))
            owner->Remove(account, address);
    }

    UdtRequestSources::UdtRequestSources(UdtPeerLedger& ledger, double burstPerAddress, double perSecondPerAddress,
                                         std::size_t newAddressesPerAccount, double burstPerAccount,
                                         double perSecondPerAccount, double burstSharedByAccounts,
                                         double perSecondSharedByAccounts)
        : ledger(ledger)
        , pace(burstPerAddress, perSecondPerAddress)
        , accountPace(burstPerAccount, perSecondPerAccount)
        , burstPerAccount(burstPerAccount)
        , perSecondPerAccount(perSecondPerAccount)
        , burstSharedByAccounts(burstSharedByAccounts)
        , perSecondSharedByAccounts(perSecondSharedByAccounts)
        , newAddressesPerAccount(newAddressesPerAccount)
    {
    }

    std::optional<UdtRequestSources::Grant> UdtRequestSources::Allow(const std::string& address,
                                                                     const std::string& account, std::string& reason)
    {
        const std::optional<std::uint32_t> hostOrder = ParseIpv4(address);
        if (!hostOrder)
        {
            reason = "UDT takes IPv4 peers only";
            return std::nullopt;
        }
        std::string key = AccountKey(account);
        // Measured before the lock: a port takes it under its own.
        const std::vector<std::size_t> rooms = PortRooms();
        bool added = false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            // A new account gets its own key in the account pace.
            const auto [entry, isNew] = accounts.try_emplace(key);
            AccountAddresses& brought = entry->second;
            if (isNew)
                brought.paceKey = nextAccountPaceKey++;
            // Only an address new to the ledger and to this account costs it a share.
            const bool costs = !ledger.IsEntered(*hostOrder) && brought.held.count(*hostOrder) == 0 &&
                               brought.met.count(*hostOrder) == 0;
            // A fairness rule for a scarce room only: while the ledger has plenty, anyone's new address is served.
            if (costs && ledger.IsScarce() && BroughtLocked(brought) >= newAddressesPerAccount)
            {
                // The account entry was created by try_emplace, so a refusal erases it when it
                // holds nothing and leaves no trace.
                if (brought.held.empty() && brought.met.empty())
                    accounts.erase(key);
                reason = "the server's UDT data port has served more than half the client addresses it can in this "
                         "process, and this account has brought its share of them (" +
                         std::to_string(newAddressesPerAccount) + ")";
                return std::nullopt;
            }
            // The filters list every allowed address, resting or not, beside the ports' connections.
            const bool listed = allowed.count(*hostOrder) != 0;
            // An unlisted address needs one more slot in every port: with a room of 100 and 100
            // allowed, it is refused.
            if (!listed && std::any_of(rooms.begin(), rooms.end(),
                                       [this](std::size_t room) { return allowed.size() + 1 > room; }))
            {
                if (brought.held.empty() && brought.met.empty())
                    accounts.erase(key);
                reason = "the UDT data port has no room for another address now";
                return std::nullopt;
            }
            if (!ledger.Hold(*hostOrder))
            {
                if (brought.held.empty() && brought.met.empty())
                    accounts.erase(key);
                reason = "the server's UDT library has met as many peer addresses as it can remember; the server "
                         "must be restarted before a new address can use UDT";
                return std::nullopt;
            }
            // held counts this account's grants of the address, and allowed counts every grant of
            // it; added is true only on the 0 to 1 step, so ports refresh only for a newly listed
            // address.
            ++brought.held[*hostOrder];
            added = allowed[*hostOrder]++ == 0;
        }
        if (added)
            RequestRefresh();
        // Built after the lock is left; shared_from_this needs the sources to be owned by a
        // shared_ptr.
        return Grant(shared_from_this(), std::move(key), *hostOrder);
    }

    void UdtRequestSources::Met(const std::string& address)
    {
        const std::optional<std::uint32_t> hostOrder = ParseIpv4(address);
        if (!hostOrder)
            return;
        std::lock_guard<std::mutex> lock(mutex);
        MetLocked(*hostOrder);
    }

    void UdtRequestSources::MetUnknownPeer()
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Anyone who can complete the library's handshake from an allowed address can break such
        // connections at will: only those that make an address keep its room are written.
        std::size_t kept = 0;
        // Returning addresses are met too, since they still keep their ledger room until given
        // back.
        const auto meet = [this, &kept](std::uint32_t address) {
            if (ledger.IsEntered(address))
                return;
            MetLocked(address);
            ++kept;
        };
        for (const auto& entry : allowed)
            meet(entry.first);
        for (const Returning& entry : returning)
            meet(entry.address);
        if (kept > 0)
            PAL_LOG(Logging::Info, "UDT: the peer of a connection could not be learned (it broke or ended first); "
                                       << kept << " allowed addresses keep their room for good");
    }

    void UdtRequestSources::MetLocked(std::uint32_t address)
    {
        // An already entered address is skipped, so the accounts' met sets gain it only on its
        // first entry.
        if (ledger.IsEntered(address))
            return;
        ledger.Met(address);
        // Counted against every account that held it then.
        for (auto& entry : accounts)
            if (entry.second.held.count(address) != 0)
                entry.second.met.insert(address);
    }

    std::size_t UdtRequestSources::BroughtLocked(const AccountAddresses& brought) const
    {
        // With met {a} and held {a, b, c}, where c was entered by others, the count is 2: a and b.
        std::size_t count = brought.met.size();
        for (const auto& entry : brought.held)
            if (brought.met.count(entry.first) == 0 && !ledger.IsEntered(entry.first))
                ++count;
        return count;
    }

    std::uint64_t UdtRequestSources::ChangeMark() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        // RefreshPorts raises this counter only after a refresh that every port took.
        return changes;
    }

    void UdtRequestSources::GiveBackUpTo(std::uint64_t mark, const UdtRequestSourcesPort* port)
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Each port tells its own quiet: an address goes back only once every live port was quiet after it left.
        std::map<const UdtRequestSourcesPort*, std::uint64_t> live;
        for (const std::weak_ptr<UdtRequestSourcesPort>& known : ports)
            if (const std::shared_ptr<UdtRequestSourcesPort> locked = known.lock())
            {
                const auto found = quietMarks.find(locked.get());
                live[locked.get()] = found != quietMarks.end() ? found->second : 0;
            }
        if (port != nullptr && live.count(port) != 0)
            live[port] = std::max(live[port], mark);
        quietMarks = live;
        if (!live.empty())
        {
            // With live ports the effective mark is the lowest of theirs; with none the given mark
            // is used as is. For marks 5 and 3, an entry stamped 4 waits.
            mark = std::numeric_limits<std::uint64_t>::max();
            for (const auto& entry : live)
                mark = std::min(mark, entry.second);
        }
        for (auto entry = returning.begin(); entry != returning.end();)
        {
            // A change of 0 means no complete refresh has yet read the list without the address.
            if (entry->change == 0 || entry->change > mark)
            {
                ++entry;
                continue;
            }
            ReturnLocked(entry->account, entry->address);
            entry = returning.erase(entry);
        }
    }

    void UdtRequestSources::ReturnLocked(const std::string& account, std::uint32_t address)
    {
        // The ledger room is released even when the account is gone.
        ledger.Release(address);
        const auto brought = accounts.find(account);
        if (brought == accounts.end())
            return;
        const auto held = brought->second.held.find(address);
        if (held != brought->second.held.end() && --held->second == 0)
            brought->second.held.erase(held);
        // An account is forgotten once it holds and met nothing.
        if (brought->second.held.empty() && brought->second.met.empty())
            accounts.erase(brought);
    }

    std::vector<std::uint32_t> UdtRequestSources::Addresses() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::uint32_t> addresses;
        addresses.reserve(allowed.size());
        // Resting addresses stay in allowed, so they still take room in Allow's count.
        for (const auto& entry : allowed)
            if (!IsRestingLocked(entry.first))
                addresses.push_back(entry.first);
        return addresses;
    }

    void UdtRequestSources::SharePaceLocked(std::chrono::steady_clock::time_point now)
    {
        // One that holds an address and connects nothing does not slow the others down.
        const auto connecting = std::count_if(accounts.begin(), accounts.end(), [now](const auto& entry) {
            return !entry.second.held.empty() && entry.second.lastAccepted &&
                   now - *entry.second.lastAccepted < ConnectedLately;
        });
        const double sharing = static_cast<double>(std::max<std::ptrdiff_t>(connecting, 1));
        // A burst of at least one: a rest ends only once a whole connection has been earned back.
        accountPace.SetPace(std::max(1.0, std::min(burstPerAccount, burstSharedByAccounts / sharing)),
                            std::min(perSecondPerAccount, perSecondSharedByAccounts / sharing), now);
    }

    bool UdtRequestSources::IsRestingLocked(std::uint32_t address) const
    {
        // An address resting on its own pace rests for everyone.
        if (pace.IsResting(address))
            return true;
        // Another account's user behind the same address is not held back for the first one's flood.
        bool held = false;
        for (const auto& entry : accounts)
        {
            if (entry.second.held.count(address) == 0)
                continue;
            if (!accountPace.IsResting(entry.second.paceKey))
                return false;
            held = true;
        }
        // An address held by no account is not resting unless its own pace says so.
        return held;
    }

    void UdtRequestSources::Proved(const std::string& address, const std::string& account,
                                   std::chrono::steady_clock::time_point now)
    {
        const std::optional<std::uint32_t> hostOrder = ParseIpv4(address);
        if (!hostOrder)
            return;
        const std::string key = AccountKey(account);
        bool rests = false;
        bool accountRests = false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            const auto brought = accounts.find(key);
            // Stamped before SharePaceLocked, so this account already counts among those
            // connecting.
            if (brought != accounts.end())
                brought->second.lastAccepted = now;
            SharePaceLocked(now);
            // The address is charged even when unlisted, but a rest is reported only for a listed
            // one.
            rests = pace.Accepted(*hostOrder, now) && allowed.count(*hostOrder) != 0;
            accountRests = brought != accounts.end() && accountPace.Accepted(brought->second.paceKey, now);
        }
        if (rests)
            PAL_LOG(Logging::Info, "UDT connection requests from " << address << " paused: more than its pace");
        if (accountRests)
            PAL_LOG(Logging::Info, "UDT connection requests of the account " << key << " paused: more than its pace");
        // A port that cannot take the shorter list keeps the longer one (logged by the port).
        if (rests || accountRests)
            RequestRefresh();
    }

    void UdtRequestSources::EndRests(std::chrono::steady_clock::time_point now)
    {
        bool ended = false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            // The share is recomputed first, so the rests end at the current pace.
            SharePaceLocked(now);
            // Both, whether or not the first ended a rest.
            const bool addressesEnded = pace.EndRests(now);
            ended = accountPace.EndRests(now) || addressesEnded;
        }
        if (ended)
            RequestRefresh();
    }

    std::size_t UdtRequestSources::Count() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return allowed.size();
    }

    void UdtRequestSources::AddPort(const std::weak_ptr<UdtRequestSourcesPort>& port)
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Expired ports are pruned here, so the list does not grow with ports that are gone.
        ports.erase(std::remove_if(ports.begin(), ports.end(), [](const auto& known) { return known.expired(); }),
                    ports.end());
        ports.push_back(port);
        // A new port has been quiet since nothing yet.
        if (const std::shared_ptr<UdtRequestSourcesPort> locked = port.lock())
            quietMarks.erase(locked.get());
    }

    void UdtRequestSources::Remove(const std::string& account, std::uint32_t address) noexcept
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            const auto found = allowed.find(address);
            // An address that is not listed has nothing to remove.
            if (found == allowed.end())
                return;
            if (--found->second != 0)
            {
                // Still listed for another grant: this one's room goes back at once.
                ReturnLocked(account, address);
                return;
            }
            allowed.erase(found);
            // A change of 0 keeps the entry until a complete refresh stamps it; the sequence tells
            // which refresh began after it was queued.
            returning.push_back(Returning{account, address, 0, nextReturning++});
        }
        // A port that cannot take the shorter list keeps the longer one, which only lets more through
        // until its next change; logged by the port. The address keeps its room until then.
        RequestRefresh();
    }

    void UdtRequestSources::RequestRefresh() noexcept
    {
        // Holds no owner: the sources may go while the refresh waits.
        refresher.Post([weak = weak_from_this()] {
            if (const std::shared_ptr<UdtRequestSources> sources = weak.lock())
                sources->RefreshPorts();
        });
    }

    void UdtRequestSources::WaitUntilRefreshed() const
    {
        // Blocks until the refresher has no posted work left.
        refresher.WaitUntilIdle();
    }

    std::vector<std::size_t> UdtRequestSources::PortRooms() const
    {
        // Live ports are gathered under the lock and queried after it, so a port's own lock is
        // never taken while this mutex is held.
        std::vector<std::shared_ptr<UdtRequestSourcesPort>> live;
        {
            std::lock_guard<std::mutex> lock(mutex);
            for (const std::weak_ptr<UdtRequestSourcesPort>& port : ports)
                if (std::shared_ptr<UdtRequestSourcesPort> locked = port.lock())
                    live.push_back(std::move(locked));
        }
        std::vector<std::size_t> rooms;
        for (const std::shared_ptr<UdtRequestSourcesPort>& port : live)
            if (const std::optional<std::size_t> room = port->RoomForRequestSources())
                rooms.push_back(*room);
        return rooms;
    }

    bool UdtRequestSources::RefreshPorts()
    {
        std::vector<std::shared_ptr<UdtRequestSourcesPort>> live;
        std::uint64_t before = 0;
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Only entries queued before this refresh began are stamped; one queued meanwhile may
            // have been missed by a port's read.
            before = nextReturning;
            for (const std::weak_ptr<UdtRequestSourcesPort>& port : ports)
                if (std::shared_ptr<UdtRequestSourcesPort> locked = port.lock())
                    live.push_back(std::move(locked));
        }
        bool refreshed = true;
        for (const std::shared_ptr<UdtRequestSourcesPort>& port : live)
            refreshed = port->RefreshRequestSources() && refreshed;
        if (refreshed)
        {
            // Every port read the list after these addresses had left it.
            std::lock_guard<std::mutex> lock(mutex);
            ++changes;
            for (Returning& entry : returning)
                if (entry.change == 0 && entry.sequence < before)
                    entry.change = changes;
        }
        return refreshed;
    }
}
