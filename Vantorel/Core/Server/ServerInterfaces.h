#pragma once

#include "Pal/Network/NetworkAdapter.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Which network interfaces a server listens on, and on which ports.
namespace Vantorel::Core::Server
{
    class IConfigurationCallback;

    constexpr std::int32_t DefaultControlPort = 30303;
    constexpr std::int32_t DefaultTcpDataPort = 30304;
    constexpr std::int32_t DefaultFirstUdtDataPort = 5001;

    // A dotted IPv4 address (the platform's parser); nothing for the empty text, host names
    // ("localhost" included) and anything else that is no address.
    std::optional<std::uint32_t> ParseInterfaceAddress(const std::string& text);

    // The interfaces to serve: every adapter, in the platform's order, when nothing is configured;
    // otherwise the first loopback adapter (when there is one) followed by the first adapter of each
    // configured address, in configuration order. Entries that are no address or belong to no
    // adapter add nothing, and an adapter is never listed twice (a configured loopback address
    // included).
    std::vector<Pal::Network::NetworkAdapter> SelectServerInterfaces(
        const std::vector<std::string>& configuredInterfaces,
        const std::vector<Pal::Network::NetworkAdapter>& adapters);

    // The configured port of the interface, or the default when the configuration says 0.
    std::int32_t ControlPortOrDefault(IConfigurationCallback& configuration,
                                      const Pal::Network::NetworkAdapter& networkInterface);
    std::int32_t TcpDataPortOrDefault(IConfigurationCallback& configuration,
                                      const Pal::Network::NetworkAdapter& networkInterface);
    // The first UDT data port of the allotment: the configured UDP data port, 5001 for 0.
    std::int32_t FirstUdtDataPortOrDefault(IConfigurationCallback& configuration);

    // The UDT data port of an allotted slot (UdpPortAllotment counts from its FirstPort in interface
    // order): the configured first port, or 5001 for 0, plus the slot's place.
    std::int32_t UdtDataPortOfAllotted(std::int32_t firstUdtDataPort, std::int32_t allottedPort);

    // The ports one interface listens on.
    struct InterfacePorts
    {
        Pal::Network::NetworkAdapter networkInterface;
        std::int32_t controlPort = 0;
        std::int32_t tcpDataPort = 0;
        std::int32_t udtDataPort = 0;
    };

    // What a server that opens now with this configuration listens on: the interfaces it selects
    // from the adapters and, per interface, its three ports as Open allots them (the UDT data ports
    // in interface order, one per address).
    std::vector<InterfacePorts> PlanServerPorts(IConfigurationCallback& configuration,
                                                const std::vector<Pal::Network::NetworkAdapter>& adapters);

    // The interface list at info level: "Available interfaces..." and one line per interface with its
    // name, physical address ("loopback" without one), its three ports and its address.
    void LogAvailableInterfaces(const std::vector<Pal::Network::NetworkAdapter>& interfaces,
                                IConfigurationCallback& configuration,
                                const std::function<std::int32_t(const std::string& address)>& udtDataPortOf);
}
