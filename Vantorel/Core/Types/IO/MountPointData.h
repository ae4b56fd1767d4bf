#pragma once

#include <string>
#include <utility>

namespace Vantorel::Core::Types::IO
{
    // A share as a client sees it: the name it is shown and asked for by, the name of its root and
    // the full path behind it.
    struct MountPointData
    {
        MountPointData() = default;
        MountPointData(std::wstring displayName, std::wstring rootName, std::wstring fullPath)
            : displayName(std::move(displayName)), rootName(std::move(rootName)), fullPath(std::move(fullPath))
        {
        }

        std::wstring displayName;
        std::wstring rootName;
        std::wstring fullPath;

        friend bool operator==(const MountPointData& a, const MountPointData& b)
        {
            return a.displayName == b.displayName && a.rootName == b.rootName && a.fullPath == b.fullPath;
        }
        friend bool operator!=(const MountPointData& a, const MountPointData& b) { return !(a == b); }
    };
}
