/*
 * Builds the messages behind the argument checks: each thrower puts a fixed phrase before the
 * argument's name and throws through Throw.
 */
#include "Pal/ArgumentChecks.h"

#include "Pal/RuntimeException.h"

namespace Pal
{
    namespace
    {
        [[noreturn]] void ThrowWithPrefix(const char* prefix, const char* name)
        {
            // A null name yields the bare prefix instead of passing a null pointer on to Throw.
            Throw(prefix, name == nullptr ? "" : name);
        }
    }

    void ThrowNullPointer(const char* name)
    {
        ThrowWithPrefix("Null pointer: ", name);
    }

    void ThrowNullArgument(const char* name)
    {
        // Null arguments share the null-pointer message, e.g. "Null pointer: buffer".
        ThrowNullPointer(name);
    }

    void ThrowEmptyObject(const char* name)
    {
        ThrowWithPrefix("Object is not expected to be empty: ", name);
    }

    void ThrowEmptyValue(const char* name)
    {
        ThrowWithPrefix("Value is not expected to be empty: ", name);
    }

    void ThrowNotGreaterThanZero(const char* name)
    {
        ThrowWithPrefix("Object is not expected to be less than or equal to zero: ", name);
    }

    void ThrowZeroSize(const char* name)
    {
        ThrowWithPrefix("Zero size not expected: ", name);
    }
}
