#pragma once

#include "Pal/IO/ConfinedRoot.h"
#include "Pal/IO/FileOwner.h"
#include "Pal/Network/UdtRequestSources.h"
#include "Vantorel/Core/Common/Channel/DataChannel.h"
#include "Vantorel/Core/Common/Disk/DiskSegmentProcessor.h"
#include "Vantorel/Core/Server/KeptListLedger.h"
#include "Vantorel/Core/Server/UdtConnectionBudget.h"
#include "Vantorel/Core/Types/IO/AbsoluteFileInformation.h"
#include "Vantorel/Core/Types/Identifiers/IDType.h"
#include "Vantorel/Core/Types/Network/BandwidthBitsPerSecond.h"
#include "Vantorel/Core/Types/Transfer/DataTransferDirection.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Pal::Network
{
    class Socket;
    class UdtSocket;
}

namespace Vantorel::Core::Types::Transfer
{
    struct TransferStatus;
}

namespace Vantorel::Core::Common::Channel
{
    class SegmentBufferRecycler;
    class TributaryHandshake;
}

namespace Vantorel::Core::Server
{
    // What a request handler prepares for the data connections of one transfer.
    struct PendingTransferRecord
    {
        Types::Identifiers::SessionID sessionId;
        Types::Identifiers::TransferID transferId;
        std::string transferName;
        std::wstring sourceLabel;
        std::wstring destinationLabel;
        std::int32_t channelType = 0;
        Types::Transfer::DataTransferDirection direction = Types::Transfer::DataTransferDirection::Upload;
        std::optional<Pal::IO::FileOwner> owner; // uploads only
        std::int32_t socketBufferSize = 0;        // the client's; the accepted connection keeps the kernel's sizes
        bool isSimulated = false;
        Types::Network::OptionalBandwidth bandwidthLimit;
        std::vector<Types::IO::AbsoluteFileInformationWithResumeOffset> files;
        // What files hold, charged to the account in the server's ledger of kept lists while they are
        // kept: given back with the record or when its data connection is refused, or taken over by
        // the channel that runs them.
        KeptList keptList;
        std::shared_ptr<Common::Disk::DiskSegmentProcessor> diskProcessor;
        // The server's segment buffers, kept from one transfer to the next.
        std::shared_ptr<Common::Channel::SegmentBufferRecycler> bufferRecycler;
        // The share's root: the files are opened, created and finished beneath it by descriptor.
        std::shared_ptr<const Pal::IO::ConfinedRoot> root;
        // A UDT transfer's: the session's address may send connection requests to the UDT data port
        // until a connection has taken the transfer up, or the record goes.
        std::optional<Pal::Network::UdtRequestSources::Grant> udtRequestPlace;
        // A UDT transfer's place among the server's UDT data connections, reserved when it was
        // prepared: its connection takes it over and gives it back when it closes; it goes with the
        // record otherwise. A UDT connection for a record without one is refused.
        std::optional<UdtConnectionBudget::Ticket> udtPlace;
    };

    // The server's side of a session's transfer: the record a handler prepared, the data connection
    // the client opened for it and the data channel that runs over that connection. The first
    // connection that names the transfer claims it: a later one is refused, so that a handshake
    // replayed by someone else can neither take the running transfer over nor run it again.
    //
    // Request handlers (on the serializer) and data listeners (on their own tasks) use the same
    // transfer, so its state is kept under a mutex of its own; the channel's thread never takes it.
    // A channel is never closed under that mutex, nor under the session table's: closing joins the
    // channel's thread, which may be inside the host's report of the transfer, and the host may ask
    // the server about its sessions meanwhile. The connection and the channel are moved out under the
    // lock into a RetiredChannel, which closes them once its holder has released every lock.
    class ServerTransfer
    {
    public:
        using Files = std::vector<Types::IO::AbsoluteFileInformationWithResumeOffset>;
        using CompletionCallback = Common::Channel::DataChannel::CompletionCallback;

        // The connection of a channel; shared with the channel's tributary.
        struct Connection;

        // A connection and its channel taken out of the transfer; closes them (the channel first)
        // when it goes, unless there were none. Hold it until every lock is released.
        class [[nodiscard]] RetiredChannel
        {
        public:
            RetiredChannel() = default;
            RetiredChannel(std::shared_ptr<Connection> connection, std::shared_ptr<Common::Channel::DataChannel> channel);
            RetiredChannel(RetiredChannel&& other) noexcept = default;
            RetiredChannel& operator=(RetiredChannel&& other) noexcept;
            RetiredChannel(const RetiredChannel&) = delete;
            RetiredChannel& operator=(const RetiredChannel&) = delete;
            ~RetiredChannel();

            // Closes now; nothing the second time.
            void Close() noexcept;
            bool HasChannel() const { return channel_ != nullptr; }
            // The channel forgets its transfer once closed: a new transfer was prepared.
            void ClearTransferIdAfterClose() { clearTransferId_ = true; }

        private:
            std::shared_ptr<Connection> connection_;
            std::shared_ptr<Common::Channel::DataChannel> channel_;
            bool clearTransferId_ = false;
        };

        ServerTransfer();
        ~ServerTransfer();
        ServerTransfer(const ServerTransfer&) = delete;
        ServerTransfer& operator=(const ServerTransfer&) = delete;

        // Ends the current transfer and takes the record over. A present bandwidth limit of zero or
        // less fails first ("Invalid bandwidth: "), leaving the current transfer as it was. The
        // connection and channel of the transfer it ended are handed back for the caller to close.
        RetiredChannel Prepare(const std::string& userName, const std::string& reportText,
                               std::unique_ptr<PendingTransferRecord> record);
        // Closes connection and channel and forgets the record; nothing when no transfer is prepared.
        void Reset();
        // Ends the prepared transfer that no data connection has claimed yet, which the session's next
        // one would replace, and hands its record (its file list, their charge and its UDT place) back
        // for the caller to let go of once it holds no lock. A transfer that a connection claimed is
        // left as it is: nothing is handed back.
        std::unique_ptr<PendingTransferRecord> TakeUnclaimed();
        bool IsActive() const;
        // What its file list keeps charged now, prepared or taken over by its channel (only what the
        // report reads, once its run has ended in any way).
        std::size_t KeptBytes() const;

        Types::Identifiers::TransferID GetTransferId() const;
        // Resets the transfer when it is the one named; its connection and channel are handed back for
        // the caller to close.
        RetiredChannel CancelIfTransfer(const Types::Identifiers::TransferID& transferId);
        // To the channel, when there is one.
        void SetBandwidthLimit(const Types::Network::OptionalBandwidth& limit);
        void SetTransferStatus(const Types::Transfer::TransferStatus& status);
        Files GetFirstFiles(std::int32_t count) const;

        // What the server itself knows of a download it sent, for the client's confirmation of it.
        struct DownloadOutcome
        {
            Files files;
            std::int64_t bytes = 0;
        };
        // The first count files and the server's own count of bytes of the download this transfer's
        // channel sent under that identifier, once: nothing for another transfer, an upload, or a
        // download already confirmed.
        std::optional<DownloadOutcome> ConfirmDownload(const Types::Identifiers::TransferID& transferId,
                                                       std::int32_t count);
        bool GetStatus(Types::Transfer::TransferStatus& status) const;
        bool HasChannel() const;

        // "Open data channel invalid transfer identifier: " and the handshake's identifier unless it
        // names this transfer (in either byte order of the identifier), a transfer is prepared, no
        // connection has claimed it yet and it has not completed.
        void CheckTransferId(const Common::Channel::TributaryHandshake& handshake) const;

        // The connection claims the transfer (closing the channel of an earlier transfer) and starts
        // a new data channel over it. Checks the identifier and the claim again under the transfer's
        // lock, since a request or another connection may have come first meanwhile.
        void AttachTcpDataChannel(const Common::Channel::TributaryHandshake& handshake,
                                  std::unique_ptr<Pal::Network::Socket> socket, CompletionCallback completion);
        // A UDT connection is admitted (UdtSocket::Admit) once it has claimed the transfer; it takes
        // the record's place in the server's budget over and holds it until it closes. Refused when
        // the port cannot admit it; refused, ending the transfer (EndRefused), when the transfer was
        // prepared without a place.
        void AttachUdtDataChannel(const Common::Channel::TributaryHandshake& handshake,
                                  Pal::Network::UdtSocket&& socket, CompletionCallback completion);

        // The data connection that named this transfer was refused: the transfer ends, and its status
        // says so (AbortedOrCancelled), so that its client learns at its next status request rather
        // than waiting for data that never comes. Nothing when the handshake names another transfer
        // or a connection has claimed this one.
        void EndRefused(const Common::Channel::TributaryHandshake& handshake);

    private:
        void CheckTransferIdLocked(const Common::Channel::TributaryHandshake& handshake) const;
        // The same refusal once a connection has claimed the prepared transfer.
        void CheckUnclaimedLocked(const Common::Channel::TributaryHandshake& handshake) const;
        bool HasCompletedLocked() const;
        RetiredChannel ResetLocked();
        void EndRefusedLocked();
        // Takes the connection out, with a share of the channel that used it; the channel stays
        // (its status is still read) until the next one replaces it.
        RetiredChannel RetireConnectionLocked();
        // Claims the transfer (a UDT connection only when the record has its place; the transfer ends
        // otherwise), closes the connection and channel there are, admits the connection
        // (when admit is given; a refusal gives the claim back and throws), then, under the lock,
        // checks the identifier again, hands a UDT connection the record's place and starts the channel
        // over the connection.
        void Attach(const Common::Channel::TributaryHandshake& handshake, std::shared_ptr<Connection> connection,
                    CompletionCallback completion, const std::function<bool()>& admit = nullptr);
        void StartChannelLocked(std::shared_ptr<Connection> connection, CompletionCallback completion);

        // Serialises the data connections' attaches, so that the old channel has closed before a
        // new one starts even though it closes without mutex_.
        std::mutex attachMutex_;
        mutable std::mutex mutex_;
        std::unique_ptr<PendingTransferRecord> record_;
        std::string userName_;
        std::string reportText_;
        std::shared_ptr<Connection> connection_;
        std::shared_ptr<Common::Channel::DataChannel> channel_;
        // The charge of the file list a channel holds (its work units), taken over from its record and
        // shared with the channel's thread, which shrinks it to what the transfer's report still reads
        // once the run has ended, however it ended. Its own mutex guards list, taken after mutex_,
        // never before.
        struct ChannelListCharge
        {
            std::mutex mutex;
            KeptList list;
        };
        std::shared_ptr<ChannelListCharge> channelList_;
        bool active_ = false;
        // A data connection has claimed the prepared transfer; until the next Prepare or Reset.
        bool claimed_ = false;
        // The prepared transfer ended without a channel: its connection was refused.
        bool refused_ = false;
        // The download the client last confirmed.
        std::optional<Types::Identifiers::TransferID> confirmedDownload_;
    };
}
