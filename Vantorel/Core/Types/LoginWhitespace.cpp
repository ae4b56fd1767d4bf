/*
 * Detects and rejects the whitespace bytes that the login forbids in user names and passwords.
 */
#include "Vantorel/Core/Types/LoginWhitespace.h"

#include "Pal/RuntimeException.h"

#include <algorithm>

namespace Vantorel::Core::Types
{
    bool ContainsLoginWhitespace(const std::string& text)
    {
        return std::any_of(text.begin(), text.end(), [](char c) {
            // These six bytes are the set that std::isspace accepts in the C locale, tested here
            // directly so that no locale can change the result.
            return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
        });
    }

    void CheckNoLoginWhitespace(const std::string& text)
    {
        if (ContainsLoginWhitespace(text))
            Pal::Throw("Supplied string cannot contain whitespace");
    }
}
