/*
 * Tests the bandwidth attribute helpers and UploadDownloadLimits, which holds an optional upload
 * and an optional download maximum in bits per second. The three readers differ in how they treat
 * absent, zero and negative attribute text. The two writers differ in how they write no limit: one
 * writes "0", the other leaves the attribute out. UploadDownloadLimits writes both limits in the
 * zero-for-none form on a child element and reads them back, so an unlimited value round-trips
 * through "0". Failures surface either as Pal::RuntimeException messages or as the standard
 * exceptions thrown by number parsing.
 */
#include "Vantorel/Core/Types/Network/BandwidthAttributes.h"
#include "Vantorel/Core/Types/Network/UploadDownloadLimits.h"

#include "Pal/RuntimeException.h"
#include "Pal/Xml/Xml.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace Vantorel::Core::Types::Network
{
    namespace
    {
        // The exact message thrown when a reader meets a bandwidth of zero or less where zero is
        // not allowed.
        const std::string NotPositiveText =
            "Bandwidth values should not be less than or equal to zero, did you mean to pass boost::none to a "
            "function expecting an optional<BandwidthBitsPerSecond>, or have you default constructed an instance?";

        std::string RuntimeMessage(const std::function<void()>& action)
        {
            try
            {
                action();
            }
            catch (const Pal::RuntimeException& exception)
            {
                return exception.what();
            }
            return "(no exception)";
        }

        // Wraps a raw number in the optional bandwidth type that the readers return, so expected
        // values compare directly.
        OptionalBandwidth Limit(std::int64_t value)
        {
            return BandwidthBitsPerSecond(value);
        }

        // One element "e", with the attribute "a" set to the text when there is one.
        struct OneElement
        {
            // The element is inserted into the struct's own document, so it lives as long as the
            // struct. With no text the attribute stays absent, which is how the tests model a
            // missing value.
            explicit OneElement(const char* text = nullptr)
            {
                element = document.NewElement("e");
                document.InsertEndChild(element);
                if (text != nullptr)
                    Pal::Xml::SetStringAttribute("a", text, element);
            }

            tinyxml2::XMLDocument document;
            tinyxml2::XMLElement* element = nullptr;
        };
    }

    TEST(BandwidthAttributesTests, UserLimitsBelowOneMegabitAreRaised)
    {
        struct Case
        {
            const char* text;
            OptionalBandwidth expected;
        };
        // For user limits, absent text and "0" both mean no limit. Any other value below 1000000,
        // negative ones included, is raised to 1000000. Leading spaces and trailing junk are
        // accepted, so " 2000000x" reads as 2000000.
        const Case cases[] = {
            {nullptr, std::nullopt},
            {"0", std::nullopt},
            {"500", Limit(1000000)},
            {"-3", Limit(1000000)},
            {"999999", Limit(1000000)},
            {"2000000", Limit(2000000)},
            {" 2000000x", Limit(2000000)},
        };
        for (const Case& c : cases)
        {
            OneElement e(c.text);
            EXPECT_EQ(c.expected, ReadUserLimitAttribute("a", e.element)) << (c.text ? c.text : "(absent)");
        }
    }

    TEST(BandwidthAttributesTests, TextsThatAreNotNumbersThrowTheStandardExceptions)
    {
        // All three readers are held as one function type so each one is checked against the same
        // two parse errors.
        const std::function<OptionalBandwidth(const char*, const tinyxml2::XMLElement*)> readers[] = {
            ReadUserLimitAttribute, ReadBandwidthOrZeroAttribute, ReadOptionalBandwidthAttribute};
        for (const auto& read : readers)
        {
            OneElement notANumber("abc");
            EXPECT_THROW(read("a", notANumber.element), std::invalid_argument);
            // Twenty digits overflow a 64-bit integer, so parsing reports out_of_range rather than
            // invalid_argument.
            OneElement tooLarge("99999999999999999999");
            EXPECT_THROW(read("a", tooLarge.element), std::out_of_range);
        }
    }

    TEST(BandwidthAttributesTests, ZeroMeansNoLimitOnlyWhereTheAttributeAllowsIt)
    {
        // Zero means no limit for the or-zero reader but is refused by the optional reader; a
        // negative value is refused by both.
        OneElement zero("0");
        EXPECT_EQ(std::nullopt, ReadBandwidthOrZeroAttribute("a", zero.element));
        EXPECT_EQ(NotPositiveText, RuntimeMessage([&] { ReadOptionalBandwidthAttribute("a", zero.element); }));

        OneElement negative("-1");
        EXPECT_EQ(NotPositiveText, RuntimeMessage([&] { ReadBandwidthOrZeroAttribute("a", negative.element); }));
        EXPECT_EQ(NotPositiveText, RuntimeMessage([&] { ReadOptionalBandwidthAttribute("a", negative.element); }));

        // With no attribute present, both readers return no limit.
        OneElement absent;
        EXPECT_EQ(std::nullopt, ReadBandwidthOrZeroAttribute("a", absent.element));
        EXPECT_EQ(std::nullopt, ReadOptionalBandwidthAttribute("a", absent.element));

        OneElement value("123");
        EXPECT_EQ(Limit(123), ReadBandwidthOrZeroAttribute("a", value.element));
        EXPECT_EQ(Limit(123), ReadOptionalBandwidthAttribute("a", value.element));
    }

    TEST(BandwidthAttributesTests, WritersDifferInHowTheyWriteNoLimit)
    {
        // The or-zero writer writes no limit as "0", while the optional writer leaves its
        // attribute out, so only three attributes appear. 9000000000 shows that values beyond 32
        // bits are written in full.
        OneElement e;
        WriteBandwidthOrZeroAttribute("zero", std::nullopt, e.element);
        WriteBandwidthOrZeroAttribute("set", Limit(9000000000), e.element);
        WriteOptionalBandwidthAttribute("absent", std::nullopt, e.element);
        WriteOptionalBandwidthAttribute("present", Limit(42), e.element);
        EXPECT_EQ("<e zero=\"0\" set=\"9000000000\" present=\"42\"/>\n", Pal::Xml::ElementToString(*e.element));

        // Both writers throw the same null-element message even when there is no limit to write.
        EXPECT_EQ("Null pointer: XML element cannot be null",
                  RuntimeMessage([] { WriteBandwidthOrZeroAttribute("a", std::nullopt, nullptr); }));
        EXPECT_EQ("Null pointer: XML element cannot be null",
                  RuntimeMessage([] { WriteOptionalBandwidthAttribute("a", std::nullopt, nullptr); }));
    }

    TEST(UploadDownloadLimitsTests, StartEmptyAndCompareBothLimits)
    {
        // A default instance has neither limit and equals one built from two empty limits. Upload
        // and download are compared separately, so the same limit on swapped sides gives a
        // different value.
        const UploadDownloadLimits none;
        EXPECT_EQ(std::nullopt, none.UploadMaximum());
        EXPECT_EQ(std::nullopt, none.DownloadMaximum());
        EXPECT_EQ(none, UploadDownloadLimits(std::nullopt, std::nullopt));
        EXPECT_NE(none, UploadDownloadLimits(Limit(5), std::nullopt));
        EXPECT_NE(UploadDownloadLimits(Limit(5), std::nullopt), UploadDownloadLimits(std::nullopt, Limit(5)));
        EXPECT_NE(UploadDownloadLimits(Limit(5), Limit(6)), UploadDownloadLimits(Limit(5), Limit(7)));
    }

    TEST(UploadDownloadLimitsTests, XmlWritesZeroForNoLimitAndReadsBack)
    {
        OneElement parent;
        // Writing adds an upLoadDownloadLimits child to the given parent, with both unset limits
        // written as "0". Reading takes the same parent and maps "0" back to no limit.
        UploadDownloadLimits::WriteXml(UploadDownloadLimits(), parent.element);
        EXPECT_EQ("<e>\n    <upLoadDownloadLimits uploadMaximum=\"0\" downloadMaximum=\"0\"/>\n</e>\n",
                  Pal::Xml::ElementToString(*parent.element));
        EXPECT_EQ(UploadDownloadLimits(), UploadDownloadLimits::ReadXml(parent.element));

        OneElement limited;
        const UploadDownloadLimits limits(Limit(2000000), Limit(30000000));
        UploadDownloadLimits::WriteXml(limits, limited.element);
        EXPECT_EQ(limits, UploadDownloadLimits::ReadXml(limited.element));
    }

    TEST(UploadDownloadLimitsTests, ReadingWithoutTheElementFails)
    {
        OneElement parent;
        // Reading looks for the child under the given parent and throws this message when it is
        // absent.
        EXPECT_EQ("UploadDownloadLimits missing from response",
                  RuntimeMessage([&] { UploadDownloadLimits::ReadXml(parent.element); }));
        EXPECT_EQ("Null pointer: XML element cannot be null",
                  RuntimeMessage([] { UploadDownloadLimits::WriteXml(UploadDownloadLimits(), nullptr); }));
    }
}
