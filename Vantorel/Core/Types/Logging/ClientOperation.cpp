/*
 * Maps each user-report operation code to its English display text.
 */
#include "Vantorel/Core/Types/Logging/ClientOperation.h"

namespace Vantorel::Core::Types::Logging
{
    std::string GetClientOperationText(ClientOperation operation)
    {
        switch (operation)
        {
        case ClientOperation::Unknown:
            return "Unknown";
        case ClientOperation::Login:
            return "Login";
        case ClientOperation::LoginError:
            return "Login error";
        case ClientOperation::Logout:
            return "Logout";
        case ClientOperation::Upload:
            return "Upload";
        case ClientOperation::Download:
            return "Download";
        case ClientOperation::Create:
            return "Create";
        case ClientOperation::Rename:
            return "Rename";
        case ClientOperation::Delete:
            return "Delete";
        }
        // This is reached for a value cast from an integer outside the enumerators, such as 9 read
        // from the wire. The empty text is returned instead of a placeholder.
        return std::string();
    }
}
