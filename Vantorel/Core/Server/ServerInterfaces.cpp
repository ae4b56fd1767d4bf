/*
 * Works out which network adapters the server listens on and the ports each one uses, then logs
 * them. SelectServerInterfaces filters the platform's adapters by the configured addresses, and
 * the port helpers substitute defaults wherever the configuration returns 0. PlanServerPorts
 * combines both and gives each selected interface a UDT data port from one allotment shared across
 * its loop. Because that allotment is consulted in loop order, the plan depends on interfaces
 * being processed in selection order.
 */
#include "Vantorel/Core/Server/ServerInterfaces.h"

#include "Pal/Logging/Logging.h"
#include "Pal/Network/Ipv4Address.h"
#include "Vantorel/Core/Server/IConfigurationCallback.h"
#include "Vantorel/Core/Server/UdpPortAllotment.h"

#include <algorithm>

namespace Vantorel::Core::Server
{
    namespace
    {
        using Pal::Network::NetworkAdapter;

        bool IsListed(const std::vector<NetworkAdapter>& list, const NetworkAdapter& adapter)
        {
            return std::any_of(list.begin(), list.end(), [&](const NetworkAdapter& listed) {
                // An adapter counts as listed only when both its address and its name match, so
                // two adapters sharing an address under different names would both be kept.
                return listed.GetAddress() == adapter.GetAddress() && listed.GetName() == adapter.GetName();
            });
        }

        std::int32_t OrDefault(std::int32_t port, std::int32_t defaultPort)
        {
            // Only 0 means unset; any other value, negative included, is passed through unchanged.
            return port == 0 ? defaultPort : port;
        }
    }

    std::optional<std::uint32_t> ParseInterfaceAddress(const std::string& text)
    {
        std::uint32_t address = 0;
        // Empty text is rejected before the parser ever sees it.
        if (text.empty() || !Pal::Network::TryParseIpv4Address(text, address))
            return std::nullopt;
        return address;
    }

    std::vector<NetworkAdapter> SelectServerInterfaces(const std::vector<std::string>& configuredInterfaces,
                                                       const std::vector<NetworkAdapter>& adapters)
    {
        // With no configuration every adapter is served, loopback included, and nothing is
        // de-duplicated.
        if (configuredInterfaces.empty())
            return adapters;

        std::vector<NetworkAdapter> selected;
        // Once interfaces are configured, the first loopback adapter leads the list whether or not
        // its address is among them.
        const auto loopback = std::find_if(adapters.begin(), adapters.end(), [](const NetworkAdapter& adapter) {
            return adapter.GetKind() == NetworkAdapter::LoopbackKind;
        });
        if (loopback != adapters.end())
            selected.push_back(*loopback);

        for (const std::string& configured : configuredInterfaces)
        {
            const std::optional<std::uint32_t> address = ParseInterfaceAddress(configured);
            // Entries that don't parse, such as host names, are skipped rather than failing the
            // whole selection.
            if (!address)
                continue;
            const auto match = std::find_if(adapters.begin(), adapters.end(), [&](const NetworkAdapter& adapter) {
                // Only the address is compared, so the first adapter with that address is taken.
                // If that is the loopback adapter already added, configuring its address adds
                // nothing.
                return adapter.GetAddress() == *address;
            });
            // A second entry would start a second set of listeners on the same address and ports.
            if (match != adapters.end() && !IsListed(selected, *match))
                selected.push_back(*match);
        }
        return selected;
    }

    std::int32_t ControlPortOrDefault(IConfigurationCallback& configuration, const NetworkAdapter& networkInterface)
    {
        return OrDefault(configuration.GetControlPort(networkInterface), DefaultControlPort);
    }

    std::int32_t TcpDataPortOrDefault(IConfigurationCallback& configuration, const NetworkAdapter& networkInterface)
    {
        return OrDefault(configuration.GetTcpDataPort(networkInterface), DefaultTcpDataPort);
    }

    std::int32_t FirstUdtDataPortOrDefault(IConfigurationCallback& configuration)
    {
        return OrDefault(configuration.GetUdpDataPort(), DefaultFirstUdtDataPort);
    }

    std::int32_t UdtDataPortOfAllotted(std::int32_t firstUdtDataPort, std::int32_t allottedPort)
    {
        // For example, with a first port of 0 and an allotted port two past
        // UdpPortAllotment::FirstPort, the result is 5001 + 2 = 5003. A first port of 6000 with
        // the slot at FirstPort gives 6000.
        return OrDefault(firstUdtDataPort, DefaultFirstUdtDataPort) + (allottedPort - UdpPortAllotment::FirstPort);
    }

    std::vector<InterfacePorts> PlanServerPorts(IConfigurationCallback& configuration,
                                                const std::vector<NetworkAdapter>& adapters)
    {
        std::vector<std::string> configured;
        configuration.GetInterfaces(configured);
        // Read once before the loop so that every interface counts from the same base.
        const std::int32_t firstUdtDataPort = FirstUdtDataPortOrDefault(configuration);
        // A fresh allotment for each plan, so the slots depend only on the interfaces selected in
        // this call.
        UdpPortAllotment allotment;
        std::vector<InterfacePorts> plan;
        for (const NetworkAdapter& networkInterface : SelectServerInterfaces(configured, adapters))
        {
            InterfacePorts ports;
            ports.networkInterface = networkInterface;
            ports.controlPort = ControlPortOrDefault(configuration, networkInterface);
            ports.tcpDataPort = TcpDataPortOrDefault(configuration, networkInterface);
            ports.udtDataPort =
                UdtDataPortOfAllotted(firstUdtDataPort, allotment.Allocate(networkInterface.GetAddressText()));
            plan.push_back(std::move(ports));
        }
        return plan;
    }

    void LogAvailableInterfaces(const std::vector<NetworkAdapter>& interfaces, IConfigurationCallback& configuration,
                                const std::function<std::int32_t(const std::string& address)>& udtDataPortOf)
    {
        Pal::Logging::Log(Pal::Logging::Info, "Available interfaces...");
        for (const NetworkAdapter& networkInterface : interfaces)
        {
            // Asked even when the line is not logged: the UDT ports are allotted in interface order.
            const std::int32_t controlPort = ControlPortOrDefault(configuration, networkInterface);
            const std::int32_t tcpDataPort = TcpDataPortOrDefault(configuration, networkInterface);
            // The UDT port comes from the caller's function rather than from an allotment made
            // here, so the logged value is whatever the caller's mapping gives for this address.
            const std::int32_t udtDataPort = udtDataPortOf(networkInterface.GetAddressText());
            // Any adapter without a physical address is labelled "loopback", whatever its kind.
            const std::string mac = networkInterface.GetPhysicalAddress().empty()
                                        ? std::string("loopback")
                                        : networkInterface.GetMacAddressString();
            PAL_LOG(Pal::Logging::Info, "    " << networkInterface.GetName() << ", mac: " << mac << ", control port: "
                                              << controlPort << ", tcp data port: " << tcpDataPort
                                              << ", udp data port: " << udtDataPort
                                              << ", address: " << networkInterface.GetAddressText());
        }
    }
}
