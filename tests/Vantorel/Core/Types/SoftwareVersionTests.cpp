/*
 * Tests SoftwareVersion, a pair of major and minor numbers, covering parsing, building from a
 * version string, formatting, ordering and the program's own version values. The parse cases show
 * that each field is read the way std::stoi reads it. Leading spaces, a sign and trailing junk are
 * allowed, a third field is ignored, a missing minor becomes 0, and empty text gives 5.2. Fields
 * that do not start with a number, or that exceed 32 bits, surface as the standard exceptions.
 */
#include "Vantorel/Core/Types/SoftwareVersion.h"

#include "Pal/RuntimeException.h"
#include "Pal/SystemUtilities.h"

#include <gtest/gtest.h>

#include <stdexcept>

using Vantorel::Core::Types::SoftwareVersion;

namespace
{
    struct ParseCase
    {
        const char* text;
        int major;
        int minor;
    };

    class SoftwareVersionParse : public testing::TestWithParam<ParseCase>
    {
    };

    TEST_P(SoftwareVersionParse, ReadsMajorAndMinor)
    {
        const ParseCase& c = GetParam();
        const SoftwareVersion version = SoftwareVersion::Parse(c.text);
        EXPECT_EQ(c.major, version.GetMajor()) << '"' << c.text << '"';
        EXPECT_EQ(c.minor, version.GetMinor()) << '"' << c.text << '"';
    }

    // Each value runs ReadsMajorAndMinor once. 2147483647 is the largest major accepted; one more
    // throws out_of_range in the test below.
    INSTANTIATE_TEST_SUITE_P(Texts, SoftwareVersionParse,
                             testing::Values(ParseCase{"7.7", 7, 7}, ParseCase{"7.7.0", 7, 7}, ParseCase{"7", 7, 0},
                                             ParseCase{" 6 . 1 ", 6, 1}, ParseCase{"7.", 7, 0},
                                             ParseCase{"", 5, 2}, ParseCase{"6.10", 6, 10},
                                             ParseCase{"-1.+3", -1, 3}, ParseCase{"7x.2y", 7, 2},
                                             ParseCase{"2147483647.0", 2147483647, 0}));

    TEST(SoftwareVersion, ParseRefusesFieldsThatAreNoNumbers)
    {
        // Refused inputs are a field starting with a dot or a letter, text of only a space, and an
        // empty field between two dots.
        for (const char* text : {".7", "x.1", "7.x", " ", "7..1"})
        {
            try
            {
                SoftwareVersion::Parse(text);
                ADD_FAILURE() << '"' << text << "\" was accepted";
            }
            catch (const std::invalid_argument& error)
            {
                EXPECT_STREQ("invalid stoi argument", error.what()) << text;
            }
        }
    }

    TEST(SoftwareVersion, ParseRefusesNumbersBeyond32Bits)
    {
        try
        {
            SoftwareVersion::Parse("2147483648.1");
            ADD_FAILURE() << "accepted";
        }
        catch (const std::out_of_range& error)
        {
            EXPECT_STREQ("stoi argument out of range", error.what());
        }
    }

    TEST(SoftwareVersion, FromVersionStringRefusesTheEmptyText)
    {
        // FromVersionString reads the same three-part text as Parse, but it throws for empty text
        // where Parse returns 5.2.
        EXPECT_EQ(SoftwareVersion(7, 7), SoftwareVersion::FromVersionString("7.7.0"));
        try
        {
            SoftwareVersion::FromVersionString("");
            ADD_FAILURE() << "accepted";
        }
        catch (const Pal::RuntimeException& error)
        {
            EXPECT_STREQ("Zero size not expected: versionString", error.what());
        }
    }

    TEST(SoftwareVersion, ToStringHasTwoNumbers)
    {
        EXPECT_EQ("7.7", SoftwareVersion(7, 7).ToString());
        EXPECT_EQ("6.10", SoftwareVersion(6, 10).ToString());
        // Only major and minor are written, and a negative major keeps its sign.
        EXPECT_EQ("-1.0", SoftwareVersion(-1, 0).ToString());
    }

    TEST(SoftwareVersion, OrdersByMajorThenMinor)
    {
        // 6.10 is above 6.9 because the minor is compared as a number, not as text, and 7.0 is
        // above 6.99 because the major is compared first.
        const SoftwareVersion v69(6, 9), v610(6, 10), v699(6, 99), v70(7, 0);
        EXPECT_TRUE(v610 > v69);
        EXPECT_TRUE(v69 < v610);
        EXPECT_TRUE(v70 > v699);
        EXPECT_TRUE(v70 >= v699);
        EXPECT_FALSE(v70 <= v699);
        EXPECT_TRUE(v69 <= SoftwareVersion(6, 9));
        EXPECT_TRUE(v69 >= SoftwareVersion(6, 9));
        EXPECT_FALSE(v69 < SoftwareVersion(6, 9));
        EXPECT_TRUE(v69 == SoftwareVersion(6, 9));
        EXPECT_TRUE(v69 != v610);
    }

    TEST(SoftwareVersion, ThisProgramIsSevenSeven)
    {
        // The version string keeps three fields while the version values keep two. The build text
        // adds the product name, the fixed platform name Linux and the architecture name.
        EXPECT_EQ("7.7.0", Vantorel::Core::Types::GetSoftwareVersionString());
        EXPECT_EQ(SoftwareVersion(7, 7), Vantorel::Core::Types::GetCurrentSoftwareVersion());
        EXPECT_EQ(SoftwareVersion(7, 7), Vantorel::Core::Types::SenderSoftwareVersion);
        EXPECT_EQ("Vantorel 7.7.0, Linux/" + Pal::GetArchitectureName(), Vantorel::Core::Types::BuildVersionText("Vantorel"));
    }
}
