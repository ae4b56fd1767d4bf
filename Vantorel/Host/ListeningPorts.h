#pragma once

#include <cstdint>

#include <chrono>
#include <string>
#include <vector>

namespace Vantorel::Core::Server
{
    class IConfigurationCallback;
}

namespace Vantorel::Host
{
    // One port the server is to listen on.
    struct ListeningPort
    {
        std::string address;
        std::int32_t port = 0;
        bool isUdp = false;

        // "TCP port 30303 on 127.0.0.1"
        std::string Describe() const;
    };

    // The ports a server opened with this configuration listens on, as the server itself chooses its
    // interfaces and numbers its UDT data ports: per interface its control, TCP data and UDP data port.
    std::vector<ListeningPort> PlanListeningPorts(Core::Server::IConfigurationCallback& configuration);

    // The planned ports that something holds already; empty when the server can start.
    std::vector<ListeningPort> FindTakenPorts(const std::vector<ListeningPort>& ports);

    // Waits until every port is held (by the server that was just opened); the ones still free at the deadline.
    std::vector<ListeningPort> WaitUntilHeld(const std::vector<ListeningPort>& ports, std::chrono::milliseconds timeout);
}
