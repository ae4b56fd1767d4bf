/*
 * Tests the Pal text codecs: URL percent-encoding and decoding in narrow, wide and UTF-16 forms,
 * hexadecimal conversion and base64. Each codec is checked against hand-picked cases and against
 * the shared vectors in ReferenceVectors. BytesOf and StringOf turn a reference hex string into
 * bytes or a std::string, so one vector can feed every codec. FailureText turns a thrown
 * Pal::RuntimeException into its message, so failures are compared by exact text. The lenient and
 * strict URL decoders run side by side on the same inputs to pin down where they differ.
 */
#include "Pal/Text/Encoding.h"

#include "Pal/RuntimeException.h"
#include "Pal/Text/UrlDecodeStrict.h"
#include "Pal/Text/Utf8.h"
#include "ReferenceVectors.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace
{
    // Converts a reference hex string to bytes through Pal::FromHex. A malformed string is
    // reported as a non-fatal failure naming the text, and the test goes on with whatever the
    // vector then holds.
    std::vector<std::uint8_t> BytesOf(const std::string& hex)
    {
        std::vector<std::uint8_t> bytes;
        EXPECT_TRUE(Pal::FromHex(hex, bytes)) << hex;
        return bytes;
    }

    // Holds the same bytes as BytesOf in a std::string built from the byte range, so embedded NULs
    // and high bytes reach the string-based encoders intact.
    std::string StringOf(const std::string& hex)
    {
        const std::vector<std::uint8_t> bytes = BytesOf(hex);
        return std::string(bytes.begin(), bytes.end());
    }

    // Runs the action and returns the what() text of a Pal::RuntimeException, or the fixed text
    // "no failure" when the action returns normally. Any other exception type propagates, which is
    // why the std::range_error cases below use EXPECT_THROW instead.
    template <typename Action>
    std::string FailureText(Action action)
    {
        try
        {
            action();
        }
        catch (const Pal::RuntimeException& error)
        {
            return error.what();
        }
        return "no failure";
    }
}

// Each case must hold in both directions: encoding the bytes gives the text, and decoding the text
// gives back exactly the bytes. This covers the empty string and an embedded NUL, which the
// length-2 std::string constructor keeps.
TEST(UrlEncoding, KnownCases)
{
    struct Case
    {
        std::string bytes;
        std::string encoded;
    };
    // Letters, digits and - _ . ~ pass through unchanged, while space, slash, plus and percent
    // become upper-case escapes. So on the encoding side '+' is always escaped and never stands
    // for a space.
    const Case cases[] = {
        {"a b/\xC3\xBC", "a%20b%2F%C3%BC"},
        {"A-z_0.~", "A-z_0.~"},
        {"1+1", "1%2B1"},
        {"", ""},
        {std::string("\0x", 2), "%00x"},
        {"%", "%25"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Pal::UrlEncodeString(c.bytes), c.encoded);
        EXPECT_EQ(Pal::UrlDecodeString(c.encoded), c.bytes);
    }
    EXPECT_EQ(Pal::UrlEncode("a b"), "a%20b");
    // The wide and UTF-16 encoders must give the same escapes as the byte case above for the same
    // text.
    EXPECT_EQ(Pal::UrlEncodeWide(L"a b/\u00FC"), "a%20b%2F%C3%BC");
    EXPECT_EQ(Pal::UrlEncodeUtf16(L"a b/\u00FC"), "a%20b%2F%C3%BC");
    // 66 is 26 upper-case letters, 26 lower-case letters, 10 digits and the four marks - _ . ~.
    EXPECT_EQ(Pal::UrlUnreservedCharacters.size(), 66u);
}

TEST(UrlEncoding, DecodingIsLenientAboutDigits)
{
    // A character of an escape that is not a hexadecimal digit counts as 0, so free text a peer sent
    // unencoded still reads; the strict decoder refuses each of these.
    struct Case
    {
        std::string encoded;
        std::string bytes;
        bool strictRefuses;
    };
    // Worked case "%G1": G is not a digit, so the high nibble is 0 and the low nibble is 1, giving
    // 0x01; "%1G" gives 0x10 the same way. In "50% done" the escape is "% d": 0 then 0xD, giving
    // 0x0D followed by "one".
    const Case cases[] = {
        {"a+b%2f%41", "a b/A", false},
        {"%00", std::string(1, '\0'), false},
        {"++", "  ", false},
        {"%zz", std::string(1, '\0'), true},
        {"%G1", "\x01", true},
        {"%1G", "\x10", true},
        {"% 1", "\x01", true},
        {"%+1", "\x01", true},
        {"%-1", "\x01", true},
        {"50% done", "50\x0Done", true},
        {"100%25", "100%", false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Pal::UrlDecodeString(c.encoded), c.bytes) << c.encoded;
        // The strict decoder's refusal is matched by its exact message, which quotes the whole
        // input.
        if (c.strictRefuses)
            EXPECT_EQ(FailureText([&] { Pal::UrlDecodeStrict(c.encoded); }), "Invalid URL encoding '" + c.encoded + "'");
        else
            EXPECT_EQ(Pal::UrlDecodeStrict(c.encoded), c.bytes) << c.encoded;
    }
    EXPECT_EQ(Pal::UrlDecode("a+b"), "a b");
    EXPECT_EQ(Pal::UrlDecodeToWide("a%20b%2F%C3%BC"), L"a b/\u00FC");
    // Four escaped UTF-8 bytes must come back as the single code point U+1F600.
    EXPECT_EQ(Pal::UrlDecodeUtf16("%F0%9F%98%80"), L"\U0001F600");
    EXPECT_EQ(Pal::UrlDecodeStrictToWide("a%20b%2F%C3%BC"), L"a b/\u00FC");
}

TEST(UrlEncoding, Failures)
{
    // An escape cut off by the end of the text fails both decoders.
    for (const std::string input : {"%4", "abc%", "%", "%41%", "%41%4", "100%"})
    {
        // "100%" fails here even though the lenient decoder reads "50% done": a '%' needs two
        // characters of any kind after it, and here none follow.
        EXPECT_EQ(FailureText([&] { Pal::UrlDecodeString(input); }), "Invalid URL encoding '" + input + "'");
        EXPECT_EQ(FailureText([&] { Pal::UrlDecodeStrict(input); }), "Invalid URL encoding '" + input + "'");
    }
    // The char* overloads refuse a null pointer with a RuntimeException that names the function.
    EXPECT_EQ(FailureText([] { Pal::UrlEncode(nullptr); }), "Null pointer passed to UrlEncode.");
    EXPECT_EQ(FailureText([] { Pal::UrlDecode(nullptr); }), "Null pointer passed to UrlDecode.");
    // Decoding to wide text throws std::range_error, not RuntimeException, when the decoded bytes
    // are not valid UTF-8. This holds for both decoders.
    EXPECT_THROW(Pal::UrlDecodeToWide("%C3%28"), std::range_error);
    EXPECT_THROW(Pal::UrlDecodeStrictToWide("%C3%28"), std::range_error);
}

// Encoding must produce the canonical reference form exactly. Decoding must turn both that form
// and the vector's variant spelling back into the same bytes.
TEST(UrlEncoding, AgreesWithPython)
{
    for (const auto& testCase : ReferenceVectors::ByteCases)
    {
        const std::string bytes = StringOf(testCase.hex);
        EXPECT_EQ(Pal::UrlEncodeString(bytes), testCase.urlEncoded) << testCase.hex;
        EXPECT_EQ(Pal::UrlDecodeString(testCase.urlEncoded), bytes) << testCase.hex;
        EXPECT_EQ(Pal::UrlDecodeString(testCase.urlEncodedVariant), bytes) << testCase.urlEncodedVariant;
    }
}

TEST(UrlEncoding, WideTextRoundTrips)
{
    // The texts mix path separators, CJK text, a literal '+' and '%' that must not be taken for
    // escapes, control characters and a character outside the BMP.
    const std::wstring texts[] = {L"", L"plain", L"C:\\Users\\Zo\u00EB\\My Files", L"\u65E5\u672C\u8A9E + 100%",
        L"tab\there\r\n", L"\U0001F600 emoji"};
    for (const std::wstring& text : texts)
        EXPECT_EQ(Pal::UrlDecodeToWide(Pal::UrlEncodeWide(text)), text);
}

TEST(UrlEncoding, WideTextEncodedIntoAReusedStringIsItsUtf8Encoded)
{
    // Each into the one string, a short text after a long one: nothing of the earlier text is left.
    const std::wstring texts[] = {L"\u65E5\u672C\u8A9E-100%.txt " + std::wstring(300, L'\u30D5'), L"", L"a b/\u00FC",
        L"~keep_-.", L"\U0001F600", std::wstring(1, static_cast<wchar_t>(0xD83D)) + L"\xDE00 pair",
        std::wstring(1, static_cast<wchar_t>(0xDC00)) + L" lone", std::wstring(1, static_cast<wchar_t>(0x110000)),
        std::wstring(L"nul\0in", 6), L"\u007F\u0080\u07FF\u0800\uD7FF\uE000\uFFFF\U00010000\U0010FFFF"};
    // The output string is declared once outside the loop, so each call must replace what the
    // previous call left rather than append to it. The 300-character first text makes the buffer
    // longer than any later result.
    std::string output;
    for (const std::wstring& text : texts)
    {
        Pal::UrlEncodeWideInto(text, output);
        // The expected value comes from the two-step path of ToUtf8 then UrlEncodeString.
        // UrlEncodeWideInto must treat the lone surrogate, the paired surrogates, 0x110000 and the
        // embedded NUL exactly as that path does.
        EXPECT_EQ(output, Pal::UrlEncodeString(Pal::ToUtf8(text)));
    }
}

TEST(Hexadecimal, ToHexAndFromHex)
{
    // ToHex writes two upper-case digits per byte, and nothing for an empty input.
    EXPECT_EQ(Pal::ToHex(std::vector<std::uint8_t>{0x0A, 0xFF}), "0AFF");
    EXPECT_EQ(Pal::ToHex(std::vector<std::uint8_t>{}), "");

    struct Case
    {
        std::string text;
        bool result;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"0aFF", true, {0x0A, 0xFF}},
        {"", true, {}},
        {"abc", false, {}},
        {"0AZZ", false, {0x0A}},
        {"Z0AA", false, {}},
        {"0A0g", false, {0x0A}},
        {"00ff7F80", true, {0x00, 0xFF, 0x7F, 0x80}},
    };
    for (const Case& c : cases)
    {
        // The vector starts non-empty to show that FromHex clears it first. On failure it keeps
        // the bytes decoded before the bad pair: "0AZZ" leaves {0x0A}, "Z0AA" leaves nothing, and
        // odd-length "abc" leaves the vector empty.
        std::vector<std::uint8_t> bytes{1, 2, 3};
        EXPECT_EQ(Pal::FromHex(c.text, bytes), c.result) << c.text;
        EXPECT_EQ(bytes, c.bytes) << c.text;
    }
}

// HexDigit maps 0..15 to upper-case digits and any larger value to '0'. HexDigitValue accepts
// either case and returns 0 for a non-digit. Only TryHexDigitValue can tell the digit 0 from an
// error, and on failure it leaves its output untouched, so the 77 stays.
TEST(Hexadecimal, Digits)
{
    const std::string digits = "0123456789ABCDEF";
    for (unsigned int value = 0; value < 16; ++value)
    {
        EXPECT_EQ(Pal::HexDigit(value), digits[value]);
        EXPECT_EQ(Pal::HexDigitValue(digits[value]), value);
        EXPECT_EQ(Pal::HexDigitValue(static_cast<char>(std::tolower(digits[value]))), value);
    }
    EXPECT_EQ(Pal::HexDigit(16), '0');
    EXPECT_EQ(Pal::HexDigit(255), '0');
    for (const char c : {'g', 'G', ' ', '/', ':', '@', '`', '\0', '\xC3'})
    {
        EXPECT_EQ(Pal::HexDigitValue(c), 0);
        std::uint8_t value = 77;
        EXPECT_FALSE(Pal::TryHexDigitValue(c, value));
        EXPECT_EQ(value, 77);
    }
    std::uint8_t value = 0;
    EXPECT_TRUE(Pal::TryHexDigitValue('e', value));
    EXPECT_EQ(value, 14);
}

TEST(Hexadecimal, AgreesWithPython)
{
    for (const auto& testCase : ReferenceVectors::ByteCases)
    {
        const std::vector<std::uint8_t> bytes = BytesOf(testCase.hex);
        // ToHex output is compared with the reference text unchanged, so the reference hex must be
        // upper-case.
        EXPECT_EQ(Pal::ToHex(bytes), testCase.hex);
    }
}

TEST(Base64, KnownCases)
{
    // RFC 4648's test vectors.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [bytes, encoded] : cases)
    {
        EXPECT_EQ(Pal::Base64Encode(bytes), encoded);
        EXPECT_EQ(Pal::Base64Encode(std::vector<std::uint8_t>(bytes.begin(), bytes.end())), encoded);
        EXPECT_EQ(Pal::Base64DecodeToString(encoded), bytes);
    }
    // 0xFB 0xFF splits into the 6-bit groups 62, 63 and 60, the last padded with two zero bits.
    // These map to '+', '/' and '8', followed by one '='.
    EXPECT_EQ(Pal::Base64Encode(std::string("\xFB\xFF", 2)), "+/8=");
}

TEST(Base64, DecodingIsLenientButChecksTheLength)
{
    // The length must be a multiple of four: three, five and one characters fail. The trailing
    // newline makes the last text five characters long.
    for (const std::string text : {"Zg=", "Zm9vY", "Z", "Zm9v\n"})
        EXPECT_EQ(FailureText([&] { Pal::Base64Decode(text); }), "Invalid base64 encoded data") << text;
    // Characters outside the alphabet count as 0.
    EXPECT_EQ(Pal::Base64Decode("A*A="), (std::vector<std::uint8_t>{0x00, 0x00}));
    EXPECT_EQ(Pal::Base64Decode("Zm9v"), (std::vector<std::uint8_t>{'f', 'o', 'o'}));
    // Empty input decodes to no bytes rather than failing.
    EXPECT_TRUE(Pal::Base64Decode("").empty());
}

TEST(Base64, AgreesWithPython)
{
    for (const auto& testCase : ReferenceVectors::ByteCases)
    {
        const std::vector<std::uint8_t> bytes = BytesOf(testCase.hex);
        // Encoding must match the reference base64 exactly, and decoding it must restore the
        // original bytes.
        EXPECT_EQ(Pal::Base64Encode(bytes), testCase.base64);
        EXPECT_EQ(Pal::Base64Decode(testCase.base64), bytes) << testCase.base64;
    }
}
