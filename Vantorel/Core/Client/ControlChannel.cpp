#include "Vantorel/Core/Client/ControlChannel.h"

#include "Pal/ArgumentChecks.h"
#include "Pal/Network/SslStream.h"
#include "Pal/Network/SslStreamException.h"
#include "Pal/Network/TlsSetup.h"
#include "Pal/RuntimeException.h"
#include "Vantorel/Core/Client/AnswerBounds.h"
#include "Vantorel/Core/Client/ControlChannelOfflineException.h"
#include "Vantorel/Core/Client/KnownServers.h"
#include "Vantorel/Core/Client/LocalServerCertificateException.h"
#include "Vantorel/Core/Client/RemoteRequests.h"
#include "Vantorel/Core/Common/Rpc/ControlChannelReader.h"
#include "Vantorel/Core/Common/Rpc/MessageBudget.h"
#include "Vantorel/Core/Common/Rpc/RpcRequestProcessor.h"
#include "Vantorel/Core/Types/SoftwareVersion.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <string>
#include <utility>

namespace Vantorel::Core::Client
{
    using Common::Rpc::PackagedResult;
    using Common::Rpc::RpcRequestProcessor;

    // One TLS stream and the request worker bound to it. The worker's two callables reach the stream
    // through the slot at every call and fail once it has been closed, so an exchange that was still
    // queued when the stream went fails at once instead of waiting.
    class ControlChannel::Connection
    {
    public:
        Connection(std::unique_ptr<Pal::Network::SslStream> stream, AnswerPace::Clock clock)
            : slot_(std::make_shared<Slot>(std::move(stream), std::move(clock)))
        {
            std::shared_ptr<Slot> slot = slot_;
            processor_ = std::make_unique<RpcRequestProcessor>(
                [slot](const std::string& text) {
                    slot->Get()->Write(text);
                    slot->ExpectAnswerTo(text.size());
                },
                [slot]() { return slot->ReadChunk(); });
        }

        ~Connection()
        {
            // The exchange in hand fails at once, then the worker is joined.
            Close();
            processor_.reset();
        }

        Connection(const Connection&) = delete;
        Connection& operator=(const Connection&) = delete;

        PackagedResult Execute(const std::string& requestText, std::size_t responseLimit)
        {
            try
            {
                return processor_->Execute(requestText, responseLimit);
            }
            catch (const AnswerRefusedException&)
            {
                // The rest of the answer may still come: nothing read on this stream can answer
                // anything any more.
                Close();
                throw;
            }
            catch (const Pal::Network::SslStreamException&)
            {
                // The stream failed, or the reader gave up on the answer part way (too long, not a
                // message): what is left of it would be read as the answer to the next request.
                Close();
                throw;
            }
        }

        void Close() { slot_->Close(); }

        std::optional<Pal::Network::Endpoint> GetLocalEndpoint() const { return slot_->GetLocalEndpoint(); }
        std::optional<Pal::Network::Endpoint> GetRemoteEndpoint() const { return slot_->GetRemoteEndpoint(); }

    private:
        class Slot
        {
        public:
            Slot(std::unique_ptr<Pal::Network::SslStream> stream, AnswerPace::Clock clock)
                : stream_(std::move(stream)), pace_(std::move(clock)), nodes_(Common::Rpc::MaximumAnswerXmlNodes)
            {
            }

            std::shared_ptr<Pal::Network::SslStream> Get() const
            {
                std::shared_ptr<Pal::Network::SslStream> stream = Peek();
                if (stream == nullptr)
                    Pal::Throw("Not currently connected.");
                return stream;
            }

            void Close()
            {
                std::shared_ptr<Pal::Network::SslStream> stream;
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    stream = std::move(stream_);
                }
                // Wakes a read blocked on it in the worker. The descriptor is released with the stream,
                // by whichever holds it last (the worker's copy during an exchange), never under a
                // call in another thread.
                if (stream != nullptr)
                    stream->Interrupt();
            }

            // On the request worker, once the request has gone. The server's work on a request grows
            // with its entries: the answer to a large one (an upload of 200,000 files) may take longer
            // than the receive limit to begin, so it may wait a second longer for every MiB of the
            // request.
            void ExpectAnswerTo(std::size_t requestBytes)
            {
                pace_.Start(std::chrono::milliseconds(1000 * (requestBytes / (1024 * 1024))));
                nodes_.Start();
            }

            // One read of the answer, waiting in slices for as long as the answer's pace allows; an
            // answer that stops, crawls or brings more entries than the client parses ends here.
            std::string ReadChunk()
            {
                const std::shared_ptr<Pal::Network::SslStream> stream = Get();
                for (;;)
                {
                    const std::chrono::milliseconds left = pace_.TimeLeft();
                    stream->SetReceiveTimeout(static_cast<int>(std::min(left, ReadSlice).count()));
                    if (std::optional<std::string> chunk = stream->ReadUnlessTimedOut())
                    {
                        pace_.NoteArrival(chunk->size());
                        nodes_.NoteArrival(*chunk);
                        return std::move(*chunk);
                    }
                }
            }

            std::optional<Pal::Network::Endpoint> GetLocalEndpoint() const
            {
                std::shared_ptr<Pal::Network::SslStream> stream = Peek();
                return stream == nullptr ? std::nullopt : stream->GetLocalEndpoint();
            }

            std::optional<Pal::Network::Endpoint> GetRemoteEndpoint() const
            {
                std::shared_ptr<Pal::Network::SslStream> stream = Peek();
                return stream == nullptr ? std::nullopt : stream->GetRemoteEndpoint();
            }

        private:
            std::shared_ptr<Pal::Network::SslStream> Peek() const
            {
                std::lock_guard<std::mutex> lock(mutex_);
                return stream_;
            }

            // Long enough to cost nothing, short enough that a wait never outlasts the answer's time.
            static constexpr std::chrono::milliseconds ReadSlice{1000};

            mutable std::mutex mutex_;
            std::shared_ptr<Pal::Network::SslStream> stream_;
            // Used by the request worker alone.
            AnswerPace pace_;
            AnswerNodeCount nodes_;
        };

        std::shared_ptr<Slot> slot_;
        std::unique_ptr<RpcRequestProcessor> processor_;
    };

    namespace
    {
        std::optional<std::int64_t> NonNegativeOrAbsent(const std::optional<std::int64_t>& value)
        {
            if (value && *value < 0)
                return std::nullopt;
            return value;
        }
    }

    std::unique_ptr<ControlChannel> ControlChannel::Create(const Pal::Guid& clientApplicationId,
                                                           const std::optional<std::int64_t>& sessionNumericValue,
                                                           std::int32_t controlPort)
    {
        return std::make_unique<ControlChannel>(clientApplicationId, sessionNumericValue, controlPort);
    }

    ControlChannel::ControlChannel(const Pal::Guid& clientApplicationId,
                                   const std::optional<std::int64_t>& sessionNumericValue, std::int32_t controlPort)
        : clientApplicationId_(clientApplicationId)
        , sessionNumericValue_(NonNegativeOrAbsent(sessionNumericValue))
        , controlPort_(controlPort)
    {
    }

    ControlChannel::~ControlChannel()
    {
        ReplaceConnection(nullptr);
    }

    ControlChannel::AuthenticationAnswer ControlChannel::OpenOnControlPort(const std::string& host,
                                                                           const std::string& userName,
                                                                           const std::string& password,
                                                                           const std::optional<Pal::Guid>& connectionId,
                                                                           Types::Network::ClientType clientType)
    {
        Pal::CheckNotEmpty(host, "host");
        Pal::CheckNotEmpty(userName, "username");
        Close();
        return Open(host, controlPort_, userName, password, connectionId, clientType);
    }

    void ControlChannel::RequireCertificateOf(const std::wstring& certificateFile)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        requiredCertificateFile_ = certificateFile;
    }

    ControlChannel::AuthenticationAnswer ControlChannel::Open(const std::string& host, std::int32_t port,
                                                              const std::string& userName, const std::string& password,
                                                              const std::optional<Pal::Guid>& connectionId,
                                                              Types::Network::ClientType clientType)
    {
        std::unique_ptr<Pal::Network::SslStream> stream =
            Pal::Network::ConnectTls(host, port, Common::Rpc::ControlChannelReceiveTimeoutMilliseconds);
        const std::string fingerprint = stream->GetPeerCertificateSha256();
        // Before anything is pinned or sent: whatever listens where this machine's server should be is
        // trusted only with that server's certificate.
        std::optional<std::wstring> requiredCertificateFile;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            requiredCertificateFile = requiredCertificateFile_;
        }
        if (requiredCertificateFile)
            CheckLocalServerCertificate(host + ":" + std::to_string(port), fingerprint, *requiredCertificateFile);
        // Before a password is sent: a server whose certificate changed may be a man in the middle.
        KnownServers::ForCurrentUser().Check(host, port, fingerprint);
        ReplaceConnection(std::make_shared<Connection>(std::move(stream), answerClock_));

        AuthenticationAnswer answer = Authenticate(userName, password, connectionId, clientType);

        std::lock_guard<std::mutex> lock(mutex_);
        vantorelId_ = answer->vantorelID;
        sessionId_ = answer->sessionID;
        connectionId_ = answer->connectionID;
        host_ = host;
        port_ = port;
        userName_ = userName;
        administrator_ = answer->isAdministrator;
        readOnly_ = answer->isReadOnly;
        connectedAt_ = Pal::DateTime::Now();
        state_ = ControlChannelState::Open;
        clientType_ = clientType;
        return answer;
    }

    ControlChannel::AuthenticationAnswer ControlChannel::Authenticate(const std::string& userName,
                                                                      const std::string& password,
                                                                      const std::optional<Pal::Guid>& connectionId,
                                                                      Types::Network::ClientType clientType)
    {
        // The payload states the full version text in place of the header's two-part one.
        return Detail::Exchange<Common::Rpc::AuthenticationResponse>(
            *this, Detail::MakeRequestText<Common::Rpc::AuthenticationRequest>(
                       userName, connectionId ? std::string() : password, Types::GetSoftwareVersionString(),
                       clientType, clientApplicationId_, connectionId));
    }

    PackagedResult ControlChannel::SendRequest(const std::string& requestText, std::size_t responseLimit)
    {
        ReopenWhenSilentTooLong();
        return Exchange(requestText, responseLimit);
    }

    PackagedResult ControlChannel::Exchange(const std::string& requestText, std::size_t responseLimit)
    {
        const std::shared_ptr<Connection> connection = GetConnection();
        if (connection == nullptr)
            Pal::Throw("Service stopped: ", "RpcRequestProcessor");
        PackagedResult result;
        try
        {
            result = connection->Execute(requestText, responseLimit);
        }
        catch (const AnswerRefusedException&)
        {
            // The connection has been closed under the answer; the next operation reopens it.
            MarkLost();
            throw;
        }
        catch (const Pal::Network::SslStreamException&)
        {
            MarkLost();
            throw;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        lastExchange_ = std::chrono::steady_clock::now();
        return result;
    }

    void ControlChannel::ReopenWhenSilentTooLong()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (state_ != ControlChannelState::Open || !lastExchange_ ||
                std::chrono::steady_clock::now() - *lastExchange_ < IdleReopenTime)
                return;
            state_ = ControlChannelState::Lost;
        }
        Reconnect();
    }

    void ControlChannel::CancelExchange()
    {
        if (const std::shared_ptr<Connection> connection = GetConnection())
            connection->Close();
        MarkLost();
    }

    void ControlChannel::ThrowIfClosed() const
    {
        if (IsClosed())
            Pal::Throw("Closed, not connected or trying to reconnect.");
    }

    void ControlChannel::ThrowIfNotAdministrator() const
    {
        if (!IsAdministrator())
            Pal::Throw("Not currently connected to Vantorel as an administrative user.");
    }

    void ControlChannel::Reconnect()
    {
        std::string host;
        std::int32_t port = 0;
        std::string userName;
        std::optional<Pal::Guid> connectionId;
        Types::Network::ClientType clientType{};
        {
            std::lock_guard<std::mutex> lock(mutex_);
            switch (state_)
            {
            case ControlChannelState::Closed:
                Pal::Throw("Attempted to reconnect a closed control channel.");
            case ControlChannelState::Open:
                return;
            case ControlChannelState::Lost:
                break;
            }
            host = host_;
            port = port_.value_or(0);
            userName = userName_;
            connectionId = connectionId_;
            clientType = clientType_.value_or(Types::Network::ClientType{});
        }

        try
        {
            // The session state the remote client remembers is not refreshed from this answer.
            Open(host, port, userName, std::string(), connectionId, clientType);
        }
        catch (const std::exception&)
        {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                state_ = ControlChannelState::Lost;
            }
            throw ControlChannelOfflineException("Cannot reestablish the Control Channel connection.");
        }
    }

    void ControlChannel::MarkLost()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (state_ == ControlChannelState::Open)
            state_ = ControlChannelState::Lost;
    }

    void ControlChannel::Close()
    {
        if (IsClosed())
        {
            // Nothing to say to the server; only a stream left by a refused authentication goes.
            ReplaceConnection(nullptr);
            return;
        }
        CloseController();

        std::shared_ptr<Connection> connection;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            connection = std::move(connection_);
            connectedAt_.reset();
            lastExchange_.reset();
            state_ = ControlChannelState::Closed;
            administrator_ = false;
            readOnly_ = false;
            vantorelId_.reset();
            sessionId_.reset();
            connectionId_.reset();
            host_.clear();
            port_.reset();
            userName_.clear();
            clientType_.reset();
        }
        // Closing the stream first lets a concurrent exchange fail at once rather than wait.
        if (connection != nullptr)
            connection->Close();
    }

    void ControlChannel::CloseController() noexcept
    {
        try
        {
            Exchange(Detail::MakeRequestText<Common::Rpc::CloseControllerRequest>(),
                     Common::Rpc::AnswerLimitFor(Common::Rpc::CloseControllerRequest::MethodName));
        }
        catch (const std::exception&)
        {
            // The server ends the session on its own when the connection goes.
        }
    }

    ControlChannelState ControlChannel::GetState() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return state_;
    }

    bool ControlChannel::IsClosed() const
    {
        return GetState() == ControlChannelState::Closed;
    }

    bool ControlChannel::IsLost() const
    {
        return GetState() == ControlChannelState::Lost;
    }

    bool ControlChannel::IsAdministrator() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return administrator_;
    }

    bool ControlChannel::IsReadOnly() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return readOnly_;
    }

    std::optional<Pal::Guid> ControlChannel::GetVantorelId() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return vantorelId_;
    }

    std::optional<Pal::Guid> ControlChannel::GetSessionId() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return sessionId_;
    }

    std::optional<Pal::Guid> ControlChannel::GetConnectionId() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return connectionId_;
    }

    std::string ControlChannel::GetHost() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return host_;
    }

    std::string ControlChannel::GetUserName() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return userName_;
    }

    std::optional<Pal::DateTime> ControlChannel::GetConnectedAt() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return connectedAt_;
    }

    std::optional<std::int64_t> ControlChannel::GetSessionNumericValue() const
    {
        return sessionNumericValue_;
    }

    std::optional<Pal::Network::Endpoint> ControlChannel::GetLocalEndpoint() const
    {
        const std::shared_ptr<Connection> connection = GetConnection();
        return connection == nullptr ? std::nullopt : connection->GetLocalEndpoint();
    }

    std::optional<Pal::Network::Endpoint> ControlChannel::GetRemoteEndpoint() const
    {
        const std::shared_ptr<Connection> connection = GetConnection();
        return connection == nullptr ? std::nullopt : connection->GetRemoteEndpoint();
    }

    std::shared_ptr<ControlChannel::Connection> ControlChannel::GetConnection() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return connection_;
    }

    void ControlChannel::ReplaceConnection(std::shared_ptr<Connection> connection)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            std::swap(connection_, connection);
        }
        if (connection != nullptr)
            connection->Close();
    }
}
