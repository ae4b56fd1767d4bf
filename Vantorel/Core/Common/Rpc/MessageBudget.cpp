/*
 * Applies the XML budget to message text. MeasureXml hands the text to XmlShapeMeter and keeps
 * only its shape. Both checkers then read that shape in the same order: nodes, depth, attributes,
 * then fault. CheckXmlBudget throws for a received text. WhyPeerWouldRefuse words the same limits,
 * plus the message size, for a user before anything is sent, and CheckRequestFitsPeer throws that
 * wording.
 */
#include "Vantorel/Core/Common/Rpc/MessageBudget.h"

#include "Pal/RuntimeException.h"
#include "Vantorel/Core/Common/Rpc/ControlChannelReader.h"
#include "Vantorel/Core/Common/Rpc/XmlShapeMeter.h"

#include <sstream>

namespace Vantorel::Core::Common::Rpc
{
    XmlShape MeasureXml(const std::string& text, std::size_t maximumNodes, std::size_t maximumDepth,
                        std::size_t maximumAttributes)
    {
        return XmlShapeMeter::Measure(text, maximumNodes, maximumDepth, maximumAttributes).Shape();
    }

    void CheckXmlBudget(const std::string& text, std::size_t maximumNodes)
    {
        // Only the node maximum varies with the kind of message; depth and attributes are measured
        // against the fixed defaults MaximumXmlDepth and MaximumXmlAttributes.
        const XmlShape shape = MeasureXml(text, maximumNodes);
        // A text past several limits reports only the first in this order, since the meter may
        // stop counting at the first figure it passes.
        if (shape.nodes > maximumNodes)
            Pal::Throw("RPC data holds too many XML nodes");
        if (shape.depth > MaximumXmlDepth)
            Pal::Throw("RPC data nests XML elements too deeply");
        if (shape.attributes > MaximumXmlAttributes)
            Pal::Throw("RPC data holds an XML element of too many attributes");
        if (shape.fault == XmlFault::ClosingTagWithMoreThanItsName)
            Pal::Throw("RPC data holds an XML closing tag with more than its name");
        if (shape.fault == XmlFault::BrokenCharacterReference)
            Pal::Throw("RPC data holds a broken XML character reference");
    }

    std::optional<std::string> WhyPeerWouldRefuse(const std::string& text, const char* what, std::size_t maximumNodes)
    {
        std::ostringstream reason = Pal::MakeMessageStream();
        // The size is checked first and returns before MeasureXml, so an oversized text is never
        // scanned.
        if (text.size() > MessageLimit)
        {
            reason << "The " << what << " is too large to send: " << text.size() << " bytes, more than the "
                   << MessageLimit << " bytes that one message may hold. Transfer or list fewer items at a time.";
            return reason.str();
        }
        const XmlShape shape = MeasureXml(text, maximumNodes);
        if (shape.nodes > maximumNodes)
        {
            reason << "The " << what << " holds too many entries to send: more than the " << maximumNodes
                   << " XML elements and attributes that one message may hold. Transfer or list fewer items at a time.";
            return reason.str();
        }
        if (shape.depth > MaximumXmlDepth)
        {
            reason << "The " << what << " nests its XML elements more than " << MaximumXmlDepth << " deep.";
            return reason.str();
        }
        if (shape.attributes > MaximumXmlAttributes)
        {
            reason << "The " << what << " holds an XML element of more than " << MaximumXmlAttributes
                   << " attributes.";
            return reason.str();
        }
        // Both faults share one wording here, unlike the two separate messages of CheckXmlBudget.
        if (shape.fault != XmlFault::None)
        {
            reason << "The " << what << " holds XML markup that the peer refuses.";
            return reason.str();
        }
        return std::nullopt;
    }

    void CheckRequestFitsPeer(const std::string& requestText)
    {
        // Uses the default node maximum, MaximumXmlNodes, the one that a received request is
        // checked against.
        if (const std::optional<std::string> reason = WhyPeerWouldRefuse(requestText, "request"))
            Pal::Throw(*reason);
    }
}
