#pragma once

#include <deque>
#include <string>

// Path text shared by the path operations: separators, forbidden characters and separator normalisation.
namespace Pal::IO
{
    inline constexpr char BackslashSeparator = '\\';
    inline constexpr wchar_t BackslashSeparatorWide = L'\\';
    // The separator that joined paths receive.
    inline constexpr char SlashSeparator = '/';
    inline constexpr wchar_t SlashSeparatorWide = L'/';
    // Either separator, for find_first_of and find_last_of: backslash, then slash.
    inline constexpr char PathSeparators[] = "\\/";
    inline constexpr wchar_t PathSeparatorsWide[] = L"\\/";

    // Throws "Path has invalid characters" for a double quote, "<", ">", "|" or a control character
    // (0 to 31, NUL included).
    void CheckPathCharacters(const std::wstring& path);
    void CheckPathCharacters(const std::string& path);

    // The names between slashes, in order, empty ones left out; "." and ".." are kept for the caller.
    std::deque<std::string> SplitSlashComponents(const std::string& path);

    // A copy with every backslash replaced by a slash.
    std::wstring ToForwardSlashes(const std::wstring& path);
    std::string ToForwardSlashes(const std::string& path);
    std::wstring WithForwardSlashes(const std::wstring& path);
    std::string WithForwardSlashes(const std::string& path);

    // "/a/b/" -> "/a/b"; "/" stays. Only "/" counts as a separator here.
    std::string WithoutTrailingSlashes(std::string path);
    std::wstring WithoutTrailingSlashes(std::wstring path);

    // A name below a relative folder: "folder/name", or the name alone below the root ("").
    std::string JoinRelative(const std::string& folder, const std::string& name);
    std::wstring JoinRelative(const std::wstring& folder, const std::wstring& name);
}
