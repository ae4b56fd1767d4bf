/*
 * Maps the server's own top-level places, fetched afresh from the places source on every call,
 * onto share-like names so an administrator can browse them. Each operation first turns a display
 * name into a folder through GetShareFullPath, which throws when no place matches. Capacity and
 * listing then work on that folder. A listing joins the received relative path to the folder only
 * after the received-path check, reads the folder outside the serializer's turn, and reports each
 * entry relative to the listed folder.
 */
#include "Vantorel/Core/Server/PhysicalView.h"

#include "Pal/IO/DirectoryListing.h"
#include "Pal/IO/FileSystem.h"
#include "Pal/IO/Path.h"
#include "Pal/RuntimeException.h"
#include "Pal/Text/PathText.h"
#include "Vantorel/Core/Common/Rpc/RequestSerializer.h"
#include "Vantorel/Core/Types/IO/RelativePathValidation.h"

#include <cstdint>
#include <optional>
#include <utility>

namespace Vantorel::Core::Server
{
    namespace
    {
        bool NamesPlaceFolder(const std::wstring& relativePath)
        {
            // The empty path and a lone separator of either kind all name the place itself, so
            // these return before the received-path check runs.
            return relativePath.empty() || relativePath == L"/" || relativePath == L"\\";
        }

        // The folder below the place that a peer's relative path names; never outside the place.
        std::wstring JoinPlaceAndRelativePath(const std::wstring& root, const std::wstring& relativePath)
        {
            // For example, a root with relative path "" comes back as the root alone, in
            // forward-slash form, with nothing joined to it.
            if (NamesPlaceFolder(relativePath))
                return Pal::IO::WithForwardSlashes(root);
            // Throws the check's text before anything is joined, so a refused path never reaches
            // the file system.
            Types::IO::ValidateReceivedRelativePath(relativePath);
            return Pal::IO::Combine(root, relativePath);
        }

        // Strips the listed folder's prefix from an entry, compared case-sensitively after
        // separator conversion; an entry that does not start with it is returned whole.
        std::wstring RelativeToFolder(const std::wstring& entry, const std::wstring& folderWithSlash)
        {
            const std::wstring path = Pal::IO::WithForwardSlashes(entry);
            if (path.compare(0, folderWithSlash.size(), folderWithSlash) == 0)
                return path.substr(folderWithSlash.size());
            return path;
        }
    }

    // Delegates to the other constructor with a source that asks the platform for shell places
    // each time it is called.
    PhysicalView::PhysicalView() : PhysicalView([]() { return Pal::IO::GetShellPlaces(true); })
    {
    }

    PhysicalView::PhysicalView(PlacesSource places) : places_(std::move(places))
    {
    }

    std::wstring PhysicalView::GetShareFullPath(const std::wstring& displayName) const
    {
        std::wstring path;
        // The source is called anew here, so a place added or removed since the last request is
        // seen; the first exact match wins.
        for (const Pal::IO::ShellPlace& place : places_())
        {
            if (place.displayName == displayName)
            {
                path = place.path;
                break;
            }
        }
        // A matching place whose path is empty is treated the same as no match at all.
        if (path.empty())
            Pal::Throw("Could not determine full path of share");
        return path;
    }

    Pal::IO::BytesTotalAndFree PhysicalView::GetPhysicalCapacity(const std::wstring& displayName) const
    {
        // GetDiskSpace gives nothing when the system can't tell, but the share lookup inside may
        // throw first with its own text.
        const std::optional<Pal::IO::BytesTotalAndFree> space = Pal::IO::GetDiskSpace(GetShareFullPath(displayName));
        if (!space)
            Pal::Throw("Cannot determine capacity of absolute share/mountpoint");
        return *space;
    }

    std::vector<Types::IO::RelativeFileInformation> PhysicalView::ListPhysicalDirectory(
        const std::wstring& displayName, const std::wstring& relativePath, bool includeParentDirectoryInResult,
        Types::IO::FileFolderTypes fileFolderTypes) const
    {
        // Resolved and validated before the deferred work, so an unknown name or a refused path
        // fails the request before any listing starts.
        const std::wstring folder = JoinPlaceAndRelativePath(GetShareFullPath(displayName), relativePath);
        // The folder is read outside the serializer's turn: its size is the disk's, not the request's.
        return Common::Rpc::RunOutsideTurn([&]() {
            const std::vector<std::wstring> entries = Pal::IO::ListDirectory(folder, includeParentDirectoryInResult);

            // The trailing slash keeps the leading separator out of the names: "/srv/data" becomes
            // "/srv/data/", and entry "/srv/data/a.txt" then yields "a.txt" rather than "/a.txt".
            std::wstring folderWithSlash = folder;
            if (folderWithSlash.empty() || folderWithSlash.back() != L'/')
                folderWithSlash += L'/';

            std::vector<Types::IO::RelativeFileInformation> result;
            for (const std::wstring& entry : entries)
            {
                // Filtering happens before any per-entry metadata is read, so skipped entries cost
                // no further file system calls.
                if (!Types::IO::MatchesFileFolderTypes(entry, fileFolderTypes))
                    continue;
                const bool isDirectory = Pal::IO::IsDirectory(entry);
                // Folders report size 0 without asking the file system for one.
                const std::int64_t size = isDirectory ? 0 : static_cast<std::int64_t>(Pal::IO::GetFileSize(entry));
                result.emplace_back(RelativeToFolder(entry, folderWithSlash), size,
                                    static_cast<std::uint32_t>(Pal::IO::GetPermissions(entry)),
                                    Pal::IO::GetLastWriteTime(entry), isDirectory);
            }
            return result;
        });
    }

    std::vector<Types::IO::MountPointData> PhysicalView::ListPhysicalMountPoints() const
    {
        std::vector<Types::IO::MountPointData> mountPoints;
        // One entry per place with no de-duplication, so a place that appears twice in the source
        // yields two mount points.
        for (const Pal::IO::ShellPlace& place : places_())
            mountPoints.emplace_back(place.displayName, Pal::IO::GetFileName(place.path), place.path);
        return mountPoints;
    }

    std::vector<std::wstring> PhysicalView::ListPhysicalMountPointNames() const
    {
        std::vector<std::wstring> names;
        for (const Pal::IO::ShellPlace& place : places_())
            names.push_back(place.displayName);
        return names;
    }
}
