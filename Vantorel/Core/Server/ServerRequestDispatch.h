#pragma once

#include "Pal/ArgumentChecks.h"
#include "Pal/RuntimeException.h"
#include "Vantorel/Core/Common/Rpc/MessageCodec.h"
#include "Vantorel/Core/Common/Rpc/RpcHandlerMap.h"
#include "Vantorel/Core/Types/Identifiers/IDType.h"

#include <string>

#include <tinyxml2.h>

// How the server's request handlers are registered and what they share.
namespace Vantorel::Core::Server
{
    class ServerMain;

    // A request handler of the server: reads its request from the context's method element, does
    // its work and returns the response document. A refusal throws.
    using ServerRequestHandler = std::string (ServerMain::*)(const Common::Rpc::RequestContext& context);

    // The handler as the handler map keeps it, bound to the server that runs it.
    Common::Rpc::RpcHandler BindServerHandler(ServerMain& server, ServerRequestHandler handler);

    // The request message of the handler's method (its FromXml: an "exception" element throws the
    // peer's text, then the header is read). The context's document is cleared once the request is
    // read, so that a large request's parsed text is not held through its work; a second read throws.
    template <typename Request>
    Common::Rpc::OwnedMessage<Request> ReadServerRequest(const Common::Rpc::RequestContext& context)
    {
        Pal::CheckNotNull(context.methodElement, "methodElement");
        if (context.document != nullptr && context.document->NoChildren())
            Pal::Throw("The request was read already");
        Common::Rpc::OwnedMessage<Request> request = Request::FromXml(context.methodElement);
        if (context.document != nullptr)
            context.document->Clear();
        return request;
    }

    // The parts of the context that every session request carries; a missing one is a fault of the
    // caller and throws.
    const Common::User::UserAccountData& AccountOf(const Common::Rpc::RequestContext& context);
    Types::Identifiers::SessionID SessionOf(const Common::Rpc::RequestContext& context);
    // The client's address ":" port, or empty when the context has none.
    std::string RemoteEndpointOf(const Common::Rpc::RequestContext& context);
}
