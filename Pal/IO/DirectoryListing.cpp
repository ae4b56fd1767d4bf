// GCC 12 reports a false "may be used uninitialized" inside <regex> at this optimisation level.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "Pal/IO/Detail/PosixHandles.h"
#include "Pal/IO/DirectoryListing.h"

#include "Pal/ArgumentChecks.h"
#include "Pal/IO/FileSystem.h"
#include "Pal/IO/Path.h"
#include "Pal/Logging/Logging.h"
#include "Pal/RuntimeException.h"
#include "Pal/SystemUtilities.h"
#include "Pal/Text/Text.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <functional>
#include <optional>
#include <regex>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Pal::IO
{
    namespace
    {
        using Detail::DirectoryStream;

        bool IsSeparator(wchar_t c)
        {
            return c == L'/' || c == L'\\';
        }

        // The folder's path and the entry's name with one separator between them.
        std::wstring JoinEntry(const std::wstring& folder, const std::wstring& name)
        {
            if (!folder.empty() && IsSeparator(folder.back()))
                return folder + name;
            return folder + L"/" + name;
        }

        // The entry's name as wide text, or nothing (with a warning) when a Windows peer could not
        // receive it: a backslash would be taken for a separator there, and the other characters are
        // refused by every path operation.
        std::optional<std::wstring> RepresentableName(const std::wstring& folder, const char* systemName)
        {
            std::optional<std::wstring> name;
            try
            {
                name = FromUtf8(systemName);
            }
            catch (const std::exception&)
            {
            }
            if (name && name->find(L'\\') == std::wstring::npos && !HasInvalidPathCharacters(*name))
                return name;
            PAL_LOG(Logging::Warning, "Skipping an entry whose name cannot be represented: "
                                          << QuotePath(ToSystemPath(folder) + "/" + systemName));
            return std::nullopt;
        }

        bool IsHiddenName(const std::wstring& name)
        {
            const auto colon = name.rfind(L':');
            const std::wstring leaf = colon == std::wstring::npos ? name : name.substr(colon + 1);
            return (!leaf.empty() && leaf.front() == L'.') || leaf == L"$RECYCLE.BIN";
        }

        struct WalkedEntry
        {
            std::wstring path;
            std::int32_t depth;
            // Following links, as the entry is shown.
            bool isDirectory;
            // The entry itself is a folder (not a link to one).
            bool isRealDirectory;
        };

        enum class StatusFailure
        {
            Throw,
            Skip
        };

        // Collects every non-hidden regular file and folder below the folder; hidden folders are still
        // searched, links to folders are not.
        void Walk(const std::wstring& folder, std::int32_t depth, StatusFailure onFailure,
                  std::vector<WalkedEntry>& entries)
        {
            DirectoryStream stream(ToSystemPath(folder));
            if (!stream.IsOpen())
            {
                if (depth > 0 && errno != ENOENT && errno != ENOTDIR)
                    PAL_LOG(Logging::Warning,
                            "Cannot read folder " << QuotePath(folder) << ": " << GetLastErrorMessage());
                return;
            }
            while (const char* systemName = stream.NextName())
            {
                const auto name = RepresentableName(folder, systemName);
                if (!name)
                    continue;
                const std::wstring path = JoinEntry(folder, *name);

                struct stat status{};
                if (::fstatat(stream.Descriptor(), systemName, &status, 0) != 0)
                {
                    // Gone meanwhile, or a link to nothing: not there.
                    if (errno == ENOENT || errno == ENOTDIR)
                        continue;
                    const std::string reason = GetLastErrorMessage();
                    // A link that loops or whose target cannot be read is no file to list; it must not
                    // fail the pass over everything else.
                    struct stat own{};
                    if (::fstatat(stream.Descriptor(), systemName, &own, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(own.st_mode))
                    {
                        PAL_LOG(Logging::Warning, "Skipping a link that cannot be followed: " << QuotePath(path) << ": "
                                                                                                << reason);
                        continue;
                    }
                    if (onFailure == StatusFailure::Throw)
                        Throw("Cannot read the status of ", QuotePath(path), ": ", reason);
                    PAL_LOG(Logging::Warning, "Cannot read the status of " << QuotePath(path) << ": " << reason);
                    continue;
                }
                if (!S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode))
                    continue;

                struct stat own{};
                const bool isRealDirectory = S_ISDIR(status.st_mode) &&
                                             ::fstatat(stream.Descriptor(), systemName, &own, AT_SYMLINK_NOFOLLOW) == 0 &&
                                             S_ISDIR(own.st_mode);
                if (!IsHiddenName(*name))
                    entries.push_back({path, depth, S_ISDIR(status.st_mode), isRealDirectory});
                if (isRealDirectory)
                    Walk(path, depth + 1, onFailure, entries);
            }
        }

        // The folder's direct, representable entries in the order the system returns them.
        std::vector<std::wstring> DirectEntries(const std::wstring& folder)
        {
            std::vector<std::wstring> entries;
            DirectoryStream stream(ToSystemPath(folder));
            if (!stream.IsOpen())
                return entries;
            while (const char* systemName = stream.NextName())
            {
                if (const auto name = RepresentableName(folder, systemName))
                    entries.push_back(JoinEntry(folder, *name));
            }
            return entries;
        }

        std::vector<std::wstring> ListMatching(const std::wstring& folder, const std::wstring& pattern,
                                               const std::function<bool(const std::wstring&)>& keep)
        {
            std::optional<std::wregex> expression;
            if (!pattern.empty())
                expression.emplace(pattern, std::regex::ECMAScript);
            std::vector<std::wstring> result;
            for (auto& path : DirectEntries(folder))
            {
                if (keep(path) && !IsHiddenEntry(path) && (!expression || std::regex_match(path, *expression)))
                    result.push_back(std::move(path));
            }
            return result;
        }
    }

    std::vector<std::wstring> ListDirectory(const std::wstring& path, bool includeParent)
    {
        std::vector<std::wstring> entries;
        if (includeParent && !IsFile(path))
        {
            if (!IsDirectory(path))
                Throw("Not a valid file or path: ", QuotePath(path));
            entries.push_back(Combine(path, L".."));
        }
        CheckNotEmpty(path, "fullpath");
        if (!Exists(path))
            Throw("File or directory does not exist: ", QuotePath(path));

        if (IsFile(path))
        {
            if (!IsHiddenEntry(path))
                entries.push_back(path);
        }
        else
        {
            if (!IsDirectory(path))
                Throw("Error retrieving information, not a regular file or directory: ", QuotePath(path));
            for (auto& entry : DirectEntries(path))
            {
                if (IsOtherFile(entry))
                {
                    PAL_LOG(Logging::Warning, "Not a regular file or directory: " << QuotePath(entry));
                    continue;
                }
                if (!IsHiddenEntry(entry))
                    entries.push_back(std::move(entry));
            }
        }

        // Each entry's kind is decided once, so the order stays consistent while entries change.
        std::vector<std::pair<bool, std::wstring>> sorted;
        sorted.reserve(entries.size());
        for (auto& entry : entries)
        {
            const bool isDirectory = IsDirectory(entry);
            sorted.emplace_back(isDirectory, std::move(entry));
        }
        std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
            if (a.first != b.first)
                return a.first;
            return CompareNoCase(a.second, b.second) < 0;
        });

        std::vector<std::wstring> result;
        result.reserve(sorted.size());
        for (auto& entry : sorted)
            result.push_back(std::move(entry.second));
        return result;
    }

    std::vector<std::wstring> ListFilesRecursive(const std::wstring& folder)
    {
        std::vector<WalkedEntry> entries;
        if (!folder.empty())
            Walk(folder, 0, StatusFailure::Throw, entries);
        std::stable_sort(entries.begin(), entries.end(), [](const WalkedEntry& a, const WalkedEntry& b) {
            if (a.depth != b.depth)
                return a.depth < b.depth;
            if (a.isDirectory != b.isDirectory)
                return a.isDirectory;
            return CompareNoCase(a.path, b.path) < 0;
        });

        std::vector<std::wstring> result;
        result.reserve(entries.size());
        for (const auto& entry : entries)
            result.push_back(ToForwardSlashes(entry.path));
        return result;
    }

    std::vector<std::wstring> ListSubdirectories(const std::wstring& folder)
    {
        return ListMatching(folder, std::wstring(), [](const std::wstring& path) { return IsDirectory(path); });
    }

    std::vector<std::wstring> ListFiles(const std::wstring& folder)
    {
        return ListMatching(folder, std::wstring(), [](const std::wstring& path) { return IsFile(path); });
    }

    std::vector<std::wstring> ListSubdirectoriesMatching(const std::wstring& folder, const std::wstring& pattern)
    {
        return ListMatching(folder, pattern, [](const std::wstring& path) { return IsDirectory(path); });
    }

    std::vector<std::wstring> ListFilesMatching(const std::wstring& folder, const std::wstring& pattern)
    {
        return ListMatching(folder, pattern, [](const std::wstring& path) { return IsFile(path); });
    }

    std::int32_t RemoveEmptyDirectories(const std::wstring& folder)
    {
        CheckNotEmpty(folder, "fullpath");
        if (!IsDirectory(folder))
            return 0;

        std::vector<WalkedEntry> entries;
        Walk(folder, 0, StatusFailure::Skip, entries);
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [](const WalkedEntry& entry) { return !entry.isRealDirectory; }),
                      entries.end());
        std::stable_sort(entries.begin(), entries.end(),
                         [](const WalkedEntry& a, const WalkedEntry& b) { return a.depth > b.depth; });

        std::int32_t removed = 0;
        for (const auto& entry : entries)
        {
            try
            {
                // rmdir(2) removes only an empty folder, so a file that arrives meanwhile is never lost.
                if (IsDirectoryEmpty(entry.path) && ::rmdir(ToSystemPath(entry.path).c_str()) == 0)
                    ++removed;
            }
            catch (const std::exception&)
            {
            }
        }
        return removed;
    }

    std::int32_t RemoveEmptySubfolders(const std::wstring& folder)
    {
        return RemoveEmptyDirectories(folder);
    }
}
