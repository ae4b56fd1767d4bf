/*
 * Converts between raw bytes and three text forms: URL percent-encoding, upper-case hexadecimal
 * and base64. Wide text is URL-encoded through UTF-8 in one of two ways. UrlEncodeWideInto escapes
 * each code point while writing its UTF-8 bytes, into room counted exactly beforehand. If a
 * surrogate or out-of-range value appears, it hands the whole text to UrlEncodeConvertedInto
 * instead. Both decoders share DecodeUrl and differ only in how a "%" followed by non-hexadecimal
 * characters is treated. The hexadecimal helpers further down are also what the URL encoder and
 * decoder use for their digits.
 */
#include "Pal/Text/Encoding.h"

#include "Pal/RuntimeException.h"
#include "Pal/Text/UrlDecodeStrict.h"
#include "Pal/Text/Utf8.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace Pal
{
    // The encoders here test characters with IsUrlUnreserved, so this list and that function must
    // name the same characters.
    const std::string UrlUnreservedCharacters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_.~";

    namespace
    {
        // Index n is the character for the 6-bit value n; the trailing NUL is never indexed.
        constexpr char Base64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        constexpr char Base64Fill = '=';

        // Decided by value rather than by searching UrlUnreservedCharacters, so that encoding does
        // not depend on the order in which static objects are built.
        bool IsUrlUnreserved(unsigned char c)
        {
            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'
                || c == '_' || c == '.' || c == '~';
        }

        // Byte value to 6-bit value; every byte outside the alphabet, "=" included, maps to 0.
        constexpr std::array<std::uint8_t, 256> MakeBase64DecodeTable()
        {
            std::array<std::uint8_t, 256> table{};
            for (std::uint8_t n = 0; n < 64; ++n)
                table[static_cast<unsigned char>(Base64Alphabet[n])] = n;
            return table;
        }

        // Being constexpr, the table is built at compile time and is ready before any dynamic
        // initialiser could call Base64Decode.
        constexpr std::array<std::uint8_t, 256> Base64DecodeTable = MakeBase64DecodeTable();

        std::string Base64EncodeBytes(const std::uint8_t* bytes, std::size_t count)
        {
            std::string output;
            // Every started group of three bytes gives four characters: 5 bytes make 7 / 3 = 2
            // groups, so 8 characters.
            output.reserve((count + 2) / 3 * 4);
            std::size_t i = 0;
            for (; i + 3 <= count; i += 3)
            {
                // Three bytes fill 24 bits that are read back as four 6-bit indices from the top:
                // 0x4D 0x61 0x6E gives 0x4D616E, split into 19, 22, 5, 46, which is "TWFu".
                const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
                output += Base64Alphabet[(v >> 18) & 0x3F];
                output += Base64Alphabet[(v >> 12) & 0x3F];
                output += Base64Alphabet[(v >> 6) & 0x3F];
                output += Base64Alphabet[v & 0x3F];
            }
            const std::size_t rest = count - i;
            if (rest > 0)
            {
                // The missing low bytes count as zero, so the last real bits are padded with zero
                // bits: one byte 0x4D gives indices 19 and 16, then two fills, "TQ==".
                const std::uint32_t v = (bytes[i] << 16) | (rest == 2 ? bytes[i + 1] << 8 : 0);
                output += Base64Alphabet[(v >> 18) & 0x3F];
                output += Base64Alphabet[(v >> 12) & 0x3F];
                // Two leftover bytes need three characters and one fill; one leftover byte needs
                // two characters and two fills.
                output += rest == 2 ? Base64Alphabet[(v >> 6) & 0x3F] : Base64Fill;
                output += Base64Fill;
            }
            return output;
        }
    }

    std::string UrlEncode(const char* text)
    {
        if (text == nullptr)
            Throw("Null pointer passed to UrlEncode.");
        // The std::string made from the pointer ends at the first NUL, so nothing after it is
        // encoded.
        return UrlEncodeString(text);
    }

    std::string UrlEncodeString(const std::string& bytes)
    {
        // Measured first: a name of non-ASCII characters triples in length, and a list of them is
        // encoded name by name.
        std::size_t length = 0;
        // Unreserved bytes count 1 and every other byte counts 3: "a b" needs 1 + 3 + 1 = 5, which
        // is "a%20b".
        for (const char c : bytes)
            length += IsUrlUnreserved(static_cast<unsigned char>(c)) ? 1 : 3;
        std::string output;
        output.reserve(length);
        for (const char c : bytes)
        {
            const auto byte = static_cast<unsigned char>(c);
            if (IsUrlUnreserved(byte))
            {
                output += c;
            }
            else
            {
                output += '%';
                // High nibble first, upper-case: 0xC3 becomes "%C3".
                output += HexDigit(byte >> 4);
                output += HexDigit(byte & 0x0F);
            }
        }
        return output;
    }

    std::string UrlEncodeWide(const std::wstring& text)
    {
        std::string output;
        // A fresh string each call, so nothing is reused between calls.
        UrlEncodeWideInto(text, output);
        return output;
    }

    namespace
    {
        // A code point that UTF-8 writes as it is: no surrogate (a pair is joined, a lone one kept)
        // and none past the last (replaced).
        bool IsPlainCodePoint(std::uint32_t value)
        {
            return value < 0xD800 || (value >= 0xE000 && value <= 0x10FFFF);
        }

        // The escaped length of the character's UTF-8 bytes: every byte of a character past ASCII is
        // escaped.
        std::size_t UrlEncodedLength(std::uint32_t value)
        {
            if (value < 0x80)
                return IsUrlUnreserved(static_cast<unsigned char>(value)) ? 1 : 3;
            // One escaped triple per UTF-8 byte: U+00E9 takes two bytes (6 characters), U+20AC
            // three (9), anything above 0xFFFF four (12).
            return value < 0x800 ? 6 : value < 0x10000 ? 9 : 12;
        }

        void UrlEncodeConvertedInto(const std::wstring& text, std::string& output)
        {
            // The UTF-8 bytes first, then each escaped in place from the end, where the text grows to.
            output.clear();
            Detail::AppendUtf16AsUtf8(text, output);
            const std::size_t bytes = output.size();
            std::size_t length = 0;
            for (const char c : output)
                length += IsUrlUnreserved(static_cast<unsigned char>(c)) ? 1 : 3;
            // Every escaped byte grows from 1 to 3 characters, so the final length is never
            // smaller than the UTF-8 byte count.
            output.resize(length);
            std::size_t written = length;
            // Writing backwards, written always equals read plus twice the number of escaped bytes
            // still unread, so it never falls below read and no unread byte is overwritten.
            for (std::size_t read = bytes; read > 0;)
            {
                const auto byte = static_cast<unsigned char>(output[--read]);
                if (IsUrlUnreserved(byte))
                {
                    output[--written] = static_cast<char>(byte);
                }
                else
                {
                    // The low digit goes in first because the text is filled from the end.
                    output[--written] = HexDigit(byte & 0x0F);
                    output[--written] = HexDigit(byte >> 4);
                    output[--written] = '%';
                }
            }
        }

        // Returns the position just past the three characters written; the masks keep both indices
        // within the 16 digits.
        char* WriteEscaped(char* output, unsigned int byte)
        {
            constexpr char Digits[] = "0123456789ABCDEF";
            *output++ = '%';
            *output++ = Digits[(byte >> 4) & 0x0F];
            *output++ = Digits[byte & 0x0F];
            return output;
        }
    }

    void UrlEncodeWideInto(const std::wstring& text, std::string& output)
    {
        // Each character is escaped as it is turned into UTF-8, in one pass into room sized exactly
        // beforehand (every name of a large listing passes here); text with surrogates or values that
        // are no code point takes the general conversion first.
        std::size_t length = 0;
        for (const wchar_t character : text)
        {
            const auto value = static_cast<std::uint32_t>(character);
            if (!IsPlainCodePoint(value))
            {
                // At the first such value the count gathered so far is dropped and the whole text
                // takes the slower path.
                UrlEncodeConvertedInto(text, output);
                return;
            }
            length += UrlEncodedLength(value);
        }
        // The write loop below must produce exactly the counted length, so both loops follow the
        // same per-range rules as UrlEncodedLength.
        output.resize(length);
        char* written = &output[0];
        for (const wchar_t character : text)
        {
            const auto value = static_cast<std::uint32_t>(character);
            if (value < 0x80)
            {
                if (IsUrlUnreserved(static_cast<unsigned char>(value)))
                    *written++ = static_cast<char>(value);
                else
                    written = WriteEscaped(written, value);
            }
            else if (value < 0x800)
            {
                // Two-byte form: U+00E9 gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9, so "%C3%A9".
                written = WriteEscaped(written, 0xC0 | (value >> 6));
                written = WriteEscaped(written, 0x80 | (value & 0x3F));
            }
            else if (value < 0x10000)
            {
                written = WriteEscaped(written, 0xE0 | (value >> 12));
                written = WriteEscaped(written, 0x80 | ((value >> 6) & 0x3F));
                written = WriteEscaped(written, 0x80 | (value & 0x3F));
            }
            else
            {
                // IsPlainCodePoint caps values at 0x10FFFF, so this lead byte is at most 0xF4.
                written = WriteEscaped(written, 0xF0 | (value >> 18));
                written = WriteEscaped(written, 0x80 | ((value >> 12) & 0x3F));
                written = WriteEscaped(written, 0x80 | ((value >> 6) & 0x3F));
                written = WriteEscaped(written, 0x80 | (value & 0x3F));
            }
        }
    }

    std::string UrlEncodeUtf16(const std::wstring& text)
    {
        // Unlike UrlEncodeWide, this always builds a whole UTF-8 copy first.
        return UrlEncodeString(ToUtf8(text));
    }

    std::string UrlDecode(const char* text)
    {
        if (text == nullptr)
            Throw("Null pointer passed to UrlDecode.");
        return UrlDecodeString(text);
    }

    namespace
    {
        enum class BadEscapes
        {
            CountAsZero,
            Refused
        };

        // Output never exceeds the input length, since each escape of three characters yields one
        // byte, so the reservation is enough.
        std::string DecodeUrl(const std::string& text, BadEscapes badEscapes)
        {
            std::string output;
            output.reserve(text.size());
            const std::size_t n = text.size();
            std::size_t i = 0;
            while (i < n)
            {
                const char c = text[i];
                if (c == '%')
                {
                    // An escape needs two characters after the "%": "a%2" has n = 3 and i = 1, so
                    // i + 2 = 3 reaches n and throws.
                    if (i + 2 >= n)
                        Throw("Invalid URL encoding '", text, "'");
                    std::uint8_t high = 0;
                    std::uint8_t low = 0;
                    // When the pair is not hexadecimal in the lenient mode, the line below still
                    // runs and HexDigitValue counts each bad digit as 0: "%4z" becomes 0x40.
                    const bool hexadecimal = TryHexDigitValue(text[i + 1], high) && TryHexDigitValue(text[i + 2], low);
                    if (!hexadecimal && badEscapes == BadEscapes::Refused)
                        Throw("Invalid URL encoding '", text, "'");
                    // An escaped plus, "%2B", stays "+": only a literal "+" becomes a blank.
                    output += static_cast<char>((HexDigitValue(text[i + 1]) << 4) | HexDigitValue(text[i + 2]));
                    i += 3;
                }
                else
                {
                    output += c == '+' ? ' ' : c;
                    ++i;
                }
            }
            return output;
        }
    }

    std::string UrlDecodeString(const std::string& text)
    {
        return DecodeUrl(text, BadEscapes::CountAsZero);
    }

    std::string UrlDecodeStrict(const std::string& text)
    {
        return DecodeUrl(text, BadEscapes::Refused);
    }

    std::wstring UrlDecodeStrictToWide(const std::string& text)
    {
        // Strict decoding first, so a bad escape throws before any conversion is tried.
        return ToUtf16(UrlDecodeStrict(text));
    }

    std::wstring UrlDecodeToWide(const std::string& text)
    {
        return ToUtf16(UrlDecodeString(text));
    }

    std::wstring UrlDecodeUtf16(const std::string& text)
    {
        // The same steps as UrlDecodeToWide.
        return ToUtf16(UrlDecodeString(text));
    }

    std::string ToHex(const std::vector<std::uint8_t>& bytes)
    {
        return ToHex(bytes.data(), bytes.size());
    }

    std::string ToHex(const std::uint8_t* bytes, std::size_t count)
    {
        std::string output;
        output.reserve(count * 2);
        for (std::size_t i = 0; i < count; ++i)
        {
            output += HexDigit(bytes[i] >> 4);
            output += HexDigit(bytes[i] & 0x0F);
        }
        return output;
    }

    bool FromHex(const std::string& text, std::vector<std::uint8_t>& bytes)
    {
        bytes.clear();
        if (text.size() % 2 != 0)
            return false;
        bytes.reserve(text.size() / 2);
        for (std::size_t i = 0; i < text.size(); i += 2)
        {
            std::uint8_t high = 0;
            std::uint8_t low = 0;
            if (!TryHexDigitValue(text[i], high) || !TryHexDigitValue(text[i + 1], low))
                return false;
            // The first digit of the pair is the high nibble: "3f" gives 0x3F.
            bytes.push_back(static_cast<std::uint8_t>((high << 4) | low));
        }
        return true;
    }

    std::uint8_t HexDigitValue(char digit)
    {
        std::uint8_t value = 0;
        // TryHexDigitValue leaves value untouched on failure, so a non-digit gives the 0 set
        // above.
        TryHexDigitValue(digit, value);
        return value;
    }

    bool TryHexDigitValue(char digit, std::uint8_t& value)
    {
        if (digit >= '0' && digit <= '9')
            value = static_cast<std::uint8_t>(digit - '0');
        else if (digit >= 'A' && digit <= 'F')
            value = static_cast<std::uint8_t>(digit - 'A' + 10);
        else if (digit >= 'a' && digit <= 'f')
            value = static_cast<std::uint8_t>(digit - 'a' + 10);
        else
            return false;
        return true;
    }

    char HexDigit(unsigned int value)
    {
        // Values 10 to 15 map to "A"-"F", so every digit written by this file is upper-case.
        if (value < 10)
            return static_cast<char>('0' + value);
        if (value < 16)
            return static_cast<char>('A' + value - 10);
        return '0';
    }

    std::string Base64Encode(const std::string& bytes)
    {
        // Read as unsigned bytes: with a signed char, a byte of 0x80 or more would become negative
        // and its sign bits would spread through the packed value.
        return Base64EncodeBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }

    std::string Base64Encode(const std::vector<std::uint8_t>& bytes)
    {
        return Base64EncodeBytes(bytes.data(), bytes.size());
    }

    std::vector<std::uint8_t> Base64Decode(const std::string& text)
    {
        std::vector<std::uint8_t> output;
        const std::size_t n = text.size();
        if (n == 0)
            return output;
        if (n % 4 != 0)
            Throw("Invalid base64 encoded data");

        // Each group of four characters gives three bytes, less one per trailing fill: "TQ=="
        // gives 3 - 1 - 1 = 1. Only the last two characters are checked for fill; a "=" elsewhere
        // decodes as 0.
        std::size_t length = n / 4 * 3;
        if (text[n - 1] == Base64Fill)
            --length;
        // The length is a nonzero multiple of four here, so n - 2 is a valid index.
        if (text[n - 2] == Base64Fill)
            --length;
        output.reserve(length);

        // The table value is widened to 32 bits before shifting, so the shift by 18 stays in
        // unsigned arithmetic.
        const auto table = [&text](std::size_t i) -> std::uint32_t
        { return Base64DecodeTable[static_cast<unsigned char>(text[i])]; };
        for (std::size_t i = 0; i < n; i += 4)
        {
            const std::uint32_t v = (table(i) << 18) | (table(i + 1) << 12) | (table(i + 2) << 6) | table(i + 3);
            // Bytes are taken from the top and stop once the computed length is reached, so the
            // last group yields one to three bytes: "TQ==" packs to 0x4D0000 and yields only 0x4D.
            for (int shift = 16; shift >= 0 && output.size() < length; shift -= 8)
                output.push_back(static_cast<std::uint8_t>(v >> shift));
        }
        return output;
    }

    std::string Base64DecodeToString(const std::string& text)
    {
        const std::vector<std::uint8_t> bytes = Base64Decode(text);
        return std::string(bytes.begin(), bytes.end());
    }
}
