#pragma once

#include <string>

namespace Vantorel::Core::Types
{
    // The rule for the names of new accounts, the same in the desktop program's new-user window and the
    // user-sync tool: one or more of the letters a-z and A-Z, the digits, '_' and '-'. Names that pass can
    // be joined into share and file names without escaping.
    bool IsValidUserName(const std::string& userName);
    // The rule in words, for messages.
    constexpr const char* UserNameRuleText = "use only the letters a-z and A-Z, the digits 0-9, '_' and '-'";
}
