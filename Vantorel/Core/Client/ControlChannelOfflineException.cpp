/*
 * Builds the offline exception by passing its message straight to Pal::RuntimeException, adding no
 * state of its own.
 */
#include "Vantorel/Core/Client/ControlChannelOfflineException.h"

namespace Vantorel::Core::Client
{
    ControlChannelOfflineException::ControlChannelOfflineException(const std::string& message)
        : Pal::RuntimeException(message)
    {
    }

    ControlChannelOfflineException::~ControlChannelOfflineException() = default;
}
