#pragma once

#include "Vantorel/Core/Common/Channel/ChannelType.h"
#include "Vantorel/Core/Server/SessionLimits.h"
#include "Vantorel/Core/Types/Network/UploadDownloadLimits.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Pal::Network
{
    class NetworkAdapter;
}

namespace Vantorel::Core::Server
{
    // The host's configuration of the server: ports, limits, interfaces and the connection settings.
    // Called from the host's thread, the listener tasks and the serializer, possibly at the same time.
    class IConfigurationCallback
    {
    public:
        virtual ~IConfigurationCallback() = default;

        // Asked when the server opens and when its identifier is replaced; the server does not use
        // the answer.
        virtual void QueryConfiguration(std::string& configuration) = 0;
        // The TCP data port of one interface of the server's list; 0 means 30304.
        virtual std::int32_t GetTcpDataPort(const Pal::Network::NetworkAdapter& networkInterface) = 0;
        // Not asked by the server; 0 would mean 5001.
        virtual std::int32_t GetUdpDataPort() = 0;
        // The control port of one interface of the server's list; 0 means 30303.
        virtual std::int32_t GetControlPort(const Pal::Network::NetworkAdapter& networkInterface) = 0;
        // Asked for every accepted control connection and told to its client.
        virtual std::optional<Common::Channel::ChannelType> GetPreferredChannelType() = 0;
        // The server's own upload and download maxima; asked when the callback is set.
        virtual Types::Network::UploadDownloadLimits GetBandwidthLimits() = 0;
        // Whether transfers are written to the transfer report; asked when the callback is set.
        virtual bool IsTransferReportEnabled() = 0;
        // The dotted IPv4 addresses to serve; none means every adapter of the machine.
        virtual void GetInterfaces(std::vector<std::string>& interfaces) = 0;
        // "getAdvancedInformation" and "setAdvancedInformation".
        virtual std::optional<Common::Channel::ChannelType> GetAdvancedConnectionConfiguration() = 0;
        virtual void SetAdvancedConnectionConfiguration(const std::optional<Common::Channel::ChannelType>& preferredChannelType) = 0;

        // This server's own additions come after the slots every host implements, so that those keep
        // their places.
        // How many sessions the server keeps at once, per user and in total; asked when the server opens.
        virtual SessionLimits GetSessionLimits() = 0;
        // What the requests in flight of all sessions may cost in memory, in bytes; none means the
        // smaller of 1 GiB and a quarter of the memory the server may use. Asked when the server opens.
        virtual std::optional<std::uint64_t> GetRequestMemoryBudget() { return std::nullopt; }
    };
}
