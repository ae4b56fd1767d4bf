/*
 * Throws the not-available failure, naming the operation, for CallIfAvailable's missing branch.
 */
#include "Vantorel/Engine/Detail/OptionalOperation.h"

#include "Pal/RuntimeException.h"

namespace Vantorel::Engine::Detail
{
    void ThrowOperationNotAvailable(const char* operation)
    {
        Pal::Throw("Not available on this client: ", operation);
    }
}
