#pragma once

#include "Pal/Time/DateTime.h"
#include "Vantorel/Core/Types/Identifiers/IDType.h"

#include <cstdint>
#include <optional>

namespace tinyxml2
{
    class XMLElement;
}

// Attribute pairs that the status records and the transfer messages share. Writers refuse a null
// element with "Null pointer: XML element cannot be null".
namespace Vantorel::Core::Common::Rpc
{
    // "startTimeInUtcSeconds" (whole seconds since 1970-01-01 00:00:00 UTC, 64-bit), then "startTime"
    // (ISO 8601 with its offset). Both are always written, for peers that read only the first.
    void WriteStartTime(const Pal::DateTime& startTime, tinyxml2::XMLElement* element);
    // "startTime" when present (Pal::DateTime::Parse: without an offset it is UTC); otherwise the
    // required "startTimeInUtcSeconds", as UTC with offset 0. A time outside 1970-01-01 to 9999-12-31
    // fails with "Invalid state.".
    Pal::DateTime ReadStartTime(const tinyxml2::XMLElement* element);

    // "clientID" (the empty identifier is refused with "clientID cannot be empty"), then the same
    // identifier as "sessionID", which older peers read instead.
    void WriteSessionIdentifier(const Types::Identifiers::SessionID& identifier, tinyxml2::XMLElement* element);
    // "clientID" when present, otherwise the required "sessionID"; a malformed text fails with
    // "Not a valid GUID string.".
    Types::Identifiers::SessionID ReadSessionIdentifier(const tinyxml2::XMLElement* element);

    // "mountPointsVersion", only when the version is set.
    void WriteMountPointsVersion(const std::optional<std::int32_t>& version, tinyxml2::XMLElement* element);
    // Absent or not a number gives no version.
    std::optional<std::int32_t> ReadMountPointsVersion(const tinyxml2::XMLElement* element);
}
