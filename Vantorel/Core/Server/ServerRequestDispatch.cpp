/*
 * Connects the server's sessions to its request handlers. RegisterSessionCallbacks gives the
 * session layer two callbacks: one sends each request text to ProcessRequest, and the other posts
 * a session drop to the shared state. RpcHandlerRegistration fills the handler map with member
 * handlers bound to this server. ProcessRequest passes the text, the map, the serializer and an
 * account lookup to the common RPC processing, and turns the two refusal exception types into
 * exception responses. Dispatch runs a context that is already built through the same map, and the
 * helper functions read parts of the context.
 */
#include "Vantorel/Core/Server/ServerRequestDispatch.h"

#include "Pal/ArgumentChecks.h"
#include "Pal/Logging/Logging.h"
#include "Vantorel/Core/Common/Rpc/ControlChannelReader.h"
#include "Vantorel/Core/Common/Rpc/ExceptionResponse.h"
#include "Vantorel/Core/Common/Rpc/SessionMessages.h"
#include "Vantorel/Core/Common/User/UserAccountData.h"
#include "Vantorel/Core/Server/AnsweredRefusal.h"
#include "Vantorel/Core/Server/PrivilegeChecks.h"
#include "Vantorel/Core/Server/ServerMain.h"
#include "Vantorel/Core/Server/ServerMainImpl.h"
#include "Vantorel/Core/Types/IO/RelativePathValidation.h"
#include "Vantorel/Core/Types/SoftwareVersion.h"

#include <exception>
#include <memory>

namespace Vantorel::Core::Server
{
    namespace
    {
        // The answer to a request refused for a reason its user should read: the reason as it is.
        Common::Rpc::RpcResult RefusedAsTold(const std::string& userName, const std::exception& refusal)
        {
            // The same text goes to the log, with the user's name, and to the client as the
            // exception response, so both see the same words.
            PAL_LOG(Pal::Logging::Warning, "RPC request of " << userName << " refused: " << refusal.what());
            Common::Rpc::RpcResult result;
            result.response = Common::Rpc::MakeExceptionResponse(refusal.what());
            return result;
        }
    }

    Common::Rpc::RpcHandler BindServerHandler(ServerMain& server, ServerRequestHandler handler)
    {
        // A null member pointer is refused here, when the map is built, and not later on the first
        // request for that method.
        Pal::CheckNotNull(handler, "handler");
        ServerMain* const target = &server;
        // The handler holds a plain pointer to the server and does not own it, so it can only be
        // run while that server exists.
        return [target, handler](const Common::Rpc::RequestContext& context) { return (target->*handler)(context); };
    }

    const Common::User::UserAccountData& AccountOf(const Common::Rpc::RequestContext& context)
    {
        // A context without an account throws here and is never dereferenced as null.
        Pal::CheckNotNull(context.account, "account");
        return *context.account;
    }

    Types::Identifiers::SessionID SessionOf(const Common::Rpc::RequestContext& context)
    {
        Pal::CheckNotNull(context.sessionId, "sessionId");
        // Wraps the raw session identifier that the context points to in the typed SessionID.
        return Types::Identifiers::SessionID(*context.sessionId);
    }

    std::string RemoteEndpointOf(const Common::Rpc::RequestContext& context)
    {
        // A missing remote endpoint is not an error, unlike a missing account or session: the
        // result is an empty string.
        return context.remoteEndpoint != nullptr ? *context.remoteEndpoint : std::string();
    }

    void ServerMain::RegisterSessionCallbacks()
    {
        // Sessions run only between Open and Close, and the destructor closes first, so the server
        // outlives every call of these functions. A drop holds the state itself: it runs on the
        // serializer, possibly after the session's thread has ended.
        std::weak_ptr<Impl> state = impl_;
        // The request callback captures this. The drop callback captures only a weak pointer to
        // the state, so it cannot keep the state alive.
        impl_->sessions.SetSessionCallbacks(
            [this](std::string requestText, const Pal::Guid& sessionId, const std::string& userName,
                   const std::string& localEndpoint, const std::string& remoteEndpoint) {
                return ProcessRequest(std::move(requestText), sessionId, userName, localEndpoint, remoteEndpoint);
            },
            [state](const Types::Identifiers::SessionID& sessionId) {
                // The lock yields null once the state is gone. A drop that arrives after that is
                // ignored.
                if (const std::shared_ptr<Impl> impl = state.lock())
                    impl->PostDropSession(sessionId);
            },
            this, this);
    }

    // Each entry binds a member handler to this server through BindServerHandler, which throws on
    // a null member pointer while the map is being built.
    void ServerMain::RpcHandlerRegistration()
    {
        // In the order of the server's method list; each later registration of a name replaces it.
        impl_->handlers.Register({
            {"closeController", BindServerHandler(*this, &ServerMain::HandleCloseController)},
            {"getAdvancedInformation", BindServerHandler(*this, &ServerMain::HandleGetAdvancedInformation)},
            {"getMountPointInformation", BindServerHandler(*this, &ServerMain::HandleGetMountPointInformation)},
            {"getUserAccountData", BindServerHandler(*this, &ServerMain::HandleGetUserAccountData)},
            {"setAdvancedInformation", BindServerHandler(*this, &ServerMain::HandleSetAdvancedInformation)},
            {"setMountPointInformation", BindServerHandler(*this, &ServerMain::HandleSetMountPointInformation)},
            {"setUserAccountData", BindServerHandler(*this, &ServerMain::HandleSetUserAccountData)},
            {"upload", BindServerHandler(*this, &ServerMain::HandleUpload)},
            {"downloadPart1", BindServerHandler(*this, &ServerMain::HandleDownloadPart1)},
            {"downloadPart2", BindServerHandler(*this, &ServerMain::HandleDownloadPart2)},
            {"downloadPart3", BindServerHandler(*this, &ServerMain::HandleDownloadPart3)},
            {"cancelTransfer", BindServerHandler(*this, &ServerMain::HandleCancelTransfer)},
            {"setDynamicBandwidth", BindServerHandler(*this, &ServerMain::HandleSetDynamicBandwidth)},
            {"getMountPointStatus", BindServerHandler(*this, &ServerMain::HandleGetMountPointStatus)},
            {"overallStatus", BindServerHandler(*this, &ServerMain::HandleOverallStatus)},
            {"getOverallStatusOfAllSessions",
             BindServerHandler(*this, &ServerMain::HandleGetOverallStatusOfAllSessions)},
            {"setClientUploadTransferOverallStatus",
             BindServerHandler(*this, &ServerMain::HandleSetClientUploadTransferOverallStatus)},
            {"getMountPoints", BindServerHandler(*this, &ServerMain::HandleGetMountPoints)},
            {"listFileOrDirectory", BindServerHandler(*this, &ServerMain::HandleListFileOrDirectory)},
            {"getCapacity", BindServerHandler(*this, &ServerMain::HandleGetCapacity)},
            {"createDirectory", BindServerHandler(*this, &ServerMain::HandleCreateDirectory)},
            {"removeFilesOrDirectories", BindServerHandler(*this, &ServerMain::HandleRemoveFilesOrDirectories)},
            {"renameFileOrDirectory", BindServerHandler(*this, &ServerMain::HandleRenameFileOrDirectory)},
            {"ResolveFileDifference", BindServerHandler(*this, &ServerMain::HandleResolveFileDifference)},
            {"getServerLogInformation", BindServerHandler(*this, &ServerMain::HandleGetServerLogInformation)},
            {"getUserReportLogInformation", BindServerHandler(*this, &ServerMain::HandleGetUserReportLogInformation)},
        });
    }

    // Each request text a session receives arrives here through the request callback set in
    // RegisterSessionCallbacks.
    Common::Rpc::RpcResult ServerMain::ProcessRequest(std::string requestText, const Pal::Guid& sessionId,
                                                      const std::string& userName, const std::string& localEndpoint,
                                                      const std::string& remoteEndpoint)
    {
        Impl& impl = *impl_;
        try
        {
            // The account lookup is passed as a callback that takes a user name and resolves it
            // through impl.callbacks.
            return Common::Rpc::ProcessRequest(
                impl.handlers, impl.serializer,
                [&impl](const std::string& name) { return GetRequestAccount(impl.callbacks, name); },
                std::move(requestText), sessionId, userName, localEndpoint, remoteEndpoint);
        }
        catch (const AnsweredRefusal& refusal)
        {
            // Only AnsweredRefusal and InvalidReceivedPath become answers here. Any other
            // exception leaves this method and goes to the caller.
            return RefusedAsTold(userName, refusal);
        }
        // A path the user sent is wrong: the user is told how.
        catch (const Types::IO::InvalidReceivedPath& refusal)
        {
            return RefusedAsTold(userName, refusal);
        }
    }

    Common::Rpc::RpcResult ServerMain::Dispatch(const Common::Rpc::RequestContext& context)
    {
        // Unlike ProcessRequest, this catches nothing, so a refusal thrown by the handler reaches
        // the caller as an exception.
        return impl_->handlers.Dispatch(context, impl_->serializer);
    }

    std::string ServerMain::HandleCloseController(const Common::Rpc::RequestContext& context)
    {
        // ReadServerRequest clears the context's document once the request is read, so the answer
        // is built from the request's message ID alone.
        const auto request = ReadServerRequest<Common::Rpc::CloseControllerRequest>(context);
        // The session closes the connection once this answer is out.
        return Common::Rpc::CloseControllerResponse::ToXml(
            Common::Rpc::CloseControllerResponse(request->messageID, Types::SenderSoftwareVersion));
    }
}
