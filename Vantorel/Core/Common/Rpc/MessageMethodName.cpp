/*
 * Reads a control-channel message's method from raw text, with no parser: past the "<data " start
 * tag, then a "<request" or "<response" start tag, then the name of the next start tag, allowing
 * only blanks between tags. MessageMethodNameSoFar gives three outcomes: nullopt while more bytes
 * could still decide, an empty string once the shape is not the expected one, and the name
 * otherwise. MessageMethodName turns both nullopt and empty into an empty string, for a message
 * that has fully arrived.
 */
#include "Vantorel/Core/Common/Rpc/MessageMethodName.h"

#include <optional>
#include <string>

namespace Vantorel::Core::Common::Rpc
{
    namespace
    {
        const std::string DataStartTag = "<data ";

        bool IsBlankBetweenTags(char character)
        {
            return character == '\n' || character == '\r' || character == ' ' || character == '\t';
        }

        bool IsMethodNameCharacter(char character)
        {
            return (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z') ||
                   (character >= '0' && character <= '9') || character == '_' || character == '-' ||
                   character == '.' || character == ':';
        }

        // Just past the ">" of the tag that begins at the "<" at; quoted values are skipped whole.
        // Nothing when the tag has not ended yet.
        std::optional<std::size_t> PastTagStartingAt(const std::string& text, std::size_t at)
        {
            for (std::size_t index = at + 1; index < text.size(); ++index)
            {
                const char character = text[index];
                // A quote opens a value that may hold '>', so the tag stays unfinished until the
                // matching quote arrives.
                if (character == '"' || character == '\'')
                {
                    const std::size_t close = text.find(character, index + 1);
                    if (close == std::string::npos)
                        return std::nullopt;
                    index = close;
                }
                else if (character == '>')
                    return index + 1;
            }
            return std::nullopt;
        }

        std::size_t SkipBlanksBetweenTags(const std::string& text, std::size_t at)
        {
            while (at < text.size() && IsBlankBetweenTags(text[at]))
                ++at;
            return at;
        }
    }

    std::optional<std::string> MessageMethodNameSoFar(const std::string& text, std::size_t startTag)
    {
        const std::optional<std::size_t> pastData = PastTagStartingAt(text, startTag);
        if (!pastData)
            return std::nullopt;
        std::size_t at = SkipBlanksBetweenTags(text, *pastData);
        if (at >= text.size())
            return std::nullopt;
        if (text[at] != '<')
            return std::string();
        const std::optional<std::size_t> pastKind = PastTagStartingAt(text, at);
        if (!pastKind)
            return std::nullopt;
        const std::string kind = text.substr(at, *pastKind - at);
        // rfind at 0 is a prefix test. A self-closed "<request .../>" carries no method. kind
        // always ends in '>' and starts with at least "<request", so size - 2 is in range.
        const bool isKind = kind.rfind("<request", 0) == 0 || kind.rfind("<response", 0) == 0;
        if (!isKind || kind[kind.size() - 2] == '/')
            return std::string();
        at = SkipBlanksBetweenTags(text, *pastKind);
        if (at >= text.size())
            return std::nullopt;
        if (text[at] != '<')
            return std::string();
        std::size_t end = at + 1;
        while (end < text.size() && IsMethodNameCharacter(text[end]))
            ++end;
        // The name may still be arriving, so the bytes do not tell yet.
        if (end == text.size())
            return std::nullopt;
        const char after = text[end];
        // Any other character after the name, such as '=' in "<Foo=", marks the shape as unknown
        // rather than cutting the name short.
        if (!IsBlankBetweenTags(after) && after != '/' && after != '>')
            return std::string();
        return text.substr(at + 1, end - at - 1);
    }

    std::string MessageMethodName(const std::string& message)
    {
        const std::size_t startTag = message.find(DataStartTag);
        if (startTag == std::string::npos)
            return std::string();
        return MessageMethodNameSoFar(message, startTag).value_or(std::string());
    }
}
