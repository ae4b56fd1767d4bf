#include "Vantorel/Core/Common/Rpc/MessageBudget.h"

#include "Vantorel/Core/Common/Rpc/PackagedResult.h"
#include "Vantorel/Core/Common/Rpc/ServerLogMessages.h"
#include "Vantorel/Core/Types/SoftwareVersion.h"

#include "RpcTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace Vantorel::Core::Common::Rpc
{
    using Testing::RuntimeMessage;

    namespace
    {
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

    TEST(MessageBudgetTests, NodesAndDepthAreCountedFromTheMarkupAlone)
    {
        struct Case
        {
            std::string text;
            std::size_t nodes;
            std::size_t depth;
        };
        const Case cases[] = {
            {"<data version=\"1.0\"><request><ping a=\"1\" b='2'/></request></data>", 6, 3},
            // Whatever a quoted value holds counts for nothing.
            {"<r log=\"a=b c=d &lt;e&gt; f='g'\" t='x=\"y\"'/>", 3, 1},
            {"<r a = \"1\">text <b/> more</r>", 5, 2},
            {"<r><!-- <a/><b x=\"1\"/> --><![CDATA[<c/>=]]><?pi x=1?></r>", 4, 1},
            {"<r>\n    <a/>\n</r>\n", 2, 2},
            {Nested(20), 20, 20},
            // Cut short: counted as far as it goes.
            {"<r a=\"never closed", 2, 1},
        };
        for (const Case& c : cases)
        {
            const XmlShape shape = MeasureXml(c.text);
            EXPECT_EQ(c.nodes, shape.nodes) << c.text;
            EXPECT_EQ(c.depth, shape.depth) << c.text;
        }
        // Counting stops once a figure is past its maximum.
        EXPECT_EQ(MaximumXmlDepth + 1, MeasureXml(Nested(MaximumXmlDepth + 100)).depth);
        EXPECT_EQ(11u, MeasureXml(Nested(100), 10).nodes);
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
}
