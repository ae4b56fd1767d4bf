/*
 * Carries out the host's file operations on a share beneath its open root. Every caller-supplied
 * relative path first passes through Normalized, which refuses NUL and ".." and rewrites the rest
 * into the slash-separated form that the ConfinedRoot calls take. The confined root reports
 * problems as error codes. In the path operations, cross_device_link, which these functions treat
 * as the path leaving the share, becomes an exception through Fail. Other errors either throw
 * (Resolve, List) or turn into a false result (CreateFolder, Rename, Remove). SpaceOf and Capacity
 * read the volume figures through a descriptor of the root folder, not through its path.
 */
#include "Vantorel/Host/ShareFiles.h"

#include "Pal/IO/ConfinedRoot.h"
#include "Pal/IO/FolderWalk.h"
#include "Pal/RuntimeException.h"
#include "Pal/Text/Text.h"
#include "Pal/Text/Utf8.h"
#include "Pal/Time/DateTime.h"

#include <cerrno>
#include <cstdint>
#include <limits>
#include <system_error>
#include <utility>

#include <sys/statvfs.h>

namespace Vantorel::Host::ShareFiles
{
    namespace
    {
        using Core::Types::IO::RelativeFileInformation;
        using Pal::IO::ConfinedRoot;
        using Pal::IO::ConfinedStatus;

        // The path as the confined root takes it: "/" between components, no empty or "." component.
        // A Windows peer may separate with a backslash, as the rest of the server allows.
        std::wstring Normalized(const std::wstring& relativePath)
        {
            // A NUL anywhere is refused as leaving the share, before any splitting.
            if (relativePath.find(L'\0') != std::wstring::npos)
                Pal::Throw("The path leaves its share: ", Pal::ToUtf8(relativePath));
            std::wstring normalized;
            std::size_t start = 0;
            // Using <= gives one last pass for the component after the final separator; with an
            // empty input that pass sees an empty component and the result stays empty. For
            // example, a\./b//c gives a/b/c, and "/" gives "", which is the share's root.
            while (start <= relativePath.size())
            {
                std::size_t end = relativePath.find_first_of(L"/\\", start);
                if (end == std::wstring::npos)
                    end = relativePath.size();
                const std::wstring component = relativePath.substr(start, end - start);
                // ".." is refused wherever it stands, even where it would stay inside the share,
                // as in a/../b.
                if (component == L"..")
                    Pal::Throw("The path leaves its share: ", Pal::ToUtf8(relativePath));
                if (!component.empty() && component != L".")
                    normalized += (normalized.empty() ? L"" : L"/") + component;
                // end + 1 steps over the separator; after the last component it is size + 1, which
                // ends the loop.
                start = end + 1;
            }
            return normalized;
        }

        [[noreturn]] void Fail(const char* what, const std::wstring& relativePath, const std::error_code& error)
        {
            // The confined root's cross-device error is reported as the path leaving its share,
            // whatever the caller's prefix; any other error keeps the prefix and adds the system
            // message.
            if (error == std::errc::cross_device_link)
                Pal::Throw("The path leaves its share: ", Pal::ToUtf8(relativePath));
            Pal::Throw(what, Pal::ToUtf8(relativePath), ": ", error.message());
        }
    }

    std::wstring Resolve(const ConfinedRoot& confined, const std::wstring& relativePath)
    {
        const std::wstring normalized = Normalized(relativePath);
        ConfinedStatus status;
        // A missing item is not an error here, since the path may name something about to be
        // created; any other failure throws.
        const std::error_code error = confined.Stat(normalized, status, false);
        if (error && error != std::errc::no_such_file_or_directory)
            Fail("Cannot reach ", relativePath, error);
        if (!error && status.kind == ConfinedStatus::Kind::Link)
        {
            // A link may only name something beneath the share.
            const std::error_code followed = confined.Stat(normalized, status, true);
            // Only leading outside counts here: a link whose target is missing or unreadable still
            // resolves to its own path.
            if (followed == std::errc::cross_device_link)
                Fail("", relativePath, followed);
        }
        // Join normalizes again and puts the checked relative path after the root's path as the
        // confined root holds it.
        return Join(confined.GetPath(), normalized);
    }

    std::wstring Join(const std::wstring& root, const std::wstring& relativePath)
    {
        const std::wstring normalized = Normalized(relativePath);
        // An empty relative path names the root itself, so no slash is added: Join("/srv/public",
        // "./") is "/srv/public".
        return normalized.empty() ? root : root + L"/" + normalized;
    }

    std::vector<RelativeFileInformation> List(const ConfinedRoot& confined, const std::wstring& relativePath,
                                              bool includeParent, Core::Types::IO::FileFolderTypes types)
    {
        std::vector<Pal::IO::WalkedEntry> walked;
        // Any error from the walk throws as a listing failure naming the caller's path.
        const std::error_code error =
            Pal::IO::WalkFolder(confined, Normalized(relativePath), Pal::IO::WalkOptions{}, walked);
        if (error)
            Fail("Cannot list the folder ", relativePath, error);

        std::vector<RelativeFileInformation> entries;
        entries.reserve(walked.size() + (includeParent ? 1 : 0));
        // The parent entry goes first, ahead of everything the walk found.
        if (includeParent)
            entries.emplace_back(L"..", true);
        // Each name moves into its entry, and the walk's paths go as the entries are made, so that a
        // folder of many long names is held about once, not once for the walk and again for the list.
        for (Pal::IO::WalkedEntry& entry : walked)
        {
            std::wstring().swap(entry.relativePath);
            entry.followedTo.reset();
            const bool isFolder = entry.status.kind == ConfinedStatus::Kind::Directory;
            // Folders pass only when the types include directories, and everything else only when
            // they include files.
            if (!(isFolder ? IncludesDirectories(types) : IncludesFiles(types)))
                continue;
            // A folder is listed with size 0; permissions and the last write time come from the
            // status the walk took.
            entries.emplace_back(std::move(entry.name), isFolder ? 0 : static_cast<std::int64_t>(entry.status.size),
                                 static_cast<std::uint32_t>(entry.status.permissions),
                                 Pal::UtcDateTime::FromSecondsSinceEpoch(entry.status.lastWriteSeconds), isFolder);
        }
        return entries;
    }

    bool CreateFolder(const ConfinedRoot& root, const std::wstring& relativePath)
    {
        const std::wstring normalized = Normalized(relativePath);
        // An empty path names the share's folder itself, which this never creates, so the result
        // is false.
        if (normalized.empty())
            return false;
        const std::error_code error = root.CreateDirectories(normalized);
        // Only leaving the share throws; any other failure is a plain false.
        if (error == std::errc::cross_device_link)
            Fail("", relativePath, error);
        return !error;
    }

    bool Rename(const ConfinedRoot& root, const std::wstring& from, const std::wstring& to)
    {
        const std::wstring source = Normalized(from);
        const std::wstring target = Normalized(to);
        // If either side normalizes to the root, the rename is refused with false before anything
        // is touched.
        if (source.empty() || target.empty())
            return false;
        const std::error_code error = root.Rename(source, target, false);
        // The exception names the source path even when it is the target that leads outside.
        if (error == std::errc::cross_device_link)
            Fail("", from, error);
        return !error;
    }

    bool Remove(const ConfinedRoot& root, const std::wstring& relativePath)
    {
        const std::wstring normalized = Normalized(relativePath);
        // Unlike CreateFolder and Rename, an empty path here throws rather than returning false.
        if (normalized.empty())
            Pal::Throw("The folder of a share itself cannot be removed");
        const std::error_code error = root.RemoveRecursive(normalized);
        if (error == std::errc::cross_device_link)
            Fail("", relativePath, error);
        return !error;
    }

    std::optional<Pal::IO::BytesTotalAndFree> SpaceOf(const ConfinedRoot& root)
    {
        Pal::IO::UniqueDescriptor folder;
        // The volume is asked through a descriptor of the held root folder (an empty relative
        // path); failing to open it gives nothing.
        if (root.OpenFolder(std::wstring(), folder))
            return std::nullopt;
        struct statvfs volume{};
        if (::fstatvfs(folder.Get(), &volume) != 0)
            return std::nullopt;
        constexpr auto limit = static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max());
        const unsigned long long unit = volume.f_frsize;
        // Both byte counts must fit an int64. With 4096-byte units the blocks may number at most
        // about 2^51, and free blocks beyond the total count as a bad report. A unit of 0 makes
        // both counts 0.
        if (unit != 0 && (volume.f_blocks > limit / unit || volume.f_bfree > volume.f_blocks))
            return std::nullopt;
        // Free is at most total, so its product fits once total's does.
        return Pal::IO::BytesTotalAndFree(static_cast<std::int64_t>(volume.f_blocks * unit),
                                          static_cast<std::int64_t>(volume.f_bfree * unit));
    }

    Pal::IO::BytesTotalAndFree Capacity(const ConfinedRoot& root)
    {
        const std::optional<Pal::IO::BytesTotalAndFree> space = SpaceOf(root);
        // A nullopt becomes the exception its callers report.
        if (!space)
            Pal::Throw("Cannot determine the capacity of the share");
        return *space;
    }
}
