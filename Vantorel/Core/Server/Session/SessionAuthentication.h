#pragma once

#include "Vantorel/Core/Common/Channel/ChannelType.h"
#include "Vantorel/Core/Server/Session/SessionSlots.h"
#include "Vantorel/Core/Types/Identifiers/IDType.h"
#include "Vantorel/Core/Types/Network/ClientType.h"
#include "Vantorel/Core/Types/Network/UploadDownloadLimits.h"
#include "Vantorel/Core/Types/SoftwareVersion.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace Vantorel::Core::Common::Rpc
{
    struct AuthenticationRequest;
}

namespace Vantorel::Core::Server::Session
{
    class IInitialAuthenticationCallbacksForRpc;
    class IUserReportLoggingForRpc;
    class LoginThrottle;

    // What a new session brings to its login.
    struct LoginSettings
    {
        Types::Identifiers::ServerApplicationID serverId;
        std::int32_t udpPort = 0; // the UDP data port of the interface the client reached
        Types::Network::UploadDownloadLimits serverLimits; // when the connection was accepted
        std::optional<Common::Channel::ChannelType> preferredChannelType;
        std::string remoteEndpoint; // address ":" port of the client's end
        std::string remoteAddress;  // the address alone
        LoginThrottle* throttle = nullptr; // slows repeated failures down when given
        // True once the server has let the connection go (a newcomer took its place, its time ran
        // out, the server closes): a login waiting for its turn then gives up. Optional.
        std::function<bool()> abandoned;
        // Called once the login is accepted (its session slot taken), before its answer: false when
        // the server has let the connection go meanwhile, and the login then ends unanswered (an
        // exception). Optional.
        std::function<bool()> accepted;
        SessionSlots* sessionSlots = nullptr; // limits the sessions when given
        // The client runs on the server's own machine: its login may use the session slots kept for
        // that machine.
        bool fromServerMachine = false;
    };

    // What the session takes over from a successful login.
    struct SessionLogin
    {
        Types::Identifiers::SessionID sessionId; // new and random
        std::optional<Types::Identifiers::ConnectionID> connectionId;
        std::string userName; // as the client sent it
        Types::SoftwareVersion clientVersion;
        Types::Network::ClientType clientType = Types::Network::ClientType::Unattended;
        bool isAdministrator = false;
        bool isReadOnly = false;
        SessionSlots::Slot slot; // held while the session lives, when the login took one
    };

    // Writes one whole document on the session's stream.
    using ResponseWriter = std::function<void(const std::string& document)>;

    // Answers the first request of a connection when it is "authentication". A request with both a
    // client application identifier and a connection identifier logs in with the connection
    // identifier, any other with the password. A client of type 3 must be an administrator, and its
    // logins are not reported. On success the answer (the session, the user's rights and shares, the
    // tighter of the server's and the user's limits per direction, the UDP port, the operating
    // system) is written, "login success" is reported and the login is returned. Any failure is
    // reported as "login failure", logged at info level as "Authentication failure: " with its text,
    // and answered without the reason; then nothing is returned. The answer says only whether the
    // credentials were judged: LoginAnswers::Refused when they were checked and refused
    // (CredentialsRefused: password, connection identifier, administrator right), the internal
    // server error when the check or the login after it failed, LoginAnswers::NotCheckedNow when the
    // throttle turned the login away unchecked. A stream that cannot take even that answer fails the
    // call. With a throttle the login first waits its turn; a login whose connection is abandoned
    // meanwhile fails the call without an answer or a report. Every failure of the check counts as a
    // failure with the throttle: a login that fails after it (its answer could not be written, no
    // slot was left) does not. With session slots an accepted login takes one before it is answered
    // (a kept one only as SessionSlots allows: the administrators' for an administrator, the
    // machine's for a client on it); when none is left the login is reported as a failure, logged as
    // a warning and answered with the reason, which names the limit reached (the client proved its
    // password, so it may know).
    std::optional<SessionLogin> HandleAuthentication(const Common::Rpc::AuthenticationRequest& request,
                                                     const LoginSettings& settings,
                                                     IInitialAuthenticationCallbacksForRpc& authentication,
                                                     IUserReportLoggingForRpc& loginReport,
                                                     const ResponseWriter& writeResponse);
}
