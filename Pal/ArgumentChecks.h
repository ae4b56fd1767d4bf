/*
 * Declares argument checks as templates that test a value and, on failure, call one of the
 * [[noreturn]] throwers, which append the given name to a fixed message. A check compiles for any
 * type that supports the one operation it uses: comparison with nullptr, empty(), IsEmpty(), <= 0
 * or == 0. Because the throwers never return, code after a check can rely on the condition.
 */
#pragma once

#include <cstddef>

namespace Pal
{
    [[noreturn]] void ThrowNullPointer(const char* name);
    [[noreturn]] void ThrowNullArgument(const char* name);
    [[noreturn]] void ThrowEmptyObject(const char* name);
    [[noreturn]] void ThrowEmptyValue(const char* name);
    [[noreturn]] void ThrowNotGreaterThanZero(const char* name);
    [[noreturn]] void ThrowZeroSize(const char* name);

    template <typename Pointer>
    void CheckNotNull(const Pointer& pointer, const char* name)
    {
        // This works for raw pointers and for smart pointers alike, since both compare with
        // nullptr.
        if (pointer == nullptr)
            ThrowNullPointer(name);
    }

    // Strings, wide strings and containers: anything with empty().
    template <typename Container>
    void CheckNotEmpty(const Container& value, const char* name)
    {
        if (value.empty())
            ThrowEmptyObject(name);
    }

    // Identifiers: a GUID or a typed identifier built on one, which know whether they are empty.
    template <typename Identifier>
    void CheckNotEmptyValue(const Identifier& identifier, const char* name)
    {
        if (identifier.IsEmpty())
            ThrowEmptyValue(name);
    }

    template <typename Number>
    void CheckGreaterThanZero(Number number, const char* name)
    {
        // Zero and negative values throw. For an unsigned type only 0 does, as in
        // CheckNonZeroSize, but with a different message.
        if (number <= 0)
            ThrowNotGreaterThanZero(name);
    }

    template <typename Size>
    void CheckNonZeroSize(Size size, const char* name)
    {
        if (size == 0)
            ThrowZeroSize(name);
    }
}
