/*
 * Turns request text into the RequestContext a server handler receives, and turns a handler's
 * reply text back into a typed message. RequestFor owns everything the context points at: the
 * parsed document, a copy of the account, the session id, the method name and both endpoint
 * strings. A context taken from Context() is therefore usable only while its RequestFor lives.
 */
#pragma once

#include "Vantorel/Core/Common/Rpc/Envelope.h"
#include "Vantorel/Core/Common/Rpc/MessageCodec.h"
#include "Vantorel/Core/Common/Rpc/RpcHandlerMap.h"
#include "Vantorel/Core/Common/User/UserAccountData.h"

#include <tinyxml2.h>

#include <memory>
#include <string>

namespace Vantorel::Core::Server::Testing
{
    // The method element of a request text and the context a handler receives for it, from session
    // 11111111-0000-0000-0000-000000000001.
    class RequestFor
    {
    public:
        RequestFor(const std::string& text, const Common::User::UserAccountData& account)
            : account_(std::make_shared<Common::User::UserAccountData>(account))
        {
            // The element belongs to document_, so methodElement stays valid as long as this
            // object does, and context_.document lets a reader reach that same document.
            tinyxml2::XMLElement* const element = Common::Rpc::ParsePayloadElement(text, true, &document_);
            methodName_ = element->Name();
            context_.sessionId = &sessionId_;
            context_.methodName = &methodName_;
            context_.methodElement = element;
            context_.document = &document_;
            context_.account = account_;
            context_.localEndpoint = &local_;
            context_.remoteEndpoint = &remote_;
        }
        // Copying is barred because context_ holds the addresses of this object's own members, so
        // a copy's context would still point into the original.
        RequestFor(const RequestFor&) = delete;
        RequestFor& operator=(const RequestFor&) = delete;

        const Common::Rpc::RequestContext& Context() const { return context_; }

    private:
        tinyxml2::XMLDocument document_;
        std::shared_ptr<Common::User::UserAccountData> account_;
        Pal::Guid sessionId_ = Pal::Guid::Parse("11111111-0000-0000-0000-000000000001");
        std::string methodName_;
        std::string local_ = "127.0.0.1:30303";
        std::string remote_ = "127.0.0.1:50000";
        Common::Rpc::RequestContext context_;
    };

    // The typed response of a handler's answer; an exception response throws its text.
    template <typename Response>
    Common::Rpc::OwnedMessage<Response> ParseResponse(const std::string& text)
    {
        tinyxml2::XMLDocument document;
        // The document is local and freed on return, so FromXml must take from the element
        // everything the returned message needs.
        return Response::FromXml(Common::Rpc::ParsePayloadElement(text, false, &document));
    }
}
