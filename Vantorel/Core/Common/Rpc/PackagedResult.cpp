/*
 * Turns a response text into a parsed document and keeps a pointer to its "response" element. Text
 * over the node budget, malformed XML, an oversized attribute, a missing "data" root, a wrong
 * version or a server exception all throw. The text is kept beside the document, and moves hand
 * over the document, the pointer and the text together, leaving the source with no payload.
 */
#include "Vantorel/Core/Common/Rpc/PackagedResult.h"

#include "Pal/RuntimeException.h"
#include "Pal/Xml/Xml.h"
#include "Vantorel/Core/Common/Rpc/Envelope.h"
#include "Vantorel/Core/Common/Rpc/MessageBudget.h"
#include "Vantorel/Core/Common/Rpc/ReceivedAttributes.h"
#include "Vantorel/Core/Common/Rpc/ServerAnswerException.h"

#include <utility>

namespace Vantorel::Core::Common::Rpc
{
    PackagedResult::PackagedResult() = default;

    // text_ is filled first and parsed in place, so GetText returns exactly the text that was
    // parsed.
    PackagedResult::PackagedResult(std::string text)
        : text_(std::move(text))
    {
        ParseResponse(text_);
    }

    // response_ points into the heap document, which keeps its address when the unique_ptr moves,
    // so the copied pointer stays valid; nulling the source makes its GetPayload throw.
    PackagedResult::PackagedResult(PackagedResult&& other)
        : document_(std::move(other.document_))
        , response_(other.response_)
        , text_(std::move(other.text_))
    {
        other.response_ = nullptr;
    }

    PackagedResult& PackagedResult::operator=(PackagedResult&& other)
    {
        // Without this check a self-move would null response_ after keeping the document, losing
        // the payload.
        if (this != &other)
        {
            document_ = std::move(other.document_);
            response_ = other.response_;
            other.response_ = nullptr;
            text_ = std::move(other.text_);
        }
        return *this;
    }

    PackagedResult::~PackagedResult() = default;

    void PackagedResult::ParseResponse(const std::string& text)
    {
        // The budget is checked on the text itself, before the parser runs.
        CheckXmlBudget(text, MaximumAnswerXmlNodes);
        auto document = std::make_unique<tinyxml2::XMLDocument>();
        if (document->Parse(text.c_str(), text.size()) != tinyxml2::XML_SUCCESS)
        {
            const char* detail = document->ErrorStr();
            if (detail != nullptr && *detail != '\0')
                Pal::Throw("Cannot recover response from supplied XML string, : ", detail);
            Pal::Throw("Cannot recover response from supplied XML string");
        }
        // Attribute lengths are checked before any value is read below, the exception's text
        // included.
        CheckReceivedAttributes(*document);
        tinyxml2::XMLElement* data = document->FirstChildElement("data");
        if (data == nullptr)
            Pal::Throw("No root data Element in response XML.");
        if (!HasSupportedDataVersion(data))
            Pal::Throw("Wrong version in data tag of response xml, expecting 1.0.");
        if (const tinyxml2::XMLElement* exception = data->FirstChildElement(ExceptionElementName))
        {
            const std::optional<std::string> text = Pal::Xml::GetOptionalStringAttribute("text", exception);
            if (text)
                throw ServerAnswerException("Response exception: " + *text, *text);
            Pal::Throw("Response xml contains an exception element without explanatory text.");
        }
        tinyxml2::XMLElement* response = data->FirstChildElement(ResponseElementName);
        if (response == nullptr)
            Pal::Throw("Response xml does not contain a 'response' element ");
        // Only a fully accepted document is kept: any throw above leaves the members as they were.
        document_ = std::move(document);
        response_ = response;
    }

    tinyxml2::XMLElement* PackagedResult::GetPayload() const
    {
        if (response_ == nullptr)
            Pal::Throw("This object has been disposed (via a move operation)");
        tinyxml2::XMLElement* payload = response_->FirstChildElement();
        if (payload == nullptr)
            Pal::Throw("RPC response payload missing.");
        return payload;
    }
}
