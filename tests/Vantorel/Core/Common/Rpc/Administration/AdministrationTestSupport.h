#pragma once

#include "Vantorel/Core/Common/Rpc/Envelope.h"
#include "Vantorel/Core/Common/Rpc/PackagedResult.h"

#include <tinyxml2.h>

#include <string>

namespace AdministrationTests
{
    // The method element of a request as the server reads it.
    struct ReceivedRequest
    {
        explicit ReceivedRequest(const std::string& text)
            : element(Vantorel::Core::Common::Rpc::ParsePayloadElement(text, true, &document))
        {
        }

        tinyxml2::XMLDocument document;
        tinyxml2::XMLElement* element;
    };

    // The method element of a response as the client reads it.
    struct ReceivedResponse
    {
        explicit ReceivedResponse(const std::string& text) : result(text), element(result.GetPayload()) {}

        Vantorel::Core::Common::Rpc::PackagedResult result;
        tinyxml2::XMLElement* element;
    };

    // A response document around one method element, as a server would send it.
    inline std::string ResponseDocument(const std::string& methodElement)
    {
        return "<data version=\"1.0\"><response>" + methodElement + "</response></data>";
    }

    inline std::string RequestDocument(const std::string& methodElement)
    {
        return "<data version=\"1.0\"><request>" + methodElement + "</request></data>";
    }
}
