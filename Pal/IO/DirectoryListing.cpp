// GCC 12 reports a false "may be used uninitialized" inside <regex> at this optimisation level.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "Pal/IO/DirectoryListing.h"

#include "Pal/ArgumentChecks.h"
#include "Pal/IO/FileSystem.h"
#include "Pal/IO/FolderWalk.h"
#include "Pal/IO/Path.h"
#include "Pal/RuntimeException.h"
#include "Pal/Text/PathText.h"
#include "Pal/Text/Text.h"
#include "Pal/Text/Utf8.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <optional>
#include <regex>

#include <unistd.h>

namespace Pal::IO
{
    namespace
    {
        bool IsSeparator(wchar_t c)
        {
            return c == L'/' || c == L'\\';
        }

        // The folder's path and the entry's relative path with one separator between them.
        std::wstring JoinEntry(const std::wstring& folder, const std::wstring& relativePath)
        {
            if (!folder.empty() && IsSeparator(folder.back()))
                return folder + relativePath;
            return folder + L"/" + relativePath;
        }

        // The folder's entries as the one walk finds them; none when the folder cannot be read. Links are
        // followed wherever they lead: these listings show the local computer as its user sees it (a
        // send confines them again).
        std::vector<WalkedEntry> Walked(const std::wstring& folder, WalkDepth depth, UnreadableStatus unreadable)
        {
            std::vector<WalkedEntry> entries;
            if (folder.empty())
                return entries;
            std::optional<ConfinedRoot> root;
            try
            {
                root.emplace(folder.front() == L'/' ? folder : JoinPaths(GetCurrentDirectory(), folder));
            }
            catch (const std::exception&)
            {
                return entries;
            }
            WalkOptions options{depth, WalkLinks::Anywhere, unreadable};
            // Every entry is kept with the folder's whole path before its name: a walk grows by that
            // too, which for a deep folder is most of what it holds.
            const WalkGrowth* const scoped = CurrentWalkGrowth();
            if (scoped != nullptr && *scoped)
            {
                const std::size_t folderCharacters = Utf16LengthOf(folder) + 1;
                options.growth = [scoped, folderCharacters](const WalkSize& size) {
                    (*scoped)(WalkSize{size.entries, size.pathCharacters + size.entries * folderCharacters});
                };
            }
            if (WalkFolder(*root, std::wstring(), options, entries))
                entries.clear();
            return entries;
        }

        bool IsFolder(const WalkedEntry& entry)
        {
            return entry.status.kind == ConfinedStatus::Kind::Directory;
        }

        bool IsRegularFile(const WalkedEntry& entry)
        {
            return entry.status.kind == ConfinedStatus::Kind::File;
        }

        std::vector<std::wstring> ListMatching(const std::wstring& folder, const std::wstring& pattern,
                                               const std::function<bool(const WalkedEntry&)>& keep)
        {
            std::optional<std::wregex> expression;
            if (!pattern.empty())
                expression.emplace(pattern, std::regex::ECMAScript);
            std::vector<std::wstring> result;
            for (const WalkedEntry& entry : Walked(folder, WalkDepth::Direct, UnreadableStatus::Skip))
            {
                std::wstring path = JoinEntry(folder, entry.relativePath);
                if (keep(entry) && (!expression || std::regex_match(path, *expression)))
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

        // Each entry's kind is decided once, by the walk, so the order stays consistent while entries change.
        std::vector<std::pair<bool, std::wstring>> sorted;
        if (IsFile(path))
        {
            if (!IsHiddenEntry(path))
                sorted.emplace_back(false, path);
        }
        else
        {
            if (!IsDirectory(path))
                Throw("Error retrieving information, not a regular file or directory: ", QuotePath(path));
            for (const WalkedEntry& entry : Walked(path, WalkDepth::Direct, UnreadableStatus::Skip))
                sorted.emplace_back(IsFolder(entry), JoinEntry(path, entry.relativePath));
        }
        for (auto& entry : entries)
            sorted.emplace_back(true, std::move(entry));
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
        std::vector<std::wstring> result;
        for (const WalkedEntry& entry : Walked(folder, WalkDepth::Recursive, UnreadableStatus::Throw))
        {
            // A link that leads nowhere is no file to list.
            if (entry.status.kind != ConfinedStatus::Kind::Link)
                result.push_back(ToForwardSlashes(JoinEntry(folder, entry.relativePath)));
        }
        return result;
    }

    std::vector<std::wstring> ListSubdirectories(const std::wstring& folder)
    {
        return ListMatching(folder, std::wstring(), IsFolder);
    }

    std::vector<std::wstring> ListFiles(const std::wstring& folder)
    {
        return ListMatching(folder, std::wstring(), IsRegularFile);
    }

    std::vector<std::wstring> ListSubdirectoriesMatching(const std::wstring& folder, const std::wstring& pattern)
    {
        return ListMatching(folder, pattern, IsFolder);
    }

    std::vector<std::wstring> ListFilesMatching(const std::wstring& folder, const std::wstring& pattern)
    {
        return ListMatching(folder, pattern, IsRegularFile);
    }

    std::int32_t RemoveEmptyDirectories(const std::wstring& folder)
    {
        CheckNotEmpty(folder, "fullpath");
        if (!IsDirectory(folder))
            return 0;

        // Only real folders: a link to an empty folder is no folder of its own. Deepest first.
        std::vector<std::wstring> folders;
        std::vector<WalkedEntry> entries = Walked(folder, WalkDepth::Recursive, UnreadableStatus::Skip);
        std::stable_sort(entries.begin(), entries.end(),
                         [](const WalkedEntry& a, const WalkedEntry& b) { return a.depth > b.depth; });
        for (const WalkedEntry& entry : entries)
        {
            if (IsFolder(entry) && !entry.isLink)
                folders.push_back(JoinEntry(folder, entry.relativePath));
        }

        std::int32_t removed = 0;
        for (const std::wstring& path : folders)
        {
            try
            {
                // rmdir(2) removes only an empty folder, so a file that arrives meanwhile is never lost.
                if (IsDirectoryEmpty(path) && ::rmdir(ToSystemPath(path).c_str()) == 0)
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
