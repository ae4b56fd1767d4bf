#include "Vantorel/Core/Common/Rpc/MessageBudget.h"

#include "Vantorel/Core/Common/Rpc/PackagedResult.h"
#include "Vantorel/Core/Common/Rpc/ServerLogMessages.h"
#include "Vantorel/Core/Common/Rpc/StatusMessages.h"
#include "Vantorel/Core/Common/Rpc/TransferMessages.h"
#include "Vantorel/Core/Types/SoftwareVersion.h"

#include "Messages/MessageTestSupport.h"
#include "RpcTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace Vantorel::Core::Common::Rpc
{
    using Testing::RuntimeMessage;

    namespace
    {
        // A start tag of count attributes.
        std::string Wide(const std::string& name, std::size_t count)
        {
            std::string text = "<" + name;
            for (std::size_t attribute = 0; attribute < count; ++attribute)
                text += " a" + std::to_string(attribute) + "=\"\"";
            return text + ">";
        }

        std::string Nested(std::size_t depth)
        {
            std::string text;
            for (std::size_t level = 0; level < depth; ++level)
                text += "<e>";
            for (std::size_t level = 0; level < depth; ++level)
                text += "</e>";
            return text;
        }
    }

    TEST(MessageBudgetTests, NodesDepthAndAttributesAreCountedFromTheMarkupAlone)
    {
        struct Case
        {
            std::string text;
            std::size_t nodes;
            std::size_t depth;
            std::size_t attributes;
        };
        const Case cases[] = {
            {"<data version=\"1.0\"><request><ping a=\"1\" b='2'/></request></data>", 6, 3, 2},
            // Whatever a quoted value holds counts for nothing, a ">" included.
            {"<r log=\"a=b c=d &lt;e&gt; f='g'\" t='x=\"y\"'/>", 3, 1, 2},
            {"<r a=\">\" b='/>'><c d=\"1\"/></r>", 5, 2, 2},
            {"<r a = \"1\">text <b/> more</r>", 5, 2, 1},
            {"<r><!-- <a/><b x=\"1\"/> --><![CDATA[<c/>=]]><?pi x=1?></r>", 4, 1, 0},
            // A declaration ends at "?>" as the parser reads it, not at an earlier ">": else the comment
            // seemingly begun inside it would hide the element from the count.
            {"<?pi > <!-- ?><a b=\"1\" c=\"2\"/><!-- -->", 5, 1, 2},
            // Outside start tags a quote is no quote: this markup ends at its first ">", and "'>" is a text.
            {"<!DOCTYPE r '>'><r a=\"1\"/>", 4, 1, 1},
            {"<r>\n    <a/>\n</r>\n", 2, 2, 0},
            {"<r>&#65;&#x41;&#x1F600;&amp;</r >", 2, 1, 0},
            {Nested(20), 20, 20, 0},
            // Cut short: counted as far as it goes.
            {"<r a=\"never closed", 2, 1, 1},
        };
        for (const Case& c : cases)
        {
            const XmlShape shape = MeasureXml(c.text);
            EXPECT_EQ(c.nodes, shape.nodes) << c.text;
            EXPECT_EQ(c.depth, shape.depth) << c.text;
            EXPECT_EQ(c.attributes, shape.attributes) << c.text;
        }
        // Counting stops once a figure is past its maximum.
        EXPECT_EQ(MaximumXmlDepth + 1, MeasureXml(Nested(MaximumXmlDepth + 100)).depth);
        EXPECT_EQ(11u, MeasureXml(Nested(100), 10).nodes);
        std::string wide = "<r";
        for (std::size_t attribute = 0; attribute < 100; ++attribute)
            wide += " a" + std::to_string(attribute) + "=''";
        const XmlShape wideShape = MeasureXml(wide + "/><r a='1'/>", MaximumXmlNodes, MaximumXmlDepth, 10);
        EXPECT_EQ(100u, wideShape.attributes);
        EXPECT_EQ(101u, wideShape.nodes);
    }

    TEST(MessageBudgetTests, AServerLogFullOfMarkupCharactersStaysWithinTheBudget)
    {
        std::string log;
        for (std::size_t line = 0; line < MaximumXmlNodes / 2; ++line)
            log += "<a=b>\n";
        const std::string text = GetServerLogInformationResponse::ToXml(
            GetServerLogInformationResponse(Pal::Guid::NewGuid(), Types::GetCurrentSoftwareVersion(), log));
        EXPECT_LT(MeasureXml(text).nodes, 20u);
        EXPECT_EQ(std::nullopt, WhyPeerWouldRefuse(text, "answer"));
        const PackagedResult result(text);
        EXPECT_EQ(log, GetServerLogInformationResponse::FromXml(result.GetPayload())->logPayload);
    }

    // A job of 300,000 files is sent: the server, which charges each node to its memory before
    // parsing, is the one to tell whether it can take it.
    TEST(MessageBudgetTests, AnUploadOfThreeHundredThousandFilesIsNotRefusedBeforeItIsSent)
    {
        std::vector<Types::IO::RelativeFileInformation> files;
        for (int index = 0; index < 300000; ++index)
            files.emplace_back(L"f" + std::to_wstring(index), 0, 0644, Pal::UtcDateTime(), false);
        const std::string upload = UploadRequest::ToXml(UploadRequest(
            Pal::Guid::NewGuid(), Types::SenderSoftwareVersion, "transfer", L"source", L"destination", L"Share", files,
            Channel::ChannelType::Tcp, std::nullopt, false, 65536, true));
        EXPECT_EQ(std::nullopt, WhyPeerWouldRefuse(upload, "request"));
        EXPECT_NO_THROW(CheckXmlBudget(upload));
    }

    TEST(MessageBudgetTests, TooManyNodesOrTooDeepANestingIsRefusedWithTheReason)
    {
        std::string many = "<data version=\"1.0\"><request><ping>";
        for (std::size_t node = 0; node < MaximumXmlNodes; ++node)
            many += "<a/>";
        many += "</ping></request></data>\n";
        EXPECT_EQ("RPC data holds too many XML nodes", RuntimeMessage([&] { CheckXmlBudget(many); }));
        const std::string manyReason = RuntimeMessage([&] { CheckRequestFitsPeer(many); });
        EXPECT_EQ(0u, manyReason.find("The request holds too many entries to send")) << manyReason;
        EXPECT_NE(std::string::npos, manyReason.find("Transfer or list fewer items at a time.")) << manyReason;

        const std::string deep = "<data version=\"1.0\"><request>" + Nested(MaximumXmlDepth) + "</request></data>\n";
        EXPECT_EQ("RPC data nests XML elements too deeply", RuntimeMessage([&] { CheckXmlBudget(deep); }));
        EXPECT_NE(std::nullopt, WhyPeerWouldRefuse(deep, "answer"));
        const std::string deepEnough = "<data version=\"1.0\"><request>" + Nested(MaximumXmlDepth - 2) + "</request></data>\n";
        EXPECT_NO_THROW(CheckXmlBudget(deepEnough));
        EXPECT_NO_THROW(CheckRequestFitsPeer(deepEnough));
    }

    TEST(MessageBudgetTests, AnElementOfMoreAttributesThanAnyMessageNeedsIsRefused)
    {
        // The widest element the system writes: a job snapshot with every field set.
        const std::string status = SetClientUploadTransferOverallStatusRequest::ToXml(SetClientUploadTransferOverallStatusRequest(
            Testing::MessageId, Testing::Version77, Testing::SampleOverallStatus(), {Testing::SampleSnapshot(2)}));
        const XmlShape widest = MeasureXml(status);
        EXPECT_EQ(15u, widest.attributes);
        EXPECT_LE(2 * widest.attributes, MaximumXmlAttributes);
        EXPECT_NO_THROW(CheckXmlBudget(status));

        const auto request = [](const std::string& ping) {
            return "<data version=\"1.0\"><request>" + ping + "</request></data>\n";
        };
        EXPECT_NO_THROW(CheckXmlBudget(request(Wide("ping", MaximumXmlAttributes) + "</ping>")));
        for (const std::size_t count : {MaximumXmlAttributes + 1, std::size_t{10000}})
        {
            const std::string wide = request(Wide("ping", count) + "</ping>");
            EXPECT_EQ("RPC data holds an XML element of too many attributes", RuntimeMessage([&] { CheckXmlBudget(wide); }))
                << count;
            EXPECT_EQ("The request holds an XML element of more than 32 attributes.",
                      RuntimeMessage([&] { CheckRequestFitsPeer(wide); }));
        }
    }

    TEST(MessageBudgetTests, MarkupThatCostsTheParserMoreThanItsSizeIsRefused)
    {
        const std::string closingTag = "RPC data holds an XML closing tag with more than its name";
        const std::string reference = "RPC data holds a broken XML character reference";
        struct Case
        {
            std::string text;
            std::string refusal; // empty: within the budget
        };
        const Case cases[] = {
            // The parser reads attributes in a closing tag, one by one against those before them.
            {"<r></r a=\"1\">", closingTag},
            {"<r></r\na='1'>", closingTag},
            // Ending it at the quoted ">" would count the attributes after it as a mere text.
            {"<r></r a=\">\"" + Wide("", 10).substr(1), closingTag},
            // To the parser "</x/>" is an element, which would count for nothing and nest nothing.
            {"<r></x/></r>", closingTag},
            {"<r></r/>", closingTag},
            {"<r></r ", ""},
            {"<r></r\t>", ""},
            // Every "&#" of a value or a text must start a whole reference: the decoder searches the rest
            // of the value for a ";" wherever one does not.
            {"<r a=\"&#x\"/>", reference},
            {"<r a='&#x41'/>", reference},
            {"<r a=\"x&#;\"/>", reference},
            {"<r a=\"&#xZ;\"/>", reference},
            {"<r a=\"&#X41;\"/>", reference},
            {"<r a=\"&#12a;\"/>", reference},
            {"<r>text &#</r>", reference},
            {"<r>&#x&#x&#x&#x;</r>", reference},
            // A reference to the character 0 would end the decoded value there; one to a surrogate, or
            // past the last character, would decode to no UTF-8.
            {"<r a=\"a.txt&#0;.bak\"/>", reference},
            {"<r a=\"&#x0;\"/>", reference},
            {"<r a=\"&#00000;\"/>", reference},
            {"<r>a&#x000;b</r>", reference},
            {"<r a=\"sur&#xD800;x\"/>", reference},
            {"<r a=\"&#xdfff;\"/>", reference},
            {"<r a=\"&#55296;\"/>", reference},
            {"<r a=\"&#x110000;\"/>", reference},
            {"<r a=\"&#99999999999999999999999;\"/>", reference},
            {"<r a=\"&#100;&#x10;&#x0A;&#xD7FF;&#xE000;&#x10FFFF;&#1114111;&#x00041;\"/>", ""},
            {"<r a=\"&#65;&#x41;&#x1f600;&amp;#x&lt;\">&#10;&#xA;</r>", ""},
            // Nothing is decoded in a comment or character data.
            {"<r><![CDATA[&#x]]><!-- &# --></r>", ""},
        };
        for (const Case& c : cases)
        {
            const std::string refusal = RuntimeMessage([&] { CheckXmlBudget(c.text); });
            EXPECT_EQ(c.refusal.empty() ? "(no exception)" : c.refusal, refusal) << c.text;
            if (!c.refusal.empty())
            {
                EXPECT_EQ("The answer holds XML markup that the peer refuses.", WhyPeerWouldRefuse(c.text, "answer"))
                    << c.text;
            }
        }
    }
}
