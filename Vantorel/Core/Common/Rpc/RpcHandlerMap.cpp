/*
 * Maps exact method names to handlers and runs them. Register checks for nulls and fills the map.
 * Dispatch looks up the handler and runs it in the serializer's turn, in the lane named by the
 * account's user name. ProcessRequest parses the request text into a local XML document and frees
 * the text. It then looks up the account and builds a RequestContext whose pointers refer to its
 * own locals and parameters, and these outlive Dispatch.
 */
#include "Vantorel/Core/Common/Rpc/RpcHandlerMap.h"

#include "Pal/ArgumentChecks.h"
#include "Pal/RuntimeException.h"
#include "Vantorel/Core/Common/Rpc/Envelope.h"
#include "Vantorel/Core/Common/Rpc/RequestSerializer.h"
#include "Vantorel/Core/Common/User/UserAccountData.h"

#include <tinyxml2.h>

#include <utility>

namespace Vantorel::Core::Common::Rpc
{
    void RpcHandlerMap::Register(const char* methodName, RpcHandler handler)
    {
        // Both checks come before the map is touched, so a null argument registers nothing. A name
        // already present has its handler replaced.
        Pal::CheckNotNull(methodName, "methodName");
        Pal::CheckNotNull(handler, "handler");
        handlers_[std::string(methodName)] = std::move(handler);
    }

    void RpcHandlerMap::Register(std::initializer_list<RpcHandlerRegistration> registrations)
    {
        // Registrations go in list order, so a later duplicate wins. A null entry throws after the
        // entries before it are registered.
        for (const RpcHandlerRegistration& registration : registrations)
            Register(registration.methodName, registration.handler);
    }

    const RpcHandler& RpcHandlerMap::Find(const std::string& methodName) const
    {
        const auto found = handlers_.find(methodName);
        if (found == handlers_.end())
            Pal::Throw("Unknown RPC request: ", methodName);
        return found->second;
    }

    bool RpcHandlerMap::Contains(const std::string& methodName) const
    {
        return handlers_.count(methodName) != 0;
    }

    RpcResult RpcHandlerMap::Dispatch(const RequestContext& context, RequestSerializer& serializer) const
    {
        Pal::CheckNotNull(context.methodName, "methodName");
        // An unknown method throws here, before the turn is asked for.
        const RpcHandler& handler = Find(*context.methodName);
        RpcResult result;
        // An account's work outside the turn goes in its lane, one at a time.
        const std::string lane = context.account ? context.account->GetUserName() : std::string();
        result.response = serializer.RunInTurn([&handler, &context]() { return handler(context); }, lane);
        // This is reached only when the handler returned. A handler that throws yields no result.
        result.closeController = IsCloseControllerMethod(*context.methodName);
        return result;
    }

    bool IsCloseControllerMethod(const std::string& methodName)
    {
        return methodName == "closeController";
    }

    bool IsAuthenticationMethod(const std::string& methodName)
    {
        return methodName == "authentication";
    }

    RpcResult ProcessRequest(const RpcHandlerMap& handlers, RequestSerializer& serializer,
                             const AccountLookup& accountLookup, std::string requestText,
                             const Pal::Guid& sessionId, const std::string& userName,
                             const std::string& localEndpoint, const std::string& remoteEndpoint)
    {
        // The document holds the method element until the handler has returned.
        tinyxml2::XMLDocument document;
        tinyxml2::XMLElement* methodElement = ParsePayloadElement(requestText, true, &document);
        // Swapping with an empty string lets go of the text's storage, not only its contents.
        std::string().swap(requestText);
        // Parsing comes first, so a malformed request throws its parse failure even when no lookup
        // is set.
        if (!accountLookup)
            Pal::Throw("The user management callback has not been set");

        RequestContext context;
        context.account = accountLookup(userName);
        // The name is copied because a handler may clear the document, which invalidates
        // methodElement. Dispatch still reads *context.methodName after the handler returns.
        const std::string methodName = methodElement->Name();
        context.sessionId = &sessionId;
        context.methodName = &methodName;
        context.methodElement = methodElement;
        context.document = &document;
        context.localEndpoint = &localEndpoint;
        context.remoteEndpoint = &remoteEndpoint;
        return handlers.Dispatch(context, serializer);
    }
}
