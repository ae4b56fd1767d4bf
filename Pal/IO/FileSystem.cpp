/*
 * Implements path-level file system queries and operations with POSIX calls, converting each wide
 * path with ToSystemPath first. Queries go through StatusOf, which follows symbolic links, or
 * LinkStatusOf, which does not. Most of them report a missing or unreadable path as false, 0 or a
 * default value rather than throwing. Folder creation walks up to the first existing ancestor and
 * creates downward. Copies, and moves between file systems, copy contents with copy_file_range,
 * falling back to read and write, and carry over the permission bits and the modification time.
 * Hidden-name checks treat "/", "\" and ":" as separators and hide a leading dot, a trailing
 * carriage return and the recycle-bin name.
 */
#include "Pal/IO/Detail/PosixHandles.h"
#include "Pal/IO/FileSystem.h"

#include "Pal/ArgumentChecks.h"
#include "Pal/IO/FileHandle.h"
#include "Pal/IO/Path.h"
#include "Pal/IO/PathFailure.h"
#include "Pal/Logging/Logging.h"
#include "Pal/RuntimeException.h"
#include "Pal/SystemUtilities.h"
#include "Pal/Text/PathText.h"
#include "Pal/Text/Text.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <limits>
#include <system_error>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <unistd.h>

namespace Pal::IO
{
    namespace
    {
        using Detail::Descriptor;

        // Mode requested for new folders; the umask can still remove bits, so CreateDirectories
        // sets it again with chmod.
        constexpr mode_t NewFolderMode = 0755;

        // The status of the path, following symbolic links.
        std::optional<struct stat> StatusOf(const std::wstring& path)
        {
            // An empty path counts as missing without any system call.
            if (path.empty())
                return std::nullopt;
            struct stat status{};
            if (::stat(ToSystemPath(path).c_str(), &status) != 0)
                return std::nullopt;
            return status;
        }

        // The status of the entry itself (a link, not its target).
        std::optional<struct stat> LinkStatusOf(const std::wstring& path)
        {
            if (path.empty())
                return std::nullopt;
            struct stat status{};
            if (::lstat(ToSystemPath(path).c_str(), &status) != 0)
                return std::nullopt;
            return status;
        }

        // Example: "/a/b" gives "/a", "/a" gives "/", and "name" without a slash gives ".".
        std::string ParentOf(const std::string& systemPath)
        {
            const auto slash = systemPath.rfind('/');
            if (slash == std::string::npos)
                return ".";
            return slash == 0 ? "/" : systemPath.substr(0, slash);
        }

        // Example: "/a/b" gives "b"; a path ending in a slash gives an empty name.
        std::string NameOf(const std::string& systemPath)
        {
            const auto slash = systemPath.rfind('/');
            return slash == std::string::npos ? systemPath : systemPath.substr(slash + 1);
        }

        // Creates the folder after its missing parents. created tells whether the last one was new.
        bool MakeDirectoryChain(const std::string& systemPath, bool& created)
        {
            created = false;
            struct stat status{};
            // An existing entry ends the recursion and succeeds only when it is a folder, so a
            // file in the way fails the whole chain. Example: for "/a/b/c" with only "/a" present,
            // the recursion stops at "/a", then "/a/b" and "/a/b/c" are made, and created reports
            // the last one.
            if (::stat(systemPath.c_str(), &status) == 0)
                return S_ISDIR(status.st_mode);

            const auto slash = systemPath.rfind('/');
            // A slash at index 0 means the parent is "/", where the recursion stops.
            if (slash != std::string::npos && slash > 0)
            {
                bool parentCreated = false;
                if (!MakeDirectoryChain(systemPath.substr(0, slash), parentCreated))
                    return false;
            }
            if (::mkdir(systemPath.c_str(), NewFolderMode) == 0)
            {
                created = true;
                return true;
            }
            // Someone else may have made it meanwhile.
            return errno == EEXIST && ::stat(systemPath.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
        }

        bool CopyContents(int source, int target)
        {
            // The kernel copies without a round trip through user memory where it can.
            for (;;)
            {
                // Null offsets make copy_file_range use and advance both descriptors' positions,
                // so the read/write fallback below continues where the kernel copy stopped; 1 <<
                // 30 is the most asked for per call, and 0 marks the end of the source.
                const ssize_t n = ::copy_file_range(source, nullptr, target, nullptr, 1 << 30, 0);
                if (n == 0)
                    return true;
                if (n > 0)
                    continue;
                if (errno == EINTR)
                    continue;
                // These errors mean the kernel cannot copy between these descriptors rather than
                // that the data failed, so the buffered loop takes over.
                if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EPERM)
                    break;
                return false;
            }
            char buffer[1 << 16];
            for (;;)
            {
                const ssize_t n = ::read(source, buffer, sizeof buffer);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0)
                    return false;
                if (n == 0)
                    return true;
                const char* data = buffer;
                std::size_t left = static_cast<std::size_t>(n);
                // A partial write resumes where it stopped; a write of 0 counts as failure so that
                // the loop cannot spin.
                while (left > 0)
                {
                    const ssize_t written = ::write(target, data, left);
                    if (written < 0 && errno == EINTR)
                        continue;
                    if (written <= 0)
                        return false;
                    data += written;
                    left -= static_cast<std::size_t>(written);
                }
            }
        }

        // The copy keeps the source's permission bits and last-write time.
        bool CopyMetadata(const struct stat& source, int target)
        {
            timespec times[2];
            times[0].tv_sec = 0;
            times[0].tv_nsec = UTIME_OMIT;
            times[1] = source.st_mtim;
            // Only the permission bits are copied, not set-id bits or ownership; UTIME_OMIT keeps
            // the target's access time, and the modification time is copied with its nanoseconds.
            return ::fchmod(target, source.st_mode & 0777) == 0 && ::futimens(target, times) == 0;
        }

        // Copies a regular file to a new file; false (and no target left) when anything exists there.
        bool CopyToNewFile(const std::string& source, const std::string& target)
        {
            // The source is opened before it is checked, so its type and mode are read from the
            // very file that is copied.
            Descriptor input(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
            struct stat status{};
            if (!input.IsOpen() || ::fstat(input.Get(), &status) != 0 || !S_ISREG(status.st_mode))
                return false;
            // O_EXCL makes the copy fail when anything, even a dangling link, exists at the
            // target, so nothing is overwritten.
            Descriptor output(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, status.st_mode & 0777));
            if (!output.IsOpen())
                return false;
            const bool copied = CopyContents(input.Get(), output.Get()) && CopyMetadata(status, output.Get());
            // The result of close is checked too, since a write error may surface only there; on
            // any failure the partial target is unlinked.
            if (!output.Close() || !copied)
            {
                ::unlink(target.c_str());
                return false;
            }
            return true;
        }

        // A move between file systems: the copy is made next to the target and renamed over it, so the
        // target is whole at every moment; the source goes last.
        bool MoveFileAcrossFileSystems(const std::string& source, const std::string& target)
        {
            Descriptor input(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
            struct stat status{};
            if (!input.IsOpen() || ::fstat(input.Get(), &status) != 0 || !S_ISREG(status.st_mode))
                return false;

            // Example: target "/d/f" gives "/d/.f.XXXXXX"; mkostemp replaces the X's and creates
            // the file exclusively, and because it is in the target's folder the rename stays on
            // one file system.
            std::string temporary = ParentOf(target) + "/." + NameOf(target) + ".XXXXXX";
            Descriptor output(::mkostemp(temporary.data(), O_CLOEXEC));
            if (!output.IsOpen())
                return false;
            // fsync runs before the rename, so the data is on disk before the copy replaces the
            // target.
            const bool copied = CopyContents(input.Get(), output.Get()) && CopyMetadata(status, output.Get()) &&
                                ::fsync(output.Get()) == 0;
            if (!output.Close() || !copied || ::rename(temporary.c_str(), target.c_str()) != 0)
            {
                ::unlink(temporary.c_str());
                return false;
            }
            // The source goes only after the target is complete; if it cannot be removed, the move
            // still succeeds and the file exists in both places.
            if (::unlink(source.c_str()) != 0)
                PAL_LOG(Logging::Warning, "Moved file " << QuotePath(source) << " but cannot remove the source: "
                                                        << GetLastErrorMessage());
            return true;
        }

        bool LastComponentIs(const std::wstring& path, const std::wstring& name)
        {
            const auto last = path.find_last_of(PathSeparatorsWide);
            const std::wstring component = last == std::wstring::npos ? path : path.substr(last + 1);
            return component == name;
        }
    }

    bool Exists(const std::wstring& path)
    {
        return StatusOf(path).has_value();
    }

    bool IsFile(const std::wstring& path)
    {
        const auto status = StatusOf(path);
        return status && S_ISREG(status->st_mode);
    }

    bool FileExists(const std::wstring& path)
    {
        return IsFile(path);
    }

    bool IsDirectory(const std::wstring& path)
    {
        const auto status = StatusOf(path);
        return status && S_ISDIR(status->st_mode);
    }

    bool IsDirectoryEntry(const std::wstring& path)
    {
        return IsDirectory(path);
    }

    bool IsOtherFile(const std::wstring& path)
    {
        const auto status = StatusOf(path);
        // Anything that exists but is neither a regular file nor a folder, such as a device, a
        // FIFO or a socket.
        return status && !S_ISREG(status->st_mode) && !S_ISDIR(status->st_mode) && !S_ISLNK(status->st_mode);
    }

    namespace
    {
        const wchar_t* const RecycleBinName = L"$RECYCLE.BIN";

        // Where the last component begins: after the last "/", "\" or ":".
        // Looked for a character at a time: find_last_of searches its set anew for each character, and
        // every name of a walk passes here.
        std::size_t LastComponentStart(const std::wstring& name)
        {
            // Example: "a/b:c" gives 4, the index after ":"; a name without separators gives 0.
            for (std::size_t start = name.size(); start > 0; --start)
            {
                const wchar_t character = name[start - 1];
                if (character == L'/' || character == L'\\' || character == L':')
                    return start;
            }
            return 0;
        }
    }

    bool IsHiddenName(const std::wstring& name)
    {
        // A name ending in a carriage return is hidden whatever its other characters.
        if (!name.empty() && name.back() == L'\r')
            return true;
        const std::size_t start = LastComponentStart(name);
        // Only the first character of the last component counts: "dir/.cache" is hidden by its dot
        // and "x/$RECYCLE.BIN" by its name, while "./a" is not hidden.
        return (start < name.size() && name[start] == L'.') || IsRecycleBinName(name);
    }

    bool IsRecycleBinName(const std::wstring& name)
    {
        // Compares from the last component's start to the end, so the whole component must match
        // exactly, case included.
        return name.compare(LastComponentStart(name), std::wstring::npos, RecycleBinName) == 0;
    }

    bool LiesInRecycleBin(const std::wstring& path)
    {
        std::size_t start = 0;
        // Checks each component between "/" and "\" (not ":"); start <= size also checks the empty
        // component after a trailing separator. Example: "a\$RECYCLE.BIN\x" matches at its second
        // component.
        while (start <= path.size())
        {
            const std::size_t end = std::min(path.find_first_of(L"/\\", start), path.size());
            if (path.compare(start, end - start, RecycleBinName) == 0)
                return true;
            start = end + 1;
        }
        return false;
    }

    bool IsHiddenEntry(const std::wstring& path)
    {
        // An entry lstat cannot see counts as hidden; a dangling link is still seen and judged by
        // its name.
        if (!LinkStatusOf(path))
            return true;
        // A trailing carriage return hides the entry before the characters are checked.
        if (!IsHiddenName(path))
        {
            // Refuses a path with invalid characters.
            GetLeafName(path);
            return false;
        }
        return true;
    }

    bool IsExistingHiddenEntry(const std::wstring& path)
    {
        // Exists follows links, so a dangling link gives false here, although IsHiddenEntry alone
        // would judge it by name.
        return Exists(path) && IsHiddenEntry(path);
    }

    bool IsDotDirectory(const std::wstring& path)
    {
        return IsDotDotDirectory(path) || IsSingleDotDirectory(path);
    }

    bool IsDotDotDirectory(const std::wstring& path)
    {
        return LastComponentIs(path, L"..") && IsDirectory(path);
    }

    bool IsSingleDotDirectory(const std::wstring& path)
    {
        return LastComponentIs(path, L".") && IsDirectory(path);
    }

    bool IsDirectoryEmpty(const std::wstring& path)
    {
        if (!IsDirectory(path))
            Throw("Not a directory.");
        DIR* stream = ::opendir(ToSystemPath(path).c_str());
        // A folder that cannot be opened, for example one without read permission, is reported as
        // empty.
        if (stream == nullptr)
            return true;
        bool empty = true;
        while (const dirent* entry = ::readdir(stream))
        {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
            {
                empty = false;
                break;
            }
        }
        ::closedir(stream);
        return empty;
    }

    std::uint64_t GetFileSize(const std::wstring& path)
    {
        const auto status = StatusOf(path);
        // Folders and other non-regular entries report 0, as missing ones do.
        if (!status || !S_ISREG(status->st_mode))
            return 0;
        return static_cast<std::uint64_t>(status->st_size);
    }

    namespace
    {
        UtcDateTime LastWriteTimeOf(const struct stat& status)
        {
            std::int64_t seconds = static_cast<std::int64_t>(status.st_mtim.tv_sec);
            // The seconds are clamped to 0..MaximumSecondsSinceEpoch before conversion;
            // nanoseconds are dropped.
            if (seconds < 0)
                seconds = 0;
            if (seconds > Pal::Detail::MaximumSecondsSinceEpoch)
                seconds = Pal::Detail::MaximumSecondsSinceEpoch;
            return UtcDateTime::FromSecondsSinceEpoch(seconds);
        }
    }

    UtcDateTime GetLastWriteTime(const std::wstring& path)
    {
        const auto status = StatusOf(path);
        // A missing path gives a default-constructed UtcDateTime.
        if (!status)
            return UtcDateTime();
        return LastWriteTimeOf(*status);
    }

    std::int32_t GetPermissions(const std::wstring& path)
    {
        const auto status = StatusOf(path);
        return status ? static_cast<std::int32_t>(status->st_mode & 0777) : 0;
    }

    FileStatus GetFileStatus(const std::wstring& path)
    {
        FileStatus result;
        const auto status = StatusOf(path);
        // A missing path leaves the result default-constructed; size is set only for regular
        // files.
        if (!status)
            return result;
        if (S_ISREG(status->st_mode))
            result.size = static_cast<std::uint64_t>(status->st_size);
        result.lastWriteTime = LastWriteTimeOf(*status);
        result.permissions = static_cast<std::int32_t>(status->st_mode & 0777);
        result.isDirectory = S_ISDIR(status->st_mode);
        return result;
    }

    std::optional<BytesTotalAndFree> GetDiskSpace(const std::wstring& path)
    {
        CheckNotEmpty(path, "fullpath");
        struct statvfs volume{};
        if (::statvfs(ToSystemPath(path).c_str(), &volume) != 0)
            return std::nullopt;
        // Example: with f_frsize 4096, f_blocks above INT64_MAX / 4096 would overflow the byte
        // count, so no answer is given; free blocks above total blocks are refused likewise. A
        // unit of 0 skips the checks and gives 0 bytes.
        constexpr auto limit = static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max());
        const unsigned long long unit = volume.f_frsize;
        if (unit != 0 && (volume.f_blocks > limit / unit || volume.f_bfree > volume.f_blocks))
            return std::nullopt;
        return BytesTotalAndFree(static_cast<std::int64_t>(volume.f_blocks * unit),
                                 static_cast<std::int64_t>(volume.f_bfree * unit));
    }

    bool CanOpenExclusively(const std::wstring& path)
    {
        if (!IsFile(path))
            return false;
        FileHandle handle;
        // Exclusive alone opens read-only without creating or truncating and succeeds only while
        // no other descriptor holds the file; the handle closes when it goes out of scope.
        return handle.TryOpen(path, OpenFlag::Exclusive);
    }

    std::wstring GetCurrentDirectory()
    {
        std::error_code error;
        const std::filesystem::path current = std::filesystem::current_path(error);
        // Any failure gives an empty path instead of throwing.
        return error ? std::wstring() : FromUtf8(current.string());
    }

    bool CreateDirectories(const std::wstring& path, const std::optional<FileOwner>& owner)
    {
        CheckNotEmpty(path, "fullpath");
        bool created = false;
        // Trailing slashes are removed so that rfind('/') in the chain finds the folder's own
        // name.
        if (!MakeDirectoryChain(WithoutTrailingSlashes(ToSystemPath(path)), created))
            Throw(MakeDirectoryFailedText(path));
        // Permissions and ownership are applied only to a folder this call created, and only to
        // the last one; new parents keep their umask-reduced mode. chmod ignores the umask, so
        // this folder ends at exactly 0755.
        if (created)
        {
            SetPermissions(path, NewFolderMode);
            if (owner)
                ApplyFileOwnership(path);
        }
        return true;
    }

    bool DeleteFile(const std::wstring& path)
    {
        if (!IsFile(path))
            return false;
        if (::unlink(ToSystemPath(path).c_str()) != 0)
            Throw("Error occurred deleting file ", GetLastErrorMessage());
        // Checks again after the unlink and throws if a regular file is still at the path.
        if (IsFile(path))
            Throw("Cannot delete file ", QuotePath(path));
        return true;
    }

    bool RemovePath(const std::wstring& path)
    {
        CheckNotEmpty(path, "fullpath");
        // lstat lets a dangling link be removed too; remove_all deletes a link itself, not its
        // target.
        if (!LinkStatusOf(path))
            return false;
        std::error_code error;
        std::filesystem::remove_all(ToSystemPath(path), error);
        return !error;
    }

    bool RemoveDirectory(const std::wstring& path)
    {
        CheckNotEmpty(path, "fullpath");
        if (!IsDirectory(path))
            return false;
        std::error_code ignored;
        // Errors from remove_all are ignored; the outcome is judged by whether a folder is still
        // there, which throws.
        std::filesystem::remove_all(ToSystemPath(path), ignored);
        if (IsDirectory(path))
            Throw("Cannot delete directory ", QuotePath(path));
        return true;
    }

    bool TryRemoveDirectory(const std::wstring& path)
    {
        CheckNotEmpty(path, "fullpath");
        if (!IsDirectory(path))
            return false;
        std::error_code error;
        std::filesystem::remove_all(ToSystemPath(path), error);
        return !error;
    }

    bool MoveFile(const std::wstring& sourcePath, const std::wstring& targetPath)
    {
        CheckNotEmpty(sourcePath, "sourcePath");
        CheckNotEmpty(targetPath, "targetPath");
        // A folder at the target ends the move at once, without trying.
        if (IsDirectory(targetPath))
            return false;
        const std::string source = ToSystemPath(sourcePath);
        const std::string target = ToSystemPath(targetPath);
        if (::rename(source.c_str(), target.c_str()) == 0)
            return true;
        // Only EXDEV, a move between file systems, gets the copy fallback; any other rename
        // failure is final.
        if (errno != EXDEV)
            return false;
        const auto status = LinkStatusOf(sourcePath);
        // lstat keeps a link from being copied through; only regular files are moved across file
        // systems.
        return status && S_ISREG(status->st_mode) && MoveFileAcrossFileSystems(source, target);
    }

    bool CopyFile(const std::wstring& sourcePath, const std::wstring& targetPath)
    {
        if (!IsFile(sourcePath))
            Throw("Source file does not exist");
        if (targetPath.empty())
            return false;
        return CopyToNewFile(ToSystemPath(sourcePath), ToSystemPath(targetPath));
    }

    bool SetLastWriteTime(const std::wstring& path, std::int64_t secondsSinceEpoch)
    {
        CheckNotEmpty(path, "fullpath");
        timespec times[2];
        times[0].tv_sec = 0;
        times[0].tv_nsec = UTIME_OMIT;
        times[1].tv_sec = static_cast<time_t>(secondsSinceEpoch);
        times[1].tv_nsec = 0;
        // Flags 0 follow a symbolic link, so the target's time changes; the access time is left as
        // it is.
        return ::utimensat(AT_FDCWD, ToSystemPath(path).c_str(), times, 0) == 0;
    }

    bool SetLastWriteTime(const std::wstring& path, const UtcDateTime& time)
    {
        return SetLastWriteTime(path, time.SecondsSinceEpoch());
    }

    bool SetPermissions(const std::wstring& path, std::int32_t permissions)
    {
        CheckNotEmpty(path, "fullpath");
        return ::chmod(ToSystemPath(path).c_str(), static_cast<mode_t>(permissions) & 0777) == 0;
    }

    void ApplyFileOwnership(const std::wstring& path)
    {
        CheckNotEmpty(path, "fullpath");
    }

    bool ResizeFile(const std::wstring& path, std::int64_t length)
    {
        CheckNotEmpty(path, "pathname");
        if (length < 0)
            Throw("Invalid length value, cannot be negative.");
        // truncate by path both shrinks and extends, follows links and needs write permission on
        // the file.
        return ::truncate(ToSystemPath(path).c_str(), static_cast<off_t>(length)) == 0;
    }

    bool SetCurrentDirectory(const std::wstring& path)
    {
        CheckNotEmpty(path, "fullpath");
        if (!IsDirectory(path))
            return false;
        return ::chdir(ToSystemPath(path).c_str()) == 0;
    }

    void FlushVolume(const std::wstring& path)
    {
        CheckNotEmpty(path, "fullpath");
        // The nearest existing folder or file on the way up stands for the volume.
        std::string systemPath = WithoutTrailingSlashes(ToSystemPath(path));
        for (;;)
        {
            // O_NONBLOCK keeps a FIFO from blocking the open; a read-only open works for folders
            // too.
            Descriptor entry(::open(systemPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
            if (entry.IsOpen())
            {
                ::syncfs(entry.Get());
                return;
            }
            const std::string parent = ParentOf(systemPath);
            // The walk ends when ParentOf no longer changes the path, at "/" or ".", without
            // flushing anything.
            if (parent == systemPath)
                return;
            systemPath = parent;
        }
    }
}
