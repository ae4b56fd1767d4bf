#pragma once

#include "Pal/Guid.h"
#include "Vantorel/Core/Common/Channel/ChannelType.h"
#include "Vantorel/Core/Types/Identifiers/IDType.h"
#include "Vantorel/Core/Types/Job/ITransfer.h"
#include "Vantorel/Core/Types/Network/ClientType.h"
#include "Vantorel/Engine/IClientConnection.h"
#include "Vantorel/Engine/IClientFileSystem.h"
#include "Vantorel/Engine/IRemoteAdministration.h"
#include "Vantorel/Engine/ITransferQueue.h"

#include <future>
#include <optional>
#include <string>

namespace Vantorel::Engine
{
    // A client as programs see it, local or remote, handed out by the engine as a shared pointer.
    // Connecting and disconnecting are posted to the engine's workers like the file-system
    // operations, but neither re-establishes a lost control channel nor converts a failure.
    class IClient : public IClientConnection,
                    public IClientFileSystem,
                    public IRemoteAdministration,
                    public ITransferQueue,
                    public Core::Types::Job::ITransfer
    {
    public:
        ~IClient() override = default;

        // One identifier per remote client object; all zeros for the local client.
        virtual const Pal::Guid& GetClientId() const = 0;
        // Disconnects an earlier connection, opens the control channel, authenticates and returns the
        // session identifier (the local client: the empty one, and nothing happens).
        virtual std::future<Core::Types::Identifiers::SessionID> ConnectAsync(
            const std::string& host, const std::string& userName, const std::string& password,
            const std::optional<Core::Common::Channel::ChannelType>& preferredChannelType,
            Core::Types::Network::ClientType clientType) = 0;
        virtual Core::Types::Identifiers::SessionID Connect(
            const std::string& host, const std::string& userName, const std::string& password,
            const std::optional<Core::Common::Channel::ChannelType>& preferredChannelType,
            Core::Types::Network::ClientType clientType) = 0;
        // The same with an empty password and the connection identifier of an earlier login.
        virtual std::future<Core::Types::Identifiers::SessionID> ConnectWithConnectionIdAsync(
            const std::string& host, const std::string& userName, const Pal::Guid& connectionId,
            const std::optional<Core::Common::Channel::ChannelType>& preferredChannelType,
            Core::Types::Network::ClientType clientType) = 0;
        virtual Core::Types::Identifiers::SessionID ConnectWithConnectionId(
            const std::string& host, const std::string& userName, const Pal::Guid& connectionId,
            const std::optional<Core::Common::Channel::ChannelType>& preferredChannelType,
            Core::Types::Network::ClientType clientType) = 0;
        virtual std::future<void> DisconnectAsync() = 0;
        virtual void Disconnect() = 0;
        // The control channel is closed (never connected, or disconnected); false for the local client.
        virtual bool IsDisconnected() const = 0;
    };
}
