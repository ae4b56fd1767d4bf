#pragma once

#include <string>
#include <system_error>

namespace Pal::IO
{
    // The texts of the two path failures that every layer reports the same way, whether the path was
    // made or opened by name or beneath a root.
    std::string MakeDirectoryFailedText(const std::wstring& path);
    std::string CannotOpenFileText(const std::wstring& path);

    // Throws the text alone and logs the system's reason beside it on a line of its own, so the
    // message the user sees stays the same whichever way the path was reached.
    [[noreturn]] void ThrowMakeDirectoryFailed(const std::wstring& path, const std::error_code& reason);
    [[noreturn]] void ThrowCannotOpenFile(const std::wstring& path, const std::error_code& reason);
}
