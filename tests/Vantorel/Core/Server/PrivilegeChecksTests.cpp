/*
 * Tests the privilege checks applied to a request's account: read access, being locked to a home
 * folder, administrator rights, which list requests an account may make, whether an account is
 * blocked under a newly received user list, and fetching the request's account through the host's
 * user management callback. MakeAccount's trailing arguments select the flags and expiry each case
 * needs, and FailureText turns each outcome into the text compared here, giving "no failure" when
 * nothing throws.
 */
#include "Vantorel/Core/Server/PrivilegeChecks.h"

#include "ServerTestSupport.h"

#include "Pal/RuntimeException.h"
#include "Pal/Time/DateTime.h"
#include "Vantorel/Core/Server/HostCallbacks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vantorel::Core::Server::Testing
{
    namespace
    {
        using ::testing::_;
        using ::testing::Return;
        using ::testing::SetArgReferee;
        using ::testing::Throw;

        TEST(PrivilegeChecksTests, ReadOnlyLockedAndNonAdministratorAccountsAreRefusedWithTheirTexts)
        {
            EXPECT_EQ(FailureText([]() { CheckReadAccess(MakeAccount("anna")); }), "no failure");
            // With the fourth argument set, the check refuses with a text that ends with the
            // user's name.
            EXPECT_EQ(FailureText([]() { CheckReadAccess(MakeAccount("anna", false, L"", true)); }),
                      "User does not have read access: anna");

            EXPECT_EQ(FailureText([]() { CheckNotLockedToHome(MakeAccount("anna")); }), "no failure");
            // An administrator is never locked, whatever its record holds.
            EXPECT_EQ(FailureText([]() { CheckNotLockedToHome(MakeAccount("root", true, L"Home")); }), "no failure");
            EXPECT_EQ(FailureText([]() { CheckNotLockedToHome(MakeAccount("anna", false, L"Home")); }),
                      "Operation is not valid for a locked to home user.");

            EXPECT_EQ(FailureText([]() { CheckAdministrator(MakeAccount("root", true)); }), "no failure");
            EXPECT_EQ(FailureText([]() { CheckAdministrator(MakeAccount("anna")); }),
                      "User does not have administrative privilege: anna");
        }

        // WhyListRequestIsRefused gives an optional refusal text, and value_or turns an allowed
        // request into an empty string so both outcomes compare against the same field.
        TEST(PrivilegeChecksTests, ListRequestsAreRefusedBeforeTheyAreReadToTheAccountsThatMayNotMakeThem)
        {
            struct Case
            {
                std::string method;
                bool isAdministrator;
                bool isReadOnly;
                std::string refusal; // empty: read
            };
            // Upload and removal are refused for such an account even when it is an administrator;
            // downloads, "ResolveFileDifference" (spelt with a capital R) and getCapacity are
            // allowed, and the two set requests need an administrator.
            const std::vector<Case> cases{
                {"upload", false, false, ""},
                {"upload", false, true, "User does not have read access: anna"},
                {"upload", true, true, "User does not have read access: anna"},
                {"removeFilesOrDirectories", false, true, "User does not have read access: anna"},
                {"downloadPart1", false, true, ""},
                {"ResolveFileDifference", false, true, ""},
                {"setUserAccountData", false, false, "User does not have administrative privilege: anna"},
                {"setMountPointInformation", false, false, "User does not have administrative privilege: anna"},
                {"setMountPointInformation", true, false, ""},
                {"getCapacity", false, true, ""},
            };
            for (const Case& test : cases)
            {
                SCOPED_TRACE(test.method);
                EXPECT_EQ(test.refusal,
                          WhyListRequestIsRefused(test.method, "anna", test.isAdministrator, test.isReadOnly)
                              .value_or(std::string()));
            }
        }

        TEST(PrivilegeChecksTests, AUserIsBlockedWhenMissingExpiredOrDisabledUnderTheNewList)
        {
            // The dates lie far enough in the past and future that the outcome does not depend on
            // when the test runs.
            const Pal::DateTime past = Pal::DateTime::FromDate(2001, 1, 1, 0);
            const Pal::DateTime future = Pal::DateTime::FromDate(2999, 1, 1, 0);
            const std::vector<UserAccountData> accounts = {
                MakeAccount("anna"),
                MakeAccount("bert", false, L"", false, true),
                MakeAccount("carl", false, L"", false, false, past),
                MakeAccount("dora", false, L"", false, false, future),
                MakeAccount("Emil"),
                MakeAccount("emil", false, L"", false, true), // a later entry of the same name does not count
            };

            struct Case
            {
                const char* userName;
                bool blocked;
            };
            // "emil" matches "Emil" first, ignoring case, so the later disabled "emil" has no
            // effect; a name absent from the list, the empty name included, is blocked.
            const Case cases[] = {
                {"anna", false}, {"ANNA", false}, // letter case does not matter
                {"bert", true},                   // disabled
                {"carl", true},                   // expired
                {"dora", false},                  // expires later
                {"emil", false},                  // the first match decides
                {"fred", true},                   // not in the list
                {"", true},
            };
            for (const Case& c : cases)
                EXPECT_EQ(IsUserAccountBlocked(accounts, c.userName), c.blocked) << c.userName;
            // With an empty list every user is blocked.
            EXPECT_TRUE(IsUserAccountBlocked({}, "anna"));
        }

        TEST(PrivilegeChecksTests, TheRequestAccountComesFromTheHostAndMustExist)
        {
            HostCallbacks callbacks;
            // With no user management callback set, the lookup fails with this text before any
            // account is asked for.
            EXPECT_EQ(FailureText([&]() { GetRequestAccount(callbacks, "anna"); }),
                      "The user management callback has not been set");

            MockUserManagementCallback userManagement;
            callbacks.SetUserManagementCallback(&userManagement);
            // SetArgReferee<0> fills the account out-parameter the host is given, which is how a
            // found account reaches GetRequestAccount.
            EXPECT_CALL(userManagement, GetUserAccount(_, "anna")).WillOnce(SetArgReferee<0>(MakeAccount("anna", true)));
            EXPECT_CALL(userManagement, GetUserAccount(_, "gone")).WillOnce(Return()); // leaves the account empty
            EXPECT_CALL(userManagement, GetUserAccount(_, "fails")).WillOnce(Throw(Pal::RuntimeException("unknown user")));

            // A found account comes back as a non-null pointer carrying the host's values.
            const auto account = GetRequestAccount(callbacks, "anna");
            ASSERT_NE(account, nullptr);
            EXPECT_EQ(account->GetUserName(), "anna");
            EXPECT_TRUE(account->IsAdministrator());
            EXPECT_EQ(FailureText([&]() { GetRequestAccount(callbacks, "gone"); }), "User account not found: gone");
            // A host exception's text passes through unchanged rather than being replaced by the
            // not-found text.
            EXPECT_EQ(FailureText([&]() { GetRequestAccount(callbacks, "fails"); }), "unknown user");
        }
    }
}
