#include "Pal/Text/PathText.h"

#include "Pal/RuntimeException.h"

#include <algorithm>

namespace Pal::IO
{
    namespace
    {
        template <typename Char>
        bool IsForbiddenPathCharacter(Char c)
        {
            return (c >= 0 && c <= 31) || c == '"' || c == '<' || c == '>' || c == '|';
        }

        template <typename Text>
        void CheckPathCharactersOf(const Text& path)
        {
            for (const auto c : path)
            {
                if (IsForbiddenPathCharacter(c))
                    Throw("Path has invalid characters");
            }
        }

        template <typename Text>
        Text ToForwardSlashesOf(Text path)
        {
            std::replace(path.begin(), path.end(), typename Text::value_type('\\'), typename Text::value_type('/'));
            return path;
        }
    }

    void CheckPathCharacters(const std::wstring& path)
    {
        CheckPathCharactersOf(path);
    }

    void CheckPathCharacters(const std::string& path)
    {
        CheckPathCharactersOf(path);
    }

    std::wstring ToForwardSlashes(const std::wstring& path)
    {
        return ToForwardSlashesOf(path);
    }

    std::string ToForwardSlashes(const std::string& path)
    {
        return ToForwardSlashesOf(path);
    }

    std::wstring WithForwardSlashes(const std::wstring& path)
    {
        return ToForwardSlashesOf(path);
    }

    std::string WithForwardSlashes(const std::string& path)
    {
        return ToForwardSlashesOf(path);
    }
}
