#pragma once

#include <string>

namespace Morvadel
{
    bool IsUtf8(const std::string& text);

    // Text from the command line or the CSV file as a message may repeat it: every control character
    // as \xNN, and every byte outside ASCII as well when the text is not UTF-8, so that a message can
    // neither break a terminal's lines nor carry bytes of an unknown encoding.
    std::string Escaped(const std::string& text);
}
