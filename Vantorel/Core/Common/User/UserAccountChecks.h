#pragma once

#include "Vantorel/Core/Common/User/UserAccountData.h"
#include "Vantorel/Core/Types/LoginWhitespace.h"

#include <string>

namespace Vantorel::Core::Common::User
{
    // Checks a password against one account: returns true or throws "Cannot authenticate a PAM
    // authenticated user this way, the password hash is not available" (no hash), "User account
    // '<name>' has expired" or "Invalid password for user '<name>'". The password never appears in a text.
    bool Authenticate(const UserAccountData& account, const std::string& password);

    // Whether the account can be stored: false, with the reasons joined by ";" in the text, when the
    // user name ("Invalid user name") or the password hash ("Missing or invalid password.") is empty.
    bool ValidateAccounts(const UserAccountData& account, std::string& text);

    // The login's whitespace rule, kept with the core types where the desktop program may use it too.
    using Types::CheckNoLoginWhitespace;
    using Types::ContainsLoginWhitespace;
}
