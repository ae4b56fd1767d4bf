#include "Vantorel/Core/Server/ServerTransfer.h"

#include "Pal/ArgumentChecks.h"
#include "Pal/Logging/Logging.h"
#include "Pal/Network/Socket.h"
#include "Pal/Network/SocketBuffers.h"
#include "Pal/Network/SocketFunctions.h"
#include "Pal/Network/UdtSocket.h"
#include "Pal/RuntimeException.h"
#include "Vantorel/Core/Common/Channel/ITributary.h"
#include "Vantorel/Core/Common/Channel/ServerStreamTributaries.h"
#include "Vantorel/Core/Common/Channel/StreamTributary.h"
#include "Vantorel/Core/Common/Channel/TributaryHandshake.h"
#include "Vantorel/Core/Common/Channel/WorkUnitList.h"
#include "Vantorel/Core/Server/ServerListeners.h"
#include "Vantorel/Core/Types/Transfer/TransferStatus.h"

#include <atomic>
#include <chrono>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace Vantorel::Core::Server
{
    struct ServerTransfer::Connection
    {
        std::unique_ptr<Pal::Network::Socket> tcp;
        // Absent for a TCP connection: a UdtSocket opens a UDT socket as soon as it is made.
        std::optional<Pal::Network::UdtSocket> udt;
        // The place of its transfer that an admitted UDT connection takes over, until it closes.
        std::optional<UdtConnectionBudget::Ticket> budgetTicket;
        // Guards the closing of the UDT socket and the ticket: the channel's thread closes them when
        // its run ends, the transfer's owner when it retires the connection.
        std::mutex udtMutex;
        // Set once the owner retires the connection.
        std::atomic<bool> retiring{false};

        bool IsUdt() const { return udt.has_value(); }

        // Wakes a send or receive blocked on a TCP peer that no longer answers, and ends the wait
        // for a UDT peer's acknowledgements.
        void Interrupt()
        {
            retiring = true;
            if (tcp && tcp->IsValid())
                tcp->Shutdown();
        }

        // On the channel's thread, once its sending run has ended: the last bytes sent may still be
        // on their way; the connection closes once the peer has acknowledged them all (or the
        // library finds it gone), or once the peer has acknowledged nothing for as long as a send may
        // move nothing, so that a peer that never acknowledges holds neither its place nor the thread.
        void AwaitUdtSentAcknowledged()
        {
            udt->AwaitSentAcknowledged(Common::Channel::StreamTributary::DefaultSendIdleLimit, retiring);
        }

        // The library frees the connection's buffers, and the budget gets its place back.
        void CloseUdt()
        {
            std::lock_guard<std::mutex> lock(udtMutex);
            if (udt && udt->IsOpen())
                udt->Close();
            budgetTicket.reset();
        }

        void Close()
        {
            if (tcp && tcp->IsValid())
            {
                tcp->Shutdown();
                tcp->Close();
            }
            CloseUdt();
        }
    };

    namespace
    {
        using Common::Channel::DataChannel;

        // Each socket is shared with the connection that holds it, so it is there for as long as the tributary.
        std::unique_ptr<Common::Channel::ITributary> MakeTributary(
            const std::shared_ptr<ServerTransfer::Connection>& connection, DataChannel* channel,
            const Types::Network::OptionalBandwidth& limit)
        {
            if (connection->IsUdt())
                return Common::Channel::MakeServerUdtStreamTributary(
                    std::shared_ptr<Pal::Network::UdtSocket>(connection, &*connection->udt), channel, limit);
            return Common::Channel::MakeServerTcpStreamTributary(
                std::shared_ptr<Pal::Network::Socket>(connection, connection->tcp.get()), channel, limit);
        }
    }

    ServerTransfer::RetiredChannel::RetiredChannel(std::shared_ptr<Connection> connection,
                                                   std::shared_ptr<DataChannel> channel)
        : connection_(std::move(connection)), channel_(std::move(channel))
    {
    }

    ServerTransfer::RetiredChannel& ServerTransfer::RetiredChannel::operator=(RetiredChannel&& other) noexcept
    {
        if (this != &other)
        {
            Close();
            connection_ = std::move(other.connection_);
            channel_ = std::move(other.channel_);
            clearTransferId_ = other.clearTransferId_;
        }
        return *this;
    }

    ServerTransfer::RetiredChannel::~RetiredChannel()
    {
        Close();
    }

    void ServerTransfer::RetiredChannel::Close() noexcept
    {
        try
        {
            if (connection_)
                connection_->Interrupt();
            // The channel stops using the connection before the connection closes.
            if (channel_)
                channel_->Close();
            if (connection_)
                connection_->Close();
            if (channel_ && clearTransferId_)
                channel_->ClearTransferId();
        }
        catch (const std::exception& exception)
        {
            PAL_LOG(Pal::Logging::Error, "Cannot close a data channel: " << exception.what());
        }
        connection_.reset();
        channel_.reset();
    }

    ServerTransfer::ServerTransfer() : record_(std::make_unique<PendingTransferRecord>()) {}

    ServerTransfer::~ServerTransfer()
    {
        try
        {
            Reset();
        }
        catch (...)
        {
        }
        // A connection attached while no transfer was active (none can be: attaches check the
        // transfer) or a channel kept after its close goes here.
        RetiredChannel remaining(std::move(connection_), std::move(channel_));
    }

    ServerTransfer::RetiredChannel ServerTransfer::Prepare(const std::string& userName, const std::string& reportText,
                                                           std::unique_ptr<PendingTransferRecord> record)
    {
        Pal::CheckNotNull(record, "record");
        Types::Network::ValidateBandwidth(record->bandwidthLimit);
        std::lock_guard<std::mutex> lock(mutex_);
        RetiredChannel retired = ResetLocked();
        record_ = std::move(record);
        if (retired.HasChannel())
            retired.ClearTransferIdAfterClose();
        else if (channel_)
            channel_->ClearTransferId();
        userName_ = userName;
        reportText_ = reportText;
        active_ = true;
        claimed_ = false;
        refused_ = false;
        return retired;
    }

    void ServerTransfer::Reset()
    {
        RetiredChannel retired;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            retired = ResetLocked();
        }
        retired.Close();
    }

    std::unique_ptr<PendingTransferRecord> ServerTransfer::TakeUnclaimed()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!active_ || claimed_ || connection_)
            return nullptr;
        // The channel, if any, is an earlier transfer's, which the prepare of this one retired.
        std::unique_ptr<PendingTransferRecord> taken = std::exchange(record_, std::make_unique<PendingTransferRecord>());
        userName_.clear();
        reportText_.clear();
        active_ = false;
        refused_ = false;
        return taken;
    }

    ServerTransfer::RetiredChannel ServerTransfer::ResetLocked()
    {
        if (!active_)
            return RetiredChannel();
        RetiredChannel retired = RetireConnectionLocked();
        record_ = std::make_unique<PendingTransferRecord>();
        userName_.clear();
        reportText_.clear();
        active_ = false;
        claimed_ = false;
        refused_ = false;
        return retired;
    }

    ServerTransfer::RetiredChannel ServerTransfer::RetireConnectionLocked()
    {
        if (!connection_ && !channel_)
            return RetiredChannel();
        return RetiredChannel(std::move(connection_), channel_);
    }

    std::size_t ServerTransfer::KeptBytes() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::size_t held = record_->keptList.Held();
        if (channelList_)
        {
            std::lock_guard<std::mutex> charge(channelList_->mutex);
            held += channelList_->list.Held();
        }
        return held;
    }

    bool ServerTransfer::IsActive() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return active_;
    }

    Types::Identifiers::TransferID ServerTransfer::GetTransferId() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return record_->transferId;
    }

    ServerTransfer::RetiredChannel ServerTransfer::CancelIfTransfer(const Types::Identifiers::TransferID& transferId)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (active_ && record_->transferId == transferId)
            return ResetLocked();
        return RetiredChannel();
    }

    void ServerTransfer::SetBandwidthLimit(const Types::Network::OptionalBandwidth& limit)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (channel_)
            channel_->SetBandwidthLimit(limit);
    }

    void ServerTransfer::SetTransferStatus(const Types::Transfer::TransferStatus& status)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (channel_)
            channel_->SetTransferStatus(std::make_unique<Types::Transfer::TransferStatus>(status));
    }

    ServerTransfer::Files ServerTransfer::GetFirstFiles(std::int32_t count) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return channel_ ? channel_->GetFirstFiles(count) : Files();
    }

    std::optional<ServerTransfer::DownloadOutcome> ServerTransfer::ConfirmDownload(
        const Types::Identifiers::TransferID& transferId, std::int32_t count)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!channel_ || channel_->GetNetworkDirection() != Common::Channel::NetworkDirection::Send ||
            channel_->GetTransferId() != transferId || confirmedDownload_ == transferId)
            return std::nullopt;
        confirmedDownload_ = transferId;
        DownloadOutcome outcome{channel_->GetFirstFiles(count), channel_->GetBytesToOrFromDisk()};
        // Confirmed once: nothing reads the files any more.
        const std::optional<std::size_t> stillHeld = channel_->ForgetFilesOfEndedRun();
        if (stillHeld && channelList_)
        {
            std::lock_guard<std::mutex> charge(channelList_->mutex);
            channelList_->list.ShrinkTo(*stillHeld);
        }
        return outcome;
    }

    bool ServerTransfer::GetStatus(Types::Transfer::TransferStatus& status) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (refused_)
        {
            const PendingTransferRecord& record = *record_;
            status = Types::Transfer::TransferStatus();
            status.guidId = record.transferId;
            status.transferName = record.transferName;
            status.sourceLabel = record.sourceLabel;
            status.destinationLabel = record.destinationLabel;
            status.dataTransferDirection = record.direction;
            status.transferState = Types::Transfer::TransferPhase::AbortedOrCancelled;
            return true;
        }
        return channel_ && channel_->GetStatus(status);
    }

    void ServerTransfer::EndRefused(const Common::Channel::TributaryHandshake& handshake)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        try
        {
            CheckTransferIdLocked(handshake);
            CheckUnclaimedLocked(handshake);
        }
        catch (const std::exception&)
        {
            return;
        }
        EndRefusedLocked();
    }

    void ServerTransfer::EndRefusedLocked()
    {
        // No later connection runs it: its client has been told it ended. Its status reads the
        // record's names only, so its file list and their charge go now.
        claimed_ = true;
        refused_ = true;
        ServerTransfer::Files().swap(record_->files);
        record_->keptList.Release();
    }

    bool ServerTransfer::HasChannel() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return channel_ != nullptr;
    }

    void ServerTransfer::CheckTransferId(const Common::Channel::TributaryHandshake& handshake) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        CheckTransferIdLocked(handshake);
        CheckUnclaimedLocked(handshake);
    }

    void ServerTransfer::CheckUnclaimedLocked(const Common::Channel::TributaryHandshake& handshake) const
    {
        // Answered like a wrong identifier: the peer learns nothing about the transfer.
        if (claimed_)
            Pal::Throw("Open data channel invalid transfer identifier: ", handshake.GetTransferID().ToString());
    }

    void ServerTransfer::CheckTransferIdLocked(const Common::Channel::TributaryHandshake& handshake) const
    {
        // The bare handshake of older clients converts only the session identifier, so their transfer
        // identifier may arrive in either byte order. An idle transfer accepts no connection.
        const Pal::Guid& received = handshake.GetTransferID();
        const Pal::Guid& expected = record_->transferId.GetGuid();
        const bool matches = received == expected || Pal::Guid::SwapByteOrder(received) == expected;
        if (!active_ || expected.IsEmpty() || !matches || HasCompletedLocked())
            Pal::Throw("Open data channel invalid transfer identifier: ", received.ToString());
    }

    bool ServerTransfer::HasCompletedLocked() const
    {
        // A completed transfer is done: a connection that names it again must not run it once more.
        return channel_ && channel_->GetTransferId() == record_->transferId &&
               channel_->GetState() == Types::Transfer::TransferPhase::Completed;
    }

    void ServerTransfer::AttachTcpDataChannel(const Common::Channel::TributaryHandshake& handshake,
                                              std::unique_ptr<Pal::Network::Socket> socket,
                                              CompletionCallback completion)
    {
        Pal::CheckNotNull(socket, "socket");
        {
            std::lock_guard<std::mutex> lock(mutex_);
            CheckTransferIdLocked(handshake);
            CheckUnclaimedLocked(handshake);
        }
        // The client's buffer size is not applied here: on an accepted connection it would pin the
        // buffers and hold the window where the handshake left it. The connection keeps the sizes
        // its listener was given before it listened (ListenTcpDataPort).
        if (!Pal::Network::SetSocketReceiveTimeout(socket->GetDescriptor(), TcpDataReceiveTimeoutMilliseconds))
            Pal::Throw("Cannot set socket receive timeout");
        auto connection = std::make_shared<Connection>();
        connection->tcp = std::move(socket);
        Attach(handshake, std::move(connection), std::move(completion));
    }

    void ServerTransfer::AttachUdtDataChannel(const Common::Channel::TributaryHandshake& handshake,
                                              Pal::Network::UdtSocket&& socket, CompletionCallback completion)
    {
        if (!socket.IsOpen())
            Pal::Throw("Invalid UDT data connection");
        {
            std::lock_guard<std::mutex> lock(mutex_);
            CheckTransferIdLocked(handshake);
            CheckUnclaimedLocked(handshake);
        }
        // The buffer sizes came with the listening socket: the library refuses them on an accepted one.
        auto connection = std::make_shared<Connection>();
        connection->udt.emplace(std::move(socket));
        // Once the connection has claimed this live transfer, and not before, its data may fill the
        // buffers: a second connection naming the transfer never gets that far.
        Pal::Network::UdtSocket& claimed = *connection->udt;
        Attach(handshake, std::move(connection), std::move(completion), [&claimed]() { return claimed.Admit(); });
    }

    void ServerTransfer::Attach(const Common::Channel::TributaryHandshake& handshake,
                                std::shared_ptr<Connection> connection, CompletionCallback completion,
                                const std::function<bool()>& admit)
    {
        const std::lock_guard<std::mutex> attach(attachMutex_);
        // The earlier connection and its channel (of a transfer before this one) end before the new
        // channel starts, without the lock. The first connection claims the transfer for good.
        RetiredChannel earlier;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            CheckTransferIdLocked(handshake);
            CheckUnclaimedLocked(handshake);
            if (connection->IsUdt() && !record_->udtPlace)
            {
                // Prepared for TCP, yet reached over UDT (another transfer of its address let it in).
                EndRefusedLocked();
                Pal::Throw("UDT data connection for transfer ", handshake.GetTransferID().ToString(),
                           " refused: the transfer has no place among the UDT data connections");
            }
            if (connection->IsUdt() && !record_->udtPlace->Connect())
            {
                EndRefusedLocked();
                Pal::Throw("UDT data connection for transfer ", handshake.GetTransferID().ToString(),
                           " refused: its place among the UDT data connections went to another account while it "
                           "did not connect");
            }
            claimed_ = true;
            earlier = RetireConnectionLocked();
        }
        earlier.Close();
        // Given back once the lock is released: the ports' filters change.
        std::optional<Pal::Network::UdtRequestSources::Grant> requestPlace;
        if (admit && !admit())
        {
            // The port could not let its data through: the claim goes back, for the client's next try.
            std::lock_guard<std::mutex> lock(mutex_);
            claimed_ = false;
            Pal::Throw("UDT data connection for transfer ", handshake.GetTransferID().ToString(),
                       " refused: its port cannot admit it");
        }
        std::lock_guard<std::mutex> lock(mutex_);
        // A request may have replaced or ended the transfer meanwhile.
        CheckTransferIdLocked(handshake);
        if (connection->IsUdt())
        {
            // Its run may end, and give the place back, as soon as it starts.
            std::lock_guard<std::mutex> udtLock(connection->udtMutex);
            connection->budgetTicket = std::move(record_->udtPlace);
            record_->udtPlace.reset();
        }
        StartChannelLocked(std::move(connection), std::move(completion));
        // Connected: its address sends no more requests for it.
        requestPlace = std::move(record_->udtRequestPlace);
        record_->udtRequestPlace.reset();
    }

    void ServerTransfer::StartChannelLocked(std::shared_ptr<Connection> connection, CompletionCallback completion)
    {
        // Only a channel that has ended can be here: attaches retire the one before them, and a
        // reset leaves no connection.
        channel_.reset();
        connection_ = std::move(connection);

        const PendingTransferRecord& record = *record_;
        std::shared_ptr<DataChannel> channel = DataChannel::Create(record.bandwidthLimit, record.diskProcessor, record.owner);
        if (record.bufferRecycler)
            channel->UseBufferRecycler(record.bufferRecycler);
        if (connection_->IsUdt())
        {
            // A finished transfer's connection goes at once: its buffers and its place in the budget
            // would otherwise stay taken until the session's next transfer or its end.
            std::weak_ptr<Connection> weakConnection = connection_;
            const bool sending = record_->direction != Types::Transfer::DataTransferDirection::Upload;
            channel->SetRunEndHandler([weakConnection, sending](bool) {
                const std::shared_ptr<Connection> locked = weakConnection.lock();
                if (!locked)
                    return;
                if (sending)
                    locked->AwaitUdtSentAcknowledged();
                locked->CloseUdt();
            });
        }
        else
        {
            channel->KeepLargeFileSegmentsResident();
            std::weak_ptr<Connection> weakConnection = connection_;
            channel->SetInterruptHandler([weakConnection]() {
                if (const std::shared_ptr<Connection> locked = weakConnection.lock())
                    locked->Interrupt();
            });
            // A run that failed here (a source that shrank, a disk that failed) closes the connection
            // at once: the peer would otherwise wait out its idle limit to learn of it. The bytes
            // already sent are still delivered. A finished run keeps its connection until the
            // transfer is retired, as the peer may still be reading.
            channel->SetRunEndHandler([weakConnection](bool completed) {
                if (completed)
                    return;
                if (const std::shared_ptr<Connection> locked = weakConnection.lock())
                    locked->Close();
            });
        }
        channel->AttachTributary(MakeTributary(connection_, channel.get(), record.bandwidthLimit), std::move(completion));
        Common::Channel::WorkUnitList workUnits(record.transferName, record.files, record.root);
        // The channel holds the list from now on, and its charge with it: the record's copy goes.
        ServerTransfer::Files().swap(record_->files);
        auto charge = std::make_shared<ChannelListCharge>();
        charge->list = std::move(record_->keptList);
        channel->SetListShedHandler([charge](std::size_t stillHeld) {
            std::lock_guard<std::mutex> lock(charge->mutex);
            charge->list.ShrinkTo(stillHeld);
        });
        channelList_ = std::move(charge);
        const bool upload = record.direction == Types::Transfer::DataTransferDirection::Upload;
        DataChannel& started = *channel;
        channel_ = std::move(channel);
        started.Start(record.sessionId, userName_, record.sourceLabel, record.destinationLabel, reportText_,
                      record.isSimulated, record.direction,
                      upload ? Common::Channel::NetworkDirection::Receive : Common::Channel::NetworkDirection::Send,
                      record.transferId, std::move(workUnits));
    }
}
