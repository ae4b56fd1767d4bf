/*
 * Converts the server's connection settings to and from XML and creates the heap objects that hold
 * them. AdvancedInformation wraps one ConnectionConfiguration. Its WriteXml nests a
 * "connectionConfiguration" element inside an "advancedInformation" element, and its ReadXml finds
 * that wrapper, reads the optional channel preference and passes it to Create. Objects leave
 * Create inside OwnedAdvancedInformation, whose deleter calls Destroy, so creation and release
 * both stay in this file.
 */
#include "Vantorel/Core/Types/Network/ConnectionConfiguration.h"

#include "Pal/ArgumentChecks.h"
#include "Pal/Xml/Xml.h"

#include <cstdint>

namespace Vantorel::Core::Types::Network
{
    namespace
    {
        constexpr const char* ConnectionConfigurationName = "connectionConfiguration";
        constexpr const char* PreferredChannelTypeName = "preferredChannelType";
        constexpr const char* AdvancedInformationName = "advancedInformation";
    }

    void ConnectionConfiguration::WriteXml(const ConnectionConfiguration& configuration, tinyxml2::XMLElement* parent)
    {
        Pal::Xml::ThrowIfNullElement(parent);
        Pal::Xml::NewChildElement element(parent, ConnectionConfigurationName);
        // The attribute is left off rather than written as a sentinel number. ReadXml turns a
        // missing attribute back into none, so an unset preference round-trips.
        if (configuration.preferredChannelType)
            Pal::Xml::SetInt32Attribute(PreferredChannelTypeName,
                                        static_cast<std::int32_t>(*configuration.preferredChannelType), element.Element());
    }

    std::optional<Common::Channel::ChannelType> ConnectionConfiguration::ReadXml(const tinyxml2::XMLElement* parent)
    {
        Pal::Xml::ThrowIfNullElement(parent);
        const tinyxml2::XMLElement* element = Pal::Xml::GetRequiredChildElement(parent, ConnectionConfigurationName);
        const std::optional<std::int32_t> value = Pal::Xml::GetOptionalInt32Attribute(PreferredChannelTypeName, element);
        if (!value)
            return std::nullopt;
        return static_cast<Common::Channel::ChannelType>(*value);
    }

    void AdvancedInformationDeleter::operator()(AdvancedInformation* information) const noexcept
    {
        AdvancedInformation::Destroy(information);
    }

    OwnedAdvancedInformation AdvancedInformation::Create(const ConnectionConfiguration& connectionConfiguration)
    {
        // The object is built with make_unique and released straight into the custom-deleter
        // pointer, so it has exactly one owner from the moment it exists.
        OwnedAdvancedInformation information(std::make_unique<AdvancedInformation>().release());
        information->connectionConfiguration = connectionConfiguration;
        return information;
    }

    void AdvancedInformation::Destroy(AdvancedInformation* information) noexcept
    {
        // This pairs with the allocation made by make_unique in Create, so objects from Create
        // must be released here.
        std::default_delete<AdvancedInformation>()(information);
    }

    void AdvancedInformation::WriteXml(const AdvancedInformation& information, tinyxml2::XMLElement* parent)
    {
        Pal::Xml::ThrowIfNullElement(parent);
        Pal::Xml::NewChildElement element(parent, AdvancedInformationName);
        ConnectionConfiguration::WriteXml(information.connectionConfiguration, element.Element());
    }

    OwnedAdvancedInformation AdvancedInformation::ReadXml(const tinyxml2::XMLElement* element)
    {
        Pal::Xml::ThrowIfNullElement(element);
        const tinyxml2::XMLElement* information = Pal::Xml::FindFirstElement(element, AdvancedInformationName);
        // The search reaches any depth, so the caller may pass any ancestor of the wrapper. The
        // inner connectionConfiguration, by contrast, must be a direct child of the wrapper.
        if (information == nullptr)
            Pal::ThrowNullPointer(AdvancedInformationName);
        ConnectionConfiguration configuration;
        configuration.preferredChannelType = ConnectionConfiguration::ReadXml(information);
        return Create(configuration);
    }
}
