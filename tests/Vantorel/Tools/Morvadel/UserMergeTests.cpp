/*
 * Tests the user merge, which turns parsed CSV user lines into the share and account lists sent to
 * a fake server administration. It also tests the resolver that splits a home path into a mount
 * point name, a relative folder and a home share name. The fixture builds a temporary data folder,
 * two shares and an "admin" account. Run then reads shares and users from the fake, parses the
 * lines and calls MergeAndSend logged in as "admin". Each test checks the fake's recorded "set"
 * requests, its stored shares and users, and the folders on disk; refusals are checked by their
 * exception text and by nothing having been sent.
 */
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

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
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

    // Each string is one CSV record, split by ParseUserLines; tests pass plain lines so a case
    // reads like the file it stands for.
    std::vector<ExternalUserRecord> Records(const std::vector<std::string>& lines)
    {
        return Morvadel::ParseUserLines(lines);
    }

    // The administrator every run of these tests logs in with.
    UserAccountData Administrator()
    {
        // No expiry (std::nullopt), an empty home, and a SHA-2 hash of "admin"/"secret". This
        // matches the "admin" login that Run passes to MergeAndSend and the "...,secret" admin
        // lines in the replace and lockout tests.
        return UserAccountData("admin", std::nullopt, true, false, false, UploadDownloadLimits(), L"",
                               PasswordHash::ComputeSha2("admin", "secret"));
    }

    // The server's account for a user as an earlier run would have stored it.
    UserAccountData StoredAccount(const std::string& name, const std::string& password, const std::wstring& home)
    {
        // The home is a share name such as L"Data", not a path, and the expiry is a default
        // Pal::DateTime. EveryFieldTakesPartInTheComparison shows StoredAccount("bob", "pw",
        // L"Data") compares equal to the line "bob,0,0,0,0,0,,,/Data,pw", because that run sends
        // nothing.
        return UserAccountData(name, Pal::DateTime(), false, false, false, UploadDownloadLimits(), home,
                               PasswordHash::Compute(name, password, PasswordHash::Sha2Algorithm));
    }

    // Trailing, doubled and backslash separators and blank segments are dropped before splitting.
    // The share name is the mount point name, "_" and the user name. For example,
    // "/Data/Staff/Bob" with "bob" gives "Data", "Staff/Bob" and "Data_bob". A home that is the
    // share itself ("/Data") keeps the share's own name "Data".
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
            {L"/Data/Staff//Bob///", L"Data", L"Staff/Bob", L"Data_bob"},
        };
        for (const auto& c : cases)
        {
            // The third argument is the line number that refusal messages quote.
            const HomeShareResolver resolver("bob", c.home, 2);
            EXPECT_EQ(c.mountPointName, resolver.mountPointName) << Pal::ToUtf8(c.home);
            EXPECT_EQ(c.relativePath, resolver.relativePath) << Pal::ToUtf8(c.home);
            EXPECT_EQ(c.shareName, resolver.shareName) << Pal::ToUtf8(c.home);
        }
    }

    TEST(HomeShareResolverTests, RefusesHomesWithoutAShareOrLeavingTheirShare)
    {
        const std::string controlRefusal =
            "Line 7 contains a home directory with a control, text-direction or invisible character: ";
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
            {L"/Data/./Bob", "Line 7 contains a home directory outside its share: '/Data/./Bob'"},
            {L"/Data/Bob/.", "Line 7 contains a home directory outside its share: '/Data/Bob/.'"},
            // Names the tool would create, as a folder and as a share every client lists, hold no
            // character that could hide or disguise them where they are shown.
            {L"/Data/Bo\tb", controlRefusal + "'/Data/Bo\\x09b'"},
            {L"/Data/Bo\x01" L"b", controlRefusal + "'/Data/Bo\\x01b'"},
            {L"/Data/Staff/\x9B" L"31mBob", controlRefusal + "'/Data/Staff/\\u009B31mBob'"},
            {L"/Data/Bo\x85" L"b", controlRefusal + "'/Data/Bo\\u0085b'"},
            {L"/Data/Staff\x202E" L"fdp.exe", controlRefusal + "'/Data/Staff\\u202Efdp.exe'"},
            {L"/Data/\x2066" L"Bob\x2069", controlRefusal + "'/Data/\\u2066Bob\\u2069'"},
            {L"/Data/\x200F" L"Bob", controlRefusal + "'/Data/\\u200FBob'"},
            {L"/Data/Bob\x061C", controlRefusal + "'/Data/Bob\\u061C'"},
            {L"/Data/../B\x202Eob", controlRefusal + "'/Data/../B\\u202Eob'"},
            // Characters that show as nothing: a folder "Bob" with one beside it shows as the real "Bob".
            {L"/Data/Bo\x200B" L"b", controlRefusal + "'/Data/Bo\\u200Bb'"},
            {L"/Data/\x200C" L"Bob", controlRefusal + "'/Data/\\u200CBob'"},
            {L"/Data/Bob\x200D", controlRefusal + "'/Data/Bob\\u200D'"},
            {L"/Data/B\x2060" L"ob", controlRefusal + "'/Data/B\\u2060ob'"},
            {L"/Data/B\x2064" L"ob", controlRefusal + "'/Data/B\\u2064ob'"},
            {L"/Data/\xFEFF" L"Bob", controlRefusal + "'/Data/\\uFEFFBob'"},
            // Whatever the character's name or plane: a tag character, a Hangul filler, a variation
            // selector; and a joiner outside the scripts written with it.
            {L"/Data/Bo\xE0062" L"b", controlRefusal + "'/Data/Bo\\U000E0062b'"},
            {L"/Data/\x3164" L"Bob", controlRefusal + "'/Data/\\u3164Bob'"},
            {L"/Data/Staff/Bob\xFE0F", controlRefusal + "'/Data/Staff/Bob\\uFE0F'"},
            {L"/Data/Bo\x200D" L"b", controlRefusal + "'/Data/Bo\\u200Db'"},
            {L"/Data/\x0645\x200C" L"b", controlRefusal + "'/Data/\xD9\x85\\u200Cb'"},
        };
        for (const auto& c : cases)
        {
            // MessageOf runs the lambda; its result is compared with the expected refusal text,
            // and the home is printed on a mismatch.
            EXPECT_EQ(c.message, TestSupport::MessageOf([&] { HomeShareResolver("bob", c.home, 7); }))
                << Pal::ToUtf8(c.home);
        }
    }

    // Only the folder the tool makes is judged: the share part names a share the server has already, and
    // a joiner between letters of a script written with it is part of the word.
    TEST(HomeShareResolverTests, JudgesOnlyTheFolderItMakesAndKeepsJoinersOfScriptsThatNeedThem)
    {
        // The mount point part may hold characters that the folder part may not, because it only
        // has to match an existing share name. The last refusal case above keeps its joiner out
        // only because a Latin letter follows it.
        const struct
        {
            std::wstring home;
            std::wstring mountPointName;
            std::wstring relativePath;
        } cases[] = {
            {L"/Da\xAD" L"ta/Bob", L"Da\xAD" L"ta", L"Bob"},
            {L"/Data\x202A/Bob", L"Data\x202A", L"Bob"},
            {L"/Da\x80ta", L"Da\x80ta", L""},
            {L"/\x0627\x0633\x0646\x0627\x062F\x200C\x0647\x0627/Bob", L"\x0627\x0633\x0646\x0627\x062F\x200C\x0647\x0627", L"Bob"},
            // Persian "می‌خواهم", Devanagari "क्‍ष" with its half form.
            {L"/Data/\x0645\x06CC\x200C\x062E\x0648\x0627\x0647\x0645", L"Data",
             L"\x0645\x06CC\x200C\x062E\x0648\x0627\x0647\x0645"},
            {L"/Data/Staff/\x0915\x094D\x200D\x0937", L"Data", L"Staff/\x0915\x094D\x200D\x0937"},
        };
        for (const auto& c : cases)
        {
            const HomeShareResolver resolver("bob", c.home, 2);
            EXPECT_EQ(c.mountPointName, resolver.mountPointName) << Pal::ToUtf8(c.home);
            EXPECT_EQ(c.relativePath, resolver.relativePath) << Pal::ToUtf8(c.home);
        }
    }

    class UserMergeTests : public ::testing::Test
    {
    protected:
        // The share is stored as lowercase "data" while the lines say "/Data", so every run also
        // exercises the letter-case-insensitive lookup. Only the "data" folder exists on disk;
        // "Public" is buffered=false and its folder is never created. The "data" share's buffered
        // flag and type are what HomeBelowAShareGetsItsOwnShareAndFolder expects a home share to
        // inherit.
        UserMergeTests()
        {
            dataRoot = folder.WidePath() + L"/data";
            Pal::IO::CreateDirectories(dataRoot);
            server.shares = {MountPointInformation(L"data", dataRoot, true, "buffered-kind"),
                             MountPointInformation(L"Public", folder.WidePath() + L"/public", false)};
            server.users = {Administrator()};
        }

        // One run's merge and sends against the fake server, as the tool does it, logged in as "admin".
        void Run(const std::vector<std::string>& lines, bool replace = false)
        {
            // Cleared so that Sends reports only this run's requests.
            server.requests.clear();
            std::vector<MountPointInformation> shares = server.GetMountPointInformation();
            // With replace the stored users are not fetched, which is why
            // ReplaceSendsOnlyTheFileUsers sees only getMountPointInformation before the send.
            std::vector<UserAccountData> users = replace ? std::vector<UserAccountData>() : server.GetUserAccountData();
            Morvadel::MergeAndSend(server, shares, users, Records(lines), replace, "admin");
        }

        // The server's account of that name (exact letter case); fails the test when there is none.
        const UserAccountData& User(const std::string& name) const
        {
            // Compares names exactly. Throwing, rather than returning a default, ends the test
            // with "no account named ..." instead of checking an unrelated account.
            for (const auto& account : server.users)
                if (account.GetUserName() == name)
                    return account;
            throw std::runtime_error("no account named " + name);
        }

        // Keeps only requests starting with "set", so the get requests Run itself makes never
        // count as sends.
        std::vector<std::string> Sends() const
        {
            std::vector<std::string> sends;
            for (const auto& request : server.requests)
                if (Pal::StartsWith(request, "set"))
                    sends.push_back(request);
            return sends;
        }

        // What the action throws, run as a user whom permission bits stop: as is when the test is not
        // the superuser, else in a child process that has given up root for the user "nobody" (the
        // test's folders opened to it as a system's own folders are). The child's sends and shares stay
        // in the child.
        std::string MessageAsAnUnprivilegedUser(const std::function<void()>& action)
        {
            // A process that is not root is already stopped by permission bits, so the action runs
            // in place.
            if (::geteuid() != 0)
                return TestSupport::MessageOf(action);
            // Walks from the temporary folder up to "/" (where parent_path equals the path) and
            // adds others' execute bit, so "nobody" can traverse down to the data folder.
            for (std::filesystem::path open = folder.Path(); !open.empty() && open != open.parent_path();
                 open = open.parent_path())
            {
                struct stat status = {};
                if (::stat(open.c_str(), &status) == 0 && (status.st_mode & S_IXOTH) == 0)
                    ::chmod(open.c_str(), status.st_mode | S_IXOTH);
            }
            // The pipe carries the child's message back, since the child's fixture and fake server
            // are separate copies.
            int pipeEnds[2] = {-1, -1};
            if (::pipe(pipeEnds) != 0)
                return "no pipe";
            const pid_t child = ::fork();
            // Supplementary groups and the group IDs must be dropped while still root: after
            // setresuid gives up root, the group calls would fail. If any step fails the message
            // stays "no other user", so the test's comparison shows it.
            if (child == 0)
            {
                ::close(pipeEnds[0]);
                constexpr uid_t Nobody = 65534;
                std::string message = "no other user";
                if (::setgroups(0, nullptr) == 0 && ::setresgid(Nobody, Nobody, Nobody) == 0 &&
                    ::setresuid(Nobody, Nobody, Nobody) == 0)
                    message = TestSupport::MessageOf(action);
                // A short write exits with status 1, which the parent reports. _exit ends the
                // child without unwinding, so its copy of the fixture never removes the shared
                // temporary folder.
                const ssize_t written = ::write(pipeEnds[1], message.data(), message.size());
                ::_exit(written == static_cast<ssize_t>(message.size()) ? 0 : 1);
            }
            ::close(pipeEnds[1]);
            std::string message;
            char buffer[4096];
            // Reads until end-of-file, appending each chunk, so a message longer than the buffer
            // arrives whole.
            for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof(buffer))) > 0;)
                message.append(buffer, static_cast<std::size_t>(got));
            ::close(pipeEnds[0]);
            int status = 0;
            // A failed fork (child < 0), a wait failure, a signal or a non-zero exit each mark the
            // test failed; the message read so far is still returned.
            if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
                ADD_FAILURE() << "the unprivileged child did not finish";
            return message;
        }

        // Declared first, so it is built before the constructor body uses its path for dataRoot
        // and the shares.
        TestSupport::TemporaryFolder folder;
        std::wstring dataRoot;
        FakeServerAdministration server;
    };

    // "/Data" finds the share "data", but the account keeps the line's spelling "Data". No share
    // is added, so only the user list is sent, and it is sent with replace-all set even without
    // --replace.
    TEST_F(UserMergeTests, HomeOnAnExistingShareIsFoundIgnoringLetterCase)
    {
        Run({"bob,0,0,0,0,0,,,/Data,pw"});

        EXPECT_EQ((std::vector<std::string>{"setUserAccountData"}), Sends());
        EXPECT_EQ(2u, server.shares.size());
        ASSERT_EQ(2u, server.users.size());
        EXPECT_EQ("bob", server.users[1].GetUserName());
        EXPECT_EQ(L"Data", server.users[1].GetLockedToHomeMountPoint());
        EXPECT_EQ(true, server.lastReplaceAll);
    }

    // The new share is appended after the two existing ones (index 2). Its folder is dataRoot plus
    // "/Staff/Bob", and it copies the parent share's buffered flag and type.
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
        EXPECT_EQ(L"Data_bob", User("bob").GetLockedToHomeMountPoint());
    }

    // Persian and Indic names need the zero-width joiners: a home in a share whose name holds one, and a
    // home folder whose name does, are made like any other.
    TEST_F(UserMergeTests, HomesWhoseNamesNeedZeroWidthJoinersAreMade)
    {
        // The share's name holds a zero-width joiner between two letters of its script, so it is
        // accepted as the parent share.
        const std::wstring documents = L"\x0627\x0633\x0646\x0627\x062F\x200C\x0647\x0627";
        const std::wstring documentsRoot = folder.WidePath() + L"/documents";
        Pal::IO::CreateDirectories(documentsRoot);
        server.shares.emplace_back(documents, documentsRoot, false);
        const std::wstring persianFolder = L"\x0645\x06CC\x200C\x062E\x0648\x0627\x0647\x0645";
        const std::wstring devanagariFolder = L"\x0915\x094D\x200D\x0937";

        Run({"bob,0,0,0,0,0,,,/" + Pal::ToUtf8(documents) + "/Staff/Bob,pw",
             "amy,0,0,0,0,0,,,/Data/" + Pal::ToUtf8(persianFolder) + ",pw",
             "eve,0,0,0,0,0,,,/Data/" + Pal::ToUtf8(devanagariFolder) + ",pw"});

        // Three new home shares still make one setMountPointInformation: new shares are sent
        // together before the user list.
        EXPECT_EQ((std::vector<std::string>{"setMountPointInformation", "setUserAccountData"}), Sends());
        EXPECT_TRUE(Pal::IO::IsDirectory(documentsRoot + L"/Staff/Bob"));
        EXPECT_TRUE(Pal::IO::IsDirectory(dataRoot + L"/" + persianFolder));
        EXPECT_TRUE(Pal::IO::IsDirectory(dataRoot + L"/" + devanagariFolder));
        EXPECT_EQ(documents + L"_bob", User("bob").GetLockedToHomeMountPoint());
        EXPECT_EQ(L"Data_amy", User("amy").GetLockedToHomeMountPoint());
        EXPECT_EQ(L"Data_eve", User("eve").GetLockedToHomeMountPoint());
    }

    // After the first run there are three shares (data, Public, Data_bob) and three users (admin,
    // bob, amy). Amy's home is the existing Public share, so only bob gets a new one.
    TEST_F(UserMergeTests, ASecondRunWithTheSameFileSendsNothing)
    {
        const std::vector<std::string> lines = {"bob,0,0,0,0,0,,,/Data/Staff/Bob,pw", "amy,0,0,0,1,0,5000000,,/Public,pw2"};
        Run(lines);
        Run(lines);

        EXPECT_TRUE(Sends().empty());
        EXPECT_EQ(3u, server.shares.size());
        EXPECT_EQ(3u, server.users.size());
    }

    // Bob already has the home share Data_bob. Its name is what the resolver gives for the new
    // home too, so the existing share is found and neither a new share nor the "Elsewhere" folder
    // is made.
    TEST_F(UserMergeTests, AMovedHomeKeepsTheExistingHomeShareAndItsFolder)
    {
        Run({"bob,0,0,0,0,0,,,/Data/Staff/Bob,pw"});
        Run({"bob,0,0,0,0,0,,,/Data/Elsewhere,pw"});

        EXPECT_TRUE(Sends().empty());
        ASSERT_EQ(3u, server.shares.size());
        EXPECT_EQ(dataRoot + L"/Staff/Bob", server.shares[2].physicalRootPath);
        EXPECT_FALSE(Pal::IO::Exists(dataRoot + L"/Elsewhere"));
    }

    // The line "bob" matches the stored "Bob" ignoring case. It replaces that account at index 1,
    // taking the line's spelling and new password, while amy, zed and admin keep their places.
    TEST_F(UserMergeTests, AChangedUserIsReplacedInPlaceAndTheOthersStay)
    {
        server.users = {StoredAccount("amy", "pw", L"Data"), StoredAccount("Bob", "old", L"Data"),
                        StoredAccount("zed", "pw", L"Data"), Administrator()};

        Run({"bob,0,0,0,0,0,,,/Data,new"});

        EXPECT_EQ((std::vector<std::string>{"setUserAccountData"}), Sends());
        ASSERT_EQ(4u, server.users.size());
        EXPECT_EQ("amy", server.users[0].GetUserName());
        EXPECT_EQ("bob", server.users[1].GetUserName());
        EXPECT_TRUE(PasswordHash::Verify("bob", "new", server.users[1].GetPasswordHash()));
        EXPECT_EQ("zed", server.users[2].GetUserName());
    }

    // Each changed line differs from the stored account in one field. The stored account is reset
    // before each pair; the first run must send nothing and the second exactly one user list. The
    // name's and home's letter case count as changes, though lookups ignore case.
    TEST_F(UserMergeTests, EveryFieldTakesPartInTheComparison)
    {
        const std::string same = "bob,0,0,0,0,0,,,/Data,pw";
        const std::vector<std::string> changed = {
            "Bob,0,0,0,0,0,,,/Data,pw",       "bob,1,0,0,0,0,,,/Data,pw",     "bob,0,0,0,1,0,,,/Data,pw",
            "bob,0,0,0,0,1,,,/Data,pw",       "bob,0,0,0,0,0,8000000,,/Data,pw", "bob,0,0,0,0,0,,8000000,/Data,pw",
            "bob,0,0,0,0,0,,,/Public,pw",     "bob,0,0,0,0,0,,,/data,pw",     "bob,0,0,0,0,0,,,/Data,pw2",
        };
        for (const auto& line : changed)
        {
            server.users = {StoredAccount("bob", "pw", L"Data"), Administrator()};
            Run({same});
            EXPECT_TRUE(Sends().empty());

            Run({line});
            EXPECT_EQ((std::vector<std::string>{"setUserAccountData"}), Sends()) << line;
        }
    }

    // The home path names no share, yet no error is raised and no share is made: the admin account
    // gets no expiry and an empty home.
    TEST_F(UserMergeTests, AnAdministratorHasNoHomeShareAndComparesAsTheAccountItBecomes)
    {
        Run({"root,0,1,0,0,0,,,/Nowhere/At/All,pw"});
        ASSERT_EQ(2u, server.users.size());
        EXPECT_TRUE(User("root").IsAdministrator());
        EXPECT_FALSE(User("root").GetAccountExpiry().has_value());
        EXPECT_EQ(L"", User("root").GetLockedToHomeMountPoint());
        EXPECT_EQ(2u, server.shares.size());

        // The record's expiry is no part of an administrator's account, so the same line is no change.
        Run({"root,0,1,0,0,0,,,/Nowhere/At/All,pw"});
        EXPECT_TRUE(Sends().empty());
        Run({"root,12345,1,0,0,0,,,/Nowhere/At/All,pw"});
        EXPECT_TRUE(Sends().empty());

        Run({"root,0,1,0,0,0,,,/Nowhere/At/All,other"});
        EXPECT_EQ((std::vector<std::string>{"setUserAccountData"}), Sends());
    }

    // The server would keep one account for both, the later line's rights and password winning.
    TEST_F(UserMergeTests, TwoLinesForOneUserAreRefusedBeforeAnythingIsSent)
    {
        // Copies taken before the run, to show the refused run changed neither list.
        const auto users = server.users;
        const auto shares = server.shares;
        EXPECT_EQ("Lines 1 and 2 name the same user ('bob' and 'BOB'); the server does not tell user names apart "
                  "by letter case.",
                  TestSupport::MessageOf([&] { Run({"bob,0,0,0,0,0,,,/Data,first", "BOB,0,1,0,0,0,,,/Data,second"}); }));

        EXPECT_EQ(users, server.users);
        EXPECT_EQ(shares, server.shares);
    }

    // Bob's line adds "Data_bob", and amy's "/data_BOB" finds it ignoring case within the same
    // run. Amy keeps the line's spelling, and the share count stays 3.
    TEST_F(UserMergeTests, ALaterRecordFindsTheShareAnEarlierOneAdded)
    {
        // amy's home is bob's new home share itself.
        Run({"bob,0,0,0,0,0,,,/Data/Bob,pw", "amy,0,0,0,0,0,,,/data_BOB,pw"});

        EXPECT_EQ(3u, server.shares.size());
        EXPECT_EQ(L"data_BOB", User("amy").GetLockedToHomeMountPoint());
    }

    // Eve, who is not in the file, is dropped. "ADMIN" takes the place of the stored admin, and no
    // share is needed because bob's home is the share itself.
    TEST_F(UserMergeTests, ReplaceSendsOnlyTheFileUsers)
    {
        server.users = {Administrator(), StoredAccount("bob", "pw", L"Data"), StoredAccount("eve", "pw", L"Data")};

        Run({"ADMIN,0,1,0,0,0,,,,secret", "bob,0,0,0,0,0,,,/Data,pw"}, true);

        EXPECT_EQ((std::vector<std::string>{"getMountPointInformation", "setUserAccountData"}), server.requests);
        ASSERT_EQ(2u, server.users.size());
        EXPECT_EQ("ADMIN", server.users[0].GetUserName());
        EXPECT_EQ("bob", server.users[1].GetUserName());
        EXPECT_EQ(true, server.lastReplaceAll);
    }

    // The sent list replaces every account: one that would lock out the administrator who runs the
    // sync is refused before anything is sent, with or without --replace.
    TEST_F(UserMergeTests, AListThatWouldLockOutTheAdministratorIsNeverSent)
    {
        // The cases cover a comment-only file, an empty file, no admin line, another admin only,
        // an admin line with its sixth field set, and "admin" as a non-administrator. The last
        // case shows, without --replace, that the file's line overrides the stored admin. Each
        // case starts from a stored admin and bob, and both stay.
        const std::string refusal = "Nothing was sent: the user list would no longer hold 'admin', the administrator "
                                    "this run logged in with, as an enabled administrator. Add that user to the "
                                    "file as an administrator.";
        const struct
        {
            std::vector<std::string> lines;
            bool replace;
        } cases[] = {
            {{"# nobody"}, true},
            {{}, true},
            {{"bob,0,0,0,0,0,,,/Data,pw"}, true},
            {{"root,0,1,0,0,0,,,,pw"}, true},
            {{"admin,0,1,0,0,1,,,,secret"}, true},
            {{"admin,0,0,0,0,0,,,/Data,secret"}, true},
            {{"admin,0,0,0,0,0,,,/Data,secret"}, false},
            {{"bob,0,0,0,0,0,,,/Data,pw", "admin,0,1,0,0,1,,,,secret"}, false},
        };
        for (const auto& c : cases)
        {
            server.users = {Administrator(), StoredAccount("bob", "old", L"Data")};
            EXPECT_EQ(refusal, TestSupport::MessageOf([&] { Run(c.lines, c.replace); }))
                << (c.lines.empty() ? "" : c.lines.back());
            EXPECT_TRUE(Sends().empty());
            ASSERT_EQ(2u, server.users.size());
            EXPECT_TRUE(server.users[0].IsAdministrator());
        }
    }

    // The home share's name is the parent share's, "_" and the user's: the longest user name the server
    // takes may still make a share name it refuses, and then nothing may be sent.
    TEST_F(UserMergeTests, AHomeShareNameLongerThanTheServerReadsStopsThePassBeforeAnythingIsSent)
    {
        // The name is 765 - 5 = 760 'u', so "Data_" plus it is 765 characters and is accepted. One
        // more character is refused, and the message shows its first 64 characters ("Data_" and 59
        // 'u') followed by "...". The "Long" folder is never made, so the length is checked before
        // the folder is created.
        const std::string longest(765 - std::string("Data_").size(), 'u');
        Run({longest + ",0,0,0,0,0,,,/Data/Fits,pw"});
        EXPECT_EQ((std::vector<std::string>{"setMountPointInformation", "setUserAccountData"}), Sends());

        const std::string tooLong = longest + "v";
        EXPECT_EQ("Line 1 would make a home share whose name is longer than the server accepts: 'Data_" +
                      std::string(59, 'u') + "...'",
                  TestSupport::MessageOf([&] { Run({tooLong + ",0,0,0,0,0,,,/Data/Long,pw"}); }));
        EXPECT_TRUE(Sends().empty());
        EXPECT_FALSE(Pal::IO::IsDirectory(dataRoot + L"/Long"));
    }

    TEST_F(UserMergeTests, AMissingParentShareStopsThePassBeforeAnythingIsSent)
    {
        // The third line has no parent share. The first two lines' folders are already made and
        // stay, but neither list is sent: two shares and the one admin remain.
        const std::vector<std::string> lines = {"bob,0,0,0,0,0,,,/Data/Bob,pw", "amy,0,0,0,0,0,,,/Data/Amy,pw",
                                                "eve,0,0,0,0,0,,,/Missing/Eve,pw"};

        EXPECT_EQ("Cannot locate parent share for: '/Missing/Eve', line 3",
                  TestSupport::MessageOf([&] { Run(lines); }));
        EXPECT_TRUE(Sends().empty());
        EXPECT_EQ(2u, server.shares.size());
        EXPECT_EQ(1u, server.users.size());
        // Folders made for the earlier lines stay.
        EXPECT_TRUE(Pal::IO::IsDirectory(dataRoot + L"/Bob"));
        EXPECT_TRUE(Pal::IO::IsDirectory(dataRoot + L"/Amy"));
    }

    // The tool has no log to look in: its message says why the folder could not be made.
    TEST_F(UserMergeTests, AHomeFolderThatCannotBeMadeStopsThePassAndSaysWhy)
    {
        // The cases are a file where a folder must go, a share whose own folder does not exist, a
        // read-only folder, and a 300-character name. The read-only case fails only without root,
        // so it runs through MessageAsAnUnprivilegedUser. Three shares means the added "Gone"
        // share and no new one.
        folder.WriteFile("data/Blocked", "a file where the folder should go");
        Pal::IO::CreateDirectories(dataRoot + L"/Locked");
        ASSERT_EQ(0, ::chmod(Pal::ToUtf8(dataRoot + L"/Locked").c_str(), 0555));
        // A share whose own folder is gone fails the same way as any other folder that cannot be made.
        server.shares.push_back(MountPointInformation(L"Gone", folder.WidePath() + L"/gone", false));
        const std::string data = Pal::ToUtf8(dataRoot);
        const std::string gone = folder.NarrowPath() + "/gone";
        const struct
        {
            std::string home;
            std::string message;
            bool needsPermissionChecks;
        } cases[] = {
            {"/Data/Blocked/Bob",
             "Make directory '\"" + data + "/Blocked/Bob\"' failed. Reason: Not a directory", false},
            {"/Gone/Bob", "Make directory '\"" + gone + "/Bob\"' failed. Reason: Cannot open root folder \"" + gone +
                              "\": No such file or directory", false},
            {"/Data/Locked/Bob",
             "Make directory '\"" + data + "/Locked/Bob\"' failed. Reason: Permission denied", true},
            {"/Data/" + std::string(300, 'n'),
             "Make directory '\"" + data + "/" + std::string(300, 'n') + "\"' failed. Reason: File name too long",
             false},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.home);
            const std::string message =
                c.needsPermissionChecks ? MessageAsAnUnprivilegedUser([&] { Run({"bob,0,0,0,0,0,,," + c.home + ",pw"}); })
                                        : TestSupport::MessageOf([&] { Run({"bob,0,0,0,0,0,,," + c.home + ",pw"}); });
            EXPECT_EQ(c.message, message);
            EXPECT_TRUE(Sends().empty());
            EXPECT_EQ(3u, server.shares.size());
        }
        ::chmod(Pal::ToUtf8(dataRoot + L"/Locked").c_str(), 0755);
    }

    // A refused home ends the pass before its folder is made and before anything is sent: the server
    // keeps its lists as they were, and the file can be mended and run again.
    TEST_F(UserMergeTests, AHomeWithAControlDirectionOrInvisibleCharacterIsNeverMade)
    {
        // Each case has the UTF-8 home on the line, the folder it would make, and the escaped form
        // the message shows.
        const struct
        {
            const char* name;
            std::string home;
            std::wstring folder;
            std::string shown;
        } cases[] = {
            {"a direction override", "/Data/Staff\xE2\x80\xAE" "fdp.exe", L"/Staff\x202E" L"fdp.exe",
             "/Data/Staff\\u202Efdp.exe"},
            // A folder that shows as "Bob" beside the real one.
            {"a zero-width space", "/Data/Bo\xE2\x80\x8B" "b", L"/Bo\x200B" L"b", "/Data/Bo\\u200Bb"},
            {"a zero-width no-break space", "/Data/\xEF\xBB\xBF" "Bob", L"/\xFEFF" L"Bob", "/Data/\\uFEFFBob"},
            {"a tag character", "/Data/Bo\xF3\xA0\x81\xA2" "b", L"/Bo\xE0062" L"b", "/Data/Bo\\U000E0062b"},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.name);
            const std::vector<std::string> lines = {"bob,0,0,0,0,0,,,/Data/Bob,pw", "eve,0,0,0,0,0,,," + c.home + ",pw",
                                                    "amy,0,0,0,0,0,,,/Data/Amy,pw"};
            EXPECT_EQ("Line 2 contains a home directory with a control, text-direction or invisible character: '" +
                          c.shown + "'",
                      TestSupport::MessageOf([&] { Run(lines); }));
            EXPECT_TRUE(Sends().empty());
            EXPECT_EQ(2u, server.shares.size());
            EXPECT_EQ(1u, server.users.size());
            EXPECT_TRUE(Pal::IO::IsDirectory(dataRoot + L"/Bob"));
            EXPECT_FALSE(Pal::IO::Exists(dataRoot + c.folder));
            EXPECT_FALSE(Pal::IO::Exists(dataRoot + L"/Amy"));
        }
    }

    // A link inside the parent share cannot lead a new home folder, and the share made for it, outside.
    TEST_F(UserMergeTests, AHomeFolderIsNeverMadeThroughALinkLeavingItsShare)
    {
        // "Staff" points to a folder beside the data folder, and "Up" points to the data folder's
        // parent, which holds "outside". Both lead out of the share.
        const std::wstring outside = folder.WidePath() + L"/outside";
        Pal::IO::CreateDirectories(outside);
        ASSERT_EQ(0, ::symlink(Pal::ToUtf8(outside).c_str(), Pal::ToUtf8(dataRoot + L"/Staff").c_str()));
        ASSERT_EQ(0, ::symlink("..", Pal::ToUtf8(dataRoot + L"/Up").c_str()));

        for (const std::string home : {"/Data/Staff/Bob", "/Data/Up/outside/Bob"})
        {
            // home.substr(5) drops "/Data", so the expected path is the data folder followed by
            // the rest of the home.
            EXPECT_EQ("Make directory '\"" + Pal::ToUtf8(dataRoot) + home.substr(5) +
                          "\"' failed. Reason: a symbolic link on the way leads outside the share",
                      TestSupport::MessageOf([&] { Run({"bob,0,0,0,0,0,,," + home + ",pw"}); }));
            EXPECT_TRUE(Sends().empty());
            EXPECT_FALSE(Pal::IO::Exists(outside + L"/Bob"));
            EXPECT_EQ(2u, server.shares.size());
        }

        // A link that stays inside the share is fine.
        ASSERT_EQ(0, ::symlink("Real", Pal::ToUtf8(dataRoot + L"/Alias").c_str()));
        Pal::IO::CreateDirectories(dataRoot + L"/Real");
        Run({"bob,0,0,0,0,0,,,/Data/Alias/Bob,pw"});
        EXPECT_TRUE(Pal::IO::IsDirectory(dataRoot + L"/Real/Bob"));
    }

    TEST_F(UserMergeTests, AFailedShareSendKeepsTheUserListFromBeingSent)
    {
        // Every send the fake receives then fails with this text. The share list is sent first,
        // and its failure stops the user list from following it.
        server.failSendsWith = "refused";

        EXPECT_EQ("refused", TestSupport::MessageOf([&] { Run({"bob,0,0,0,0,0,,,/Data/Bob,pw"}); }));
        EXPECT_EQ((std::vector<std::string>{"setMountPointInformation"}), Sends());
    }
}
