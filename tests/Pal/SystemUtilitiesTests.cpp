/*
 * Checks the system-utility helpers against the system calls they report on. It covers
 * error-message text, user name, process ID and processor count, and the open-descriptor limit. It
 * also covers environment lookups in narrow and wide form, the copying of argument vectors, and
 * fixed platform names. Environment tests set or unset the variable first, and fill the output
 * with "stale" to show it is overwritten.
 */
#include "Pal/RuntimeException.h"
#include "Pal/SystemUtilities.h"

#include "support/EnvironmentOverride.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/resource.h>
#include <unistd.h>

TEST(SystemErrorMessage, ZeroHasNoText)
{
    // Code 0 gives an empty string rather than a "success" text.
    EXPECT_EQ(Pal::GetSystemErrorMessage(0), "");
}

TEST(SystemErrorMessage, KnownCodesGiveTheSystemTextWithoutClosingPunctuation)
{
    // Each text must be non-empty and end without a period or newline, so callers can append it
    // inside their own sentence.
    for (const int code : {EACCES, ENOENT, ECONNREFUSED, ETIMEDOUT})
    {
        const std::string text = Pal::GetSystemErrorMessage(code);
        SCOPED_TRACE(code);
        ASSERT_FALSE(text.empty());
        EXPECT_NE(text.back(), '.');
        EXPECT_NE(text.back(), '\n');
    }
    EXPECT_EQ(Pal::GetSystemErrorMessage(ENOENT), "No such file or directory");
}

TEST(SystemErrorMessage, LastErrorReadsErrno)
{
    // errno is set just before the call, with nothing in between that could change it.
    errno = EACCES;
    EXPECT_EQ(Pal::GetLastErrorMessage(), Pal::GetSystemErrorMessage(EACCES));
}

TEST(SystemErrorMessage, UnknownCodeDoesNotThrow)
{
    // Neither a code the system has no text for nor a negative code may throw.
    EXPECT_NO_THROW(Pal::GetSystemErrorMessage(987654));
    EXPECT_NO_THROW(Pal::GetSystemErrorMessage(-3));
}

TEST(UserName, IsTheEffectiveUsersAccountName)
{
    // The effective user ID is used, so the expected name is the account the process acts as.
    const passwd* entry = getpwuid(geteuid());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(Pal::GetUserName(), entry->pw_name);
}

TEST(Process, IdentifiesThisProcess)
{
    EXPECT_EQ(Pal::GetProcessId(), static_cast<std::int32_t>(getpid()));
    EXPECT_GE(Pal::GetProcessorCount(), 1);
}

TEST(Process, OpenDescriptorLimitIsRaisedToTheHardOneAndNeverLowered)
{
    rlimit before{};
    ASSERT_EQ(0, getrlimit(RLIMIT_NOFILE, &before));
    // From a soft limit below the hard one (the test's own descriptors stay well below it) ...
    rlimit lowered = before;
    // The soft limit is lowered to half the hard limit only when the hard limit is at least 256;
    // otherwise the test starts from the unchanged limits.
    if (before.rlim_max >= 256)
        lowered.rlim_cur = before.rlim_max / 2;
    ASSERT_EQ(0, setrlimit(RLIMIT_NOFILE, &lowered));
    // ... to the hard one, which stays; once there, the call changes nothing.
    for (int call = 0; call < 2; ++call)
    {
        // Both passes must leave the soft limit equal to the unchanged hard limit, so a second
        // call neither lowers nor raises anything.
        ASSERT_NO_THROW(Pal::RaiseOpenDescriptorLimit());
        rlimit after{};
        ASSERT_EQ(0, getrlimit(RLIMIT_NOFILE, &after));
        EXPECT_EQ(before.rlim_max, after.rlim_max);
        EXPECT_EQ(before.rlim_max, after.rlim_cur);
    }
}

TEST(EnvironmentVariable, SetVariableIsRead)
{
    // The value contains spaces and non-ASCII UTF-8 bytes, which the narrow form must return byte
    // for byte.
    TestSupport::EnvironmentOverride variable("VANTOREL_TEST_VARIABLE", "a value with spaces \xc3\xa9");
    std::string value = "stale";
    EXPECT_TRUE(Pal::GetEnvironmentVariable("VANTOREL_TEST_VARIABLE", value));
    EXPECT_EQ(value, "a value with spaces \xc3\xa9");
}

TEST(EnvironmentVariable, WideFormConvertsNameAndValue)
{
    // The wide form must decode UTF-8 into wide characters, including a four-byte sequence that
    // becomes a single character beyond 0xFFFF.
    TestSupport::EnvironmentOverride variable("VANTOREL_TEST_VARIABLE", "caf\xc3\xa9 \xf0\x9f\x98\x80");
    std::wstring value = L"stale";
    EXPECT_TRUE(Pal::GetEnvironmentVariable(std::wstring(L"VANTOREL_TEST_VARIABLE"), value));
    EXPECT_EQ(value, L"caf\u00e9 \U0001F600");

    // Unsetting first guarantees the lookup misses, whatever the environment held.
    unsetenv("VANTOREL_TEST_UNSET_VARIABLE");
    value = L"stale";
    EXPECT_FALSE(Pal::GetEnvironmentVariable(std::wstring(L"VANTOREL_TEST_UNSET_VARIABLE"), value));
    EXPECT_EQ(value, L"");
}

TEST(EnvironmentVariable, WideFormRefusesAValueThatIsNotUtf8)
{
    // The byte 0xFF never occurs in valid UTF-8, so the wide lookup fails and leaves an empty
    // value rather than a partial one.
    TestSupport::EnvironmentOverride variable("VANTOREL_TEST_VARIABLE", "bad \xff byte");
    std::wstring value = L"stale";
    EXPECT_FALSE(Pal::GetEnvironmentVariable(std::wstring(L"VANTOREL_TEST_VARIABLE"), value));
    EXPECT_EQ(value, L"");
}

TEST(EnvironmentVariable, LongValueIsReadWhole)
{
    // 5000 characters must come back whole, with nothing cut off.
    const std::string longValue(5000, 'x');
    TestSupport::EnvironmentOverride variable("VANTOREL_TEST_VARIABLE", longValue);
    std::string value;
    EXPECT_TRUE(Pal::GetEnvironmentVariable("VANTOREL_TEST_VARIABLE", value));
    EXPECT_EQ(value, longValue);
}

TEST(EnvironmentVariable, UnsetVariableGivesFalseAndClearsTheValue)
{
    unsetenv("VANTOREL_TEST_UNSET_VARIABLE");
    std::string value = "stale";
    EXPECT_FALSE(Pal::GetEnvironmentVariable("VANTOREL_TEST_UNSET_VARIABLE", value));
    EXPECT_EQ(value, "");
}

TEST(EnvironmentVariable, EmptyNameThrows)
{
    std::string value;
    try
    {
        // FAIL is reached only if no exception is thrown; the catch also requires the exact
        // message.
        Pal::GetEnvironmentVariable(std::string(), value);
        FAIL() << "no exception";
    }
    catch (const Pal::RuntimeException& e)
    {
        EXPECT_STREQ(e.what(), "Environment variable name must not be empty");
    }
    std::wstring wideValue;
    try
    {
        Pal::GetEnvironmentVariable(std::wstring(), wideValue);
        FAIL() << "no exception";
    }
    catch (const Pal::RuntimeException& e)
    {
        EXPECT_STREQ(e.what(), "Environment variable name must not be empty");
    }
}

TEST(Arguments, AreCopiedInOrder)
{
    // The empty argument must stay as an empty string in its position; a zero count with a null
    // array gives an empty vector.
    const char* argv[] = {"vantorel", "--port", "", "30303"};
    EXPECT_EQ(Pal::ArgumentsToStrings(4, argv), (std::vector<std::string>{"vantorel", "--port", "", "30303"}));
    EXPECT_TRUE(Pal::ArgumentsToStrings(0, nullptr).empty());

    // Each wide argument is encoded to UTF-8, including the character beyond 0xFFFF, which becomes
    // four bytes.
    const wchar_t* wideArgv[] = {L"tool", L"caf\u00e9", L"\U0001F600"};
    EXPECT_EQ(Pal::WideArgumentsToUtf8(3, wideArgv),
              (std::vector<std::string>{"tool", "caf\xc3\xa9", "\xf0\x9f\x98\x80"}));
    EXPECT_TRUE(Pal::WideArgumentsToUtf8(0, nullptr).empty());
}

TEST(FixedNames, DescribeThisPlatform)
{
    // The architecture name is checked only on x86_64 builds, where its expected text is known.
    EXPECT_EQ(Pal::GetOperatingSystemName(), "Linux");
#if defined(__x86_64__)
    EXPECT_EQ(Pal::GetArchitectureName(), "x86_64");
#endif
    EXPECT_EQ(Pal::GetLineEnding(), "\n");
    EXPECT_STREQ(Pal::GetLineEndingText(), "\n");
    // The display name is a fixed string.
    EXPECT_EQ(Pal::GetThisComputerDisplayName(), "This PC");
    // The same object every time, so callers may keep a reference.
    EXPECT_EQ(&Pal::GetOperatingSystemName(), &Pal::GetOperatingSystemName());
}
