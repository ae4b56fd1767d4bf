#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// Conversions between UTF-8 (narrow text) and wide text. wchar_t holds a whole Unicode code point
// here, so a character above U+FFFF is one wide character and four UTF-8 bytes.
// Malformed UTF-8 raises std::range_error "bad conversion"; callers catch it as std::exception.
namespace Pal
{
    namespace Detail
    {
        // Never fails. A surrogate pair held as two wide characters is written as the one character
        // it stands for; a lone surrogate keeps its three-byte form so that it survives a round trip;
        // a value that is no code point at all becomes U+FFFD.
        std::string Utf16ToUtf8(const std::wstring& text);
        // The same, appended to the output.
        void AppendUtf16AsUtf8(const std::wstring& text, std::string& output);

        // Sequences of 1 to 6 bytes are accepted (overlong forms too) as long as the value is at most
        // U+10FFFF. A surrogate pair written as two three-byte sequences, as Windows peers send it, is
        // combined into one character; a lone encoded surrogate is kept as that value.
        std::wstring Utf8ToUtf16(const std::string& text);
    }

    std::string ToUtf8(const std::wstring& text);
    std::string WideToUtf8(const std::wstring& text);

    std::wstring ToUtf16(const std::string& text);
    std::wstring Utf8ToWide(const std::string& text);
    std::wstring FromUtf8(const std::string& text);

    std::vector<std::wstring> ToUtf16List(const std::vector<std::string>& texts);

    // The text's length in UTF-16 code units: a character above U+FFFF counts twice. Of UTF-8, the
    // bytes that begin a character, those of four bytes or more twice; malformed text is not refused.
    std::size_t Utf16LengthOf(const std::wstring& text);
    std::size_t Utf16LengthOfUtf8(const std::string& text);

    // UTF-8 as the standard defines it, for the places where names are made: each character in its
    // shortest form, no surrogate (neither half, nor a pair as two three-byte sequences), nothing
    // above U+10FFFF. What stored files and the wire hold keeps the lenient reading above. Empty when
    // the text is not strict UTF-8.
    std::optional<std::wstring> DecodeStrictUtf8(const std::string& text);
    bool IsStrictUtf8(const std::string& text);

    // The UTF-8 text cut to at most the bytes, never inside a character (it ends before the
    // character the cut would split).
    std::string CutUtf8(std::string text, std::size_t bytes);

    // Narrow to wide without decoding, for ASCII text. A byte above 0x7F is read as a signed 8-bit
    // number and lands in U+FF80..U+FFFF, as a 16-bit wide character would hold it.
    std::wstring Widen(const std::string& text);
}
