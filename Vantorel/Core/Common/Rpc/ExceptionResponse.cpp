/*
 * Builds the answer a peer receives when its request failed: a new document made through
 * AppendEnvelope with "response" and "exception", its message attribute, then the printed text.
 * The exception form forwards what() unchanged, so any detail that what() holds reaches the peer.
 */
#include "Vantorel/Core/Common/Rpc/ExceptionResponse.h"

#include "Pal/Xml/Xml.h"
#include "Vantorel/Core/Common/Rpc/Envelope.h"

namespace Vantorel::Core::Common::Rpc
{
    std::string MakeExceptionResponse(const std::string& message)
    {
        tinyxml2::XMLDocument document;
        tinyxml2::XMLElement* exception = AppendEnvelope(&document, ResponseElementName, ExceptionElementName);
        Pal::Xml::SetStringAttribute("message", message, exception);
        Pal::Xml::SetStringAttribute("exceptionType", "std::exception", exception);
        return Pal::Xml::ToString(document);
    }

    std::string MakeExceptionResponseFromException(const std::exception& exception)
    {
        return MakeExceptionResponse(exception.what());
    }
}
