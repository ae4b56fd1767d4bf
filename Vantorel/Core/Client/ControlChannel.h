#pragma once

#include "Pal/Guid.h"
#include "Pal/Network/Endpoint.h"
#include "Pal/Time/DateTime.h"
#include "Vantorel/Core/Client/AnswerBounds.h"
#include "Vantorel/Core/Common/Rpc/ControlChannelReader.h"
#include "Vantorel/Core/Common/Rpc/MessageCodec.h"
#include "Vantorel/Core/Common/Rpc/PackagedResult.h"
#include "Vantorel/Core/Common/Rpc/SessionMessages.h"
#include "Vantorel/Core/Types/Network/ClientType.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace Vantorel::Core::Client
{
    enum class ControlChannelState : std::int32_t
    {
        Closed = 0, // never opened, or closed: requests are refused
        Open = 1,   // opened and authenticated
        Lost = 2,   // was open until an operation failed on its stream; a reconnect is due
    };

    // The client end of one remote client's control connection: a TLS connection to the server's
    // control port that carries XML remote procedure calls, one exchange at a time. It opens and
    // authenticates, remembers what the server said about the session, carries every request of the
    // remote client, reopens a lost connection with the session's connection identifier, and closes.
    //
    // Any thread may call it. Exchanges of all callers are serialised by the connection's request
    // worker; the remembered fields are guarded by a lock that is never held across the network.
    class ControlChannel
    {
    public:
        // The server's control port. Tests name another one.
        static constexpr std::int32_t DefaultControlPort = 30303;

        using AuthenticationAnswer = Common::Rpc::OwnedMessage<Common::Rpc::AuthenticationResponse>;

        // A negative session numeric value is kept as absent.
        static std::unique_ptr<ControlChannel> Create(const Pal::Guid& clientApplicationId,
                                                      const std::optional<std::int64_t>& sessionNumericValue,
                                                      std::int32_t controlPort = DefaultControlPort);

        ControlChannel(const Pal::Guid& clientApplicationId, const std::optional<std::int64_t>& sessionNumericValue,
                       std::int32_t controlPort = DefaultControlPort);
        // Closes the stream and ends the request worker; sends nothing.
        ~ControlChannel();

        ControlChannel(const ControlChannel&) = delete;
        ControlChannel& operator=(const ControlChannel&) = delete;

        // The remote client's way in: refuses an empty host, then an empty user name ("Object is not
        // expected to be empty: " with "host" or "username") before anything is sent, closes an
        // earlier connection, then opens on the control port.
        AuthenticationAnswer OpenOnControlPort(const std::string& host, const std::string& userName,
                                               const std::string& password,
                                               const std::optional<Pal::Guid>& connectionId,
                                               Types::Network::ClientType clientType);

        // From now on every open accepts only the server whose certificate certificateFile holds (this
        // machine's server, by the file of the machine-wide data folder), before the pin is checked or
        // anything is sent; another fails with LocalServerCertificateException.
        void RequireCertificateOf(const std::wstring& certificateFile);

        // Connects and checks the server's certificate against the one pinned for the host and port
        // (KnownServers; a changed one fails like a failed connect), the new stream replaces the
        // current one (a failed connect changes nothing), authenticates (a failure leaves the state as it was, with the new stream in place), then
        // stores the session's fields and becomes Open. The caller reads the rest of the answer.
        AuthenticationAnswer Open(const std::string& host, std::int32_t port, const std::string& userName,
                                  const std::string& password, const std::optional<Pal::Guid>& connectionId,
                                  Types::Network::ClientType clientType);

        // Sends "authentication" with the full version text "7.7.0". With a connection identifier the
        // password sent is empty and the identifier proves the user. A refusal throws the server's text.
        AuthenticationAnswer Authenticate(const std::string& userName, const std::string& password,
                                          const std::optional<Pal::Guid>& connectionId,
                                          Types::Network::ClientType clientType);

        // One exchange on the current connection. Without one (never opened, or closed) it throws
        // "Service stopped: RpcRequestProcessor". Stream and reader failures (Pal::Network::
        // SslStreamException: an answer too long for its method or one that is no message) pass
        // through unchanged; an answer that stops, crawls (AnswerPace) or brings more entries than the
        // client parses (AnswerNodeCount) throws AnswerRefusedException. Either closes the connection,
        // whose stream may still hold the rest of the answer, and leaves an open channel Lost.
        // An open channel that has been silent for IdleReopenTime (a request prepared from a long walk
        // of files) is reopened first: the server ends a session that stays silent for its receive
        // time-out, and the request would otherwise meet a closed connection.
        Common::Rpc::PackagedResult SendRequest(const std::string& requestText,
                                                std::size_t responseLimit = Common::Rpc::MessageLimit);

        // The time the answers' pace is measured with from the next open on; the steady clock by default.
        void SetAnswerClock(AnswerPace::Clock clock) { answerClock_ = std::move(clock); }

        // "Closed, not connected or trying to reconnect." when Closed; a Lost channel passes.
        void ThrowIfClosed() const;
        // "Not currently connected to Vantorel as an administrative user." unless the last
        // authentication made the session an administrator's.
        void ThrowIfNotAdministrator() const;

        // Closed: throws "Attempted to reconnect a closed control channel.". Open: nothing. Lost:
        // reopens with the stored host, port, user name and connection identifier and an empty
        // password; any failure leaves it Lost and throws ControlChannelOfflineException "Cannot
        // reestablish the Control Channel connection.".
        void Reconnect();

        // An operation failed on the stream. Only an Open channel becomes Lost: a closed one stays
        // closed.
        void MarkLost();

        // Any thread: ends the exchange in hand at once by closing its connection (the waiting caller
        // gets the stream's failure) and leaves an open channel Lost, so that the next operation
        // reconnects. Nothing happens without a connection.
        void CancelExchange();

        // When not Closed: says "closeController" (best effort), closes the stream, ends the request
        // worker and forgets the session. A later Open starts a new connection.
        void Close();

        // Sends "closeController" and discards the answer; never throws.
        void CloseController() noexcept;

        ControlChannelState GetState() const;
        bool IsClosed() const;
        bool IsLost() const;
        bool IsAdministrator() const;
        bool IsReadOnly() const;
        std::optional<Pal::Guid> GetVantorelId() const;
        std::optional<Pal::Guid> GetSessionId() const;
        std::optional<Pal::Guid> GetConnectionId() const;
        std::string GetHost() const;
        std::string GetUserName() const;
        std::optional<Pal::DateTime> GetConnectedAt() const;
        std::optional<std::int64_t> GetSessionNumericValue() const;
        // The current stream's ends; empty without a connected stream.
        std::optional<Pal::Network::Endpoint> GetLocalEndpoint() const;
        std::optional<Pal::Network::Endpoint> GetRemoteEndpoint() const;
        std::int32_t GetControlPort() const { return controlPort_; }
        const Pal::Guid& GetClientApplicationId() const { return clientApplicationId_; }

        static constexpr std::chrono::milliseconds IdleReopenTime{Common::Rpc::ControlChannelReceiveTimeoutMilliseconds -
                                                                  10000};

    private:
        class Connection;

        // The exchange itself, without the reopening of a silent channel.
        Common::Rpc::PackagedResult Exchange(const std::string& requestText, std::size_t responseLimit);
        // Marks the channel lost and reopens it when it is open and has been silent for IdleReopenTime.
        void ReopenWhenSilentTooLong();

        std::shared_ptr<Connection> GetConnection() const;
        // Swaps in the new connection (or none) and closes the one it replaces.
        void ReplaceConnection(std::shared_ptr<Connection> connection);

        mutable std::mutex mutex_;
        // One TLS stream with the request worker that runs its exchanges; replaced by every open, so
        // that nothing read from an earlier stream can be taken for an answer on the next one.
        std::shared_ptr<Connection> connection_;
        ControlChannelState state_ = ControlChannelState::Closed;
        std::optional<Pal::DateTime> connectedAt_;
        bool administrator_ = false;
        bool readOnly_ = false;
        std::optional<Pal::Guid> vantorelId_;
        std::optional<Pal::Guid> sessionId_;
        std::optional<Pal::Guid> connectionId_;
        std::string host_;
        std::optional<std::int32_t> port_;
        std::string userName_;
        std::optional<Types::Network::ClientType> clientType_;
        std::optional<std::wstring> requiredCertificateFile_;
        // Set before the channel is opened, read by the opening thread.
        AnswerPace::Clock answerClock_ = &std::chrono::steady_clock::now;
        // When the last exchange ended.
        std::optional<std::chrono::steady_clock::time_point> lastExchange_;
        const Pal::Guid clientApplicationId_;
        const std::optional<std::int64_t> sessionNumericValue_;
        const std::int32_t controlPort_;
    };
}
