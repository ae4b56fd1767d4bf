#pragma once

#include "Pal/Guid.h"
#include "Vantorel/Core/Common/Channel/ChannelType.h"
#include "Vantorel/Core/Common/Channel/OverallStatus.h"
#include "Vantorel/Core/Types/Network/BandwidthBitsPerSecond.h"
#include "Vantorel/Core/Types/Network/OperatingSystemType.h"
#include "Vantorel/Core/Types/SoftwareVersion.h"

#include <cstdint>
#include <future>
#include <optional>
#include <string>

namespace Vantorel::Engine
{
    // What a client knows about its connection. Everything is read on the caller's thread without a
    // lock, except the overall status, which is asked on the engine's workers. A getter of a remote
    // client reads what Connect, ConnectWithConnectionId and Disconnect write: call it while none of
    // those runs on the same client.
    class IClientConnection
    {
    public:
        virtual ~IClientConnection() = default;

        // Present while authenticated (the local client: all zeros).
        virtual std::optional<Pal::Guid> GetVantorelId() const = 0;
        virtual std::optional<Pal::Guid> GetConnectionId() const = 0;
        virtual std::optional<Pal::Guid> GetSessionId() const = 0;
        virtual std::optional<Core::Common::Channel::ChannelType> GetChannelType() const = 0;
        // A remote client that is not authenticated throws; an empty optional is no limit.
        virtual Core::Types::Network::OptionalBandwidth GetUploadBandwidthLimit() const = 0;
        virtual Core::Types::Network::OptionalBandwidth GetDownloadBandwidthLimit() const = 0;
        // Empty when not authenticated.
        virtual std::string GetHost() const = 0;
        // A remote client that is not authenticated throws "Cannot determine remote operating system type.".
        virtual Core::Types::Network::OperatingSystemType GetRemoteOperatingSystemType() const = 0;
        virtual std::optional<Core::Types::SoftwareVersion> GetServerSoftwareVersion() const = 0;
        // Empty when not authenticated.
        virtual std::string GetUsername() const = 0;
        // Posted; a remote client first re-establishes a lost control channel.
        virtual std::future<std::optional<Core::Common::Channel::OverallStatus>> GetOverallStatusAsync() = 0;
        virtual std::optional<Core::Common::Channel::OverallStatus> GetOverallStatus() = 0;
        virtual std::optional<std::int64_t> GetSessionNumericValue() const = 0;
        virtual bool IsControlChannelLost() const = 0;
        // On the caller's thread, while another thread waits for a request of this client: a remote
        // client's request fails now, as if its control channel were lost; the local client has none.
        virtual void CancelRequestInProgress() {}
    };
}
