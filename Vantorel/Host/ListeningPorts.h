#pragma once

#include "Vantorel/Host/ServerSettings.h"

#include <chrono>
#include <string>
#include <vector>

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

    // The ports the server opens with these settings: per interface the control and TCP data ports,
    // and a UDP data port counted up from the configured first one in interface order. The interfaces
    // are the loopback and the configured addresses that this machine has, or all its adapters when
    // none is configured.
    std::vector<ListeningPort> PlanListeningPorts(const ServerSettings& settings);

    // The planned ports that something holds already; empty when the server can start.
    std::vector<ListeningPort> FindTakenPorts(const std::vector<ListeningPort>& ports);

    // Waits until every port is held (by the server that was just opened); the ones still free at the deadline.
    std::vector<ListeningPort> WaitUntilHeld(const std::vector<ListeningPort>& ports, std::chrono::milliseconds timeout);
}
