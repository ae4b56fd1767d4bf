/*
 * Tests Pal::Guid: parsing the 8-4-4-4-12 text form, with or without braces, from narrow and wide
 * strings, and the lower-case braceless text it prints. It also covers the byte layout and its
 * swap, ordering, the empty value and random new values. The strict checks (IsValidString,
 * CheckString, TryParse and the constructors) are tested apart from Parse, which skips separators
 * and does not validate. A failing parse must either throw a fixed message or leave the output
 * value untouched.
 */
#include "Pal/Guid.h"
#include "Pal/RuntimeException.h"
#include "support/ExceptionText.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

using TestSupport::MessageOf;

namespace
{
    // Widened to int so that a failed comparison prints the bytes as numbers instead of
    // characters.
    std::vector<int> BytesOf(const Pal::Guid& guid)
    {
        return std::vector<int>(guid.GetBytes().begin(), guid.GetBytes().end());
    }

    std::wstring Widen(const std::string& text)
    {
        // Widens byte by byte, which serves only for the ASCII texts used here.
        return std::wstring(text.begin(), text.end());
    }
}

TEST(Guid, TextFormIsLowerCaseWithoutBraces)
{
    const Pal::Guid braced("{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}");
    EXPECT_EQ("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0", braced.ToString());
    EXPECT_EQ(L"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0", braced.ToWideString());
    EXPECT_EQ(braced, Pal::Guid("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0"));
    // Mixed case and braces in a wide string give the same value as the plain narrow text.
    EXPECT_EQ(braced, Pal::Guid(std::wstring(L"{0f1e2d3c-4B5A-6978-8796-a5b4c3d2e1f0}")));

    std::ostringstream narrow;
    narrow << braced;
    EXPECT_EQ("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0", narrow.str());
    std::wostringstream wide;
    wide << braced;
    EXPECT_EQ(L"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0", wide.str());
}

TEST(Guid, MemoryLayoutIsWindowsLittleEndianAndSwapGivesNetworkOrder)
{
    const Pal::Guid guid("00112233-4455-6677-8899-aabbccddeeff");
    // The first three groups are stored least significant byte first and the last eight bytes in
    // text order, so 00112233 becomes 33 22 11 00 and 4455 becomes 55 44.
    const std::vector<int> windowsLayout = {0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66,
                                            0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
    EXPECT_EQ(windowsLayout, BytesOf(guid));

    // The swap reverses the bytes of the first three groups only, giving all sixteen bytes in text
    // order; swapping twice restores the original.
    const Pal::Guid swapped = Pal::Guid::SwapByteOrder(guid);
    const std::vector<int> networkOrder = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                           0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
    EXPECT_EQ(networkOrder, BytesOf(swapped));
    EXPECT_EQ(guid, Pal::Guid::SwapByteOrder(swapped));
    EXPECT_EQ(swapped, Pal::Guid::ToNetworkByteOrder(guid));
    EXPECT_EQ(guid, Pal::Guid::FromNetworkByteOrder(swapped));

    // A constant written with its first three groups byte-swapped is the swapped value.
    EXPECT_EQ(swapped, Pal::Guid("{33221100-5544-7766-8899-aabbccddeeff}"));

    // Bytes round-trip through the raw constructor.
    EXPECT_EQ(guid, Pal::Guid(guid.GetBytes()));
}

TEST(Guid, ValidTextsAreAccepted)
{
    const std::vector<std::string> texts = {
        "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0",
        "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0",
        "{0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0}",
        "{0F1e2D3c-4B5a-6978-8796-A5b4C3d2E1f0}",
    };
    const Pal::Guid expected("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");
    for (const std::string& text : texts)
    {
        SCOPED_TRACE(text);
        // Every strict entry point, narrow and wide, must accept each text and yield the same
        // value.
        EXPECT_TRUE(Pal::Guid::IsValidString(text));
        EXPECT_TRUE(Pal::Guid::IsValidString(Widen(text)));
        EXPECT_NO_THROW(Pal::Guid::CheckString(text));
        Pal::Guid narrow;
        Pal::Guid wide;
        EXPECT_TRUE(Pal::Guid::TryParse(text, narrow));
        EXPECT_TRUE(Pal::Guid::TryParse(Widen(text), wide));
        EXPECT_EQ(expected, narrow);
        EXPECT_EQ(expected, wide);
        EXPECT_EQ(expected, Pal::Guid::Parse(text));
    }
}

TEST(Guid, MalformedTextsAreRefused)
{
    // Unmatched or doubled braces, missing dashes, a group one digit long or short, surrounding
    // spaces, other separators or brackets, and a non-hex digit must each be refused.
    const std::vector<std::string> texts = {
        "",
        "{",
        "}",
        "{}",
        "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0}",
        "{0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0",
        "0f1e2d3c4b5a69788796a5b4c3d2e1f0",
        "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f00",
        "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f",
        "0f1e2d3c0-4b5a-6978-8796-a5b4c3d2e1f0",
        "0f1e2d3-4b5a-6978-8796-a5b4c3d2e1f00",
        " 0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0",
        "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0 ",
        "0f1e2d3c_4b5a_6978_8796_a5b4c3d2e1f0",
        "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1g0",
        "{0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0}}",
        "{{0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0}",
        "(0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0)",
    };
    const Pal::Guid untouched("00112233-4455-6677-8899-aabbccddeeff");
    for (const std::string& text : texts)
    {
        SCOPED_TRACE(text);
        EXPECT_FALSE(Pal::Guid::IsValidString(text));
        EXPECT_FALSE(Pal::Guid::IsValidString(Widen(text)));
        // The check and both constructors throw the same message for every refused text.
        EXPECT_EQ("Not a valid GUID string.", MessageOf([&] { Pal::Guid::CheckString(text); }));
        EXPECT_EQ("Not a valid GUID string.", MessageOf([&] { Pal::Guid guid(text); }));
        EXPECT_EQ("Not a valid GUID string.", MessageOf([&] { Pal::Guid guid(Widen(text)); }));

        // The output starts non-empty, so a failed TryParse that reset it to empty would also
        // show.
        Pal::Guid output = untouched;
        EXPECT_FALSE(Pal::Guid::TryParse(text, output));
        EXPECT_EQ(untouched, output);
        EXPECT_FALSE(Pal::Guid::TryParse(Widen(text), output));
        EXPECT_EQ(untouched, output);
    }
}

TEST(Guid, WideTextAcceptsOnlyAsciiHexDigits)
{
    // Full-width digits and letters are hexadecimal to iswxdigit in some locales; they must not count.
    std::wstring text = L"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0";
    // A digit outside ASCII in the first place must make the whole text invalid.
    text[0] = L'\xFF10';
    EXPECT_FALSE(Pal::Guid::IsValidString(text));
    // A wide character whose low 16 bits equal '0' must not be taken as an ASCII digit.
    text[0] = static_cast<wchar_t>(L'0' + 0x10000);
    EXPECT_FALSE(Pal::Guid::IsValidString(text));
}

TEST(Guid, ParseOfUncheckedText)
{
    // Separators are skipped wherever they stand and non-digits count as 0.
    EXPECT_EQ(Pal::Guid("00112233-4455-6677-8899-aabbccddeeff"),
              Pal::Guid::Parse("{0011-2233}44556677-8899aabbccddeeff"));
    EXPECT_EQ(Pal::Guid("00112233-4455-6677-8899-aabbccddee0f"),
              Pal::Guid::Parse("00112233445566778899aabbccddeezf"));
    // A single character left over is ignored.
    EXPECT_EQ(Pal::Guid("00112233-4455-6677-8899-aabbccddeeff"),
              Pal::Guid::Parse("00112233445566778899aabbccddeeff1"));

    // Thirty-four digits make a seventeenth byte pair and throw; thirty-three leave one digit,
    // ignored as above; thirty-one leave the last byte short.
    EXPECT_EQ("Unexpected GUID parse failure, too much data in the string?",
              MessageOf([] { Pal::Guid::Parse("00112233445566778899aabbccddeeff12"); }));
    EXPECT_EQ("Unexpected GUID parse failure, too much data in the string?",
              MessageOf([] { Pal::Guid::Parse(std::wstring(L"00112233445566778899aabbccddeeff12")); }));
    EXPECT_EQ("Unexpected GUID parse failure, not enough data in the string?",
              MessageOf([] { Pal::Guid::Parse("00112233445566778899aabbccddeef"); }));
    EXPECT_EQ("Unexpected GUID parse failure, not enough data in the string?",
              MessageOf([] { Pal::Guid::Parse(""); }));
}

TEST(Guid, OrderingComparesLittleEndianWords)
{
    struct Case
    {
        const char* smaller;
        const char* larger;
    };
    const Case cases[] = {
        // Data3 counts before Data2.
        {"00000000-0001-0000-0000-000000000000", "00000000-0000-0001-0000-000000000000"},
        // Within word 2 byte 10 counts before byte 8.
        {"00000000-0000-0000-0100-000000000000", "00000000-0000-0000-0000-010000000000"},
        // Words are unsigned: the top bit set sorts last.
        {"7fffffff-ffff-ffff-ffff-ffffffffffff", "80000000-0000-0000-0000-000000000000"},
        // Within word 3 byte 15 counts before byte 12.
        {"00000000-0000-0000-0000-0000ff000000", "00000000-0000-0000-0000-000000000001"},
        {"00000000-0000-0000-0000-000000000000", "00000000-0000-0000-0000-000000000001"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.smaller);
        const Pal::Guid smaller(c.smaller);
        const Pal::Guid larger(c.larger);
        // Each pair must show a strict ordering: smaller before larger, neither before itself, and
        // the two unequal.
        EXPECT_TRUE(smaller < larger);
        EXPECT_FALSE(larger < smaller);
        EXPECT_FALSE(smaller < smaller);
        EXPECT_NE(smaller, larger);
    }

    // std::map uses the same ordering, so the empty value comes first and the value with its
    // second group set sorts before the one with its third group set.
    std::map<Pal::Guid, int> byGuid;
    byGuid[Pal::Guid("00000000-0000-0001-0000-000000000000")] = 2;
    byGuid[Pal::Guid("00000000-0001-0000-0000-000000000000")] = 1;
    byGuid[Pal::Guid()] = 0;
    std::vector<int> order;
    for (const auto& entry : byGuid)
        order.push_back(entry.second);
    EXPECT_EQ((std::vector<int>{0, 1, 2}), order);
}

TEST(Guid, EmptyValue)
{
    EXPECT_TRUE(Pal::Guid().IsEmpty());
    EXPECT_TRUE(Pal::Guid::Empty.IsEmpty());
    EXPECT_TRUE(Pal::Guid("00000000-0000-0000-0000-000000000000").IsEmpty());
    EXPECT_EQ("00000000-0000-0000-0000-000000000000", Pal::Guid::Empty.ToString());
    // Only all sixteen bytes zero count as empty; the lowest or the highest bit set makes a value
    // non-empty.
    EXPECT_FALSE(Pal::Guid("00000000-0000-0000-0000-000000000001").IsEmpty());
    EXPECT_FALSE(Pal::Guid("80000000-0000-0000-0000-000000000000").IsEmpty());
}

TEST(Guid, NewGuidsAreDistinctVersion4Values)
{
    // One hundred thousand values must all be distinct, and each must carry the version and
    // variant digits checked below.
    const int count = 100000;
    std::unordered_set<Pal::Guid> seen;
    seen.reserve(count);
    for (int i = 0; i < count; ++i)
    {
        const Pal::Guid guid = Pal::Guid::NewGuid();
        ASSERT_FALSE(guid.IsEmpty());
        const std::string text = guid.ToString();
        // Text position 14 is the first digit of the third group, the version, which must be 4.
        ASSERT_EQ('4', text[14]) << text;
        // Position 19 starts the fourth group, whose top two bits 10 allow only 8, 9, a or b.
        ASSERT_NE(std::string::npos, std::string("89ab").find(text[19])) << text;
        ASSERT_TRUE(seen.insert(guid).second) << "repeated " << text;
    }

    Pal::Guid filled;
    // The output form returns 0 on success and fills in a value not seen among the earlier ones.
    EXPECT_EQ(0, Pal::Guid::NewGuid(filled));
    EXPECT_FALSE(filled.IsEmpty());
    EXPECT_EQ(0u, seen.count(filled));
}
