#pragma once

#include "Pal/Time/DateTime.h"
#include "Vantorel/Core/Types/Identifiers/IDType.h"
#include "Vantorel/Core/Types/Transfer/DataTransferDirection.h"
#include "Vantorel/Core/Types/Transfer/TransferPhase.h"

#include <cstdint>
#include <string>

namespace Vantorel::Core::Types::Transfer
{
    // The record of a running or finished transfer: what a data channel hands over when the transfer
    // ends, and what the server reports for it.
    struct TransferData
    {
        Identifiers::SessionID sessionID;
        std::string userName; // the user or host of the channel
        Identifiers::TransferID transferID;
        std::string transferName; // UTF-8
        DataTransferDirection direction = DataTransferDirection::Upload;
        TransferPhase transferState = TransferPhase::Preparing;
        // 0 on the server's side of a transfer, 1 on the client's.
        std::int32_t networkDirection = 0;
        Pal::DateTime startTime;
        std::int64_t duration = 0; // whole seconds
        std::int64_t bytes = 0;    // to or from disk
        std::string faultString;   // empty when the transfer did not fail
    };
}
