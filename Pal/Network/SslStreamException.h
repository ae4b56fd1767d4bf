#pragma once

#include "Pal/RuntimeException.h"

#include <string>

namespace Pal::Network
{
    // A failure of a TLS stream or of its set-up. Callers of a control channel take it as the loss
    // of that channel.
    class SslStreamException : public RuntimeException
    {
    public:
        explicit SslStreamException(const std::string& message);
        ~SslStreamException() override;
    };
}
