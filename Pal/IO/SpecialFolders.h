#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Pal::IO
{
    // The special folder numbers the system asks for (the Windows shell's CSIDL values, kept so that
    // callers name the folders the same way on every platform).
    constexpr std::int32_t CSIDL_DRIVES = 17;         // the computer's root, whose children are the places
    constexpr std::int32_t CSIDL_APPDATA = 26;        // base of the per-user data folder
    constexpr std::int32_t CSIDL_LOCAL_APPDATA = 28;  // the user's local (non-roaming) data
    constexpr std::int32_t CSIDL_COMMON_APPDATA = 35; // base of the machine-wide data folder
    constexpr std::int32_t CSIDL_WINDOWS = 36;        // the operating system's own folder
    constexpr std::int32_t CSIDL_SYSTEM = 37;         // the operating system's programs

    // One top-level place of the local computer.
    struct ShellPlace
    {
        std::wstring path;        // slash form
        std::wstring displayName; // unique among the places of one listing
    };

    // The folder of a special folder number, without a trailing separator:
    //   CSIDL_DRIVES         "/"
    //   CSIDL_APPDATA        $XDG_CONFIG_HOME, else the home folder + "/.config"
    //   CSIDL_LOCAL_APPDATA  $XDG_DATA_HOME, else the home folder + "/.local/share"
    //   CSIDL_COMMON_APPDATA the first entry of $XDG_CONFIG_DIRS, else "/etc/xdg"
    //   CSIDL_WINDOWS        "/usr"
    //   CSIDL_SYSTEM         "/usr/bin"
    // Relative XDG values are ignored, as the XDG rules say. Nothing is created. Any other number
    // throws "Failed to get the CSIDL_* directory.".
    std::wstring GetSpecialFolder(std::int32_t csidl);
    std::wstring GetAppDataFolder();
    std::wstring GetCommonAppDataFolder();
    std::wstring GetAppDataSubfolder(const std::wstring& relativePath);
    std::wstring GetCommonAppDataSubfolder(const std::wstring& relativePath);

    // <app data>/company/product and <common app data>/company/product; nothing is created.
    std::wstring GetUserDataFolder(const std::string& company, const std::string& product);
    std::wstring GetCommonDataFolder(const std::string& company, const std::string& product);
    // GetCommonDataFolder + "/Logs".
    std::wstring GetLogsFolder(const std::string& company, const std::string& product);

    // Creates the folder and every missing parent; the folders it makes are readable by their owner
    // only (mode 0700). Existing folders are left as they are. A folder that cannot be made throws
    // the text of CreateDirectories.
    void CreatePrivateDirectories(const std::wstring& path);
    // The same with folders that everybody may read and enter (mode 0755, whatever the umask), for
    // a machine-wide folder that other users' programs look into.
    void CreateSharedDirectories(const std::wstring& path);

    // $TMPDIR, else "/tmp/", always with a trailing slash.
    std::wstring GetTempPath();
    // The running program's file (/proc/self/exe); empty when it cannot be read.
    std::wstring GetExecutablePath();
    std::wstring GetExecutableDirectory();

    // The current user's home folder: $HOME, else the password database; "/" (logged at error
    // level) when neither has one. A user name only earns an error line: only the current user's
    // home folder is known.
    std::wstring GetHomeDirectory(const std::string& userName);
    // A leading "~" or "~user" replaced by GetHomeDirectory(user); "~" alone means userName.
    std::wstring ExpandTilde(const std::string& userName, const std::wstring& path);
    // Slash form with one leading slash and no trailing slash ("a\b\" -> "/a/b"); a drive path
    // ("C:/x") keeps its drive and a drive root ("C:/") its slash.
    std::wstring ToRootedForm(const std::wstring& path);
    // An empty path unchanged, else ExpandTilde(userName, ToRootedForm(path)).
    std::wstring ExpandUserPath(const std::wstring& path, const std::string& userName);

    // The computer's top-level places: "/", the home folder, the XDG user folders that exist and the
    // mounts under /media, /run/media and /mnt. With filter set (the server's view) the places inside
    // the home folder (the home folder too), the system folders, hidden places and removable or
    // read-only mounts are left out.
    std::vector<ShellPlace> GetShellPlaces(bool filter);

    // The current user's home folder; false (and an empty path) when it cannot be found.
    bool GetUserProfileFolder(std::wstring& path);
    // GetSpecialFolder without throwing: false (and an empty path) when there is no such folder.
    bool GetFolderPathFromLocation(std::int32_t csidl, std::wstring& path);
}

namespace Pal::IO::Detail
{
    // One line of /proc/self/mountinfo that matters for the places.
    struct MountEntry
    {
        std::string mountPoint; // octal escapes ("\040" for a blank) decoded
        std::string device;     // "major:minor"
        bool readOnly = false;  // "ro" among the mount's or the file system's options
    };

    // Lines that cannot be read are skipped.
    std::vector<MountEntry> ParseMountInfo(const std::string& text);

    // XDG_*_DIR values of a user-dirs.dirs text with "$HOME" replaced by home, in file order.
    // Entries that are the home folder itself (the XDG way of switching one off) are left out.
    std::vector<std::string> ParseUserDirs(const std::string& text, const std::string& home);

    // A place found on the computer, with what the filter asks of it.
    struct PlaceCandidate
    {
        std::string path;
        std::string displayName;
        bool removable = false;
        bool readOnly = false;
    };

    // Drops duplicates of a path and, with filter set, everything the server's view leaves out;
    // then makes the display names unique (" (2)", " (3)"... after a repeated name).
    std::vector<ShellPlace> SelectPlaces(const std::vector<PlaceCandidate>& candidates, bool filter,
                                         const std::string& home);
}
