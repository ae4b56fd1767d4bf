/*
 * Maps between a path and its partial-file name by appending or stripping one fixed suffix. Both
 * directions test for the suffix first, so neither adds it twice nor strips what is not there.
 */
#include "Vantorel/Core/Types/IO/PartialFiles.h"

#include "Pal/Text/Text.h"

#include <utility>

namespace Vantorel::Core::Types::IO
{
    const std::wstring& GetPartialFileSuffix()
    {
        static const std::wstring suffix = L".vantorel_part";
        return suffix;
    }

    bool IsPartialFilePath(const std::wstring& path)
    {
        return Pal::EndsWith(path, GetPartialFileSuffix());
    }

    std::wstring ToPartialFilePath(const std::wstring& path)
    {
        // Copies the path, then lets the move overload do the work.
        return ToPartialFilePath(std::wstring(path));
    }

    std::wstring ToPartialFilePath(std::wstring&& path)
    {
        if (!IsPartialFilePath(path))
            path += GetPartialFileSuffix();
        return std::move(path);
    }

    std::wstring FromPartialFilePath(const std::wstring& path)
    {
        return FromPartialFilePath(std::wstring(path));
    }

    std::wstring FromPartialFilePath(std::wstring&& path)
    {
        // For example, "a.txt.vantorel_part" loses 14 characters and becomes "a.txt".
        if (IsPartialFilePath(path))
            path.resize(path.size() - GetPartialFileSuffix().size());
        return std::move(path);
    }
}
