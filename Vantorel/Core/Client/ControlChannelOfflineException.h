#pragma once

#include "Pal/RuntimeException.h"

#include <string>

namespace Vantorel::Core::Client
{
    // A control channel that was lost and could not be brought back. It carries only its message, so
    // that it travels through futures like any Pal::RuntimeException.
    class ControlChannelOfflineException : public Pal::RuntimeException
    {
    public:
        explicit ControlChannelOfflineException(const std::string& message);
        ~ControlChannelOfflineException() override;
    };
}
