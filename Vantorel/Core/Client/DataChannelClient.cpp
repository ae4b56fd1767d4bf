#include "Vantorel/Core/Client/DataChannelClient.h"

#include "Pal/ArgumentChecks.h"
#include "Pal/IO/ConfinedRoot.h"
#include "Pal/IO/FileSystem.h"
#include "Pal/IO/Path.h"
#include "Pal/Logging/Logging.h"
#include "Pal/Network/NetworkError.h"
#include "Pal/Network/Socket.h"
#include "Pal/Network/SocketBuffers.h"
#include "Pal/Network/SocketFunctions.h"
#include "Pal/Network/UdtSocket.h"
#include "Pal/RuntimeException.h"
#include "Vantorel/Core/Common/Channel/SegmentBufferRecycler.h"
#include "Vantorel/Core/Common/Channel/SocketStreamTributary.h"
#include "Vantorel/Core/Common/Channel/TributaryHandshake.h"
#include "Vantorel/Core/Common/Channel/UdtBufferSizes.h"
#include "Vantorel/Core/Common/Channel/WorkUnitList.h"
#include "Vantorel/Core/Common/Disk/DiskSegmentProcessor.h"
#include "Vantorel/Core/Types/IO/FileInformationConversions.h"
#include "Vantorel/Core/Types/Transfer/TransferStatus.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <utility>

namespace Vantorel::Core::Client::Detail
{
    using Common::Channel::DataChannel;
    using Common::Channel::HandshakeForm;
    using Common::Channel::ITributary;
    using Common::Channel::MakeSocketStreamTributary;
    using Common::Channel::TributaryHandshake;
    using Common::Channel::WorkUnitList;
    using Types::Transfer::DataTransferDirection;

    class DataChannelClient::Impl
    {
    public:
        Impl(bool simulated, ChannelType defaultChannelType, const std::optional<std::int32_t>& bufferSize,
             std::chrono::milliseconds idleLimit)
            : channelType(defaultChannelType),
              defaultChannelType(defaultChannelType),
              socketBufferSize(bufferSize),
              receiveIdleLimit(idleLimit),
              segmentProcessor(Common::Disk::DiskSegmentProcessor::Create(
                  simulated, [](const Types::Identifiers::TransferID&, bool, const std::wstring&) {})),
              bufferRecycler(std::make_shared<Common::Channel::SegmentBufferRecycler>()),
              tcpSocket(std::shared_ptr<Pal::Network::Socket>(Pal::Network::Socket::Create()))
        {
        }

        Impl(const Impl&) = delete;
        Impl& operator=(const Impl&) = delete;

        std::int32_t GetSocketBufferSize() const { return socketBufferSize.value_or(DefaultSocketBufferSize); }

        // The open channel, if any, taken under the lock.
        std::shared_ptr<DataChannel> OpenChannel() const
        {
            std::lock_guard<std::mutex> lock(mutex);
            return isOpen ? dataChannel : nullptr;
        }

        std::shared_ptr<DataChannel> CurrentChannel() const
        {
            std::lock_guard<std::mutex> lock(mutex);
            return dataChannel;
        }

        std::shared_ptr<Pal::Network::Socket> TcpSocket() const
        {
            std::lock_guard<std::mutex> lock(mutex);
            return tcpSocket;
        }

        std::shared_ptr<Pal::Network::UdtSocket> UdtSocket() const
        {
            std::lock_guard<std::mutex> lock(mutex);
            return udtSocket;
        }

        // Serialises the opens and closes of data channels, whatever thread makes them (a transfer's
        // start on the model's thread, a disconnect on the engine's strand). Held while connecting and
        // while a channel closes; the queries never take it.
        std::mutex transitionMutex;
        // Guards the channel type, host, user name, the handshake form, the sockets, the data channel
        // pointer and isOpen. Held only to copy or replace them: never while connecting, while a
        // channel closes or while a socket is used.
        mutable std::mutex mutex;
        ChannelType channelType;
        const ChannelType defaultChannelType;
        const std::optional<std::int32_t> socketBufferSize;
        const std::chrono::milliseconds receiveIdleLimit;
        const std::shared_ptr<Common::Disk::DiskSegmentProcessor> segmentProcessor;
        // The segment buffers of this client's transfers, kept from one to the next; wiped before
        // they are kept.
        const std::shared_ptr<Common::Channel::SegmentBufferRecycler> bufferRecycler;
        std::string host;
        // Shared with the tributary that uses it, so that a replacement never pulls a socket away from
        // under a send or a receive.
        std::shared_ptr<Pal::Network::Socket> tcpSocket;
        // Made when a UDT connection is opened; empty while closed.
        std::shared_ptr<Pal::Network::UdtSocket> udtSocket;
        // Shared with a query that is reading it, so that replacing it never pulls it away from under one.
        std::shared_ptr<DataChannel> dataChannel;
        std::string userName;
        bool useBareHandshake = false;
        bool useNetworkByteOrder = false;
        bool isOpen = false;
    };

    namespace
    {
        std::shared_ptr<DataChannelClient::Impl> Lock(const std::weak_ptr<DataChannelClient::Impl>& weakImpl)
        {
            std::shared_ptr<DataChannelClient::Impl> impl = weakImpl.lock();
            if (!impl)
                Pal::Throw("Cannot lock weak pointer");
            return impl;
        }

        // Called with the transition lock held.
        void CloseSockets(DataChannelClient::Impl& impl)
        {
            const std::shared_ptr<Pal::Network::UdtSocket> udt = impl.UdtSocket();
            if (udt && udt->IsOpen())
                udt->Close();
            const std::shared_ptr<Pal::Network::Socket> tcp = impl.TcpSocket();
            if (tcp && tcp->IsValid())
                tcp->Disconnect();
        }

        // Ends the open data channel and its connection; nothing when none is open. Called with the
        // transition lock held.
        void CloseOpenChannel(DataChannelClient::Impl& impl)
        {
            std::shared_ptr<DataChannel> channel;
            {
                std::lock_guard<std::mutex> lock(impl.mutex);
                if (!impl.isOpen)
                    return;
                impl.isOpen = false;
                channel = impl.dataChannel;
            }
            if (channel)
                channel->Close();
            CloseSockets(impl);
        }

        // Turns a receive that has waited past the limit without a single byte into a failure. Only the
        // tributary's worker receives, so the time of the last byte needs no lock.
        class ReceiveIdleWatch
        {
        public:
            explicit ReceiveIdleWatch(std::chrono::milliseconds limit)
                : limit_(limit), lastByte_(std::chrono::steady_clock::now())
            {
            }

            int Check(int received, Pal::Network::NetworkError* error)
            {
                const bool waited = error->IsRetryable();
                const auto now = std::chrono::steady_clock::now();
                if (!waited)
                {
                    if (received > 0)
                        lastByte_ = now;
                    return received;
                }
                if (now - lastByte_ < limit_)
                    return received;
                PAL_LOG(Pal::Logging::Warning, "No data from the server for "
                                                   << std::chrono::duration_cast<std::chrono::seconds>(limit_).count()
                                                   << " s: the transfer fails");
                error->Set(Pal::Network::NetworkErrorOther, 0);
                return -1;
            }

        private:
            const std::chrono::milliseconds limit_;
            std::chrono::steady_clock::time_point lastByte_;
        };

        // The tributary of one data channel: its callbacks use the connection it was made for, which
        // they share, so a later transfer's connection never replaces it under them. The first-data
        // callback goes to that channel, which owns the tributary and stops it before it goes, so the
        // channel is there whenever the callback runs.
        template <typename Connection>
        std::unique_ptr<ITributary> MakeTributary(const std::weak_ptr<DataChannelClient::Impl>& weakImpl,
                                                  DataChannel* channel, std::shared_ptr<Connection> connection,
                                                  const Types::Network::OptionalBandwidth& bandwidthLimit)
        {
            auto onFirstData = [weakImpl, channel]() {
                Lock(weakImpl);
                channel->SetState(Types::Transfer::TransferPhase::Transferring);
            };
            const auto idle = std::make_shared<ReceiveIdleWatch>(Lock(weakImpl)->receiveIdleLimit);
            return MakeSocketStreamTributary(
                std::move(connection), std::move(onFirstData), bandwidthLimit,
                [idle](int received, Pal::Network::NetworkError* error) { return idle->Check(received, error); });
        }

        std::string HostOf(const DataChannelClient::Impl& impl)
        {
            std::lock_guard<std::mutex> lock(impl.mutex);
            return impl.host;
        }

        // Called with the transition lock held.
        std::shared_ptr<Pal::Network::Socket> ConnectTcp(DataChannelClient::Impl& impl, std::int32_t port)
        {
            if (const std::shared_ptr<Pal::Network::Socket> old = impl.TcpSocket(); old && old->IsValid())
                old->Disconnect();
            std::shared_ptr<Pal::Network::Socket> socket = Pal::Network::Socket::CreateTcp();
            // Before the connect: the handshake fixes the window scale, and a buffer set afterwards
            // would hold the window where the handshake left it.
            socket->Open();
            Pal::Network::SizeTcpBuffersBeforeConnect(*socket, impl.GetSocketBufferSize());
            socket->Connect(HostOf(impl), port);
            // Both directions: a silent peer then never keeps a receive, or a closing channel, waiting long.
            if (!Pal::Network::SetSocketReceiveTimeout(socket->GetDescriptor(), DataChannelClient::SocketTimeoutMilliseconds))
                Pal::Throw("Cannot set socket receive timeout");
            std::lock_guard<std::mutex> lock(impl.mutex);
            impl.tcpSocket = socket;
            return socket;
        }

        // Called with the transition lock held.
        std::shared_ptr<Pal::Network::UdtSocket> ConnectUdt(DataChannelClient::Impl& impl, std::int32_t port,
                                                            const std::optional<std::int32_t>& maximumSegmentSize)
        {
            if (const std::shared_ptr<Pal::Network::UdtSocket> old = impl.UdtSocket(); old && old->IsOpen())
                old->Close();
            auto socket = std::make_shared<Pal::Network::UdtSocket>();
            DataChannelClient::ConfigureUdtSocket(*socket, maximumSegmentSize, impl.GetSocketBufferSize());
            socket->Connect(HostOf(impl), port, DataChannelClient::SocketTimeoutMilliseconds / 1000);
            std::lock_guard<std::mutex> lock(impl.mutex);
            impl.udtSocket = socket;
            return socket;
        }

        HandshakeForm Form(const DataChannelClient::Impl& impl)
        {
            std::lock_guard<std::mutex> lock(impl.mutex);
            HandshakeForm form;
            form.bare = impl.useBareHandshake;
            form.networkByteOrder = impl.useNetworkByteOrder;
            return form;
        }
    }

    void DataChannelClient::ConfigureUdtSocket(Pal::Network::UdtSocket& socket,
                                               const std::optional<std::int32_t>& maximumSegmentSize,
                                               std::int32_t bufferSize)
    {
        constexpr int TimeoutSeconds = SocketTimeoutMilliseconds / 1000;
        // All before the connection: the library refuses the size and buffer options afterwards. The
        // segment size comes first, since the library counts its own buffers in segments. A refused
        // option is logged by the socket layer; the connection works without it.
        socket.DisableLinger(false);
        socket.SetSendTimeout(TimeoutSeconds);
        socket.SetReceiveTimeout(TimeoutSeconds);
        socket.SetMaximumSegmentSize(maximumSegmentSize.value_or(DefaultUdtMaximumSegmentSize));
        if (bufferSize != 0)
        {
            socket.SetReceiveBufferSize(bufferSize);
            socket.SetUdpReceiveBufferSize(bufferSize);
            socket.SetSendBufferSize(bufferSize);
            socket.SetUdpSendBufferSize(bufferSize);
        }
        socket.UseRateControl();
    }

    DataChannelClient::DataChannelClient(bool simulated, ChannelType defaultChannelType,
                                         const std::optional<std::int32_t>& socketBufferSize,
                                         std::chrono::milliseconds receiveIdleLimit)
        : impl(std::make_shared<Impl>(simulated, defaultChannelType, socketBufferSize, receiveIdleLimit))
    {
    }

    DataChannelClient::~DataChannelClient()
    {
        // The channel goes here, while this object still holds the state: the tributary's callbacks
        // then never hold the last reference to it.
        try
        {
            CloseDataChannel();
        }
        catch (...)
        {
        }
        std::shared_ptr<DataChannel> channel;
        {
            std::lock_guard<std::mutex> lock(impl->mutex);
            channel = std::move(impl->dataChannel);
        }
        channel.reset();
    }

    void DataChannelClient::SetConnectionSettings(const std::string& host, const std::string& userName,
                                                  const std::optional<ChannelType>& channelType)
    {
        const std::lock_guard<std::mutex> transition(impl->transitionMutex);
        CloseOpenChannel(*impl);
        std::lock_guard<std::mutex> lock(impl->mutex);
        impl->userName = userName;
        if (channelType)
            impl->channelType = *channelType;
        impl->host = host;
    }

    void DataChannelClient::StartUpload(const Types::Identifiers::TransferID& transferID,
                                        const Types::Identifiers::SessionID& sessionID, const std::string& transferName,
                                        const std::wstring& sourceLabel, const std::wstring& destinationLabel,
                                        ChannelType channelType, AbsoluteFiles files,
                                        const Types::Network::OptionalBandwidth& bandwidthLimit, std::int32_t tcpDataPort,
                                        std::int32_t udpDataPort, const std::optional<std::int32_t>& maximumUdpSegmentSize,
                                        bool bareHandshake, bool networkByteOrder, CompletionCallback completionCallback,
                                        std::shared_ptr<const Pal::IO::ConfinedRoot> root)
    {
        Pal::CheckNotEmpty(transferName, "transferName");
        Pal::CheckNotEmpty(files, "absoluteSourceFiles");
        {
            std::lock_guard<std::mutex> lock(impl->mutex);
            impl->useBareHandshake = bareHandshake;
            impl->useNetworkByteOrder = networkByteOrder;
        }
        WorkUnitList workUnits(transferName, files, std::move(root));
        OpenDataChannel(transferID, sessionID, sourceLabel, destinationLabel, channelType, DataTransferDirection::Upload,
                        NetworkDirection::Send, tcpDataPort, udpDataPort, maximumUdpSegmentSize, bandwidthLimit,
                        std::move(workUnits), std::move(completionCallback));
    }

    void DataChannelClient::StartDownload(const Types::Identifiers::TransferID& transferID,
                                          const Types::Identifiers::SessionID& sessionID, const std::string& transferName,
                                          const std::wstring& sourceLabel, const std::wstring& destinationLabel,
                                          ChannelType channelType, RelativeFiles relativeSourcePaths,
                                          const std::wstring& destinationDirectory,
                                          const Types::Network::OptionalBandwidth& bandwidthLimit,
                                          std::int32_t tcpDataPort, std::int32_t udpDataPort,
                                          const std::optional<std::int32_t>& maximumUdpSegmentSize, bool bareHandshake,
                                          bool networkByteOrder, CompletionCallback completionCallback)
    {
        Pal::CheckNotEmpty(transferName, "transferName");
        Pal::CheckNotEmpty(relativeSourcePaths, "relativeSourcePaths");
        Pal::CheckNotEmpty(destinationDirectory, "destinationDirectory");
        {
            std::lock_guard<std::mutex> lock(impl->mutex);
            impl->useBareHandshake = bareHandshake;
            impl->useNetworkByteOrder = networkByteOrder;
        }
        // The server's relative paths are checked on the way, and the files are written beneath the
        // destination by descriptor: neither a path nor a link already in the folder leads out of it.
        const std::wstring destination = destinationDirectory.front() == L'/'
                                             ? destinationDirectory
                                             : Pal::IO::JoinPaths(Pal::IO::GetCurrentDirectory(), destinationDirectory);
        const AbsoluteFiles files = Types::IO::ToAbsoluteFileInformationsWithResumeOffset(destination, relativeSourcePaths);
        Common::Channel::CheckDistinctPaths(files);
        const bool simulated = impl->segmentProcessor->IsSimulated();
        if (!simulated)
            Pal::IO::CreateDirectories(destination);
        std::shared_ptr<const Pal::IO::ConfinedRoot> root;
        if (!simulated || Pal::IO::IsDirectory(destination))
            root = std::make_shared<const Pal::IO::ConfinedRoot>(destination);
        WorkUnitList workUnits(transferName, files, std::move(root));
        OpenDataChannel(transferID, sessionID, sourceLabel, destinationLabel, channelType,
                        DataTransferDirection::Download, NetworkDirection::Receive, tcpDataPort, udpDataPort,
                        maximumUdpSegmentSize, bandwidthLimit, std::move(workUnits), std::move(completionCallback));
    }

    struct DataChannelClient::ChannelStart
    {
        Types::Identifiers::TransferID transferID;
        Types::Identifiers::SessionID sessionID;
        std::wstring sourceLabel;
        std::wstring destinationLabel;
        DataTransferDirection direction;
        NetworkDirection networkDirection;
        Types::Network::OptionalBandwidth bandwidthLimit;
        WorkUnitList& workUnits;
        CompletionCallback completionCallback;
    };

    void DataChannelClient::OpenDataChannel(const Types::Identifiers::TransferID& transferID,
                                            const Types::Identifiers::SessionID& sessionID,
                                            const std::wstring& sourceLabel, const std::wstring& destinationLabel,
                                            ChannelType channelType, DataTransferDirection direction,
                                            NetworkDirection networkDirection, std::int32_t tcpDataPort,
                                            std::int32_t udpDataPort,
                                            const std::optional<std::int32_t>& maximumUdpSegmentSize,
                                            const Types::Network::OptionalBandwidth& bandwidthLimit,
                                            WorkUnitList&& workUnits, CompletionCallback completionCallback)
    {
        Types::Identifiers::ThrowIfEmpty(transferID, "transferID");
        Types::Identifiers::ThrowIfEmpty(sessionID, "sessionID");

        const std::lock_guard<std::mutex> transition(impl->transitionMutex);
        CloseOpenChannel(*impl);

        ChannelStart start{transferID, sessionID, sourceLabel, destinationLabel, direction, networkDirection,
                           bandwidthLimit, workUnits, std::move(completionCallback)};
        switch (channelType)
        {
        case ChannelType::Tcp:
            OpenTcpDataChannel(start, tcpDataPort);
            break;
        case ChannelType::Udt:
            OpenUdtDataChannel(start, udpDataPort, maximumUdpSegmentSize);
            break;
        default:
            Pal::Throw("Unhandled Channel type: ", static_cast<std::int32_t>(channelType));
        }
    }

    void DataChannelClient::OpenTcpDataChannel(ChannelStart& start, std::int32_t port)
    {
        const std::shared_ptr<Pal::Network::Socket> socket = ConnectTcp(*impl, port);
        SendTcpHandshake(start.transferID, start.sessionID);
        const std::shared_ptr<DataChannel> channel =
            DataChannel::Create(start.bandwidthLimit, impl->segmentProcessor, std::nullopt);
        channel->UseBufferRecycler(impl->bufferRecycler);
        // A TCP send to a peer that no longer reads has no time-out: ending the connection wakes it
        // when the channel closes. Bytes already handed over still go out before the end.
        // The socket shuts down safely from any thread, and never once it is closed.
        channel->SetInterruptHandler([weakSocket = std::weak_ptr<Pal::Network::Socket>(socket)]() {
            if (const std::shared_ptr<Pal::Network::Socket> locked = weakSocket.lock())
                locked->Shutdown();
        });
        channel->KeepLargeFileSegmentsResident();
        // A run that failed here (a file that could not be read, a disk that failed) ends the
        // connection at once, so that the server learns of it rather than wait for bytes that never come.
        channel->SetRunEndHandler([weakSocket = std::weak_ptr<Pal::Network::Socket>(socket)](bool completed) {
            if (completed)
                return;
            if (const std::shared_ptr<Pal::Network::Socket> locked = weakSocket.lock())
                locked->Shutdown();
        });
        channel->AttachTributary(MakeTcpTributary(*channel, start.bandwidthLimit), std::move(start.completionCallback));
        StartDataChannel(channel, start);
    }

    void DataChannelClient::OpenUdtDataChannel(ChannelStart& start, std::int32_t port,
                                               const std::optional<std::int32_t>& maximumSegmentSize)
    {
        ConnectUdt(*impl, port, maximumSegmentSize);
        SendUdtHandshake(start.transferID, start.sessionID);
        const std::shared_ptr<DataChannel> channel =
            DataChannel::Create(start.bandwidthLimit, impl->segmentProcessor, std::nullopt);
        channel->UseBufferRecycler(impl->bufferRecycler);
        // As over TCP, a failed run ends the connection at once. The handler runs on the channel's
        // thread after its tributary stopped, and the channel's close joins that thread before the
        // socket is closed or replaced, so nothing else uses the socket meanwhile.
        channel->SetRunEndHandler([weakSocket = std::weak_ptr<Pal::Network::UdtSocket>(impl->UdtSocket())](bool completed) {
            if (completed)
                return;
            const std::shared_ptr<Pal::Network::UdtSocket> locked = weakSocket.lock();
            if (locked && locked->IsOpen())
                locked->Close();
        });
        channel->AttachTributary(MakeUdtTributary(*channel, start.bandwidthLimit), std::move(start.completionCallback));
        StartDataChannel(channel, start);
    }

    void DataChannelClient::SendTcpHandshake(const Types::Identifiers::TransferID& transferID,
                                             const Types::Identifiers::SessionID& sessionID) const
    {
        TributaryHandshake(sessionID.GetGuid(), transferID.GetGuid()).WriteTo(*impl->TcpSocket(), Form(*impl));
    }

    void DataChannelClient::SendUdtHandshake(const Types::Identifiers::TransferID& transferID,
                                             const Types::Identifiers::SessionID& sessionID) const
    {
        TributaryHandshake(sessionID.GetGuid(), transferID.GetGuid()).WriteTo(*impl->UdtSocket(), Form(*impl));
    }

    std::unique_ptr<ITributary> DataChannelClient::MakeTcpTributary(
        DataChannel& channel, const Types::Network::OptionalBandwidth& bandwidthLimit) const
    {
        return MakeTributary(impl, &channel, impl->TcpSocket(), bandwidthLimit);
    }

    std::unique_ptr<ITributary> DataChannelClient::MakeUdtTributary(
        DataChannel& channel, const Types::Network::OptionalBandwidth& bandwidthLimit) const
    {
        return MakeTributary(impl, &channel, impl->UdtSocket(), bandwidthLimit);
    }

    void DataChannelClient::StartDataChannel(const std::shared_ptr<DataChannel>& channel, ChannelStart& start)
    {
        std::string userName;
        {
            // The previous channel, closed already, goes with the replacement.
            std::lock_guard<std::mutex> lock(impl->mutex);
            impl->dataChannel = channel;
            userName = impl->userName;
        }
        channel->Start(start.sessionID, userName, start.sourceLabel, start.destinationLabel, std::string(),
                       impl->segmentProcessor->IsSimulated(), start.direction, start.networkDirection,
                       start.transferID, std::move(start.workUnits));
        std::lock_guard<std::mutex> lock(impl->mutex);
        impl->isOpen = true;
    }

    void DataChannelClient::ThrowIfNotOpen() const
    {
        if (!IsOpen())
            Pal::Throw("Not open.");
    }

    void DataChannelClient::CloseDataChannel()
    {
        const std::lock_guard<std::mutex> transition(impl->transitionMutex);
        CloseOpenChannel(*impl);
    }

    DataChannelClient::ChannelType DataChannelClient::GetChannelType() const
    {
        std::lock_guard<std::mutex> lock(impl->mutex);
        return impl->channelType;
    }

    std::int32_t DataChannelClient::GetSocketBufferSize() const
    {
        return impl->GetSocketBufferSize();
    }

    bool DataChannelClient::IsSimulated() const
    {
        return impl->segmentProcessor->IsSimulated();
    }

    std::string DataChannelClient::GetHost() const
    {
        std::lock_guard<std::mutex> lock(impl->mutex);
        return impl->host;
    }

    std::string DataChannelClient::GetUserName() const
    {
        std::lock_guard<std::mutex> lock(impl->mutex);
        return impl->userName;
    }

    bool DataChannelClient::IsOpen() const
    {
        std::lock_guard<std::mutex> lock(impl->mutex);
        return impl->isOpen;
    }

    DataChannelClient::NetworkDirection DataChannelClient::GetNetworkDirection() const
    {
        const std::shared_ptr<DataChannel> channel = impl->OpenChannel();
        return channel ? channel->GetNetworkDirection() : NetworkDirection::Send;
    }

    bool DataChannelClient::IsTransferStarted() const
    {
        const std::shared_ptr<DataChannel> channel = impl->OpenChannel();
        return channel && channel->IsStarted();
    }

    std::optional<Types::Identifiers::TransferID> DataChannelClient::GetCurrentTransferId() const
    {
        const std::shared_ptr<DataChannel> channel = impl->OpenChannel();
        if (!channel || !channel->IsStarted())
            return std::nullopt;
        return channel->GetTransferId();
    }

    bool DataChannelClient::GetStatus(Types::Transfer::TransferStatus& status) const
    {
        ThrowIfNotOpen();
        // Once a channel has been open there is always one, the closed one at worst.
        return impl->CurrentChannel()->GetStatus(status);
    }

    void DataChannelClient::SetBandwidthLimit(const Types::Network::OptionalBandwidth& bandwidthLimit)
    {
        // Before the first transfer of a connection there is no rate to change: the next transfer
        // starts with the limit the server grants it.
        if (const std::shared_ptr<DataChannel> channel = impl->CurrentChannel())
            channel->SetBandwidthLimit(bandwidthLimit);
    }

    void DataChannelClient::ResetTransferStatistics()
    {
        const std::shared_ptr<DataChannel> channel = impl->CurrentChannel();
        if (!channel)
            return;
        channel->SetTransferStatus(nullptr);
        channel->ResetStatistics();
    }
}
