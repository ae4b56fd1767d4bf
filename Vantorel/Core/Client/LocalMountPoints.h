#pragma once

#include <map>
#include <string>

namespace Vantorel::Core::Client
{
    // The local computer's places by display name: where each one's folder lies, and how a path
    // relative to a place becomes a local path.
    class LocalMountPoints
    {
    public:
        using Roots = std::map<std::wstring, std::wstring>;

        LocalMountPoints() = default;
        explicit LocalMountPoints(Roots roots);

        // The folder of the place of that name (compared exactly, case included). Throws "Local mount
        // point name must be specified." for an empty name and "Mount point name must correspond to an
        // existing local mount point." for a name that is not a place.
        const std::wstring& GetRoot(const std::wstring& mountPoint) const;
        // Pal::IO::Combine of the place's folder and the relative path, which is taken as given.
        std::wstring ResolvePath(const std::wstring& mountPoint, const std::wstring& relativePath) const;

        // In name order.
        const Roots& GetRoots() const { return roots_; }

    private:
        Roots roots_;
    };
}
