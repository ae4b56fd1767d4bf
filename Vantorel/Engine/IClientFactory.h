#pragma once

#include "Vantorel/Core/Common/Channel/ChannelType.h"
#include "Vantorel/Engine/IClient.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace Vantorel::Engine
{
    // Creates clients and keeps them until they are released.
    class IClientFactory
    {
    public:
        virtual ~IClientFactory() = default;

        // The local computer's file system, in process.
        virtual std::shared_ptr<IClient> CreateLocalClient() = 0;
        // A client of one server, not yet connected:
        // - isSimulated: its transfers read and write no file;
        // - defaultChannelType: the data-channel type when neither the connect call nor the server
        //   names one;
        // - socketBufferSize: asked for the data sockets (32 MiB when absent);
        // - maximumUdpSegmentSize: the initial GetMaximumUdpSegmentSize (not range-checked here);
        // - sessionNumericValue: kept with the control channel; a negative value counts as absent.
        virtual std::shared_ptr<IClient> CreateRemoteClient(bool isSimulated,
                                                            Core::Common::Channel::ChannelType defaultChannelType,
                                                            const std::optional<std::int32_t>& socketBufferSize,
                                                            const std::optional<std::int32_t>& maximumUdpSegmentSize,
                                                            const std::optional<std::int64_t>& sessionNumericValue) = 0;
        // When the factory holds the client: disconnects it (waiting for that), forgets it, drops the
        // jobs still in its queue (each holds the client) and returns true. Otherwise false, and nothing happens. Must not be called from inside an operation of
        // that client.
        virtual bool ReleaseClient(std::shared_ptr<IClient> client) = 0;

        // This program's own additions come after the slots every implementation has, so that those
        // keep their places.
        // A client of the server on this machine, as CreateRemoteClient makes one with no options (UDT by
        // default), whose connections accept only the certificate of the machine-wide data folder
        // ("vantorel.crt", which every local user can read): whatever else listens on the control port
        // gets no password and no pin.
        virtual std::shared_ptr<IClient> CreateLocalServerClient() = 0;
    };
}
