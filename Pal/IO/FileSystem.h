#pragma once

#include "Pal/IO/BytesTotalAndFree.h"
#include "Pal/IO/FileOwner.h"
#include "Pal/Time/DateTimeBase.h"

#include <cstdint>
#include <optional>
#include <string>

// Queries and changes of the file system. Failures of the system are reported as false, 0 or an empty
// optional; only empty or malformed arguments and the cases named below throw. Where a function checks
// for an empty path, that check comes first and throws "Object is not expected to be empty: " followed
// by the argument's name. Symbolic links are followed unless a function says otherwise.
namespace Pal::IO
{
    // Queries; an empty path gives false or 0.
    bool Exists(const std::wstring& path);
    bool IsFile(const std::wstring& path);
    bool FileExists(const std::wstring& path);
    bool IsDirectory(const std::wstring& path);
    bool IsDirectoryEntry(const std::wstring& path);
    // Exists, and is neither a regular file nor a directory (a device, FIFO or socket).
    bool IsOtherFile(const std::wstring& path);
    // The one rule by which listings and uploads hide an entry by its name: the name ends with a
    // carriage return, or its last component (the text after the last "/", "\" or ":") begins with
    // "." or is "$RECYCLE.BIN" (letter case counts).
    bool IsHiddenName(const std::wstring& name);
    // The last component (as in IsHiddenName) is "$RECYCLE.BIN": a folder of deleted files, which no
    // listing or upload searches although other hidden folders are searched.
    bool IsRecycleBinName(const std::wstring& name);
    // Some component of the path (separated by "/" or "\") is IsRecycleBinName.
    bool LiesInRecycleBin(const std::wstring& path);
    // True when the entry itself cannot be found or its name is hidden (IsHiddenName).
    // Throws "Path has invalid characters".
    bool IsHiddenEntry(const std::wstring& path);
    bool IsExistingHiddenEntry(const std::wstring& path);
    // A directory whose last component is "." or ".." (respectively only "..", only ".").
    bool IsDotDirectory(const std::wstring& path);
    bool IsDotDotDirectory(const std::wstring& path);
    bool IsSingleDotDirectory(const std::wstring& path);
    // Throws "Not a directory." when the path is not a directory.
    bool IsDirectoryEmpty(const std::wstring& path);
    // The size of a regular file; 0 when it cannot be read.
    std::uint64_t GetFileSize(const std::wstring& path);
    // The last-write time to the second; 1970-01-01 00:00:00 when it cannot be read. A time before 1970
    // gives 1970-01-01 00:00:00 and one beyond the range of date-times its maximum, so no file's time
    // ever fails a caller.
    UtcDateTime GetLastWriteTime(const std::wstring& path);
    // The permission bits (rwx for owner, group and others); 0 when they cannot be read.
    std::int32_t GetPermissions(const std::wstring& path);

    // What the four queries above give, from one look at the file.
    struct FileStatus
    {
        std::uint64_t size = 0; // as GetFileSize
        UtcDateTime lastWriteTime; // as GetLastWriteTime
        std::int32_t permissions = 0; // as GetPermissions
        bool isDirectory = false; // as IsDirectory
    };
    // The values for a path that cannot be read are those of the single queries.
    FileStatus GetFileStatus(const std::wstring& path);
    // The size and free bytes of the volume holding the path; empty when the query fails.
    // Checks "fullpath".
    std::optional<BytesTotalAndFree> GetDiskSpace(const std::wstring& path);
    // A regular file that no other descriptor (in any process) has open.
    bool CanOpenExclusively(const std::wstring& path);
    std::wstring GetCurrentDirectory();

    // Changes.

    // Creates the folder and every missing parent (mode 0755) and returns true, also when it existed.
    // A folder created here gets the bits 0755 exactly. Throws "Make directory '" followed by the quoted
    // path and "' failed." when that is not possible (also where a file has the name). Checks "fullpath".
    bool CreateDirectories(const std::wstring& path, const std::optional<FileOwner>& owner = std::nullopt);
    // Deletes one regular file: false when the path is not one. Throws "Error occurred deleting file "
    // followed by the system's text, or "Cannot delete file " followed by the quoted path when it is
    // still there.
    bool DeleteFile(const std::wstring& path);
    // Removes whatever is there (a folder with everything below it; a link, not its target). False when
    // nothing is there or the removal fails. Checks "fullpath".
    bool RemovePath(const std::wstring& path);
    // Removes a directory with everything below it; false when the path is not a directory. Throws
    // "Cannot delete directory " followed by the quoted path when it is still there. Checks "fullpath".
    bool RemoveDirectory(const std::wstring& path);
    // The same, returning whether the removal succeeded instead of throwing.
    bool TryRemoveDirectory(const std::wstring& path);
    // Renames a file or folder. An existing file at the target is replaced atomically (across file
    // systems: copied next to the target, renamed over it, then the source removed); it is never deleted
    // before the source has taken its place. A folder at the target makes the move fail.
    // Checks "sourcePath" and "targetPath".
    bool MoveFile(const std::wstring& sourcePath, const std::wstring& targetPath);
    // Copies a regular file with its permissions and last-write time; false when anything exists at the
    // target or the copy fails (nothing is left behind). Throws "Source file does not exist".
    bool CopyFile(const std::wstring& sourcePath, const std::wstring& targetPath);
    // Sets the last-write time only. Checks "fullpath".
    bool SetLastWriteTime(const std::wstring& path, std::int64_t secondsSinceEpoch);
    bool SetLastWriteTime(const std::wstring& path, const UtcDateTime& time);
    // Applies the permission bits masked with 0777 (never set-uid, set-gid or sticky). Checks "fullpath".
    bool SetPermissions(const std::wstring& path, std::int32_t permissions);
    // The hook that would give a path its owner; ownership is never changed here. Checks "fullpath".
    void ApplyFileOwnership(const std::wstring& path);
    // Sets the file's length. Checks "pathname"; throws "Invalid length value, cannot be negative.".
    bool ResizeFile(const std::wstring& path, std::int64_t length);
    // False when the path is not a directory. Affects every thread of the process. Checks "fullpath".
    bool SetCurrentDirectory(const std::wstring& path);
    // Writes the cached data of the file system holding the path to its device; the outcome is not
    // reported. Checks "fullpath".
    void FlushVolume(const std::wstring& path);
}
