#include "Vantorel/Core/Common/Channel/ServerStreamTributaries.h"

#include "Pal/Network/Socket.h"
#include "Pal/Network/UdtSocket.h"
#include "Vantorel/Core/Common/Channel/DataChannel.h"
#include "Vantorel/Core/Common/Channel/StreamTributary.h"

#include <utility>

namespace Vantorel::Core::Common::Channel
{
    namespace
    {
        template <typename Connection>
        std::unique_ptr<ITributary> MakeServerStreamTributary(std::shared_ptr<Connection> socket, DataChannel* channel,
                                                              const Types::Network::OptionalBandwidth& limit)
        {
            return std::make_unique<StreamTributary>(
                [channel]() {
                    if (channel != nullptr)
                        channel->SetState(Types::Transfer::TransferPhase::Transferring);
                },
                [socket](const void* bytes, int count, Pal::Network::NetworkError* error) {
                    return socket->Send(bytes, count, error);
                },
                [socket](void* bytes, int count, Pal::Network::NetworkError* error) {
                    return socket->Receive(bytes, count, error);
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
