#pragma once

#include "Pal/Network/PeerRoom.h"
#include "Vantorel/Core/Common/Channel/StreamTributary.h"

#include <functional>
#include <memory>
#include <utility>

namespace Vantorel::Core::Common::Channel
{
    // Sees the result of every receive (and its error record) and may replace it.
    using ReceiveCheck = std::function<int(int received, Pal::Network::NetworkError* error)>;

    // A stream tributary over a TCP or UDT socket it shares, client and server alike: sends and
    // receives go straight to the socket, which stays for as long as the tributary does; the first
    // data received calls onFirstData; checkReceive, when given, sees every receive's result. A send's
    // idle limit asks the socket whether its peer has room (Pal::Network::PeerRoomOf).
    template <typename Connection>
    std::unique_ptr<ITributary> MakeSocketStreamTributary(std::shared_ptr<Connection> connection,
                                                          std::function<void()> onFirstData,
                                                          const Types::Network::OptionalBandwidth& limit,
                                                          ReceiveCheck checkReceive = {})
    {
        return std::make_unique<StreamTributary>(
            std::move(onFirstData),
            [connection](const void* bytes, int count, Pal::Network::NetworkError* error) {
                return connection->Send(bytes, count, error);
            },
            [connection, checkReceive = std::move(checkReceive)](void* bytes, int count,
                                                                 Pal::Network::NetworkError* error) {
                const int received = connection->Receive(bytes, count, error);
                return checkReceive ? checkReceive(received, error) : received;
            },
            limit, [connection] { return Pal::Network::PeerRoomOf(*connection); });
    }
}
