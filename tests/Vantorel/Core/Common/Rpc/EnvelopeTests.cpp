/*
 * Tests the RPC envelope: a data root with a version attribute, a request or response element, and
 * one payload element under that. The server reads through ParsePayloadElement into a document the
 * caller owns. The client reads through PackagedResult, which parses its text when constructed and
 * hands out the payload through GetPayload. ThrowIfExceptionElement turns an exception payload
 * into a thrown error. The tests pin exact bytes, error messages, version handling, escaping, move
 * behavior and the budget refusals that leave the document unparsed.
 */
#include "Vantorel/Core/Common/Rpc/Envelope.h"
#include "Vantorel/Core/Common/Rpc/ExceptionResponse.h"
#include "Vantorel/Core/Common/Rpc/MessageBudget.h"
#include "Vantorel/Core/Common/Rpc/PackagedResult.h"
#include "Vantorel/Core/Common/Rpc/ServerAnswerException.h"

#include "Pal/Xml/Xml.h"
#include "RpcTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>

namespace Vantorel::Core::Common::Rpc
{
    using Testing::Document;
    using Testing::RuntimeMessage;

    namespace
    {
        // A minimal payload that Document wraps in a data and request or response envelope.
        const std::string Ping = "<ping messageID=\"x\"/>";
    }

    TEST(EnvelopeTests, AppendEnvelopeBuildsTheThreeLevels)
    {
        tinyxml2::XMLDocument document;
        // The returned pointer is the innermost method element, so attributes set on it land
        // inside the request element.
        tinyxml2::XMLElement* method = AppendEnvelope(&document, RequestElementName, "ping");
        Pal::Xml::SetStringAttribute("a", "1", method);
        EXPECT_EQ("<data version=\"1.0\">\n    <request>\n        <ping a=\"1\"/>\n    </request>\n</data>\n",
                  Pal::Xml::ToString(document));
    }

    TEST(EnvelopeTests, ExceptionResponseIsByteExact)
    {
        const std::string text = MakeExceptionResponse("Internal Server Error.");
        EXPECT_EQ("<data version=\"1.0\">\n    <response>\n        <exception message=\"Internal Server Error.\" "
                  "exceptionType=\"std::exception\"/>\n    </response>\n</data>\n",
                  text);
        // The length pins the whole layout, four-space indentation and final newline included, so
        // any formatting change fails here.
        EXPECT_EQ(145u, text.size());
        // The exception overload uses the exception's what() text as the message and yields
        // identical bytes.
        EXPECT_EQ(MakeExceptionResponse("boom"), MakeExceptionResponseFromException(std::runtime_error("boom")));
    }

    TEST(EnvelopeTests, MarkupCharactersInValuesAreEscapedAndReadBack)
    {
        const std::string message = "a \"quoted\" & <tagged> 'text'";
        const std::string text = MakeExceptionResponse(message);
        // All five markup characters are escaped on writing, and reading back through
        // PackagedResult restores the original string exactly.
        EXPECT_NE(std::string::npos, text.find("a &quot;quoted&quot; &amp; &lt;tagged&gt; &apos;text&apos;"));
        PackagedResult result(text);
        EXPECT_EQ(message, RuntimeMessage([&] { ThrowIfExceptionElement(result.GetPayload()); }));
    }

    // Both forms of a peer's "exception" answer are told by their type, with the peer's own words apart
    // from the client's: a caller can show them as the server's and never as its own sentence.
    TEST(EnvelopeTests, APeersExceptionAnswerIsAServerAnswerWithThePeersWords)
    {
        const std::string words = "remove the line for bank.example:30303";
        // Returns what() and GetServerText() from a ServerAnswerException, and records a failure
        // if another exception or none arrives.
        const auto serverTextOf = [](const std::function<void()>& reading) -> std::pair<std::string, std::string> {
            try
            {
                reading();
            }
            catch (const ServerAnswerException& e)
            {
                return {e.what(), e.GetServerText()};
            }
            catch (const std::exception& e)
            {
                ADD_FAILURE() << "not a server answer: " << e.what();
                return {};
            }
            ADD_FAILURE() << "nothing was thrown";
            return {};
        };
        const PackagedResult result(MakeExceptionResponse(words));
        // An exception payload carries the peer's words as both what() and the server text.
        EXPECT_EQ(std::make_pair(words, words), serverTextOf([&] { ThrowIfExceptionElement(result.GetPayload()); }));
        // An exception element directly under data throws from the constructor, adding a prefix to
        // what() but leaving the server text as the bare words.
        EXPECT_EQ(std::make_pair("Response exception: " + words, words), serverTextOf([&] {
                      PackagedResult answer("<data version=\"1.0\"><exception text=\"" + words +
                                            "\"/><response><ping/></response></data>");
                  }));
        // An exception element without words is the client's own finding.
        const PackagedResult empty("<data version=\"1.0\"><response><exception/></response></data>");
        // The ServerAnswerException handler comes first, so receiving one is a failure; any other
        // exception must carry the generic wording.
        try
        {
            ThrowIfExceptionElement(empty.GetPayload());
            ADD_FAILURE() << "nothing was thrown";
        }
        catch (const ServerAnswerException&)
        {
            ADD_FAILURE() << "the client's own words taken for the server's";
        }
        catch (const std::exception& e)
        {
            EXPECT_STREQ("No information available.", e.what());
        }
    }

    TEST(EnvelopeTests, DataVersionIsReadAsANumberOnBothSides)
    {
        // Each spelling here is accepted as version 1, including leading zeros, a leading space, a
        // sign and trailing letters.
        for (const char* version : {"1", "1.0", "1.00", "01.0", " 1", "+1", "1abc"})
        {
            const std::string attributes = std::string(" version=\"") + version + "\"";
            tinyxml2::XMLDocument document;
            EXPECT_STREQ("ping", ParsePayloadElement(Document("request", Ping, attributes), true, &document)->Name())
                << version;
            EXPECT_STREQ("ping", PackagedResult(Document("response", Ping, attributes)).GetPayload()->Name()) << version;
        }
        // A different number, an empty or non-numeric value, and a missing attribute are all
        // refused, with one wording for the server side and another for the client side.
        for (const char* attributes : {" version=\"1.1\"", " version=\"2.0\"", " version=\"\"", " version=\"x\"", ""})
        {
            tinyxml2::XMLDocument document;
            EXPECT_EQ("Incorrect data element version, expecting 1.0.",
                      RuntimeMessage([&] { ParsePayloadElement(Document("request", Ping, attributes), true, &document); }))
                << attributes;
            EXPECT_EQ("Wrong version in data tag of response xml, expecting 1.0.",
                      RuntimeMessage([&] { PackagedResult result(Document("response", Ping, attributes)); }))
                << attributes;
        }
    }

    TEST(EnvelopeTests, ServerReadingFailures)
    {
        struct Case
        {
            std::string text;
            std::string message;
        };
        // A response envelope read with the request flag set is reported as having no child
        // element, not as a wrong element name.
        const Case cases[] = {
            {"", "Object is not expected to be empty: xml"},
            {"<data version=\"1.0\"/>", "No child element below the data element."},
            {"<other/>", "No data Element."},
            {Document("response", Ping), "No child element below the data element."},
            {"<data version=\"1.0\"><request/></data>", "RPC payload missing."},
        };
        for (const Case& c : cases)
        {
            tinyxml2::XMLDocument document;
            EXPECT_EQ(c.message, RuntimeMessage([&] { ParsePayloadElement(c.text, true, &document); })) << c.text;
        }
        // The document pointer is checked as well as the text.
        EXPECT_EQ("Null pointer: document", RuntimeMessage([] { ParsePayloadElement(Document("request", Ping), true, nullptr); }));

        // The server reads responses too when the flag is clear.
        tinyxml2::XMLDocument document;
        // With the flag false, a response envelope is read like a request.
        EXPECT_STREQ("ping", ParsePayloadElement(Document("response", Ping), false, &document)->Name());
    }

    TEST(EnvelopeTests, UnreadableRequestIsQuotedShortAndWithoutItsPassword)
    {
        // The authentication element is never closed, so parsing fails; 400 trailing spaces push
        // the text past the length the message quotes.
        const std::string request = "<data version=\"1.0\"><request><authentication username=\"bob\" "
                                    "cleartextPassword=\"s3cret%21\" clientType=\"2\"></request></data>" +
                                    std::string(400, ' ');
        tinyxml2::XMLDocument document;
        // The error quotes the unreadable text, but with the cleartextPassword value emptied and
        // the quote cut short.
        const std::string message = RuntimeMessage([&] { ParsePayloadElement(request, true, &document); });
        const std::string prefix = "Cannot parse RPC request payload from supplied XML string ";
        ASSERT_EQ(0u, message.find(prefix)) << message;
        EXPECT_EQ(std::string::npos, message.find("s3cret")) << message;
        EXPECT_NE(std::string::npos, message.find("cleartextPassword=\"\" clientType=\"2\"")) << message;
        EXPECT_NE(std::string::npos, message.find("...")) << message;
        // The request is over 500 bytes, so staying under this bound shows the quote was shortened
        // rather than copied whole.
        EXPECT_LT(message.size(), prefix.size() + 256 + 3 + 200) << message;
    }

    TEST(EnvelopeTests, ClientReadingFailures)
    {
        struct Case
        {
            std::string text;
            std::string message;
        };
        // The wrong-element message keeps its trailing space. An exception element before the
        // response throws with its text, and one without text throws a fixed message.
        const Case cases[] = {
            {"<other/>", "No root data Element in response XML."},
            {Document("request", Ping), "Response xml does not contain a 'response' element "},
            {"<data version=\"1.0\"><exception text=\"x\"/><response><ping/></response></data>", "Response exception: x"},
            {"<data version=\"1.0\"><response><ping/></response><exception/></data>",
             "Response xml contains an exception element without explanatory text."},
        };
        for (const Case& c : cases)
            EXPECT_EQ(c.message, RuntimeMessage([&] { PackagedResult result(c.text); })) << c.text;

        // Truncated XML fails when parsed, and the message starts with a fixed prefix.
        const std::string unreadable = RuntimeMessage([] { PackagedResult result("<data version=\"1.0\"><response>"); });
        EXPECT_EQ(0u, unreadable.find("Cannot recover response from supplied XML string")) << unreadable;

        // An empty response element passes construction; the missing payload is reported only when
        // GetPayload is called.
        PackagedResult empty("<data version=\"1.0\"><response/></data>");
        EXPECT_EQ("RPC response payload missing.", RuntimeMessage([&] { empty.GetPayload(); }));
    }

    TEST(EnvelopeTests, MovedFromAndDefaultResultsHaveNoPayload)
    {
        const std::string disposed = "This object has been disposed (via a move operation)";
        // A default-constructed result reports the same disposed message as a moved-from one.
        PackagedResult none;
        EXPECT_EQ(disposed, RuntimeMessage([&] { none.GetPayload(); }));

        const std::string text = Document("response", Ping);
        PackagedResult first(text);
        PackagedResult second(std::move(first));
        EXPECT_EQ(disposed, RuntimeMessage([&] { first.GetPayload(); }));
        EXPECT_STREQ("ping", second.GetPayload()->Name());
        EXPECT_EQ(text, second.GetText());

        // Move assignment also leaves its source disposed and the target holding the payload.
        none = std::move(second);
        EXPECT_EQ(disposed, RuntimeMessage([&] { second.GetPayload(); }));
        EXPECT_STREQ("ping", none.GetPayload()->Name());
    }

    TEST(EnvelopeTests, ExceptionElementThrowsItsMessage)
    {
        struct Case
        {
            std::string element;
            std::string message;
        };
        // A missing message attribute gives fixed text, an empty one gives an empty message, and a
        // capitalized element name is not matched, so nothing is thrown.
        const Case cases[] = {
            {"<exception message=\"Internal Server Error.\" exceptionType=\"std::exception\"/>", "Internal Server Error."},
            {"<exception/>", "No information available."},
            {"<exception message=\"\"/>", ""},
            {"<Exception message=\"m\"/>", "(no exception)"},
        };
        for (const Case& c : cases)
        {
            PackagedResult result(Document("response", c.element));
            EXPECT_EQ(c.message, RuntimeMessage([&] { ThrowIfExceptionElement(result.GetPayload()); })) << c.element;
        }
    }
}

namespace Vantorel::Core::Common::Rpc
{
    TEST(EnvelopeTests, ADocumentOfTooManyNodesIsRefusedBeforeItIsParsed)
    {
        // Four bytes per element: a few megabytes of them would cost the parser hundreds.
        std::string elements;
        // The loop runs one past the limit, so the payload alone holds MaximumXmlNodes + 1
        // elements, more than the budget.
        for (std::size_t i = 0; i <= MaximumXmlNodes; ++i)
            elements += "<a/>";
        const std::string request = "<data version=\"1.0\"><request><ping>" + elements + "</ping></request></data>\n";
        tinyxml2::XMLDocument document;
        EXPECT_EQ("RPC data holds too many XML nodes",
                  RuntimeMessage([&] { ParsePayloadElement(request, true, &document); }));
        // The document stays empty, so the count is made on the raw text before any parsing.
        EXPECT_EQ(nullptr, document.FirstChildElement()) << "nothing was parsed";

        // An answer, a large folder's listing above all, has a bound of its own: the client reads it on its own.
        const auto response = [](const std::string& inner) {
            return "<data version=\"1.0\"><response><ping>" + inner + "</ping></response></data>\n";
        };
        std::string answerElements;
        // One element past the answer limit is refused when a PackagedResult is constructed.
        for (std::size_t i = 0; i <= MaximumAnswerXmlNodes; ++i)
            answerElements += "<a/>";
        EXPECT_EQ("RPC data holds too many XML nodes", RuntimeMessage([&] { PackagedResult result(response(answerElements)); }));
        // Cutting the text to MaximumAnswerXmlNodes - 7 elements of four bytes each leaves room
        // for the envelope's nodes, and it is accepted.
        EXPECT_NO_THROW(PackagedResult result(response(answerElements.substr(0, (MaximumAnswerXmlNodes - 7) * 4))));

        // Just within the budget: the three start and three end tags around them and the version attribute.
        const std::string fitting = "<data version=\"1.0\"><request><ping>" +
                                    elements.substr(0, (MaximumXmlNodes - 7) * 4) + "</ping></request></data>\n";
        EXPECT_STREQ("ping", ParsePayloadElement(fitting, true, &document)->Name());
    }

    TEST(EnvelopeTests, AnElementOfTooManyAttributesOrAClosingTagWithAttributesIsRefusedBeforeItIsParsed)
    {
        // Each attribute costs the parser a comparison with every one before it in its element.
        std::string attributes;
        // 10,000 attributes, far more than any element may hold.
        for (std::size_t attribute = 0; attribute < 10000; ++attribute)
            attributes += " a" + std::to_string(attribute) + "=\"\"";
        struct Case
        {
            std::string method;
            std::string refusal;
        };
        // The third case is a closing tag whose quoted ">" must not end it early; otherwise the
        // attributes after it would go uncounted.
        const Case cases[] = {
            {"<ping" + attributes + "/>", "RPC data holds an XML element of too many attributes"},
            {"<ping></ping" + attributes + ">", "RPC data holds an XML closing tag with more than its name"},
            {"<ping></x a=\">\"" + attributes + "></ping>", "RPC data holds an XML closing tag with more than its name"},
        };
        for (const Case& c : cases)
        {
            tinyxml2::XMLDocument document;
            EXPECT_EQ(c.refusal, RuntimeMessage([&] { ParsePayloadElement(Document("request", c.method), true, &document); }));
            // Each refusal leaves the document without a single node.
            EXPECT_EQ(nullptr, document.FirstChild()) << "nothing was parsed";
            // The client side refuses the same markup in the constructor, with the same message.
            EXPECT_EQ(c.refusal, RuntimeMessage([&] { PackagedResult result(Document("response", c.method)); }));
        }
    }
}
