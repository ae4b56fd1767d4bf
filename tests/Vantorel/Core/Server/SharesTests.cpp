/*
 * Tests Shares against a strict mock of the host's disk operations. Accounts locked to a home
 * share are mapped onto one root "/" and that share. Ordinary users see mount point names but
 * never host paths. Listings are routed to the host's virtual root, a named share or the home
 * share, and capacity is asked of the effective share. The physical file system is open to
 * administrators only, and share requests fail while no disk callback is set. The fixture builds
 * Shares over the shared HostCallbacks and over a PhysicalView whose single place is a temporary
 * folder.
 */
#include "Vantorel/Core/Server/Shares.h"

#include "ServerTestSupport.h"

#include "Vantorel/Core/Server/HostCallbacks.h"
#include "support/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace Vantorel::Core::Server::Testing
{
    namespace
    {
        using ::testing::_;
        using ::testing::Return;
        using ::testing::SetArgReferee;
        using ::testing::StrictMock;
        using Types::IO::FileFolderTypes;
        using Types::IO::MountPointData;
        using Types::IO::RelativeFileInformation;

        // The one-entry listing the mock writes into its output argument, so each equality shows
        // the host's listing passes through unchanged.
        const std::vector<RelativeFileInformation> Listing = {RelativeFileInformation(L"entry", false)};

        class SharesTests : public ::testing::Test
        {
        protected:
            // Members are built in declaration order, so folder_, disk_ and callbacks_ exist
            // before shares_ takes callbacks_ and a lambda that reads folder_.
            SharesTests()
                : shares_(callbacks_, PhysicalView([this]() {
                              // The physical view's only place: the temporary folder, under the
                              // name "Place" that the physical requests ask for.
                              return std::vector<Pal::IO::ShellPlace>{{folder_.WidePath(), L"Place"}};
                          }))
            {
                // Set after shares_ is built; the null-callback test shows Shares looks the
                // callback up on each request.
                callbacks_.SetDiskOperationsCallback(&disk_);
                // One file, so the administrator's physical listing has exactly one entry to
                // check.
                folder_.WriteFile("physical.txt", "p");
            }

            TestSupport::TemporaryFolder folder_;
            // Strict: any host call without an expectation fails the test, so a test with no
            // EXPECT_CALL proves the host is never asked.
            StrictMock<MockDiskOperationsCallback> disk_;
            HostCallbacks callbacks_;
            Shares shares_;
            // An ordinary user; locked_ is locked to the home share "Home"; administrator_ holds
            // administrative privilege.
            const UserAccountData user_ = MakeAccount("anna");
            const UserAccountData locked_ = MakeAccount("lena", false, L"Home");
            const UserAccountData administrator_ = MakeAccount("root", true);
        };

        TEST_F(SharesTests, ALockedUserSeesOneRootAndWorksInItsHomeShare)
        {
            // No expectation is set yet, so a locked account's root list, effective mount point
            // and mount point list are all answered without the host.
            EXPECT_EQ(shares_.GetLoginMountPoints(locked_), std::vector<std::wstring>{L"/"});
            EXPECT_EQ(Shares::GetEffectiveMountPoint(locked_, L"Public"), L"Home");
            EXPECT_EQ(Shares::GetEffectiveMountPoint(locked_, L"/"), L"Home");
            EXPECT_EQ(shares_.ListMountPoints(locked_, false), (std::vector<MountPointData>{{L"/", L"/", L"/"}}));

            // An ordinary user's login mount points are the host's share names, in the host's
            // order.
            EXPECT_CALL(disk_, GetShareNames(_)).WillOnce(SetArgReferee<0>(std::vector<std::wstring>{L"Home", L"Public"}));
            EXPECT_EQ(shares_.GetLoginMountPoints(user_), (std::vector<std::wstring>{L"Home", L"Public"}));
            EXPECT_EQ(Shares::GetEffectiveMountPoint(user_, L"Public"), L"Public");

        }

        TEST_F(SharesTests, OnlyAdministratorsLearnWhereTheSharesLie)
        {
            const std::vector<MountPointData> hostShares = {{L"Public", L"public", L"/srv/public"},
                                                            {L"Team", L"Team", L"/home/team/data"}};
            // One host call for each ListMountPoints below, administrator and user alike.
            EXPECT_CALL(disk_, GetMountPoints(_)).Times(2).WillRepeatedly(SetArgReferee<0>(hostShares));
            // An administrator gets the host's entries verbatim, paths included.
            EXPECT_EQ(shares_.ListMountPoints(administrator_, false), hostShares);
            // An ordinary user gets each entry with every field replaced by the share name, e.g.
            // {"Public", "public", "/srv/public"} becomes {"Public", "Public", "Public"}.
            EXPECT_EQ(shares_.ListMountPoints(user_, false),
                      (std::vector<MountPointData>{{L"Public", L"Public", L"Public"}, {L"Team", L"Team", L"Team"}}));
        }

        TEST_F(SharesTests, ListingsGoToTheVirtualRootOrToAShare)
        {
            // No mount point and the root path: the host's virtual root of the shares.
            EXPECT_CALL(disk_, ListRoot(_, false, std::wstring(L""))).WillOnce(SetArgReferee<0>(Listing));
            // The empty path and "/" both reach ListRoot, each passed on as given.
            EXPECT_CALL(disk_, ListRoot(_, false, std::wstring(L"/"))).WillOnce(SetArgReferee<0>(Listing));
            EXPECT_EQ(shares_.ListFileOrDirectory(user_, L"", L"", false, FileFolderTypes::FilesAndDirectories, false), Listing);
            EXPECT_EQ(shares_.ListFileOrDirectory(user_, L"", L"/", false, FileFolderTypes::FilesAndDirectories, false), Listing);

            // A named share's root, and a folder of it.
            EXPECT_CALL(disk_, ListDirectory(_, std::wstring(L"Public"), std::wstring(L"/"), true, FileFolderTypes::Files))
                .WillOnce(SetArgReferee<0>(Listing));
            EXPECT_CALL(disk_, ListDirectory(_, std::wstring(L"Public"), std::wstring(L"docs"), false,
                                             FileFolderTypes::Directories))
                .WillOnce(SetArgReferee<0>(Listing));
            // With a named share, the share, path, flag and file types are forwarded unchanged to
            // ListDirectory.
            EXPECT_EQ(shares_.ListFileOrDirectory(user_, L"Public", L"/", true, FileFolderTypes::Files, false), Listing);
            EXPECT_EQ(shares_.ListFileOrDirectory(user_, L"Public", L"docs", false, FileFolderTypes::Directories, false),
                      Listing);

            // A locked user listing "/" lists its home share's root, never the shares.
            EXPECT_CALL(disk_, ListDirectory(_, std::wstring(L"Home"), std::wstring(L"/"), false,
                                             FileFolderTypes::FilesAndDirectories))
                .WillOnce(SetArgReferee<0>(Listing));
            // The empty mount point is replaced by "Home", so the host's ListRoot is never called
            // for a locked user.
            EXPECT_EQ(shares_.ListFileOrDirectory(locked_, L"", L"/", false, FileFolderTypes::FilesAndDirectories, false),
                      Listing);
        }

        TEST_F(SharesTests, CapacityComesFromTheEffectiveShare)
        {
            // The locked account names "Public", yet the host is asked only about "Home"; its
            // figures come back unchanged.
            EXPECT_CALL(disk_, GetCapacity(std::wstring(L"Home"))).WillOnce(Return(Pal::IO::BytesTotalAndFree(100, 40)));
            EXPECT_EQ(shares_.GetCapacity(locked_, L"Public", false), Pal::IO::BytesTotalAndFree(100, 40));
        }

        TEST_F(SharesTests, OnlyAdministratorsSeeThePhysicalFileSystem)
        {
            // The last argument true selects the physical view: "Place" resolves to the temporary
            // folder and no host call is made.
            const auto listing =
                shares_.ListFileOrDirectory(administrator_, L"Place", L"", false, FileFolderTypes::Files, true);
            ASSERT_EQ(listing.size(), 1u);
            EXPECT_EQ(listing[0].GetRelativePath(), L"physical.txt");
            // One physical mount point, the fixture's single place.
            EXPECT_EQ(shares_.ListMountPoints(administrator_, true).size(), 1u);
            // The real disk behind the temporary folder, so only a positive total is checked.
            EXPECT_GT(shares_.GetCapacity(administrator_, L"Place", true).GetBytesTotal(), 0);

            for (const UserAccountData& account : {user_, locked_})
            {
                // The refusal ends with the user name; ordinary and locked accounts get it for
                // each of the three physical requests.
                const std::string refusal = "User does not have administrative privilege: " + account.GetUserName();
                EXPECT_EQ(FailureText([&]() {
                              shares_.ListFileOrDirectory(account, L"Place", L"", false, FileFolderTypes::Files, true);
                          }),
                          refusal);
                EXPECT_EQ(FailureText([&]() { shares_.ListMountPoints(account, true); }), refusal);
                EXPECT_EQ(FailureText([&]() { shares_.GetCapacity(account, L"Place", true); }), refusal);
            }
        }

        TEST_F(SharesTests, ShareRequestsNeedTheDiskOperationsCallback)
        {
            // Taken away after construction, and every request below fails on it.
            callbacks_.SetDiskOperationsCallback(nullptr);
            const std::string guard = "The disk operations callback has not been set";
            EXPECT_EQ(FailureText([&]() { shares_.GetLoginMountPoints(user_); }), guard);
            EXPECT_EQ(FailureText([&]() { shares_.ListMountPoints(user_, false); }), guard);
            EXPECT_EQ(FailureText([&]() { shares_.GetCapacity(user_, L"Public", false); }), guard);
            // The guard comes first in every listing, the physical one included.
            EXPECT_EQ(FailureText([&]() {
                          // The guard fails even the administrator's physical listing, which
                          // otherwise needs no host, so the callback check comes before the
                          // physical branch.
                          shares_.ListFileOrDirectory(administrator_, L"Place", L"", false, FileFolderTypes::Files, true);
                      }),
                      guard);
            // A locked user's mount point list needs no host.
            EXPECT_EQ(shares_.GetLoginMountPoints(locked_), std::vector<std::wstring>{L"/"});
        }
    }
}
