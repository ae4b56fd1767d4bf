#pragma once

#include <cstdint>
#include <string>

namespace Vantorel::Core::Types::Transfer
{
    // Carried as a signed 32-bit integer; a value outside the list travels unchanged.
    enum class TransferPhase : std::int32_t
    {
        Preparing = 0,
        Transferring = 1,
        Finalizing = 2,
        Completed = 3,
        AbortedOrCancelled = 4,
    };

    // A transfer in a final phase has ended and goes to the history.
    bool IsFinalTransferPhase(TransferPhase phase);

    // The phase's name, or its decimal value for one outside the list ("7", "-1").
    std::string GetTransferPhaseText(TransferPhase phase);
}
