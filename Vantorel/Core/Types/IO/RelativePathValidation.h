#pragma once

#include "Pal/RuntimeException.h"

#include <cstddef>
#include <string>

namespace Vantorel::Core::Types::IO
{
    // A path from a peer that ValidateReceivedRelativePath refused. Its text tells what is wrong with
    // the path and nothing else, so a server answers it to the user as it is.
    class InvalidReceivedPath : public Pal::RuntimeException
    {
    public:
        explicit InvalidReceivedPath(const std::string& reason);
        ~InvalidReceivedPath() override;
    };

    // Refuses a relative path that came from a peer unless joining it to a local folder is certain to
    // name something inside that folder: it must not be empty, hold a NUL or another control character,
    // begin with a separator or a drive letter, have an empty, "." or ".." component, or end with the
    // partial-file suffix (".vantorel_part"), nor be longer in UTF-8 than the system's path limit
    // (MaximumPathBytes) or hold a component longer than its name limit (MaximumNameBytes).
    // Both "/" and "\" separate components, because Windows peers send either. Every relative path read
    // from a peer goes through here before it is joined to a local root, on the clients and the server.
    // Throws InvalidReceivedPath.
    void ValidateReceivedRelativePath(const std::wstring& path);

    // The system's limits in UTF-8 bytes: a whole path (with its terminating NUL) and one name in it.
    constexpr std::size_t MaximumPathBytes = 4096;
    constexpr std::size_t MaximumNameBytes = 255;

    // The same test without the exception.
    bool IsValidReceivedRelativePath(const std::wstring& path) noexcept;
}
