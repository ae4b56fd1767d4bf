#pragma once

#include <sstream>
#include <stdexcept>
#include <string>

namespace Pal
{
    // The platform layer's and the core's failure. Its text is composed at the raise site.
    class RuntimeException : public std::runtime_error
    {
    public:
        explicit RuntimeException(const std::string& message);
        ~RuntimeException() override;
    };

    // Throws a RuntimeException carrying a copy of the stream's current text.
    [[noreturn]] void ThrowRuntimeException(const std::ostringstream& message);

    // A fresh stream prepared the way every raise and log site composes its text.
    inline std::ostringstream MakeMessageStream()
    {
        std::ostringstream stream;
        stream << std::boolalpha;
        return stream;
    }

    // Composes the parts into one message and throws it as a RuntimeException.
    template <typename... Parts>
    [[noreturn]] void Throw(const Parts&... parts)
    {
        std::ostringstream message = MakeMessageStream();
        (message << ... << parts);
        ThrowRuntimeException(message);
    }
}
