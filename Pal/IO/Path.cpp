/*
 * Path text helpers: quoting for messages, joining, splitting into parts, and checks of a path's
 * form. Each function stands alone; most treat both '/' and '\\' as separators, GetLeafName also
 * ':', and invalid input (an empty path, a relative path that begins absolute or holds a ".."
 * component) raises through Throw.
 */
#include "Pal/IO/Path.h"

#include "Pal/RuntimeException.h"
#include "Pal/Text/PathText.h"
#include "Pal/Text/Text.h"

namespace Pal::IO
{
    namespace
    {
        bool IsSeparator(wchar_t c)
        {
            return c == L'/' || c == L'\\';
        }

        template <typename Char>
        bool IsAsciiLetter(Char c)
        {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        }

        template <typename Text>
        bool IsDriveAbsoluteOf(const Text& path)
        {
            return path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':';
        }

        // The path without one trailing separator.
        std::wstring WithoutTrailingSeparator(const std::wstring& path)
        {
            if (!path.empty() && IsSeparator(path.back()))
                return path.substr(0, path.size() - 1);
            return path;
        }
    }

    // Each '"' and '&' inside is preceded by '&', so the text a"b becomes "a&"b" with its outer
    // quotes.
    std::string QuotePath(const std::string& path)
    {
        std::string quoted;
        quoted.reserve(path.size() + 2);
        quoted += '"';
        for (const char c : path)
        {
            if (c == '"' || c == '&')
                quoted += '&';
            quoted += c;
        }
        quoted += '"';
        return quoted;
    }

    std::string QuotePath(const std::wstring& path)
    {
        return QuotePath(ToUtf8(path));
    }

    std::string ToSystemPath(const std::wstring& path)
    {
        return ToUtf8(ToForwardSlashes(path));
    }

    // Leaves exactly one separator at the seam: "a/" and "/b" give "a/b", "a" and "b" give "a/b".
    // An empty side returns the other as given, without the slash conversion.
    std::wstring JoinPaths(const std::wstring& a, const std::wstring& b)
    {
        if (b.empty())
            return a;
        if (a.empty())
            return b;
        const bool firstEnds = IsSeparator(a.back());
        const bool secondBegins = IsSeparator(b.front());
        std::wstring joined;
        if (firstEnds && secondBegins)
            joined = a.substr(0, a.size() - 1) + b;
        else if (!firstEnds && !secondBegins)
            joined = a + L"/" + b;
        else
            joined = a + b;
        return ToForwardSlashes(joined);
    }

    std::wstring Combine(const std::wstring& a, const std::wstring& b)
    {
        return JoinPaths(a, b);
    }

    // One trailing separator is dropped first: "dir/sub/" gives "sub"; "/" trims to empty and is
    // returned as it was.
    std::wstring GetFileName(const std::wstring& path)
    {
        if (path.empty())
            return path;
        const std::wstring trimmed = WithoutTrailingSeparator(path);
        if (trimmed.empty())
            return path;
        const auto last = trimmed.find_last_of(PathSeparatorsWide);
        return last == std::wstring::npos ? trimmed : trimmed.substr(last + 1);
    }

    // The extension keeps its dot: "a/b.tar.gz" gives ".gz", and ".bashrc" gives ".bashrc".
    std::wstring GetExtension(const std::wstring& path)
    {
        const auto last = path.find_last_of(PathSeparatorsWide);
        const std::wstring name = last == std::wstring::npos ? path : path.substr(last + 1);
        if (name == L"." || name == L"..")
            return std::wstring();
        const auto dot = name.rfind(L'.');
        return dot == std::wstring::npos ? std::wstring() : name.substr(dot);
    }

    // Also splits at ':', so "C:name" gives "name"; CheckPathCharacters may throw before anything
    // is split.
    std::wstring GetLeafName(const std::wstring& path)
    {
        CheckPathCharacters(path);
        const auto last = path.find_last_of(L"\\/:");
        return last == std::wstring::npos ? path : path.substr(last + 1);
    }

    // The extension comes without its dot, and a separator at index 0 leaves folder "/": "/a.txt"
    // gives "/", "a", "txt".
    void SplitPath(const std::wstring& path, std::wstring& folder, std::wstring& name, std::wstring& extension)
    {
        folder.clear();
        name.clear();
        extension.clear();
        if (path.empty())
            Throw("Path is empty");

        const auto last = path.find_last_of(PathSeparatorsWide);
        if (last == std::wstring::npos)
        {
            name = path;
        }
        else
        {
            folder = last == 0 ? std::wstring(L"/") : path.substr(0, last);
            name = path.substr(last + 1);
        }

        const auto dot = name.rfind(L'.');
        if (dot != std::wstring::npos)
        {
            extension = name.substr(dot + 1);
            name.erase(dot);
        }
    }

    // "a" gives "", "/a" and "/" give "/", and "a/b/" gives "a".
    std::wstring GetParentDirectory(const std::wstring& path)
    {
        if (path.empty())
            Throw("Path is empty");
        const std::wstring trimmed = WithoutTrailingSeparator(path);
        if (trimmed.empty())
            return L"/";
        const auto last = trimmed.find_last_of(PathSeparatorsWide);
        if (last == std::wstring::npos)
            return std::wstring();
        if (last == 0)
            return L"/";
        return trimmed.substr(0, last);
    }

    void ValidateRelativePath(const std::wstring& path)
    {
        if (IsDriveAbsoluteOf(path))
            Throw("Relative path cannot begin with a windows drive letter.");
        if (!path.empty() && path.front() == L'/')
            Throw("Relative path cannot begin with /");
        // Only a whole ".." component leads upwards; "notes..txt" is an ordinary name.
        std::size_t begin = 0;
        // "<=" lets the last component, after the final separator, be checked too: for "a/.." the
        // second pass reads begin 2 to end 4.
        while (begin <= path.size())
        {
            std::size_t end = path.find_first_of(L"/\\", begin);
            if (end == std::wstring::npos)
                end = path.size();
            // The whole component is compared, so "..." and "notes..txt" pass.
            if (path.compare(begin, end - begin, L"..") == 0)
                Throw("Cannot embed '..' in relative paths.");
            begin = end + 1;
        }
    }

    // "/home/user/x" gives root "/home" and rest "user/x"; "/home" gives rest ""; "//x" throws
    // because the second slash sits at index 1. Both parts then pass through TrimWide.
    void SplitRootPath(const std::wstring& path, std::wstring& root, std::wstring& rest)
    {
        root.clear();
        rest.clear();
        if (path.empty() || path.front() != L'/')
            Throw("Full path is not absolute: ", QuotePath(path));

        const auto next = path.find(L'/', 1);
        if (next == std::wstring::npos)
        {
            root = path;
        }
        else
        {
            if (next == 1)
                Throw("Invalid path root: ", QuotePath(path));
            root = path.substr(0, next);
            rest = path.substr(next + 1);
        }
        TrimWide(root);
        TrimWide(rest);
    }

    void SplitMountPointPath(const std::wstring& path, std::wstring& root, std::wstring& rest)
    {
        SplitRootPath(path, root, rest);
    }

    // Searches leftwards from the last dot for the nearest digit, skipping other characters:
    // "photo (2).jpg" gives prefix "photo (", number "2", suffix ").jpg". No dot, a leading dot,
    // or no digit before the dot gives false.
    bool SplitNumberedName(const std::wstring& name, std::wstring& prefix, std::wstring& number,
                           std::wstring& suffix)
    {
        prefix.clear();
        number.clear();
        suffix.clear();

        const auto dot = name.rfind(L'.');
        if (dot == std::wstring::npos || dot == 0)
            return false;

        const auto isDigit = [](wchar_t c) { return c >= L'0' && c <= L'9'; };
        std::size_t lastDigit = dot;
        while (lastDigit > 0)
        {
            --lastDigit;
            if (isDigit(name[lastDigit]))
                break;
        }
        // Reached also when the search stopped at index 0 without finding a digit.
        if (!isDigit(name[lastDigit]))
            return false;

        suffix = name.substr(lastDigit + 1);
        std::size_t first = lastDigit;
        while (first > 0 && isDigit(name[first - 1]))
            --first;
        number = name.substr(first, lastDigit + 1 - first);
        prefix = name.substr(0, first);
        return true;
    }

    bool IsDriveAbsolute(const std::wstring& path)
    {
        return IsDriveAbsoluteOf(path);
    }

    bool IsDriveAbsolute(const std::string& path)
    {
        return IsDriveAbsoluteOf(path);
    }

    // A drive letter and colon alone count, so "C:foo" is absolute here.
    bool IsAbsolutePath(const std::wstring& path)
    {
        if (path.empty())
            return false;
        return IsSeparator(path.front()) || IsDriveAbsoluteOf(path);
    }

    // "C:/" and "C:\\" count as roots; "C:" alone does not.
    bool IsRootPath(const std::wstring& path)
    {
        if (path == L"/" || path == L"\\")
            return true;
        return path.size() == 3 && IsDriveAbsoluteOf(path) && IsSeparator(path[2]);
    }

    // Any RuntimeException from the check becomes true; other exceptions pass out.
    bool HasInvalidPathCharacters(const std::wstring& path)
    {
        try
        {
            CheckPathCharacters(path);
            return false;
        }
        catch (const RuntimeException&)
        {
            return true;
        }
    }
}
