/*
 * Chooses a share's root folder by walking its absolute path from "/" one component at a time,
 * each opened with O_PATH and O_NOFOLLOW, and later checks that the same path still reaches the
 * same folder. JudgeRootFolder keeps a stack of Level records, one per folder on the resolved
 * path, each carrying its descriptor, its stat and whether only root and the trusted account can
 * change it or anything above it. Links are followed by hand, and only where they are fixed that
 * way. CheckRootInPlace then compares device and inode, looking the canonical path up through
 * openat2 or through a walk; kernelLacksOpenat2 is shared by every call and, once set, keeps every
 * later call on the walk.
 */
#include "Pal/IO/RootFolderJudgement.h"
#include "Pal/IO/Detail/Openat2.h"
#include "Pal/Text/PathText.h"

#include "Pal/Logging/Logging.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
#include <utility>

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Pal::IO
{
    namespace
    {
        // Set once the kernel has answered that it has no openat2 (or may not use it).
        std::atomic<bool> kernelLacksOpenat2{false};

        // Wraps an errno value in the system category, so message() gives the system's text for
        // it.
        std::error_code ErrorOf(int error)
        {
            return std::error_code(error, std::system_category());
        }

        // Retries as long as a signal interrupts the call; O_CLOEXEC keeps the descriptor out of
        // programs started by exec.
        int OpenRetrying(int folder, const char* name, int flags)
        {
            int descriptor;
            do
                descriptor = ::openat(folder, name, flags | O_CLOEXEC);
            while (descriptor < 0 && errno == EINTR);
            return descriptor;
        }

        // Uid 0 is root.
        bool IsTrustedOwner(uid_t owner, uid_t trustedUser)
        {
            return owner == 0 || owner == trustedUser;
        }

        // Whether an account other than root and the trusted one can change the folder's entries: its
        // owner can (giving itself the right if need be), and so can its group and everyone else when
        // the bits say so.
        bool WritableByOthers(const struct stat& folder, uid_t trustedUser)
        {
            // Example with trusted user 1000: a folder owned by 1000 with mode 0755 gives false;
            // with mode 0775 the group may write, so true; any folder owned by 1001 gives true
            // whatever its bits.
            return !IsTrustedOwner(folder.st_uid, trustedUser) || (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0;
        }

        // Whether the entry can be renamed, removed or replaced in its folder only by root and the
        // trusted account. In a folder with the sticky bit (/tmp) others may write, but they cannot
        // take away an entry they do not own.
        bool EntryFixed(const struct stat& folder, const struct stat& entry, uid_t trustedUser)
        {
            if (!WritableByOthers(folder, trustedUser))
                return true;
            // Example: /tmp owned by root with mode 1777 is writable by others, yet an entry in it
            // owned by root or the trusted account is fixed; an entry owned by any other account
            // is not.
            return IsTrustedOwner(folder.st_uid, trustedUser) && (folder.st_mode & S_ISVTX) != 0 &&
                   IsTrustedOwner(entry.st_uid, trustedUser);
        }

        // The empty name with a descriptor opened by O_PATH and O_NOFOLLOW reads the link itself.
        // readlinkat does not add a terminator, and a result that fills the buffer may be cut
        // short, so the buffer doubles from 256 and the read is repeated; once the buffer has
        // reached PATH_MAX and is still filled, ENAMETOOLONG is returned.
        std::error_code ReadLinkOf(int link, std::string& target)
        {
            std::vector<char> buffer(256);
            while (true)
            {
                const ssize_t length = ::readlinkat(link, "", buffer.data(), buffer.size());
                if (length < 0)
                    return ErrorOf(errno);
                if (static_cast<std::size_t>(length) < buffer.size())
                {
                    target.assign(buffer.data(), static_cast<std::size_t>(length));
                    return {};
                }
                if (buffer.size() >= PATH_MAX)
                    return ErrorOf(ENAMETOOLONG);
                buffer.resize(buffer.size() * 2);
            }
        }

        // One folder reached on the way down.
        struct Level
        {
            UniqueDescriptor folder;
            std::string name;
            struct stat status{};
            // No account but root and the trusted one can change this folder or any above it.
            bool fixed = true;
        };

        // Level 0 is "/" and has no name, so names are taken from index 1. Example: levels "/",
        // "srv", "share" with count 3 give "/srv/share"; count 1 gives "/".
        std::string PathOf(const std::vector<Level>& levels, std::size_t count)
        {
            std::string path;
            for (std::size_t index = 1; index < count; ++index)
                path += "/" + levels[index].name;
            return path.empty() ? std::string("/") : path;
        }

        // Refuses anything that is not a folder with ENOTDIR, and a folder that is not the one
        // recorded with ESTALE.
        std::error_code Compare(int descriptor, std::uint64_t device, std::uint64_t inode)
        {
            struct stat status{};
            if (::fstat(descriptor, &status) != 0)
                return ErrorOf(errno);
            if (!S_ISDIR(status.st_mode))
                return ErrorOf(ENOTDIR);
            if (static_cast<std::uint64_t>(status.st_dev) != device || static_cast<std::uint64_t>(status.st_ino) != inode)
                return ErrorOf(ESTALE);
            return {};
        }

        // RESOLVE_NO_SYMLINKS makes the kernel fail with ELOOP when any component of the path is a
        // link, instead of following it.
        std::error_code OpenWithoutLinksByKernel(const std::string& path, UniqueDescriptor& folder)
        {
            const int descriptor = Detail::OpenAt2(AT_FDCWD, path.c_str(), O_PATH | O_DIRECTORY, 0,
                                                   RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS);
            if (descriptor < 0)
                return ErrorOf(errno);
            folder.Reset(descriptor);
            return {};
        }

        std::error_code OpenWithoutLinksByWalk(const std::string& path, UniqueDescriptor& folder)
        {
            UniqueDescriptor current(OpenRetrying(AT_FDCWD, "/", O_PATH | O_DIRECTORY));
            if (!current.IsOpen())
                return ErrorOf(errno);
            for (const std::string& name : SplitSlashComponents(path))
            {
                // A canonical path holds no "." or "..", so either one is refused with EINVAL
                // rather than being resolved.
                if (name == "." || name == "..")
                    return ErrorOf(EINVAL);
                // With O_PATH and O_NOFOLLOW a link is opened as itself, so fstat reports it as a
                // link and the walk answers ELOOP, just as openat2 does.
                UniqueDescriptor next(OpenRetrying(current.Get(), name.c_str(), O_PATH | O_NOFOLLOW));
                if (!next.IsOpen())
                    return ErrorOf(errno);
                struct stat status{};
                if (::fstat(next.Get(), &status) != 0)
                    return ErrorOf(errno);
                if (S_ISLNK(status.st_mode))
                    return ErrorOf(ELOOP);
                if (!S_ISDIR(status.st_mode))
                    return ErrorOf(ENOTDIR);
                current = std::move(next);
            }
            folder = std::move(current);
            return {};
        }
    }

    // Returns at the first refusal with the fields gathered so far; only a judgement whose refusal
    // is empty has its path, identity and descriptor filled in.
    RootFolderJudgement JudgeRootFolder(const std::string& path, uid_t trustedUser)
    {
        RootFolderJudgement judgement;
        if (path.empty() || path.front() != '/')
        {
            judgement.refusal = "its path is not absolute";
            return judgement;
        }
        // levels[0] stands for "/"; its name stays empty and its fixed flag keeps its default of
        // true.
        std::vector<Level> levels(1);
        levels[0].folder.Reset(OpenRetrying(AT_FDCWD, "/", O_PATH | O_DIRECTORY));
        if (!levels[0].folder.IsOpen() || ::fstat(levels[0].folder.Get(), &levels[0].status) != 0)
        {
            judgement.refusal = std::string("cannot open \"/\": ") + std::strerror(errno);
            return judgement;
        }

        std::deque<std::string> pending = SplitSlashComponents(path);
        int links = 0;
        // pending grows when a link's target is put in front of it, so the loop runs until every
        // component, including the target's, has been used.
        while (!pending.empty())
        {
            const std::string name = std::move(pending.front());
            pending.pop_front();
            if (name == ".")
                continue;
            if (name == "..")
            {
                // ".." drops back to the folder already opened below it, not to whatever ".."
                // names on disk; at "/" it stays at "/".
                if (levels.size() > 1)
                    levels.pop_back();
                continue;
            }
            const Level& parent = levels.back();
            // The path shown in messages. Example: with levels "/" and "srv" and the name "share"
            // it is "/srv/share"; at "/" itself it is "/share".
            const std::string shown = PathOf(levels, levels.size()) + (levels.size() > 1 ? "/" : "") + name;
            UniqueDescriptor entry(OpenRetrying(parent.folder.Get(), name.c_str(), O_PATH | O_NOFOLLOW));
            struct stat status{};
            if (!entry.IsOpen() || ::fstat(entry.Get(), &status) != 0)
            {
                const int error = errno;
                // missing is set only when the entry does not exist, so a root that is merely
                // absent can be told apart from one that is refused.
                judgement.missing = error == ENOENT;
                judgement.refusal = "cannot open \"" + shown + "\": " + std::strerror(error);
                return judgement;
            }
            // Being fixed is inherited: an entry is fixed only when its folder and every folder
            // above it are, and the entry cannot be swapped within its folder.
            const bool fixed = parent.fixed && EntryFixed(parent.status, status, trustedUser);
            if (S_ISLNK(status.st_mode))
            {
                if (!fixed)
                {
                    judgement.refusal = "its path passes through the link \"" + shown +
                                        "\", which an account other than root and the server's own can change";
                    return judgement;
                }
                std::string target;
                // Links are counted over the whole lookup, those reached through other links'
                // targets included, so a cycle of links ends here.
                if (++links > Detail::MaxLinksInOneLookup)
                {
                    judgement.refusal = "too many links on its path";
                    return judgement;
                }
                if (const std::error_code error = ReadLinkOf(entry.Get(), target))
                {
                    judgement.refusal = "cannot read the link \"" + shown + "\": " + error.message();
                    return judgement;
                }
                if (target.empty())
                {
                    judgement.refusal = "the link \"" + shown + "\" is empty";
                    return judgement;
                }
                // An absolute target starts again at "/". A relative one resolves from the link's
                // own folder, which is still levels.back() because no level is pushed for a link.
                if (target.front() == '/')
                    levels.resize(1);
                std::deque<std::string> parts = SplitSlashComponents(target);
                // The target's components come before those still left. Example: at "/srv" the
                // entry "share" is a link to "data/s" and "docs" is left, so "data", "s" and
                // "docs" follow, giving "/srv/data/s/docs".
                pending.insert(pending.begin(), parts.begin(), parts.end());
                continue;
            }
            // A file or a device can be neither a folder on the way nor the root itself.
            if (!S_ISDIR(status.st_mode))
            {
                judgement.refusal = "\"" + shown + "\" is not a folder";
                return judgement;
            }
            Level level;
            level.folder = std::move(entry);
            level.name = name;
            level.status = status;
            level.fixed = fixed;
            levels.push_back(std::move(level));
        }

        // Whoever can change an entry on the way can move the root; whoever can write the root can
        // change what is in it.
        for (std::size_t index = 0; index + 1 < levels.size(); ++index)
        {
            // PathOf(levels, index + 1) is the path of levels[index], the folder in which the next
            // level could be changed. Example: for levels "/", "home", "u" these are "/" when
            // "home" is not fixed in it and "/home" when "u" is not fixed in it.
            if (!EntryFixed(levels[index].status, levels[index + 1].status, trustedUser))
                judgement.writableByOthers.push_back(PathOf(levels, index + 1));
        }
        if (WritableByOthers(levels.back().status, trustedUser))
            judgement.writableByOthers.push_back(PathOf(levels, levels.size()));

        // Built from the names of the folders kept, so the canonical path has no links, "." or
        // "..".
        judgement.canonicalPath = PathOf(levels, levels.size());
        judgement.device = static_cast<std::uint64_t>(levels.back().status.st_dev);
        judgement.inode = static_cast<std::uint64_t>(levels.back().status.st_ino);
        // Only the root's descriptor is handed out; the other levels are closed with the vector on
        // return.
        judgement.folder = std::move(levels.back().folder);
        return judgement;
    }

    std::error_code CheckRootInPlace(const std::string& canonicalPath, std::uint64_t device, std::uint64_t inode)
    {
        // The flag only chooses the method of lookup, so relaxed ordering is enough.
        if (!kernelLacksOpenat2.load(std::memory_order_relaxed))
        {
            UniqueDescriptor folder;
            const std::error_code error = OpenWithoutLinksByKernel(canonicalPath, folder);
            if (!error)
                return Compare(folder.Get(), device, inode);
            // A seccomp profile that does not know openat2 answers ENOSYS or EPERM for every call.
            if (error.value() != ENOSYS && error.value() != EPERM)
                return error;
            UniqueDescriptor self;
            // The probe on "/" tells a kernel or profile that refuses openat2 itself from a real
            // ENOSYS or EPERM on the path: unless "/" fails the same way, the error from the path
            // is returned.
            const std::error_code rootError = OpenWithoutLinksByKernel("/", self);
            if (rootError.value() != ENOSYS && rootError.value() != EPERM)
                return error;
            // exchange lets only the first thread to set the flag write the log line.
            if (!kernelLacksOpenat2.exchange(true))
                PAL_LOG(Logging::Info, "The kernel has no openat2, or may not use it; share folders are checked by "
                                       "a walk from \"/\" that follows no link");
        }
        return CheckRootInPlaceByWalk(canonicalPath, device, inode);
    }

    // Opens the path from "/" one component at a time, refusing any link, then compares the folder
    // reached.
    std::error_code CheckRootInPlaceByWalk(const std::string& canonicalPath, std::uint64_t device,
                                           std::uint64_t inode)
    {
        UniqueDescriptor folder;
        if (const std::error_code error = OpenWithoutLinksByWalk(canonicalPath, folder))
            return error;
        return Compare(folder.Get(), device, inode);
    }
}
