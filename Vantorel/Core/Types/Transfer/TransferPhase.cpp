/*
 * Decides which transfer phases end a transfer and turns a phase into its display text.
 */
#include "Vantorel/Core/Types/Transfer/TransferPhase.h"

namespace Vantorel::Core::Types::Transfer
{
    bool IsFinalTransferPhase(TransferPhase phase)
    {
        // Preparing, Transferring, Finalizing and any value outside the list all count as not
        // final.
        return phase == TransferPhase::Completed || phase == TransferPhase::AbortedOrCancelled;
    }

    std::string GetTransferPhaseText(TransferPhase phase)
    {
        switch (phase)
        {
        case TransferPhase::Preparing:
            return "Preparing";
        case TransferPhase::Transferring:
            return "Transferring";
        case TransferPhase::Finalizing:
            return "Finalizing";
        case TransferPhase::Completed:
            return "Completed";
        case TransferPhase::AbortedOrCancelled:
            return "AbortedOrCancelled";
        }
        // Reached only for a value outside the list, since each listed phase returns in the
        // switch; a phase cast from 7 gives "7".
        return std::to_string(static_cast<std::int32_t>(phase));
    }
}
