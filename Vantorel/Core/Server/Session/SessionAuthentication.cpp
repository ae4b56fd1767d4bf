/*
 * Answers a connection's authentication request in fixed stages. The throttle wait comes first.
 * CheckCredentials then proves the account, and any exception from it counts as a throttle
 * failure. The throttle records success next, and only then does LogIn build the SessionLogin,
 * take a session slot, confirm the connection is still wanted and write the answer.
 * HandleAuthentication turns each kind of exception into an answer through the refuse lambda,
 * except LetGoBeforeAnswer and the abandoned wait, which propagate without any answer. A success
 * is reported only after the answer has been written.
 */
#include "Vantorel/Core/Server/Session/SessionAuthentication.h"

#include "Pal/Guid.h"
#include "Pal/Logging/Logging.h"
#include "Pal/RuntimeException.h"
#include "Vantorel/Core/Common/Rpc/ExceptionResponse.h"
#include "Vantorel/Core/Common/Rpc/SessionMessages.h"
#include "Vantorel/Core/Common/User/UserAccountData.h"
#include "Vantorel/Core/Server/Authentication.h"
#include "Vantorel/Core/Server/Session/IInitialAuthenticationCallbacksForRpc.h"
#include "Vantorel/Core/Server/Session/IUserReportLoggingForRpc.h"
#include "Vantorel/Core/Server/Session/LoginThrottle.h"
#include "Vantorel/Core/Types/LoginAnswers.h"

#include <exception>
#include <stdexcept>
#include <vector>

namespace Vantorel::Core::Server::Session
{
    namespace
    {
        using Common::User::UserAccountData;
        using Types::Network::ClientType;
        using Types::Network::MinimumBandwidth;
        using Types::Network::UploadDownloadLimits;

        // Administrative clients are left out of the login report; every other client type is
        // written to it.
        bool IsReported(ClientType clientType)
        {
            return clientType != ClientType::Administrative;
        }

        // Per direction the tighter of the two; an absent limit never tightens.
        UploadDownloadLimits CombineLimits(const UploadDownloadLimits& server, const UploadDownloadLimits& user)
        {
            return UploadDownloadLimits(MinimumBandwidth(server.UploadMaximum(), user.UploadMaximum()),
                                        MinimumBandwidth(server.DownloadMaximum(), user.DownloadMaximum()));
        }

        // An empty connection identifier stays empty; otherwise its Guid goes into the answer.
        std::optional<Pal::Guid> ToGuid(const std::optional<Types::Identifiers::ConnectionID>& connectionId)
        {
            if (!connectionId)
                return std::nullopt;
            return connectionId->GetGuid();
        }

        // The server let the connection go while its login was being accepted.
        class LetGoBeforeAnswer : public std::runtime_error
        {
        public:
            using std::runtime_error::runtime_error;
        };

        // What the credentials proved: the account and its share list.
        struct CheckedCredentials
        {
            UserAccountData account;
            std::vector<std::wstring> mountPoints;
            // On the direct path this is the identifier taken from the request; on the password
            // path it is whatever AuthenticateUser writes.
            std::optional<Types::Identifiers::ConnectionID> connectionId;
        };

        // Throws when the password, the connection identifier or the administrator right is refused:
        // the only failures that count against the name and the address.
        CheckedCredentials CheckCredentials(const Common::Rpc::AuthenticationRequest& request,
                                            const LoginSettings& settings,
                                            IInitialAuthenticationCallbacksForRpc& authentication)
        {
            CheckedCredentials checked;
            // Both identifiers are needed for the direct path. A request carrying only the client
            // application identifier goes to the password path, which receives the optional
            // identifier as it is.
            if (request.clientApplicationID && request.connectionID)
            {
                const Types::Identifiers::ConnectionID connectionId(*request.connectionID);
                authentication.AuthenticateUserDirect(settings.serverId, *request.clientApplicationID,
                                                      request.username, connectionId, checked.account,
                                                      checked.mountPoints);
                checked.connectionId = connectionId;
            }
            else
            {
                authentication.AuthenticateUser(settings.serverId, request.clientApplicationID, request.username,
                                                request.cleartextPassword, settings.remoteEndpoint, checked.account,
                                                checked.connectionId, checked.mountPoints);
            }

            // This check comes after authentication, because the administrator right belongs to
            // the account the check returns.
            if (request.clientType == ClientType::Administrative && !checked.account.IsAdministrator())
                throw CredentialsRefused("User does not have administrative privilege: " + request.username);
            return checked;
        }

        SessionLogin LogIn(const Common::Rpc::AuthenticationRequest& request, const LoginSettings& settings,
                           CheckedCredentials checked, const ResponseWriter& writeResponse)
        {
            SessionLogin login;
            login.connectionId = checked.connectionId;
            login.userName = request.username;
            login.sessionId = Types::Identifiers::SessionID(Pal::Guid::NewGuid());
            // This runs after the throttle has recorded success. If parsing throws, the login
            // fails as an internal server error and is not counted as a failed guess.
            login.clientVersion = Types::SoftwareVersion::Parse(request.softwareVersionText);
            login.clientType = request.clientType;
            login.isAdministrator = checked.account.IsAdministrator();
            login.isReadOnly = checked.account.IsReadOnly();
            // Last of the checks, so that a refused password never costs a slot.
            if (settings.sessionSlots != nullptr)
                login.slot = settings.sessionSlots->Take(
                    request.username, SessionSlots::Login{login.isAdministrator, settings.fromServerMachine});
            // The slot is already held in the local login. Throwing here destroys login, and its
            // Slot destructor gives the slot back.
            if (settings.accepted && !settings.accepted())
                throw LetGoBeforeAnswer("A login from " + settings.remoteEndpoint + " was let go before its answer");

            const Common::Rpc::AuthenticationResponse response(
                request.messageID, Types::SenderSoftwareVersion, settings.serverId.GetGuid(),
                true, // downloads always need the client's confirmation
                GetServerOperatingSystem(), settings.preferredChannelType, Types::GetSoftwareVersionString(),
                settings.udpPort, CombineLimits(settings.serverLimits, checked.account.GetLimits()),
                ToGuid(login.connectionId), login.isAdministrator, login.isReadOnly, std::move(checked.mountPoints),
                login.sessionId.GetGuid());
            // If writing throws, login and its slot are destroyed in the same way, and the
            // caller's generic catch then tries to answer with the internal server error.
            writeResponse(Common::Rpc::AuthenticationResponse::ToXml(response));
            // Returning moves the held slot out to the caller, so the session keeps it.
            return login;
        }
    }

    std::optional<SessionLogin> HandleAuthentication(const Common::Rpc::AuthenticationRequest& request,
                                                     const LoginSettings& settings,
                                                     IInitialAuthenticationCallbacksForRpc& authentication,
                                                     IUserReportLoggingForRpc& loginReport,
                                                     const ResponseWriter& writeResponse)
    {
        // The client learns whether its credentials were judged, never why it failed.
        const auto refuse = [&](const std::string& reason, const char* answer) {
            if (IsReported(request.clientType))
                loginReport.LogLoginFailure(request.username, settings.remoteEndpoint, reason);
            PAL_LOG(Pal::Logging::Info, "Authentication failure: " << reason);
            writeResponse(Common::Rpc::MakeExceptionResponse(answer));
            return std::optional<SessionLogin>();
        };
        // WaitForTurn returns false both when the connection was abandoned and when the throttle
        // turned the login away. Checking abandoned tells the two apart.
        if (settings.throttle != nullptr &&
            !settings.throttle->WaitForTurn(request.username, settings.remoteAddress, settings.abandoned))
        {
            // A connection the server let go while it waited is over: nothing to answer or report.
            if (settings.abandoned && settings.abandoned())
                Pal::Throw("A login from ", settings.remoteEndpoint, " was let go while it waited for its turn");
            // The throttle turned the login away before any check, so NotCheckedNow tells the
            // client its credentials were not judged.
            return refuse("Too many failed logins: " + request.username, Types::LoginAnswers::NotCheckedNow);
        }

        std::optional<CheckedCredentials> checked;
        try
        {
            checked = CheckCredentials(request, settings, authentication);
        }
        catch (const std::exception& exception)
        {
            // A check that failed counts as well: nothing it says may come cheaper than a refusal.
            if (settings.throttle != nullptr)
                settings.throttle->RecordFailure(request.username, settings.remoteAddress);
            // Only CredentialsRefused is answered as Refused. For example, a non-administrator on
            // an administrative client gets Refused, while any other exception from the callbacks
            // gets the internal server error.
            const bool refused = dynamic_cast<const CredentialsRefused*>(&exception) != nullptr;
            return refuse(exception.what(),
                          refused ? Types::LoginAnswers::Refused : Common::Rpc::InternalServerErrorMessage);
        }
        // The client proved who it is: whatever fails after this is no guess at a password.
        if (settings.throttle != nullptr)
            settings.throttle->RecordSuccess(request.username, settings.remoteAddress);

        std::optional<SessionLogin> login;
        try
        {
            login = LogIn(request, settings, std::move(*checked), writeResponse);
        }
        catch (const LetGoBeforeAnswer&)
        {
            // Nothing to answer or report: the connection is over.
            throw;
        }
        catch (const SessionLimitReached& limitReached)
        {
            if (IsReported(request.clientType))
                loginReport.LogLoginFailure(request.username, settings.remoteEndpoint, limitReached.what());
            PAL_LOG(Pal::Logging::Warning, "Login of " << request.username << " from " << settings.remoteEndpoint
                                                       << " refused: " << limitReached.what());
            writeResponse(Common::Rpc::MakeExceptionResponse(limitReached.what()));
            return std::nullopt;
        }
        catch (const std::exception& exception)
        {
            // Any other failure after the check, including a throw from writeResponse, goes
            // through refuse with the internal server error.
            return refuse(exception.what(), Common::Rpc::InternalServerErrorMessage);
        }

        // After the answer is out: a report can no longer change the login.
        if (IsReported(login->clientType))
            loginReport.LogLoginSuccess(login->userName, login->sessionId, settings.remoteEndpoint);
        return login;
    }
}
