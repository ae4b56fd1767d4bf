/*
 * Checks where the path getters put the user's and the machine-wide files, and which getters
 * create their folder as a side effect. Each test gets a fresh temporary root through the fixture.
 * The fixture's override points the user config home and the machine config directory into that
 * root, so each getter's result can be compared with a path built from those two folders. The
 * identity tests run their bodies in a child process started by a death test, so that an identity
 * looked up in one test cannot be seen by another.
 */
#include "Vantorel/Core/Paths.h"

#include "support/EnvironmentOverride.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sys/stat.h>

using TestSupport::DataFolderOverride;
using TestSupport::TemporaryFolder;
namespace Paths = Vantorel::Core::Paths;

namespace
{
    // Converts a getter's wide-string result through std::filesystem::path, so it compares with
    // path::string() of the expected path in the same narrow encoding.
    std::string Narrow(const std::wstring& text)
    {
        return std::filesystem::path(text).string();
    }

    std::string ReadFile(const std::filesystem::path& path)
    {
        // Binary mode keeps the bytes exactly as written, so an identity file compares with the
        // GUID text itself. A missing file leaves the stream failed, and the iterator range then
        // yields an empty string.
        std::ifstream stream(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    }

    // Member order matters here: root_ is declared before folders_, so the temporary folder exists
    // before the override is built from it, and it outlives the override when both are destroyed.
    class PathsTest : public testing::Test
    {
    protected:
        // The expected user folder is two product subfolders under the overridden user config
        // home. MachineFolder below builds the same pair under the machine config directory.
        std::filesystem::path UserFolder() const { return std::filesystem::path(folders_.UserConfigHome()) / "Pemvara" / "Vantorel"; }
        std::filesystem::path MachineFolder() const
        {
            return std::filesystem::path(folders_.MachineConfigDir()) / "Pemvara" / "Vantorel";
        }

        TemporaryFolder root_;
        DataFolderOverride folders_{root_};
    };

    TEST_F(PathsTest, UserFilesLieInTheUserFolderWhichTheyCreate)
    {
        const std::pair<std::function<std::wstring()>, const char*> getters[] = {
            {&Paths::GetLogFilePath, "vantorel.log"},
            {&Paths::GetSettingsFilePath, "vantorel.settings"},
            {&Paths::GetFileBrowserStateFilePath, "vantorel.filebrowserstate"},
            {&Paths::GetWelcomeCompletedFilePath, "vantorel.welcomeCompleted"},
            {&Paths::GetUserFolderWatchersFilePath, "vantorel.folderwatchers"},
        };
        for (const auto& getter : getters)
        {
            // The product's parent folder is removed before each getter, so every round shows that
            // this getter made the folder itself rather than finding one left by an earlier
            // getter.
            std::filesystem::remove_all(std::filesystem::path(folders_.UserConfigHome()) / "Pemvara");
            EXPECT_EQ((UserFolder() / getter.second).string(), Narrow(getter.first())) << getter.second;
            EXPECT_TRUE(std::filesystem::is_directory(UserFolder())) << getter.second;
            // Only the folder is made; the file itself is left for the caller to write.
            EXPECT_FALSE(std::filesystem::exists(UserFolder() / getter.second)) << getter.second;
        }
        // None of the user-file getters reaches the machine-wide folder.
        EXPECT_FALSE(std::filesystem::exists(MachineFolder()));
    }

    TEST_F(PathsTest, TheUserFolderIsPrivate)
    {
        EXPECT_EQ(UserFolder().string(), Narrow(Paths::GetUserDataFolder()));
        // Both the product folder and its parent must be private, because a readable parent would
        // expose the folder's name and contents listing.
        for (const std::filesystem::path& folder : {UserFolder(), UserFolder().parent_path()})
        {
            struct stat status{};
            // ASSERT stops this round if stat fails, since status would then be compared while
            // still zeroed.
            ASSERT_EQ(0, ::stat(folder.c_str(), &status));
            // Masking with 07777 drops the file-type bits of st_mode, leaving permission bits that
            // must be exactly 0700: read, write and search for the owner only.
            EXPECT_EQ(0700u, status.st_mode & 07777) << folder;
        }
    }

    TEST_F(PathsTest, MachineFilesCreateTheMachineFolderOnlyWhereTheyMust)
    {
        const std::tuple<std::function<std::wstring()>, const char*, bool> getters[] = {
            {&Paths::GetCommonFolderWatchersFilePath, "vantorel.folderwatchers", false},
            {&Paths::GetConfigFilePath, "vantorel.config", false},
            {&Paths::GetDemoConfigFilePath, "demo.config", true},
            {&Paths::GetSessionsFilePath, "vantorel.sessions", true},
            {&Paths::GetPasswordFilePath, "vantorel.passwd", true},
        };
        // creates tells whether the getter must make the machine folder. The config and common
        // watcher files are only named, while the demo config, sessions and password files make
        // it.
        for (const auto& [getter, name, creates] : getters)
        {
            std::filesystem::remove_all(std::filesystem::path(folders_.MachineConfigDir()) / "Pemvara");
            EXPECT_EQ((MachineFolder() / name).string(), Narrow(getter())) << name;
            EXPECT_EQ(creates, std::filesystem::is_directory(MachineFolder())) << name;
            EXPECT_FALSE(std::filesystem::exists(MachineFolder() / name)) << name;
        }
        EXPECT_FALSE(std::filesystem::exists(UserFolder()));
    }

    TEST_F(PathsTest, FolderGettersCreateOnRequest)
    {
        // Passing false to the folder getters only names the folders; the product folder getter
        // also leaves its folder missing.
        EXPECT_EQ(MachineFolder().string(), Narrow(Paths::GetProductDataFolder()));
        EXPECT_EQ(MachineFolder().string(), Narrow(Paths::GetCommonDataFolder(false)));
        EXPECT_EQ((MachineFolder() / "Logs").string(), Narrow(Paths::GetLogsFolder(false)));
        EXPECT_FALSE(std::filesystem::exists(MachineFolder()));

        // true makes the Logs folder together with its missing parents.
        EXPECT_EQ((MachineFolder() / "Logs").string(), Narrow(Paths::GetLogsFolder(true)));
        EXPECT_TRUE(std::filesystem::is_directory(MachineFolder() / "Logs"));
    }

    TEST_F(PathsTest, KeyAndCertificateAreOnlyInTheMachineWideFolder)
    {
        // Named there even when missing, so a file of the working directory is never taken instead.
        EXPECT_EQ((MachineFolder() / "vantorel.key").string(), Narrow(Paths::GetServerKeyFilePath()));
        EXPECT_EQ((MachineFolder() / "vantorel.crt").string(), Narrow(Paths::GetServerCertificateFilePath()));
        EXPECT_FALSE(std::filesystem::exists(MachineFolder()));
        EXPECT_FALSE(std::filesystem::exists(UserFolder()));
    }

    // The identity cache lasts as long as the process, so each of these runs in a child process of its own.
    class PathsIdentityTest : public PathsTest
    {
    protected:
        // The threadsafe style runs each child by starting the test binary again for that single
        // test, so the child begins with nothing cached from earlier calls.
        void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }

        // The child leaves without running destructors, so it removes its folders itself.
        [[noreturn]] void ExitWith(bool success)
        {
            std::filesystem::remove_all(root_.Path());
            // Exit code 0 is what ExitedWithCode(0) checks in the parent. A failed condition exits
            // with 1, because an EXPECT inside the child would not be reported to the parent.
            std::exit(success ? 0 : 1);
        }
    };

    TEST_F(PathsIdentityTest, ClientIdentityPrefersTheMachineWideFile)
    {
        // A stored machine-wide ID must be returned unchanged on two calls. No per-user file may
        // be written, and the machine file must keep its text.
        EXPECT_EXIT(
            {
                const std::string stored = "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0";
                std::filesystem::create_directories(MachineFolder());
                std::ofstream(MachineFolder() / "tolvanrix.applicationID") << stored;
                const bool same = Paths::GetClientApplicationID().ToString() == stored &&
                                  Paths::GetClientApplicationID().ToString() == stored;
                const bool nothingWritten = !std::filesystem::exists(UserFolder() / "tolvanrix.applicationID") &&
                                            ReadFile(MachineFolder() / "tolvanrix.applicationID") == stored;
                ExitWith(same && nothingWritten);
            },
            testing::ExitedWithCode(0), "");
    }

    TEST_F(PathsIdentityTest, ClientIdentityIsOtherwiseKeptPerUser)
    {
        // Without a machine-wide file, the first call makes a new ID and stores it in the user
        // folder. Later calls return that same value, and the machine folder is never created.
        EXPECT_EXIT(
            {
                const Pal::Guid first = Paths::GetClientApplicationID();
                const bool stored = ReadFile(UserFolder() / "tolvanrix.applicationID") == first.ToString();
                const bool kept = Paths::GetClientApplicationID() == first;
                const bool machineUntouched = !std::filesystem::exists(MachineFolder());
                ExitWith(stored && kept && machineUntouched);
            },
            testing::ExitedWithCode(0), "");
    }

    TEST_F(PathsIdentityTest, ApplicationIdentitiesLiveInTheirFolders)
    {
        // An ID asked for by tool name is kept in the user folder, while the product's own ID is
        // kept in the machine folder, and the two IDs must differ.
        EXPECT_EXIT(
            {
                const Pal::Guid tool = Paths::GetApplicationID("morvadel");
                const Pal::Guid product = Paths::GetProductApplicationID();
                const bool ok = ReadFile(UserFolder() / "morvadel.applicationID") == tool.ToString() &&
                                ReadFile(MachineFolder() / "vantorel.applicationID") == product.ToString() &&
                                tool != product;
                ExitWith(ok);
            },
            testing::ExitedWithCode(0), "");
    }
}
