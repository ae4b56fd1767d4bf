/*
 * Runs account-level checks on a UserAccountData: Authenticate refuses in a fixed order and
 * otherwise returns true, and ValidateAccounts gathers every reason a record cannot be stored.
 */
#include "Vantorel/Core/Common/User/UserAccountChecks.h"

#include "Pal/RuntimeException.h"
#include "Pal/Text/Text.h"
#include "Vantorel/Core/Common/User/PasswordHash.h"

#include <vector>

namespace Vantorel::Core::Common::User
{
    bool Authenticate(const UserAccountData& account, const std::string& password)
    {
        // The empty hash is tested first, so Verify, whose Parse would throw "Bad hash string",
        // never sees it.
        if (account.GetPasswordHash().empty())
            Pal::Throw("Cannot authenticate a PAM authenticated user this way, the password hash is not available");
        if (account.HasExpired())
            Pal::Throw("User account '", account.GetUserName(), "' has expired");
        // Verify can also throw on its own, for a stored hash that Parse rejects.
        if (!PasswordHash::Verify(account.GetUserName(), password, account.GetPasswordHash()))
            Pal::Throw("Invalid password for user '", account.GetUserName(), "'");
        return true;
    }

    bool ValidateAccounts(const UserAccountData& account, std::string& text)
    {
        std::vector<std::string> reasons;
        if (account.GetUserName().empty())
            reasons.emplace_back("Invalid user name");
        if (account.GetPasswordHash().empty())
            reasons.emplace_back("Missing or invalid password.");
        // With both fields empty the text becomes "Invalid user name;Missing or invalid
        // password.".
        text = Pal::Join(reasons, ";");
        return reasons.empty();
    }
}
