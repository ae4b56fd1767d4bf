#pragma once

#include <string>

// A file that is still being received is written under its final name followed by ".vantorel_part" and
// renamed when complete. What a receiver finds of such files becomes resume data; senders never send them.
namespace Vantorel::Core::Types::IO
{
    // ".vantorel_part".
    const std::wstring& GetPartialFileSuffix();

    // The path ends with the suffix exactly (case counts).
    bool IsPartialFilePath(const std::wstring& path);

    // The path followed by the suffix, or unchanged when it already ends with it.
    std::wstring ToPartialFilePath(const std::wstring& path);
    std::wstring ToPartialFilePath(std::wstring&& path);

    // The path without the suffix when it ends with it, else unchanged.
    std::wstring FromPartialFilePath(const std::wstring& path);
    std::wstring FromPartialFilePath(std::wstring&& path);
}
