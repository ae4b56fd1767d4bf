#pragma once

#include <cstdint>
#include <string>

namespace Vantorel::Core::Types::Logging
{
    // The operation code of a user-report record, chosen by the server's host.
    enum class ClientOperation : std::int32_t
    {
        Unknown = 0,
        Login = 1,
        LoginError = 2,
        Logout = 3,
        Upload = 4,
        Download = 5,
        Create = 6,
        Rename = 7,
        Delete = 8,
    };

    // The English display text ("Login error" for 2), or the empty text for a code outside the list.
    std::string GetClientOperationText(ClientOperation operation);
}
