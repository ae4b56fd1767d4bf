/*
 * Path text helpers for both std::string and std::wstring, each pair sharing one template. They
 * check for forbidden characters, turn backslashes into forward slashes and trim trailing slashes.
 * They also join a folder and a name and split a path into its non-empty components. None of them
 * touches the file system.
 */
#include "Pal/Text/PathText.h"

#include "Pal/RuntimeException.h"

#include <algorithm>
#include <utility>

namespace Pal::IO
{
    namespace
    {
        template <typename Char>
        bool IsForbiddenPathCharacter(Char c)
        {
            // Forbidden: control codes 0 to 31 and the four marks. With a signed char, bytes of
            // 0x80 and above are negative and pass.
            return (c >= 0 && c <= 31) || c == '"' || c == '<' || c == '>' || c == '|';
        }

        template <typename Text>
        void CheckPathCharactersOf(const Text& path)
        {
            // Throws at the first forbidden character; the message does not say which one.
            for (const auto c : path)
            {
                if (IsForbiddenPathCharacter(c))
                    Throw("Path has invalid characters");
            }
        }

        template <typename Text>
        Text ToForwardSlashesOf(Text path)
        {
            // Works on the copy taken by value, so the caller's text is unchanged.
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
        // Behaves exactly like ToForwardSlashes.
        return ToForwardSlashesOf(path);
    }

    std::string WithForwardSlashes(const std::string& path)
    {
        return ToForwardSlashesOf(path);
    }

    namespace
    {
        template <typename Text>
        Text WithoutTrailingSlashesOf(Text path)
        {
            // At least one character is kept, so "/" stays a root and "//" becomes "/", while
            // "a//" becomes "a".
            while (path.size() > 1 && path.back() == '/')
                path.pop_back();
            return path;
        }

        template <typename Text>
        Text JoinRelativeOf(const Text& folder, const Text& name)
        {
            // An empty folder gives the name alone, with no leading slash; an empty name still
            // gets the slash, so "a" and "" give "a/".
            if (folder.empty())
                return name;
            // Sized once: a copy of the folder grown twice would be allocated three times.
            Text joined;
            joined.reserve(folder.size() + 1 + name.size());
            joined += folder;
            joined += '/';
            joined += name;
            return joined;
        }
    }

    std::string WithoutTrailingSlashes(std::string path)
    {
        return WithoutTrailingSlashesOf(std::move(path));
    }

    std::wstring WithoutTrailingSlashes(std::wstring path)
    {
        return WithoutTrailingSlashesOf(std::move(path));
    }

    std::string JoinRelative(const std::string& folder, const std::string& name)
    {
        return JoinRelativeOf(folder, name);
    }

    std::wstring JoinRelative(const std::wstring& folder, const std::wstring& name)
    {
        return JoinRelativeOf(folder, name);
    }

    std::deque<std::string> SplitSlashComponents(const std::string& path)
    {
        std::deque<std::string> components;
        std::size_t start = 0;
        // The bound includes size so the component after the last separator is reached. Only spans
        // longer than zero are kept, so doubled, leading and trailing separators add nothing and
        // an empty path gives no components.
        while (start <= path.size())
        {
            // When no separator is left, find returns npos and min clamps it to the end. The next
            // start is then past the end, which ends the loop.
            const std::size_t end = std::min(path.find(SlashSeparator, start), path.size());
            if (end > start)
                components.push_back(path.substr(start, end - start));
            start = end + 1;
        }
        return components;
    }
}
