/*
 * Resolves relative paths beneath one root folder descriptor so that every operation stays inside
 * it. Resolution goes either through openat2 with RESOLVE_BENEATH, or through a walk that opens
 * one component at a time with O_NOFOLLOW and reads links itself. A process-wide flag records that
 * openat2 is unusable, so later lookups go straight to the walk. The operations here (open or
 * create a file, list, stat, make folders, rename, remove, change mode or time) each resolve a
 * parent folder or the entry through OpenComponents and then act with *at calls on a bare name.
 * ConfinedFolderCache keeps one resolved parent between calls, keyed by root object and
 * components. Errors come back as std::error_code, and only the constructors throw.
 */
#include "Pal/IO/ConfinedRoot.h"

#include "Pal/IO/Detail/Openat2.h"
#include "Pal/IO/Path.h"
#include "Pal/Logging/Logging.h"
#include "Pal/RuntimeException.h"
#include "Pal/Text/PathText.h"
#include "Pal/Text/Utf8.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <unordered_set>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Pal::IO
{
    namespace
    {
        // Set once the kernel has answered that it has no openat2.
        std::atomic<bool> kernelLacksOpenat2{false};

        // Wraps an errno value as a system-category code; a value of 0 gives an empty code, which
        // tests false.
        std::error_code ErrorOf(int error)
        {
            return std::error_code(error, std::system_category());
        }

        // Must run straight after the failing call, before anything that may overwrite errno, such
        // as close.
        std::error_code LastError()
        {
            return ErrorOf(errno);
        }

        // Repeats the call while it fails with EINTR, so a signal during an open is not reported
        // as a failure. Any other result, success or error, is returned with errno as the call
        // left it.
        int Retrying(const std::function<int()>& call)
        {
            int result;
            do
                result = call();
            while (result < 0 && errno == EINTR);
            return result;
        }

        // The components of a relative path, each checked on its own.
        std::error_code SplitRelative(const std::wstring& relativePath, std::vector<std::string>& components)
        {
            components.clear();
            // An empty path yields no components and success: it names the root itself.
            if (relativePath.empty())
                return {};
            // An embedded NUL would cut the system string short at the C boundary, so it is
            // refused before conversion.
            if (relativePath.find(L'\0') != std::wstring::npos)
                return ErrorOf(EINVAL);
            std::string system;
            // A conversion failure becomes EINVAL instead of an exception, keeping the error-code
            // contract of every caller.
            try
            {
                system = ToSystemPath(relativePath);
            }
            catch (const std::exception&)
            {
                return ErrorOf(EINVAL);
            }
            // "a/b" yields "a" then "b". "/a", "a//b" and "a/" each produce an empty component,
            // and "a/./b" or "../x" produce a forbidden one. All of these give EINVAL, so no
            // accepted component can restart the path or climb out of it.
            std::size_t start = 0;
            while (true)
            {
                const std::size_t end = system.find('/', start);
                std::string component = system.substr(start, end == std::string::npos ? std::string::npos : end - start);
                if (component.empty() || component == "." || component == "..")
                    return ErrorOf(EINVAL);
                components.push_back(std::move(component));
                if (end == std::string::npos)
                    return {};
                start = end + 1;
            }
        }

        // Rebuilds a path from already checked components: ["a","b"] gives "a/b", and an empty
        // list gives an empty string.
        std::string JoinComponents(const std::vector<std::string>& components)
        {
            std::string joined;
            for (const std::string& component : components)
            {
                if (!joined.empty())
                    joined += '/';
                joined += component;
            }
            return joined;
        }

        // The target of the link at name in the folder (an empty name: the link the descriptor holds).
        std::error_code ReadLink(int folder, const std::string& name, std::string& target)
        {
            // Starts at 256 bytes and doubles. readlinkat truncates without telling and adds no
            // NUL, so a length equal to the buffer size means the target may be longer and the
            // read is repeated.
            std::vector<char> buffer(256);
            while (true)
            {
                const ssize_t length = ::readlinkat(folder, name.c_str(), buffer.data(), buffer.size());
                if (length < 0)
                    return LastError();
                if (static_cast<std::size_t>(length) < buffer.size())
                {
                    target.assign(buffer.data(), static_cast<std::size_t>(length));
                    return {};
                }
                // Growth stops once the buffer has reached PATH_MAX, so a target filling a buffer
                // of that size is reported as ENAMETOOLONG instead of growing without bound.
                if (buffer.size() >= PATH_MAX)
                    return ErrorOf(ENAMETOOLONG);
                buffer.resize(buffer.size() * 2);
            }
        }

        // Only regular files report a size. Permissions keep just the nine rwx bits, dropping
        // setuid, setgid and sticky, and a write time before 1970 is clamped to 0 seconds.
        ConfinedStatus ToStatus(const struct stat& system)
        {
            ConfinedStatus status;
            if (S_ISREG(system.st_mode))
                status.kind = ConfinedStatus::Kind::File;
            else if (S_ISDIR(system.st_mode))
                status.kind = ConfinedStatus::Kind::Directory;
            else if (S_ISLNK(system.st_mode))
                status.kind = ConfinedStatus::Kind::Link;
            else
                status.kind = ConfinedStatus::Kind::Other;
            status.size = S_ISREG(system.st_mode) ? static_cast<std::uint64_t>(system.st_size) : 0;
            status.permissions = static_cast<std::int32_t>(system.st_mode & 0777);
            status.lastWriteSeconds = std::max<std::int64_t>(0, system.st_mtim.tv_sec);
            status.device = static_cast<std::uint64_t>(system.st_dev);
            status.inode = static_cast<std::uint64_t>(system.st_ino);
            return status;
        }

        // Describes what the descriptor itself refers to; for an O_PATH descriptor opened on a
        // link with O_NOFOLLOW, that is the link.
        std::error_code StatusOf(int descriptor, ConfinedStatus& status)
        {
            struct stat system{};
            if (::fstat(descriptor, &system) != 0)
                return LastError();
            status = ToStatus(system);
            return {};
        }

        // The name as wide text, or nothing (with a warning) when a Windows peer could not receive it.
        std::optional<std::wstring> RepresentableName(const std::wstring& folder, const char* systemName)
        {
            // A name that is not valid UTF-8 leaves the optional empty. It then falls into the
            // warning below, like a name containing a backslash or a character the check rejects.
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
            // The logged path is built from the raw system bytes, so even an undecodable name
            // still appears in the warning.
            PAL_LOG(Logging::Warning, "Skipping an entry whose name cannot be represented: "
                                          << QuotePath(ToSystemPath(folder) + "/" + systemName));
            return std::nullopt;
        }

        // Where a permission or time change through an O_PATH descriptor is not offered directly,
        // the descriptor's own entry under /proc names the very same file.
        std::string ProcPathOf(int descriptor)
        {
            // Opening or changing this path acts on the file the descriptor holds, not on whatever
            // the original name resolves to now.
            return "/proc/self/fd/" + std::to_string(descriptor);
        }

#ifndef SYS_fchmodat2
        // The same number on every architecture.
        constexpr long SYS_fchmodat2 = 452;
#endif

        // Tries fchmodat2 with AT_EMPTY_PATH first, which changes the file behind an O_PATH
        // descriptor directly. The four listed errors move on to chmod through /proc; any other
        // error is final.
        std::error_code ChangeMode(int pathDescriptor, mode_t mode)
        {
            if (::syscall(SYS_fchmodat2, pathDescriptor, "", mode, AT_EMPTY_PATH) == 0)
                return {};
            if (errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP && errno != EBADF)
                return LastError();
            if (::chmod(ProcPathOf(pathDescriptor).c_str(), mode) == 0)
                return {};
            return LastError();
        }

        std::error_code ChangeLastWriteTime(int pathDescriptor, std::int64_t seconds)
        {
            // times[0] is the access time, left untouched by UTIME_OMIT; times[1] sets the
            // modification time to whole seconds with no fraction.
            timespec times[2];
            times[0].tv_sec = 0;
            times[0].tv_nsec = UTIME_OMIT;
            times[1].tv_sec = static_cast<time_t>(seconds);
            times[1].tv_nsec = 0;
            if (::utimensat(pathDescriptor, "", times, AT_EMPTY_PATH) == 0)
                return {};
            // EINVAL, EBADF and ENOENT from the descriptor form move on to the /proc path; any
            // other error is returned.
            if (errno != EINVAL && errno != EBADF && errno != ENOENT)
                return LastError();
            if (::utimensat(AT_FDCWD, ProcPathOf(pathDescriptor).c_str(), times, 0) == 0)
                return {};
            return LastError();
        }

        // The names in the open folder other than "." and "..", read through a duplicate of its
        // descriptor so that the folder stays open for the *at calls.
        std::error_code ReadNames(int folder, std::vector<std::string>& names,
                                  const ConfinedRoot::ListingGrowth& growth = nullptr)
        {
            // F_DUPFD_CLOEXEC gives a second descriptor that fdopendir takes over and closedir
            // later closes, leaving the caller's folder descriptor open.
            const int listing = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
            if (listing < 0)
                return LastError();
            DIR* stream = ::fdopendir(listing);
            if (stream == nullptr)
            {
                // errno is saved before close, which could change it.
                const std::error_code error = LastError();
                ::close(listing);
                return error;
            }
            // Closed however the listing ends, a growth that throws included.
            const std::unique_ptr<DIR, int (*)(DIR*)> closing(stream, ::closedir);
            names.clear();
            // Running UTF-16 length of all names kept so far, reported to growth alongside the
            // count.
            std::size_t characters = 0;
            while (const dirent* entry = ::readdir(stream))
            {
                const std::string_view name = entry->d_name;
                if (name == "." || name == "..")
                    continue;
                names.emplace_back(name);
                if (!growth)
                    continue;
                characters += Utf16LengthOfUtf8(names.back());
                // growth is called every ListingGrowthStep names and once more at the end with the
                // final totals. With a step of N and 2N+1 names, it is called at N, 2N and 2N+1.
                // With exactly 2N names, the last two calls report the same totals.
                if (names.size() % ConfinedRoot::ListingGrowthStep == 0)
                    growth(names.size(), characters);
            }
            if (growth)
                growth(names.size(), characters);
            return {};
        }

        // What a folder is, to know it again: a folder reopened by ".." must be the one the walk came
        // down through, and a folder already on the way down is a loop (a bind mount of a folder
        // inside itself).
        struct FolderIdentity
        {
            dev_t device = 0;
            ino_t inode = 0;

            bool operator==(const FolderIdentity& other) const
            {
                return device == other.device && inode == other.inode;
            }
        };

        struct FolderIdentityHash
        {
            std::size_t operator()(const FolderIdentity& identity) const
            {
                // Multiplies the inode by a fixed constant and XORs in the device number, so both
                // fields feed one 64-bit hash.
                return std::hash<std::uint64_t>()(static_cast<std::uint64_t>(identity.inode) * 0x9E3779B97F4A7C15ull ^
                                                  static_cast<std::uint64_t>(identity.device));
            }
        };

        // Device and inode of the open descriptor; together they identify a folder across
        // different descriptors and names.
        std::error_code IdentityOf(int descriptor, FolderIdentity& identity)
        {
            struct stat status{};
            if (::fstat(descriptor, &status) != 0)
                return LastError();
            identity = FolderIdentity{status.st_dev, status.st_ino};
            return {};
        }

        // Removes everything inside the open folder; links are removed, never followed. Walks down
        // without recursion, so any depth takes the same stack; of the folders on the way down only
        // the lowest HeldFolders stay open, and one above them is reopened by ".." from the folder
        // below it, and used only when it is still the folder the walk came down through.
        std::error_code EmptyFolder(int folder)
        {
            // Bounds how many descriptors below the given folder stay open, whatever the depth.
            // Climbing past a closed level costs a ".." reopen and an identity check.
            constexpr std::size_t HeldFolders = 16;

            // One folder on the way down: the first is the one given (not owned here).
            struct Level
            {
                UniqueDescriptor descriptor;
                FolderIdentity identity;
                // Its name in the folder above.
                std::string name;
                // What is still to remove in it.
                std::vector<std::string> names;
            };
            // levels[0] stands for the given folder. Its descriptor slot stays empty, and
            // descriptorOf hands out the caller's folder for index 0 instead.
            std::vector<Level> levels;
            // Holds the identities of every folder now in levels; meeting one of them again below
            // itself means a loop.
            std::unordered_set<FolderIdentity, FolderIdentityHash> onTheWay;
            const auto descriptorOf = [&](std::size_t index) {
                return index == 0 ? folder : levels[index].descriptor.Get();
            };

            // The given folder's identity and names are read up front. It is only emptied here,
            // never removed.
            levels.emplace_back();
            if (const std::error_code error = IdentityOf(folder, levels.back().identity))
                return error;
            if (const std::error_code error = ReadNames(folder, levels.back().names))
                return error;
            onTheWay.insert(levels.back().identity);

            while (true)
            {
                const std::size_t current = levels.size() - 1;
                const int here = descriptorOf(current);
                // A folder with no names left is empty as far as this walk knows, so the walk
                // steps back up and removes it by name.
                if (levels[current].names.empty())
                {
                    // Emptied: removed from the folder above, which is opened again when it was let go.
                    if (current == 0)
                        return {};
                    Level& above = levels[current - 1];
                    // Level 0 always has a descriptor through descriptorOf. A higher level may
                    // have been closed by the HeldFolders limit and must be reopened before its
                    // child can be unlinked.
                    if (current - 1 > 0 && !above.descriptor.IsOpen())
                    {
                        // Reopened through ".." of the emptied folder and compared with the
                        // identity recorded on the way down. If the tree moved, ".." could be
                        // somewhere else, and ESTALE stops the walk before it removes anything
                        // there.
                        UniqueDescriptor reopened(Retrying(
                            [&] { return ::openat(here, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
                        if (!reopened.IsOpen())
                            return LastError();
                        FolderIdentity identity;
                        if (const std::error_code error = IdentityOf(reopened.Get(), identity))
                            return error;
                        // The folder was moved elsewhere while it was emptied.
                        if (!(identity == above.identity))
                            return ErrorOf(ESTALE);
                        above.descriptor = std::move(reopened);
                    }
                    // The name is taken out before pop_back destroys the level and closes its
                    // descriptor.
                    const std::string name = std::move(levels[current].name);
                    onTheWay.erase(levels[current].identity);
                    levels.pop_back();
                    // Gone already: another removal of the same tree went first.
                    if (::unlinkat(descriptorOf(current - 1), name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT)
                        return LastError();
                    continue;
                }

                // Names are taken from the back, so each list shrinks in place and entries are
                // removed in reverse readdir order.
                const std::string name = std::move(levels[current].names.back());
                levels[current].names.pop_back();
                struct stat status{};
                // With AT_SYMLINK_NOFOLLOW a link is seen as a link, so it is unlinked below like
                // a file and never entered.
                if (::fstatat(here, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
                {
                    // The entry vanished since the listing, so there is nothing left to remove.
                    if (errno == ENOENT)
                        continue;
                    return LastError();
                }
                if (!S_ISDIR(status.st_mode))
                {
                    // Anything but a folder is unlinked by name: files, links, sockets and devices
                    // alike.
                    if (::unlinkat(here, name.c_str(), 0) != 0 && errno != ENOENT)
                        return LastError();
                    continue;
                }

                Level below;
                below.name = name;
                // O_NOFOLLOW makes the open fail if a link was put in place after the fstatat, so
                // the walk is never led elsewhere. ENOENT again means the entry vanished.
                below.descriptor.Reset(Retrying(
                    [&] { return ::openat(here, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); }));
                if (!below.descriptor.IsOpen())
                {
                    if (errno == ENOENT)
                        continue;
                    return LastError();
                }
                if (const std::error_code error = IdentityOf(below.descriptor.Get(), below.identity))
                    return error;
                // A failed insert means this identity is already above on the way down.
                if (!onTheWay.insert(below.identity).second)
                    return ErrorOf(ELOOP);
                // On failure the identity is taken back; below is dropped and its descriptor
                // closed.
                if (const std::error_code error = ReadNames(below.descriptor.Get(), below.names))
                {
                    onTheWay.erase(below.identity);
                    return error;
                }
                levels.push_back(std::move(below));
                // The folder given stays open; of the others only the lowest few.
                if (levels.size() > HeldFolders + 1)
                    levels[levels.size() - 1 - HeldFolders].descriptor.Reset();
            }
        }
    }

    UniqueDescriptor::~UniqueDescriptor()
    {
        // Closes the held descriptor, if any.
        Reset();
    }

    // The moved-from object is left holding -1, so only one of the two ever closes the descriptor.
    UniqueDescriptor::UniqueDescriptor(UniqueDescriptor&& other) noexcept : descriptor_(other.Release()) {}

    UniqueDescriptor& UniqueDescriptor::operator=(UniqueDescriptor&& other) noexcept
    {
        // A self-move leaves the held descriptor as it is.
        if (this != &other)
            Reset(other.Release());
        return *this;
    }

    int UniqueDescriptor::Release() noexcept
    {
        return std::exchange(descriptor_, -1);
    }

    // Any negative value means nothing is held. The new value is stored before the old one is
    // closed, and the result of close is ignored.
    void UniqueDescriptor::Reset(int descriptor) noexcept
    {
        const int previous = std::exchange(descriptor_, descriptor);
        if (previous >= 0)
            ::close(previous);
    }

    // The root is held as an O_PATH folder descriptor, which needs no read permission and serves
    // only as the starting point for *at calls.
    ConfinedRoot::ConfinedRoot(const std::wstring& root, Resolution resolution) : path_(root), resolution_(resolution)
    {
        // A drive letter names nothing here: only a path from "/" is absolute.
        if (root.empty() || root.front() != L'/')
            Throw("Root folder is not an absolute path: ", QuotePath(root));
        root_.Reset(Retrying(
            [&] { return ::open(ToSystemPath(root).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC); }));
        if (!root_.IsOpen())
            Throw("Cannot open root folder ", QuotePath(root), ": ", std::strerror(errno));
    }

    // Takes an already open folder. The shown path serves only as text, in messages and in full
    // paths built here.
    ConfinedRoot::ConfinedRoot(std::wstring shownPath, UniqueDescriptor folder, Resolution resolution)
        : path_(std::move(shownPath)), root_(std::move(folder)), resolution_(resolution)
    {
        if (!root_.IsOpen())
            Throw("Cannot open root folder ", QuotePath(path_));
    }

    // Maps a full path under the shown root back to a relative path by text alone. Trailing
    // separators are dropped on both sides, and the root itself gives an empty path. Anything
    // outside, or with an empty, "." or ".." component, gives nothing. With root "/data",
    // "/data/a/b/" gives "a/b", while "/database" fails the separator check.
    std::optional<std::wstring> ConfinedRoot::RelativePathOf(const std::wstring& fullPath) const
    {
        const auto trimmed = [](std::wstring path) {
            while (path.size() > 1 && (path.back() == L'/' || path.back() == L'\\'))
                path.pop_back();
            return path;
        };
        const std::wstring root = trimmed(path_);
        const std::wstring full = trimmed(fullPath);
        if (full == root)
            return std::wstring();
        // For a root of "/" the prefix is just the leading separator, so "/x" gives "x".
        const bool rootIsSeparator = root == L"/" || root == L"\\";
        const std::size_t prefix = rootIsSeparator ? 1 : root.size() + 1;
        if (full.size() <= prefix || full.compare(0, root.size(), root) != 0)
            return std::nullopt;
        if (!rootIsSeparator && full[root.size()] != L'/' && full[root.size()] != L'\\')
            return std::nullopt;
        std::wstring relative = full.substr(prefix);
        // "." and ".." would name something else than the text says; the operations refuse them too.
        std::vector<std::string> components;
        if (SplitRelative(relative, components))
            return std::nullopt;
        return relative;
    }

    std::error_code ConfinedRoot::Open(const std::wstring& relativePath, int systemFlags, std::int32_t mode,
                                       UniqueDescriptor& result) const
    {
        std::vector<std::string> components;
        if (const std::error_code error = SplitRelative(relativePath, components))
            return error;
        return OpenComponents(components, systemFlags, mode, result);
    }

    std::error_code ConfinedRoot::OpenComponents(const std::vector<std::string>& components, int systemFlags,
                                                 std::int32_t mode, UniqueDescriptor& result) const
    {
        // Emptied first, so on failure the caller never holds a descriptor from an earlier call.
        result.Reset();
        // Manual resolution skips openat2 entirely. Once the flag is set, every root in the
        // process uses the walk.
        if (resolution_ == Resolution::Automatic && !kernelLacksOpenat2.load(std::memory_order_relaxed))
        {
            const std::error_code error = OpenByKernel(components, systemFlags, mode, result);
            // A seccomp profile that does not know openat2 (older container runtimes) answers EPERM
            // for every call; a real EPERM is told apart by opening the root itself.
            if (error.value() != ENOSYS && (error.value() != EPERM || !IsOpenat2Refused()))
                return error;
            // Relaxed order is enough: the flag only picks between two resolvers, and a thread
            // that still reads false just tries openat2 once more.
            kernelLacksOpenat2.store(true, std::memory_order_relaxed);
            PAL_LOG(Logging::Info, "The kernel has no openat2, or may not use it; paths are resolved by a walk "
                                   "from their root");
        }
        return OpenByWalk(components, systemFlags, mode, result);
    }

    bool ConfinedRoot::IsOpenat2Refused() const
    {
        UniqueDescriptor self;
        // Opening the root itself beneath itself cannot fail for a path reason, so EPERM or ENOSYS
        // here means the call itself is blocked.
        const std::error_code error = OpenByKernel({}, O_PATH | O_DIRECTORY, 0, self);
        return error.value() == EPERM || error.value() == ENOSYS;
    }

    std::error_code ConfinedRoot::OpenByKernel(const std::vector<std::string>& components, int systemFlags,
                                               std::int32_t mode, UniqueDescriptor& result) const
    {
        // The root itself is opened as ".". A mode is passed only with O_CREAT or O_TMPFILE,
        // because openat2 rejects a nonzero mode otherwise.
        const std::string path = components.empty() ? std::string(".") : JoinComponents(components);
        const std::uint64_t createMode =
            (systemFlags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<std::uint64_t>(mode & 07777) : 0;
        // RESOLVE_BENEATH makes the kernel fail, with EXDEV, any lookup that would leave the root,
        // whether through ".." or an absolute link. RESOLVE_NO_MAGICLINKS refuses /proc-style
        // links.
        const int descriptor = Detail::OpenAt2(root_.Get(), path.c_str(), static_cast<std::uint64_t>(systemFlags),
                                               createMode, RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS);
        if (descriptor < 0)
            return LastError();
        result.Reset(descriptor);
        return {};
    }

    std::error_code ConfinedRoot::OpenByWalk(const std::vector<std::string>& components, int systemFlags,
                                             std::int32_t mode, UniqueDescriptor& result) const
    {
        // Decides only whether a link in the last component is followed; links in earlier
        // components are always followed, as a kernel lookup does.
        const bool followLast = (systemFlags & O_NOFOLLOW) == 0;
        // The folders from the root down to the current one; ".." returns to the one above, so it
        // never reaches a folder that was not opened beneath the root.
        std::vector<UniqueDescriptor> folders;
        const auto current = [&] { return folders.empty() ? root_.Get() : folders.back().Get(); };
        // Components still to visit. A link's target is spliced in at the front, so resolution
        // continues as if the target had been written in the path.
        std::deque<std::string> pending(components.begin(), components.end());
        int links = 0;

        // Puts the link's target in place of the link, or fails as the kernel would.
        const auto followLink = [&](int folder, const std::string& name) -> std::error_code {
            // Counts every link followed in one lookup; past Detail::MaxLinksInOneLookup the walk
            // fails with ELOOP.
            if (++links > Detail::MaxLinksInOneLookup)
                return ErrorOf(ELOOP);
            std::string target;
            if (const std::error_code error = ReadLink(folder, name, target))
                return error;
            if (target.empty())
                return ErrorOf(ENOENT);
            // An absolute target would restart outside the root, so it gives EXDEV, the same error
            // RESOLVE_BENEATH gives.
            if (target.front() == '/')
                return ErrorOf(EXDEV);
            std::deque<std::string> parts = SplitSlashComponents(target);
            // At "a/link/c" with link pointing to "x/y", pending becomes x, y, c, and the walk
            // carries on from the folder holding the link.
            pending.insert(pending.begin(), parts.begin(), parts.end());
            return {};
        };

        while (!pending.empty())
        {
            const std::string name = std::move(pending.front());
            pending.pop_front();
            if (name == ".")
                continue;
            // ".." pops the last opened folder instead of asking the kernel, so it can only
            // retrace the walk. At the root it gives EXDEV.
            if (name == "..")
            {
                if (folders.empty())
                    return ErrorOf(EXDEV);
                folders.pop_back();
                continue;
            }

            // For a component before the last, the name is opened as O_PATH without following and
            // then inspected. A link is expanded, a folder becomes current, and anything else
            // gives ENOTDIR.
            if (!pending.empty())
            {
                UniqueDescriptor next(
                    Retrying([&] { return ::openat(current(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC); }));
                if (!next.IsOpen())
                    return LastError();
                struct stat status{};
                if (::fstat(next.Get(), &status) != 0)
                    return LastError();
                if (S_ISLNK(status.st_mode))
                {
                    if (const std::error_code error = followLink(next.Get(), ""))
                        return error;
                    continue;
                }
                if (!S_ISDIR(status.st_mode))
                    return ErrorOf(ENOTDIR);
                folders.push_back(std::move(next));
                continue;
            }

            // The last component: opened as asked, but never through a link the walk has not read.
            UniqueDescriptor opened(Retrying(
                [&] { return ::openat(current(), name.c_str(), systemFlags | O_NOFOLLOW | O_CLOEXEC, mode); }));
            if (!opened.IsOpen())
            {
                // errno is saved before fstatat can change it.
                const int error = errno;
                struct stat status{};
                // A link in the last component can surface as ELOOP, ENOTDIR or EEXIST depending
                // on the flags; fstatat confirms it really is a link before it is treated as one.
                const bool isLink =
                    (error == ELOOP || error == ENOTDIR || error == EEXIST) &&
                    ::fstatat(current(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode);
                // The link is not followed when the caller passed O_NOFOLLOW, or with O_CREAT and
                // O_EXCL, where an existing link must stay an error.
                if (!isLink || !followLast || (systemFlags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL))
                    return ErrorOf(error);
                if (const std::error_code linkError = followLink(current(), name))
                    return linkError;
                continue;
            }
            // O_PATH with O_NOFOLLOW succeeds on a link and returns the link itself. So when
            // following was asked, the result is checked, and a link is expanded and the walk
            // continues.
            if (followLast && (systemFlags & O_PATH) != 0)
            {
                struct stat status{};
                if (::fstat(opened.Get(), &status) != 0)
                    return LastError();
                if (S_ISLNK(status.st_mode))
                {
                    if (const std::error_code error = followLink(opened.Get(), ""))
                        return error;
                    continue;
                }
            }
            result = std::move(opened);
            return {};
        }

        // The path ended in the current folder (the root itself, or a link's "." or "..").
        result.Reset(Retrying([&] { return ::openat(current(), ".", (systemFlags & ~O_CREAT) | O_CLOEXEC); }));
        if (!result.IsOpen())
            return LastError();
        return {};
    }

    // Opens a regular file in two steps: the name is resolved to an O_PATH descriptor and its kind
    // checked, then exactly that inode is reopened with the real flags. A missing file is made
    // with O_EXCL when creation is asked.
    std::error_code ConfinedRoot::OpenFile(const std::wstring& relativePath, OpenFlags flags, FileHandle& file) const
    {
        file.Close();
        // Without O_NONBLOCK, opening a FIFO would wait for its other end; a FIFO is refused below anyway.
        const int systemFlags = ToSystemOpenFlags(flags) | O_NONBLOCK | O_NOCTTY;
        const bool create = (systemFlags & O_CREAT) != 0;
        // Opening a device has effects of its own (a watchdog starts counting down): the name is
        // resolved without opening what it names, and only a regular file is opened for real.
        UniqueDescriptor descriptor;
        // Runs at most two rounds. The second happens only when creation found the name taken
        // (EEXIST), and the name is then checked like any existing file. A second ENOENT is
        // returned.
        for (int attempt = 0; !descriptor.IsOpen(); ++attempt)
        {
            UniqueDescriptor named;
            // Only O_NOFOLLOW carries over to the lookup; the access flags wait for the reopen.
            std::error_code error = Open(relativePath, O_PATH | (systemFlags & O_NOFOLLOW), 0, named);
            if (!error)
            {
                struct stat status{};
                if (::fstat(named.Get(), &status) != 0)
                    return LastError();
                if (S_ISDIR(status.st_mode))
                    return ErrorOf(EISDIR);
                // A link here means O_NOFOLLOW was asked and the name is a link, so the result is
                // ELOOP, as open gives.
                if (S_ISLNK(status.st_mode))
                    return ErrorOf(ELOOP);
                // FIFOs, sockets and devices are refused with EINVAL before anything opens them
                // for real.
                if (!S_ISREG(status.st_mode))
                    return ErrorOf(EINVAL);
                if (const std::error_code reopenError = Reopen(named.Get(), status.st_dev, status.st_ino, relativePath,
                                                               systemFlags, descriptor))
                    return reopenError;
                break;
            }
            if (error.value() != ENOENT || !create || attempt > 0)
                return error;
            // Missing: made here, so it can only be a new regular file. Another creator in between
            // makes it exist: then it is looked at as above.
            error = Open(relativePath, systemFlags | O_EXCL | O_NOFOLLOW, ConfinedRoot::NewFileMode, descriptor);
            if (error && error.value() != EEXIST)
                return error;
        }
        // F_SETFL takes only the status flags from these, and they are all known here.
        if (::fcntl(descriptor.Get(), F_SETFL, systemFlags & ~O_NONBLOCK) != 0)
            return LastError();
        // A false answer from TakeOpenedFile is reported as EBUSY. The name it receives is the
        // shown root joined with the relative path.
        if (!file.TakeOpenedFile(descriptor.Release(), flags, JoinPaths(path_, relativePath)))
            return ErrorOf(EBUSY);
        return {};
    }

    std::error_code ConfinedRoot::Reopen(int named, std::uint64_t device, std::uint64_t inode,
                                         const std::wstring& relativePath, int systemFlags,
                                         UniqueDescriptor& result) const
    {
        // The descriptor's own entry in /proc names exactly the file that was checked; opening it
        // resolves nothing again. Creation flags mean nothing for a file that exists.
        const int flags = (systemFlags & ~(O_CREAT | O_EXCL | O_NOFOLLOW)) | O_CLOEXEC;
        const std::string own = "/proc/self/fd/" + std::to_string(named);
        result.Reset(Retrying([&] { return ::open(own.c_str(), flags); }));
        if (!result.IsOpen())
        {
            // Any error but ENOENT is final. The fallback resolves the name a second time, so the
            // identity check below is what ties the result to the checked file.
            if (errno != ENOENT)
                return LastError();
            // No /proc: the name is resolved again beneath the root.
            if (const std::error_code error = Open(relativePath, systemFlags & ~(O_CREAT | O_EXCL), 0, result))
                return error;
        }
        struct stat reopened{};
        if (::fstat(result.Get(), &reopened) != 0)
            return LastError();
        // Swapped for something else in between: nothing is used that was not checked.
        if (reopened.st_dev != device || reopened.st_ino != inode || !S_ISREG(reopened.st_mode))
        {
            // The unexpected descriptor is closed at once, so the caller receives nothing that was
            // not checked.
            result.Reset();
            return ErrorOf(EINVAL);
        }
        return {};
    }

    std::error_code ConfinedRoot::CreateNewFile(const std::wstring& relativePath, OpenFlags flags,
                                                FileHandle& file) const
    {
        file.Close();
        // O_EXCL with O_CREAT never follows a link in the last component and never opens what exists,
        // so the result is a new regular file: no checks of its kind are needed.
        const int systemFlags =
            ToSystemOpenFlags(flags & ~(OpenFlags(OpenFlag::Truncate) | OpenFlag::Exclusive)) | O_CREAT | O_EXCL | O_NOFOLLOW;
        UniqueDescriptor descriptor;
        if (const std::error_code error = Open(relativePath, systemFlags, ConfinedRoot::NewFileMode, descriptor))
            return error;
        if (!file.TakeOpenedFile(descriptor.Release(), flags & ~OpenFlags(OpenFlag::Exclusive),
                                 JoinPaths(path_, relativePath)))
            return ErrorOf(EBUSY);
        return {};
    }

    std::error_code ConfinedRoot::OpenFolder(const std::wstring& relativePath, UniqueDescriptor& folder) const
    {
        // O_RDONLY with O_DIRECTORY gives a descriptor that fdopendir can read, which an O_PATH
        // one is not.
        return Open(relativePath, O_RDONLY | O_DIRECTORY, 0, folder);
    }

    // Splits off the last component as the name and opens everything before it as an O_PATH
    // folder; an empty path has no parent and gives EINVAL. For "a/b/c" the parent is "a/b" and
    // the name "c"; for "c" the parent is the root. The name itself is never resolved.
    std::error_code ConfinedRoot::OpenParent(const std::wstring& relativePath, UniqueDescriptor& parent,
                                             std::string& name) const
    {
        std::vector<std::string> components;
        if (const std::error_code error = SplitRelative(relativePath, components))
            return error;
        if (components.empty())
            return ErrorOf(EINVAL);
        name = components.back();
        components.pop_back();
        return OpenComponents(components, O_PATH | O_DIRECTORY, 0, parent);
    }

    std::error_code ConfinedRoot::Stat(const std::wstring& relativePath, ConfinedStatus& status, bool followLink) const
    {
        UniqueDescriptor entry;
        // With followLink false, O_NOFOLLOW is passed, so a link in the last component is
        // described itself.
        if (const std::error_code error = Open(relativePath, O_PATH | (followLink ? 0 : O_NOFOLLOW), 0, entry))
            return error;
        return StatusOf(entry.Get(), status);
    }

    // Only the parent is resolved beneath the root. fstatat with flags 0 then follows a link in
    // the last component wherever it points, even outside the root.
    std::error_code ConfinedRoot::StatFollowingAnywhere(const std::wstring& relativePath, ConfinedStatus& status) const
    {
        UniqueDescriptor parent;
        std::string name;
        if (const std::error_code error = OpenParent(relativePath, parent, name))
            return error;
        struct stat system{};
        if (::fstatat(parent.Get(), name.c_str(), &system, 0) != 0)
            return LastError();
        status = ToStatus(system);
        return {};
    }

    std::error_code ConfinedRoot::ReadLinkTarget(const std::wstring& relativePath, std::string& target) const
    {
        UniqueDescriptor parent;
        std::string name;
        if (const std::error_code error = OpenParent(relativePath, parent, name))
            return error;
        // readlinkat on the parent and name reads the link itself. The target text is returned as
        // stored, neither resolved nor checked.
        return ReadLink(parent.Get(), name, target);
    }

    // Reads all names first, then stats each one relative to the open folder. Names that cannot be
    // shown are skipped and entries gone since the read are dropped. Other stat failures are kept
    // as entries carrying an error.
    std::error_code ConfinedRoot::List(const std::wstring& relativePath, std::vector<ConfinedEntry>& entries,
                                       const ListingGrowth& growth) const
    {
        entries.clear();
        UniqueDescriptor folder;
        if (const std::error_code error = OpenFolder(relativePath, folder))
            return error;
        std::vector<std::string> names;
        if (const std::error_code error = ReadNames(folder.Get(), names, growth))
            return error;

        const std::wstring shown = JoinPaths(path_, relativePath);
        entries.reserve(names.size());
        for (const std::string& systemName : names)
        {
            std::optional<std::wstring> name = RepresentableName(shown, systemName.c_str());
            if (!name)
                continue;
            struct stat system{};
            if (::fstatat(folder.Get(), systemName.c_str(), &system, AT_SYMLINK_NOFOLLOW) != 0)
            {
                // Gone since the folder was read.
                if (errno == ENOENT)
                    continue;
                ConfinedEntry entry;
                entry.name = *name;
                entry.error = LastError();
                entries.push_back(std::move(entry));
                continue;
            }
            ConfinedEntry entry;
            entry.name = std::move(*name);
            entry.isLink = S_ISLNK(system.st_mode);
            if (!entry.isLink)
            {
                entry.status = ToStatus(system);
            }
            else
            {
                ConfinedStatus target;
                // The target is resolved by Stat through the confined open, so a link pointing
                // outside the root gets an error instead of a status.
                entry.error = Stat(JoinRelative(relativePath, entry.name), target, true);
                if (!entry.error)
                    entry.status = target;
            }
            entries.push_back(std::move(entry));
        }
        return {};
    }

    std::error_code ConfinedRoot::MakeDirectory(const std::wstring& relativePath, std::int32_t mode) const
    {
        UniqueDescriptor parent;
        std::string name;
        if (const std::error_code error = OpenParent(relativePath, parent, name))
            return error;
        // The mode is masked to 0777 and then by the process umask, as mkdirat does; an existing
        // name gives EEXIST.
        if (::mkdirat(parent.Get(), name.c_str(), static_cast<mode_t>(mode) & 0777) != 0)
            return LastError();
        return {};
    }

    // Goes through the prefixes in turn: an existing folder is passed over, a missing one is made
    // in its parent, and any other error stops the loop. For "a/b/c" with "a" present, it opens a,
    // finds a/b missing, makes b and reopens a/b, then does the same for c.
    std::error_code ConfinedRoot::CreateDirectories(const std::wstring& relativePath, std::int32_t mode) const
    {
        std::vector<std::string> components;
        if (const std::error_code error = SplitRelative(relativePath, components))
            return error;
        std::vector<std::string> prefix;
        UniqueDescriptor folder;
        for (const std::string& component : components)
        {
            std::vector<std::string> parent = prefix;
            prefix.push_back(component);
            std::error_code error = OpenComponents(prefix, O_PATH | O_DIRECTORY, 0, folder);
            // Success and every error other than ENOENT leave through this branch. Success moves
            // on to the next component, and an error such as ENOTDIR for a file in the way is
            // returned.
            if (error.value() != ENOENT)
            {
                if (error)
                    return error;
                continue;
            }
            UniqueDescriptor above;
            if (const std::error_code parentError = OpenComponents(parent, O_PATH | O_DIRECTORY, 0, above))
                return parentError;
            // EEXIST is accepted because another creator may have made the name; the reopen below
            // decides whether what is there is usable.
            if (::mkdirat(above.Get(), component.c_str(), static_cast<mode_t>(mode) & 0777) != 0 && errno != EEXIST)
                return LastError();
            // Whatever now has the name must be a folder beneath the root.
            if (const std::error_code created = OpenComponents(prefix, O_PATH | O_DIRECTORY, 0, folder))
                return created;
        }
        return {};
    }

    std::error_code ConfinedRoot::OpenParents(const std::wstring& from, const std::wstring& to,
                                              UniqueDescriptor& fromParent, std::string& fromName,
                                              UniqueDescriptor& toParent, std::string& toName) const
    {
        // from's parent is always opened. to's parent is opened only when it differs, and
        // otherwise toParent stays closed and callers use fromParent for both.
        if (const std::error_code error = OpenParent(from, fromParent, fromName))
            return error;
        std::vector<std::string> fromComponents, toComponents;
        if (const std::error_code error = SplitRelative(from, fromComponents))
            return error;
        if (const std::error_code error = SplitRelative(to, toComponents))
            return error;
        if (toComponents.empty())
            return ErrorOf(EINVAL);
        // A rename within one folder (a partial file taking its final name) needs that folder once.
        if (fromComponents.size() == toComponents.size() &&
            std::equal(toComponents.begin(), toComponents.end() - 1, fromComponents.begin()))
        {
            toParent.Reset();
            toName = toComponents.back();
            return {};
        }
        return OpenParent(to, toParent, toName);
    }

    std::error_code ConfinedRoot::Rename(const std::wstring& from, const std::wstring& to, bool replace) const
    {
        UniqueDescriptor fromParent, toParent;
        std::string fromName, toName;
        if (const std::error_code error = OpenParents(from, to, fromParent, fromName, toParent, toName))
            return error;
        const int toFolder = toParent.IsOpen() ? toParent.Get() : fromParent.Get();
        // With RENAME_NOREPLACE, an existing target fails with EEXIST instead of being replaced,
        // and the kernel decides this atomically.
        const unsigned int flags = replace ? 0 : RENAME_NOREPLACE;
        if (::renameat2(fromParent.Get(), fromName.c_str(), toFolder, toName.c_str(), flags) != 0)
            return LastError();
        return {};
    }

    // Renames the name only when it is the inode the open file holds, checked before and after the
    // rename. A mismatch before gives ESTALE with nothing renamed; a mismatch after gives ESTALE
    // even though the rename took place.
    std::error_code ConfinedRoot::RenameIfSame(const FileHandle& file, int fromFolder, const std::string& fromName,
                                               int toFolder, const std::string& toName)
    {
        struct stat open{}, named{};
        if (::fstat(file.GetNativeHandle(), &open) != 0)
            return LastError();
        if (::fstatat(fromFolder, fromName.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0)
            return LastError();
        if (open.st_dev != named.st_dev || open.st_ino != named.st_ino)
            return ErrorOf(ESTALE);
        // Plain renameat replaces an existing target name.
        if (::renameat(fromFolder, fromName.c_str(), toFolder, toName.c_str()) != 0)
            return LastError();
        // Something swapped in at the name between the look and the rename was moved instead: the
        // open file did not get the name, and that is no success.
        struct stat moved{};
        if (::fstatat(toFolder, toName.c_str(), &moved, AT_SYMLINK_NOFOLLOW) != 0)
            return LastError();
        if (moved.st_dev != open.st_dev || moved.st_ino != open.st_ino)
            return ErrorOf(ESTALE);
        return {};
    }

    std::error_code ConfinedRoot::RenameOpenFile(const FileHandle& file, const std::wstring& from,
                                                 const std::wstring& to) const
    {
        if (!file.IsOpen())
            return ErrorOf(EBADF);
        UniqueDescriptor fromParent, toParent;
        std::string fromName, toName;
        if (const std::error_code error = OpenParents(from, to, fromParent, fromName, toParent, toName))
            return error;
        const int toFolder = toParent.IsOpen() ? toParent.Get() : fromParent.Get();
        return RenameIfSame(file, fromParent.Get(), fromName, toFolder, toName);
    }

    // Only a rename within one folder uses the cache; any other goes through the uncached
    // overload.
    std::error_code ConfinedRoot::RenameOpenFile(const FileHandle& file, const std::wstring& from,
                                                 const std::wstring& to, ConfinedFolderCache& folders) const
    {
        if (!file.IsOpen())
            return ErrorOf(EBADF);
        std::vector<std::string> fromComponents, toComponents;
        if (const std::error_code error = SplitRelative(from, fromComponents))
            return error;
        if (const std::error_code error = SplitRelative(to, toComponents))
            return error;
        if (fromComponents.empty() || toComponents.empty())
            return ErrorOf(EINVAL);
        const bool oneFolder = fromComponents.size() == toComponents.size() &&
                               std::equal(toComponents.begin(), toComponents.end() - 1, fromComponents.begin());
        if (!oneFolder)
            return RenameOpenFile(file, from, to);

        const std::string fromName = fromComponents.back();
        const std::string toName = toComponents.back();
        fromComponents.pop_back();
        int folder = -1;
        bool reused = false;
        std::error_code error = ParentThrough(fromComponents, folders, folder, reused);
        if (!error)
            error = RenameIfSame(file, folder, fromName, folder, toName);
        // Success, or a failure from a freshly opened folder, is returned as it is. A failure from
        // a reused folder gets one retry with a fresh lookup.
        if (!error || !reused)
            return error;
        // The folder held since an earlier file may have been moved or replaced: only the folder
        // the path names now counts.
        folders.Clear();
        if (const std::error_code fresh = ParentThrough(fromComponents, folders, folder, reused))
            return fresh;
        return RenameIfSame(file, folder, fromName, folder, toName);
    }

    // The cache hits only for the same root object and identical components. A miss replaces its
    // contents and stores the open error too, so a cached failure is returned again until the key
    // changes. On failure, parent receives the closed descriptor's value.
    std::error_code ConfinedRoot::ParentThrough(const std::vector<std::string>& components,
                                                ConfinedFolderCache& folders, int& parent, bool& reused) const
    {
        reused = folders.root_ == this && folders.components_ == components;
        if (!reused)
        {
            folders.Clear();
            folders.error_ = OpenComponents(components, O_PATH | O_DIRECTORY, 0, folders.folder_);
            folders.root_ = this;
            folders.components_ = components;
        }
        parent = folders.folder_.Get();
        return folders.error_;
    }

    // Works like Stat without following, but the parent folder comes from the cache, so many names
    // in one folder resolve that folder once. An empty path falls back to Stat of the root.
    std::error_code ConfinedRoot::StatEntry(const std::wstring& relativePath, ConfinedStatus& status,
                                            ConfinedFolderCache& folders) const
    {
        std::vector<std::string> components;
        if (const std::error_code error = SplitRelative(relativePath, components))
            return error;
        if (components.empty())
            return Stat(relativePath, status, false);
        const std::string name = components.back();
        components.pop_back();
        int folder = -1;
        bool reused = false;
        if (const std::error_code error = ParentThrough(components, folders, folder, reused))
            return error;
        struct stat system{};
        if (::fstatat(folder, name.c_str(), &system, AT_SYMLINK_NOFOLLOW) != 0)
            return LastError();
        status = ToStatus(system);
        return {};
    }

    void ConfinedFolderCache::Clear()
    {
        // Resets every key field and closes the held folder, so the next ParentThrough always
        // misses.
        root_ = nullptr;
        components_.clear();
        folder_.Reset();
        error_.clear();
    }

    // The unlinkat flag is chosen from what the name is, unfollowed. A folder is removed only when
    // empty, and a link is removed itself.
    std::error_code ConfinedRoot::Remove(const std::wstring& relativePath) const
    {
        UniqueDescriptor parent;
        std::string name;
        if (const std::error_code error = OpenParent(relativePath, parent, name))
            return error;
        struct stat status{};
        if (::fstatat(parent.Get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
            return LastError();
        if (::unlinkat(parent.Get(), name.c_str(), S_ISDIR(status.st_mode) ? AT_REMOVEDIR : 0) != 0)
            return LastError();
        return {};
    }

    // A non-folder is unlinked directly. A folder is opened with O_NOFOLLOW, emptied through that
    // descriptor by EmptyFolder, then removed by name from its parent.
    std::error_code ConfinedRoot::RemoveRecursive(const std::wstring& relativePath) const
    {
        UniqueDescriptor parent;
        std::string name;
        if (const std::error_code error = OpenParent(relativePath, parent, name))
            return error;
        struct stat status{};
        if (::fstatat(parent.Get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
            return LastError();
        if (!S_ISDIR(status.st_mode))
        {
            if (::unlinkat(parent.Get(), name.c_str(), 0) != 0)
                return LastError();
            return {};
        }
        UniqueDescriptor folder(Retrying(
            [&] { return ::openat(parent.Get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); }));
        if (!folder.IsOpen())
            return LastError();
        if (const std::error_code error = EmptyFolder(folder.Get()))
            return error;
        if (::unlinkat(parent.Get(), name.c_str(), AT_REMOVEDIR) != 0)
            return LastError();
        return {};
    }

    std::error_code ConfinedRoot::SetPermissions(const std::wstring& relativePath, std::int32_t permissions) const
    {
        UniqueDescriptor entry;
        // O_PATH without O_NOFOLLOW follows a link in the last component, so the target's mode
        // changes; only the 0777 bits are passed on.
        if (const std::error_code error = Open(relativePath, O_PATH, 0, entry))
            return error;
        return ChangeMode(entry.Get(), static_cast<mode_t>(permissions) & 0777);
    }

    std::error_code ConfinedRoot::SetLastWriteTime(const std::wstring& relativePath, std::int64_t secondsSinceEpoch) const
    {
        // Negative times are refused with EINVAL; ToStatus never reports a time before 0 either.
        if (secondsSinceEpoch < 0)
            return ErrorOf(EINVAL);
        UniqueDescriptor entry;
        if (const std::error_code error = Open(relativePath, O_PATH, 0, entry))
            return error;
        return ChangeLastWriteTime(entry.Get(), secondsSinceEpoch);
    }
}
