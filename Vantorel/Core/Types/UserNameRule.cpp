/*
 * Checks a new account name byte by byte; every non-ASCII byte fails, so a name with any UTF-8
 * accented letter is refused.
 */
#include "Vantorel/Core/Types/UserNameRule.h"

#include <algorithm>

namespace Vantorel::Core::Types
{
    bool IsValidUserName(const std::string& userName)
    {
        return !userName.empty() && std::all_of(userName.begin(), userName.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        });
    }
}
