/*
 * Tests the reader of the user list file. Each line that is not blank or a comment holds ten
 * comma-separated columns, and ParseUserLine turns it into an ExternalUserRecord with its line
 * number, hashing the password at once. ParseUserLines and ReadUserLines number lines from one and
 * skip blank and comment lines. They also drop one byte order mark at the very start and refuse
 * two lines that name the same user. ParseBoolean, ParseExpiry and ParseLimit are also tried
 * alone. Every failure is an exception whose exact message these tests fix.
 */
#include "Vantorel/Tools/Morvadel/CsvUserList.h"

#include "Vantorel/Core/Common/User/PasswordHash.h"
#include "support/ExceptionText.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    using Morvadel::ExternalUserRecord;
    using Vantorel::Core::Common::User::PasswordHash;
    using Vantorel::Core::Types::Network::BandwidthBitsPerSecond;
    using Vantorel::Core::Types::Network::OptionalBandwidth;

    // This column list is appended to each format error and names all ten columns in the order the
    // parser reads them.
    const std::string FormatHint = "\nPlease check it contains 'User, ExpiryInSecondsSince1970, IsAdministrator, "
                                   "IsLockedToHome, IsReadOnly, IsDisabled, UploadLimit, DownloadLimit, "
                                   "HomeDirectory, PlaintextPassword'";
    // This text is appended to every limit error, whether the value is negative, too small or not
    // a number.
    const std::string NoLimitHint = "  (Use zero or leave the value blank if you want 'no limit')";

    ExternalUserRecord ParseOne(const std::string& line)
    {
        std::vector<ExternalUserRecord> records;
        Morvadel::ParseUserLine(line, 3, records);
        EXPECT_EQ(1u, records.size()) << line;
        // Returns an empty record when none was added, so the caller's checks fail instead of
        // reading from an empty vector.
        return records.empty() ? ExternalUserRecord() : records.front();
    }

    std::string FailureOf(const std::string& line)
    {
        return TestSupport::MessageOf([&] { ParseOne(line); });
    }

    TEST(CsvUserListTests, PlainLineGivesTheRecordWithTheHashedPassword)
    {
        // Spaces around each column are trimmed. An expiry of 0 is a present value at the epoch,
        // not an absent one, while the two blank limits mean no limit.
        const ExternalUserRecord record = ParseOne("bob, 0, false, false, false, false, , , /Data, secret");

        EXPECT_EQ(3, record.lineNumber);
        EXPECT_EQ("bob", record.userName);
        ASSERT_TRUE(record.accountExpiry.has_value());
        EXPECT_EQ("1970-01-01T00:00:00+00:00", record.accountExpiry->ToIsoString());
        EXPECT_FALSE(record.isAdministrator);
        EXPECT_FALSE(record.isReadOnly);
        EXPECT_FALSE(record.isDisabled);
        EXPECT_FALSE(record.limits.UploadMaximum().has_value());
        EXPECT_FALSE(record.limits.DownloadMaximum().has_value());
        EXPECT_EQ(L"/Data", record.homeDirectory);
        EXPECT_EQ(PasswordHash::Compute("bob", "secret", PasswordHash::Sha2Algorithm), record.passwordHash);
        // The record keeps only the hash of the name and password, never the password text.
        EXPECT_EQ(std::string::npos, record.passwordHash.find("secret"));
    }

    TEST(CsvUserListTests, EveryColumnIsReadIntoItsField)
    {
        const ExternalUserRecord record =
            ParseOne("Carol,1500000000,0,anything,TRUE,1,1000000,2000000,\\Data\\Staff\\Carol,pw");

        EXPECT_EQ("Carol", record.userName);
        // 1500000000 seconds after the epoch is the UTC time shown.
        EXPECT_EQ("2017-07-14T02:40:00+00:00", record.accountExpiry->ToIsoString());
        EXPECT_FALSE(record.isAdministrator);
        EXPECT_TRUE(record.isReadOnly);
        EXPECT_TRUE(record.isDisabled);
        EXPECT_EQ(OptionalBandwidth(BandwidthBitsPerSecond(1000000)), record.limits.UploadMaximum());
        EXPECT_EQ(OptionalBandwidth(BandwidthBitsPerSecond(2000000)), record.limits.DownloadMaximum());
        EXPECT_EQ(L"\\Data\\Staff\\Carol", record.homeDirectory);
    }

    TEST(CsvUserListTests, AdministratorIgnoresTheReadOnlyColumn)
    {
        // With IsAdministrator true, the IsReadOnly column is not parsed, so an invalid value
        // there passes. An empty home directory is also allowed.
        const ExternalUserRecord record = ParseOne("root,0,true,,not-a-boolean,false,,,,pw");

        EXPECT_TRUE(record.isAdministrator);
        EXPECT_FALSE(record.isReadOnly);
        EXPECT_EQ(L"", record.homeDirectory);
    }

    TEST(CsvUserListTests, BooleanColumnsAcceptWordsAndTheNumbersZeroAndOne)
    {
        const struct
        {
            std::string text;
            bool expected;
        } cases[] = {
            {"", false},    {"true", true},  {"TRUE", true},  {"False", false}, {"1", true},
            {"+1", true},   {"1yes", true},  {"0", false},    {"00", false},    {"-0", false},
        };
        // A leading integer is taken and the rest ignored, so "+1" and "1yes" read as 1 and "00"
        // and "-0" read as 0. Words match in any letter case, and an empty column is false.
        for (const auto& c : cases)
        {
            EXPECT_EQ(c.expected, Morvadel::ParseBoolean(c.text, 4, "IsAdministrator")) << c.text;
        }
    }

    TEST(CsvUserListTests, BooleanColumnsRefuseEverythingElse)
    {
        // Any number other than 0 or 1 is refused, however large, and "t" shows that no short form
        // of true is taken.
        for (const std::string text : {"2", "-1", "yes", "t", "99999999999"})
        {
            EXPECT_EQ("Line 4 must specify 'true', 'false', '0', or '1' for IsDisabled",
                      TestSupport::MessageOf([&] { Morvadel::ParseBoolean(text, 4, "IsDisabled"); }))
                << text;
        }
    }

    TEST(CsvUserListTests, ExpiryIsReadAsLeadingWholeSeconds)
    {
        // "1e9" reads as 1 because only the leading digits count; there is no exponent.
        EXPECT_EQ(1, Morvadel::ParseExpiry("1e9", 1).ToUtcSeconds());
        EXPECT_EQ(42, Morvadel::ParseExpiry("+42", 1).ToUtcSeconds());
        // 253402214400 is the largest value accepted; one second more fails with "Invalid state."
        // in the bad column cases.
        const Pal::DateTime last = Morvadel::ParseExpiry("253402214400", 1);
        EXPECT_EQ("9999-12-31T00:00:00+00:00", last.ToIsoString());
        // The result is in UTC, with a zero offset.
        EXPECT_EQ(0, last.GetOffsetMinutes());
    }

    TEST(CsvUserListTests, LimitsOfZeroOrBlankMeanNoLimit)
    {
        // Zero in any spelling, or an empty column, gives no value, which means no limit.
        for (const std::string text : {"", "0", "00", "-0"})
        {
            EXPECT_FALSE(Morvadel::ParseLimit("upload", text, 1).has_value()) << text;
        }
        // The largest signed 64-bit value is kept unchanged.
        EXPECT_EQ(OptionalBandwidth(BandwidthBitsPerSecond(9223372036854775807)),
                  Morvadel::ParseLimit("upload", "9223372036854775807", 1));
        // Text after the digits is ignored, as in the other numeric columns.
        EXPECT_EQ(OptionalBandwidth(BandwidthBitsPerSecond(1000000)),
                  Morvadel::ParseLimit("upload", "1000000bit", 1));
    }

    // The server keeps no limit below 1,000,000 bits per second: a smaller one would come back raised
    // and count as a change at every run.
    TEST(CsvUserListTests, LimitsBelowTheServersSmallestAreRefused)
    {
        EXPECT_EQ("Line 1 contains an upload limit value below 1000000 bits per second." + NoLimitHint,
                  TestSupport::MessageOf([] { Morvadel::ParseLimit("upload", "999999", 1); }));
        // "5Mbit" reads as 5, since only the leading digits count, and so falls below the smallest
        // limit.
        EXPECT_EQ("Line 2 contains a download limit value below 1000000 bits per second." + NoLimitHint,
                  TestSupport::MessageOf([] { Morvadel::ParseLimit("download", "5Mbit", 2); }));
    }

    // The password is the raw text after the ninth comma: its commas reach the hash as typed and only
    // its two ends are trimmed. Whitespace inside it is refused on its line, since the login refuses
    // such a password and the user would be locked out.
    TEST(CsvUserListTests, PasswordIsTheRawTextAfterTheNinthCommaWithoutWhitespaceInside)
    {
        const struct
        {
            std::string line;
            std::string password;
        } accepted[] = {
            {"bob,0,0,0,0,0,,,/Data,  a,b,,c  ", "a,b,,c"},
            {"bob,0,0,0,0,0,,,/Data,password\r", "password"},
            {"bob,0,0,0,0,0,,,/Data,,", ","},
            {"bob,0,0,0,0,0,,,/Data, ,x", ",x"},
            {"bob,0,0,0,0,0,,,/Data,Gr\xc3\xbc\xc3\x9f\xc2\xa0", "Gr\xc3\xbc\xc3\x9f\xc2\xa0"},
        };
        // Trimming removes blanks and a carriage return only at the two ends: ",," after the home
        // directory leaves the password ",", and " ,x" gives ",x". The last case ends in non-ASCII
        // bytes that are kept as part of the password.
        for (const auto& c : accepted)
        {
            EXPECT_EQ(PasswordHash::Compute("bob", c.password, PasswordHash::Sha2Algorithm), ParseOne(c.line).passwordHash)
                << c.line;
        }

        // Each refused password holds ASCII whitespace inside it, including a vertical tab, a form
        // feed and a carriage return that is not at the end.
        for (const std::string password : {"pass word", "a , b", "tab\there", "a\vb", "a\fb", "a\rb"})
        {
            std::vector<Morvadel::ExternalUserRecord> records;
            EXPECT_EQ("Line 3 contains a password with a blank, a tab or another whitespace character, which the "
                      "login refuses.",
                      TestSupport::MessageOf(
                          [&] { Morvadel::ParseUserLine("bob,0,0,0,0,0,,,/Data," + password, 3, records); }))
                << password;
            // A refused line adds nothing to the output vector.
            EXPECT_TRUE(records.empty());
        }
    }

    // Text of the file that a message repeats cannot break the terminal's lines.
    TEST(CsvUserListTests, MessagesRepeatingTheFileEscapeControlCharacters)
    {
        // The message must begin with this text. The escape and delete bytes appear as upper-case
        // hex escapes, while a valid multibyte UTF-8 character passes unchanged.
        EXPECT_EQ(0u, TestSupport::MessageOf([] { Morvadel::ThrowLineFormatError("a\x1b[2Jb\x7f\xc3\xbc", 5); })
                          .find("Line 5 is incorectly formatted: 'a\\x1B[2Jb\\x7F\xc3\xbc'\n"));
    }

    // A user name becomes part of a share name and of the server's files: the rule the desktop program's
    // new-user window applies holds here too.
    TEST(CsvUserListTests, UserNamesOutsideTheSharedRuleAreRefused)
    {
        // Each name breaks the rule in another way: path separators, a blank, quotes, markup, a
        // control byte, dots and a non-ASCII letter.
        for (const std::string name : {"bob/evil", "bob\\evil", "a b", "\"quoted\"", "it's", "<b>bold</b>", "x\x01y",
                                       "..", "bob.smith", "M\xC3\xBCller", "tab\there"})
        {
            EXPECT_EQ("Line 3 contains an invalid username: use only the letters a-z and A-Z, the digits 0-9, '_' "
                      "and '-'.",
                      FailureOf(name + ",0,0,0,0,0,,,/Data,pw"))
                << name;
        }
        // Mixed case, an underscore, a digit and a hyphen together are accepted unchanged.
        EXPECT_EQ("Bob_smith-2", ParseOne("Bob_smith-2,0,0,0,0,0,,,/Data,pw").userName);
    }

    TEST(CsvUserListTests, ANameLongerThanTheServerReadsIsRefusedWithItsLine)
    {
        // 765 characters is the longest name accepted. 766 is the first length refused, and the
        // message gives the actual length even for a very long name.
        const std::string longest(765, 'a');
        EXPECT_EQ(longest, ParseOne(longest + ",0,0,0,0,0,,,/Data,pw").userName);
        for (const std::size_t length : {std::size_t{766}, std::size_t{100000}})
            EXPECT_EQ("Line 3 contains a username of " + std::to_string(length) +
                          " characters; the server accepts at most 765.",
                      FailureOf(std::string(length, 'a') + ",0,0,0,0,0,,,/Data,pw"));
    }

    // The server keeps one account per name whatever the letter case: a second line of the same name
    // would silently replace the first, administrator right and all.
    TEST(CsvUserListTests, TwoLinesOfOneUserAreRefusedNamingBoth)
    {
        const struct
        {
            std::vector<std::string> lines;
            std::string message;
        } cases[] = {
            {{"bob,0,0,0,0,0,,,/Data,pw", "amy,0,0,0,0,0,,,/Data,pw", "bob,0,1,0,0,0,,,/Data,pw"},
             "Lines 1 and 3 name the same user ('bob' and 'bob'); the server does not tell user names apart by "
             "letter case."},
            {{"# twins", "Twin,0,0,0,0,0,,,/Data/T,pw", "twin,0,0,0,0,0,,,/Data/t,pw"},
             "Lines 2 and 3 name the same user ('Twin' and 'twin'); the server does not tell user names apart by "
             "letter case."},
        };
        for (const auto& c : cases)
            EXPECT_EQ(c.message, TestSupport::MessageOf([&] { Morvadel::ParseUserLines(c.lines); }));

        // Names that differ by a trailing '_' or '-' are separate users, even when one of them
        // also differs in case.
        EXPECT_EQ(3u, Morvadel::ParseUserLines({"bob,0,0,0,0,0,,,/Data,pw", "bob_,0,0,0,0,0,,,/Data,pw",
                                                "Bob-,0,0,0,0,0,,,/Data,pw"})
                          .size());
    }

    TEST(CsvUserListTests, OneByteOrderMarkAtTheStartIsDropped)
    {
        // The first line is a comment again, and a first user line keeps its plain name.
        const auto records =
            Morvadel::ParseUserLines({"\xEF\xBB\xBF# exported with a signature", "bob,0,0,0,0,0,,,/Data,pw"});
        ASSERT_EQ(1u, records.size());
        EXPECT_EQ(2, records[0].lineNumber);
        EXPECT_EQ("bob", Morvadel::ParseUserLines({"\xEF\xBB\xBF" "bob,0,0,0,0,0,,,/Data,pw"})[0].userName);

        // Anywhere else the mark stays, and a user name holding it is refused.
        EXPECT_EQ("Line 2 contains an invalid username: use only the letters a-z and A-Z, the digits 0-9, '_' and '-'.",
                  TestSupport::MessageOf([] {
                      Morvadel::ParseUserLines({"# first", "\xEF\xBB\xBF" "bob,0,0,0,0,0,,,/Data,pw"});
                  }));
    }

    // The header row gets no special treatment and fails at its expiry column. Fewer than ten
    // columns, or an empty last column, gives a format error that quotes the line with control
    // bytes escaped. A last column of only whitespace is reported as an empty password instead.
    TEST(CsvUserListTests, EachBadColumnIsReportedWithItsLine)
    {
        const struct
        {
            std::string line;
            std::string message;
        } cases[] = {
            {"User,ExpiryInSecondsSince1970,IsAdministrator,IsLockedToHome,IsReadOnly,IsDisabled,UploadLimit,"
             "DownloadLimit,HomeDirectory,PlaintextPassword",
             "Line 3 contains invalid expiry value."},
            {"bob,0,0,0,0,0,,,/Data,", "Line 3 is incorectly formatted: 'bob,0,0,0,0,0,,,/Data,'" + FormatHint},
            {"  bob,0,0,0\r", "Line 3 is incorectly formatted: '  bob,0,0,0\\x0D'" + FormatHint},
            {"bob,0,0,0,0,0,,,/Data, ", "Line 3 contains an empty password in the last field."},
            {"bob,0,0,0,0,0,,,/Data, \t \r", "Line 3 contains an empty password in the last field."},
            {"M\xFCller,0,0,0,0,0,,,/Data,pw", "Line 3 is not UTF-8 text."},
            {"\xEF\xBB\xBF" "bob,0,0,0,0,0,,,/Data,pw",
             "Line 3 contains an invalid username: use only the letters a-z and A-Z, the digits 0-9, '_' and '-'."},
            {"bob,0,0,0,0,0,,,/D\xE4ta,pw", "Line 3 is not UTF-8 text."},
            // Forms a lenient reader takes but that would make a folder whose name is not UTF-8: a
            // surrogate as CESU-8 writes it (alone or as a pair) and an overlong form.
            {"bob,0,0,0,0,0,,,/Data/B\xED\xA0\x80ob,pw", "Line 3 is not UTF-8 text."},
            {"bob,0,0,0,0,0,,,/Data/\xED\xA0\xBD\xED\xB8\x80,pw", "Line 3 is not UTF-8 text."},
            {"bob,0,0,0,0,0,,,/Data/\xC0\xAF" "etc,pw", "Line 3 is not UTF-8 text."},
            {" ,0,0,0,0,0,,,/Data,pw", "Line 3 contains an empty username."},
            {"bob, ,0,0,0,0,,,/Data,pw", "Line 3 contains an empty expiry value."},
            {"bob,soon,0,0,0,0,,,/Data,pw", "Line 3 contains invalid expiry value."},
            {"bob,99999999999999999999,0,0,0,0,,,/Data,pw", "Line 3 contains invalid expiry value."},
            {"bob,-1,0,0,0,0,,,/Data,pw", "Line 3 contains a negative expiry value."},
            {"bob,253402214401,0,0,0,0,,,/Data,pw", "Invalid state."},
            {"bob,0,yes,0,0,0,,,/Data,pw", "Line 3 must specify 'true', 'false', '0', or '1' for IsAdministrator"},
            {"bob,0,0,0,2,0,,,/Data,pw", "Line 3 must specify 'true', 'false', '0', or '1' for IsReadOnly"},
            {"bob,0,0,0,0,-1,,,/Data,pw", "Line 3 must specify 'true', 'false', '0', or '1' for IsDisabled"},
            {"bob,0,0,0,0,0,-5,,/Data,pw", "Line 3 contains a negative upload limit value." + NoLimitHint},
            {"bob,0,0,0,0,0,,lots,/Data,pw", "Line 3 contains an invalid download limit value." + NoLimitHint},
            {"bob,0,0,0,0,0,,99999999999999999999,/Data,pw",
             "Line 3 contains an invalid download limit value." + NoLimitHint},
            // The columns are checked in order: the first bad one is reported.
            {"bob,x,yes,0,0,0,-5,,/Data, ", "Line 3 contains invalid expiry value."},
            {"bob,0,0,0,0,0,abc,-5,/Data,pw", "Line 3 contains an invalid upload limit value." + NoLimitHint},
        };
        for (const auto& c : cases)
        {
            // 253402214401 is one second past the largest accepted expiry and fails with a bare
            // message without a line number. Twenty-digit numbers are invalid rather than wrapped,
            // and -1 is reported as negative, not invalid.
            EXPECT_EQ(c.message, FailureOf(c.line)) << c.line;
        }
    }

    TEST(CsvUserListTests, BlankAndCommentLinesAreSkippedButCounted)
    {
        const std::vector<std::string> lines = {
            "# User, ExpiryInSecondsSince1970, ...", "", "   \t", "\r", "   # M\xFCller's comment",
            "bob,0,0,0,0,0,,,/Data,pw",              "",
            "amy,0,0,0,0,0,,,/Data,pw",
        };
        const auto records = Morvadel::ParseUserLines(lines);

        ASSERT_EQ(2u, records.size());
        EXPECT_EQ("bob", records[0].userName);
        EXPECT_EQ(6, records[0].lineNumber);
        EXPECT_EQ("amy", records[1].userName);
        EXPECT_EQ(8, records[1].lineNumber);
    }

    TEST(CsvUserListTests, ReadingAFileNumbersEveryLineAndStopsAtTheFirstBadOne)
    {
        TestSupport::TemporaryFolder folder;
        const auto path = folder.WriteFile("users.csv",
                                           "# comment\r\n"
                                           "\r\n"
                                           "bob,0,0,0,0,0,,,/Data,pw\r\n"
                                           "amy,0,0,0,0,0,,,/Data,pw\n"
                                           "eve,0,maybe,0,0,0,,,/Data,pw\n"
                                           "zed,-1,0,0,0,0,,,/Data,pw");

        EXPECT_EQ("Line 5 must specify 'true', 'false', '0', or '1' for IsAdministrator",
                  TestSupport::MessageOf([&] { Morvadel::ReadUserLines(path.wstring()); }));
    }

    TEST(CsvUserListTests, ReadingAFileKeepsNoCarriageReturnInThePassword)
    {
        TestSupport::TemporaryFolder folder;
        const auto path = folder.WriteFile("users.csv", "bob,0,0,0,0,0,,,/Data,pw\r\namy,0,0,0,0,0,,,/Data,pw2");

        // The carriage return of a "\r\n" ending is removed before hashing, and a last line
        // without any ending is still read.
        const auto records = Morvadel::ReadUserLines(path.wstring());

        ASSERT_EQ(2u, records.size());
        EXPECT_EQ(PasswordHash::Compute("bob", "pw", PasswordHash::Sha2Algorithm), records[0].passwordHash);
        EXPECT_EQ(2, records[1].lineNumber);
    }

    TEST(CsvUserListTests, AMissingFileOrAFolderIsRefused)
    {
        TestSupport::TemporaryFolder folder;
        const std::wstring missing = folder.WidePath() + L"/missing.csv";

        EXPECT_EQ("Cannot open file: '\"" + folder.NarrowPath() + "/missing.csv\"'",
                  TestSupport::MessageOf([&] { Morvadel::ReadUserLines(missing); }));
        // A folder fails with the same message as a missing file, with the path in double quotes
        // inside single quotes.
        EXPECT_EQ("Cannot open file: '\"" + folder.NarrowPath() + "\"'",
                  TestSupport::MessageOf([&] { Morvadel::ReadUserLines(folder.WidePath()); }));
    }
}
