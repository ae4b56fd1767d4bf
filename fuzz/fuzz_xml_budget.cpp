// The XML budget bounds what the parser builds: for every text the budget passes, tinyxml2 builds no
// more nodes, no deeper nesting and no element of more attributes than the budget measured. A text
// where it builds more is a fault (the budget would let a peer past it).

#include "FuzzSupport.h"

#include "Vantorel/Core/Common/Rpc/MessageBudget.h"
#include "Vantorel/Core/Common/Rpc/XmlShapeMeter.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace
{
    struct BuiltShape
    {
        std::size_t nodes = 0;
        std::size_t depth = 0;
        std::size_t attributes = 0;
    };

    // Every node below the document (elements, attributes, texts, comments, declarations and other
    // markup), the deepest element and the most attributes of one. The depth is within the budget's
    // maximum, so the recursion is too.
    void Count(const tinyxml2::XMLNode* parent, std::size_t depth, BuiltShape& shape)
    {
        for (const tinyxml2::XMLNode* node = parent->FirstChild(); node != nullptr; node = node->NextSibling())
        {
            ++shape.nodes;
            // Decoding texts and values is part of what a reader pays.
            static_cast<void>(node->Value());
            const tinyxml2::XMLElement* element = node->ToElement();
            if (element == nullptr)
                continue;
            std::size_t attributes = 0;
            for (const tinyxml2::XMLAttribute* attribute = element->FirstAttribute(); attribute != nullptr;
                 attribute = attribute->Next())
            {
                ++attributes;
                static_cast<void>(attribute->Value());
            }
            shape.nodes += attributes;
            shape.attributes = std::max(shape.attributes, attributes);
            shape.depth = std::max(shape.depth, depth + 1);
            Count(element, depth + 1, shape);
        }
    }

    void Check(const char* what, std::size_t built, std::size_t measured)
    {
        if (built <= measured)
            return;
        std::fprintf(stderr, "The parser built %zu %s where the budget measured %zu\n", built, what, measured);
        std::abort();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace Vantorel::Core::Common::Rpc;
    Fuzz::Silence();
    const std::string text = Fuzz::Text(data, size);
    // Streamed in two pieces cut where the first byte says, the meter measures what the whole text does.
    {
        const std::size_t cut = text.empty() ? 0 : static_cast<unsigned char>(text[0]) % (text.size() + 1);
        XmlShapeMeter meter;
        meter.Feed(text.data(), cut);
        meter.Feed(text.data() + cut, text.size() - cut);
        meter.Finish();
        const XmlShape whole = MeasureXml(text);
        const XmlShape& streamed = meter.Shape();
        if (whole.nodes != streamed.nodes || whole.elements != streamed.elements || whole.depth != streamed.depth ||
            whole.attributes != streamed.attributes || whole.fault != streamed.fault ||
            XmlShapeMeter::Measure(text).Escapes() != meter.Escapes())
        {
            std::fprintf(stderr, "the streamed measure differs from the whole text's\n");
            std::abort();
        }
    }
    bool passes = false;
    Fuzz::Refusable([&] {
        CheckXmlBudget(text);
        passes = true;
    });
    if (!passes)
        return 0;
    const XmlShape measured = MeasureXml(text);
    tinyxml2::XMLDocument document;
    // A refused text leaves nothing in the document to compare.
    if (document.Parse(text.c_str(), text.size()) != tinyxml2::XML_SUCCESS)
        return 0;
    BuiltShape built;
    Count(&document, 0, built);
    Check("nodes", built.nodes, measured.nodes);
    Check("levels of elements", built.depth, measured.depth);
    Check("attributes in one element", built.attributes, measured.attributes);
    return 0;
}
