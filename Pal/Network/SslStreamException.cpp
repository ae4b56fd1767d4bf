#include "Pal/Network/SslStreamException.h"

namespace Pal::Network
{
    SslStreamException::SslStreamException(const std::string& message) : RuntimeException(message)
    {
    }

    SslStreamException::~SslStreamException() = default;
}
