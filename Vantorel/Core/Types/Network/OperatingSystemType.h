#pragma once

#include <cstdint>
#include <string>

namespace Vantorel::Core::Types::Network
{
    // A server's operating system, carried as a signed 32-bit integer.
    enum class OperatingSystemType : std::int32_t
    {
        Windows = 0,
        Linux = 1, // FreeBSD too
        Darwin = 2,
    };

    // "Windows", "Linux" or "FreeBSD", "Darwin", compared exactly; any other name fails with
    // "Unsupported operating system string type: " and the name.
    OperatingSystemType OperatingSystemTypeFromName(const std::string& name);

    // The name shown for a server: "Windows", "Linux", "Darwin", or the empty text for any other value.
    std::string GetOperatingSystemTypeText(OperatingSystemType type);
}
