/*
 * Tests for LocalClient, which serves the local computer's own folders without a server. Each test
 * gets a temporary root holding a home folder and an XDG config that names Downloads and Music
 * folders, with HOME and XDG_CONFIG_HOME pointed into it. Existing folders become places, exposed
 * as mount points whose version number grows on each change. The tests cover path resolution,
 * listing, creating, removing, renaming, capacity and status, then check that server-only calls,
 * transfers and the job queue give fixed empty answers. Errors are checked by exact or prefix
 * match of the exception message.
 */
#include "Vantorel/Core/Client/LocalClient.h"

#include "Pal/IO/FileSystem.h"
#include "Pal/RuntimeException.h"
#include "Pal/Text/Utf8.h"
#include "Vantorel/Core/Types/Exceptions/UserException.h"
#include "Vantorel/Core/Types/Job/UploadData.h"
#include "support/EnvironmentOverride.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace Vantorel::Core::Client
{
    namespace
    {
        namespace fs = std::filesystem;
        using Types::IO::MountPointData;
        using Types::IO::RelativeFileInformation;

        // The local computer as the tests see it: a home folder of their own whose XDG user folders
        // ("Downloads", "Music") become places once they exist.
        class LocalClientTest : public ::testing::Test
        {
        protected:
            // Member order matters here. root_ is declared first, so its folder exists before
            // home_ is computed from it and before the overrides point HOME and XDG_CONFIG_HOME
            // inside it.
            LocalClientTest()
                : home_(root_.Path() / "home")
                , homeOverride_("HOME", home_.string())
                , configOverride_("XDG_CONFIG_HOME", (root_.Path() / "config").string())
            {
                fs::create_directories(home_);
                // The config names Downloads and Music under home, but neither folder is created
                // here, so tests add or remove them to make those places appear or vanish.
                root_.WriteFile("config/user-dirs.dirs",
                                "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\nXDG_MUSIC_DIR=\"$HOME/Music\"\n");
            }

            std::wstring Home() const { return home_.wstring(); }

            void WriteHomeFile(const std::string& relativePath, const std::string& content) const
            {
                root_.WriteFile("home/" + relativePath, content);
            }

            // Keeps each entry's relative path in listing order, so tests compare order as well as
            // content.
            static std::vector<std::wstring> Names(const std::vector<RelativeFileInformation>& listing)
            {
                std::vector<std::wstring> names;
                for (const RelativeFileInformation& entry : listing)
                    names.push_back(entry.GetRelativePath());
                return names;
            }

            // Returns a pointer into mountPoints that is valid only while that vector lives, or
            // nullptr when no entry has exactly that display name.
            static const MountPointData* FindMountPoint(const std::vector<MountPointData>& mountPoints,
                                                        const std::wstring& displayName)
            {
                const auto found = std::find_if(mountPoints.begin(), mountPoints.end(),
                                                [&](const MountPointData& m) { return m.displayName == displayName; });
                return found == mountPoints.end() ? nullptr : &*found;
            }

            TestSupport::TemporaryFolder root_;
            fs::path home_;
            TestSupport::EnvironmentOverride homeOverride_;
            TestSupport::EnvironmentOverride configOverride_;
        };

        // Fails the test when action returns normally. When action throws Pal::RuntimeException,
        // the message must match exactly; any other exception type is not caught and reaches
        // gtest.
        void ExpectRuntimeError(const std::function<void()>& action, const std::string& message)
        {
            try
            {
                action();
                ADD_FAILURE() << "expected: " << message;
            }
            catch (const Pal::RuntimeException& e)
            {
                EXPECT_EQ(message, e.what());
            }
        }

        // rfind from position 0 only looks at the start of the message, so it returns 0 exactly
        // when the message begins with prefix. For example, a message that continues with a path
        // after "File or directory does not exist: " matches that prefix.
        void ExpectRuntimeErrorStartingWith(const std::function<void()>& action, const std::string& prefix)
        {
            try
            {
                action();
                ADD_FAILURE() << "expected: " << prefix;
            }
            catch (const Pal::RuntimeException& e)
            {
                EXPECT_EQ(0u, std::string(e.what()).rfind(prefix, 0)) << e.what();
            }
        }

        // An ITransfer that is never asked for anything: the local client only holds jobs' pointers.
        class UnusedTransfer : public Types::Job::ITransfer
        {
        public:
            Types::Job::TransferAndSessionIDs Upload(const std::string&, const std::wstring&, const std::wstring&,
                                                     const std::vector<std::wstring>&, const std::wstring&,
                                                     const std::wstring&, const Types::Network::OptionalBandwidth&,
                                                     bool) override
            {
                return {};
            }
            Types::Job::TransferAndSessionIDs Download(const std::string&, const std::wstring&, const std::wstring&,
                                                       const std::wstring&, const std::vector<std::wstring>&,
                                                       const std::wstring&, const Types::Network::OptionalBandwidth&,
                                                       bool) override
            {
                return {};
            }
            bool CancelTransfer(const Pal::Guid&) override { return false; }
            bool MatchesSessionId(const Pal::Guid&) override { return false; }
            void SetDynamicBandwidth(const Types::Network::OptionalBandwidth&) override {}
            Types::Network::OptionalBandwidth GetDynamicBandwidth() override { return std::nullopt; }
            std::optional<std::int32_t> GetMaximumUdpSegmentSize() override { return std::nullopt; }
            void SetMaximumUdpSegmentSize(std::int32_t) override {}
        };
    }

    TEST_F(LocalClientTest, PlacesBecomeMountPointsNamedByTheirDisplayNames)
    {
        LocalClient client(Pal::Guid::NewGuid());

        // File System comes first with path /. Home has the mount name home and the home folder as
        // its path, and Downloads is absent because its folder has not been created.
        const std::vector<MountPointData> mountPoints = client.GetMountPoints();
        ASSERT_FALSE(mountPoints.empty());
        EXPECT_EQ(MountPointData(L"File System", L"/", L"/"), mountPoints.front());
        const MountPointData* home = FindMountPoint(mountPoints, L"Home");
        ASSERT_NE(nullptr, home);
        EXPECT_EQ(MountPointData(L"Home", L"home", Home()), *home);
        EXPECT_EQ(nullptr, FindMountPoint(mountPoints, L"Downloads")) << "a user folder that does not exist";

        // GetActualMountPoints gives the same list, since nothing changed between the calls.
        EXPECT_EQ(mountPoints, client.GetActualMountPoints());
        // The first reading replaced the empty list.
        EXPECT_EQ(1, client.GetMountPointsVersion());
    }

    TEST_F(LocalClientTest, RefreshCountsOnlyChangesOfThePlaces)
    {
        LocalClient client{Pal::Guid()};
        // The version counts changes, not refreshes. Two refreshes with no change leave it at
        // initial, Downloads appearing gives initial+1, Music appearing through the status poll
        // gives initial+2, and Music vanishing gives initial+3.
        const std::int32_t initial = client.GetMountPointsVersion();

        client.RefreshMountPoints();
        client.RefreshMountPoints();
        EXPECT_EQ(initial, client.GetMountPointsVersion());

        fs::create_directories(home_ / "Downloads");
        client.RefreshMountPoints();
        EXPECT_EQ(initial + 1, client.GetMountPointsVersion());
        // An empty relative path resolves to the place's folder itself.
        EXPECT_EQ(Home() + L"/Downloads", client.GetAbsolutePath(L"Downloads", L""));

        // The status poll refreshes the places too.
        fs::create_directories(home_ / "Music");
        const auto status = client.GetOverallStatus();
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(std::optional<std::int32_t>(initial + 2), status->MountPointsVersion());
        EXPECT_NE(nullptr, FindMountPoint(client.GetMountPoints(), L"Music"));

        fs::remove(home_ / "Music");
        client.RefreshMountPoints();
        EXPECT_EQ(initial + 3, client.GetMountPointsVersion());
        // Once Music's folder is gone, its place no longer resolves.
        ExpectRuntimeError([&] { client.GetAbsolutePath(L"Music", L""); },
                           "Mount point name must correspond to an existing local mount point.");
    }

    TEST_F(LocalClientTest, PathsResolveWhileAnotherThreadRefreshesThePlaces)
    {
        LocalClient client{Pal::Guid()};
        // The refresher creates Downloads on even rounds and removes it on odd ones, so each of
        // its 50 refreshes is a change while the main thread keeps resolving Home and reading the
        // list.
        std::thread refresher([&] {
            for (int i = 0; i < 50; ++i)
            {
                if (i % 2 == 0)
                    fs::create_directories(home_ / "Downloads");
                else
                    fs::remove(home_ / "Downloads");
                client.RefreshMountPoints();
            }
        });
        for (int i = 0; i < 500; ++i)
        {
            EXPECT_EQ(Home() + L"/x", client.GetAbsolutePath(L"Home", L"x"));
            EXPECT_FALSE(client.GetMountPoints().empty());
        }
        refresher.join();
        // One for the first reading plus 50 changes gives 51.
        EXPECT_EQ(51, client.GetMountPointsVersion());
    }

    TEST_F(LocalClientTest, MountPointNamesAreResolvedExactly)
    {
        LocalClient client{Pal::Guid()};

        EXPECT_EQ(Home() + L"/a/b.txt", client.GetAbsolutePath(L"Home", L"a/b.txt"));
        // Backslashes in the relative path become forward slashes.
        EXPECT_EQ(Home() + L"/a/b.txt", client.GetAbsolutePath(L"Home", L"a\\b.txt"));
        EXPECT_EQ(Home(), client.GetAbsolutePath(L"Home", L""));
        // The File System root already ends in /, so usr joins as /usr without a doubled
        // separator.
        EXPECT_EQ(L"/usr", client.GetAbsolutePath(L"File System", L"usr"));

        ExpectRuntimeError([&] { client.GetAbsolutePath(L"", L"a"); }, "Local mount point name must be specified.");
        // Lookup is by display name with exact case and spacing, so the mount name home, another
        // case, a trailing space and an unknown name are all rejected.
        for (const std::wstring name : {L"home", L"HOME", L"Home ", L"Nowhere"})
        {
            ExpectRuntimeError([&] { client.ListFileOrDirectory(name, L"", 3); },
                               "Mount point name must correspond to an existing local mount point.");
        }
    }

    TEST_F(LocalClientTest, ListingKeepsTheKindsTheFilterAsksFor)
    {
        fs::create_directories(home_ / "docs" / "a");
        fs::create_directories(home_ / "docs" / ".hiddenFolder");
        root_.WriteFile("home/docs/b.txt", "12345");
        // Entries whose names start with a dot appear in none of the expected listings.
        root_.WriteFile("home/docs/C.dat", "");
        root_.WriteFile("home/docs/.hidden", "x");
        LocalClient client{Pal::Guid()};

        struct Case
        {
            std::int32_t types;
            std::vector<std::wstring> names;
        };
        // types is a bit mask: 1 keeps files, 2 keeps folders, 3 keeps both and 0 keeps nothing.
        // Folders come before files, and b.txt precedes C.dat, so names are not in plain byte
        // order.
        const Case cases[] = {
            {0, {}},
            {1, {L"b.txt", L"C.dat"}},
            {2, {L"a"}},
            {3, {L"a", L"b.txt", L"C.dat"}},
        };
        for (const Case& c : cases)
        {
            EXPECT_EQ(c.names, Names(client.ListFileOrDirectory(L"Home", L"docs", c.types))) << c.types;
            // The listing and the actual listing agree for each mask.
            EXPECT_EQ(c.names, Names(client.ListActualFileOrDirectory(L"Home", L"docs", c.types))) << c.types;
        }
    }

    TEST_F(LocalClientTest, ListedEntriesCarryTheirNameKindSizePermissionsAndTime)
    {
        fs::create_directories(home_ / "docs" / "sub");
        root_.WriteFile("home/docs/b.txt", "12345");
        const std::wstring file = Home() + L"/docs/b.txt";
        // 0640 is octal; the listing must report the same permission bits and the same
        // modification seconds set here.
        ASSERT_TRUE(Pal::IO::SetPermissions(file, 0640));
        ASSERT_TRUE(Pal::IO::SetLastWriteTime(file, 1500000000));
        LocalClient client{Pal::Guid()};

        // A trailing separator on the folder gives the same names.
        for (const std::wstring folder : {L"docs", L"docs/"})
        {
            const auto listing = client.ListFileOrDirectory(L"Home", folder, 3);
            // Two entries, sub then b.txt, with the folder first.
            ASSERT_EQ(2u, listing.size());

            EXPECT_EQ(L"sub", listing[0].GetRelativePath());
            EXPECT_TRUE(listing[0].IsDirectory());
            // A folder reports size 0 but still carries permission bits.
            EXPECT_EQ(0, listing[0].GetSize());
            EXPECT_NE(0u, listing[0].GetPermissions());

            EXPECT_EQ(L"b.txt", listing[1].GetRelativePath());
            EXPECT_FALSE(listing[1].IsDirectory());
            EXPECT_EQ(5, listing[1].GetSize());
            EXPECT_EQ(0640u, listing[1].GetPermissions());
            EXPECT_EQ(1500000000, listing[1].GetLastModifiedSeconds());
        }
    }

    TEST_F(LocalClientTest, ListingAPlaceRootGivesBareNames)
    {
        fs::create_directories(home_ / "docs");
        root_.WriteFile("home/top.txt", "x");
        LocalClient client{Pal::Guid()};

        // Folders come before files here too: docs, then top.txt.
        EXPECT_EQ((std::vector<std::wstring>{L"docs", L"top.txt"}), Names(client.ListFileOrDirectory(L"Home", L"", 3)));
        // A file lists itself, by its name.
        EXPECT_EQ(std::vector<std::wstring>{L"top.txt"}, Names(client.ListFileOrDirectory(L"Home", L"top.txt", 3)));

        // The root of the whole file system ends with its separator already.
        const auto rootNames = Names(client.ListFileOrDirectory(L"File System", L"", 2));
        // usr must be among the root names, and no root name may contain a separator.
        EXPECT_NE(rootNames.end(), std::find(rootNames.begin(), rootNames.end(), L"usr"));
        for (const std::wstring& name : rootNames)
            EXPECT_EQ(std::wstring::npos, name.find(L'/')) << Pal::ToUtf8(name);
    }

    TEST_F(LocalClientTest, ListingAMissingFolderFails)
    {
        LocalClient client{Pal::Guid()};
        // Only the start of the message is checked; the text after the prefix is not compared.
        ExpectRuntimeErrorStartingWith([&] { client.ListFileOrDirectory(L"Home", L"missing", 3); },
                                       "File or directory does not exist: ");
    }

    TEST_F(LocalClientTest, CreateDirectoryMakesMissingParents)
    {
        LocalClient client{Pal::Guid()};

        // Three missing levels are made in one call, and calling again on the existing folder
        // still returns true.
        EXPECT_TRUE(client.CreateDirectory(L"Home", L"x/y/z"));
        EXPECT_TRUE(fs::is_directory(home_ / "x" / "y" / "z"));
        EXPECT_TRUE(client.CreateDirectory(L"Home", L"x/y/z")) << "an existing folder";

        WriteHomeFile("file", "");
        // A path through a regular file cannot be made, and the error text starts with this
        // prefix.
        ExpectRuntimeErrorStartingWith([&] { client.CreateDirectory(L"Home", L"file/sub"); }, "Make directory '");
        ExpectRuntimeError([&] { client.CreateDirectory(L"Nowhere", L"x"); },
                           "Mount point name must correspond to an existing local mount point.");
    }

    TEST_F(LocalClientTest, RemoveTriesEveryPathAndReportsWhetherAllWent)
    {
        WriteHomeFile("first.txt", "1");
        WriteHomeFile("third/inner/deep.txt", "3");
        LocalClient client{Pal::Guid()};

        // second.txt does not exist, so the result is false, yet first.txt and third with its
        // nested contents are still removed: each path is tried.
        EXPECT_FALSE(client.RemoveFilesOrDirectories(L"Home", {L"first.txt", L"second.txt", L"third"}));
        EXPECT_FALSE(fs::exists(home_ / "first.txt"));
        EXPECT_FALSE(fs::exists(home_ / "third"));

        WriteHomeFile("again.txt", "");
        EXPECT_TRUE(client.RemoveFilesOrDirectories(L"Home", {L"again.txt"}));
        // An empty list counts as all removed.
        EXPECT_TRUE(client.RemoveFilesOrDirectories(L"Home", {}));
    }

    TEST_F(LocalClientTest, RemoveRefusesPathsThatAreNotBelowThePlace)
    {
        WriteHomeFile("keep/file.txt", "k");
        LocalClient client{Pal::Guid()};

        try
        {
            // A valid path comes first, yet the empty path after it must stop the call before
            // anything is removed.
            client.RemoveFilesOrDirectories(L"Home", {L"keep/file.txt", L""});
            ADD_FAILURE() << "an empty path removes the place's whole folder";
        }
        catch (const Types::Exceptions::UserException& e)
        {
            EXPECT_EQ(9, static_cast<std::int32_t>(e.GetCode()));
        }

        // A climb to the parent, a climb out through a subfolder, the place root written as a dot,
        // a trailing dot and an absolute path are all refused.
        for (const std::wstring path : {L"..", L"keep/../..", L".", L"keep/.", L"/keep"})
        {
            EXPECT_THROW(client.RemoveFilesOrDirectories(L"Home", {L"keep/file.txt", path}), Pal::RuntimeException)
                << Pal::ToUtf8(path);
        }
        // Nothing was removed before the paths were checked.
        EXPECT_TRUE(fs::exists(home_ / "keep" / "file.txt"));
        EXPECT_TRUE(fs::exists(home_));
    }

    TEST_F(LocalClientTest, RenameMovesAndReplacesAnExistingFile)
    {
        WriteHomeFile("a.txt", "new");
        WriteHomeFile("b.txt", "old");
        WriteHomeFile("folder/inside.txt", "i");
        LocalClient client{Pal::Guid()};

        client.RenameFileOrDirectory(L"Home", L"a.txt", L"b.txt");
        EXPECT_FALSE(fs::exists(home_ / "a.txt"));
        // b.txt now holds a.txt's three bytes, so the existing file was replaced.
        EXPECT_EQ(3u, fs::file_size(home_ / "b.txt"));

        // Folders are moved along with their contents.
        client.RenameFileOrDirectory(L"Home", L"folder", L"renamed");
        EXPECT_TRUE(fs::exists(home_ / "renamed" / "inside.txt"));

        ExpectRuntimeError([&] { client.RenameFileOrDirectory(L"Home", L"missing", L"x"); },
                           "Could not rename file or directory.");
    }

    TEST_F(LocalClientTest, RenameRefusesPathsThatAreNotBelowThePlace)
    {
        WriteHomeFile("a.txt", "a");
        LocalClient client{Pal::Guid()};

        // A destination above the place and an empty source are both refused. The checks below
        // confirm nothing moved and nothing was created in home or in the temporary root.
        EXPECT_THROW(client.RenameFileOrDirectory(L"Home", L"a.txt", L"../a.txt"), Pal::RuntimeException);
        EXPECT_THROW(client.RenameFileOrDirectory(L"Home", L"", L"moved"), Pal::RuntimeException);
        EXPECT_TRUE(fs::exists(home_ / "a.txt"));
        EXPECT_FALSE(fs::exists(home_ / "moved"));
        EXPECT_FALSE(fs::exists(root_.Path() / "a.txt"));
    }

    TEST_F(LocalClientTest, CapacityIsThatOfThePlaceVolume)
    {
        LocalClient client{Pal::Guid()};

        const Pal::IO::BytesTotalAndFree capacity = client.GetCapacity(L"Home");
        EXPECT_GT(capacity.GetBytesTotal(), 0);
        // GetCapacity and GetActualCapacity agree on the total for the same place.
        EXPECT_EQ(capacity.GetBytesTotal(), client.GetActualCapacity(L"Home").GetBytesTotal());
        ExpectRuntimeError([&] { client.GetCapacity(L""); }, "Local mount point name must be specified.");
        // Capacity lookups apply the same exact display-name check as path lookups.
        ExpectRuntimeError([&] { client.GetActualCapacity(L"home"); },
                           "Mount point name must correspond to an existing local mount point.");
    }

    TEST_F(LocalClientTest, OverallStatusListsTheSpaceOfEveryPlaceInNameOrder)
    {
        LocalClient client(Pal::Guid::NewGuid());

        const auto status = client.GetOverallStatus();
        ASSERT_TRUE(status.has_value());
        // With no server, the identity fields, user and addresses are empty and there is no
        // transfer status or pending job; only the mount-points version and the disk list carry
        // data.
        EXPECT_TRUE(status->SessionID().IsEmpty());
        EXPECT_TRUE(status->VantorelID().IsEmpty());
        EXPECT_EQ("1970-01-01T00:00:00+00:00", status->ConnectionTime().ToIsoString());
        EXPECT_EQ("", status->UserName());
        EXPECT_EQ("", status->LocalEndPointAddress());
        EXPECT_EQ("", status->RemoteEndPointAddress());
        EXPECT_EQ(nullptr, status->TransferStatus());
        EXPECT_TRUE(status->PendingJobsSnapshots().empty());
        EXPECT_EQ(std::optional<std::int32_t>(client.GetMountPointsVersion()), status->MountPointsVersion());

        std::vector<std::wstring> names;
        // One disk entry per place, named by display name; each must report a positive total and
        // free space no larger than that total.
        for (const Types::IO::DiskStatus& disk : status->DiskStatusList())
        {
            names.push_back(disk.name);
            EXPECT_GT(disk.totalDiskSpace, 0);
            EXPECT_LE(disk.freeDiskSpace, disk.totalDiskSpace);
        }
        // Names must arrive in sorted order.
        EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
        EXPECT_NE(names.end(), std::find(names.begin(), names.end(), L"Home"));
        EXPECT_NE(names.end(), std::find(names.begin(), names.end(), L"File System"));
    }

    TEST_F(LocalClientTest, WhatNeedsAServerHasFixedAnswers)
    {
        LocalClient client(Pal::Guid::NewGuid());

        EXPECT_EQ(std::optional<Pal::Guid>(Pal::Guid()), client.GetVantorelId());
        EXPECT_FALSE(client.GetConnectionId());
        EXPECT_FALSE(client.GetSessionId());
        EXPECT_EQ(std::optional<Common::Channel::ChannelType>(Common::Channel::ChannelType::Tcp), client.GetChannelType());
        EXPECT_FALSE(client.GetUploadBandwidthLimit());
        EXPECT_FALSE(client.GetDownloadBandwidthLimit());
        EXPECT_EQ("", client.GetHost());
        EXPECT_EQ("", client.GetUsername());
        EXPECT_EQ(Types::Network::OperatingSystemType::Linux, client.GetRemoteOperatingSystemType());
        EXPECT_EQ(std::optional<Types::SoftwareVersion>(Types::SoftwareVersion(0, 0)), client.GetServerSoftwareVersion());
        EXPECT_FALSE(client.GetSessionNumericValue());
        EXPECT_FALSE(client.IsControlChannelLost());
        EXPECT_EQ(std::optional<bool>(false), client.IsSimulated());

        // Connecting returns an empty Guid whatever the channel type and client type, and
        // Disconnect neither marks the client disconnected nor changes its host.
        EXPECT_TRUE(client.Connect("host", "user", "password", Common::Channel::ChannelType::Udt,
                                   Types::Network::ClientType::Desktop)
                        .IsEmpty());
        EXPECT_TRUE(client.ConnectWithConnectionId("host", "user", Pal::Guid::NewGuid(), std::nullopt,
                                                   Types::Network::ClientType::Unattended)
                        .IsEmpty());
        client.Disconnect();
        EXPECT_FALSE(client.IsDisconnected());
        EXPECT_EQ("", client.GetHost());

        EXPECT_EQ(std::optional<bool>(false), client.IsAdministrator());
        EXPECT_EQ(std::optional<bool>(false), client.IsReadOnly());
        EXPECT_EQ(std::optional<bool>(false), client.IsLockedToRootMountPoint());
        EXPECT_EQ(std::optional<bool>(true), client.GetServerTransferCapability());
        EXPECT_EQ(std::optional<bool>(false), client.GetServerVersionCapability());
        EXPECT_TRUE(client.GetOverallStatusOfAllSessions().empty());
        // Mount point information set here is not kept, so the getter still returns an empty list.
        client.SetMountPointInformation({Types::IO::MountPointInformation(L"share", L"/srv", false)});
        EXPECT_TRUE(client.GetMountPointInformation().empty());
        const auto advanced = client.GetAdvancedInformation();
        ASSERT_NE(nullptr, advanced);
        // The advanced information holds no preferred channel type.
        EXPECT_FALSE(advanced->connectionConfiguration.preferredChannelType);
        client.SetAdvancedInformation(Common::Channel::ChannelType::Udt);
        client.SetUserAccountData({}, true);
        EXPECT_TRUE(client.GetUserAccountData().empty());
        EXPECT_TRUE(client.GetUserReportLogInformation(Pal::LocalDateTime(), Pal::LocalDateTime()).empty());
        EXPECT_EQ("", client.GetServerLogInformation());
        EXPECT_TRUE(client.ResolveFileDifference(L"/no/such/folder", {L"x"}, L"", L"").empty());
        // Each place keeps its mount point and nothing above changed them.
        EXPECT_NE(nullptr, FindMountPoint(client.GetMountPoints(), L"Home"));
    }

    TEST_F(LocalClientTest, ClientIdIsOneSharedAllZeroGuid)
    {
        LocalClient first(Pal::Guid::NewGuid());
        LocalClient second(Pal::Guid::NewGuid());

        EXPECT_TRUE(first.GetClientId().IsEmpty());
        // Both clients return a reference to the same object, whatever Guid they were built with.
        EXPECT_EQ(&first.GetClientId(), &second.GetClientId());
    }

    TEST_F(LocalClientTest, TransfersStartNothingAndReturnEmptyIdentifiers)
    {
        WriteHomeFile("send.txt", "data");
        LocalClient client{Pal::Guid()};

        // Upload and Download return an empty pair of IDs and create neither the target folder nor
        // the download folder.
        const auto upload = client.Upload("up", L"src", L"dst", {Home() + L"/send.txt"}, L"Home", L"target",
                                          Types::Network::BandwidthBitsPerSecond(1000), true);
        EXPECT_TRUE(upload.first.IsEmpty());
        EXPECT_TRUE(upload.second.IsEmpty());
        const auto download = client.Download("down", L"src", L"dst", L"Home", {L"send.txt"}, Home() + L"/in",
                                              std::nullopt, false);
        EXPECT_TRUE(download.first.IsEmpty());
        EXPECT_TRUE(download.second.IsEmpty());
        EXPECT_FALSE(fs::exists(home_ / "in"));
        EXPECT_FALSE(fs::exists(home_ / "target"));

        // Cancelling or matching any session fails, and the bandwidth set here is not kept.
        EXPECT_FALSE(client.CancelTransfer(Pal::Guid()));
        EXPECT_FALSE(client.MatchesSessionId(Pal::Guid()));
        client.SetDynamicBandwidth(Types::Network::BandwidthBitsPerSecond(5));
        EXPECT_FALSE(client.GetDynamicBandwidth());
        client.SetMaximumUdpSegmentSize(-1); // no range check here
        client.SetMaximumUdpSegmentSize(1500);
        EXPECT_FALSE(client.GetMaximumUdpSegmentSize());
    }

    TEST_F(LocalClientTest, TheTransferQueueStaysEmpty)
    {
        LocalClient client{Pal::Guid()};
        // A real UploadData holding an UnusedTransfer, whose methods the client never calls.
        std::unique_ptr<Types::Job::IUploadDownload> job = std::make_unique<Types::Job::UploadData>(
            Pal::Guid(), Pal::Guid(), "job", L"src", L"dst", L"Home", L"Home", 1, std::make_shared<UnusedTransfer>(),
            std::vector<std::wstring>{Home() + L"/x"}, L"", std::nullopt, false);
        Types::Job::IUploadDownload* const original = job.get();

        // AddTransfer takes neither the lvalue nor the moved unique_ptr: job still owns the same
        // object afterwards, and the count stays 0.
        client.AddTransfer(job);
        EXPECT_EQ(original, job.get()) << "the job stays with the caller";
        client.AddTransfer(std::move(job));
        EXPECT_EQ(original, job.get()) << "also when handed over as an rvalue";
        EXPECT_EQ(0u, client.GetTransferCount());

        Types::Job::IUploadDownload* pointer = original;
        // RemoveTransfer leaves the caller's pointer untouched.
        client.RemoveTransfer(pointer);
        EXPECT_EQ(original, pointer);

        Types::Job::IUploadDownload* out = original;
        // The Try methods return false and reset the out pointer to nullptr even when it held a
        // value.
        EXPECT_FALSE(client.TryGetFirstTransfer(&out));
        EXPECT_EQ(nullptr, out);
        out = original;
        EXPECT_FALSE(client.TryGetTransfer(Pal::Guid(), &out));
        EXPECT_EQ(nullptr, out);

        // A null out pointer is refused with a message naming that parameter.
        ExpectRuntimeError([&] { client.TryGetFirstTransfer(nullptr); }, "Null pointer: transfer");
        ExpectRuntimeError([&] { client.TryGetTransfer(Pal::Guid(), nullptr); }, "Null pointer: ret");
    }
}
