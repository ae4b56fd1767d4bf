#pragma once

#include <string>

namespace Vantorel::Core::Types::IO
{
    // Refuses a relative path that came from a peer unless joining it to a local folder is certain to
    // name something inside that folder: it must not be empty, hold a NUL or another control character,
    // begin with a separator or a drive letter, have an empty, "." or ".." component, or end with the
    // partial-file suffix (".vantorel_part").
    // Both "/" and "\" separate components, because Windows peers send either. Every relative path read
    // from a peer goes through here before it is joined to a local root, on the clients and the server.
    void ValidateReceivedRelativePath(const std::wstring& path);

    // The same test without the exception.
    bool IsValidReceivedRelativePath(const std::wstring& path) noexcept;
}
