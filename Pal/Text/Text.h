#pragma once

// The platform layer's text toolkit. Narrow text is UTF-8; wide text holds whole code points.
// Including this header brings in the whole toolkit.
#include "Pal/Text/Encoding.h"
#include "Pal/Text/Format.h"
#include "Pal/Text/PathText.h"
#include "Pal/Text/Utf8.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Pal
{
    extern const std::string EmptyString;
    extern const std::wstring EmptyWideString;

    // Blank, carriage return, tab and line feed: the only characters trimming removes.
    const std::string& WhitespaceCharacters();
    const std::wstring& WhitespaceCharactersWide();

    // Trimming. The copying forms are Trim, TrimLeft and TrimRight for both widths; the in-place forms
    // are the ...InPlace functions, and TrimWide, which changes its wide argument.
    std::string Trim(const std::string& text);
    std::wstring Trim(const std::wstring& text);
    void TrimInPlace(std::string& text);
    void TrimInPlace(std::wstring& text);
    void TrimWide(std::wstring& text);
    std::wstring TrimWideCopy(const std::wstring& text);
    std::string TrimLeft(const std::string& text);
    std::wstring TrimLeft(const std::wstring& text);
    std::string TrimRight(const std::string& text);
    std::wstring TrimRight(const std::wstring& text);
    void TrimLeftInPlace(std::string& text);
    void TrimLeftInPlace(std::wstring& text);
    void TrimRightInPlace(std::string& text);
    void TrimRightInPlace(std::wstring& text);

    // Removes every blank, tab, carriage return and line feed wherever it stands.
    std::string RemoveWhitespace(const std::string& text);
    std::wstring RemoveWhitespace(const std::wstring& text);
    void RemoveWhitespaceInPlace(std::string& text);
    void RemoveWhitespaceInPlace(std::wstring& text);

    // Case mapping of the ASCII letters only, whatever the process locale; every other character
    // (each byte of a multi-byte UTF-8 sequence included) stays as it is.
    std::string ToLower(const std::string& text);
    std::wstring ToLower(const std::wstring& text);
    std::string ToUpper(const std::string& text);
    std::wstring ToUpper(const std::wstring& text);
    // The key an account is counted under wherever the server counts per account: account names
    // match whatever the case of their ASCII letters.
    std::string AccountKey(const std::string& account);

    // Ordinal comparison: negative, 0 or positive.
    int Compare(const std::string& left, const std::string& right);
    int Compare(const std::wstring& left, const std::wstring& right);
    bool Equals(const std::string& left, const std::string& right);
    bool Equals(const std::wstring& left, const std::wstring& right);
    // Ordinal comparison with the ASCII letters folded to lower case, independent of the locale.
    int CompareNoCase(const std::string& left, const std::string& right);
    int CompareNoCase(const std::wstring& left, const std::wstring& right);
    // The same for texts given by their characters and lengths (a sort's keys that point at them).
    int CompareNoCase(const wchar_t* left, std::size_t leftLength, const wchar_t* right, std::size_t rightLength);
    bool EqualsNoCase(const std::string& left, const std::string& right);
    bool EqualsNoCase(const std::wstring& left, const std::wstring& right);

    bool StartsWith(const std::string& text, const std::string& prefix);
    bool StartsWith(const std::wstring& text, const std::wstring& prefix);
    bool StartsWith(const std::string& text, char first);
    bool StartsWith(const std::wstring& text, wchar_t first);
    bool EndsWith(const std::string& text, const std::string& suffix);
    bool EndsWith(const std::wstring& text, const std::wstring& suffix);
    bool EndsWith(const std::string& text, char last);
    bool EndsWith(const std::wstring& text, wchar_t last);

    // Cuts the text at every character of the separator set and trims each field. A leading separator
    // or two in a row give empty fields; a trailing separator adds none; an empty text gives no field.
    std::vector<std::string> Split(const std::string& text, const std::string& separators);
    std::vector<std::wstring> Split(const std::wstring& text, const std::wstring& separators);
    std::vector<std::wstring> SplitWide(const std::wstring& text, const std::wstring& separators);

    // Replaces every occurrence from left to right; inserted text is never searched again.
    std::string ReplaceAll(const std::string& text, const std::string& search, const std::string& replacement);
    std::wstring ReplaceAll(const std::wstring& text, const std::wstring& search, const std::wstring& replacement);
    std::wstring ReplaceAllWide(const std::wstring& text, const std::wstring& search, const std::wstring& replacement);

    std::string Join(const std::vector<std::string>& texts, const std::string& separator);
    std::wstring Join(const std::vector<std::wstring>& texts, const std::wstring& separator);

    // URL decoding and UTF-8 can carry a NUL character, which would cut a name or path short at the
    // operating system; callers that make names or paths of received text refuse it.
    bool ContainsNul(const std::string& text);
    bool ContainsNul(const std::wstring& text);
    // Throws "Text contains a NUL character: " followed by the name.
    void CheckNoNulCharacter(const std::string& text, const char* name);
    void CheckNoNulCharacter(const std::wstring& text, const char* name);

    // The characters before the NUL; the empty text for a null pointer.
    std::string ToStringOrEmpty(const char* text);

    // SafeCopy's result when the source did not fit and was cut.
    constexpr int SafeCopyTruncated = 80;

    // Copies at most length - 1 characters and always terminates the buffer. Returns 0, or
    // SafeCopyTruncated when the source was cut. Throws "Source string pointer cannot be null",
    // "Invalid destination buffer" or "Invalid destination buffer length" (length 0 or less), tested
    // in that order.
    int SafeCopy(const char* source, char* destination, std::ptrdiff_t length);
}
