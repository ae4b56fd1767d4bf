#pragma once

#include "Pal/Guid.h"
#include "Vantorel/Core/Types/SoftwareVersion.h"

#include <cstdint>
#include <optional>

namespace tinyxml2
{
    class XMLElement;
}

namespace Vantorel::Core::Common::Rpc
{
    // The fields with which every request and response begins. A client sets a new messageID for
    // every call and the server copies it into its answer; both sides state their own software
    // version. protocolVersion is a constant of each message class.
    struct MessageHeader
    {
        MessageHeader(const std::optional<Pal::Guid>& messageID,
                      const std::optional<Types::SoftwareVersion>& softwareVersion,
                      std::int32_t protocolVersion);

        std::optional<Pal::Guid> messageID;
        std::optional<Types::SoftwareVersion> softwareVersion;
        std::int32_t protocolVersion;

        // "Invalid version number" for a version below 1.
        static void ValidateProtocolVersion(std::int32_t version);
        // Validates the version, then sets "protocolVersion".
        static void WriteProtocolVersion(std::int32_t version, tinyxml2::XMLElement* element);
        // Sets "softwareVersion" ("7.7") when the version is set; does nothing otherwise.
        static void WriteSoftwareVersion(const std::optional<Types::SoftwareVersion>& version, tinyxml2::XMLElement* element);

        // An absent or empty "softwareVersion" is unset; any other text is parsed ("7.7.0" gives 7.7).
        static std::optional<Types::SoftwareVersion> ReadSoftwareVersion(const tinyxml2::XMLElement* element);
        static std::optional<Pal::Guid> ReadMessageID(const tinyxml2::XMLElement* element);
        // An absent or unreadable "protocolVersion" counts as 1.
        static std::int32_t ReadProtocolVersion(const tinyxml2::XMLElement* element);
    };
}
