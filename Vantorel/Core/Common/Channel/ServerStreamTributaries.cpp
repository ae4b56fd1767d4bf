/*
 * Builds server-side stream tributaries for TCP and UDT sockets by sending both through one
 * template. That template wraps MakeSocketStreamTributary with a first-data callback that moves
 * the channel to the Transferring phase. The two public functions differ only in the socket type.
 * Neither passes a receive check, so every receive result goes through unchanged.
 */
#include "Vantorel/Core/Common/Channel/ServerStreamTributaries.h"

#include "Pal/Network/Socket.h"
#include "Pal/Network/UdtSocket.h"
#include "Vantorel/Core/Common/Channel/DataChannel.h"
#include "Vantorel/Core/Common/Channel/SocketStreamTributary.h"

#include <utility>

namespace Vantorel::Core::Common::Channel
{
    namespace
    {
        template <typename Connection>
        std::unique_ptr<ITributary> MakeServerStreamTributary(std::shared_ptr<Connection> socket, DataChannel* channel,
                                                              const Types::Network::OptionalBandwidth& limit)
        {
            // The raw channel pointer is captured by value. It stays valid only because the
            // channel stops the tributary before it goes.
            return MakeSocketStreamTributary(
                std::move(socket),
                [channel]() {
                    // A null channel is allowed: the first data then causes no phase change.
                    if (channel != nullptr)
                        channel->SetState(Types::Transfer::TransferPhase::Transferring);
                },
                limit);
        }
    }

    std::unique_ptr<ITributary> MakeServerTcpStreamTributary(std::shared_ptr<Pal::Network::Socket> socket,
                                                             DataChannel* channel,
                                                             const Types::Network::OptionalBandwidth& limit)
    {
        return MakeServerStreamTributary(std::move(socket), channel, limit);
    }

    std::unique_ptr<ITributary> MakeServerUdtStreamTributary(std::shared_ptr<Pal::Network::UdtSocket> socket,
                                                             DataChannel* channel,
                                                             const Types::Network::OptionalBandwidth& limit)
    {
        return MakeServerStreamTributary(std::move(socket), channel, limit);
    }
}
