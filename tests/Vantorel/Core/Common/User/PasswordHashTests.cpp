/*
 * Tests password hashing against digests made by the openssl command-line tool. A stored hash is a
 * tag followed by a hex digest: "$S$" for the SHA-256 form (algorithm number 2) or "$M$" for the
 * MD5 form (number 0). Compute writes the digest in upper case, and Verify also accepts lower
 * case. The SHA-256 digest covers a fixed prefix, then the name, then the password, while the MD5
 * digest covers only the name followed by the password. Parse reads the tag and throws
 * Pal::RuntimeException for any other text, and RuntimeMessage turns those throws into strings the
 * tests can compare.
 */
#include "Vantorel/Core/Common/User/PasswordHash.h"

#include "Pal/RuntimeException.h"
#include "Pal/Text/Text.h"
#include "support/ChildProcess.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <unistd.h>

namespace Vantorel::Core::Common::User
{
    namespace
    {
        // Made once with: printf '%s' 'q7#Lw9!Rz2@Kp4&Nxbobsecret' | openssl dgst -sha256
        const std::string BobSha2Hex = "adb711e1c50993a1549558f70de0f3fb1db003b2802d8d1b00dc229e0bee6395";
        // printf '%s' 'bobsecret' | openssl dgst -md5
        const std::string BobMd5Hex = "de3d9451c238b5949ad3597a6a682628";

        // Runs the action and returns the what() text of a Pal::RuntimeException it throws, or
        // "(no exception)" if it returns normally. A wrong message and a missing throw therefore
        // both fail as a plain string mismatch. Other exception types are not caught and propagate
        // to the test.
        std::string RuntimeMessage(const std::function<void()>& action)
        {
            try
            {
                action();
            }
            catch (const Pal::RuntimeException& exception)
            {
                return exception.what();
            }
            return "(no exception)";
        }

        // The lower-case hex digest that "openssl dgst" gives for the bytes, or "" when it cannot run.
        std::string OpenSslDigest(const std::string& algorithm, const std::string& bytes)
        {
            TestSupport::TemporaryFolder folder;
            // openssl reads the bytes from a file rather than from an argument, so empty input and
            // any characters are digested exactly as given.
            const std::string file = folder.WriteFile("input", bytes).string();
            std::string output;
            // A nonzero exit status means the tool failed. With "-r" the output starts with the
            // digest, followed by a space and the file name.
            if (TlsTests::RunProgram({"openssl", "dgst", "-" + algorithm, "-r", file}, output) != 0)
                return "";
            // Keeps everything before the first space. If there is no space, find returns npos and
            // substr keeps the whole output.
            return output.substr(0, output.find(' '));
        }
    }

    TEST(PasswordHashTests, ComputeMatchesDigestsMadeWithOpenSsl)
    {
        EXPECT_EQ("$S$" + Pal::ToUpper(BobSha2Hex), PasswordHash::Compute("bob", "secret", 2));
        EXPECT_EQ("$S$" + Pal::ToUpper(BobSha2Hex), PasswordHash::ComputeSha2("bob", "secret"));
        EXPECT_EQ("$M$" + Pal::ToUpper(BobMd5Hex), PasswordHash::Compute("bob", "secret", 0));
    }

    TEST(PasswordHashTests, ComputeAgreesWithTheOpenSslToolOnNamesAndPasswordsOfEveryKind)
    {
        // Skips rather than fails when the tool is not at this path. Without the skip,
        // OpenSslDigest would return "" and the size checks below would fail.
        if (::access("/usr/bin/openssl", X_OK) != 0)
            GTEST_SKIP() << "the openssl tool is not installed";
        // The cases cover spaces, multi-byte UTF-8, an empty password, and a 300-character
        // password ending in quote, dollar, ampersand and angle-bracket characters.
        const struct
        {
            std::string name;
            std::string password;
        } cases[] = {
            {"bob", "secret"},
            {"bob smith", "pass word"},
            {"z\xC3\xBC\xC3\xA9", "\xE6\x97\xA5\xE6\x9C\xAC"},
            {"a", ""},
            {"admin", std::string(300, 'p') + "\"'$&<>"},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.name);
            const std::string sha2 = OpenSslDigest("sha256", "q7#Lw9!Rz2@Kp4&Nx" + c.name + c.password);
            const std::string md5 = OpenSslDigest("md5", c.name + c.password);
            // 64 hex digits are the 32 bytes of SHA-256 and 32 digits the 16 bytes of MD5. A wrong
            // length means openssl did not run or printed something else, and ASSERT stops this
            // case before it compares against an empty digest.
            ASSERT_EQ(64u, sha2.size());
            ASSERT_EQ(32u, md5.size());
            EXPECT_EQ("$S$" + Pal::ToUpper(sha2), PasswordHash::Compute(c.name, c.password, 2));
            EXPECT_EQ("$M$" + Pal::ToUpper(md5), PasswordHash::Compute(c.name, c.password, 0));
            // openssl prints lower case, so these two lines also check that Verify compares the
            // hex digits without regard to case.
            EXPECT_TRUE(PasswordHash::Verify(c.name, c.password, "$S$" + sha2));
            EXPECT_TRUE(PasswordHash::Verify(c.name, c.password, "$M$" + md5));
        }
    }

    TEST(PasswordHashTests, ParseNamesTheAlgorithm)
    {
        // Parse returns the algorithm number and ignores what follows the tag, even an empty or
        // non-hex digest.
        EXPECT_EQ(2, PasswordHash::Parse("$S$AB"));
        EXPECT_EQ(0, PasswordHash::Parse("$M$"));
    }

    TEST(PasswordHashTests, MalformedHashStringsAreRefused)
    {
        // Text that is shorter than three characters, does not open with '$', has a digit in the
        // letter's place, or lacks '$' as its third character is malformed. The message repeats
        // the whole text.
        for (const std::string text : {"", "$", "$S", "abc", "S$S$x", "$1$x", "$SS"})
            EXPECT_EQ("Bad hash string: " + text, RuntimeMessage([&text] { PasswordHash::Parse(text); })) << text;
        // A well-formed tag with an unknown letter gets a different message, one that quotes just
        // the letter.
        EXPECT_EQ("Unsupported hash algorithm 'X'", RuntimeMessage([] { PasswordHash::Parse("$X$00"); }));
        // The letters are exact: a lower-case letter names no algorithm either.
        EXPECT_EQ("Unsupported hash algorithm 's'", RuntimeMessage([] { PasswordHash::Parse("$s$00"); }));
        // Verify parses the stored hash first and passes Parse's exception on rather than
        // returning false.
        EXPECT_EQ("Unsupported hash algorithm 'X'",
                  RuntimeMessage([] { PasswordHash::Verify("bob", "secret", "$X$" + BobSha2Hex); }));
        EXPECT_EQ("Bad hash string: abc", RuntimeMessage([] { PasswordHash::Verify("bob", "secret", "abc"); }));
    }

    TEST(PasswordHashTests, ComputeRefusesAnEmptyNameAndUnknownAlgorithms)
    {
        EXPECT_EQ("Object is not expected to be empty: username", RuntimeMessage([] { PasswordHash::Compute("", "x", 2); }));
        // Algorithm number 1 names no form and fails with a bare "Unexpected".
        EXPECT_EQ("Unexpected", RuntimeMessage([] { PasswordHash::Compute("bob", "x", 1); }));
    }

    TEST(PasswordHashTests, VerifyAcceptsBothFormsInEitherCase)
    {
        EXPECT_TRUE(PasswordHash::Verify("bob", "secret", "$S$" + BobSha2Hex));
        EXPECT_TRUE(PasswordHash::Verify("bob", "secret", "$S$" + Pal::ToUpper(BobSha2Hex)));
        EXPECT_TRUE(PasswordHash::Verify("bob", "secret", "$M$" + BobMd5Hex));
    }

    TEST(PasswordHashTests, VerifyRefusesAnyOtherInput)
    {
        const std::string stored = PasswordHash::ComputeSha2("bob", "secret");
        EXPECT_FALSE(PasswordHash::Verify("bob", "Secret", stored));
        EXPECT_FALSE(PasswordHash::Verify("bob", "", stored));
        // The name is part of the digest: another spelling of it does not verify.
        EXPECT_FALSE(PasswordHash::Verify("Bob", "secret", stored));
        // A digest one character short or one character longer does not verify, so the comparison
        // covers the whole length.
        EXPECT_FALSE(PasswordHash::Verify("bob", "secret", stored.substr(0, stored.size() - 1)));
        EXPECT_FALSE(PasswordHash::Verify("bob", "secret", stored + "0"));
        // The same digest under the other letter is a different hash.
        EXPECT_FALSE(PasswordHash::Verify("bob", "secret", "$M$" + BobSha2Hex));
    }
}
