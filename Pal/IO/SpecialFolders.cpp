/*
 * Answers where folders lie on Linux for callers that name them by CSIDL numbers: from XDG
 * environment variables first, then from HOME or the password database, then from fixed defaults,
 * each turned into a wide string through UTF-16. Alongside it creates chains of folders with a
 * chosen mode, expands paths that begin with "~", and lists shell places. The places are gathered
 * as candidates, in order: "/", home, the XDG user folders and the mount points under the user
 * mount roots of /proc/self/mountinfo. SelectPlaces then removes duplicates, applies the filter
 * and numbers repeated names. The Detail parsers take text rather than files, so they can be fed
 * directly.
 */
#include "Pal/IO/SpecialFolders.h"

#include "Pal/IO/FileSystem.h"
#include "Pal/IO/Path.h"
#include "Pal/Logging/Logging.h"
#include "Pal/RuntimeException.h"
#include "Pal/SystemUtilities.h"
#include "Pal/Text/PathText.h"
#include "Pal/Text/Text.h"
#include "Pal/Text/Utf8.h"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <map>
#include <pwd.h>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace Pal::IO
{
    namespace
    {
        // Thrown for every special folder that cannot be found, also when its path cannot be
        // turned into UTF-16.
        const char* const SpecialFolderFailure = "Failed to get the CSIDL_* directory.";

        bool IsAbsolute(const std::string& path)
        {
            return !path.empty() && path.front() == '/';
        }

        // path is folder itself or lies below it, compared by whole components.
        bool IsAtOrBelow(const std::string& path, const std::string& folder)
        {
            // "/" needs its own test: the general one would require a slash right after "/".
            // Example: with folder "/run", "/run/media" lies below it but "/runner" does not,
            // since its next character is 'n'.
            if (folder == "/")
                return IsAbsolute(path);
            return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                                      path[folder.size()] == '/');
        }

        std::string BaseName(const std::string& path)
        {
            const std::string::size_type slash = path.find_last_of('/');
            return slash == std::string::npos ? path : path.substr(slash + 1);
        }

        bool GetEnvironment(const char* name, std::string& value)
        {
            // A variable that is set but empty counts as unset.
            return Pal::GetEnvironmentVariable(name, value) && !value.empty();
        }

        // HOME wins; otherwise the password entry of the real user id is used. Returns false when
        // neither gives a non-empty folder.
        bool TryGetHome(std::string& home)
        {
            home.clear();
            if (GetEnvironment("HOME", home))
            {
                home = WithoutTrailingSlashes(home);
                return true;
            }
            long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
            std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
            passwd entry{};
            passwd* found = nullptr;
            // getpwuid_r answers ERANGE while the buffer is too small; the buffer doubles from the
            // sysconf size, or 16384 when none is given, but stops growing once it reaches 1 << 20
            // bytes.
            while (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
                   buffer.size() < (1u << 20))
                buffer.resize(buffer.size() * 2);
            // found stays null when there is no entry or the lookup failed.
            if (found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] == '\0')
                return false;
            home = WithoutTrailingSlashes(found->pw_dir);
            return true;
        }

        // An XDG variable that holds an absolute path; relative values are ignored, as the XDG rules say.
        bool GetXdgFolder(const char* name, std::string& folder)
        {
            if (!GetEnvironment(name, folder) || !IsAbsolute(folder))
                return false;
            folder = WithoutTrailingSlashes(folder);
            return true;
        }

        std::string HomeSubfolder(const char* relative)
        {
            std::string home;
            if (!TryGetHome(home))
                Pal::Throw(SpecialFolderFailure);
            // A home of "/" gives "/.config" rather than "//.config".
            return home == "/" ? std::string("/") + relative : home + "/" + relative;
        }

        std::string GetSpecialFolderText(std::int32_t csidl)
        {
            std::string folder;
            switch (csidl)
            {
            case CSIDL_DRIVES:
                return "/";
            case CSIDL_APPDATA:
                return GetXdgFolder("XDG_CONFIG_HOME", folder) ? folder : HomeSubfolder(".config");
            case CSIDL_LOCAL_APPDATA:
                return GetXdgFolder("XDG_DATA_HOME", folder) ? folder : HomeSubfolder(".local/share");
            case CSIDL_COMMON_APPDATA:
                // Only the first entry of the colon-separated list is used. Example:
                // "/opt/xdg:/etc/xdg" gives "/opt/xdg"; "conf:/etc/xdg" has a relative first
                // entry, so the answer is "/etc/xdg".
                if (GetEnvironment("XDG_CONFIG_DIRS", folder))
                {
                    const std::string first = folder.substr(0, folder.find(':'));
                    if (IsAbsolute(first))
                        return WithoutTrailingSlashes(first);
                }
                return "/etc/xdg";
            case CSIDL_WINDOWS:
                return "/usr";
            case CSIDL_SYSTEM:
                return "/usr/bin";
            default:
                // Any CSIDL number not handled above is refused with the common failure text.
                Pal::Throw(SpecialFolderFailure);
            }
        }

        // A conversion failure becomes the caller's own failure text, so callers see one kind of
        // error.
        std::wstring ToWide(const std::string& text, const char* failure)
        {
            try
            {
                return Pal::ToUtf16(text);
            }
            catch (const std::exception&)
            {
                Pal::Throw(failure);
            }
        }

        // /proc files report no size, so they are read to their end.
        std::string ReadWholeFile(const std::string& path)
        {
            std::ifstream stream(path, std::ios::binary);
            if (!stream)
                return std::string();
            // A file that cannot be opened gives an empty string, the same as an empty file.
            return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
        }

        bool IsExistingFolder(const std::string& path)
        {
            try
            {
                // Any exception, whether from the conversion or from the test itself, counts as
                // not a folder.
                return Pal::IO::IsDirectory(Pal::ToUtf16(path));
            }
            catch (const std::exception&)
            {
                return false;
            }
        }

        bool ReadsOne(const std::string& path)
        {
            std::string text = ReadWholeFile(path);
            // The sysfs flags read here hold "1" or "0" followed by a line feed, so only the first
            // character decides.
            return !text.empty() && text[0] == '1';
        }

        // The block device's own flag, or that of the disk a partition belongs to.
        bool IsRemovableDevice(const std::string& device)
        {
            // A device with major number 0 is taken as not removable without looking in sysfs.
            if (device.empty() || device.compare(0, 2, "0:") == 0)
                return false;
            const std::string folder = "/sys/dev/block/" + device;
            // For a partition, /sys/dev/block/M:m leads to the partition's folder, whose parent is
            // its disk, so "/../removable" reads the disk's flag. Example: "8:1" tries
            // "8:1/removable" first, then "8:1/../removable".
            return ReadsOne(folder + "/removable") || ReadsOne(folder + "/../removable");
        }

        bool IsUserMountPoint(const std::string& mountPoint)
        {
            static const char* const roots[] = {"/media", "/run/media", "/mnt"};
            for (const char* root : roots)
            {
                // A mount point below a root counts, the root itself does not: "/media/usb"
                // counts, "/media" and "/mnt" do not.
                if (mountPoint != root && IsAtOrBelow(mountPoint, root))
                    return true;
            }
            return false;
        }

        // The folders that hold the operating system and its programs.
        bool IsSystemPlace(const std::string& path)
        {
            static const char* const systemFolders[] = {"/usr",   "/etc",  "/bin",  "/sbin", "/lib",
                                                        "/lib32", "/lib64", "/libx32", "/boot", "/proc",
                                                        "/sys",   "/dev",  "/var",  "/snap"};
            for (const char* folder : systemFolders)
            {
                if (IsAtOrBelow(path, folder))
                    return true;
            }
            // /run is a system place, except /run/media, where removable media are mounted.
            return IsAtOrBelow(path, "/run") && !IsAtOrBelow(path, "/run/media");
        }

        bool IsHiddenPlace(const std::string& path)
        {
            const std::string name = BaseName(path);
            // A name starting with a dot counts as hidden; "/" has an empty last name and so does
            // not.
            return !name.empty() && name.front() == '.';
        }

        // Octal escapes of mountinfo fields: blank, tab, line feed and backslash.
        std::string DecodeMountField(const std::string& field)
        {
            std::string decoded;
            for (std::string::size_type i = 0; i < field.size(); ++i)
            {
                // An escape is decoded only when three characters follow the backslash and all of
                // them are octal digits; otherwise the backslash is kept as it is. Example:
                // "a\040b" becomes "a b".
                if (field[i] == '\\' && i + 3 < field.size())
                {
                    const std::string digits = field.substr(i + 1, 3);
                    if (digits.size() == 3 && digits.find_first_not_of("01234567") == std::string::npos)
                    {
                        decoded.push_back(static_cast<char>(std::stoi(digits, nullptr, 8)));
                        i += 3;
                        continue;
                    }
                }
                decoded.push_back(field[i]);
            }
            return decoded;
        }

        bool HasReadOnlyOption(const std::string& options)
        {
            std::istringstream stream(options);
            std::string option;
            // Options are separated by commas and compared whole, so "ro" matches but "rom" does
            // not.
            while (std::getline(stream, option, ','))
            {
                if (option == "ro")
                    return true;
            }
            return false;
        }

        std::string Unquote(std::string value)
        {
            // One pair of double quotes is stripped, and only when the value both starts and ends
            // with one.
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            return value;
        }
    }

    std::wstring GetSpecialFolder(std::int32_t csidl)
    {
        return ToWide(GetSpecialFolderText(csidl), SpecialFolderFailure);
    }

    std::wstring GetAppDataFolder()
    {
        return GetSpecialFolder(CSIDL_APPDATA);
    }

    std::wstring GetCommonAppDataFolder()
    {
        return GetSpecialFolder(CSIDL_COMMON_APPDATA);
    }

    std::wstring GetAppDataSubfolder(const std::wstring& relativePath)
    {
        // The relative path is put below the per-user configuration folder.
        return Combine(GetAppDataFolder(), relativePath);
    }

    std::wstring GetCommonAppDataSubfolder(const std::wstring& relativePath)
    {
        return Combine(GetCommonAppDataFolder(), relativePath);
    }

    std::wstring GetUserDataFolder(const std::string& company, const std::string& product)
    {
        // Example: "Acme" and "Tool" become a "Acme/Tool" subfolder of the per-user configuration
        // folder.
        return GetAppDataSubfolder(Combine(Pal::ToUtf16(company), Pal::ToUtf16(product)));
    }

    std::wstring GetCommonDataFolder(const std::string& company, const std::string& product)
    {
        return GetCommonAppDataSubfolder(Combine(Pal::ToUtf16(company), Pal::ToUtf16(product)));
    }

    std::wstring GetLogsFolder(const std::string& company, const std::string& product)
    {
        // The logs folder lies below the shared data folder, not the per-user one.
        return Combine(GetCommonDataFolder(company, product), L"Logs");
    }

    namespace
    {
        // Makes each missing folder of the path with the mode at once (for a private one, so that it
        // is never open to others, not even briefly), then sets the mode the umask may have narrowed.
        void CreateDirectoriesWithMode(const std::wstring& path, mode_t mode)
        {
            // The search starts at index 1, so that a leading separator does not yield an empty
            // first folder. Each pass takes the path up to the next separator. Example: "/a/b/c"
            // yields "/a", "/a/b" and "/a/b/c"; an empty path yields nothing to make.
            for (std::wstring::size_type end = path.find_first_of(PathSeparatorsWide, 1);;
                 end = path.find_first_of(PathSeparatorsWide, end + 1))
            {
                const std::wstring folder = path.substr(0, end);
                if (!folder.empty() && !IsDirectory(folder))
                {
                    const std::string systemFolder = ToSystemPath(folder);
                    // EEXIST means the folder appeared in the meantime, so the loop goes on; any
                    // other failure stops it, leaving CreateDirectories below to report.
                    if (::mkdir(systemFolder.c_str(), mode) == 0)
                        ::chmod(systemFolder.c_str(), mode);
                    else if (errno != EEXIST)
                        break;
                }
                if (end == std::wstring::npos)
                    break;
            }
            // Reports whatever could not be made with the usual text.
            CreateDirectories(path);
        }
    }

    void CreatePrivateDirectories(const std::wstring& path)
    {
        // 0700 gives the owner alone any access.
        CreateDirectoriesWithMode(path, 0700);
    }

    void CreateSharedDirectories(const std::wstring& path)
    {
        // 0755 lets others read and enter the folders but not change them.
        CreateDirectoriesWithMode(path, 0755);
    }

    std::wstring GetTempPath()
    {
        std::string folder;
        // An unset or empty TMPDIR means /tmp; either way the answer ends with exactly one added
        // slash when none is there.
        if (!GetEnvironment("TMPDIR", folder))
            folder = "/tmp";
        if (folder.back() != '/')
            folder.push_back('/');
        return ToWide(folder, "Cannot determine temp path.");
    }

    std::wstring GetExecutablePath()
    {
        std::vector<char> buffer(4096);
        for (;;)
        {
            // readlink adds no terminator and cuts a long target short, so a result that fills the
            // buffer means doubling the buffer and reading again.
            const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
            // An unreadable link gives an empty path, which GetExecutableDirectory passes on as it
            // is.
            if (length < 0)
                return std::wstring();
            if (static_cast<std::size_t>(length) < buffer.size())
                return Pal::ToUtf16(std::string(buffer.data(), static_cast<std::size_t>(length)));
            buffer.resize(buffer.size() * 2);
        }
    }

    std::wstring GetExecutableDirectory()
    {
        const std::wstring executable = GetExecutablePath();
        if (executable.empty())
            return executable;
        std::wstring folder;
        std::wstring name;
        std::wstring extension;
        // Only the folder part is kept. Example: "/usr/bin/app" gives "/usr/bin", and "/app" gives
        // "/".
        SplitPath(executable, folder, name, extension);
        return folder;
    }

    std::wstring GetHomeDirectory(const std::string& userName)
    {
        // A named user is only logged: the home returned is always the current user's.
        if (!userName.empty())
            PAL_LOG(Pal::Logging::Error,
                    "GetHomeDirectory for user " << userName << " not available; getting current user");
        std::string home;
        std::wstring result;
        if (TryGetHome(home))
        {
            try
            {
                result = Pal::ToUtf16(home);
            }
            catch (const std::exception&)
            {
                result.clear();
            }
        }
        // When no home is found, or it is not valid UTF-8, "/" is returned after an error is
        // logged.
        if (result.empty())
        {
            PAL_LOG(Pal::Logging::Error, "Unable to obtain home directory");
            result = L"/";
        }
        return result;
    }

    std::wstring ExpandTilde(const std::string& userName, const std::wstring& path)
    {
        if (path.empty() || path.front() != L'~')
            return path;
        const std::string text = Pal::ToUtf8(path);
        const std::string::size_type slash = text.find('/');
        // "~/docs" gives an empty user and "/docs" as the rest; "~bob" gives "bob" and an empty
        // rest.
        std::string user = slash == std::string::npos ? text.substr(1) : text.substr(1, slash - 1);
        const std::string rest = slash == std::string::npos ? std::string() : text.substr(slash);
        if (user.empty())
            user = userName;
        std::string home = Pal::ToUtf8(GetHomeDirectory(user));
        if (home.empty())
            return Pal::ToUtf16(rest);
        // Joining "/" and "/docs" gives "/docs", not "//docs".
        if (!rest.empty() && home.back() == '/')
            home.pop_back();
        // Example: home "/home/u" and "~/docs" give "/home/u/docs"; home "/" gives "/docs".
        return Pal::ToUtf16(home + rest);
    }

    std::wstring ToRootedForm(const std::wstring& path)
    {
        std::wstring rooted = ToForwardSlashes(path);
        // A drive root such as "C:/" keeps its slash; any other path longer than one character
        // loses one trailing slash.
        const bool isDriveRoot = rooted.size() == 3 && rooted.compare(1, 2, L":/") == 0;
        if (rooted.size() > 1 && rooted.back() == L'/' && !isDriveRoot)
            rooted.pop_back();
        // A drive path is returned without a leading slash; any other relative path gets one.
        // Example: "C:/x/" gives "C:/x", and "docs/a/" gives "/docs/a".
        if (rooted.size() > 2 && rooted.compare(1, 2, L":/") == 0)
            return rooted;
        if (!rooted.empty() && rooted.front() != L'/')
            rooted.insert(rooted.begin(), L'/');
        return rooted;
    }

    std::wstring ExpandUserPath(const std::wstring& path, const std::string& userName)
    {
        // An empty path is returned as it is.
        if (path.empty())
            return path;
        return ExpandTilde(userName, ToRootedForm(path));
    }

    std::vector<ShellPlace> GetShellPlaces(bool filter)
    {
        std::vector<Detail::PlaceCandidate> candidates;
        // The candidates' order matters: for a path found twice the first candidate is kept, and
        // repeated names are numbered in this order.
        candidates.push_back({"/", "File System", false, false});

        std::string home;
        // A home of "/" would only repeat the file system entry, so it and the user folders below
        // it are skipped.
        if (TryGetHome(home) && home != "/")
        {
            candidates.push_back({home, "Home", false, false});
            std::string configHome;
            // user-dirs.dirs is read from XDG_CONFIG_HOME when that holds an absolute path, and
            // from "<home>/.config" otherwise.
            if (!GetXdgFolder("XDG_CONFIG_HOME", configHome))
                configHome = home + "/.config";
            for (const std::string& folder : Detail::ParseUserDirs(ReadWholeFile(configHome + "/user-dirs.dirs"), home))
            {
                // Folders named in the file but absent on disk are left out.
                if (IsExistingFolder(folder))
                    candidates.push_back({folder, BaseName(folder), false, false});
            }
        }

        for (const Detail::MountEntry& mount : Detail::ParseMountInfo(ReadWholeFile("/proc/self/mountinfo")))
        {
            // Only mount points below /media, /run/media or /mnt are offered, with their removable
            // and read-only flags.
            if (IsUserMountPoint(mount.mountPoint))
                candidates.push_back({mount.mountPoint, BaseName(mount.mountPoint), IsRemovableDevice(mount.device),
                                      mount.readOnly});
        }
        return Detail::SelectPlaces(candidates, filter, home);
    }

    bool GetUserProfileFolder(std::wstring& path)
    {
        path.clear();
        std::string home;
        if (!TryGetHome(home))
            return false;
        try
        {
            path = Pal::ToUtf16(home);
        }
        catch (const std::exception&)
        {
            path.clear();
        }
        // False also when the home is not valid UTF-8.
        return !path.empty();
    }

    bool GetFolderPathFromLocation(std::int32_t csidl, std::wstring& path)
    {
        path.clear();
        try
        {
            path = GetSpecialFolder(csidl);
        }
        catch (const std::exception&)
        {
            path.clear();
        }
        // Every exception, an unknown CSIDL number included, becomes false with an empty path.
        return !path.empty();
    }
}

namespace Pal::IO::Detail
{
    std::vector<MountEntry> ParseMountInfo(const std::string& text)
    {
        // id parent major:minor root mount-point options [optional fields...] - type source super-options
        std::vector<MountEntry> entries;
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line))
        {
            std::istringstream fields(line);
            std::vector<std::string> values;
            std::string value;
            while (fields >> value)
                values.push_back(value);
            // Fields are split at white space, after which the six fixed fields must be present;
            // shorter lines are skipped.
            if (values.size() < 6)
                continue;
            MountEntry entry;
            entry.device = values[2];
            entry.mountPoint = DecodeMountField(values[4]);
            entry.readOnly = HasReadOnlyOption(values[5]);
            for (std::size_t index = 6; index < values.size(); ++index)
            {
                // Optional fields run up to the "-" separator; after it come the type, the source
                // and the super options, which sit at index + 3.
                if (values[index] == "-")
                {
                    if (index + 3 < values.size())
                        entry.readOnly = entry.readOnly || HasReadOnlyOption(values[index + 3]);
                    break;
                }
            }
            // Decoded mount points that are not absolute are dropped.
            if (!IsAbsolute(entry.mountPoint))
                continue;
            entries.push_back(std::move(entry));
        }
        return entries;
    }

    std::vector<std::string> ParseUserDirs(const std::string& text, const std::string& home)
    {
        // Lines such as XDG_MUSIC_DIR="$HOME/Music"; comments start with "#".
        std::vector<std::string> folders;
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line))
        {
            line = Pal::Trim(line);
            if (line.empty() || line.front() == '#')
                continue;
            const std::string::size_type equals = line.find('=');
            if (equals == std::string::npos)
                continue;
            const std::string name = Pal::Trim(line.substr(0, equals));
            // Names must start with "XDG_", end with "_DIR" and have something between them:
            // "XDG__DIR", of exactly 8 characters, is refused.
            if (name.compare(0, 4, "XDG_") != 0 || name.size() <= 8 || name.compare(name.size() - 4, 4, "_DIR") != 0)
                continue;
            std::string folder = Unquote(Pal::Trim(line.substr(equals + 1)));
            // Example: home "/home/u" and "$HOME/Music" give "/home/u/Music".
            if (folder.compare(0, 5, "$HOME") == 0)
                folder = home + folder.substr(5);
            folder = WithoutTrailingSlashes(folder);
            // A folder that is home itself, as with "$HOME/" for a folder set aside, is dropped,
            // as is any folder that is not absolute.
            if (!IsAbsolute(folder) || folder == WithoutTrailingSlashes(home))
                continue;
            folders.push_back(folder);
        }
        return folders;
    }

    std::vector<ShellPlace> SelectPlaces(const std::vector<PlaceCandidate>& candidates, bool filter,
                                         const std::string& home)
    {
        std::vector<ShellPlace> places;
        std::set<std::string> paths;
        std::map<std::string, int> nameCounts;
        for (const PlaceCandidate& candidate : candidates)
        {
            // A path is recorded before any other test, so a later candidate with the same path is
            // skipped even when the first one was filtered out.
            if (!paths.insert(candidate.path).second)
                continue;
            if (candidate.path.find('\\') != std::string::npos)
            {
                PAL_LOG(Pal::Logging::Warning, "Skipping place with a backslash in its path: " << candidate.path);
                continue;
            }
            if (filter)
            {
                // The filter drops home and everything below it, but keeps "/", which is neither
                // hidden nor a system place.
                const bool underHome = !home.empty() && home != "/" && IsAtOrBelow(candidate.path, home);
                if (candidate.removable || candidate.readOnly || IsHiddenPlace(candidate.path) || underHome ||
                    IsSystemPlace(candidate.path))
                    continue;
            }
            ShellPlace place;
            try
            {
                place.path = Pal::ToUtf16(candidate.path);
                place.displayName = Pal::ToUtf16(candidate.displayName);
            }
            catch (const std::exception&)
            {
                PAL_LOG(Pal::Logging::Warning, "Skipping place whose path is not UTF-8: " << candidate.path);
                continue;
            }
            // Names are counted only for places that are kept, so the second "Music" becomes
            // "Music (2)", and the first keeps its name.
            const int count = ++nameCounts[candidate.displayName];
            if (count > 1)
                place.displayName += L" (" + std::to_wstring(count) + L")";
            places.push_back(std::move(place));
        }
        return places;
    }
}
