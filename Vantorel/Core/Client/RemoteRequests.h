#pragma once

#include "Pal/Guid.h"
#include "Pal/RuntimeException.h"
#include "Vantorel/Core/Client/ControlChannel.h"
#include "Vantorel/Core/Common/Rpc/Envelope.h"
#include "Vantorel/Core/Common/Rpc/MessageCodec.h"
#include "Vantorel/Core/Common/Rpc/MessageSizeLimits.h"
#include "Vantorel/Core/Common/Rpc/PackagedResult.h"
#include "Vantorel/Core/Types/SoftwareVersion.h"

#include <cstring>
#include <string>
#include <utility>

#include <tinyxml2.h>

// How the remote client's operations talk to the server: one request, one answer.
namespace Vantorel::Core::Client::Detail
{
    // The text of a request with the header that every request of a client carries: a new
    // "messageID", the class's "protocolVersion" and this build's "softwareVersion" ("7.7").
    template <typename Request, typename... Arguments>
    std::string MakeRequestText(Arguments&&... arguments)
    {
        const Request request(Pal::Guid::NewGuid(), Types::GetCurrentSoftwareVersion(),
                              std::forward<Arguments>(arguments)...);
        return Request::ToXml(request);
    }

    // The answer read as the response class. An "exception" answer throws the server's text. An answer
    // to another method throws "Unexpected RPC response: " and its name rather than being read as
    // this one. The answer's messageID is not compared with the request's.
    template <typename Response>
    Common::Rpc::OwnedMessage<Response> ReadAnswer(const Common::Rpc::PackagedResult& result)
    {
        const tinyxml2::XMLElement* payload = result.GetPayload();
        const char* name = payload->Name();
        if (std::strcmp(name, Common::Rpc::ExceptionElementName) != 0 && std::strcmp(name, Response::MethodName) != 0)
            Pal::Throw("Unexpected RPC response: ", name);
        return Response::FromXml(payload);
    }

    // One exchange on the channel, read as the response class. The answer may be as long as its
    // method's answers may be (AnswerLimitFor): an answer that never carries a list is held small.
    template <typename Response>
    Common::Rpc::OwnedMessage<Response> Exchange(ControlChannel& channel, const std::string& requestText)
    {
        return ReadAnswer<Response>(channel.SendRequest(requestText, Common::Rpc::AnswerLimitFor(Response::MethodName)));
    }
}
