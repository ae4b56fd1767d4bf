/*
 * Tests of the Pal::IO special-folder helpers on a Linux-style system, where the XDG and HOME
 * variables decide the data, config, temp and home folders. EnvironmentOverride sets a variable
 * only for its scope, and TemporaryFolder supplies real folders wherever files are created or
 * probed. The Detail parsers for mount info and user-dirs text, and the SelectPlaces filter, are
 * fed literal text and candidate lists, so their rules are checked without depending on the
 * machine. GetShellPlaces is then run against a temporary home. LogCapture routes the library's
 * log callback into a vector for the length of one test.
 */
#include "Pal/IO/SpecialFolders.h"

#include "Pal/Logging/Logging.h"
#include "Pal/RuntimeException.h"
#include "support/EnvironmentOverride.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

using TestSupport::EnvironmentOverride;
using TestSupport::TemporaryFolder;

namespace
{
    // Collects what the code logs while it lives, then puts the previous callback back.
    class LogCapture
    {
    public:
        // The object passes itself as the callback context, so the static Collect can reach this
        // object's lines.
        LogCapture() { Pal::Logging::SetLogCallback(&Collect, this); }
        // Clearing the callback on destruction stops the library from calling Collect with a
        // context that no longer exists.
        ~LogCapture() { Pal::Logging::SetLogCallback(nullptr, nullptr); }

        std::vector<std::string> lines;

    private:
        static void Collect(std::int32_t level, void* context, const char* text)
        {
            // Each entry is the numeric level, a space, then the text, in the form matched by the
            // home-directory test.
            static_cast<LogCapture*>(context)->lines.push_back(std::to_string(level) + " " + text);
        }
    };

    std::string ToNarrow(const std::wstring& text)
    {
        // Narrowing goes through std::filesystem::path, so places can be compared with plain
        // std::string paths.
        return std::filesystem::path(text).string();
    }

    bool HasPlace(const std::vector<Pal::IO::ShellPlace>& places, const std::string& path)
    {
        return std::any_of(places.begin(), places.end(),
                           [&](const Pal::IO::ShellPlace& place) { return ToNarrow(place.path) == path; });
    }

    unsigned ModeOf(const std::filesystem::path& path)
    {
        struct stat status{};
        EXPECT_EQ(0, ::stat(path.c_str(), &status));
        // Only the permission, setuid, setgid and sticky bits are kept, so results compare
        // directly against values like 0700.
        return status.st_mode & 07777;
    }

    TEST(SpecialFolders, DataFoldersFollowTheXdgVariables)
    {
        EnvironmentOverride home("HOME", "/home/tester");
        {
            EnvironmentOverride user("XDG_CONFIG_HOME", "/x/config/");
            EnvironmentOverride machine("XDG_CONFIG_DIRS", "/etc/first:/etc/second");
            // A trailing slash on XDG_CONFIG_HOME is dropped, and only the first entry of the
            // colon-separated XDG_CONFIG_DIRS is used. The per-application folders append the two
            // names, and the logs folder adds Logs under the common folder.
            EXPECT_EQ(L"/x/config", Pal::IO::GetAppDataFolder());
            EXPECT_EQ(L"/etc/first", Pal::IO::GetCommonAppDataFolder());
            EXPECT_EQ(L"/x/config/Pemvara/Vantorel", Pal::IO::GetUserDataFolder("Pemvara", "Vantorel"));
            EXPECT_EQ(L"/etc/first/Pemvara/Vantorel", Pal::IO::GetCommonDataFolder("Pemvara", "Vantorel"));
            EXPECT_EQ(L"/etc/first/Pemvara/Vantorel/Logs", Pal::IO::GetLogsFolder("Pemvara", "Vantorel"));
            EXPECT_EQ(L"/x/config/a/b", Pal::IO::GetAppDataSubfolder(L"a/b"));
        }
        {
            // Unset, empty and relative values fall back to the defaults.
            EnvironmentOverride user("XDG_CONFIG_HOME", "");
            EnvironmentOverride machine("XDG_CONFIG_DIRS", "relative/dir");
            EnvironmentOverride data("XDG_DATA_HOME", "relative");
            EXPECT_EQ(L"/home/tester/.config", Pal::IO::GetAppDataFolder());
            EXPECT_EQ(L"/etc/xdg", Pal::IO::GetCommonAppDataFolder());
            // CSIDL_LOCAL_APPDATA maps to the XDG_DATA_HOME default under HOME.
            EXPECT_EQ(L"/home/tester/.local/share", Pal::IO::GetSpecialFolder(Pal::IO::CSIDL_LOCAL_APPDATA));
        }
    }

    TEST(SpecialFolders, UnknownFolderNumbersFail)
    {
        // CSIDL_DRIVES has a mapping, and it is the filesystem root.
        EXPECT_EQ(L"/", Pal::IO::GetSpecialFolder(Pal::IO::CSIDL_DRIVES));
        // Numbers without a mapping, zero and negative ones included, must throw with a fixed
        // message. They must also make GetFolderPathFromLocation return false with its output
        // cleared.
        for (std::int32_t csidl : {0, 5, 38, -1})
        {
            try
            {
                Pal::IO::GetSpecialFolder(csidl);
                // This is reached only when the call did not throw.
                ADD_FAILURE() << csidl;
            }
            catch (const Pal::RuntimeException& error)
            {
                EXPECT_STREQ("Failed to get the CSIDL_* directory.", error.what());
            }
            std::wstring path = L"stale";
            EXPECT_FALSE(Pal::IO::GetFolderPathFromLocation(csidl, path));
            EXPECT_TRUE(path.empty());
        }
    }

    TEST(SpecialFolders, GettingDataFoldersCreatesNothing)
    {
        TemporaryFolder root;
        EnvironmentOverride user("XDG_CONFIG_HOME", root.NarrowPath() + "/config");
        EnvironmentOverride machine("XDG_CONFIG_DIRS", root.NarrowPath() + "/machine");
        Pal::IO::GetUserDataFolder("Pemvara", "Vantorel");
        Pal::IO::GetLogsFolder("Pemvara", "Vantorel");
        // The getters only compute paths; the temporary root staying empty shows that no folder
        // was made.
        EXPECT_TRUE(std::filesystem::is_empty(root.Path()));
    }

    TEST(SpecialFolders, CreatePrivateDirectoriesMakesOnlyMissingFoldersPrivate)
    {
        TemporaryFolder root;
        std::filesystem::create_directory(root.Path() / "existing");
        std::filesystem::permissions(root.Path() / "existing", std::filesystem::perms(0755));
        const std::filesystem::path target = root.Path() / "existing" / "a" / "b";

        // Only the missing levels are created, each with mode 0700, while the existing parent
        // keeps its 0755.
        Pal::IO::CreatePrivateDirectories(target.wstring());

        EXPECT_TRUE(std::filesystem::is_directory(target));
        EXPECT_EQ(0700u, ModeOf(root.Path() / "existing" / "a"));
        EXPECT_EQ(0700u, ModeOf(target));
        EXPECT_EQ(0755u, ModeOf(root.Path() / "existing"));
        // A second call changes nothing.
        Pal::IO::CreatePrivateDirectories(target.wstring());
        EXPECT_TRUE(std::filesystem::is_directory(target));
    }

    TEST(SpecialFolders, CreatePrivateDirectoriesFailsWhereAFileStands)
    {
        TemporaryFolder root;
        const std::filesystem::path file = root.WriteFile("file", "x");
        // The call throws both when a file sits on the way and when the target itself is a file.
        EXPECT_THROW(Pal::IO::CreatePrivateDirectories((file / "below").wstring()), Pal::RuntimeException);
        EXPECT_THROW(Pal::IO::CreatePrivateDirectories(file.wstring()), Pal::RuntimeException);
    }

    TEST(SpecialFolders, TempPathEndsWithASlash)
    {
        {
            EnvironmentOverride tmp("TMPDIR", "/var/scratch");
            // A slash is appended only when it is missing, and an empty TMPDIR falls back to
            // /tmp/.
            EXPECT_EQ(L"/var/scratch/", Pal::IO::GetTempPath());
        }
        {
            EnvironmentOverride tmp("TMPDIR", "/var/scratch/");
            EXPECT_EQ(L"/var/scratch/", Pal::IO::GetTempPath());
        }
        {
            EnvironmentOverride tmp("TMPDIR", "");
            EXPECT_EQ(L"/tmp/", Pal::IO::GetTempPath());
        }
    }

    TEST(SpecialFolders, ExecutablePathIsThisProgram)
    {
        const std::filesystem::path executable = Pal::IO::GetExecutablePath();
        // The result must equal the fully resolved /proc/self/exe, and the directory helper must
        // return its parent.
        EXPECT_EQ(std::filesystem::canonical("/proc/self/exe"), executable);
        EXPECT_EQ(executable.parent_path().wstring(), Pal::IO::GetExecutableDirectory());
    }

    TEST(SpecialFolders, HomeDirectoryIsTheCurrentUsersWhateverTheName)
    {
        EnvironmentOverride home("HOME", "/home/tester/");
        LogCapture log;
        // The trailing slash of HOME is dropped, and an empty user name logs nothing.
        EXPECT_EQ(L"/home/tester", Pal::IO::GetHomeDirectory(""));
        EXPECT_TRUE(log.lines.empty());
        // Any other user name is answered with the current user's home, and a single level-1
        // message says so.
        EXPECT_EQ(L"/home/tester", Pal::IO::GetHomeDirectory("bob"));
        ASSERT_EQ(1u, log.lines.size());
        EXPECT_EQ("1 GetHomeDirectory for user bob not available; getting current user", log.lines[0]);
    }

    TEST(SpecialFolders, HomeDirectoryWithoutHomeComesFromThePasswordDatabase)
    {
        // With HOME empty, the folder comes from the password database, and GetUserProfileFolder
        // must give the same path.
        EnvironmentOverride home("HOME", "");
        const std::wstring folder = Pal::IO::GetHomeDirectory("");
        EXPECT_FALSE(folder.empty());
        EXPECT_EQ(L'/', folder.front());
        std::wstring profile;
        EXPECT_TRUE(Pal::IO::GetUserProfileFolder(profile));
        EXPECT_EQ(folder, profile);
    }

    struct TildeCase
    {
        const char* home;
        const wchar_t* path;
        const wchar_t* expected;
    };

    TEST(SpecialFolders, ExpandTildeReplacesALeadingTilde)
    {
        // Only a tilde at the very start is replaced, and a ~name prefix also takes the current
        // HOME. A Windows path or a tilde inside the path is left alone. When HOME is /, the slash
        // is not doubled, so ~/docs gives /docs.
        const TildeCase cases[] = {
            {"/home/tester", L"~/docs", L"/home/tester/docs"},
            {"/home/tester", L"~bob/docs", L"/home/tester/docs"},
            {"/home/tester", L"~", L"/home/tester"},
            {"/home/tester", L"~/", L"/home/tester/"},
            {"/home/tester", L"C:\\x", L"C:\\x"},
            {"/home/tester", L"/a/~/b", L"/a/~/b"},
            {"/home/tester", L"", L""},
            {"/", L"~/docs", L"/docs"},
        };
        for (const TildeCase& c : cases)
        {
            EnvironmentOverride home("HOME", c.home);
            // HOME is set afresh for each case by the scoped override.
            EXPECT_EQ(c.expected, Pal::IO::ExpandTilde("tester", c.path)) << ToNarrow(c.path);
        }
    }

    TEST(SpecialFolders, ToRootedFormGivesOneLeadingSlash)
    {
        // Backslashes become slashes, and a trailing separator is dropped except right after a
        // drive. A missing leading slash is added, so a bare C: becomes /C:, and a UNC prefix
        // keeps its two slashes.
        const std::pair<const wchar_t*, const wchar_t*> cases[] = {
            {L"a\\b\\", L"/a/b"}, {L"C:/", L"C:/"},   {L"C:\\x\\", L"C:/x"}, {L"/x", L"/x"},
            {L"/", L"/"},         {L"", L""},         {L"x", L"/x"},         {L"/x/", L"/x"},
            {L"C:", L"/C:"},      {L"\\\\h\\s", L"//h/s"},
        };
        for (const auto& c : cases)
            EXPECT_EQ(c.second, Pal::IO::ToRootedForm(c.first)) << ToNarrow(c.first);
    }

    TEST(SpecialFolders, ExpandUserPathRootsBeforeExpanding)
    {
        EnvironmentOverride home("HOME", "/home/tester");
        EXPECT_EQ(L"", Pal::IO::ExpandUserPath(L"", "tester"));
        EXPECT_EQ(L"/a/b", Pal::IO::ExpandUserPath(L"a\\b\\", "tester"));
        // Rooting puts a slash in front, so no tilde is expanded this way.
        EXPECT_EQ(L"/~/x", Pal::IO::ExpandUserPath(L"~/x", "tester"));
    }

    TEST(SpecialFolders, MountInfoIsParsed)
    {
        // The mount point has \040 unescaped to a space. Read-only is set when ro appears either
        // in the mount options before the dash or in the filesystem options after it. Malformed
        // and blank lines yield no entry.
        const std::string text =
            "27 1 254:0 / / rw,relatime - ext4 /dev/vda rw,discard\n"
            "40 27 8:17 / /media/bob/My\\040Stick rw,nosuid shared:5 master:2 - vfat /dev/sdb1 rw,uid=1000\n"
            "41 27 8:33 / /mnt/backup rw,relatime - ext4 /dev/sdc1 ro,errors=continue\n"
            "42 27 0:25 / /mnt/iso ro,nosuid - iso9660 /dev/loop0 rw\n"
            "garbage line\n"
            "\n";
        const std::vector<Pal::IO::Detail::MountEntry> entries = Pal::IO::Detail::ParseMountInfo(text);
        ASSERT_EQ(4u, entries.size());
        EXPECT_EQ("/", entries[0].mountPoint);
        EXPECT_FALSE(entries[0].readOnly);
        EXPECT_EQ("/media/bob/My Stick", entries[1].mountPoint);
        EXPECT_EQ("8:17", entries[1].device);
        EXPECT_FALSE(entries[1].readOnly);
        EXPECT_TRUE(entries[2].readOnly) << "read-only file system";
        EXPECT_TRUE(entries[3].readOnly) << "read-only mount";
    }

    TEST(SpecialFolders, UserDirsAreParsed)
    {
        const std::string text = "# written by xdg-user-dirs-update\n"
                                 "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                 "XDG_DOWNLOAD_DIR=\"$HOME/\"\n"
                                 "XDG_MUSIC_DIR=\"/srv/music/\"\n"
                                 "XDG_BAD_DIR=\"relative\"\n"
                                 "NOT_XDG=\"/x\"\n"
                                 "  XDG_VIDEOS_DIR = \"$HOME/Videos\"  \n";
        const std::vector<std::string> folders = Pal::IO::Detail::ParseUserDirs(text, "/home/tester");
        // $HOME expands to the given home and trailing slashes are dropped. An entry that is the
        // home itself, a relative value, and keys not starting with XDG_ are left out. Spaces
        // around the key, the = sign and the value are tolerated.
        EXPECT_EQ((std::vector<std::string>{"/home/tester/Desktop", "/srv/music", "/home/tester/Videos"}), folders);
    }

    TEST(SpecialFolders, SelectPlacesFiltersTheServersView)
    {
        using Pal::IO::Detail::PlaceCandidate;
        const std::vector<PlaceCandidate> candidates = {
            {"/", "File System", false, false},
            {"/home/tester", "Home", false, false},
            {"/home/tester/Music", "Music", false, false},
            {"/home/testerX", "testerX", false, false},
            {"/srv/music", "music", false, false},
            {"/mnt/usb", "usb", true, false},
            {"/mnt/cdrom", "cdrom", false, true},
            {"/mnt/.hidden", ".hidden", false, false},
            {"/usr/share", "share", false, false},
            {"/run/user/1000", "1000", false, false},
            {"/run/media/tester/Data", "Data", false, false},
            {"/mnt/usb", "usb", false, false},
        };
        auto paths = [](const std::vector<Pal::IO::ShellPlace>& places) {
            std::vector<std::string> result;
            for (const auto& place : places)
                result.push_back(ToNarrow(place.path));
            return result;
        };

        // Unfiltered, only the later duplicate of /mnt/usb is dropped, and input order is kept.
        EXPECT_EQ((std::vector<std::string>{"/", "/home/tester", "/home/tester/Music", "/home/testerX", "/srv/music",
                                            "/mnt/usb", "/mnt/cdrom", "/mnt/.hidden", "/usr/share", "/run/user/1000",
                                            "/run/media/tester/Data"}),
                  paths(Pal::IO::Detail::SelectPlaces(candidates, false, "/home/tester")));
        // The server's view drops the home folder and everything beneath it, but not
        // /home/testerX, which only shares a prefix. It also drops the entries with either flag
        // set, hidden names, /usr and /run/user, while /run/media stays.
        EXPECT_EQ((std::vector<std::string>{"/", "/home/testerX", "/srv/music", "/run/media/tester/Data"}),
                  paths(Pal::IO::Detail::SelectPlaces(candidates, true, "/home/tester")));
    }

    TEST(SpecialFolders, SelectPlacesMakesDisplayNamesUniqueAndSkipsBackslashes)
    {
        using Pal::IO::Detail::PlaceCandidate;
        // The entry containing a backslash is skipped, and repeated display names get (2) and (3)
        // in list order.
        const std::vector<Pal::IO::ShellPlace> places = Pal::IO::Detail::SelectPlaces(
            {{"/home/a/Music", "Music", false, false},
             {"/mnt/Music", "Music", false, false},
             {"/mnt/a\\b", "a\\b", false, false},
             {"/media/x/Music", "Music", false, false}},
            false, "/home/a");
        ASSERT_EQ(3u, places.size());
        EXPECT_EQ(L"Music", places[0].displayName);
        EXPECT_EQ(L"Music (2)", places[1].displayName);
        EXPECT_EQ(L"Music (3)", places[2].displayName);
        EXPECT_EQ(L"/media/x/Music", places[2].path);
    }

    TEST(SpecialFolders, ShellPlacesListRootHomeAndExistingUserFolders)
    {
        TemporaryFolder root;
        const std::string home = root.NarrowPath() + "/home";
        std::filesystem::create_directories(home + "/Music");
        // user-dirs.dirs lists Music, which exists, and Videos, which does not. XDG_CONFIG_HOME is
        // emptied so the file is read from HOME/.config.
        root.WriteFile("home/.config/user-dirs.dirs",
                       "XDG_MUSIC_DIR=\"$HOME/Music\"\nXDG_VIDEOS_DIR=\"$HOME/Videos\"\n");
        EnvironmentOverride homeOverride("HOME", home);
        EnvironmentOverride config("XDG_CONFIG_HOME", "");

        const std::vector<Pal::IO::ShellPlace> all = Pal::IO::GetShellPlaces(false);
        // The list starts with / and then the home folder labelled Home.
        ASSERT_GE(all.size(), 3u);
        EXPECT_EQ(L"/", all[0].path);
        EXPECT_EQ(std::filesystem::path(home).wstring(), all[1].path);
        EXPECT_EQ(L"Home", all[1].displayName);
        EXPECT_TRUE(HasPlace(all, home + "/Music"));
        EXPECT_FALSE(HasPlace(all, home + "/Videos")) << "a folder that does not exist";

        const std::vector<Pal::IO::ShellPlace> filtered = Pal::IO::GetShellPlaces(true);
        EXPECT_TRUE(HasPlace(filtered, "/"));
        // The filtered list keeps / but drops the home folder and its subfolders.
        EXPECT_FALSE(HasPlace(filtered, home));
        EXPECT_FALSE(HasPlace(filtered, home + "/Music"));
        for (const Pal::IO::ShellPlace& place : all)
        {
            // In the unfiltered list, no path holds a backslash and each display name occurs
            // exactly once.
            EXPECT_EQ(std::wstring::npos, place.path.find(L'\\'));
            EXPECT_EQ(1, std::count_if(all.begin(), all.end(), [&](const Pal::IO::ShellPlace& other) {
                          return other.displayName == place.displayName;
                      }));
        }
    }
}
