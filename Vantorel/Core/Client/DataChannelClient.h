#pragma once

#include "Pal/IO/ConfinedRoot.h"
#include "Vantorel/Core/Client/ReceiveIdleLimit.h"
#include "Vantorel/Core/Common/Channel/ChannelType.h"
#include "Vantorel/Core/Common/Channel/DataChannel.h"
#include "Vantorel/Core/Common/Channel/NetworkDirection.h"
#include "Vantorel/Core/Common/Channel/UdtBufferSizes.h"
#include "Vantorel/Core/Types/IO/AbsoluteFileInformation.h"
#include "Vantorel/Core/Types/IO/RelativeFileInformation.h"
#include "Vantorel/Core/Types/Identifiers/IDType.h"
#include "Vantorel/Core/Types/Network/BandwidthBitsPerSecond.h"
#include "Vantorel/Core/Types/Transfer/DataTransferDirection.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Pal::Network
{
    class UdtSocket;
}

namespace Vantorel::Core::Types::Transfer
{
    struct TransferStatus;
}

namespace Vantorel::Core::Common::Channel
{
    class WorkUnitList;
}

namespace Vantorel::Core::Client::Detail
{
    // The client end of the data connections. For each transfer that the control channel has agreed on
    // it connects to the server over TCP or UDT, sends the handshake, and runs a data channel with a
    // stream tributary over the connection, between that connection and the client's disk side. One
    // transfer's data channel is open at a time: opening the next one closes the previous one.
    //
    // Thread safety: any thread may call it. Opens and closes are serialised by a transition lock that
    // is held while connecting and while a channel closes (a transfer's start on the model's thread and
    // a disconnect on the engine's strand may meet). The queries (status, direction, current transfer,
    // bandwidth, statistics) only take the state's lock for a moment to copy what they read and never
    // wait for a connection or a channel, so a status poll and the data channel's completion callback
    // are never held up by an open or a close. Each tributary shares the connection it was made for.
    // The completion callback runs on the channel's thread while a close may hold the transition lock:
    // it must not open or close a data channel.
    class DataChannelClient
    {
    public:
        // The size asked for the data sockets' buffers when none is given: 32 MiB.
        static constexpr std::int32_t DefaultSocketBufferSize = 33554432;
        // Every wait of a data socket: sends and receives of UDT, receives of TCP, and the UDT connect.
        static constexpr std::int32_t SocketTimeoutMilliseconds = 5000;
        // The UDT segment size when the server names none.
        static constexpr std::int32_t DefaultUdtMaximumSegmentSize = Common::Channel::UdtDefaultSegmentSize;
        static constexpr std::chrono::milliseconds DefaultReceiveIdleLimit = Client::DefaultReceiveIdleLimit;

        using ChannelType = Common::Channel::ChannelType;
        using NetworkDirection = Common::Channel::NetworkDirection;
        using CompletionCallback = Common::Channel::DataChannel::CompletionCallback;
        using AbsoluteFiles = std::vector<Types::IO::AbsoluteFileInformationWithResumeOffset>;
        using RelativeFiles = std::vector<Types::IO::RelativeFileInformationWithResumeOffset>;

        // The client's state; its definition is internal to the client.
        class Impl;

        // The channel type is the one used until the connection settings name another.
        DataChannelClient(bool simulated, ChannelType defaultChannelType, const std::optional<std::int32_t>& socketBufferSize,
                          std::chrono::milliseconds receiveIdleLimit = DefaultReceiveIdleLimit);
        // Closes an open data channel with its connection.
        ~DataChannelClient();

        DataChannelClient(const DataChannelClient&) = delete;
        DataChannelClient& operator=(const DataChannelClient&) = delete;

        // Closes an open data channel, then stores the host and user name of the new connection and the
        // channel type when one is given.
        void SetConnectionSettings(const std::string& host, const std::string& userName,
                                   const std::optional<ChannelType>& channelType);

        // The client sends the files (each from its resume offset) to the server; with a root, they lie
        // beneath it and are opened beneath it by descriptor.
        void StartUpload(const Types::Identifiers::TransferID& transferID, const Types::Identifiers::SessionID& sessionID,
                         const std::string& transferName, const std::wstring& sourceLabel,
                         const std::wstring& destinationLabel, ChannelType channelType, AbsoluteFiles files,
                         const Types::Network::OptionalBandwidth& bandwidthLimit, std::int32_t tcpDataPort,
                         std::int32_t udpDataPort, const std::optional<std::int32_t>& maximumUdpSegmentSize,
                         bool bareHandshake, bool networkByteOrder, CompletionCallback completionCallback,
                         std::shared_ptr<const Pal::IO::ConfinedRoot> root = nullptr);

        // The client receives the files into the destination folder (their relative paths below it).
        void StartDownload(const Types::Identifiers::TransferID& transferID, const Types::Identifiers::SessionID& sessionID,
                           const std::string& transferName, const std::wstring& sourceLabel,
                           const std::wstring& destinationLabel, ChannelType channelType, RelativeFiles relativeSourcePaths,
                           const std::wstring& destinationDirectory, const Types::Network::OptionalBandwidth& bandwidthLimit,
                           std::int32_t tcpDataPort, std::int32_t udpDataPort,
                           const std::optional<std::int32_t>& maximumUdpSegmentSize, bool bareHandshake,
                           bool networkByteOrder, CompletionCallback completionCallback);

        // Closes the previous data channel, connects, sends the handshake and starts a new data channel.
        // Fails with "Unhandled Channel type: " and the number for a type that is neither TCP nor UDT.
        void OpenDataChannel(const Types::Identifiers::TransferID& transferID, const Types::Identifiers::SessionID& sessionID,
                             const std::wstring& sourceLabel, const std::wstring& destinationLabel,
                             ChannelType channelType, Types::Transfer::DataTransferDirection direction,
                             NetworkDirection networkDirection, std::int32_t tcpDataPort, std::int32_t udpDataPort,
                             const std::optional<std::int32_t>& maximumUdpSegmentSize,
                             const Types::Network::OptionalBandwidth& bandwidthLimit,
                             Common::Channel::WorkUnitList&& workUnits, CompletionCallback completionCallback);

        // Closes an open data channel and its connection; the channel object stays until the next open.
        void CloseDataChannel();

        // The options of a UDT socket that has yet to connect: linger off, the time-outs, the segment size
        // (DefaultUdtMaximumSegmentSize when none is given), unless bufferSize is 0 the buffer sizes,
        // the library's own and the UDP socket's, and the system's congestion control.
        static void ConfigureUdtSocket(Pal::Network::UdtSocket& socket,
                                       const std::optional<std::int32_t>& maximumSegmentSize, std::int32_t bufferSize);

        ChannelType GetChannelType() const;
        std::int32_t GetSocketBufferSize() const;
        bool IsSimulated() const;
        std::string GetHost() const;
        std::string GetUserName() const;
        bool IsOpen() const;
        // While open, the data channel's direction; otherwise Send.
        NetworkDirection GetNetworkDirection() const;
        bool IsTransferStarted() const;
        // While open and started, the data channel's transfer.
        std::optional<Types::Identifiers::TransferID> GetCurrentTransferId() const;
        // "Not open." without an open data channel; otherwise whether the data channel has a status.
        bool GetStatus(Types::Transfer::TransferStatus& status) const;
        // Applies to the current data channel; nothing before the first one.
        void SetBandwidthLimit(const Types::Network::OptionalBandwidth& bandwidthLimit);
        // Drops the data channel's stored status and resets its tributary's rate; open or not.
        void ResetTransferStatistics();

    private:
        // What a new data channel starts with, whatever the connection.
        struct ChannelStart;

        // Connect, send the handshake and start a new data channel with a tributary over the new
        // connection. Called with the transition lock held.
        void OpenTcpDataChannel(ChannelStart& start, std::int32_t port);
        void OpenUdtDataChannel(ChannelStart& start, std::int32_t port,
                                const std::optional<std::int32_t>& maximumSegmentSize);
        // Writes the handshake of the client's form on the connection just made.
        void SendTcpHandshake(const Types::Identifiers::TransferID& transferID,
                              const Types::Identifiers::SessionID& sessionID) const;
        void SendUdtHandshake(const Types::Identifiers::TransferID& transferID,
                              const Types::Identifiers::SessionID& sessionID) const;
        // A tributary over the connection just made, whose first data starts the channel's clock.
        std::unique_ptr<Common::Channel::ITributary> MakeTcpTributary(
            Common::Channel::DataChannel& channel, const Types::Network::OptionalBandwidth& bandwidthLimit) const;
        std::unique_ptr<Common::Channel::ITributary> MakeUdtTributary(
            Common::Channel::DataChannel& channel, const Types::Network::OptionalBandwidth& bandwidthLimit) const;
        // Hands the channel to the client's state and starts it; the client is then open.
        void StartDataChannel(const std::shared_ptr<Common::Channel::DataChannel>& channel, ChannelStart& start);
        // "Not open." unless a data channel is open.
        void ThrowIfNotOpen() const;

        std::shared_ptr<Impl> impl;
    };
}
