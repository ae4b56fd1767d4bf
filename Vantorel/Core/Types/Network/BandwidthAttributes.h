#pragma once

#include "Vantorel/Core/Types/Network/BandwidthBitsPerSecond.h"

#include <cstdint>

namespace tinyxml2
{
    class XMLElement;
}

// One optional bandwidth travels in one decimal attribute; the messages differ in how they write
// and read "no limit". Readers take the text as std::stoll does, so a text without a leading number
// throws std::invalid_argument and one beyond 64 bits std::out_of_range.
namespace Vantorel::Core::Types::Network
{
    // The smallest per-user limit a reader accepts: anything lower is raised to it.
    constexpr std::int64_t MinimumUserLimitBitsPerSecond = 1000000;

    // Always written; "0" stands for no limit ("uploadMaximum", "downloadMaximum", "proposedBandwidthLimit").
    void WriteBandwidthOrZeroAttribute(const char* name, const OptionalBandwidth& bandwidth, tinyxml2::XMLElement* element);

    // Written only when set ("negotiatedBandwidthLimit", "bandwidthLimit").
    void WriteOptionalBandwidthAttribute(const char* name, const OptionalBandwidth& bandwidth, tinyxml2::XMLElement* element);

    // "uploadMaximum" and "downloadMaximum": absent or 0 is no limit; any other value, negative ones
    // included, becomes at least MinimumUserLimitBitsPerSecond.
    OptionalBandwidth ReadUserLimitAttribute(const char* name, const tinyxml2::XMLElement* element);

    // "proposedBandwidthLimit" and "negotiatedBandwidthLimit": absent or 0 is no limit; a negative
    // value fails the bandwidth check.
    OptionalBandwidth ReadBandwidthOrZeroAttribute(const char* name, const tinyxml2::XMLElement* element);

    // "bandwidthLimit": absent is no limit; zero or a negative value fails the bandwidth check.
    OptionalBandwidth ReadOptionalBandwidthAttribute(const char* name, const tinyxml2::XMLElement* element);
}
