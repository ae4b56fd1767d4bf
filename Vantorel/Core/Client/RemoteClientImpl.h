#pragma once

#include "Pal/Guid.h"
#include "Vantorel/Core/Client/ControlChannel.h"
#include "Vantorel/Core/Client/DataChannelClient.h"
#include "Vantorel/Core/Client/RemoteClient.h"
#include "Vantorel/Core/Client/ServerCapabilities.h"
#include "Vantorel/Core/Common/Channel/ChannelType.h"
#include "Vantorel/Core/Types/Job/IUploadDownload.h"
#include "Vantorel/Core/Types/Network/BandwidthBitsPerSecond.h"
#include "Vantorel/Core/Types/Network/OperatingSystemType.h"
#include "Vantorel/Core/Types/Network/UploadDownloadLimits.h"
#include "Vantorel/Core/Types/SoftwareVersion.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The state of a remote client, shared by the files that implement its operations. Not for use
// outside Vantorel/Core/Client.
namespace Vantorel::Core::Client
{
    class RemoteClient::Impl
    {
    public:
        // What the server granted this session.
        struct ServerState
        {
            explicit ServerState(const std::optional<std::int32_t>& maximumUdpSegmentSize)
                : maximumUdpSegmentSize(maximumUdpSegmentSize)
            {
            }

            std::string userName;
            // Not an administrator's session, and its only mount point is "/".
            std::optional<bool> lockedToRootMountPoint;
            // The session's mount point names, in the server's order.
            std::vector<std::wstring> mountPoints;
            Types::Network::OptionalBandwidth dynamicBandwidthLimit;
            // Survives a disconnect.
            std::optional<std::int32_t> maximumUdpSegmentSize;
            Types::Network::UploadDownloadLimits limits;
        };

        Impl(const Pal::Guid& applicationId, bool simulated, Common::Channel::ChannelType defaultChannelType,
             const std::optional<std::int32_t>& socketBufferSize,
             const std::optional<std::int32_t>& maximumUdpSegmentSize,
             const std::optional<std::int64_t>& sessionNumericValue, std::int32_t controlPort,
             std::int32_t tcpDataPort);

        // Connected, and the server named its operating system.
        bool IsAuthenticated() const;

        // The mount point test of the file-system operations and the transfers, against the
        // session's list:
        // - an empty name passes only when the list is exactly one empty name, else user error 4;
        // - with allowRoot, "/" passes unless the list is exactly "/" (then it is looked up, and found);
        // - any other name must be in the list, compared exactly, else user error 5.
        void CheckMountPointName(const std::wstring& mountPoint, bool allowRoot) const;

        // The session's mount point list is exactly the one name "/".
        bool HasOnlyRootMountPoint() const;

        const Pal::Guid clientId;
        const std::unique_ptr<ControlChannel> controlChannel;
        const std::shared_ptr<Detail::DataChannelClient> dataChannelClient;
        // The server's TCP data port (30304 unless a test names another).
        const std::int32_t serverTcpDataPort;
        Pal::Guid serverId;
        Types::SoftwareVersion serverVersion;
        // Its presence marks the client as authenticated.
        std::optional<Types::Network::OperatingSystemType> operatingSystemType;
        std::optional<std::int32_t> tcpDataPort;
        std::optional<std::int32_t> udpDataPort;
        std::optional<Common::Channel::ChannelType> serverPreferredChannelType;
        bool downloadsRequireConfirmation = false;
        // Set by every authentication; kept by a disconnect, since only an authenticated client reads them.
        ServerCapabilities capabilities;
        ServerState sessionState;
        std::vector<std::unique_ptr<Types::Job::IUploadDownload>> transferQueue;
        bool connected = false;
    };
}
