/*
 * Writes and opens the envelope that every message shares. WriteMessage fills a tinyxml2 document
 * in a fixed order (envelope, optional messageID, protocol version, software version, payload) and
 * prints it. ReadMessageHeader is the matching first step of reading.
 */
#include "Vantorel/Core/Common/Rpc/MessageCodec.h"

#include "Pal/Xml/DeferredChildren.h"
#include "Pal/Xml/Xml.h"
#include "Vantorel/Core/Common/Rpc/Envelope.h"

namespace Vantorel::Core::Common::Rpc
{
    std::string WriteMessage(const char* kind, const char* methodName, const MessageHeader& header,
                             const PayloadWriter& writePayload)
    {
        tinyxml2::XMLDocument document;
        // A message's long lists are printed one entry at a time instead of held in the document.
        Pal::Xml::DeferredChildren deferred(document);
        tinyxml2::XMLElement* method = AppendEnvelope(&document, kind, methodName);
        if (header.messageID)
            Pal::Xml::SetGuidAttribute("messageID", *header.messageID, method);
        // A protocol version below 1 throws here, before any payload is written.
        MessageHeader::WriteProtocolVersion(header.protocolVersion, method);
        MessageHeader::WriteSoftwareVersion(header.softwareVersion, method);
        // The default, empty PayloadWriter leaves the method element holding nothing but the
        // header.
        if (writePayload)
            writePayload(method);
        return Pal::Xml::ToString(document);
    }

    ReceivedHeader ReadMessageHeader(const tinyxml2::XMLElement* element)
    {
        // Comes first, so that a peer's exception answer throws before any header attribute is
        // read.
        ThrowIfExceptionElement(element);
        ReceivedHeader header;
        header.softwareVersion = MessageHeader::ReadSoftwareVersion(element);
        header.messageID = MessageHeader::ReadMessageID(element);
        return header;
    }
}
