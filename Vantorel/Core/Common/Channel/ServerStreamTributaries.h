#pragma once

#include "Vantorel/Core/Types/Network/BandwidthBitsPerSecond.h"

#include <memory>

namespace Pal::Network
{
    class Socket;
    class UdtSocket;
}

namespace Vantorel::Core::Common::Channel
{
    class DataChannel;
    class ITributary;

    // The tributaries of a server's data connection. Each sends and receives on the socket it shares,
    // so the socket stays for as long as the tributary does, and the first data received starts the
    // channel's clock. The channel owns the tributary and stops it before it goes, so it is there
    // whenever the tributary calls it.
    std::unique_ptr<ITributary> MakeServerTcpStreamTributary(std::shared_ptr<Pal::Network::Socket> socket,
                                                             DataChannel* channel,
                                                             const Types::Network::OptionalBandwidth& limit);
    std::unique_ptr<ITributary> MakeServerUdtStreamTributary(std::shared_ptr<Pal::Network::UdtSocket> socket,
                                                             DataChannel* channel,
                                                             const Types::Network::OptionalBandwidth& limit);
}
