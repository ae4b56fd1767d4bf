#include "Vantorel/Host/ListeningPorts.h"

#include "Pal/Network/NetworkAdapter.h"
#include "Pal/Network/PortProbe.h"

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

        std::vector<std::string> ServedAddresses(const std::vector<std::string>& configured)
        {
            const std::vector<Pal::Network::NetworkAdapter> adapters = Pal::Network::GetNetworkAdapters();
            std::vector<std::string> addresses;
            const auto add = [&](const std::string& address) {
                if (std::find(addresses.begin(), addresses.end(), address) == addresses.end())
                    addresses.push_back(address);
            };
            for (const Pal::Network::NetworkAdapter& adapter : adapters)
            {
                if (configured.empty() || adapter.GetKind() == Pal::Network::NetworkAdapter::LoopbackKind)
                {
                    add(adapter.GetAddressText());
                    if (!configured.empty())
                        break;
                }
            }
            for (const std::string& address : configured)
            {
                const bool present = std::any_of(adapters.begin(), adapters.end(), [&](const auto& adapter) {
                    return adapter.GetAddressText() == address;
                });
                if (present)
                    add(address);
            }
            return addresses;
        }
    }

    std::string ListeningPort::Describe() const
    {
        return std::string(isUdp ? "UDP" : "TCP") + " port " + std::to_string(port) + " on " + address;
    }

    std::vector<ListeningPort> PlanListeningPorts(const ServerSettings& settings)
    {
        std::vector<ListeningPort> ports;
        const std::int32_t firstUdpPort = EffectivePort(settings.udpDataPort, DefaultUdpDataPort);
        std::int32_t index = 0;
        for (const std::string& address : ServedAddresses(settings.interfaces))
        {
            ports.push_back({address, EffectivePort(settings.controlPort, DefaultControlPort), false});
            ports.push_back({address, EffectivePort(settings.tcpDataPort, DefaultTcpDataPort), false});
            ports.push_back({address, firstUdpPort + index, true});
            ++index;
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
            free.erase(std::remove_if(free.begin(), free.end(), [](const ListeningPort& port) { return !IsFree(port); }),
                       free.end());
            if (free.empty() || std::chrono::steady_clock::now() >= deadline)
                return free;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
}
