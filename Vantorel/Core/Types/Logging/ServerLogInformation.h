#pragma once

#include <string>

namespace tinyxml2
{
    class XMLElement;
}

namespace Vantorel::Core::Types::Logging
{
    // The server's log as one text on the wire.
    struct ServerLogInformation
    {
        // Appends "serverLogInformations" holding one "serverLogInformation" whose "logPayload" is the
        // text as it is (the XML printer escapes markup characters).
        static void WriteXml(const std::string& logPayload, tinyxml2::XMLElement* parent);
        // The "logPayload" of the first "serverLogInformation" in the parent's first
        // "serverLogInformations". Throws "serverLogInformations tag is missing in response received.",
        // "serverLogInformation tag is missing in response received." or "String attribute missing:
        // logPayload".
        static std::string ReadXml(const tinyxml2::XMLElement* parent);
    };
}
