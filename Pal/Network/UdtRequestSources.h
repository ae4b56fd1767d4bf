#pragma once

#include "Pal/Network/UdtRequestPace.h"
#include "Pal/Network/UdtRequestSourcesPort.h"
#include "Pal/Threading/CoalescingWorker.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Pal::Network
{
    class UdtPeerLedger;

    // The IPv4 addresses from which the UDT ports that hold their connections (UdtAdmission) take
    // connection requests: those of users about to connect. A port given these sources lists them in
    // its packet filter, which drops every other address's request before the library sees it, and so
    // the library never meets an address that is not in the process's UdtPeerLedger. The list counts
    // against each port's room in the socket's option memory, like its connections, and fails closed:
    // an address for which a port measured no room is not allowed, and one whose filter the kernel
    // refuses after all is not listed (its requests are dropped) until a later change goes in.
    //
    // The filters are installed off the callers' threads (Allow and Remove run on the server's request
    // turn): every change asks this object's refresher to install the current list on every port, the
    // latest list only, and a port whose filter lists it already installs nothing.
    //
    // Requests are paced per address and per account (UdtRequestPace), counted by the connections that
    // proved they belong to the account's session from that address (their data-channel handshake
    // named a transfer the server granted there): an address past its pace, or whose every account is
    // past its own, is left out of the filters until the rest ends, so that one user flooding valid
    // requests, from its own address or from the several its sessions bring, cannot fill the
    // library's queue for everyone else. A connection that proves nothing is never counted there:
    // anyone can complete the library's handshake blind from a forged source, and a stranger forging
    // a user's address must not make the user's own requests rest. It keeps its room meanwhile, so
    // that its return always fits. The accounts that connected lately share one burst and pace once
    // they are many, so that many accounts flooding together cannot either.
    //
    // An address holds its room in the UdtPeerLedger while it is allowed, and keeps it for good once
    // the library has begun a connection from it (Met, told by the port's listening socket as soon as
    // the library has registered the connection, whether or not anyone accepts it). When an address
    // leaves the filters, its hold is given back only after every port was quiet (GiveBackUpTo): a
    // request of the address queued on the port before the filter dropped it has been read, and the
    // peer of every connection the library began since is known. A connection whose peer the port
    // could not learn (it broke or ended first) makes every address allowed or waiting for its
    // give-back count as met. So that one account cannot take the ledger's room for good once it is
    // scarce (UdtPeerLedger::IsScarce), the addresses an account brings that the library may remember
    // are bounded then (NewAddressesPerAccount): those held and those met while it held them, counted
    // once each. While the ledger has plenty, any account's new address is served.
    //
    // Shared by a server's ports and by each port's replacement. mutex guards allowed, pace,
    // accountPace, nextAccountPaceKey, ports, quietMarks, accounts, returning, changes and nextReturning; it is
    // never held while a port is asked anything (a port reads Addresses and Count under its own lock),
    // and the ledger's is taken under it. refresher has its own lock, never held while a filter is installed.
    class UdtRequestSources : public std::enable_shared_from_this<UdtRequestSources>
    {
    public:
        // One user's place in the list; the address leaves the list when its last grant goes.
        class Grant
        {
        public:
            Grant(Grant&& other) noexcept = default;
            Grant& operator=(Grant&& other) noexcept;
            Grant(const Grant&) = delete;
            Grant& operator=(const Grant&) = delete;
            ~Grant();

        private:
            friend class UdtRequestSources;
            Grant(std::shared_ptr<UdtRequestSources> sources, std::string account, std::uint32_t address);
            void Release() noexcept;

            std::shared_ptr<UdtRequestSources> sources;
            std::string account;
            std::uint32_t address = 0;
        };

        // Each address may have a burst of connections accepted at once, then so many a second.
        static constexpr double RequestBurstPerAddress = 16;
        static constexpr double RequestsPerSecondPerAddress = 4;
        // And each account as much, whatever the addresses its sessions come from: the accept loop takes
        // only eight times that a second, for everyone.
        static constexpr double RequestBurstPerAccount = 16;
        static constexpr double RequestsPerSecondPerAccount = 4;
        // Past a few accounts that connected lately, they share this burst (the accept loop's) and
        // this pace (half the loop's): a flooder in the filters fills the library's short queue in an
        // instant, so the queue must stand empty much of the time for a newcomer's request to find
        // room, however many accounts flood at once.
        static constexpr double RequestBurstSharedByAccounts = 32;
        static constexpr double RequestsPerSecondSharedByAccounts = 16;
        // How long after its last connection an account still shares them.
        static constexpr std::chrono::seconds ConnectedLately{10};

        // Once the ledger is scarce: as many as one account's UDT transfers at once.
        static constexpr std::size_t NewAddressesPerAccount = 16;

        explicit UdtRequestSources(UdtPeerLedger& ledger, double burstPerAddress = RequestBurstPerAddress,
                                   double perSecondPerAddress = RequestsPerSecondPerAddress,
                                   std::size_t newAddressesPerAccount = NewAddressesPerAccount,
                                   double burstPerAccount = RequestBurstPerAccount,
                                   double perSecondPerAccount = RequestsPerSecondPerAccount,
                                   double burstSharedByAccounts = RequestBurstSharedByAccounts,
                                   double perSecondSharedByAccounts = RequestsPerSecondSharedByAccounts);

        // Requests from the address (IPv4 text) of the account's user reach the library while the
        // grant lives (once the refresher installed the filters). None, with the reason, when the
        // address is not IPv4 text, the ledger is scarce and the account has brought its share of new
        // addresses, the process has met as many peers as the library can remember, or a port's filter
        // has no room for it. Installs nothing itself.
        std::optional<Grant> Allow(const std::string& address, const std::string& account, std::string& reason);

        // The library began a connection from the address (IPv4 text): it keeps its room for good.
        void Met(const std::string& address);
        // The library began a connection from an address nobody learned: every address allowed or
        // waiting for its give-back keeps its room for good.
        void MetUnknownPeer();
        // Marks the filters' changes: a port takes one before it waits to be quiet, and once it was
        // quiet (and knows the peer of every connection it began) tells it here. The rooms of the
        // addresses that left before the earliest mark of the live ports go back; without a port
        // (none is live) the mark alone decides.
        std::uint64_t ChangeMark() const;
        void GiveBackUpTo(std::uint64_t mark, const UdtRequestSourcesPort* port = nullptr);

        // The addresses whose requests reach the library now, in host order: the allowed ones not resting.
        std::vector<std::uint32_t> Addresses() const;
        // The allowed addresses, resting or not: the room they take.
        std::size_t Count() const;

        // A connection from the address (IPv4 text; anything else is not counted) proved it belongs
        // to a session of the account: counted for both. An address or account that this puts past
        // its pace rests from now on.
        void Proved(const std::string& address, const std::string& account, std::chrono::steady_clock::time_point now);
        // Lets the addresses whose rest is over send requests again; for the accept loops, often.
        void EndRests(std::chrono::steady_clock::time_point now);

        // The port lists the addresses from now on and is told of each change; it is forgotten once gone.
        void AddPort(const std::weak_ptr<UdtRequestSourcesPort>& port);

        // Waits until the refresher has nothing left to install: every change made before the call has
        // gone into the filters (or met a refusal, logged by the port).
        void WaitUntilRefreshed() const;

    private:
        // What an account brought: per address the grants and give-backs still to come.
        struct AccountAddresses
        {
            std::map<std::uint32_t, std::size_t> held;
            std::set<std::uint32_t> met;
            // Its entry in accountPace.
            std::uint32_t paceKey = 0;
            // When a connection of one of its sessions last proved itself.
            std::optional<std::chrono::steady_clock::time_point> lastAccepted;
        };
        // A grant's address that left the filters; its room goes back once its port was quiet.
        struct Returning
        {
            std::string account;
            std::uint32_t address = 0;
            // The change after which no filter lists it; 0 until one is known to have gone in.
            std::uint64_t change = 0;
            // In the order they left.
            std::uint64_t sequence = 0;
        };

        void Remove(const std::string& account, std::uint32_t address) noexcept;
        // Asks the refresher to run RefreshPorts soon; posts made before it begins run it once.
        void RequestRefresh() noexcept;
        // Has every live port install the current list; false when one could not. After a success
        // no filter lists an address that had left before it began. On the refresher only.
        bool RefreshPorts();
        // The room for request sources that each live, attached port measured, in entries.
        std::vector<std::size_t> PortRooms() const;
        // Gives back the room one grant held.
        void ReturnLocked(const std::string& account, std::uint32_t address);
        void MetLocked(std::uint32_t address);
        std::size_t BroughtLocked(const AccountAddresses& brought) const;
        // Whether the address's requests are held back: it rests, or every account holding it does.
        bool IsRestingLocked(std::uint32_t address) const;
        // Each account's burst and pace: its own, or its part of the shared ones among the accounts
        // that connected lately.
        void SharePaceLocked(std::chrono::steady_clock::time_point now);

        UdtPeerLedger& ledger;
        mutable std::mutex mutex;
        // Each address with its count of grants.
        std::map<std::uint32_t, std::size_t> allowed;
        UdtRequestPace pace;
        // Keyed by AccountAddresses::paceKey.
        UdtRequestPace accountPace;
        std::uint32_t nextAccountPaceKey = 0;
        const double burstPerAccount;
        const double perSecondPerAccount;
        const double burstSharedByAccounts;
        const double perSecondSharedByAccounts;
        std::vector<std::weak_ptr<UdtRequestSourcesPort>> ports;
        // The change mark each live port was last quiet after.
        std::map<const UdtRequestSourcesPort*, std::uint64_t> quietMarks;
        const std::size_t newAddressesPerAccount;
        std::map<std::string, AccountAddresses> accounts;
        std::vector<Returning> returning;
        std::uint64_t changes = 0;
        std::uint64_t nextReturning = 0;
        // Last: stopped before the rest goes.
        Threading::CoalescingWorker refresher;
    };
}
