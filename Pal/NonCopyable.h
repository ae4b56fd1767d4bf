#pragma once

namespace Pal
{
    // A base for classes whose objects own something that must not be duplicated (a thread, a handle):
    // copying them does not compile.
    class NonCopyable
    {
    public:
        NonCopyable(const NonCopyable&) = delete;
        NonCopyable& operator=(const NonCopyable&) = delete;

    protected:
        NonCopyable() = default;
        ~NonCopyable() = default;
    };
}
