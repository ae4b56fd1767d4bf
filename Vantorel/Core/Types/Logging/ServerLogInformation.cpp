/*
 * Writes and reads the server's log as one attribute on a fixed two-level wrapper: a list element
 * around a single entry element.
 */
#include "Vantorel/Core/Types/Logging/ServerLogInformation.h"

#include "Pal/RuntimeException.h"
#include "Pal/Xml/Xml.h"

namespace Vantorel::Core::Types::Logging
{
    namespace
    {
        constexpr const char* ListName = "serverLogInformations";
        constexpr const char* EntryName = "serverLogInformation";
        constexpr const char* LogPayloadName = "logPayload";
    }

    void ServerLogInformation::WriteXml(const std::string& logPayload, tinyxml2::XMLElement* parent)
    {
        Pal::Xml::ThrowIfNullElement(parent);
        // The writer and the reader must agree on these names and this nesting, because the reader
        // looks only inside the first list element.
        Pal::Xml::NewChildElement list(parent, ListName);
        Pal::Xml::NewChildElement entry(list.Element(), EntryName);
        Pal::Xml::SetStringAttribute(LogPayloadName, logPayload, entry.Element());
    }

    std::string ServerLogInformation::ReadXml(const tinyxml2::XMLElement* parent)
    {
        Pal::Xml::ThrowIfNullElement(parent);
        const tinyxml2::XMLElement* list = parent->FirstChildElement(ListName);
        if (list == nullptr)
            Pal::Throw("serverLogInformations tag is missing in response received.");
        // Any entries after the first one are ignored.
        const tinyxml2::XMLElement* entry = list->FirstChildElement(EntryName);
        if (entry == nullptr)
            Pal::Throw("serverLogInformation tag is missing in response received.");
        // Throws when the entry has no logPayload attribute.
        return Pal::Xml::GetStringAttribute(LogPayloadName, entry);
    }
}
