/*
 * Sets a length limit for each attribute name and enforces it in two places. A parsed document is
 * checked by walking every element before its values are used. Printed text about to be sent is
 * checked by a single scan that measures each quoted value as a parser would resolve its character
 * references. Names not listed get the short limit.
 */
#include "Vantorel/Core/Common/Rpc/ReceivedAttributes.h"

#include "Pal/RuntimeException.h"
#include "Vantorel/Core/Common/Rpc/ControlChannelReader.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

namespace Vantorel::Core::Common::Rpc
{
    namespace
    {
        // Built once, on first call, and only read afterwards; the limit depends on the
        // attribute's name alone, not on the element holding it.
        const std::unordered_map<std::string, std::size_t>& NamedLimits()
        {
            static const std::unordered_map<std::string, std::size_t> limits{
                // Paths, and the labels and transfer names that the client makes of them.
                {"relativePath", PathAttributeLimit},
                {"fromRelative", PathAttributeLimit},
                {"toRelative", PathAttributeLimit},
                {"fullPath", PathAttributeLimit},
                {"rootName", PathAttributeLimit},
                {"name", PathAttributeLimit},
                {"value", PathAttributeLimit},
                {"path", PathAttributeLimit},
                {"homeDirectory", PathAttributeLimit},
                {"homeDirectoryRaw", PathAttributeLimit},
                {"physicalRootPath", PathAttributeLimit},
                {"sourceLabel", PathAttributeLimit},
                {"destinationLabel", PathAttributeLimit},
                {"transferName", PathAttributeLimit},
                // Share, user and host names.
                {"displayName", NameAttributeLimit},
                {"mountPoint", NameAttributeLimit},
                {"sourceMountPoint", NameAttributeLimit},
                {"destinationMountPoint", NameAttributeLimit},
                {"lockedToHomeMountPoint", NameAttributeLimit},
                {"userName", NameAttributeLimit},
                {"username", NameAttributeLimit},
                {"clientUser", NameAttributeLimit},
                {"clientHost", NameAttributeLimit},
                // Texts for people.
                {"message", TextAttributeLimit},
                {"faultString", TextAttributeLimit},
                {"text", TextAttributeLimit},
                // The server's log, the one text that is bulk by nature (its host sends the last
                // 256 KiB): only the answer's own limit bounds it, and it is never widened.
                {"logPayload", MessageLimit},
            };
            return limits;
        }

        // Checks one element only; CheckReceivedAttributes supplies every element, and the first
        // attribute over its limit throws.
        void CheckAttributes(const tinyxml2::XMLElement& element)
        {
            for (const tinyxml2::XMLAttribute* attribute = element.FirstAttribute(); attribute != nullptr;
                 attribute = attribute->Next())
            {
                // Value() only resolves character references, in place: the text never grows.
                if (std::strlen(attribute->Value()) > AttributeLimitFor(attribute->Name()))
                    Pal::Throw("RPC data holds an attribute longer than its limit: ", attribute->Name());
            }
        }
    }

    namespace
    {
        // The bytes a value takes once its character references are resolved, as the parser does.
        std::size_t ResolvedLength(const std::string& text, std::size_t begin, std::size_t end)
        {
            // Each byte counts one, and a character reference counts one for its '&' plus the
            // extra UTF-8 bytes of a numeric code, the rest up to ';' being skipped. For example
            // "&#233;" gives 233, below 0x800, so 2 bytes, and "&amp;" gives 1.
            std::size_t length = 0;
            for (std::size_t at = begin; at < end; ++at)
            {
                ++length;
                if (text[at] != '&')
                    continue;
                // A reference is short: looking further would make a value of many "&" cost its square.
                const std::size_t searchEnd = std::min(end, at + 13);
                // The ';' is sought only up to 12 bytes past '&'; with none in that window the '&'
                // counts as a plain byte and the scan resumes on the next byte.
                std::size_t semicolon = at + 1;
                while (semicolon < searchEnd && text[semicolon] != ';')
                    ++semicolon;
                if (semicolon >= searchEnd)
                    continue;
                if (text[at + 1] == '#')
                {
                    // A leading 'x' or 'X' selects base 16: "&#x1F600;" parses 0x1F600, at or
                    // above 0x10000, so 4 bytes. strtoul stops at the first non-digit, so a code
                    // with no digits reads as zero and counts one byte.
                    const bool hex = at + 2 < semicolon && (text[at + 2] == 'x' || text[at + 2] == 'X');
                    const unsigned long code =
                        std::strtoul(text.substr(at + (hex ? 3 : 2), semicolon - at - (hex ? 3 : 2)).c_str(),
                                     nullptr, hex ? 16 : 10);
                    length += code < 0x80 ? 0 : code < 0x800 ? 1 : code < 0x10000 ? 2 : 3;
                }
                at = semicolon;
            }
            return length;
        }

        bool IsNameByte(char character)
        {
            return character != '=' && character != ' ' && character != '\t' && character != '\n' &&
                   character != '\r' && character != '>' && character != '/';
        }
    }

    std::optional<std::string> FindAttributeOverItsLimit(const std::string& text)
    {
        std::size_t at = 0;
        while ((at = text.find('<', at)) != std::string::npos)
        {
            ++at;
            if (at >= text.size())
                break;
            // A comment is skipped whole, so a '<' or quote inside it is not taken for markup; an
            // unclosed comment ends the scan.
            if (text.compare(at, 3, "!--") == 0)
            {
                const std::size_t end = text.find("-->", at + 3);
                at = end == std::string::npos ? text.size() : end + 3;
                continue;
            }
            // Processing instructions, declarations and end tags are not measured; the next search
            // for '<' passes over them.
            if (text[at] == '?' || text[at] == '!' || text[at] == '/')
                continue;
            // A start tag: its name, then name="value" pairs up to ">".
            while (at < text.size() && IsNameByte(text[at]))
                ++at;
            for (;;)
            {
                while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r'))
                    ++at;
                if (at >= text.size() || text[at] == '>' || text[at] == '/')
                    break;
                const std::size_t nameBegin = at;
                while (at < text.size() && IsNameByte(text[at]))
                    ++at;
                const std::string name = text.substr(nameBegin, at - nameBegin);
                // Bytes between the name and the opening quote, normally '=' and spaces, are
                // passed over; reaching '>' first leaves the tag, and its later attributes are not
                // measured.
                while (at < text.size() && text[at] != '"' && text[at] != '\'' && text[at] != '>')
                    ++at;
                if (at >= text.size() || text[at] == '>')
                    break;
                const char quote = text[at];
                // The value runs to the next byte equal to its opening quote, so the other quote
                // kind may appear inside it; with no closing quote the scan ends reporting
                // nothing.
                const std::size_t valueEnd = text.find(quote, at + 1);
                if (valueEnd == std::string::npos)
                    return std::nullopt;
                if (ResolvedLength(text, at + 1, valueEnd) > AttributeLimitFor(name.c_str()))
                    return name;
                at = valueEnd + 1;
            }
        }
        return std::nullopt;
    }

    std::size_t AttributeLimitFor(const char* name)
    {
        const auto& limits = NamedLimits();
        const auto found = limits.find(name);
        return found == limits.end() ? ShortAttributeLimit : found->second;
    }

    void CheckReceivedAttributes(const tinyxml2::XMLDocument& document)
    {
        // Depth first without recursion; the XML budget keeps documents shallow, but a walk needs no stack.
        const tinyxml2::XMLElement* element = document.FirstChildElement();
        // Pre-order walk: visit an element, go to its first child if it has one, otherwise to its
        // next sibling, climbing through parents that have none.
        while (element != nullptr)
        {
            CheckAttributes(*element);
            if (const tinyxml2::XMLElement* child = element->FirstChildElement())
            {
                element = child;
                continue;
            }
            while (element != nullptr && element->NextSiblingElement() == nullptr)
            {
                // A top-level element's parent is the document, whose ToElement() is null, which
                // ends the walk; a top-level element with a later sibling moves on to it instead.
                const tinyxml2::XMLNode* parent = element->Parent();
                element = parent != nullptr ? parent->ToElement() : nullptr;
            }
            if (element != nullptr)
                element = element->NextSiblingElement();
        }
    }
}
