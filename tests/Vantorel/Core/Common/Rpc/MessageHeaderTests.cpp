/*
 * Tests the header that every RPC message carries. WriteMessage nests one method element under a
 * data root and a request or response tag, and writes messageID, protocolVersion and
 * softwareVersion before the body's own attributes. The static Read and Write helpers of
 * MessageHeader are also checked one attribute at a time. Each test builds a small tinyxml2
 * document, runs the code under test, and compares either the produced text or the message of the
 * runtime error, which RuntimeMessage captures. Reading an element named exception turns its
 * message attribute into an error.
 */
#include "Vantorel/Core/Common/Rpc/MessageCodec.h"
#include "Vantorel/Core/Common/Rpc/MessageHeader.h"

#include "Pal/Xml/Xml.h"
#include "RpcTestSupport.h"

#include <gtest/gtest.h>

namespace Vantorel::Core::Common::Rpc
{
    using Testing::RuntimeMessage;

    namespace
    {
        // Holds a document whose single root element is named m. The element pointer belongs to
        // the document, so it is only valid while this object lives.
        struct OneElement
        {
            OneElement()
            {
                // NewElement only creates the node, and InsertEndChild is what makes it the root,
                // so both steps must run before attributes are set.
                element = document.NewElement("m");
                document.InsertEndChild(element);
            }

            tinyxml2::XMLDocument document;
            tinyxml2::XMLElement* element = nullptr;
        };

        // A fixed GUID whose text form must appear verbatim in the written XML.
        const Pal::Guid SomeId("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");
    }

    TEST(MessageHeaderTests, WriteMessageOrdersTheHeaderAndLeavesOutUnsetValues)
    {
        // With all three header fields set, the expected text fixes the order messageID,
        // protocolVersion, softwareVersion, followed by the body callback's attribute p. It also
        // fixes the printer's four-space indentation per level.
        const MessageHeader full(SomeId, Types::SoftwareVersion(7, 7), 2);
        EXPECT_EQ("<data version=\"1.0\">\n    <request>\n        <m messageID=\"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0\" "
                  "protocolVersion=\"2\" softwareVersion=\"7.7\" p=\"v\"/>\n    </request>\n</data>\n",
                  WriteMessage("request", "m", full,
                               [](tinyxml2::XMLElement* e) { Pal::Xml::SetStringAttribute("p", "v", e); }));

        // With no id and no software version, only protocolVersion is written, and the body
        // callback argument can be left out.
        const MessageHeader bare(std::nullopt, std::nullopt, 1);
        EXPECT_EQ("<data version=\"1.0\">\n    <response>\n        <m protocolVersion=\"1\"/>\n    </response>\n</data>\n",
                  WriteMessage("response", "m", bare));
    }

    TEST(MessageHeaderTests, WritingRefusesAnEmptyMessageIdAndAnInvalidProtocolVersion)
    {
        // A default-constructed Guid is refused with the messageID error, and protocol version 0
        // is refused with the version error.
        EXPECT_EQ("messageID cannot be empty",
                  RuntimeMessage([] { WriteMessage("request", "m", MessageHeader(Pal::Guid(), std::nullopt, 1)); }));
        EXPECT_EQ("Invalid version number",
                  RuntimeMessage([] { WriteMessage("request", "m", MessageHeader(std::nullopt, std::nullopt, 0)); }));

        OneElement e;
        // A refused protocol version must leave the element with no attributes at all, so the
        // check runs before anything is written.
        EXPECT_EQ("Invalid version number", RuntimeMessage([&] { MessageHeader::WriteProtocolVersion(0, e.element); }));
        EXPECT_EQ(nullptr, e.element->FirstAttribute());
        // Both writers refuse a null element with the same null-pointer text.
        EXPECT_EQ("Null pointer: XML element cannot be null",
                  RuntimeMessage([] { MessageHeader::WriteProtocolVersion(1, nullptr); }));
        EXPECT_EQ("Null pointer: XML element cannot be null",
                  RuntimeMessage([] { MessageHeader::WriteSoftwareVersion(Types::SoftwareVersion(7, 7), nullptr); }));
        // An absent software version is not an error and writes nothing.
        EXPECT_NO_THROW(MessageHeader::WriteSoftwareVersion(std::nullopt, e.element));
        EXPECT_EQ(nullptr, e.element->FirstAttribute());
    }

    TEST(MessageHeaderTests, ReadingSoftwareVersionAndMessageId)
    {
        struct Case
        {
            const char* text;
            std::optional<Types::SoftwareVersion> expected;
        };
        // A missing attribute and an empty one both read as no version. A third component is
        // dropped ("7.7.0" gives 7.7), and a lone number gets minor 0 ("6" gives 6.0).
        const Case cases[] = {
            {nullptr, std::nullopt},
            {"", std::nullopt},
            {"7.7", Types::SoftwareVersion(7, 7)},
            {"7.7.0", Types::SoftwareVersion(7, 7)},
            {"6", Types::SoftwareVersion(6, 0)},
        };
        for (const Case& c : cases)
        {
            OneElement e;
            // A null text leaves the attribute off entirely, which is a different case from
            // setting it to the empty string.
            if (c.text != nullptr)
                Pal::Xml::SetStringAttribute("softwareVersion", c.text, e.element);
            // The streamed text names the failing case in the test output.
            EXPECT_EQ(c.expected, MessageHeader::ReadSoftwareVersion(e.element)) << (c.text ? c.text : "(absent)");
        }

        OneElement e;
        // ReadMessageID gives nullopt while the attribute is missing and the written GUID once it
        // is set.
        EXPECT_EQ(std::nullopt, MessageHeader::ReadMessageID(e.element));
        Pal::Xml::SetGuidAttribute("messageID", SomeId, e.element);
        EXPECT_EQ(SomeId, MessageHeader::ReadMessageID(e.element));
    }

    TEST(MessageHeaderTests, ReadingProtocolVersion)
    {
        OneElement e;
        // A missing or non-numeric protocolVersion falls back to 1, and a numeric one is taken as
        // is. Only an explicit 0 raises the version error.
        EXPECT_EQ(1, MessageHeader::ReadProtocolVersion(e.element));
        Pal::Xml::SetStringAttribute("protocolVersion", "x", e.element);
        EXPECT_EQ(1, MessageHeader::ReadProtocolVersion(e.element));
        // SetInt32Attribute replaces the earlier text value on the same element.
        Pal::Xml::SetInt32Attribute("protocolVersion", 2, e.element);
        EXPECT_EQ(2, MessageHeader::ReadProtocolVersion(e.element));
        Pal::Xml::SetInt32Attribute("protocolVersion", 0, e.element);
        EXPECT_EQ("Invalid version number", RuntimeMessage([&] { MessageHeader::ReadProtocolVersion(e.element); }));
    }

    TEST(MessageHeaderTests, ReadMessageHeaderTurnsAnExceptionElementIntoAFailure)
    {
        tinyxml2::XMLDocument document;
        tinyxml2::XMLElement* exception = document.NewElement("exception");
        document.InsertEndChild(exception);
        Pal::Xml::SetStringAttribute("message", "Cannot authenticate user.", exception);
        // ReadMessageHeader, given an element named exception, raises a runtime error carrying
        // that element's message attribute.
        EXPECT_EQ("Cannot authenticate user.", RuntimeMessage([&] { ReadMessageHeader(exception); }));
    }
}
