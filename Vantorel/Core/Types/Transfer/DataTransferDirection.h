#pragma once

#include <cstdint>
#include <string>

namespace Vantorel::Core::Types::Transfer
{
    // Carried as a signed 32-bit integer; a value outside the list travels unchanged.
    enum class DataTransferDirection : std::int32_t
    {
        Upload = 0,   // client to server
        Download = 1, // server to client
    };

    // "Upload" or "Download", or the decimal value for one outside the list.
    std::string GetDataTransferDirectionText(DataTransferDirection direction);
}
