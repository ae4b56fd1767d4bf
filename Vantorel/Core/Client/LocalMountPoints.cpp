/*
 * Looks up a place's folder by its display name and joins a relative path onto that folder,
 * throwing when the name is empty or not a known place.
 */
#include "Vantorel/Core/Client/LocalMountPoints.h"

#include "Pal/IO/Path.h"
#include "Pal/RuntimeException.h"

#include <utility>

namespace Vantorel::Core::Client
{
    LocalMountPoints::LocalMountPoints(Roots roots) : roots_(std::move(roots)) {}

    const std::wstring& LocalMountPoints::GetRoot(const std::wstring& mountPoint) const
    {
        if (mountPoint.empty())
            Pal::Throw("Local mount point name must be specified.");
        // The lookup is an exact map search, so a name differing only in case or in surrounding
        // spaces is not found.
        const auto found = roots_.find(mountPoint);
        if (found == roots_.end())
            Pal::Throw("Mount point name must correspond to an existing local mount point.");
        return found->second;
    }

    std::wstring LocalMountPoints::ResolvePath(const std::wstring& mountPoint, const std::wstring& relativePath) const
    {
        return Pal::IO::Combine(GetRoot(mountPoint), relativePath);
    }
}
