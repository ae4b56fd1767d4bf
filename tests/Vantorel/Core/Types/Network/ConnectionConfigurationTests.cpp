/*
 * Tests how a connection configuration, an optional preferred channel type, is written to and read
 * from XML, both alone and inside an advancedInformation element. The write helper builds a
 * document through AdvancedInformation::WriteXml and compares the resulting text. The read tests
 * parse literal XML and check either the value found or the Pal::RuntimeException message thrown
 * when an expected element is absent. The preference is read as an integer with no range check, so
 * numbers outside the named values come back as cast enum values, while text that is not a number
 * reads as no preference.
 */
#include "Vantorel/Core/Types/Network/ConnectionConfiguration.h"

#include "Pal/RuntimeException.h"
#include "Pal/Xml/Xml.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <functional>
#include <string>

namespace Vantorel::Core::Types::Network
{
    namespace
    {
        using Common::Channel::ChannelType;

        // Runs the action and returns the text of any Pal::RuntimeException it throws, or a fixed
        // marker when nothing is thrown, so tests can compare error messages as strings; other
        // exception types pass through to the test.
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

        class Parsed
        {
        public:
            // Keeps the parsed document alive for as long as the element handed out. Element
            // returns the outer element, so callers pass the parent of connectionConfiguration
            // rather than the element itself.
            explicit Parsed(const std::string& text) { document_.Parse(text.c_str()); }
            const tinyxml2::XMLElement* Element() const { return document_.FirstChildElement(); }

        private:
            tinyxml2::XMLDocument document_;
        };

        std::string WrittenAdvanced(const std::optional<ChannelType>& preference)
        {
            tinyxml2::XMLDocument document;
            {
                Pal::Xml::NewChildElement parent(&document, "p");
                // Create builds the advanced information from the configuration, and WriteXml
                // nests advancedInformation and then connectionConfiguration below "p".
                AdvancedInformation::WriteXml(*AdvancedInformation::Create(ConnectionConfiguration{preference}), parent.Element());
            }
            return Pal::Xml::ToString(document);
        }
    }

    TEST(ConnectionConfigurationTests, ThePreferenceIsWrittenOnlyWhenSet)
    {
        // Udt is written as its integer value 1. With no preference the attribute is left out
        // rather than written empty.
        EXPECT_EQ("<p>\n    <advancedInformation>\n        <connectionConfiguration preferredChannelType=\"1\"/>\n"
                  "    </advancedInformation>\n</p>\n",
                  WrittenAdvanced(ChannelType::Udt));
        EXPECT_EQ("<p>\n    <advancedInformation>\n        <connectionConfiguration/>\n    </advancedInformation>\n</p>\n",
                  WrittenAdvanced(std::nullopt));
    }

    TEST(ConnectionConfigurationTests, ReadsThePreferenceWithoutARangeTest)
    {
        EXPECT_EQ(ChannelType::Tcp, ConnectionConfiguration::ReadXml(Parsed("<p><connectionConfiguration preferredChannelType=\"0\"/></p>").Element()));
        // 7 is outside the named values, yet it is returned as the cast enum, so reading applies
        // no range test.
        EXPECT_EQ(static_cast<ChannelType>(7),
                  ConnectionConfiguration::ReadXml(Parsed("<p><connectionConfiguration preferredChannelType=\"7\"/></p>").Element()));
        EXPECT_EQ(std::nullopt, ConnectionConfiguration::ReadXml(Parsed("<p><connectionConfiguration/></p>").Element()));
        // Text that is not a number reads as no preference instead of failing.
        EXPECT_EQ(std::nullopt,
                  ConnectionConfiguration::ReadXml(Parsed("<p><connectionConfiguration preferredChannelType=\"udt\"/></p>").Element()));
        // A parent with no connectionConfiguration child throws, and the message names the missing
        // element.
        EXPECT_EQ("Null pointer: connectionConfiguration",
                  RuntimeMessage([] { ConnectionConfiguration::ReadXml(Parsed("<p><advancedInformation/></p>").Element()); }));
    }

    TEST(ConnectionConfigurationTests, AdvancedInformationIsFoundBelowTheElementAtAnyDepth)
    {
        // The written "p" is the parent, and its advancedInformation child holds the connection
        // configuration.
        const Parsed written(WrittenAdvanced(ChannelType::Udt));
        EXPECT_EQ(ChannelType::Udt, AdvancedInformation::ReadXml(written.Element())->connectionConfiguration.preferredChannelType);

        // Here advancedInformation sits inside an extra wrapper element and is still found.
        const Parsed nested("<p><wrapper><advancedInformation><connectionConfiguration/></advancedInformation></wrapper></p>");
        EXPECT_EQ(ConnectionConfiguration{}, AdvancedInformation::ReadXml(nested.Element())->connectionConfiguration);

        // Each missing level is reported by its own element name: first advancedInformation, then
        // connectionConfiguration inside it.
        EXPECT_EQ("Null pointer: advancedInformation",
                  RuntimeMessage([] { AdvancedInformation::ReadXml(Parsed("<p><connectionConfiguration/></p>").Element()); }));
        EXPECT_EQ("Null pointer: connectionConfiguration",
                  RuntimeMessage([] { AdvancedInformation::ReadXml(Parsed("<p><advancedInformation/></p>").Element()); }));
    }
}
