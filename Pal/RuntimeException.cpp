/*
 * Defines the exception's constructor and destructor, and the function that throws one carrying a
 * stream's text.
 */
#include "Pal/RuntimeException.h"

namespace Pal
{
    RuntimeException::RuntimeException(const std::string& message) : std::runtime_error(message)
    {
    }

    RuntimeException::~RuntimeException() = default;

    void ThrowRuntimeException(const std::ostringstream& message)
    {
        throw RuntimeException(message.str());
    }
}
