/*
 * Makes request texts fit to quote in logs and failures. BlankSecrets runs BlankValues once for
 * each name in SecretAttributeNames, and each run takes out every value of that attribute wherever
 * the name appears. MakeRequestExcerpt blanks the text first and then cuts what is left with
 * Pal::CutUtf8, adding "..." after the cut.
 */
#include "Vantorel/Core/Common/Rpc/RequestExcerpt.h"

#include "Pal/Text/Utf8.h"

#include <utility>

namespace Vantorel::Core::Common::Rpc
{
    namespace
    {
        // The login's password, and the account records' hashes, which would let anyone who reads
        // the log guess passwords offline.
        const std::string SecretAttributeNames[] = {"cleartextPassword", "passwordHash"};

        bool IsXmlBlank(char character)
        {
            return character == ' ' || character == '\t' || character == '\r' || character == '\n';
        }

        std::size_t SkipBlanks(const std::string& text, std::size_t position)
        {
            while (position < text.size() && IsXmlBlank(text[position]))
                ++position;
            return position;
        }

        // Removes the value of every attribute of that name, quoted or not; an unterminated value
        // is removed up to the end of the text.
        std::string BlankValues(std::string text, const std::string& attributeName)
        {
            std::size_t search = 0;
            // For example, in `a cleartextPassword="abc" b` the name is found at 2. Skipping it
            // lands on '=' at 19 and the quote at 20, so valueStart is 21 and valueEnd is 24.
            // Erasing three bytes leaves `a cleartextPassword="" b`, and the search goes on from
            // 21.
            while ((search = text.find(attributeName, search)) != std::string::npos)
            {
                std::size_t position = SkipBlanks(text, search + attributeName.size());
                search += attributeName.size();
                // A name that is not followed by '=' is no attribute. The search still moves past
                // it, so the loop does not find it again.
                if (position >= text.size() || text[position] != '=')
                    continue;
                position = SkipBlanks(text, position + 1);
                if (position >= text.size())
                    break;
                const char quote = text[position];
                std::size_t valueStart = position;
                std::size_t valueEnd;
                if (quote == '"' || quote == '\'')
                {
                    valueStart = position + 1;
                    valueEnd = text.find(quote, valueStart);
                    if (valueEnd == std::string::npos)
                        valueEnd = text.size();
                }
                else
                {
                    valueEnd = valueStart;
                    // An unquoted value ends at a blank, at '>' or at '/'. For
                    // `passwordHash=xyz/>` only "xyz" goes.
                    while (valueEnd < text.size() && !IsXmlBlank(text[valueEnd]) && text[valueEnd] != '>' && text[valueEnd] != '/')
                        ++valueEnd;
                }
                text.erase(valueStart, valueEnd - valueStart);
                // The search goes on from where the value was, so a value that held the name again
                // is not searched a second time.
                search = valueStart;
            }
            return text;
        }

        std::string BlankSecrets(std::string text)
        {
            for (const std::string& name : SecretAttributeNames)
                text = BlankValues(std::move(text), name);
            return text;
        }
    }

    std::string MakeRequestExcerpt(const std::string& text)
    {
        // Blanking comes before the length check, so a short request comes back whole but without
        // its secrets.
        std::string excerpt = BlankSecrets(text);
        if (excerpt.size() <= RequestExcerptLength)
            return excerpt;
        excerpt = Pal::CutUtf8(std::move(excerpt), RequestExcerptLength);
        excerpt += "...";
        return excerpt;
    }
}
