#pragma once

#include <string>

// Path text: joining, splitting and testing paths without touching the file system.
// Both "/" and "\" separate components everywhere here, because Windows peers send either.
namespace Pal::IO
{
    // The form in which a path appears inside a message: between double quotes, with every double
    // quote and ampersand inside preceded by an ampersand. Wide paths are written as UTF-8.
    std::string QuotePath(const std::wstring& path);
    std::string QuotePath(const std::string& path);

    // The UTF-8 name the operating system receives for a path. A backslash always separates
    // components, so it becomes a slash: a local name cannot contain one.
    std::string ToSystemPath(const std::wstring& path);

    // a when b is empty, b when a is empty (both unchanged); otherwise exactly one separator between
    // them and every backslash of the result turned into a slash.
    std::wstring JoinPaths(const std::wstring& a, const std::wstring& b);
    std::wstring Combine(const std::wstring& a, const std::wstring& b);

    // The last component; one trailing separator is ignored, and a path that is nothing but one
    // separator is returned unchanged. A colon does not separate.
    std::wstring GetFileName(const std::wstring& path);
    // The last component's extension from its last dot, dot included; "" when there is none.
    std::wstring GetExtension(const std::wstring& path);
    // The text after the last slash, backslash or colon. Throws "Path has invalid characters".
    std::wstring GetLeafName(const std::wstring& path);

    // Splits at the last separator and the name at its last dot (the extension without the dot).
    // A separator at the very start leaves the folder "/". Throws "Path is empty".
    void SplitPath(const std::wstring& path, std::wstring& folder, std::wstring& name, std::wstring& extension);

    // The folder part; one trailing separator is ignored. "/" for a path directly below the root or
    // made only of one separator, "" for a path without separator. Throws "Path is empty".
    std::wstring GetParentDirectory(const std::wstring& path);

    // Refuses a relative path that begins with a drive letter or a slash, or has a ".." component
    // ("/" and "\" both separate; a name such as "notes..txt" passes).
    void ValidateRelativePath(const std::wstring& path);

    // Splits "/root/rest" into "/root" and "rest", both trimmed. Throws "Full path is not absolute: "
    // or "Invalid path root: " followed by the quoted path.
    void SplitRootPath(const std::wstring& path, std::wstring& root, std::wstring& rest);
    void SplitMountPointPath(const std::wstring& path, std::wstring& root, std::wstring& rest);

    // Splits "file12.txt" into "file", "12" and ".txt": the last run of digits before the last dot.
    // False when the name has no dot after its first character or no digit before the dot.
    bool SplitNumberedName(const std::wstring& name, std::wstring& prefix, std::wstring& number,
                           std::wstring& suffix);

    // A letter followed by a colon.
    bool IsDriveAbsolute(const std::wstring& path);
    bool IsDriveAbsolute(const std::string& path);
    // Begins with a separator, or with a drive letter and a colon.
    bool IsAbsolutePath(const std::wstring& path);
    // "/", "\", or a drive letter, a colon and one separator.
    bool IsRootPath(const std::wstring& path);
    // Whether CheckPathCharacters would refuse the path.
    bool HasInvalidPathCharacters(const std::wstring& path);
}
