/*
 * Maps optional bandwidths in bits per second to and from 64-bit XML attributes under three
 * conventions. In one, zero means no limit; in another, a missing attribute means none; in the
 * third, user limits are raised to a minimum.
 */
#include "Vantorel/Core/Types/Network/BandwidthAttributes.h"

#include "Pal/Xml/Xml.h"

#include <algorithm>

namespace Vantorel::Core::Types::Network
{
    void WriteBandwidthOrZeroAttribute(const char* name, const OptionalBandwidth& bandwidth, tinyxml2::XMLElement* element)
    {
        // No bandwidth is written as 0, which ReadBandwidthOrZeroAttribute and
        // ReadUserLimitAttribute turn back into nullopt.
        Pal::Xml::SetInt64Attribute(name, bandwidth ? bandwidth->GetValue() : 0, element);
    }

    void WriteOptionalBandwidthAttribute(const char* name, const OptionalBandwidth& bandwidth, tinyxml2::XMLElement* element)
    {
        // Here no bandwidth omits the attribute entirely, so a written 0 stays distinct from no
        // bandwidth.
        Pal::Xml::SetOptionalInt64Attribute(
            name, bandwidth ? std::optional<std::int64_t>(bandwidth->GetValue()) : std::nullopt, element);
    }

    OptionalBandwidth ReadUserLimitAttribute(const char* name, const tinyxml2::XMLElement* element)
    {
        Pal::Xml::ThrowIfNullElement(element);
        const std::optional<std::int64_t> value = Pal::Xml::GetOptionalInt64Attribute(name, element);
        if (!value || *value == 0)
            return std::nullopt;
        // Any nonzero value below MinimumUserLimitBitsPerSecond is raised to it. For example, 1
        // becomes MinimumUserLimitBitsPerSecond, and negative values are raised the same way by
        // std::max.
        return BandwidthBitsPerSecond(std::max(*value, MinimumUserLimitBitsPerSecond));
    }

    OptionalBandwidth ReadBandwidthOrZeroAttribute(const char* name, const tinyxml2::XMLElement* element)
    {
        Pal::Xml::ThrowIfNullElement(element);
        const std::optional<std::int64_t> value = Pal::Xml::GetOptionalInt64Attribute(name, element);
        // Zero and a missing attribute both mean no limit. Any other value, a negative one
        // included, is kept as read.
        if (!value || *value == 0)
            return std::nullopt;
        return BandwidthBitsPerSecond(*value);
    }

    OptionalBandwidth ReadOptionalBandwidthAttribute(const char* name, const tinyxml2::XMLElement* element)
    {
        Pal::Xml::ThrowIfNullElement(element);
        const std::optional<std::int64_t> value = Pal::Xml::GetOptionalInt64Attribute(name, element);
        // Only a missing attribute gives nullopt; a 0 is returned as a zero bandwidth.
        if (!value)
            return std::nullopt;
        return BandwidthBitsPerSecond(*value);
    }
}
