#pragma once

#include <cstddef>
#include <optional>
#include <string>

// What one control-channel message may cost its reader. The size limit only stops a stream that never
// ends; what protects the reader is the budget of XML nodes and nesting, checked on the text before
// the parser sees it, because the parser's memory grows with the nodes, not with the bytes.
namespace Vantorel::Core::Common::Rpc
{
    // The most elements, attributes and text runs a message may hold. The largest legitimate message
    // is a file list (an upload, a download's first answer, a listing): an element and five attributes
    // an entry. Three million nodes are 500,000 entries, two and a half times the largest job a user
    // can be expected to make; the parser takes 80 to 120 bytes a node, about 300 MB at most.
    constexpr std::size_t MaximumXmlNodes = 3000000;
    // Messages nest six deep at most ("data", "response", the method, a list, an entry, its items).
    constexpr std::size_t MaximumXmlDepth = 32;

    // How much a text costs the parser: its nodes (start tags, attributes, comments and other markup,
    // and text runs) and its deepest nesting. Characters inside quoted attribute values count for
    // nothing, however many "=" or "<" a server log or a message holds. An upper bound: a text the
    // parser would refuse may count more than it would build.
    struct XmlShape
    {
        std::size_t nodes = 0;
        std::size_t depth = 0;
    };

    // Counts until the text ends or either figure passes its maximum (the figures then say which).
    XmlShape MeasureXml(const std::string& text, std::size_t maximumNodes = MaximumXmlNodes,
                        std::size_t maximumDepth = MaximumXmlDepth);

    // Throws "RPC data holds too many XML nodes" or "RPC data nests XML elements too deeply" when the
    // text is beyond the budget. Every received message passes this before it is parsed.
    void CheckXmlBudget(const std::string& text);

    // Why the peer would refuse the message on receipt (beyond MessageLimit or the XML budget), in
    // words for the user; nothing when it would read it. "request" or "answer" names the message.
    std::optional<std::string> WhyPeerWouldRefuse(const std::string& text, const char* what);

    // Throws the reason of WhyPeerWouldRefuse for a request, before anything of it is sent.
    void CheckRequestFitsPeer(const std::string& requestText);
}
