#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Listings of folders, read by the one folder walk (FolderWalk.h) with its hidden-name rule
// (IsHiddenName). Entries are full paths: the folder's path and the entry's name joined by "/" (no
// second separator when the folder's path already ends with one). A local entry whose name cannot
// travel to a Windows peer (a backslash, a double quote, "<", ">", "|", a control character, or bytes
// that are not UTF-8) is left out with a warning rather than mangled. These listings show the local
// computer as its user sees it: a link is shown as what it leads to, wherever that is (what is sent
// is confined again by the upload's own walk).
namespace Pal::IO
{
    // The entries of one folder for display: folders first, then the rest, each group ordered by full
    // path with ASCII letters compared without case. Hidden entries are left out, as are devices,
    // FIFOs and sockets (with a warning). With includeParent, a folder's listing begins with
    // Combine(path, "..") (ordered among the folders). A regular file lists itself unless it is hidden.
    // Throws "Not a valid file or path: " (includeParent, neither file nor folder), "Object is not
    // expected to be empty: fullpath", "File or directory does not exist: " and "Error retrieving
    // information, not a regular file or directory: ", each followed by the quoted path. A folder that
    // cannot be read lists no entries.
    std::vector<std::wstring> ListDirectory(const std::wstring& path, bool includeParent);

    // Every file and folder below the folder, at any depth, hidden entries left out (hidden folders
    // are still searched), devices, FIFOs and sockets left out with a warning, links to folders listed
    // but not followed. Ordered by depth, then folders first, then by full path without case; every
    // backslash turned into a slash. Empty when the folder cannot be read. A link that dangles, loops
    // or whose target cannot be read is left out. Any other entry whose status cannot be read for
    // another reason than its absence throws "Cannot read the status of " followed by the quoted path
    // and the system's text, so that no file is silently left out; a sub-folder that cannot be opened
    // is logged as a warning and skipped.
    std::vector<std::wstring> ListFilesRecursive(const std::wstring& folder);

    // The folder's direct entries that are folders (respectively regular files) and not hidden, ordered
    // by name without case; empty when the folder cannot be read.
    std::vector<std::wstring> ListSubdirectories(const std::wstring& folder);
    std::vector<std::wstring> ListFiles(const std::wstring& folder);
    // The same, keeping the entries whose whole path matches the ECMAScript regular expression; an empty
    // pattern keeps all.
    std::vector<std::wstring> ListSubdirectoriesMatching(const std::wstring& folder, const std::wstring& pattern);
    std::vector<std::wstring> ListFilesMatching(const std::wstring& folder, const std::wstring& pattern);

    // Removes every empty, non-hidden folder below the folder, deepest first, so that a chain of empty
    // folders goes completely; the folder itself stays. A folder is only ever removed while empty: one
    // that gains an entry meanwhile, or cannot be removed, stays. Returns the number removed; 0 when the
    // path is not a folder. Checks "fullpath".
    std::int32_t RemoveEmptyDirectories(const std::wstring& folder);
    std::int32_t RemoveEmptySubfolders(const std::wstring& folder);
}
