#pragma once

#include "Pal/Guid.h"
#include "Pal/RuntimeException.h"
#include "Vantorel/Core/Client/ControlChannel.h"
#include "Vantorel/Core/Client/RemoteClient.h"
#include "Vantorel/Core/Client/ServerCapabilities.h"
#include "Vantorel/Core/Common/Channel/ChannelType.h"
#include "Vantorel/Core/Types/IO/AbsoluteFileInformation.h"
#include "Vantorel/Core/Types/IO/RelativeFileInformation.h"
#include "Vantorel/Core/Types/Identifiers/IDType.h"
#include "Vantorel/Core/Types/Job/IUploadDownload.h"
#include "Vantorel/Core/Types/Network/BandwidthBitsPerSecond.h"
#include "Vantorel/Core/Types/Network/OperatingSystemType.h"
#include "Vantorel/Core/Types/Network/UploadDownloadLimits.h"
#include "Vantorel/Core/Types/SoftwareVersion.h"
#include "Vantorel/Core/Types/Transfer/TransferData.h"
#include "Vantorel/Core/Types/Transfer/TransferStatus.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The state of a remote client, shared by the files that implement its operations. Not for use
// outside Vantorel/Core/Client.
namespace Vantorel::Core::Client
{
    namespace Detail
    {
        // What a data channel calls when a transfer in which this client received ends: the end
        // record, the transfer's files and a report text.
        using TransferCompletion =
            std::function<void(const Types::Transfer::TransferData& record,
                               const std::vector<Types::IO::AbsoluteFileInformationWithResumeOffset>& files,
                               const std::string& reportText)>;

        // The connection settings of the client's data-channel side: what opening a transfer's data
        // connection needs to know (host, user name, channel type, socket buffer size, simulated
        // disk side). The data-channel client that opens and runs the data connections takes its place.
        class DataChannelSettings
        {
        public:
            // The size asked for the data sockets when none is given: 32 MiB.
            static constexpr std::int32_t DefaultSocketBufferSize = 33554432;

            DataChannelSettings(bool simulated, Common::Channel::ChannelType defaultChannelType,
                                const std::optional<std::int32_t>& socketBufferSize);

            // Closes an open data channel first; a channel type that is not given keeps the current one.
            void SetConnectionSettings(const std::string& host, const std::string& userName,
                                       const std::optional<Common::Channel::ChannelType>& channelType);
            // Closes the data channel of the running transfer, if any.
            void CloseDataChannel();
            // Drops the running transfer's statistics after the control channel failed.
            void ResetTransferStatistics();

            // No data channel is ever open here: the client sends (0), no transfer runs, and a status
            // cannot be had ("Not open.").
            std::int32_t GetNetworkDirection() const { return 0; }
            std::optional<Types::Identifiers::TransferID> GetCurrentTransferId() const { return std::nullopt; }
            bool GetStatus(Types::Transfer::TransferStatus&) const { Pal::Throw("Not open."); }
            void SetBandwidthLimit(const Types::Network::OptionalBandwidth&) {}

            // Opening a transfer's data connection is the data-channel client's.
            [[noreturn]] void StartUpload(const Types::Identifiers::TransferID&, const Types::Identifiers::SessionID&,
                                          const std::string&, const std::wstring&, const std::wstring&,
                                          Common::Channel::ChannelType,
                                          std::vector<Types::IO::AbsoluteFileInformationWithResumeOffset>,
                                          const Types::Network::OptionalBandwidth&, std::int32_t, std::int32_t,
                                          const std::optional<std::int32_t>&, bool, bool,
                                          TransferCompletion)
            {
                Pal::Throw("Data channels cannot be opened by this client.");
            }
            [[noreturn]] void StartDownload(const Types::Identifiers::TransferID&, const Types::Identifiers::SessionID&,
                                            const std::string&, const std::wstring&, const std::wstring&,
                                            Common::Channel::ChannelType,
                                            std::vector<Types::IO::RelativeFileInformationWithResumeOffset>,
                                            const std::wstring&, const Types::Network::OptionalBandwidth&,
                                            std::int32_t, std::int32_t, const std::optional<std::int32_t>&, bool,
                                            bool, TransferCompletion)
            {
                Pal::Throw("Data channels cannot be opened by this client.");
            }

            Common::Channel::ChannelType GetChannelType() const { return channelType_; }
            std::int32_t GetSocketBufferSize() const { return socketBufferSize_.value_or(DefaultSocketBufferSize); }
            bool IsSimulated() const { return simulated_; }
            const std::string& GetHost() const { return host_; }
            const std::string& GetUserName() const { return userName_; }

        private:
            bool simulated_;
            Common::Channel::ChannelType channelType_;
            std::optional<std::int32_t> socketBufferSize_;
            std::string host_;
            std::string userName_;
        };
    }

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
             const std::optional<std::int64_t>& sessionNumericValue, std::int32_t controlPort);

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
        const std::shared_ptr<Detail::DataChannelSettings> dataChannelClient;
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
