/*
 * Wraps the descriptor-level system calls used to claim an open file. fstat copies the file's
 * identity into a FileIdentity, a non-blocking exclusive flock claims the file, and fgetxattr and
 * fsetxattr read and write one named extended attribute. Every function works on the descriptor a
 * FileHandle already holds. Failures come back as a std::error_code built from errno instead of an
 * exception, and success is an empty code. ReadFileIdentity fills the identity only on success, so
 * after a failure the caller's struct keeps its earlier values.
 */
#include "Pal/IO/FileClaim.h"

#include <cerrno>
#include <vector>

#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace Pal::IO
{
    namespace
    {
        std::error_code ClaimError()
        {
            // Must be called right after the failing call, before anything else can overwrite
            // errno.
            return std::error_code(errno, std::generic_category());
        }
    }

    std::error_code ReadFileIdentity(const FileHandle& file, FileIdentity& identity)
    {
        struct stat status{};
        if (::fstat(file.GetNativeHandle(), &status) != 0)
            return ClaimError();
        identity.device = static_cast<std::uint64_t>(status.st_dev);
        identity.inode = static_cast<std::uint64_t>(status.st_ino);
        identity.size = static_cast<std::int64_t>(status.st_size);
        identity.modifiedSeconds = static_cast<std::int64_t>(status.st_mtim.tv_sec);
        identity.modifiedNanoseconds = static_cast<std::int64_t>(status.st_mtim.tv_nsec);
        identity.links = static_cast<std::uint64_t>(status.st_nlink);
        identity.regular = S_ISREG(status.st_mode);
        // Compares with the effective user id, the one the system checks permissions against, not
        // the real one.
        identity.ownedByProcess = status.st_uid == ::geteuid();
        return {};
    }

    std::error_code ClaimFile(const FileHandle& file)
    {
        for (;;)
        {
            // LOCK_NB makes a lock held by another open file description fail at once with
            // EWOULDBLOCK instead of waiting; only an interrupting signal (EINTR) retries.
            if (::flock(file.GetNativeHandle(), LOCK_EX | LOCK_NB) == 0)
                return {};
            if (errno != EINTR)
                break;
        }
        // errno is still that of the last flock call here, because the break leaves the loop right
        // after it.
        if (errno == EWOULDBLOCK)
            return std::make_error_code(std::errc::resource_unavailable_try_again);
        return ClaimError();
    }

    std::error_code ReadExtendedAttribute(const FileHandle& file, const std::string& name, std::string& value,
                                          std::size_t maximum)
    {
        // value stays empty on every failure, since it is cleared first and assigned only after a
        // successful read.
        value.clear();
        std::vector<char> buffer(maximum);
        const ssize_t length = ::fgetxattr(file.GetNativeHandle(), name.c_str(), buffer.data(), buffer.size());
        if (length < 0)
        {
            // Longer than any value this system writes: not one of its own.
            if (errno == ERANGE)
                return std::make_error_code(std::errc::no_message_available);
            return ClaimError();
        }
        value.assign(buffer.data(), static_cast<std::size_t>(length));
        return {};
    }

    std::error_code WriteExtendedAttribute(const FileHandle& file, const std::string& name, const std::string& value)
    {
        // Flags 0 create the attribute or replace an existing value.
        if (::fsetxattr(file.GetNativeHandle(), name.c_str(), value.data(), value.size(), 0) != 0)
            return ClaimError();
        return {};
    }
}
