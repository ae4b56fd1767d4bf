#include "Vantorel/Core/Server/Session/ClientSession.h"

#include "Pal/ArgumentChecks.h"
#include "Pal/Logging/Logging.h"
#include "Pal/Network/Socket.h"
#include "Pal/Network/SslStream.h"
#include "Pal/Threading/CurrentThread.h"
#include "Vantorel/Core/Common/Rpc/ControlChannelReader.h"
#include "Vantorel/Core/Common/Rpc/Envelope.h"
#include "Vantorel/Core/Common/Rpc/ExceptionResponse.h"
#include "Vantorel/Core/Common/Rpc/MessageBudget.h"
#include "Vantorel/Core/Common/Rpc/MessageSizeLimits.h"
#include "Vantorel/Core/Common/Rpc/SessionMessages.h"
#include "Vantorel/Core/Server/AnsweredRefusal.h"
#include "Vantorel/Core/Server/PrivilegeChecks.h"
#include "Vantorel/Core/Server/Session/IInitialAuthenticationCallbacksForRpc.h"
#include "Vantorel/Core/Server/Session/IUserReportLoggingForRpc.h"
#include "Vantorel/Core/Server/Session/ServerTlsIdentity.h"
#include "Vantorel/Core/Server/Session/SessionAuthentication.h"
#include "Vantorel/Core/Types/Transfer/TransferStatus.h"

#include <tinyxml2.h>

#include <exception>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace Vantorel::Core::Server::Session
{
    namespace
    {
        constexpr const char* InvalidFirstRequestMessage = "Invalid request while trying to connect to server.";
    }

    ClientSession::ClientSession(const Types::Identifiers::ServerApplicationID& serverId,
                                 Common::Rpc::ForwardToProcessRequest requestProcessor,
                                 SessionClosedFunction onClosed,
                                 std::int32_t udpPort,
                                 const Types::Network::UploadDownloadLimits& serverLimits,
                                 const std::optional<Common::Channel::ChannelType>& preferredChannelType)
        : serverId_(serverId)
        , requestProcessor_(std::move(requestProcessor))
        , onClosed_(std::move(onClosed))
        , udpPort_(udpPort)
        , serverLimits_(serverLimits)
        , preferredChannelType_(preferredChannelType)
    {
    }

    ClientSession::~ClientSession()
    {
        try
        {
            Close();
        }
        catch (...)
        {
            // A destructor must not throw; Close only logs.
        }
        // Only a join from the session thread itself leaves the thread joinable; it is finishing.
        if (thread_.joinable())
            thread_.detach();
        rpc_.reset();
        stream_.reset();
    }

    bool ClientSession::Start(std::unique_ptr<Pal::Network::Socket>& socket, const ServerTlsIdentity& tls,
                              IInitialAuthenticationCallbacksForRpc& authentication,
                              IUserReportLoggingForRpc& loginReport)
    {
        Pal::CheckNotNull(socket, "socket");
        if (running_)
            Close();

        localAddress_ = socket->GetLocalEndpoint().GetHost();
        localEndpoint_ = socket->GetLocalEndpoint().ToString();
        remoteEndpoint_ = socket->GetRemoteEndpoint().ToString();
        remoteAddress_ = socket->GetRemoteEndpoint().GetHost();
        stream_ = tls.Accept(socket, Common::Rpc::ControlChannelReceiveTimeoutMilliseconds);
        if (startProgress_)
            startProgress_(StartStep::Secured);
        // Read in short slices, so that a stopping session is not held by a blocked read; the reader
        // keeps the minute of the socket's time-out itself.
        stream_->SetReceiveTimeout(Common::Rpc::ControlChannelReadSliceMilliseconds);
        Pal::Network::SslStream* const stream = stream_.get();
        rpc_ = std::make_unique<Common::Rpc::RpcSession>(
            [stream]() { return stream->ReadUnlessTimedOut(); },
            [stream](const std::string& text) { stream->Write(text); },
            Common::Rpc::MessageLimit, messageMemory_, messageSpool_);
        rpc_->WatchForClientGone([stream]() { return stream->HasBrokenOff(); });

        bool authenticated = false;
        try
        {
            authenticated = AnswerFirstRequest(authentication, loginReport);
        }
        catch (...)
        {
            CloseStream();
            throw;
        }
        if (!authenticated)
            CloseStream();
        return authenticated;
    }

    bool ClientSession::AnswerFirstRequest(IInitialAuthenticationCallbacksForRpc& authentication,
                                           IUserReportLoggingForRpc& loginReport)
    {
        // Read with the login size limit: nobody may make the server hold more before logging in.
        const std::string requestText = rpc_->ReadRequest();
        if (startProgress_)
            startProgress_(StartStep::RequestRead);
        tinyxml2::XMLDocument document;
        const tinyxml2::XMLElement* const methodElement = Common::Rpc::ParsePayloadElement(
            requestText, true, &document, Common::Rpc::MaximumFirstRequestXmlNodes);
        const std::string methodName = methodElement->Name();

        if (methodName == Common::Rpc::VerifySessionRequest::MethodName)
        {
            AnswerVerifySession(methodElement, authentication);
            return false;
        }
        if (methodName == Common::Rpc::AuthenticationRequest::MethodName)
            return AnswerAuthentication(methodElement, authentication, loginReport);

        PAL_LOG(Pal::Logging::Info, "Refused first request of " << remoteEndpoint_ << ": " << methodName);
        rpc_->WriteResponse(Common::Rpc::MakeExceptionResponseFromException(std::runtime_error(InvalidFirstRequestMessage)));
        return false;
    }

    void ClientSession::AnswerVerifySession(const tinyxml2::XMLElement* methodElement,
                                            IInitialAuthenticationCallbacksForRpc& authentication)
    {
        std::string response;
        try
        {
            const auto request = Common::Rpc::VerifySessionRequest::FromXml(methodElement);
            authentication.CheckSessionExists(Types::Identifiers::SessionID(request->sessionID));
            // The cookie tells the client which listener it reached.
            response = Common::Rpc::VerifySessionResponse::ToXml(
                Common::Rpc::VerifySessionResponse(request->messageID, Types::SenderSoftwareVersion, localEndpoint_));
        }
        catch (const std::exception& exception)
        {
            response = Common::Rpc::MakeExceptionResponseFromException(exception);
        }
        rpc_->WriteResponse(response);
    }

    bool ClientSession::AnswerAuthentication(const tinyxml2::XMLElement* methodElement,
                                             IInitialAuthenticationCallbacksForRpc& authentication,
                                             IUserReportLoggingForRpc& loginReport)
    {
        Common::Rpc::OwnedMessage<Common::Rpc::AuthenticationRequest> request;
        try
        {
            request = Common::Rpc::AuthenticationRequest::FromXml(methodElement);
        }
        catch (const std::exception& exception)
        {
            // A request the server cannot read checked no password: it is refused as an invalid first
            // request, never as a refused login.
            PAL_LOG(Pal::Logging::Info, "Authentication failure: " << exception.what());
            rpc_->WriteResponse(Common::Rpc::MakeExceptionResponse(InvalidFirstRequestMessage));
            return false;
        }

        LoginSettings settings;
        settings.serverId = serverId_;
        settings.udpPort = udpPort_;
        settings.serverLimits = serverLimits_;
        settings.preferredChannelType = preferredChannelType_;
        settings.remoteEndpoint = remoteEndpoint_;
        settings.remoteAddress = remoteAddress_;
        settings.throttle = loginThrottle_;
        settings.abandoned = loginAbandoned_;
        settings.accepted = loginAccepted_;
        settings.sessionSlots = sessionSlots_;
        settings.fromServerMachine = IsFromServerMachine();
        std::optional<SessionLogin> login =
            HandleAuthentication(*request, settings, authentication, loginReport,
                                 [this](const std::string& document) { rpc_->WriteResponse(document); });
        if (!login)
            return false;

        sessionId_ = login->sessionId;
        connectionId_ = login->connectionId;
        userName_ = login->userName;
        clientVersion_ = login->clientVersion;
        clientType_ = login->clientType;
        isAdministrator_ = login->isAdministrator;
        isReadOnly_ = login->isReadOnly;
        {
            std::lock_guard<std::mutex> lock(closeMutex_);
            slot_ = std::move(login->slot);
        }
        connectionTime_ = Pal::DateTime::Now();
        // The rights of the login decide which large requests are read at all; each request is still
        // checked against the account as it is when it is answered.
        rpc_->MarkAuthenticated(userName_, [this, userName = userName_, isAdministrator = isAdministrator_,
                                             isReadOnly = isReadOnly_](const std::string& methodName) {
            Common::Rpc::ControlChannelReader::MethodRule rule{
                Common::Rpc::RequestLimitFor(methodName),
                WhyListRequestIsRefused(methodName, userName, isAdministrator, isReadOnly)};
            if (!rule.refusal)
                LetGoOfWhatTheRequestReplaces(methodName);
            return rule;
        });
        return true;
    }

    void ClientSession::LetGoOfWhatTheRequestReplaces(const std::string& methodName)
    {
        // An "upload" replaces the transfer the session prepared and nothing claimed, a
        // "downloadPart1" the files of the last one. They go as the request begins rather than once
        // it is handled: the request may wait for the server's memory, and the lists it replaces
        // would hold room meanwhile that others, and the request itself, wait for.
        if (methodName == "upload")
            TakeUnclaimedTransfer().reset();
        else if (methodName == "downloadPart1")
            static_cast<void>(TakePendingDownload());
    }

    void ClientSession::StartReading()
    {
        if (rpc_ == nullptr || sessionId_.IsEmpty())
            Pal::Throw("The session has not authenticated");
        if (running_ || thread_.joinable())
            Pal::Throw("The session is running already");
        closing_ = false;
        ended_ = false;
        running_ = true;
        try
        {
            thread_ = std::thread([this]() { Run(); });
        }
        catch (...)
        {
            running_ = false;
            throw;
        }
    }

    std::optional<KeptList> ClientSession::KeepList(std::size_t cost, std::string& reason)
    {
        if (keptLists_ == nullptr)
            return KeptList();
        // The session's transfer goes once the next one is in place, or stays while its download's
        // report may still name its files: the next list is judged net of it.
        return keptLists_->Keep(userName_, cost, transfer_.KeptBytes(), reason);
    }

    bool ClientSession::ChargeRequestMemory(std::size_t cost, std::string& reason)
    {
        return !rpc_ || rpc_->ChargeRequestMemory(cost, reason);
    }

    bool ClientSession::ReserveAnswerMemory(std::size_t answerBytes, std::string& reason)
    {
        return !rpc_ || rpc_->ReserveAnswerMemory(answerBytes, reason);
    }

    void ClientSession::Run()
    {
        Pal::Threading::SetThreadName("ClientSession");
        const Common::Rpc::RpcSession::RequestProcessor processor = [this](std::string requestText) {
            return requestProcessor_(std::move(requestText), sessionId_.GetGuid(), userName_, localEndpoint_,
                                     remoteEndpoint_);
        };
        // A close stops the session's reading before it wakes the read, so that read logs nothing.
        rpc_->Run(processor);

        if (!closing_ && onClosed_)
        {
            try
            {
                onClosed_(sessionId_);
            }
            catch (const std::exception& exception)
            {
                PAL_LOG(Pal::Logging::Error, "Unexpected error trying to drop session " << sessionId_.ToString() << ": "
                                                                                        << exception.what());
            }
        }
        // The connection is over: its slot goes now, not only once the server has dropped the session.
        ReleaseSlot();
        ended_ = true;
        if (onEnded_)
        {
            try
            {
                onEnded_();
            }
            catch (const std::exception& exception)
            {
                PAL_LOG(Pal::Logging::Error, "Session end handler failed: " << exception.what());
            }
        }
    }

    void ClientSession::BeginClose()
    {
        closing_ = true;
        if (rpc_ != nullptr)
            rpc_->StopReading();
        // The session's thread may be reading: it is woken, and the descriptor is released only once
        // that thread is done with it (Close), so it never reads a descriptor number handed on.
        InterruptStream();
        ReleaseSlot();
    }

    void ClientSession::Close()
    {
        if (!running_)
            return;
        BeginClose();
        Stop();
        CloseStream();
        running_ = false;
    }

    void ClientSession::Stop()
    {
        if (!thread_.joinable())
            return;
        try
        {
            thread_.join();
        }
        catch (const std::exception& exception)
        {
            PAL_LOG(Pal::Logging::Info, "Work Scheduler join exception during stop " << exception.what() << " continuing");
        }
    }

    bool ClientSession::HasEnded() const
    {
        return !running_ || ended_;
    }

    void ClientSession::InterruptStream()
    {
        std::lock_guard<std::mutex> lock(closeMutex_);
        if (stream_ != nullptr)
            stream_->Interrupt();
    }

    void ClientSession::ReleaseSlot()
    {
        std::lock_guard<std::mutex> lock(closeMutex_);
        slot_.Release();
    }

    void ClientSession::CloseStream()
    {
        std::lock_guard<std::mutex> lock(closeMutex_);
        if (stream_ != nullptr)
            stream_->Close();
    }

    Common::Channel::OverallStatus ClientSession::GetOverallStatus(DiskStatusList diskStatusList,
                                                                   const std::optional<std::int32_t>& mountPointsVersion) const
    {
        auto status = std::make_unique<Types::Transfer::TransferStatus>();
        if (!transfer_.GetStatus(*status))
            status.reset();
        return Common::Channel::OverallStatus(sessionId_, connectionTime_, userName_, serverId_, localEndpoint_,
                                              remoteEndpoint_, std::move(diskStatusList), mountPointsVersion,
                                              std::move(status), clientJobs_);
    }

    std::optional<Pal::Network::UdtRequestSources::Grant> ClientSession::AllowUdtRequests()
    {
        if (!udtRequestSources_)
            return std::nullopt;
        std::string reason;
        std::optional<Pal::Network::UdtRequestSources::Grant> place = udtRequestSources_->Allow(remoteAddress_, userName_, reason);
        if (!place)
            throw AnsweredRefusal("The server cannot take a UDT data connection from " + remoteAddress_ + ": " +
                                  reason + ". Transfer over TCP instead.");
        return place;
    }
}
