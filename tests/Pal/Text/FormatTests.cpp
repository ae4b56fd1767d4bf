/*
 * Tests the count and number formatting helpers. These cover byte counts with 1024-based prefixes,
 * bit counts with 1000-based prefixes, parsing such counts back, fixed-point text, boolean text
 * and binary-coded decimal. LogCapture sends Pal logging into a vector for the length of one test,
 * so parse warnings can be counted. CommaDecimalLocale swaps the global C++ locale, so results can
 * be shown not to follow it. Both restore process-wide state in their destructors, so each must
 * live within a single test.
 */
#include "Pal/Text/Format.h"

#include "Pal/Logging/Logging.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

namespace
{
    // Log callback registered by LogCapture. The context must be the records vector of the
    // LogCapture that installed it, for as long as it stays installed.
    void Collect(std::int32_t level, void* context, const char* text)
    {
        static_cast<std::vector<std::pair<int, std::string>>*>(context)->emplace_back(level, text);
    }

    // Captures log lines for one test and restores the process-wide logging state afterwards.
    class LogCapture
    {
    public:
        LogCapture()
        {
            // Sets Info so that the Warning records tested below reach the callback. The
            // destructor unhooks the callback and sets Info again, so later tests see no captured
            // output.
            Pal::Logging::SetGlobalLevel(Pal::Logging::Info);
            Pal::Logging::SetLogCallback(&Collect, &records);
        }
        ~LogCapture()
        {
            Pal::Logging::SetLogCallback(nullptr, nullptr);
            Pal::Logging::SetGlobalLevel(Pal::Logging::Info);
        }

        std::vector<std::pair<int, std::string>> records;
    };

    // Number punctuation with ',' as the decimal point and '.' grouping every three digits, the
    // reverse of the classic locale.
    struct CommaDecimal : std::numpunct<char>
    {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };

    // Makes a comma-decimal locale the global C++ locale for one test, as a user's locale would be.
    class CommaDecimalLocale
    {
    public:
        // The locale takes ownership of the facet.
        CommaDecimalLocale() : previous(std::locale::global(std::locale(std::locale::classic(), new CommaDecimal))) {}
        ~CommaDecimalLocale() { std::locale::global(previous); }

    private:
        // Holds the locale that was global before construction, so the destructor can put it back.
        std::locale previous;
    };
}

TEST(CountFormatting, ByteCounts)
{
    // Each step divides by 1024 while the value is at least 1024, then prints one decimal.
    // 1000000000 / 1024 / 1024 = 953.67, shown as 953.7 MB. 1048575 / 1024 = 1023.999 stays in KB
    // and only rounds to 1024.0 when printed. INT64_MAX over 1024^5 = 2^50 is just under 8192.
    const std::pair<std::int64_t, std::string> cases[] = {
        {0, "0.0 B"},
        {100, "100.0 B"},
        {1023, "1023.0 B"},
        {1024, "1.0 KB"},
        {1536, "1.5 KB"},
        {1048575, "1024.0 KB"},
        {1048576, "1.0 MB"},
        {1000000000, "953.7 MB"},
        {1099511627776, "1.0 TB"},
        {1125899906842624, "1.0 PB"},
        // P is the last prefix.
        {std::numeric_limits<std::int64_t>::max(), "8192.0 PB"},
        // Negative counts are never divided.
        {-2048, "-2048.0 B"},
        {-1, "-1.0 B"},
    };
    for (const auto& [count, text] : cases)
    {
        EXPECT_EQ(Pal::FormatByteCount(count), text) << count;
        EXPECT_EQ(Pal::FormatByteCountWide(count), std::wstring(text.begin(), text.end())) << count;
    }
}

TEST(CountFormatting, BitCounts)
{
    // Bit counts step by 1000. 10^18 bits is 1000.0 Pbit because P is the last prefix here too.
    const std::pair<std::int64_t, std::string> cases[] = {
        {999, "999.0 bit"},
        {1000, "1.0 Kbit"},
        {1500000, "1.5 Mbit"},
        {12000000, "12.0 Mbit"},
        {1000000000000000000, "1000.0 Pbit"},
    };
    for (const auto& [count, text] : cases)
    {
        EXPECT_EQ(Pal::FormatBitCount(count), text) << count;
        EXPECT_EQ(Pal::FormatBitCountWide(count), std::wstring(text.begin(), text.end())) << count;
    }
}

TEST(CountFormatting, Parsing)
{
    struct Case
    {
        std::string text;
        bool binary;
        std::int64_t value;
    };
    // K, M, G, T and P scale by 1024 for bytes and 1000 for bits, with or without a space and an
    // optional B, bytes or bit. The number may carry a sign, fraction and exponent. The scaled
    // result is cut toward zero: -1.9 K is -1945.6, read as -1945. Text with no number reads as 0.
    const Case cases[] = {
        {"1.5 MB", true, 1572864},
        {"1.5MB", true, 1572864},
        {"2G", true, 2147483648},
        {"10", true, 10},
        {"10 B", true, 10},
        {"10 bytes", true, 10},
        {"  7 K", true, 7168},
        {"1 PB", true, 1125899906842624},
        {"3 TB", true, 3298534883328},
        {"1e3", true, 1000},
        {"-1.9 K", true, -1945},
        {"1.9", true, 1},
        {"abc", true, 0},
        {"", true, 0},
        {"1.5 Mbit", false, 1500000},
        {"2 Gbit", false, 2000000000},
        {"999 bit", false, 999},
        // Out of range is held at the end of the signed 64-bit range.
        {"1e30", true, std::numeric_limits<std::int64_t>::max()},
        {"-100000 PB", true, std::numeric_limits<std::int64_t>::min()},
    };
    // None of these texts may log anything, so even "abc" and the empty text must not count as an
    // unknown unit.
    LogCapture log;
    for (const Case& c : cases)
    {
        EXPECT_EQ(Pal::ParseCount(c.text, c.binary), c.value) << c.text;
        const std::wstring wide(c.text.begin(), c.text.end());
        EXPECT_EQ(Pal::ParseCount(wide, c.binary), c.value) << c.text;
        if (c.binary)
        {
            EXPECT_EQ(Pal::ParseByteCount(c.text), c.value) << c.text;
            EXPECT_EQ(Pal::ParseByteCount(wide), c.value) << c.text;
        }
        else
        {
            EXPECT_EQ(Pal::ParseBitCount(c.text), c.value) << c.text;
            EXPECT_EQ(Pal::ParseBitCount(wide), c.value) << c.text;
        }
    }
    EXPECT_TRUE(log.records.empty());
}

TEST(CountFormatting, UnknownUnitIsLoggedAndIgnored)
{
    // Unit letters are case-sensitive. Lower-case k and m and an unknown X each log one Warning,
    // and the number is used unscaled, matching std::stoll of the same text.
    for (const std::string text : {"1 kB", "5 mb", "3 XB"})
    {
        // A fresh capture for each text, so each text must log exactly once.
        LogCapture log;
        EXPECT_EQ(Pal::ParseByteCount(text), std::stoll(text)) << text;
        ASSERT_EQ(log.records.size(), 1u) << text;
        EXPECT_EQ(log.records[0].first, Pal::Logging::Warning);
        EXPECT_EQ(log.records[0].second, "Unknown unit value");
    }
}

TEST(CountFormatting, IndependentOfTheProcessLocale)
{
    CommaDecimalLocale locale;
    std::ostringstream probe;
    probe << 1.5;
    // This first proves the comma locale is in force, so the later expectations show that the
    // formatters and the parser use '.' regardless.
    ASSERT_EQ(probe.str(), "1,5");
    EXPECT_EQ(Pal::FormatByteCount(1536), "1.5 KB");
    EXPECT_EQ(Pal::FormatBitCount(1500000), "1.5 Mbit");
    EXPECT_EQ(Pal::ParseByteCount("1.5 MB"), 1572864);
    EXPECT_EQ(Pal::FormatFixed(3.14159, 2), "3.14");
}

TEST(NumberFormatting, FormatFixed)
{
    EXPECT_EQ(Pal::FormatFixed(3.14159, 2), "3.14");
    // 2.5 with no decimals gives 2, not 3.
    EXPECT_EQ(Pal::FormatFixed(2.5, 0), "2");
    EXPECT_EQ(Pal::FormatFixed(1.0, 3), "1.000");
    EXPECT_EQ(Pal::FormatFixed(-0.125, 1), "-0.1");
    EXPECT_EQ(Pal::FormatFixed(1e6, 1), "1000000.0");
    EXPECT_EQ(Pal::FormatFixed(0.5f, 2), "0.50");
    // A negative precision acts as zero decimals.
    EXPECT_EQ(Pal::FormatFixed(7.77, -3), "8");
}

TEST(NumberFormatting, Booleans)
{
    // ParseBool accepts exactly "true" and "1", so case, blanks, "yes" and "01" all read as false.
    EXPECT_TRUE(Pal::ParseBool("true"));
    EXPECT_TRUE(Pal::ParseBool("1"));
    for (const char* text : {"True", "TRUE", " true", "true ", "yes", "", "0", "false", "2", "01"})
        EXPECT_FALSE(Pal::ParseBool(text)) << text;
    EXPECT_EQ(Pal::BoolToString(true), "1");
    EXPECT_EQ(Pal::BoolToString(false), "0");
    // BoolToString returns a reference to the same stored string on each call, checked here by
    // address.
    EXPECT_EQ(&Pal::BoolToString(true), &Pal::BoolToString(true));
}

TEST(NumberFormatting, BinaryCodedDecimal)
{
    for (int value = 0; value < 100; ++value)
    {
        const std::uint8_t bcd = Pal::ToBcd(static_cast<std::uint8_t>(value));
        // The tens digit goes in the high nibble and the units digit in the low nibble, so 59
        // becomes 0x59.
        EXPECT_EQ(bcd, (value / 10) * 16 + value % 10);
        EXPECT_EQ(Pal::FromBcd(bcd), value);
    }
    EXPECT_EQ(Pal::FromBcd(0x59), 59);
    // FromBcd does not reject nibbles above 9. It computes high*10+low and caps the result at 99:
    // 0xFF gives 165, capped to 99, and 0x0F gives 15 uncapped.
    EXPECT_EQ(Pal::FromBcd(0xFF), 99);
    EXPECT_EQ(Pal::FromBcd(0x0F), 15);
    // ToBcd caps any input above 99 at 0x99.
    EXPECT_EQ(Pal::ToBcd(100), 0x99);
    EXPECT_EQ(Pal::ToBcd(255), 0x99);
}
