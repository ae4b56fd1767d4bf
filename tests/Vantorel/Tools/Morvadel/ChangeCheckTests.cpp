/*
 * Tests the change check of the user list tool. The check keeps a copy of the last source content
 * beside a file of run options. A later check finds nothing changed when the copy equals the
 * content byte for byte, is at most the window's seconds old and was written with matching
 * options. The fixture points the copy into a temporary folder and fixes a clock value, and
 * WriteCopy writes both files with a chosen age against that clock. The later tests resolve the
 * real per-user path through a data folder override and go through the entry point that reads a
 * source file.
 */
#include "Vantorel/Tools/Morvadel/ChangeCheck.h"

#include "Pal/IO/File.h"
#include "Pal/IO/FileSystem.h"
#include "Pal/Text/Utf8.h"
#include "support/EnvironmentOverride.h"
#include "support/ExceptionText.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
    using Morvadel::ChangeCheckArguments;

    class ChangeCheckTests : public ::testing::Test
    {
    protected:
        ChangeCheckTests()
        {
            // The options file is this path with ".run" appended, so both files sit in the
            // temporary folder.
            settings.copyPath = folder.WidePath() + L"/morvadel.temp";
            settings.runOptions = Morvadel::RunOptionsText("admin", "secret", 0);
        }

        // A copy holding the content, last written that many seconds before now, by a run with the
        // fixture's options.
        void WriteCopy(const std::string& content, std::int64_t secondsAgo)
        {
            Pal::IO::WriteAllText(settings.copyPath + L".run", settings.runOptions);
            Pal::IO::WriteAllText(settings.copyPath, content);
            // The age is measured from the fixed clock value: secondsAgo 300 sets the write time
            // to exactly now minus 300 seconds.
            ASSERT_TRUE(Pal::IO::SetLastWriteTime(settings.copyPath, now.ToUtcSeconds() - secondsAgo));
        }

        TestSupport::TemporaryFolder folder;
        ChangeCheckArguments settings;
        // This is passed to ChangeCheckFile as the current time, so ages do not depend on when the
        // test runs.
        const Pal::DateTime now = Pal::DateTime::FromComponents(2024, 5, 6, 7, 8, 9, 0);
    };

    TEST_F(ChangeCheckTests, TheSameContentWithinTheWindowIsUnchanged)
    {
        const std::string content = "bob,0,0,0,0,0,,,/Data,pw\r\n";
        // An age of 300 still counts as unchanged, so the window includes its edge; the next test
        // shows 301 is the first age that counts as a change.
        for (const std::int64_t secondsAgo : {0, 10, 299, 300})
        {
            WriteCopy(content, secondsAgo);
            EXPECT_TRUE(Morvadel::ChangeCheckFile(settings, content, now)) << secondsAgo;
        }
    }

    TEST_F(ChangeCheckTests, AnOldDifferentOrMissingCopyMeansChanged)
    {
        const std::string content = "bob,0,0,0,0,0,,,/Data,pw\r\n";
        // Nothing has been written yet, so this check sees no copy at all.
        EXPECT_FALSE(Morvadel::ChangeCheckFile(settings, content, now));

        WriteCopy(content, 301);
        EXPECT_FALSE(Morvadel::ChangeCheckFile(settings, content, now));

        // This is the same text with a bare line feed in place of carriage return plus line feed:
        // the comparison works on raw bytes and does not fold line endings.
        WriteCopy("bob,0,0,0,0,0,,,/Data,pw\n", 5);
        EXPECT_FALSE(Morvadel::ChangeCheckFile(settings, content, now));

        // A copy that begins with the content but holds an extra line also differs, so a prefix
        // match is not enough.
        WriteCopy(content + "amy,0,0,0,0,0,,,/Data,pw\r\n", 5);
        EXPECT_FALSE(Morvadel::ChangeCheckFile(settings, content, now));
    }

    TEST_F(ChangeCheckTests, OtherOptionsOrNoneKeptMeanChanged)
    {
        const std::string content = "bob,0,0,0,0,0,,,/Data,pw\r\n";
        WriteCopy(content, 5);
        ASSERT_TRUE(Morvadel::ChangeCheckFile(settings, content, now));

        // Each variant changes one input: the third argument, the password's letter case, or the
        // user name. The password must therefore change the options text even though, as checked
        // below, it never appears in that text.
        for (const std::string& options :
             {Morvadel::RunOptionsText("admin", "secret", 1), Morvadel::RunOptionsText("admin", "Secret", 0),
              Morvadel::RunOptionsText("root", "secret", 0)})
        {
            ChangeCheckArguments other = settings;
            other.runOptions = options;
            EXPECT_FALSE(Morvadel::ChangeCheckFile(other, content, now)) << options;
        }
        // The user name's letter case is no other run, as the server ignores it too.
        ChangeCheckArguments capitals = settings;
        capitals.runOptions = Morvadel::RunOptionsText("ADMIN", "secret", 0);
        EXPECT_TRUE(Morvadel::ChangeCheckFile(capitals, content, now));

        // A copy from before the options were kept does not count.
        Pal::IO::RemovePath(settings.copyPath + L".run");
        EXPECT_FALSE(Morvadel::ChangeCheckFile(settings, content, now));
        // Nor is the password ever kept.
        EXPECT_EQ(std::string::npos, settings.runOptions.find("secret"));
    }

    TEST_F(ChangeCheckTests, CheckingNeverWritesTheCopy)
    {
        // This copy is both too old and different, yet afterwards the file still holds its earlier
        // bytes.
        WriteCopy("old", 400);
        EXPECT_FALSE(Morvadel::ChangeCheckFile(settings, "new", now));
        EXPECT_EQ("old", Pal::IO::ReadAllText(settings.copyPath));
    }

    TEST_F(ChangeCheckTests, TheCopyHoldsExactlyTheBytesWritten)
    {
        // These ten bytes include a carriage return, a byte order mark and an embedded zero byte.
        // The explicit length keeps the zero and the final letter, which a plain string literal
        // would cut off.
        const std::string content("a,b\r\n\xEF\xBB\xBF\0z", 10);
        Morvadel::WriteChangeCheckCopy(settings, content);
        EXPECT_EQ(content, Pal::IO::ReadAllText(settings.copyPath));
        // This call passes no time, and the copy written just before still counts as unchanged.
        EXPECT_TRUE(Morvadel::ChangeCheckFile(settings, content));
        // It holds plain passwords.
        EXPECT_EQ(0600, Pal::IO::GetPermissions(settings.copyPath));
        // The options file gets the same owner-only mode as the copy.
        EXPECT_EQ(0600, Pal::IO::GetPermissions(settings.copyPath + L".run"));
    }

    TEST_F(ChangeCheckTests, AFolderInThePlaceOfTheCopyIsNoCopy)
    {
        Pal::IO::CreateDirectories(settings.copyPath);
        // A directory at the copy's path must read as no copy rather than throw, even with empty
        // content.
        EXPECT_FALSE(Morvadel::ChangeCheckFile(settings, "", Pal::DateTime::UtcNow()));
    }

    TEST(ChangeCheckPathTests, TheCopyLiesInThePerUserDataFolder)
    {
        TestSupport::TemporaryFolder root;
        // The per-user data folders are redirected into the temporary root for the rest of the
        // test.
        TestSupport::DataFolderOverride dataFolders(root);

        const ChangeCheckArguments settings = Morvadel::GetChangeCheckArguments("options");

        EXPECT_EQ(300, settings.windowSeconds);
        EXPECT_EQ(Pal::FromUtf8(dataFolders.UserConfigHome()) + L"/Pemvara/Vantorel/morvadel.temp", settings.copyPath);
        // GetChangeCheckFilePath must agree with the path in the arguments, since the next test
        // looks for the copy through it.
        EXPECT_EQ(settings.copyPath, Morvadel::GetChangeCheckFilePath());
    }

    TEST(ChangeCheckPathTests, AMissingSourceFailsBeforeTheCopyIsLookedAt)
    {
        TestSupport::TemporaryFolder root;
        TestSupport::DataFolderOverride dataFolders(root);
        const std::wstring missing = root.WidePath() + L"/missing.csv";

        std::string content;
        EXPECT_EQ("Cannot open file: '\"" + root.NarrowPath() + "/missing.csv\"'",
                  TestSupport::MessageOf([&] { Morvadel::IsSourceUnchanged(missing, "options", content); }));
        // The source is opened first: the open fails, and afterwards no copy exists at the
        // per-user path.
        EXPECT_FALSE(Pal::IO::Exists(Morvadel::GetChangeCheckFilePath()));
    }

    TEST(ChangeCheckPathTests, TheSourceIsReadWholeAndCompared)
    {
        TestSupport::TemporaryFolder root;
        TestSupport::DataFolderOverride dataFolders(root);
        const auto source = root.WriteFile("users.csv", "bob,0,0,0,0,0,,,/Data,pw\r\n");

        std::string content;
        // There is no copy yet, so the result is false, but the source is still read whole and
        // handed back through content.
        EXPECT_FALSE(Morvadel::IsSourceUnchanged(source.wstring(), "options", content));
        EXPECT_EQ("bob,0,0,0,0,0,,,/Data,pw\r\n", content);

        // This writes through the same argument builder with the same options text, which makes
        // the copy current.
        Morvadel::WriteChangeCheckCopy(Morvadel::GetChangeCheckArguments("options"), content);
        EXPECT_TRUE(Morvadel::IsSourceUnchanged(source.wstring(), "options", content));
        // Different options text makes the same content count as changed.
        EXPECT_FALSE(Morvadel::IsSourceUnchanged(source.wstring(), "other options", content));
    }
}
