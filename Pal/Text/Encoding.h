#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Pal
{
    // The characters URL encoding leaves as they are: A-Z a-z 0-9 - _ . ~
    extern const std::string UrlUnreservedCharacters;

    // URL percent-encoding: every byte outside UrlUnreservedCharacters becomes "%" and two
    // upper-case hexadecimal digits. Throws "Null pointer passed to UrlEncode." for a null pointer.
    std::string UrlEncode(const char* text);
    std::string UrlEncodeString(const std::string& bytes);
    // The wide text as UTF-8, then URL-encoded.
    std::string UrlEncodeWide(const std::wstring& text);
    // The same into the output, replacing what it held: for many texts encoded one after another
    // into the one string, whose room is reused.
    void UrlEncodeWideInto(const std::wstring& text, std::string& output);
    std::string UrlEncodeUtf16(const std::wstring& text);

    // Decoding turns "+" into a blank and "%XY" into one byte, a non-hexadecimal character counting as 0 ("%zz"
    // is 0x00; UrlDecodeStrict.h refuses it). A cut "%" throws "Invalid URL encoding '<input>'". The result is bytes:
    // it may hold NUL and need not be UTF-8, so callers that make names or paths of it refuse NUL (CheckNoNulCharacter).
    std::string UrlDecode(const char* text);
    std::string UrlDecodeString(const std::string& text);
    // URL-decoded, then UTF-8 to wide (std::range_error "bad conversion" for malformed UTF-8).
    std::wstring UrlDecodeToWide(const std::string& text);
    std::wstring UrlDecodeUtf16(const std::string& text);

    // Two upper-case hexadecimal digits per byte, no separators.
    std::string ToHex(const std::vector<std::uint8_t>& bytes);
    std::string ToHex(const std::uint8_t* bytes, std::size_t count);

    // Clears the output; false for an odd length; otherwise appends one byte per pair of digits
    // (either case) and stops with false at the first pair holding another character, keeping the
    // bytes of the earlier pairs.
    bool FromHex(const std::string& text, std::vector<std::uint8_t>& bytes);

    // 0-15 for a hexadecimal digit of either case, 0 for any other character.
    std::uint8_t HexDigitValue(char digit);
    // The same values; false and no output for any other character.
    bool TryHexDigitValue(char digit, std::uint8_t& value);
    // "0"-"9", "A"-"F" for 0-15, "0" for anything larger.
    char HexDigit(unsigned int value);

    // RFC 4648 base64 with "=" fill and no line breaks.
    std::string Base64Encode(const std::string& bytes);
    std::string Base64Encode(const std::vector<std::uint8_t>& bytes);
    // Throws "Invalid base64 encoded data" when the length is not a multiple of four. Characters
    // outside the alphabet (whitespace included) are not refused: they count as 0.
    std::vector<std::uint8_t> Base64Decode(const std::string& text);
    std::string Base64DecodeToString(const std::string& text);
}
