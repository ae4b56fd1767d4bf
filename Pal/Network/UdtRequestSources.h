#pragma once

#include "Pal/Network/UdtRequestPace.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Pal::Network
{
    class UdtAdmission;
    class UdtPeerLedger;

    // The IPv4 addresses from which the UDT ports that hold their connections (UdtAdmission) take
    // connection requests: those of users about to connect. A port given these sources lists them in
    // its packet filter, which drops every other address's request before the library sees it, and so
    // the library never meets an address that is not in the process's UdtPeerLedger. The list counts
    // against each port's room in the socket's option memory, like its connections, and fails closed:
    // an address that a port's filter cannot take is not allowed.
    //
    // Requests are paced per address (UdtRequestPace), counted by the connections the ports accept: an
    // address past its pace is left out of the filters until its rest ends, so that one user flooding
    // valid requests from its own address cannot fill the library's queue for everyone else. It keeps
    // its room meanwhile, so that its return always fits.
    //
    // Shared by a server's ports and by each port's replacement. mutex guards allowed, pace and ports; it is
    // never held while a port installs its filter (a port reads Addresses under its own lock).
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
            Grant(std::shared_ptr<UdtRequestSources> sources, std::uint32_t address);
            void Release() noexcept;

            std::shared_ptr<UdtRequestSources> sources;
            std::uint32_t address = 0;
        };

        // Each address may have a burst of connections accepted at once, then so many a second.
        static constexpr double RequestBurstPerAddress = 16;
        static constexpr double RequestsPerSecondPerAddress = 4;

        explicit UdtRequestSources(UdtPeerLedger& ledger, double burstPerAddress = RequestBurstPerAddress,
                                   double perSecondPerAddress = RequestsPerSecondPerAddress);

        // Requests from the address (IPv4 text) reach the library while the grant lives. None, with the
        // reason, when the address is not IPv4 text, the process has met as many peers as the library
        // can remember, or a port's filter has no room for it.
        std::optional<Grant> Allow(const std::string& address, std::string& reason);

        // The addresses whose requests reach the library now, in host order: the allowed ones not resting.
        std::vector<std::uint32_t> Addresses() const;
        // The allowed addresses, resting or not: the room they take.
        std::size_t Count() const;

        // A port accepted a connection from the address (IPv4 text; anything else is not counted).
        // One that this puts past its pace rests from now on.
        void Accepted(const std::string& address, std::chrono::steady_clock::time_point now);
        // Lets the addresses whose rest is over send requests again; for the accept loops, often.
        void EndRests(std::chrono::steady_clock::time_point now);

        // The port lists the addresses from now on and is told of each change; it is forgotten once gone.
        void AddPort(const std::weak_ptr<UdtAdmission>& port);

    private:
        void Remove(std::uint32_t address) noexcept;
        // Has every live port install the current list; false when one could not.
        bool RefreshPorts();

        UdtPeerLedger& ledger;
        mutable std::mutex mutex;
        // Each address with its count of grants.
        std::map<std::uint32_t, std::size_t> allowed;
        UdtRequestPace pace;
        std::vector<std::weak_ptr<UdtAdmission>> ports;
    };
}
