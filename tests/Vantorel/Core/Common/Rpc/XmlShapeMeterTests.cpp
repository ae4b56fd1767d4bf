/*
 * Checks that XmlShapeMeter, fed text in arbitrary pieces, reaches the same XmlShape and escape
 * count as measuring the whole text at once. Each text is cut into two pieces at every offset and
 * also fed a byte at a time, under four sets of node, depth and attribute limits. The meter is
 * built with the limits and fed each piece through Feed. It is closed with Finish before its shape
 * is read.
 */
#include "Vantorel/Core/Common/Rpc/MessageBudget.h"
#include "Vantorel/Core/Common/Rpc/XmlShapeMeter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    using Vantorel::Core::Common::Rpc::MeasureXml;
    using Vantorel::Core::Common::Rpc::XmlShape;
    using Vantorel::Core::Common::Rpc::XmlShapeMeter;

    // The node, depth and attribute maxima, handed alike to the meter, to MeasureXml and to
    // XmlShapeMeter::Measure.
    struct Limits
    {
        std::size_t nodes;
        std::size_t depth;
        std::size_t attributes;
    };

    // Renders every field, with the fault as its integer value, so one string comparison checks
    // them all and a failure prints the whole shape.
    std::string Describe(const XmlShape& shape)
    {
        return "nodes " + std::to_string(shape.nodes) + ", elements " + std::to_string(shape.elements) + ", depth " +
               std::to_string(shape.depth) + ", attributes " + std::to_string(shape.attributes) + ", fault " +
               std::to_string(static_cast<int>(shape.fault));
    }

    // The meter fed the text in the given pieces.
    XmlShapeMeter MeterOf(const std::vector<std::string>& pieces, const Limits& limits)
    {
        XmlShapeMeter meter(limits.nodes, limits.depth, limits.attributes);
        for (const std::string& piece : pieces)
            meter.Feed(piece);
        // Finish comes after the last Feed and before anything is read, so the returned meter is
        // always a finished one.
        meter.Finish();
        return meter;
    }

    // Texts that end or cut every kind of markup, each measured whole and streamed: in two pieces cut at
    // every offset and a byte at a time, with the usual maxima and with maxima a text passes part way.
    TEST(XmlShapeMeterTests, StreamedInAnyPiecesItMeasuresWhatTheWholeTextMeasures)
    {
        const std::vector<std::string> texts = {
            "",
            "<",
            "<a",
            "<a/>",
            "<a b=\"1\" c='2'/>",
            "<data version=\"1\"><request><upload><f p=\"a%20b%2\" s=\"1\"/></upload></request></data>\r\n",
            " \r\n\t<a>text &amp; more</a>",
            "<a x=\"&#65;&#x41;\">&#1114111;</a>",
            "<a x=\"&#0;\"/>",
            "<a x=\"&#xD800;\"/>",
            "<a>&#12</a>",
            "<a>&#</a>",
            "<a>&#x;</a>",
            "<a x=\"&#1",
            "<a>&",
            "text &#65",
            "<a b=\"/>\">",
            "<a b=\"x\"/>",
            "<a b='\"'>",
            "</a b>",
            "</a/>",
            "</a>",
            "<?xml version=\"1.0\"?><a/>",
            "<?>?><b/>",
            "<!-- <a> --><b/>",
            "<!---->--><c/>",
            "<!-->x-->",
            "<![CDATA[<a>]]]]><d/>",
            "<![CDA><e/>",
            "<!-x><f/>",
            "<!DOCTYPE a><g/>",
            "<!",
            "<!-",
            "<![CD",
            "<>",
            "<a><b><c><d/></c></b></a>",
            "<a/><b/><c/><d/><e/><f/>",
            "%41%%42%4%43%4G%",
            "<a x=\"1\" y=\"2\" z=\"3\" w=\"4\"/>",
            "x<a>y</a>z",
        };
        // The first set holds the usual maxima; each other set lowers one so some texts pass it
        // part way. Six sibling elements meet a node limit of 3, four nested elements a depth of
        // 2, and four attributes a limit of 2.
        const std::vector<Limits> limitSets = {{1000, 32, 32}, {3, 32, 32}, {1000, 2, 32}, {1000, 32, 2}};
        for (const Limits& limits : limitSets)
        {
            for (const std::string& text : texts)
            {
                const XmlShape whole = MeasureXml(text, limits.nodes, limits.depth, limits.attributes);
                // The escape count of the whole text is compared with the two-piece cuts only, not
                // with the byte-at-a-time run.
                const std::size_t escapes = XmlShapeMeter::Measure(text, limits.nodes, limits.depth, limits.attributes).Escapes();
                // The cut runs up to text.size() inclusive, so both an empty first piece and an
                // empty second piece are covered; the empty text gets a single cut at 0.
                for (std::size_t cut = 0; cut <= text.size(); ++cut)
                {
                    const XmlShapeMeter meter = MeterOf({text.substr(0, cut), text.substr(cut)}, limits);
                    ASSERT_EQ(Describe(whole), Describe(meter.Shape()))
                        << "text \"" << text << "\" cut at " << cut << ", node limit " << limits.nodes;
                    ASSERT_EQ(escapes, meter.Escapes()) << text;
                }
                std::vector<std::string> bytes;
                for (const char each : text)
                    bytes.emplace_back(1, each);
                EXPECT_EQ(Describe(whole), Describe(MeterOf(bytes, limits).Shape())) << "text \"" << text << "\" a byte at a time";
            }
        }
    }
}
