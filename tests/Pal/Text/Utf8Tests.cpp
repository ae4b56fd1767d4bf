#include "Pal/Text/Utf8.h"

#include "Pal/Text/Encoding.h"
#include "ReferenceVectors.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
    std::string Bytes(const std::string& hex)
    {
        std::vector<std::uint8_t> bytes;
        EXPECT_TRUE(Pal::FromHex(hex, bytes)) << hex;
        return std::string(bytes.begin(), bytes.end());
    }

    std::string HexOf(const std::string& bytes)
    {
        return Pal::ToHex(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
}

TEST(Utf8Conversion, AgreesWithPythonOnEveryLength)
{
    for (const auto& testCase : ReferenceVectors::Utf8Cases)
    {
        const std::wstring text = testCase.text;
        EXPECT_EQ(HexOf(Pal::ToUtf8(text)), testCase.utf8Hex);
        EXPECT_EQ(Pal::ToUtf16(Bytes(testCase.utf8Hex)), text) << testCase.utf8Hex;
    }
}

TEST(Utf8Conversion, KnownForms)
{
    struct Case
    {
        std::wstring text;
        const char* utf8Hex;
    };
    const Case cases[] = {
        {L"", ""},
        {L"a b", "612062"},
        {L"\u00FC", "C3BC"},
        {L"\u20AC", "E282AC"},
        {std::wstring(1, L'\0'), "00"},
        {L"\uFEFF", "EFBBBF"},
        // Above U+FFFF: one wide character, written in its four-byte form, never as two surrogates.
        {L"\U0001F600", "F09F9880"},
        {L"\U0010FFFF", "F48FBFBF"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(HexOf(Pal::ToUtf8(c.text)), c.utf8Hex);
        EXPECT_EQ(Pal::ToUtf16(Bytes(c.utf8Hex)), c.text) << c.utf8Hex;
    }
}

TEST(Utf8Conversion, AllEntryPointsAgree)
{
    const std::wstring wide = L"Gr\u00FC\u00DFe \U0001F600";
    const std::string utf8 = Pal::ToUtf8(wide);
    EXPECT_EQ(Pal::WideToUtf8(wide), utf8);
    EXPECT_EQ(Pal::Detail::Utf16ToUtf8(wide), utf8);
    EXPECT_EQ(Pal::Utf8ToWide(utf8), wide);
    EXPECT_EQ(Pal::FromUtf8(utf8), wide);
    EXPECT_EQ(Pal::Detail::Utf8ToUtf16(utf8), wide);
    EXPECT_EQ(Pal::ToUtf16List({utf8, "", "x"}), (std::vector<std::wstring>{wide, L"", L"x"}));
}

TEST(Utf8Conversion, TextAboveTheBasicPlaneRoundTrips)
{
    std::mt19937 random(1102);
    std::uniform_int_distribution<std::uint32_t> anyCodePoint(1, 0x10FFFF);
    std::uniform_int_distribution<std::uint32_t> supplementary(0x10000, 0x10FFFF);
    for (int round = 0; round < 200; ++round)
    {
        std::wstring text;
        for (int i = 0; i < 16; ++i)
        {
            std::uint32_t c = i % 2 == 0 ? supplementary(random) : anyCodePoint(random);
            if (c >= 0xD800 && c <= 0xDFFF)
                c = 0x10000 + c; // surrogates are no characters of their own
            text += static_cast<wchar_t>(c);
        }
        const std::string utf8 = Pal::ToUtf8(text);
        ASSERT_EQ(Pal::ToUtf16(utf8), text);
        ASSERT_EQ(Pal::UrlDecodeToWide(Pal::UrlEncodeWide(text)), text);
    }
}

TEST(Utf8Conversion, SurrogatesFromWindowsPeers)
{
    // A pair written as two three-byte sequences becomes the one character it stands for.
    EXPECT_EQ(Pal::ToUtf16(Bytes("EDA0BDEDB880")), L"\U0001F600");
    EXPECT_EQ(Pal::ToUtf16(Bytes("61EDA0BDEDB88062")), L"a\U0001F600b");
    // A lone surrogate is kept as its value and written back in the same form.
    const std::string loneHigh = Bytes("EDA080");
    const std::string loneLow = Bytes("EDB080");
    EXPECT_EQ(Pal::ToUtf16(loneHigh), std::wstring(1, static_cast<wchar_t>(0xD800)));
    EXPECT_EQ(Pal::ToUtf16(loneLow), std::wstring(1, static_cast<wchar_t>(0xDC00)));
    EXPECT_EQ(Pal::ToUtf8(Pal::ToUtf16(loneHigh)), loneHigh);
    // Low before high is no pair.
    EXPECT_EQ(Pal::ToUtf16(Bytes("EDB080EDA080")),
        (std::wstring{static_cast<wchar_t>(0xDC00), static_cast<wchar_t>(0xD800)}));
    // A pair held as two wide characters is written in the four-byte form.
    EXPECT_EQ(HexOf(Pal::ToUtf8(std::wstring{static_cast<wchar_t>(0xD83D), static_cast<wchar_t>(0xDE00)})),
        "F09F9880");
}

TEST(Utf8Conversion, LenientFormsAreAccepted)
{
    // Overlong forms decode to their value; a byte-order mark is an ordinary character.
    EXPECT_EQ(Pal::ToUtf16(Bytes("C1BF")), L"\x7F");
    EXPECT_EQ(Pal::ToUtf16(Bytes("E080AF")), L"/");
    EXPECT_EQ(Pal::ToUtf16(Bytes("C080")), std::wstring(1, L'\0'));
    EXPECT_EQ(Pal::ToUtf16(Bytes("F880808081")), L"\x01");
    EXPECT_EQ(Pal::ToUtf16(Bytes("FC8080808081")), L"\x01");
    EXPECT_EQ(Pal::ToUtf16(Bytes("EFBBBF41")), L"\uFEFF" L"A");
}

TEST(Utf8Conversion, MalformedInputThrowsRangeError)
{
    const char* malformed[] = {
        "C328",         // continuation byte missing
        "80",           // continuation byte where a character starts
        "41BF",         // the same after a good character
        "C3",           // cut off by the end
        "E282",         // cut off by the end
        "F09F98",       // cut off by the end
        "F4908080",     // above U+10FFFF
        "F7BFBFBF",     // above U+10FFFF
        "FBBFBFBFBF",   // five bytes above U+10FFFF
        "E2C0AC",       // bad second byte
    };
    for (const char* hex : malformed)
    {
        try
        {
            Pal::ToUtf16(Bytes(hex));
            ADD_FAILURE() << "no failure for " << hex;
        }
        catch (const std::range_error& error)
        {
            EXPECT_STREQ(error.what(), "bad conversion") << hex;
        }
    }
}

// Where names are made, only the standard's own forms pass: what the lenient reading takes from files
// and peers (overlong forms, surrogates in either form) and anything malformed is refused.
TEST(Utf8Conversion, StrictDecodingTakesOnlyTheStandardsForms)
{
    const struct
    {
        const char* hex;
        std::optional<std::wstring> decoded;
    } cases[] = {
        {"", std::wstring()},
        {"41", L"A"},
        {"7F", L"\x7F"},
        {"C280", L"\x80"},
        {"DFBF", L"\x7FF"},
        {"E0A080", L"\x800"},
        {"EFBBBF41", L"\uFEFF" L"A"}, // a format character is still UTF-8; what may stand in a name is not its concern
        {"ED9FBF", L"\uD7FF"},
        {"EE8080", L"\uE000"},
        {"F0908080", L"\U00010000"},
        {"F48FBFBF", L"\U0010FFFF"},
        {"C1BF", std::nullopt},           // overlong
        {"C080", std::nullopt},           // overlong NUL
        {"E080AF", std::nullopt},         // overlong "/"
        {"F08FBFBF", std::nullopt},       // overlong, the last three-byte character
        {"F880808081", std::nullopt},     // five bytes
        {"EDA080", std::nullopt},         // a lone high surrogate, as CESU-8 writes it
        {"EDB080", std::nullopt},         // a lone low surrogate
        {"EDA0BDEDB880", std::nullopt},   // a pair as two three-byte sequences
        {"F4908080", std::nullopt},       // above U+10FFFF
        {"C328", std::nullopt},           // continuation byte missing
        {"80", std::nullopt},             // continuation byte where a character starts
        {"E282", std::nullopt},           // cut off by the end
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Pal::DecodeStrictUtf8(Bytes(c.hex)), c.decoded) << c.hex;
        EXPECT_EQ(Pal::IsStrictUtf8(Bytes(c.hex)), c.decoded.has_value()) << c.hex;
    }
}

TEST(Utf8Conversion, InvalidWideValuesBecomeReplacementCharacter)
{
    EXPECT_EQ(HexOf(Pal::ToUtf8(std::wstring(1, static_cast<wchar_t>(0x110000)))), "EFBFBD");
    EXPECT_EQ(HexOf(Pal::ToUtf8(std::wstring(1, static_cast<wchar_t>(-1)))), "EFBFBD");
}

TEST(Utf8Conversion, WidenReadsBytesAsSigned)
{
    EXPECT_EQ(Pal::Widen("Abc 1"), L"Abc 1");
    EXPECT_EQ(Pal::Widen(""), L"");
    EXPECT_EQ(Pal::Widen("\xE9"), std::wstring(1, static_cast<wchar_t>(0xFFE9)));
}

TEST(Utf8Conversion, CutEndsBeforeTheCharacterItWouldSplit)
{
    struct Case
    {
        std::string text;
        std::size_t bytes;
        std::string expected;
    };
    // "\xC3\xA9" is e with acute accent (two bytes), "\xF0\x9F\x98\x80" a four-byte character.
    const std::vector<Case> cases = {
        {"abcdef", 4, "abcd"},
        {"ab", 4, "ab"},
        {"abc\xC3\xA9", 4, "abc"},
        {"abc\xC3\xA9", 5, "abc\xC3\xA9"},
        {"a\xF0\x9F\x98\x80z", 4, "a"},
        {"\xF0\x9F\x98\x80", 3, ""},
        {"abc", 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Pal::CutUtf8(c.text, c.bytes), c.expected) << HexOf(c.text) << " to " << c.bytes;
}

TEST(Utf8Conversion, Utf16LengthCountsACharacterAboveTheBasicPlaneTwice)
{
    const struct
    {
        std::wstring text;
        std::size_t length;
    } cases[] = {
        {L"", 0},
        {L"report.txt", 10},
        {L"\u00e9t\u00e9", 3},
        {L"\u6587\u66f8", 2},
        {L"\U0001F600-\U0001F4C1", 5},
    };
    for (const auto& entry : cases)
    {
        EXPECT_EQ(entry.length, Pal::Utf16LengthOf(entry.text)) << Pal::ToUtf8(entry.text);
        EXPECT_EQ(entry.length, Pal::Utf16LengthOfUtf8(Pal::ToUtf8(entry.text))) << Pal::ToUtf8(entry.text);
    }
}
