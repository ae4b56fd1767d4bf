#pragma once

#include "Vantorel/Core/Common/Channel/ChannelType.h"

#include <memory>
#include <optional>

namespace tinyxml2
{
    class XMLElement;
}

namespace Vantorel::Core::Types::Network
{
    // The server's connection settings: the data-channel type it prefers, if any.
    struct ConnectionConfiguration
    {
        std::optional<Common::Channel::ChannelType> preferredChannelType;

        friend bool operator==(const ConnectionConfiguration& a, const ConnectionConfiguration& b)
        {
            return a.preferredChannelType == b.preferredChannelType;
        }
        friend bool operator!=(const ConnectionConfiguration& a, const ConnectionConfiguration& b) { return !(a == b); }

        // Appends "connectionConfiguration", with "preferredChannelType" only when a preference is set.
        static void WriteXml(const ConnectionConfiguration& configuration, tinyxml2::XMLElement* parent);
        // The parent's first "connectionConfiguration" child must exist ("Null pointer:
        // connectionConfiguration"); a missing preference, or one that is not a number, is none.
        // The value is not tested against the known channel types.
        static std::optional<Common::Channel::ChannelType> ReadXml(const tinyxml2::XMLElement* parent);
    };

    struct AdvancedInformation;

    struct AdvancedInformationDeleter
    {
        void operator()(AdvancedInformation* information) const noexcept;
    };

    using OwnedAdvancedInformation = std::unique_ptr<AdvancedInformation, AdvancedInformationDeleter>;

    // The server's advanced settings as "getAdvancedInformation" answers them.
    struct AdvancedInformation
    {
        ConnectionConfiguration connectionConfiguration;

        static OwnedAdvancedInformation Create(const ConnectionConfiguration& connectionConfiguration);
        static void Destroy(AdvancedInformation* information) noexcept;

        // Appends "advancedInformation" holding one "connectionConfiguration".
        static void WriteXml(const AdvancedInformation& information, tinyxml2::XMLElement* parent);
        // The first "advancedInformation" anywhere below the element (depth first) must exist ("Null
        // pointer: advancedInformation"), and in it a "connectionConfiguration" child.
        static OwnedAdvancedInformation ReadXml(const tinyxml2::XMLElement* element);
    };
}
