/*
 * Writes and reads three attribute groups on a status or transfer element: a start time, a session
 * identifier and a mount-point version. The time and the identifier are each written in two forms.
 * Their readers prefer one form and fall back to the other, so a message from either kind of peer
 * loads to the same value.
 */
#include "Vantorel/Core/Common/Rpc/StatusAttributes.h"

#include "Pal/Xml/Xml.h"

#include <string>

namespace Vantorel::Core::Common::Rpc
{
    namespace
    {
        constexpr const char* StartTimeInUtcSecondsName = "startTimeInUtcSeconds";
        constexpr const char* StartTimeName = "startTime";
        constexpr const char* ClientIdName = "clientID";
        constexpr const char* SessionIdName = "sessionID";
        constexpr const char* MountPointsVersionName = "mountPointsVersion";
    }

    void WriteStartTime(const Pal::DateTime& startTime, tinyxml2::XMLElement* element)
    {
        Pal::Xml::ThrowIfNullElement(element);
        // 64-bit seconds: a time after 2038 is carried as it is, and one within 32 bits reads as before.
        Pal::Xml::SetInt64Attribute(StartTimeInUtcSecondsName, startTime.ToUtcSeconds(), element);
        // The ISO text is written after the seconds. Readers that know it take it first, since it
        // keeps the offset that the seconds leave out.
        Pal::Xml::SetStringAttribute(StartTimeName, startTime.ToIsoString(), element);
    }

    Pal::DateTime ReadStartTime(const tinyxml2::XMLElement* element)
    {
        Pal::Xml::ThrowIfNullElement(element);
        // The seconds attribute is looked at only when "startTime" is absent, and in that case it
        // must be present.
        if (const std::optional<std::string> text = Pal::Xml::GetOptionalStringAttribute(StartTimeName, element))
            return Pal::DateTime::Parse(*text);
        const std::int64_t seconds = Pal::Xml::GetInt64Attribute(StartTimeInUtcSecondsName, element);
        // The seconds count from the epoch, so 0 gives 1970-01-01 00:00:00 UTC and 86400 gives the
        // next midnight.
        return Pal::DateTime::FromUtcTicks(Pal::UtcDateTime::FromSecondsSinceEpoch(seconds));
    }

    void WriteSessionIdentifier(const Types::Identifiers::SessionID& identifier, tinyxml2::XMLElement* element)
    {
        Pal::Xml::SetGuidAttribute(ClientIdName, identifier.GetGuid(), element);
        // Both attributes carry the same identifier, so a reader of either one gets the same
        // SessionID.
        Pal::Xml::SetStringAttribute(SessionIdName, identifier.ToString(), element);
    }

    Types::Identifiers::SessionID ReadSessionIdentifier(const tinyxml2::XMLElement* element)
    {
        Pal::Xml::ThrowIfNullElement(element);
        // When both attributes are present, "clientID" wins and "sessionID" is never parsed.
        if (const std::optional<Pal::Guid> clientID = Pal::Xml::GetOptionalGuidAttribute(ClientIdName, element))
            return Types::Identifiers::SessionID(*clientID);
        return Types::Identifiers::SessionID(Pal::Xml::GetGuidAttribute(SessionIdName, element));
    }

    void WriteMountPointsVersion(const std::optional<std::int32_t>& version, tinyxml2::XMLElement* element)
    {
        Pal::Xml::SetOptionalInt32Attribute(MountPointsVersionName, version, element);
    }

    std::optional<std::int32_t> ReadMountPointsVersion(const tinyxml2::XMLElement* element)
    {
        Pal::Xml::ThrowIfNullElement(element);
        return Pal::Xml::GetOptionalInt32Attribute(MountPointsVersionName, element);
    }
}
