#pragma once

#include "Pal/RuntimeException.h"
#include "Pal/Xml/Xml.h"
#include "Vantorel/Core/Common/User/UserAccountData.h"

#include <tinyxml2.h>

#include <exception>
#include <functional>
#include <stdexcept>
#include <string>

namespace UserAccountTests
{
    // The text of the exception the action throws, or a marker when it throws none.
    inline std::string FailureText(const std::function<void()>& action)
    {
        try
        {
            action();
        }
        catch (const std::exception& exception)
        {
            return exception.what();
        }
        return "(no exception)";
    }

    // A document parsed from text; Element() is its first top-level element.
    class Parsed
    {
    public:
        explicit Parsed(const std::string& text)
        {
            if (document_.Parse(text.c_str()) != tinyxml2::XML_SUCCESS)
                throw std::runtime_error("test XML does not parse: " + text);
        }
        const tinyxml2::XMLElement* Element() const { return document_.FirstChildElement(); }

    private:
        tinyxml2::XMLDocument document_;
    };

    // One account written under a "parent" element, printed.
    inline std::string Written(const Vantorel::Core::Common::User::UserAccountData& account,
                               const Vantorel::Core::Types::SoftwareVersion& version, std::int32_t option)
    {
        tinyxml2::XMLDocument document;
        {
            Pal::Xml::NewChildElement parent(&document, "parent");
            account.ToXml(parent.Element(), version, option);
        }
        return Pal::Xml::ToString(document);
    }

    // Writes the account and reads it back with the same option.
    inline Vantorel::Core::Common::User::UserAccountData RoundTrip(const Vantorel::Core::Common::User::UserAccountData& account,
                                                                   const Vantorel::Core::Types::SoftwareVersion& version,
                                                                   std::int32_t option)
    {
        const Parsed parsed(Written(account, version, option));
        return Vantorel::Core::Common::User::UserAccountData::ReadXml(parsed.Element()->FirstChildElement(), option);
    }
}
