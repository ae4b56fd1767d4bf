/*
 * Round-trips a server log payload through ServerLogInformation's XML writing and reading, and
 * checks the message given for each missing element or attribute.
 */
#include "Vantorel/Core/Types/Logging/ServerLogInformation.h"

#include "Pal/Xml/Xml.h"

#include "LoggingTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace Vantorel::Core::Types::Logging
{
    namespace
    {
        using LoggingTests::FailureText;
        using LoggingTests::Parsed;

        // Writes the payload beneath a parent element p and returns the document as text, which
        // the tests then parse again.
        std::string WrittenLog(const std::string& payload)
        {
            tinyxml2::XMLDocument document;
            {
                Pal::Xml::NewChildElement parent(&document, "p");
                ServerLogInformation::WriteXml(payload, parent.Element());
            }
            return Pal::Xml::ToString(document);
        }
    }

    TEST(ServerLogInformationTests, ThePayloadTravelsUnchangedThroughTheAttribute)
    {
        const std::string payload = "[2018-01-17 10:00:00] [info] a < b && \"c\" > 'd'\n[2018-01-17 10:00:01] [error] 100% +\n";
        const std::string text = WrittenLog(payload);
        // The XML special characters appear as entities in the written text.
        EXPECT_NE(std::string::npos, text.find("a &lt; b &amp;&amp; &quot;c&quot; &gt; &apos;d&apos;"));
        // Reading restores the payload exactly, newlines included. The Parsed temporary lives
        // until the end of the full expression, so its element stays valid during ReadXml.
        EXPECT_EQ(payload, ServerLogInformation::ReadXml(Parsed(text).Element()));
        EXPECT_EQ("", ServerLogInformation::ReadXml(Parsed(WrittenLog("")).Element()));
    }

    TEST(ServerLogInformationTests, MissingElementsAreNamed)
    {
        // The list element, the entry element and the logPayload attribute are each required, and
        // each absence is reported by name.
        EXPECT_EQ("serverLogInformations tag is missing in response received.",
                  FailureText([] { ServerLogInformation::ReadXml(Parsed("<p><serverLogInformation logPayload=\"x\"/></p>").Element()); }));
        EXPECT_EQ("serverLogInformation tag is missing in response received.",
                  FailureText([] { ServerLogInformation::ReadXml(Parsed("<p><serverLogInformations/></p>").Element()); }));
        EXPECT_EQ("String attribute missing: logPayload",
                  FailureText([] { ServerLogInformation::ReadXml(Parsed("<p><serverLogInformations><serverLogInformation/></serverLogInformations></p>").Element()); }));
    }
}
