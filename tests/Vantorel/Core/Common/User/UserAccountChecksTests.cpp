/*
 * Tests Authenticate and ValidateAccounts on accounts built by the Account helper, which sets only
 * the name, the stored hash and the expiry. Authenticate returns true for a matching password and
 * otherwise throws with the reason. ValidateAccounts returns whether the account is valid and
 * writes its reasons into an out string.
 */
#include "Vantorel/Core/Common/User/UserAccountChecks.h"

#include "Vantorel/Core/Common/User/PasswordHash.h"

#include "UserAccountTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace Vantorel::Core::Common::User
{
    namespace
    {
        using Types::Network::UploadDownloadLimits;
        using UserAccountTests::FailureText;

        UserAccountData Account(const std::string& name, const std::string& hash, const std::optional<Pal::DateTime>& expiry)
        {
            // All three flags are false, the limits are default and the mount point is empty, so
            // only the name, hash and expiry vary between accounts.
            return UserAccountData(name, expiry, false, false, false, UploadDownloadLimits(), L"", hash);
        }
    }

    TEST(UserAccountChecksTests, AuthenticateAcceptsTheRightPasswordInEitherHashForm)
    {
        EXPECT_TRUE(Authenticate(Account("bob", PasswordHash::ComputeSha2("bob", "secret"), std::nullopt), "secret"));
        EXPECT_TRUE(Authenticate(Account("bob", PasswordHash::Compute("bob", "secret", 0), std::nullopt), "secret"));
        // An expiry one hour ahead does not block sign-in.
        EXPECT_TRUE(Authenticate(Account("bob", PasswordHash::ComputeSha2("bob", "secret"),
                                         Pal::DateTime::UtcNow().AddSecondsExact(3600)),
                                 "secret"));
    }

    TEST(UserAccountChecksTests, AuthenticateNamesWhyItRefuses)
    {
        const std::string hash = PasswordHash::ComputeSha2("bob", "secret");
        EXPECT_EQ("Invalid password for user 'bob'", FailureText([&hash] { Authenticate(Account("bob", hash, std::nullopt), "guess"); }));
        EXPECT_EQ("User account 'bob' has expired",
                  FailureText([&hash] { Authenticate(Account("bob", hash, Pal::DateTime::FromDate(2001, 1, 1, 0)), "secret"); }));
        // An empty stored hash is refused with its own message, whatever password is given.
        EXPECT_EQ("Cannot authenticate a PAM authenticated user this way, the password hash is not available",
                  FailureText([] { Authenticate(Account("bob", "", std::nullopt), "secret"); }));
    }

    TEST(UserAccountChecksTests, ValidateAccountsCollectsEveryReason)
    {
        // The out string starts out non-empty to show that ValidateAccounts clears it on success
        // rather than appending to it.
        std::string text = "stale";
        EXPECT_TRUE(ValidateAccounts(Account("bob", "$S$00", std::nullopt), text));
        EXPECT_EQ("", text);
        EXPECT_FALSE(ValidateAccounts(Account("", "$S$00", std::nullopt), text));
        EXPECT_EQ("Invalid user name", text);
        EXPECT_FALSE(ValidateAccounts(Account("", "", std::nullopt), text));
        // Reasons are joined with ';', name before password. An empty hash counts as missing,
        // while "$S$00" passed above.
        EXPECT_EQ("Invalid user name;Missing or invalid password.", text);
    }
}
