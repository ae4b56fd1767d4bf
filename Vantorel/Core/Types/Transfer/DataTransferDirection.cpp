/*
 * Names a transfer direction for display, falling back to the decimal value so a direction outside
 * the enum still prints.
 */
#include "Vantorel/Core/Types/Transfer/DataTransferDirection.h"

namespace Vantorel::Core::Types::Transfer
{
    std::string GetDataTransferDirectionText(DataTransferDirection direction)
    {
        switch (direction)
        {
        case DataTransferDirection::Upload:
            return "Upload";
        case DataTransferDirection::Download:
            return "Download";
        }
        return std::to_string(static_cast<std::int32_t>(direction));
    }
}
