#pragma once

#include <string>

namespace Vantorel::Applications::TolvanrixModel
{
    // Blank, tab, line feed, vertical tab, form feed or carriage return; bytes of multi-byte UTF-8
    // characters never count. The login refuses user names and passwords with any of them, so every
    // place that sets a password refuses them too: a password the login refuses locks its user out.
    bool ContainsWhitespace(const std::string& text);

    // Throws "Supplied string cannot contain whitespace" when the text contains whitespace.
    void CheckNoWhitespace(const std::string& text);
}
