/*
 * Tests the shared integer and double readers and the stored-file and XML readers built on them.
 * ReadInteger returns a value and a std::errc. The errc is empty on success, invalid_argument when
 * no digits are found, and result_out_of_range outside the caller's bounds; the value is 0 on any
 * error. ReadIntegerOrNothing folds that result into an optional. ReadDouble returns an optional
 * and must read the same way whatever the C locale. The constants name the bounds and error codes
 * the cases use.
 */
#include "Pal/Text/Numbers.h"

#include "Pal/Text/Format.h"
#include "Pal/Xml/Xml.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

namespace
{
    constexpr std::int64_t Int64Min = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t Int64Max = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t Int32Min = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t Int32Max = std::numeric_limits<std::int32_t>::max();
    constexpr std::errc Ok = std::errc();
    constexpr std::errc NoNumber = std::errc::invalid_argument;
    constexpr std::errc OutOfRange = std::errc::result_out_of_range;
}

TEST(IntegerReader, BoundariesAndMalformedTexts)
{
    struct Case
    {
        const char* text;
        std::int64_t minimum;
        std::int64_t maximum;
        std::errc error;
        std::int64_t value;
    };
    // The bounds are given by the caller rather than fixed by a type. A 20-digit unsigned maximum
    // and a 32-digit number are out of range, not wrapped. 35 leading zeros still read as 42.
    const Case cases[] = {
        // The edges of the 64-bit range, and one past them.
        {"9223372036854775807", Int64Min, Int64Max, Ok, Int64Max},
        {"9223372036854775808", Int64Min, Int64Max, OutOfRange, 0},
        {"-9223372036854775808", Int64Min, Int64Max, Ok, Int64Min},
        {"-9223372036854775809", Int64Min, Int64Max, OutOfRange, 0},
        {"18446744073709551615", Int64Min, Int64Max, OutOfRange, 0},
        {"-18446744073709551616", Int64Min, Int64Max, OutOfRange, 0},
        {"99999999999999999999999999999999", Int64Min, Int64Max, OutOfRange, 0},
        {"00000000000000000000000000000000042", Int64Min, Int64Max, Ok, 42},
        // The edges of a narrower range.
        {"2147483647", Int32Min, Int32Max, Ok, Int32Max},
        {"2147483648", Int32Min, Int32Max, OutOfRange, 0},
        {"-2147483648", Int32Min, Int32Max, Ok, Int32Min},
        {"-2147483649", Int32Min, Int32Max, OutOfRange, 0},
        {"-9223372036854775808", Int32Min, Int32Max, OutOfRange, 0},
        {"-1", 0, 10, OutOfRange, 0},
        {"-0", 0, 10, Ok, 0},
        // Blanks, signs and what follows the digits.
        {" \t\n\v\f\r7", Int64Min, Int64Max, Ok, 7},
        {"+3", Int64Min, Int64Max, Ok, 3},
        {"12abc", Int64Min, Int64Max, Ok, 12},
        {"0x10", Int64Min, Int64Max, Ok, 0},
        {"1.5", Int64Min, Int64Max, Ok, 1},
        {"5 6", Int64Min, Int64Max, Ok, 5},
        // No number at all.
        {"", Int64Min, Int64Max, NoNumber, 0},
        {" ", Int64Min, Int64Max, NoNumber, 0},
        {"-", Int64Min, Int64Max, NoNumber, 0},
        {"+-1", Int64Min, Int64Max, NoNumber, 0},
        {"--1", Int64Min, Int64Max, NoNumber, 0},
        {"abc", Int64Min, Int64Max, NoNumber, 0},
        {"\xEF\xBC\x91", Int64Min, Int64Max, NoNumber, 0}, // a full-width digit is no digit
    };
    for (const Case& c : cases)
    {
        // Leading C whitespace is skipped, one optional sign is read, then decimal digits up to
        // the first non-digit; the rest is ignored. So "0x10" reads 0, "1.5" reads 1, and a second
        // sign means no number. "-0" is 0 and lies inside [0, 10].
        const Pal::IntegerReading reading = Pal::ReadInteger(c.text, c.minimum, c.maximum);
        EXPECT_EQ(reading.error, c.error) << c.text;
        EXPECT_EQ(reading.value, c.value) << c.text;
        // The optional form must match: the value on success, nullopt on either error.
        EXPECT_EQ(Pal::ReadIntegerOrNothing(c.text, c.minimum, c.maximum),
                  c.error == Ok ? std::optional<std::int64_t>(c.value) : std::nullopt)
            << c.text;
    }
    // The text need not end in NUL: the reader stops at the end of the view.
    EXPECT_EQ(Pal::ReadInteger(std::string_view("123", 2), Int64Min, Int64Max).value, 12);
}

TEST(IntegerReader, EveryCallerReadsThroughIt)
{
    // The stored-file readers keep their failure texts and refuse the same boundary values.
    EXPECT_EQ(Pal::StringToInt32("-2147483648"), Int32Min);
    // StringToInt32 reports overflow as std::out_of_range and a missing number as
    // std::invalid_argument.
    EXPECT_THROW(Pal::StringToInt32("2147483648"), std::out_of_range);
    EXPECT_THROW(Pal::StringToInt32("x"), std::invalid_argument);
    // Xml::ParseInt32 gives nullopt for an out-of-range text instead of throwing, while
    // Xml::ParseInt64 throws the same two exceptions as StringToInt32.
    EXPECT_EQ(Pal::Xml::ParseInt32("-9223372036854775808"), std::nullopt);
    EXPECT_EQ(Pal::Xml::ParseInt32("-2147483648"), std::optional<std::int32_t>(static_cast<std::int32_t>(Int32Min)));
    EXPECT_EQ(Pal::Xml::ParseInt64("-9223372036854775808"), Int64Min);
    EXPECT_THROW(Pal::Xml::ParseInt64("-9223372036854775809"), std::out_of_range);
    EXPECT_THROW(Pal::Xml::ParseInt64(""), std::invalid_argument);
}

TEST(DoubleReader, FormsAndMalformedTexts)
{
    // As with integers, leading blanks and trailing junk are accepted and a second sign is not. A
    // value beyond the double range gives nullopt rather than infinity.
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"1.0", 1.0},
        {"1", 1.0},
        {" 1.00xyz", 1.0},
        {"+2.5", 2.5},
        {"-2.5", -2.5},
        {"1e3", 1000.0},
        {"-0", -0.0},
        {".5", 0.5},
        {"1.7976931348623157e308", std::numeric_limits<double>::max()},
        {"1e400", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"+-1", std::nullopt},
        {"--1", std::nullopt},
        {"abc", std::nullopt},
        {"1,5", 1.0}, // a comma is never a decimal separator
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(Pal::ReadDouble(text), expected) << text;
    // Infinity and NaN are checked by classification because NaN never compares equal to itself.
    EXPECT_TRUE(std::isinf(*Pal::ReadDouble("-inf")));
    EXPECT_TRUE(std::isnan(*Pal::ReadDouble("nan")));
}

TEST(DoubleReader, IndependentOfTheProcessLocale)
{
    // A comma-decimal locale, when the machine has one, must not change what is read.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    // setlocale returns null when the locale is not installed. The test then runs under the
    // current locale and nothing needs restoring.
    const bool changed = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    EXPECT_EQ(Pal::ReadDouble("1.5"), 1.5);
    EXPECT_EQ(Pal::ReadDouble("1,5"), 1.0);
    // previous is kept as a copy because the text that setlocale returns may be overwritten by the
    // next call.
    if (changed)
        std::setlocale(LC_NUMERIC, previous.c_str());
}
