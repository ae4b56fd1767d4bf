#pragma once

#include <string>

namespace Pal::Network
{
    // Whether this process could bind the IPv4 address and port right now: a program that must not
    // start half-open asks before it listens, and afterwards to see that its own listeners hold them.
    // TCP binds with address reuse, as the listeners do, so connections that are closing do not count.
    bool IsTcpPortFree(const std::string& address, int port);
    bool IsUdpPortFree(const std::string& address, int port);
}
