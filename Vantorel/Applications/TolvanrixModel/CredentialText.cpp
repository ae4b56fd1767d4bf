/*
 * Checks user names and passwords for the six ASCII whitespace characters, and throws when one is
 * found.
 */
#include "Vantorel/Applications/TolvanrixModel/CredentialText.h"

#include "Pal/RuntimeException.h"

#include <algorithm>

namespace Vantorel::Applications::TolvanrixModel
{
    bool ContainsWhitespace(const std::string& text)
    {
        return std::any_of(text.begin(), text.end(), [](char c) {
            // An explicit list rather than std::isspace, so the answer does not change with the C
            // locale.
            return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
        });
    }

    void CheckNoWhitespace(const std::string& text)
    {
        if (ContainsWhitespace(text))
            Pal::Throw("Supplied string cannot contain whitespace");
    }
}
