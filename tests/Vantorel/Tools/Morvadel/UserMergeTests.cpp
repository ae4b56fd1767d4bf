#include "Vantorel/Tools/Morvadel/UserMerge.h"

#include "FakeServerAdministration.h"
#include "Pal/IO/FileSystem.h"
#include "Pal/Text/Text.h"
#include "Vantorel/Core/Common/User/PasswordHash.h"
#include "Vantorel/Tools/Morvadel/CsvUserList.h"
#include "Vantorel/Tools/Morvadel/HomeShareResolver.h"
#include "support/ExceptionText.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    using Morvadel::ExternalUserRecord;
    using Morvadel::HomeShareResolver;
    using MorvadelTests::FakeServerAdministration;
    using Vantorel::Core::Common::User::PasswordHash;
    using Vantorel::Core::Common::User::UserAccountData;
    using Vantorel::Core::Types::IO::MountPointInformation;
    using Vantorel::Core::Types::Network::UploadDownloadLimits;

    std::vector<ExternalUserRecord> Records(const std::vector<std::string>& lines)
    {
        return Morvadel::ParseUserLines(lines);
    }

    // The server's account for a user as an earlier run would have stored it.
    UserAccountData StoredAccount(const std::string& name, const std::string& password, const std::wstring& home)
    {
        return UserAccountData(name, Pal::DateTime(), false, false, false, UploadDownloadLimits(), home,
                               PasswordHash::Compute(name, password, PasswordHash::Sha2Algorithm));
    }

    TEST(HomeShareResolverTests, SplitsTheHomeIntoShareFolderAndHomeShareName)
    {
        const struct
        {
            std::wstring home;
            std::wstring mountPointName;
            std::wstring relativePath;
            std::wstring shareName;
        } cases[] = {
            {L"/Data", L"Data", L"", L"Data"},
            {L"/Data/", L"Data", L"", L"Data"},
            {L"/Data/Staff/Bob", L"Data", L"Staff/Bob", L"Data_bob"},
            {L"\\Data\\Staff\\Bob\\", L"Data", L"Staff/Bob", L"Data_bob"},
            {L"/Data//Staff", L"Data", L"Staff", L"Data_bob"},
            {L"/Data/ Staff/ ", L"Data", L"Staff", L"Data_bob"},
            {L"/Data/Staff//Bob///", L"Data", L"Staff//Bob", L"Data_bob"},
        };
        for (const auto& c : cases)
        {
            const HomeShareResolver resolver("bob", c.home, 2);
            EXPECT_EQ(c.mountPointName, resolver.mountPointName) << Pal::ToUtf8(c.home);
            EXPECT_EQ(c.relativePath, resolver.relativePath) << Pal::ToUtf8(c.home);
            EXPECT_EQ(c.shareName, resolver.shareName) << Pal::ToUtf8(c.home);
        }
    }

    TEST(HomeShareResolverTests, RefusesHomesWithoutAShareOrLeavingTheirShare)
    {
        const struct
        {
            std::wstring home;
            std::string message;
        } cases[] = {
            {L"", "Full path is not absolute: \"\""},
            {L"Data/Bob", "Full path is not absolute: \"Data/Bob\""},
            {L"//Data", "Invalid path root: \"//Data\""},
            {L"\\\\server\\share", "Invalid path root: \"//server/share\""},
            {L"/", "Error line: 7.  Could not determine (existing) mount point."},
            {L"/ /Bob", "Error line: 7.  Could not determine (existing) mount point."},
            {L"/Data/../../etc", "Line 7 contains a home directory outside its share: '/Data/../../etc'"},
            {L"/Data/Staff\\..", "Line 7 contains a home directory outside its share: '/Data/Staff/..'"},
        };
        for (const auto& c : cases)
        {
            EXPECT_EQ(c.message, TestSupport::MessageOf([&] { HomeShareResolver("bob", c.home, 7); }))
                << Pal::ToUtf8(c.home);
        }
    }

    class UserMergeTests : public ::testing::Test
    {
    protected:
        UserMergeTests()
        {
            dataRoot = folder.WidePath() + L"/data";
            Pal::IO::CreateDirectories(dataRoot);
            server.shares = {MountPointInformation(L"data", dataRoot, true, "buffered-kind"),
                             MountPointInformation(L"Public", folder.WidePath() + L"/public", false)};
        }

        // One run's merge and sends against the fake server, as the tool does it.
        void Run(const std::vector<std::string>& lines, bool replace = false)
        {
            server.requests.clear();
            std::vector<MountPointInformation> shares = server.GetMountPointInformation();
            std::vector<UserAccountData> users = replace ? std::vector<UserAccountData>() : server.GetUserAccountData();
            Morvadel::MergeAndSend(server, shares, users, Records(lines), replace);
        }

        std::vector<std::string> Sends() const
        {
            std::vector<std::string> sends;
            for (const auto& request : server.requests)
                if (Pal::StartsWith(request, "set"))
                    sends.push_back(request);
            return sends;
        }

        TestSupport::TemporaryFolder folder;
        std::wstring dataRoot;
        FakeServerAdministration server;
    };

    TEST_F(UserMergeTests, HomeOnAnExistingShareIsFoundIgnoringLetterCase)
    {
        Run({"bob,0,0,0,0,0,,,/Data,pw"});

        EXPECT_EQ((std::vector<std::string>{"setUserAccountData"}), Sends());
        EXPECT_EQ(2u, server.shares.size());
        ASSERT_EQ(1u, server.users.size());
        EXPECT_EQ("bob", server.users[0].GetUserName());
        EXPECT_EQ(L"Data", server.users[0].GetLockedToHomeMountPoint());
        EXPECT_EQ(true, server.lastReplaceAll);
    }

    TEST_F(UserMergeTests, HomeBelowAShareGetsItsOwnShareAndFolder)
    {
        Run({"bob,0,0,0,0,0,,,\\Data\\Staff\\Bob\\,pw"});

        EXPECT_EQ((std::vector<std::string>{"setMountPointInformation", "setUserAccountData"}), Sends());
        ASSERT_EQ(3u, server.shares.size());
        const MountPointInformation& home = server.shares[2];
        EXPECT_EQ(L"Data_bob", home.displayName);
        EXPECT_EQ(dataRoot + L"/Staff/Bob", home.physicalRootPath);
        EXPECT_TRUE(home.isBuffered);
        EXPECT_EQ("buffered-kind", home.type);
        EXPECT_TRUE(Pal::IO::IsDirectory(dataRoot + L"/Staff/Bob"));
        EXPECT_EQ(L"Data_bob", server.users[0].GetLockedToHomeMountPoint());
    }

    TEST_F(UserMergeTests, ASecondRunWithTheSameFileSendsNothing)
    {
        const std::vector<std::string> lines = {"bob,0,0,0,0,0,,,/Data/Staff/Bob,pw", "amy,0,0,0,1,0,5000,,/Public,pw2"};
        Run(lines);
        Run(lines);

        EXPECT_TRUE(Sends().empty());
        EXPECT_EQ(3u, server.shares.size());
        EXPECT_EQ(2u, server.users.size());
    }

    TEST_F(UserMergeTests, AMovedHomeKeepsTheExistingHomeShareAndItsFolder)
    {
        Run({"bob,0,0,0,0,0,,,/Data/Staff/Bob,pw"});
        Run({"bob,0,0,0,0,0,,,/Data/Elsewhere,pw"});

        EXPECT_TRUE(Sends().empty());
        ASSERT_EQ(3u, server.shares.size());
        EXPECT_EQ(dataRoot + L"/Staff/Bob", server.shares[2].physicalRootPath);
        EXPECT_FALSE(Pal::IO::Exists(dataRoot + L"/Elsewhere"));
    }

    TEST_F(UserMergeTests, AChangedUserIsReplacedInPlaceAndTheOthersStay)
    {
        server.users = {StoredAccount("amy", "pw", L"Data"), StoredAccount("Bob", "old", L"Data"),
                        StoredAccount("zed", "pw", L"Data")};

        Run({"bob,0,0,0,0,0,,,/Data,new"});

        EXPECT_EQ((std::vector<std::string>{"setUserAccountData"}), Sends());
        ASSERT_EQ(3u, server.users.size());
        EXPECT_EQ("amy", server.users[0].GetUserName());
        EXPECT_EQ("bob", server.users[1].GetUserName());
        EXPECT_TRUE(PasswordHash::Verify("bob", "new", server.users[1].GetPasswordHash()));
        EXPECT_EQ("zed", server.users[2].GetUserName());
    }

    TEST_F(UserMergeTests, EveryFieldTakesPartInTheComparison)
    {
        const std::string same = "bob,0,0,0,0,0,,,/Data,pw";
        const std::vector<std::string> changed = {
            "Bob,0,0,0,0,0,,,/Data,pw",       "bob,1,0,0,0,0,,,/Data,pw",     "bob,0,0,0,1,0,,,/Data,pw",
            "bob,0,0,0,0,1,,,/Data,pw",       "bob,0,0,0,0,0,8000,,/Data,pw", "bob,0,0,0,0,0,,8000,/Data,pw",
            "bob,0,0,0,0,0,,,/Public,pw",     "bob,0,0,0,0,0,,,/data,pw",     "bob,0,0,0,0,0,,,/Data,pw2",
        };
        for (const auto& line : changed)
        {
            server.users = {StoredAccount("bob", "pw", L"Data")};
            Run({same});
            EXPECT_TRUE(Sends().empty());

            Run({line});
            EXPECT_EQ((std::vector<std::string>{"setUserAccountData"}), Sends()) << line;
        }
    }

    TEST_F(UserMergeTests, AnAdministratorHasNoHomeShareAndAlwaysCountsAsChanged)
    {
        Run({"root,0,1,0,0,0,,,/Nowhere/At/All,pw"});
        ASSERT_EQ(1u, server.users.size());
        EXPECT_TRUE(server.users[0].IsAdministrator());
        EXPECT_FALSE(server.users[0].GetAccountExpiry().has_value());
        EXPECT_EQ(L"", server.users[0].GetLockedToHomeMountPoint());
        EXPECT_EQ(2u, server.shares.size());

        // The record carries an expiry the stored administrator never has.
        Run({"root,0,1,0,0,0,,,/Nowhere/At/All,pw"});
        EXPECT_EQ((std::vector<std::string>{"setUserAccountData"}), Sends());
    }

    TEST_F(UserMergeTests, TwoLinesForOneUserMergeOneAfterTheOther)
    {
        Run({"bob,0,0,0,0,0,,,/Data,first", "BOB,0,0,0,0,0,,,/Data,second"});

        ASSERT_EQ(1u, server.users.size());
        EXPECT_EQ("BOB", server.users[0].GetUserName());
        EXPECT_TRUE(PasswordHash::Verify("BOB", "second", server.users[0].GetPasswordHash()));
    }

    TEST_F(UserMergeTests, ALaterRecordFindsTheShareAnEarlierOneAdded)
    {
        // amy's home is bob's new home share itself.
        Run({"bob,0,0,0,0,0,,,/Data/Bob,pw", "amy,0,0,0,0,0,,,/data_BOB,pw"});

        EXPECT_EQ(3u, server.shares.size());
        EXPECT_EQ(L"data_BOB", server.users[1].GetLockedToHomeMountPoint());
    }

    TEST_F(UserMergeTests, ReplaceSendsOnlyTheFileUsers)
    {
        server.users = {StoredAccount("admin", "pw", L""), StoredAccount("bob", "pw", L"Data")};

        Run({"bob,0,0,0,0,0,,,/Data,pw"}, true);

        EXPECT_EQ((std::vector<std::string>{"getMountPointInformation", "setUserAccountData"}), server.requests);
        ASSERT_EQ(1u, server.users.size());
        EXPECT_EQ("bob", server.users[0].GetUserName());
        EXPECT_EQ(true, server.lastReplaceAll);
    }

    TEST_F(UserMergeTests, ReplaceWithAnEmptyFileSendsAnEmptyUserList)
    {
        server.users = {StoredAccount("admin", "pw", L"")};

        Run({"# nobody"}, true);

        EXPECT_EQ((std::vector<std::string>{"setUserAccountData"}), Sends());
        EXPECT_TRUE(server.users.empty());
    }

    TEST_F(UserMergeTests, AMissingParentShareStopsThePassBeforeAnythingIsSent)
    {
        const std::vector<std::string> lines = {"bob,0,0,0,0,0,,,/Data/Bob,pw", "amy,0,0,0,0,0,,,/Data/Amy,pw",
                                                "eve,0,0,0,0,0,,,/Missing/Eve,pw"};

        EXPECT_EQ("Cannot locate parent share for: '/Missing/Eve', line 3",
                  TestSupport::MessageOf([&] { Run(lines); }));
        EXPECT_TRUE(Sends().empty());
        EXPECT_EQ(2u, server.shares.size());
        EXPECT_TRUE(server.users.empty());
        // Folders made for the earlier lines stay.
        EXPECT_TRUE(Pal::IO::IsDirectory(dataRoot + L"/Bob"));
        EXPECT_TRUE(Pal::IO::IsDirectory(dataRoot + L"/Amy"));
    }

    TEST_F(UserMergeTests, AHomeFolderThatCannotBeMadeStopsThePass)
    {
        folder.WriteFile("data/Blocked", "a file where the folder should go");

        EXPECT_EQ("Make directory '\"" + Pal::ToUtf8(dataRoot) + "/Blocked/Bob\"' failed.",
                  TestSupport::MessageOf([&] { Run({"bob,0,0,0,0,0,,,/Data/Blocked/Bob,pw"}); }));
        EXPECT_TRUE(Sends().empty());
    }

    TEST_F(UserMergeTests, AFailedShareSendKeepsTheUserListFromBeingSent)
    {
        server.failSendsWith = "refused";

        EXPECT_EQ("refused", TestSupport::MessageOf([&] { Run({"bob,0,0,0,0,0,,,/Data/Bob,pw"}); }));
        EXPECT_EQ((std::vector<std::string>{"setMountPointInformation"}), Sends());
    }
}
