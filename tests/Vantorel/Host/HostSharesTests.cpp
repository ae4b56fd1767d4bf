/*
 * Checks the share layer, which maps a share name and a client's relative path to files under that
 * share's folder. The fixture builds a temporary folder and a configuration with two shares:
 * "Share", whose folder exists, and "Gone", whose folder is never created. It then builds a
 * HostShares over that configuration. Each test writes files into the share, calls HostShares to
 * list, resolve, create, rename or remove, and compares the result or thrown message with what is
 * on disk. Failures are read as message text through FailureOf, so a test can require either an
 * exact user error or only that something was thrown.
 */
#include "Vantorel/Host/HostShares.h"

#include "Vantorel/Core/Types/Exceptions/UserException.h"
#include "Vantorel/Host/HostConfiguration.h"

#include "HostTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    using namespace HostTests;
    using Vantorel::Core::Types::IO::FileFolderTypes;
    using Vantorel::Core::Types::IO::MountPointInformation;
    using Vantorel::Core::Types::IO::RelativeFileInformation;
    using Vantorel::Host::HostConfiguration;
    using Vantorel::Host::HostShares;
    using Vantorel::Host::ServerSettings;

    // Compared exactly with the text every failing request on a missing or unknown share throws,
    // so rewording the message in HostShares breaks the missing-share test.
    constexpr const char* MountPointNotAvailable = "The requested mount point is not available on the remote server.";

    class HostSharesTest : public ::testing::Test
    {
    protected:
        // The body runs after all members are built, so the folders appear only after HostShares
        // exists; "gone" is never created, and "outside" is a sibling of the share that the escape
        // test aims at.
        HostSharesTest()
        {
            std::filesystem::create_directories(share());
            std::filesystem::create_directories(folder_.Path() / "outside");
        }

        std::unique_ptr<HostConfiguration> MakeConfiguration() const
        {
            ServerSettings settings;
            // The order here is the order GetShareNames and GetDiskStatus report, so later tests
            // read index 0 as Share and index 1 as Gone.
            settings.shares = {MountPointInformation(L"Share", share().wstring(), false),
                               MountPointInformation(L"Gone", (folder_.Path() / "gone").wstring(), false)};
            // The configuration file lives in the temporary folder, where the share-list test
            // reloads it with LoadServerSettings.
            return std::make_unique<HostConfiguration>(settings, (folder_.Path() / "vantorel.config").wstring());
        }

        std::filesystem::path share() const { return folder_.Path() / "share"; }

        // Lists through the lowercase name "share" while the configuration says "Share", so every
        // caller also relies on share names matching regardless of case; directories get a
        // trailing "/" so one vector comparison checks both names and which entries are folders.
        std::vector<std::wstring> Names(const std::wstring& relativePath, bool parent = false,
                                        FileFolderTypes types = FileFolderTypes::FilesAndDirectories)
        {
            std::vector<RelativeFileInformation> entries;
            shares_.ListDirectory(entries, L"share", relativePath, parent, types);
            std::vector<std::wstring> names;
            for (const RelativeFileInformation& entry : entries)
                names.push_back(entry.GetRelativePath() + (entry.IsDirectory() ? L"/" : L""));
            return names;
        }

        TestSupport::TemporaryFolder folder_;
        // Must stay between folder_ and shares_: members initialize in declaration order,
        // MakeConfiguration reads folder_, and shares_ is built from *configuration_.
        std::unique_ptr<HostConfiguration> configuration_ = MakeConfiguration();
        HostShares shares_{*configuration_};
    };

    TEST_F(HostSharesTest, ListsByNameFoldersFirstWithoutHiddenEntriesAndWithSizes)
    {
        folder_.WriteFile("share/b.txt", "12345");
        folder_.WriteFile("share/A.txt", "1");
        // Neither this dot file nor the recycle-bin folder below may appear in any listing.
        folder_.WriteFile("share/.hidden", "x");
        folder_.WriteFile("share/$RECYCLE.BIN/deleted.txt", "x");
        folder_.WriteFile("share/zdir/inner.txt", "x");
        std::filesystem::create_directories(share() / "Cdir");

        // Folders come first, then files, each group in name order; zdir is listed though only its
        // inner file was written, and the hidden entries are left out.
        EXPECT_EQ(Names(L""), (std::vector<std::wstring>{L"Cdir/", L"zdir/", L"A.txt", L"b.txt"}));
        // With parent set, a "../" entry leads the listing, and a leading "/" on the relative path
        // is accepted.
        EXPECT_EQ(Names(L"/zdir", true), (std::vector<std::wstring>{L"../", L"inner.txt"}));
        EXPECT_EQ(Names(L"", false, FileFolderTypes::Files), (std::vector<std::wstring>{L"A.txt", L"b.txt"}));
        EXPECT_EQ(Names(L"", false, FileFolderTypes::Directories), (std::vector<std::wstring>{L"Cdir/", L"zdir/"}));

        std::vector<RelativeFileInformation> entries;
        shares_.ListDirectory(entries, L"Share", L"", false, FileFolderTypes::Files);
        ASSERT_EQ(entries.size(), 2u);
        // After name order, index 1 is b.txt, whose five bytes give size 5.
        EXPECT_EQ(entries[1].GetSize(), 5);

        // ListRoot replaces the vector's contents: it held the two files and afterwards holds
        // exactly the two shares, Gone included although its folder is missing.
        shares_.ListRoot(entries, false, L"/");
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0].GetRelativePath(), L"Share");
        EXPECT_TRUE(entries[0].IsDirectory());
    }

    TEST_F(HostSharesTest, NoPathLeavesItsShareThroughDotsOrLinks)
    {
        folder_.WriteFile("outside/secret.txt", "secret");
        // One link points from inside the share to the outside folder and one to a file there, so
        // every request below would leave the share if links were followed blindly.
        std::filesystem::create_directory_symlink(folder_.Path() / "outside", share() / "link");
        std::filesystem::create_symlink(folder_.Path() / "outside" / "secret.txt", share() / "file-link");

        std::vector<RelativeFileInformation> entries;
        std::wstring path;
        std::vector<std::wstring> paths;
        for (const std::wstring relative :
             {L"..", L"a/../../outside", L"a\\..\\..\\outside", L"link", L"link/secret.txt", L"file-link"})
        {
            // Narrows each wide character to char, enough for these ASCII paths, so a failure
            // names the case it came from.
            SCOPED_TRACE(std::string(relative.begin(), relative.end()));
            EXPECT_NE(FailureOf([&]() { shares_.ListDirectory(entries, L"Share", relative, false,
                                                               FileFolderTypes::FilesAndDirectories); }),
                      "<nothing thrown>");
            // GetAbsolutePath refuses links as well as climbing names, unlike GetAbsoluteItemPaths
            // below.
            EXPECT_NE(FailureOf([&]() { shares_.GetAbsolutePath(path, L"Share", relative); }), "<nothing thrown>");
            // A download's items are only named here: the server opens them beneath the share and skips
            // those that lead outside, so a link is no failure, but a name that climbs out is.
            const bool climbs = relative.find(L"..") != std::wstring::npos;
            // The vector is compared whole, so each call replaces rather than appends; the path
            // returned is the share folder, "/" and the relative text as given, with the link left
            // unresolved.
            const std::string itemFailure = FailureOf([&]() { shares_.GetAbsoluteItemPaths(paths, L"Share", {relative}); });
            if (climbs)
                EXPECT_NE(itemFailure, "<nothing thrown>");
            else
                EXPECT_EQ(paths, (std::vector<std::wstring>{share().wstring() + L"/" + relative}));
            // Creating beneath a link or a climbing name must throw; the check after the loop
            // confirms nothing was created outside.
            EXPECT_NE(FailureOf([&]() { shares_.CreateDirectory(std::nullopt, L"Share", relative + L"/new"); }),
                      "<nothing thrown>");
            // Removing through a link or a climbing name must throw too, which the secret's
            // unchanged content below confirms.
            EXPECT_NE(FailureOf([&]() { shares_.RemoveItems(L"Share", {relative + L"/secret.txt"}); }),
                      "<nothing thrown>");
        }
        // The secret is untouched and no "new" folder appeared outside, so every refusal happened
        // before any change on disk.
        EXPECT_EQ(ReadWhole(folder_.Path() / "outside" / "secret.txt"), "secret");
        EXPECT_FALSE(std::filesystem::exists(folder_.Path() / "outside" / "new"));
        // Links are not listed: they could only lead a client astray.
        EXPECT_TRUE(Names(L"").empty());
    }

    TEST_F(HostSharesTest, ALinkThatStaysInsideTheShareIsFollowed)
    {
        folder_.WriteFile("share/real/inner.txt", "inner");
        // The relative target "real" resolves to share/real, so this link stays inside the share.
        std::filesystem::create_directory_symlink("real", share() / "alias");

        // Unlike the outward links, this one is listed, and as a folder.
        EXPECT_EQ(Names(L""), (std::vector<std::wstring>{L"alias/", L"real/"}));
        EXPECT_EQ(Names(L"alias"), (std::vector<std::wstring>{L"inner.txt"}));
        EXPECT_TRUE(shares_.RemoveItems(L"Share", {L"alias"}));
        EXPECT_EQ(ReadWhole(share() / "real" / "inner.txt"), "inner") << "removing a link leaves its target";
    }

    TEST_F(HostSharesTest, CreatesRenamesAndRemovesInsideTheShareWithoutReplacingAnything)
    {
        EXPECT_TRUE(shares_.CreateDirectory(std::nullopt, L"Share", L"/a/b"));
        EXPECT_TRUE(std::filesystem::is_directory(share() / "a" / "b"));
        folder_.WriteFile("share/a/one.txt", "one");
        folder_.WriteFile("share/a/two.txt", "two");

        std::wstring from;
        std::wstring to;
        // Rename returns false instead of replacing an existing target, and two.txt keeps its
        // content.
        EXPECT_FALSE(shares_.Rename(std::nullopt, L"Share", L"a/one.txt", L"a/two.txt", from, to));
        EXPECT_EQ(ReadWhole(share() / "a" / "two.txt"), "two");
        // On success the last argument receives the absolute path of the target.
        EXPECT_TRUE(shares_.Rename(std::nullopt, L"Share", L"a/one.txt", L"a/three.txt", from, to));
        EXPECT_EQ(std::filesystem::path(to), share() / "a" / "three.txt");
        EXPECT_EQ(ReadWhole(share() / "a" / "three.txt"), "one");

        // Removing "/" would remove the share's own folder, so it must throw and leave the folder
        // in place.
        EXPECT_NE(FailureOf([&]() { shares_.RemoveItems(L"Share", {L"/"}); }), "<nothing thrown>");
        EXPECT_TRUE(std::filesystem::exists(share()));
        EXPECT_TRUE(shares_.RemoveItems(L"Share", {L"a"}));
        EXPECT_FALSE(std::filesystem::exists(share() / "a"));
    }

    TEST_F(HostSharesTest, ABackslashSeparatesAsTheRestOfTheServerTakesIt)
    {
        // What a Windows peer uploaded as "a\\b" it can then list, rename and remove the same way.
        EXPECT_TRUE(shares_.CreateDirectory(std::nullopt, L"Share", L"a\\b"));
        // The backslash made a nested folder, not a single name holding a backslash.
        EXPECT_TRUE(std::filesystem::is_directory(share() / "a" / "b"));
        folder_.WriteFile("share/a/b/one.txt", "one");
        EXPECT_EQ(Names(L"a\\b"), (std::vector<std::wstring>{L"one.txt"}));
        std::wstring from;
        std::wstring to;
        // Backslashes work in both the source and the target of a rename.
        EXPECT_TRUE(shares_.Rename(std::nullopt, L"Share", L"a\\b\\one.txt", L"a\\two.txt", from, to));
        EXPECT_EQ(std::filesystem::path(to), share() / "a" / "two.txt");
        std::wstring path;
        shares_.GetAbsolutePath(path, L"Share", L"a\\two.txt");
        EXPECT_EQ(std::filesystem::path(path), share() / "a" / "two.txt");
        // Both items go in one call; b was left empty when one.txt moved out of it, so a ends up
        // empty.
        EXPECT_TRUE(shares_.RemoveItems(L"Share", {L"a\\two.txt", L"a\\b"}));
        EXPECT_TRUE(std::filesystem::is_empty(share() / "a"));
    }

    TEST_F(HostSharesTest, AShareWithoutItsFolderStaysListedAndItsRequestsFailWithTheUserError)
    {
        std::vector<std::wstring> names;
        // Gone is still named, in configuration order, although its folder does not exist.
        shares_.GetShareNames(names);
        EXPECT_EQ(names, (std::vector<std::wstring>{L"Share", L"Gone"}));

        std::vector<RelativeFileInformation> entries;
        std::wstring root;
        std::wstring name;
        // A missing share folder and an unknown share (Nowhere) give the same exact message,
        // whatever the request.
        const auto failures = {
            FailureOf([&]() { shares_.ListDirectory(entries, L"Gone", L"", false, FileFolderTypes::Files); }),
            FailureOf([&]() { shares_.ResolveMountPoint(L"Gone", name, root); }),
            FailureOf([&]() { shares_.GetCapacity(L"Gone"); }),
            FailureOf([&]() { shares_.ListDirectory(entries, L"Nowhere", L"", false, FileFolderTypes::Files); }),
        };
        for (const std::string& failure : failures)
            EXPECT_EQ(failure, MountPointNotAvailable);

        std::vector<Vantorel::Core::Types::IO::DiskStatus> statuses;
        std::int32_t version = 0;
        // One status per configured share in configuration order; the missing folder reports zero
        // total space instead of throwing.
        shares_.GetDiskStatus(statuses, version);
        ASSERT_EQ(statuses.size(), 2u);
        EXPECT_GT(statuses[0].totalDiskSpace, 0);
        EXPECT_EQ(statuses[1].totalDiskSpace, 0);
    }

    TEST_F(HostSharesTest, ANewShareListIsCheckedAndWrittenBeforeItCounts)
    {
        const std::int32_t before = configuration_->GetSharesVersion();
        // A relative share folder is rejected, and the version read before stays current, so a
        // refused list changes nothing.
        EXPECT_NE(FailureOf([&]() {
                      shares_.SetMountPointInformation({MountPointInformation(L"x", L"relative", false)});
                  }),
                  "<nothing thrown>");
        EXPECT_EQ(configuration_->GetSharesVersion(), before);

        const std::vector<MountPointInformation> changed = {MountPointInformation(L"Other", share().wstring(), false)};
        // The returned version exceeds the old one, and reloading the file shows the new list was
        // written.
        EXPECT_GT(shares_.SetMountPointInformation(changed), before);
        EXPECT_EQ(Vantorel::Host::LoadServerSettings((folder_.Path() / "vantorel.config").wstring()).shares, changed);
    }
}
