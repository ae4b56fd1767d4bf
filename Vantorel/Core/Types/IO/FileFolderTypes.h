#pragma once

#include <cstdint>
#include <string>

namespace Vantorel::Core::Types::IO
{
    // Which entries a listing keeps: a bit set carried as a signed 32-bit integer.
    enum class FileFolderTypes : std::int32_t
    {
        Files = 1,
        Directories = 2,
        FilesAndDirectories = 3,
    };

    constexpr bool IncludesFiles(FileFolderTypes filter)
    {
        return (static_cast<std::int32_t>(filter) & static_cast<std::int32_t>(FileFolderTypes::Files)) != 0;
    }

    constexpr bool IncludesDirectories(FileFolderTypes filter)
    {
        return (static_cast<std::int32_t>(filter) & static_cast<std::int32_t>(FileFolderTypes::Directories)) != 0;
    }

    // Whether the filter keeps the entry at the path: a directory needs the Directories bit, a regular
    // file the Files bit; anything else (a missing path, a device) is never kept.
    bool MatchesFileFolderTypes(const std::wstring& path, FileFolderTypes filter);
}
