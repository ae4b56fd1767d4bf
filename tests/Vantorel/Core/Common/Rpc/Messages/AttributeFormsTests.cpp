/*
 * Tests the text forms of attributes shared by RPC messages. Doubles are written with 17
 * significant digits and read as scanf reads them. Start times are written both as 64-bit UTC
 * seconds and as ISO 8601 text. Session identifiers are written as clientID and sessionID. The
 * double test runs once under the classic locale and once under a global comma-decimal locale, so
 * any formatting that followed the process locale would show up as a mismatch. Element wraps a
 * parsed document and hands out its root, and FailureText gives the text of an expected failure.
 */
#include "Vantorel/Core/Common/Rpc/DoubleAttributes.h"
#include "Vantorel/Core/Common/Rpc/StatusAttributes.h"

#include "MessageTestSupport.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <locale>
#include <string>

namespace Vantorel::Core::Common::Rpc
{
    using namespace Testing;

    namespace
    {
        // A numeric punctuation with a decimal comma, for processes whose locale uses one.
        struct CommaDecimal : std::numpunct<char>
        {
            // Decimal comma, period as thousands separator, and "\3" groups digits in threes.
            char do_decimal_point() const override { return ','; }
            char do_thousands_sep() const override { return '.'; }
            std::string do_grouping() const override { return "\3"; }
        };

        // Puts the process under a comma-decimal locale for the C++ streams and, where one is installed,
        // for the C library too; restores both when it goes.
        class CommaDecimalLocale
        {
        public:
            // The locale owns the facet it is given and frees it with its last copy.
            CommaDecimalLocale() : previousGlobal_(std::locale::global(std::locale(std::locale::classic(), new CommaDecimal)))
            {
                // Querying with a null name only reads the current C locale. The returned pointer
                // can be overwritten by the next setlocale call, so its text is copied into a
                // string before any switch.
                previousC_ = std::setlocale(LC_ALL, nullptr);
                // Tries the listed comma-decimal locales in turn and keeps the first one that is
                // installed. If none is installed, the C library keeps its old locale and only the
                // C++ global locale changes.
                for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8", "ru_RU.UTF-8"})
                {
                    if (std::setlocale(LC_ALL, name) != nullptr)
                        break;
                }
            }
            ~CommaDecimalLocale()
            {
                // Restores the C locale from the saved name first, then the C++ global locale that
                // was in force before construction.
                std::setlocale(LC_ALL, previousC_.c_str());
                std::locale::global(previousGlobal_);
            }

        private:
            // The global locale returned by std::locale::global when the comma locale was
            // installed.
            std::locale previousGlobal_;
            std::string previousC_;
        };

        // One element to put attributes on.
        struct Element
        {
            // Parses the given text and keeps its root; the default is one empty element e. If
            // parsing fails, RootElement returns null.
            explicit Element(const std::string& text = "<e/>")
            {
                document.Parse(text.c_str());
                element = document.RootElement();
            }

            tinyxml2::XMLDocument document;
            tinyxml2::XMLElement* element = nullptr;
        };
    }

    // Each value must format to exactly the shown text, parse back to the identical double, and
    // survive an attribute write and read, in both locales. For example, 0.1 needs all 17 digits
    // (0.10000000000000001), while 1.5 is exact and has no trailing zeros. 1e-7 switches to
    // exponent form with a two-digit exponent.
    TEST(AttributeFormsTests, DoublesHaveSeventeenSignificantDigitsInEveryLocale)
    {
        const struct
        {
            double value;
            const char* text;
        } cases[] = {
            {0.1, "0.10000000000000001"},
            {1.5, "1.5"},
            {0.0, "0"},
            {-2.25, "-2.25"},
            {1.0 / 3.0, "0.33333333333333331"},
            {1e20, "1e+20"},
            {123456789.125, "123456789.125"},
            {1e-7, "9.9999999999999995e-08"},
        };
        for (const bool commaLocale : {false, true})
        {
            // Created inside the loop body, so the comma locale is undone when each pass ends.
            std::unique_ptr<CommaDecimalLocale> locale;
            if (commaLocale)
                locale = std::make_unique<CommaDecimalLocale>();
            for (const auto& entry : cases)
            {
                SCOPED_TRACE(entry.text);
                EXPECT_EQ(entry.text, FormatDouble(entry.value));
                // Exact equality is valid here because 17 significant digits always identify a
                // double uniquely.
                EXPECT_EQ(entry.value, ParseDouble(entry.text));
                Element holder;
                SetDoubleAttribute("rate", entry.value, holder.element);
                EXPECT_STREQ(entry.text, holder.element->Attribute("rate"));
                EXPECT_EQ(entry.value, GetOptionalDoubleAttribute("rate", holder.element));
            }
        }
    }

    TEST(AttributeFormsTests, DoublesAreReadAsScanfReadsThem)
    {
        // Leading spaces are skipped and reading stops at the first character that cannot continue
        // a number. So "  2.5 bytes" gives 2.5, and "1,5" stops at the comma and gives 1.0.
        EXPECT_EQ(2.5, ParseDouble("  2.5 bytes"));
        EXPECT_EQ(3.0, ParseDouble("+3"));
        EXPECT_EQ(-0.5, ParseDouble("-.5"));
        EXPECT_EQ(1.0, ParseDouble("1,5"));
        EXPECT_TRUE(std::isinf(*ParseDouble("inf")));
        EXPECT_TRUE(std::isnan(*ParseDouble("nan")));
        // Text with no number, a doubled sign, a lone dot, or a value out of double range such as
        // 1e999 yields nullopt. A null pointer and a missing attribute do the same.
        for (const char* text : {"", "abc", "+-1", ".", "1e999"})
        {
            SCOPED_TRACE(text);
            EXPECT_EQ(std::nullopt, ParseDouble(text));
        }
        EXPECT_EQ(std::nullopt, ParseDouble(nullptr));
        Element holder;
        EXPECT_EQ(std::nullopt, GetOptionalDoubleAttribute("rate", holder.element));
    }

    // WriteStartTime puts startTimeInUtcSeconds first and startTime second. The 2018 case is 09:05
    // at +60 minutes, which is 08:05 UTC: 1516147200 for that midnight plus 29100 seconds gives
    // 1516176300. The 2100 case, 4102444800, is above 2147483647, so the count has to be 64-bit.
    TEST(AttributeFormsTests, StartTimeIsWrittenInBothFormsWith64BitSeconds)
    {
        const struct
        {
            Pal::DateTime time;
            const char* seconds;
            const char* iso;
        } cases[] = {
            {Pal::DateTime::FromComponents(2018, 1, 17, 9, 5, 0, 60), "1516176300", "2018-01-17T09:05:00+01:00"},
            {Pal::DateTime(), "0", "1970-01-01T00:00:00+00:00"},
            {Pal::DateTime::FromComponents(2100, 1, 1, 0, 0, 0, 0), "4102444800", "2100-01-01T00:00:00+00:00"},
        };
        for (const auto& entry : cases)
        {
            SCOPED_TRACE(entry.iso);
            Element holder;
            WriteStartTime(entry.time, holder.element);
            const tinyxml2::XMLAttribute* first = holder.element->FirstAttribute();
            ASSERT_NE(nullptr, first);
            EXPECT_STREQ("startTimeInUtcSeconds", first->Name());
            EXPECT_STREQ(entry.seconds, first->Value());
            EXPECT_STREQ(entry.iso, holder.element->Attribute("startTime"));

            // Reading back must restore both the instant and the offset, which the seconds form
            // alone cannot carry.
            const Pal::DateTime read = ReadStartTime(holder.element);
            EXPECT_EQ(entry.time, read);
            EXPECT_EQ(entry.time.GetOffsetMinutes(), read.GetOffsetMinutes());
        }
    }

    // When both forms are present, the ISO text wins: in the third case the seconds value 5 is
    // ignored, and 11:20:30+01:00 gives 1516184430 with offset 60. ISO text without an offset
    // reads as UTC, so 10:20:30 gives the same instant with offset 0.
    TEST(AttributeFormsTests, StartTimeIsReadFromEitherForm)
    {
        const struct
        {
            const char* element;
            std::int64_t utcSeconds;
            int offsetMinutes;
        } cases[] = {
            {"<e startTimeInUtcSeconds=\"0\"/>", 0, 0},
            {"<e startTime=\"2018-01-17T10:20:30\"/>", 1516184430, 0},
            {"<e startTimeInUtcSeconds=\"5\" startTime=\"2018-01-17T11:20:30+01:00\"/>", 1516184430, 60},
            // Past 2038 the seconds count is taken whole.
            {"<e startTimeInUtcSeconds=\"4102444800\"/>", 4102444800LL, 0},
        };
        for (const auto& entry : cases)
        {
            SCOPED_TRACE(entry.element);
            Element holder(entry.element);
            const Pal::DateTime read = ReadStartTime(holder.element);
            EXPECT_EQ(entry.utcSeconds, read.ToUtcSeconds());
            EXPECT_EQ(entry.offsetMinutes, read.GetOffsetMinutes());
        }

        const struct
        {
            const char* element;
            const char* failure;
        } failures[] = {
            {"<e startTimeInUtcSeconds=\"-1\"/>", "Invalid state."},
            {"<e startTime=\"2018-01-17\"/>", "Bad date string format."},
            {"<e startTime=\"2018-01-17T10:20:30 at 1:00\"/>", "Could not parse ISO string."},
            {"<e/>", "Int64 attribute missing: startTimeInUtcSeconds"},
        };
        for (const auto& entry : failures)
        {
            SCOPED_TRACE(entry.element);
            Element holder(entry.element);
            EXPECT_EQ(entry.failure, FailureText([&] { ReadStartTime(holder.element); }));
        }
    }

    TEST(AttributeFormsTests, SessionIdentifierTravelsAsClientIdAndSessionId)
    {
        Element written;
        // The same GUID text is written under both clientID and sessionID.
        WriteSessionIdentifier(Types::Identifiers::SessionID(SessionId), written.element);
        EXPECT_STREQ(SessionId.ToString().c_str(), written.element->Attribute("clientID"));
        EXPECT_STREQ(SessionId.ToString().c_str(), written.element->Attribute("sessionID"));
        // An empty session identifier is refused and reported under the clientID name.
        EXPECT_EQ("clientID cannot be empty",
                  FailureText([&] { WriteSessionIdentifier(Types::Identifiers::SessionID(), written.element); }));

        const std::string session = SessionId.ToString();
        const std::string other = OtherSessionId.ToString();
        // sessionID alone is accepted. When clientID is also present it takes precedence, so the
        // second read gives OtherSessionId.
        EXPECT_EQ(Types::Identifiers::SessionID(SessionId),
                  ReadSessionIdentifier(Element("<e sessionID=\"" + session + "\"/>").element));
        EXPECT_EQ(Types::Identifiers::SessionID(OtherSessionId),
                  ReadSessionIdentifier(Element("<e clientID=\"" + other + "\" sessionID=\"" + session + "\"/>").element));
        // A clientID that is not a GUID raises an error instead of falling back to a valid
        // sessionID.
        EXPECT_EQ("Not a valid GUID string.", FailureText([&] {
                      ReadSessionIdentifier(Element("<e clientID=\"x\" sessionID=\"" + session + "\"/>").element);
                  }));
    }
}
