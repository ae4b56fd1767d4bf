/*
 * Builds and checks the envelope that wraps every control-channel message. AppendDataRoot and
 * AppendEnvelope build a new message top-down: the "data" root, then the kind element, then the
 * method element that the caller fills in. On receipt, ParsePayloadElement runs its checks in a
 * fixed order: the node budget on the raw text, then the parse, then the attribute lengths, then
 * the shape "data" → kind → payload. Callers then pass the returned payload to
 * ThrowIfExceptionElement, so that an "exception" answer is turned into a throw before any field
 * is read.
 */
#include "Vantorel/Core/Common/Rpc/Envelope.h"

#include "Pal/ArgumentChecks.h"
#include "Pal/RuntimeException.h"
#include "Pal/Text/Numbers.h"
#include "Pal/Xml/Xml.h"
#include "Vantorel/Core/Common/Rpc/MessageBudget.h"
#include "Vantorel/Core/Common/Rpc/ReceivedAttributes.h"
#include "Vantorel/Core/Common/Rpc/RequestExcerpt.h"
#include "Vantorel/Core/Common/Rpc/ServerAnswerException.h"

#include <cstring>

namespace Vantorel::Core::Common::Rpc
{
    namespace
    {
        constexpr const char* DataElementName = "data";
        constexpr const char* VersionName = "version";

        // Builds the parser's own error text as a suffix for the parse failure. If tinyxml2 gives
        // no text, the suffix is empty and the message ends with the excerpt.
        std::string ParserDetail(const tinyxml2::XMLDocument& document)
        {
            const char* detail = document.ErrorStr();
            if (detail == nullptr || *detail == '\0')
                return std::string();
            return std::string(", : ") + detail;
        }
    }

    tinyxml2::XMLElement* AppendDataRoot(tinyxml2::XMLDocument* document)
    {
        // The document is checked before anything is built, so a null fails here rather than
        // inside NewRootElement.
        Pal::CheckNotNull(document, "document");
        tinyxml2::XMLElement* data;
        {
            // The braces end root's life before the version attribute is set and the pointer is
            // returned, so whatever NewChildElement does when it is destroyed is already done when
            // data is used.
            Pal::Xml::NewChildElement root = Pal::Xml::NewChildElement::NewRootElement(document, DataElementName);
            data = root.Element();
        }
        Pal::Xml::SetStringAttribute(VersionName, "1.0", data);
        return data;
    }

    tinyxml2::XMLElement* AppendEnvelope(tinyxml2::XMLDocument* document, const char* kind, const char* methodName)
    {
        tinyxml2::XMLElement* data = AppendDataRoot(document);
        tinyxml2::XMLElement* method;
        {
            // Both helpers live only inside the braces; the kind helper outlives the method
            // helper, and both are gone before method is returned.
            Pal::Xml::NewChildElement kindElement(data, kind);
            Pal::Xml::NewChildElement methodElement(kindElement.Element(), methodName);
            method = methodElement.Element();
        }
        return method;
    }

    bool HasSupportedDataVersion(const tinyxml2::XMLElement* data)
    {
        // The version is read as text and then compared as a number, so the textual forms of one
        // all pass, while "2" and "1.1" fail.
        Pal::Xml::ThrowIfNullElement(data);
        const std::optional<std::string> text = Pal::Xml::GetOptionalStringAttribute(VersionName, data);
        // "1.0", "1" and "1.00" alike; trailing characters are ignored.
        return text && Pal::ReadDouble(*text) == 1.0;
    }

    tinyxml2::XMLElement* ParsePayloadElement(const std::string& text, bool isRequest, tinyxml2::XMLDocument* document,
                                              std::size_t maximumNodes)
    {
        Pal::CheckNotEmpty(text, "xml");
        Pal::CheckNotNull(document, "document");
        // The budget is checked before Parse, so text over maximumNodes is refused without ever
        // being parsed into the document.
        CheckXmlBudget(text, maximumNodes);
        if (document->Parse(text.c_str(), text.size()) != tinyxml2::XML_SUCCESS)
        {
            Pal::Throw("Cannot parse RPC request payload from supplied XML string ", MakeRequestExcerpt(text),
                       ParserDetail(*document));
        }
        // The attribute lengths are checked on the whole parsed tree, before any element of it is
        // looked up.
        CheckReceivedAttributes(*document);
        // Only a top-level element named "data" is taken; a document whose root has any other name
        // fails here.
        tinyxml2::XMLElement* data = document->FirstChildElement(DataElementName);
        if (data == nullptr)
            Pal::Throw("No data Element.");
        if (!HasSupportedDataVersion(data))
            Pal::Throw("Incorrect data element version, expecting 1.0.");
        // isRequest picks which kind element must be present: a request expected where only
        // "response" exists fails with the same error as a missing kind.
        tinyxml2::XMLElement* kind = data->FirstChildElement(isRequest ? RequestElementName : ResponseElementName);
        if (kind == nullptr)
            Pal::Throw("No child element below the data element.");
        // The first child element is taken whatever its name, so an "exception" element is
        // returned here like any method element.
        tinyxml2::XMLElement* payload = kind->FirstChildElement();
        if (payload == nullptr)
            Pal::Throw("RPC payload missing.");
        return payload;
    }

    void ThrowIfExceptionElement(const tinyxml2::XMLElement* element)
    {
        Pal::Xml::ThrowIfNullElement(element);
        // The name is compared exactly and case-sensitively, and any other element returns without
        // reading anything.
        if (std::strcmp(element->Name(), ExceptionElementName) != 0)
            return;
        const std::optional<std::string> message = Pal::Xml::GetOptionalStringAttribute("message", element);
        if (!message)
            Pal::Throw("No information available.");
        throw ServerAnswerException(*message, *message);
    }
}
