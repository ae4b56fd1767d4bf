#pragma once

#include <cstddef>
#include <string>

// Which characters may stand in a name the tool makes (a folder, and the share that lists it), judged
// by their Unicode properties rather than by a list of the characters known to be abused today.
namespace Morvadel
{
    // Default_Ignorable_Code_Point or general category Cf (format control), as of Unicode 15.0: the
    // characters a text view may show as nothing at all (zero-width spaces and joiners, direction marks,
    // the soft hyphen, variation selectors, Hangul fillers, tag characters, ...). A folder "Bo" U+E0062 "b"
    // shows as "Bob" beside the real one.
    bool IsInvisibleOrFormat(char32_t character);

    // The zero-width non-joiner U+200C or joiner U+200D at index stands between two letters or marks
    // of one script whose writing needs it: Arabic, Syriac, N'Ko, Mongolian, Devanagari, Bengali,
    // Gurmukhi, Gujarati, Oriya, Tamil, Telugu, Kannada, Malayalam and Sinhala. There it changes how the
    // word is written ("می‌خواهم" in Persian, a half form in Devanagari), so it is part of the name.
    bool IsJoinerWithinAJoiningScript(const std::wstring& text, std::size_t index);

    // A display control (IsDisplayControl) or an invisible or format character stands in the name, other
    // than a joiner within a joining script.
    bool ContainsDisguisingCharacter(const std::wstring& name);
}
