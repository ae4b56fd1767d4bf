#pragma once

#include <cstddef>
#include <optional>
#include <string>

// What one control-channel message may cost its reader. The size limit only stops a stream that never
// ends; what protects the reader is the XML budget, checked on the text in one pass before the parser
// sees it: the parser's memory grows with the nodes, not with the bytes, and its time with the square
// of the attributes of one element.
namespace Vantorel::Core::Common::Rpc
{
    // The most elements, attributes and text runs a message may hold. The largest legitimate message
    // is a file list (an upload, a download's first answer, a listing): an element and five attributes
    // an entry, 1,200,021 nodes for the largest job a user can be expected to make (200,000 files).
    // Three million nodes are 500,000 such entries. This only ends a count that would never end: a
    // server charges every node of an authenticated request to its memory budget before the parser
    // sees it (MessageMemoryCostOf), so what the budget can hold is what bounds it; a
    // stranger's first message (MaximumFirstRequestXmlNodes) and a request of a method its account may
    // not call (held to SmallMessageLimit) keep their low bounds.
    constexpr std::size_t MaximumXmlNodes = 3000000;
    // Answers are read by the client that asked, one at a time and in its own memory, not from the
    // server's shared budget: a listing of a large folder keeps room for 500,000 entries.
    constexpr std::size_t MaximumAnswerXmlNodes = 3000000;
    // A message before its login is a login or a session check: a few elements and a dozen
    // attributes. A stranger's 64 KiB of empty elements would cost the parser 16,000 nodes and the
    // heap megabytes, for nothing a client sends.
    constexpr std::size_t MaximumFirstRequestXmlNodes = 128;
    // Messages nest six deep at most ("data", "response", the method, a list, an entry, its items).
    constexpr std::size_t MaximumXmlDepth = 32;
    // The most attributes one element may hold. The parser compares each attribute's name with those
    // before it in its element, so an element costs it the square of its attributes: 80,000 of them
    // took 23 seconds. The widest element the system writes is a job snapshot ("pendingJobsSnapshot",
    // 15 attributes); twice as many leaves room for what a later version of a peer may add, and keeps
    // what the comparisons read below 32 bytes for each byte of the element.
    constexpr std::size_t MaximumXmlAttributes = 32;

    // Markup that no peer writes and that would cost the parser or its value decoding more than its
    // size: a closing tag holding more than its name (the parser reads attributes there, and "</x/>"
    // even becomes an element), and a character reference ("&#" in a value or a text) that is not
    // one, which the decoding of that value searches the rest of it for, again at every "&#".
    enum class XmlFault
    {
        None,
        ClosingTagWithMoreThanItsName,
        BrokenCharacterReference,
    };

    // How much a text costs the parser: its nodes (start tags, attributes, comments and other markup,
    // and text runs), its deepest nesting, the most attributes of one element, and any fault.
    //
    // The invariant that makes the budget a bound: for every text without a fault, the measure never
    // counts fewer nodes, a shallower nesting or fewer attributes in an element than tinyxml2 builds
    // from it. The measure therefore splits the text where tinyxml2 does: quotes are skipped only
    // around attribute values in start tags (tinyxml2 honours them nowhere else), a comment ends at
    // "-->", a declaration at "?>", other "<!" markup at the first ">". Where the two could part (a
    // closing tag holding more than its name) the text is refused. A text tinyxml2 would refuse may
    // count more than it builds. fuzz/fuzz_xml_budget checks the invariant.
    struct XmlShape
    {
        std::size_t nodes = 0;
        // Of the nodes, those that begin with "<" (elements, comments and other markup); the rest are
        // attributes and text runs.
        std::size_t elements = 0;
        std::size_t depth = 0;
        std::size_t attributes = 0;
        XmlFault fault = XmlFault::None;
    };

    // Counts in one pass until the text ends, a figure passes its maximum or a fault is found (the
    // figures then say which).
    XmlShape MeasureXml(const std::string& text, std::size_t maximumNodes = MaximumXmlNodes,
                        std::size_t maximumDepth = MaximumXmlDepth,
                        std::size_t maximumAttributes = MaximumXmlAttributes);

    // Throws "RPC data holds too many XML nodes", "RPC data nests XML elements too deeply", "RPC data
    // holds an XML element of too many attributes", "RPC data holds an XML closing tag with more than
    // its name" or "RPC data holds a broken XML character reference" when the text is beyond the
    // budget. Every received message passes this before it is parsed: a request with MaximumXmlNodes,
    // an answer with MaximumAnswerXmlNodes.
    void CheckXmlBudget(const std::string& text, std::size_t maximumNodes = MaximumXmlNodes);

    // Why the peer would refuse the message on receipt (beyond MessageLimit or the XML budget), in
    // words for the user; nothing when it would read it. "request" or "answer" names the message.
    std::optional<std::string> WhyPeerWouldRefuse(const std::string& text, const char* what,
                                                  std::size_t maximumNodes = MaximumXmlNodes);

    // Throws the reason of WhyPeerWouldRefuse for a request, before anything of it is sent.
    void CheckRequestFitsPeer(const std::string& requestText);
}
