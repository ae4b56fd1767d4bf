#pragma once

#include <string>

namespace Vantorel::Core::Types
{
    // The programs' login refuses a user name or password that holds a blank, tab, line feed, vertical
    // tab, form feed or carriage return (bytes of multi-byte UTF-8 characters never count). Every place
    // that sets a password refuses them too, the desktop program's windows and model and the user-sync
    // tool alike: a password the login refuses locks its user out.
    bool ContainsLoginWhitespace(const std::string& text);
    // Throws "Supplied string cannot contain whitespace" when ContainsLoginWhitespace.
    void CheckNoLoginWhitespace(const std::string& text);
}
