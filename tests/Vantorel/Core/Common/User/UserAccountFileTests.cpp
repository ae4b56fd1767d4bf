/*
 * Tests that UserAccountFile saves accounts to a file and loads them back. Save writes a "data"
 * element with version 1.1 that holds the list in the file form of the record. Load checks that
 * element and its version before reading records, and throws a message for a missing file, a wrong
 * root element or an unsupported version.
 */
#include "Vantorel/Core/Common/User/UserAccountFile.h"

#include "Pal/IO/File.h"

#include "support/TemporaryFolder.h"
#include "UserAccountTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace Vantorel::Core::Common::User
{
    namespace
    {
        using Types::Network::UploadDownloadLimits;
        using UserAccountTests::FailureText;

        // An empty limits element, which each hand-written record needs in order to be read.
        const std::string Limits = "<upLoadDownloadLimits/>";
    }

    TEST(UserAccountFileTests, SavedAccountsLoadBackInTheirFileForm)
    {
        TestSupport::TemporaryFolder folder;
        const std::wstring path = folder.WidePath() + L"/vantorel.passwd";
        const std::vector<UserAccountData> accounts = {
            UserAccountData::Create("Alice", "pw", false, L"Alice Home"),
            UserAccountData("admin", std::nullopt, true, false, false, UploadDownloadLimits(), L"", "$M$00"),
        };
        UserAccountFile::Save(accounts, path);

        const std::string text = Pal::IO::ReadAllText(path);
        // The text must begin with exactly this prefix, which fixes the root element, the versions
        // and the indentation.
        EXPECT_EQ(0u, text.find("<data version=\"1.1\">\n    <userAccountDatas>\n        <userAccountData version=\"1.1\""));
        // The file form writes the mount point only as homeDirectoryRaw, never as homeDirectory.
        EXPECT_NE(std::string::npos, text.find("homeDirectoryRaw=\"/Alice%20Home\""));
        EXPECT_EQ(std::string::npos, text.find("homeDirectory="));
        EXPECT_EQ(accounts, UserAccountFile::Load(path));

        // Saving an empty list over the existing file leaves no accounts to load.
        UserAccountFile::Save({}, path);
        EXPECT_TRUE(UserAccountFile::Load(path).empty());
    }

    TEST(UserAccountFileTests, ANewFileIsReadableByItsOwnerOnly)
    {
        // The file holds password hashes.
        TestSupport::TemporaryFolder folder;
        const std::filesystem::path path = folder.Path() / "vantorel.passwd";
        UserAccountFile::Save({UserAccountData::Create("Alice", "pw", false, L"Alice Home")}, path.wstring());
        // The permissions must be exactly owner read and owner write, with no group or other bits.
        EXPECT_EQ(std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                  std::filesystem::status(path).permissions());
    }

    TEST(UserAccountFileTests, LoadChecksTheDocumentVersion)
    {
        TestSupport::TemporaryFolder folder;
        const std::string record = "<userAccountData userName=\"old\" homeDirectoryRaw=\"/Old\">" + Limits + "</userAccountData>";

        // A data element without a version is read. Its unversioned record gives the mount point
        // from homeDirectoryRaw with the slash removed.
        const auto unversioned = folder.WriteFile("a.passwd", "<data>" + record + "</data>");
        const std::vector<UserAccountData> accounts = UserAccountFile::Load(unversioned.wstring());
        ASSERT_EQ(1u, accounts.size());
        EXPECT_EQ(L"Old", accounts[0].GetLockedToHomeMountPoint());

        EXPECT_EQ(1u, UserAccountFile::Load(folder.WriteFile("b.passwd", "<data version=\"1.0\">" + record + "</data>").wstring()).size());
        // A version 2.0 document is refused even though it holds no records.
        EXPECT_EQ("Invalid XML configuration version, only supporting version 1.",
                  FailureText([&] { UserAccountFile::Load(folder.WriteFile("c.passwd", "<data version=\"2.0\"/>").wstring()); }));
        // A root element other than data is refused.
        EXPECT_EQ("Data XML node not found",
                  FailureText([&] { UserAccountFile::Load(folder.WriteFile("d.passwd", "<other/>").wstring()); }));
        // A missing file throws rather than returning an empty list.
        EXPECT_EQ("File not found.", FailureText([&] { UserAccountFile::Load(folder.WidePath() + L"/missing"); }));
    }
}
