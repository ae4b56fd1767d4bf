#include "Vantorel/Core/Common/Rpc/MessageBudget.h"

#include "Pal/RuntimeException.h"
#include "Vantorel/Core/Common/Rpc/ControlChannelReader.h"

#include <algorithm>

namespace Vantorel::Core::Common::Rpc
{
    namespace
    {
        bool IsBlank(char character)
        {
            return character == ' ' || character == '\n' || character == '\r' || character == '\t';
        }

        bool StartsAt(const std::string& text, std::size_t at, const char* prefix)
        {
            return text.compare(at, std::char_traits<char>::length(prefix), prefix) == 0;
        }

        // Just past the first terminator at or after from; the end when there is none.
        std::size_t PastNext(const std::string& text, std::size_t from, const char* terminator)
        {
            const std::size_t at = text.find(terminator, from);
            return at == std::string::npos ? text.size() : at + std::char_traits<char>::length(terminator);
        }

        // From just past the "<" of a start tag to just past its ">": counts one node for every
        // attribute and tells whether the tag closes itself. Quoted values are skipped whole.
        std::size_t SkipStartTag(const std::string& text, std::size_t at, std::size_t& attributes, bool& closesItself)
        {
            const std::size_t size = text.size();
            while (at < size)
            {
                const char character = text[at];
                if (character == '"' || character == '\'')
                {
                    const std::size_t close = text.find(character, at + 1);
                    at = close == std::string::npos ? size : close + 1;
                    continue;
                }
                if (character == '=')
                    ++attributes;
                else if (character == '>')
                {
                    closesItself = text[at - 1] == '/';
                    return at + 1;
                }
                ++at;
            }
            return size;
        }
    }

    XmlShape MeasureXml(const std::string& text, std::size_t maximumNodes, std::size_t maximumDepth)
    {
        XmlShape shape;
        std::size_t depth = 0;
        bool inTextRun = false;
        const std::size_t size = text.size();
        std::size_t at = 0;
        while (at < size && shape.nodes <= maximumNodes && shape.depth <= maximumDepth)
        {
            const char character = text[at];
            if (character != '<')
            {
                if (!inTextRun && !IsBlank(character))
                {
                    inTextRun = true;
                    ++shape.nodes;
                }
                ++at;
                continue;
            }
            inTextRun = false;
            if (StartsAt(text, at, "</"))
            {
                depth -= depth > 0 ? 1 : 0;
                at = PastNext(text, at + 2, ">");
                continue;
            }
            ++shape.nodes;
            if (StartsAt(text, at, "<!--"))
                at = PastNext(text, at + 4, "-->");
            else if (StartsAt(text, at, "<![CDATA["))
                at = PastNext(text, at + 9, "]]>");
            else if (StartsAt(text, at, "<!") || StartsAt(text, at, "<?"))
                at = PastNext(text, at + 2, ">");
            else
            {
                std::size_t attributes = 0;
                bool closesItself = false;
                at = SkipStartTag(text, at + 1, attributes, closesItself);
                shape.nodes += attributes;
                if (!closesItself)
                    shape.depth = std::max(shape.depth, ++depth);
                else
                    shape.depth = std::max(shape.depth, depth + 1);
            }
        }
        return shape;
    }

    void CheckXmlBudget(const std::string& text)
    {
        const XmlShape shape = MeasureXml(text);
        if (shape.nodes > MaximumXmlNodes)
            Pal::Throw("RPC data holds too many XML nodes");
        if (shape.depth > MaximumXmlDepth)
            Pal::Throw("RPC data nests XML elements too deeply");
    }

    std::optional<std::string> WhyPeerWouldRefuse(const std::string& text, const char* what)
    {
        std::ostringstream reason = Pal::MakeMessageStream();
        if (text.size() > MessageLimit)
        {
            reason << "The " << what << " is too large to send: " << text.size() << " bytes, more than the "
                   << MessageLimit << " bytes that one message may hold. Transfer or list fewer items at a time.";
            return reason.str();
        }
        const XmlShape shape = MeasureXml(text);
        if (shape.nodes > MaximumXmlNodes)
        {
            reason << "The " << what << " holds too many entries to send: more than the " << MaximumXmlNodes
                   << " XML elements and attributes that one message may hold. Transfer or list fewer items at a time.";
            return reason.str();
        }
        if (shape.depth > MaximumXmlDepth)
        {
            reason << "The " << what << " nests its XML elements more than " << MaximumXmlDepth << " deep.";
            return reason.str();
        }
        return std::nullopt;
    }

    void CheckRequestFitsPeer(const std::string& requestText)
    {
        if (const std::optional<std::string> reason = WhyPeerWouldRefuse(requestText, "request"))
            Pal::Throw(*reason);
    }
}
