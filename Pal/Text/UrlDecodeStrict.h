#pragma once

#include <string>

namespace Pal
{
    // URL decoding for texts that name a path or hold a number: as Pal::UrlDecodeString, but a "%" not
    // followed by two hexadecimal digits throws "Invalid URL encoding '<input>'" too, so a malformed
    // name is refused rather than guessed. Defined with the other codings in Encoding.cpp.
    std::string UrlDecodeStrict(const std::string& text);
    // Then UTF-8 to wide (std::range_error "bad conversion" for malformed UTF-8).
    std::wstring UrlDecodeStrictToWide(const std::string& text);
}
