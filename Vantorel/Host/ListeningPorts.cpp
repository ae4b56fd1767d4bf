/*
 * Turns the server's planned interfaces into a flat list of ports and probes each one.
 * PlanListeningPorts asks Core::Server::PlanServerPorts for the plan over the machine's network
 * adapters and yields three entries per interface, in plan order. FindTakenPorts probes that list
 * once, before the server starts. WaitUntilHeld polls it again after the server has been opened.
 * Both probes go through IsFree, which picks the TCP or UDP check by the entry's flag.
 */
#include "Vantorel/Host/ListeningPorts.h"

#include "Pal/Network/NetworkAdapter.h"
#include "Pal/Network/PortProbe.h"
#include "Vantorel/Core/Server/ServerInterfaces.h"

#include <algorithm>
#include <thread>

namespace Vantorel::Host
{
    namespace
    {
        bool IsFree(const ListeningPort& port)
        {
            return port.isUdp ? Pal::Network::IsUdpPortFree(port.address, port.port)
                              : Pal::Network::IsTcpPortFree(port.address, port.port);
        }
    }

    std::string ListeningPort::Describe() const
    {
        return std::string(isUdp ? "UDP" : "TCP") + " port " + std::to_string(port) + " on " + address;
    }

    std::vector<ListeningPort> PlanListeningPorts(Core::Server::IConfigurationCallback& configuration)
    {
        std::vector<ListeningPort> ports;
        for (const Core::Server::InterfacePorts& planned :
             Core::Server::PlanServerPorts(configuration, Pal::Network::GetNetworkAdapters()))
        {
            const std::string address = planned.networkInterface.GetAddressText();
            // The control and TCP data ports are probed as TCP; only the UDT data port, which runs
            // over UDP, is marked isUdp.
            ports.push_back({address, planned.controlPort, false});
            ports.push_back({address, planned.tcpDataPort, false});
            ports.push_back({address, planned.udtDataPort, true});
        }
        return ports;
    }

    std::vector<ListeningPort> FindTakenPorts(const std::vector<ListeningPort>& ports)
    {
        std::vector<ListeningPort> taken;
        for (const ListeningPort& port : ports)
        {
            if (!IsFree(port))
                taken.push_back(port);
        }
        return taken;
    }

    std::vector<ListeningPort> WaitUntilHeld(const std::vector<ListeningPort>& ports, std::chrono::milliseconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        std::vector<ListeningPort> free = ports;
        while (true)
        {
            // A port found taken drops out of the list for good, so each pass probes only the
            // ports still free.
            free.erase(std::remove_if(free.begin(), free.end(), [](const ListeningPort& port) { return !IsFree(port); }),
                       free.end());
            // The deadline is checked only after a probe, so even a zero timeout probes every port
            // once.
            if (free.empty() || std::chrono::steady_clock::now() >= deadline)
                return free;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
}
