/*
 * Table-driven gtest checks for the Pal::IO path helpers: quoting, separator conversion, joining,
 * splitting into folder, name and extension, root and drive tests, relative-path validation and
 * numbered-name splitting. Most tests walk a vector of small case structs and compare each result,
 * streaming the quoted input through QuotePath so a failure names the path it came from. Error
 * cases go through MessageOf, which turns a thrown exception into its message text so the exact
 * wording is compared.
 */
#include "Pal/IO/Path.h"
#include "Pal/RuntimeException.h"
#include "support/ExceptionText.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using TestSupport::MessageOf;

namespace
{
    // One joining case: both inputs and a single expected result, because JoinPaths and Combine
    // are checked against the same table.
    struct TwoPathCase
    {
        std::wstring a;
        std::wstring b;
        std::wstring expected;
    };

    struct OnePathCase
    {
        std::wstring path;
        std::wstring expected;
    };
}

TEST(Path, QuotePathEscapesQuotesAndAmpersands)
{
    EXPECT_EQ(Pal::IO::QuotePath(L"/tmp/a b"), "\"/tmp/a b\"");
    // Each ampersand is doubled and each embedded double quote gets an ampersand in front, then
    // the whole is wrapped in quotes, so a&b"c becomes "a&&b&"c".
    EXPECT_EQ(Pal::IO::QuotePath(L"a&b\"c"), "\"a&&b&\"c\"");
    EXPECT_EQ(Pal::IO::QuotePath(L""), "\"\"");
    // Wide input comes back as a narrow std::string, so the non-ASCII character is expected in its
    // UTF-8 byte form.
    EXPECT_EQ(Pal::IO::QuotePath(L"/d\u00fcr"), "\"/d\xc3\xbcr\"");
}

TEST(Path, SystemPathTurnsBackslashesIntoSlashes)
{
    // Separators are converted in the same pass that narrows the text to UTF-8.
    EXPECT_EQ(Pal::IO::ToSystemPath(L"a\\b/c\u00e9"), "a/b/c\xc3\xa9");
}

TEST(Path, JoinPaths)
{
    const std::vector<TwoPathCase> cases = {
        {L"C:\\a\\", L"\\b", L"C:/a/b"},
        {L"C:\\a", L"b", L"C:/a/b"},
        {L"", L"C:\\x", L"C:\\x"},
        {L"C:\\x", L"", L"C:\\x"},
        {L"", L"", L""},
        {L"/a/", L"b", L"/a/b"},
        {L"/a", L"/b", L"/a/b"},
        {L"/a//", L"//b", L"/a///b"},
        {L"a", L"..", L"a/.."},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Pal::IO::JoinPaths(c.a, c.b), c.expected) << "a=" << Pal::IO::QuotePath(c.a);
        // Combine must agree with JoinPaths on every case.
        EXPECT_EQ(Pal::IO::Combine(c.a, c.b), c.expected);
    }
}

TEST(Path, GetFileName)
{
    // A single trailing separator is skipped before taking the last component, so C:/a/b/ gives b,
    // but a doubled one in /a/b// yields empty. A lone separator or a bare drive comes back whole.
    const std::vector<OnePathCase> cases = {
        {L"C:/a/b/", L"b"}, {L"/", L"/"},   {L"\\", L"\\"},       {L"C:", L"C:"},
        {L"", L""},         {L"a", L"a"},   {L"x\\y.txt", L"y.txt"}, {L"/a/b//", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Pal::IO::GetFileName(c.path), c.expected) << Pal::IO::QuotePath(c.path);
}

TEST(Path, GetExtension)
{
    // Only the last dot of the last component counts, and the dot is kept in the result. A leading
    // dot still counts (.profile), .. has no extension, and a trailing slash leaves nothing.
    const std::vector<OnePathCase> cases = {
        {L"a/b.tar.gz", L".gz"}, {L"a/b", L""},         {L"a.d/b", L""},  {L".profile", L".profile"},
        {L"a\\b.", L"."},        {L"a/..", L""},        {L"", L""},       {L"x.txt/", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Pal::IO::GetExtension(c.path), c.expected) << Pal::IO::QuotePath(c.path);
}

TEST(Path, GetLeafNameSplitsAtColonsAndRefusesForbiddenCharacters)
{
    EXPECT_EQ(Pal::IO::GetLeafName(L"C:x"), L"x");
    EXPECT_EQ(Pal::IO::GetLeafName(L"a\\b/c"), L"c");
    EXPECT_EQ(Pal::IO::GetLeafName(L"plain"), L"plain");
    EXPECT_EQ(Pal::IO::GetLeafName(L"a/"), L"");
    // A pipe or a carriage return makes the call throw rather than return a name.
    EXPECT_EQ(MessageOf([] { Pal::IO::GetLeafName(L"a|b"); }), "Path has invalid characters");
    EXPECT_EQ(MessageOf([] { Pal::IO::GetLeafName(L"a/b\r"); }), "Path has invalid characters");
}

TEST(Path, SplitPath)
{
    struct Case
    {
        std::wstring path, folder, name, extension;
    };
    // Unlike GetExtension, the extension comes without its dot and a dot-file is treated as all
    // extension. The folder keeps the root slash for /x.txt.
    const std::vector<Case> cases = {
        {L"C:\\a\\b.tar.gz", L"C:\\a", L"b.tar", L"gz"},
        {L"a/b.tar.gz", L"a", L"b.tar", L"gz"},
        {L".profile", L"", L"", L"profile"},
        {L"/x.txt", L"/", L"x", L"txt"},
        {L"noext", L"", L"noext", L""},
        {L"dir/", L"dir", L"", L""},
    };
    for (const auto& c : cases)
    {
        // The outputs start non-empty, so each expectation shows the call assigned that output.
        std::wstring folder = L"junk", name = L"junk", extension = L"junk";
        Pal::IO::SplitPath(c.path, folder, name, extension);
        EXPECT_EQ(folder, c.folder) << Pal::IO::QuotePath(c.path);
        EXPECT_EQ(name, c.name) << Pal::IO::QuotePath(c.path);
        EXPECT_EQ(extension, c.extension) << Pal::IO::QuotePath(c.path);
    }

    std::wstring folder = L"junk", name = L"junk", extension = L"junk";
    // An empty path throws, yet all three outputs are cleared before the throw, as the next check
    // shows.
    EXPECT_EQ(MessageOf([&] { Pal::IO::SplitPath(L"", folder, name, extension); }), "Path is empty");
    EXPECT_TRUE(folder.empty() && name.empty() && extension.empty());
}

TEST(Path, GetParentDirectory)
{
    // Trailing separators are dropped before going up, so a/b/ gives a. A bare root maps to / even
    // when written as \, and a single relative name has an empty parent.
    const std::vector<OnePathCase> cases = {
        {L"/a", L"/"},      {L"a", L""},         {L"C:\\a\\b\\", L"C:\\a"}, {L"/", L"/"},
        {L"\\", L"/"},      {L"/a/b", L"/a"},    {L"a/b/", L"a"},          {L"C:\\a", L"C:"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Pal::IO::GetParentDirectory(c.path), c.expected) << Pal::IO::QuotePath(c.path);
    EXPECT_EQ(MessageOf([] { Pal::IO::GetParentDirectory(L""); }), "Path is empty");
}

TEST(Path, ValidateRelativePath)
{
    const std::string drive = "Relative path cannot begin with a windows drive letter.";
    const std::string slash = "Relative path cannot begin with /";
    const std::string dots = "Cannot embed '..' in relative paths.";
    // MessageOf yields <nothing thrown> when the call returns normally, so accepted paths sit in
    // the same table as refused ones. .. is refused only as a whole component, which is why x/..y,
    // notes..txt and ... pass.
    const std::vector<std::pair<std::wstring, std::string>> cases = {
        {L"", "<nothing thrown>"},
        {L"\\x", "<nothing thrown>"},
        {L"a/b.c/d", "<nothing thrown>"},
        {L"a.b", "<nothing thrown>"},
        {L"C:x", drive},
        {L"z:", drive},
        {L"/x", slash},
        {L"/", slash},
        {L"x/..y", "<nothing thrown>"},
        {L"notes..txt", "<nothing thrown>"},
        {L"a..b/c..", "<nothing thrown>"},
        {L"...", "<nothing thrown>"},
        {L"..", dots},
        {L"a/../b", dots},
        {L"a\\..", dots},
        {L"..\\a", dots},
        // The drive test comes first.
        {L"C:/..", drive},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(MessageOf([&] { Pal::IO::ValidateRelativePath(c.first); }), c.second)
            << Pal::IO::QuotePath(c.first);
    }
}

TEST(Path, SplitRootPath)
{
    struct Case
    {
        std::wstring path, root, rest;
    };
    // The root is the first component after the leading slash. The rest loses surrounding spaces
    // and tabs and a trailing slash, so "/share/ dir " gives /share and dir.
    const std::vector<Case> cases = {
        {L"/share", L"/share", L""},
        {L"/share/ dir ", L"/share", L"dir"},
        {L"/share/a/b", L"/share", L"a/b"},
        {L"/", L"/", L""},
        {L"/s/", L"/s", L""},
        {L"/share \t", L"/share", L""},
    };
    for (const auto& c : cases)
    {
        std::wstring root = L"junk", rest = L"junk";
        Pal::IO::SplitRootPath(c.path, root, rest);
        EXPECT_EQ(root, c.root) << Pal::IO::QuotePath(c.path);
        EXPECT_EQ(rest, c.rest) << Pal::IO::QuotePath(c.path);

        // SplitMountPointPath must split every valid case identically.
        Pal::IO::SplitMountPointPath(c.path, root, rest);
        EXPECT_EQ(root, c.root);
        EXPECT_EQ(rest, c.rest);
    }

    std::wstring root, rest;
    // Refused inputs are a doubled leading slash and anything without a leading forward slash, a
    // backslash root included.
    EXPECT_EQ(MessageOf([&] { Pal::IO::SplitRootPath(L"//x", root, rest); }), "Invalid path root: \"//x\"");
    EXPECT_EQ(MessageOf([&] { Pal::IO::SplitRootPath(L"share/x", root, rest); }),
              "Full path is not absolute: \"share/x\"");
    EXPECT_EQ(MessageOf([&] { Pal::IO::SplitRootPath(L"", root, rest); }), "Full path is not absolute: \"\"");
    EXPECT_EQ(MessageOf([&] { Pal::IO::SplitRootPath(L"\\share", root, rest); }),
              "Full path is not absolute: \"\\share\"");
}

TEST(Path, SplitNumberedName)
{
    struct Case
    {
        std::wstring name;
        bool split;
        std::wstring prefix, number, suffix;
    };
    // In these cases the split falls at the last digit run that has something after it, so
    // a1.b2.txt splits at 2. A name ending in digits, a name with no digits, or an empty name
    // gives false with all outputs cleared.
    const std::vector<Case> cases = {
        {L"file12.txt", true, L"file", L"12", L".txt"},
        {L"a1b.txt", true, L"a", L"1", L"b.txt"},
        {L"12.txt", true, L"", L"12", L".txt"},
        {L"a1.b2.txt", true, L"a1.b", L"2", L".txt"},
        {L"file.txt", false, L"", L"", L""},
        {L"file12", false, L"", L"", L""},
        {L".12", false, L"", L"", L""},
        {L"", false, L"", L"", L""},
    };
    for (const auto& c : cases)
    {
        std::wstring prefix = L"junk", number = L"junk", suffix = L"junk";
        EXPECT_EQ(Pal::IO::SplitNumberedName(c.name, prefix, number, suffix), c.split) << Pal::IO::QuotePath(c.name);
        EXPECT_EQ(prefix, c.prefix) << Pal::IO::QuotePath(c.name);
        EXPECT_EQ(number, c.number) << Pal::IO::QuotePath(c.name);
        EXPECT_EQ(suffix, c.suffix) << Pal::IO::QuotePath(c.name);
    }
}

TEST(Path, AbsoluteRootAndInvalidCharacterTests)
{
    struct Case
    {
        std::wstring path;
        bool driveAbsolute, absolute, root, invalid;
    };
    const std::vector<Case> cases = {
        {L"", false, false, false, false},
        {L"/", false, true, true, false},
        {L"\\", false, true, true, false},
        {L"C:", true, true, false, false},
        {L"c:\\", true, true, true, false},
        {L"C:/x", true, true, false, false},
        {L"1:/", false, false, false, false},
        {L"a/b", false, false, false, false},
        {L"/a\"b", false, true, false, true},
        {L"a<b", false, false, false, true},
        {L"a\tb", false, false, false, true},
        {L"\\\\server", false, true, false, false},
    };
    for (const auto& c : cases)
    {
        const std::string shown = Pal::IO::QuotePath(c.path);
        EXPECT_EQ(Pal::IO::IsDriveAbsolute(c.path), c.driveAbsolute) << shown;
        EXPECT_EQ(Pal::IO::IsAbsolutePath(c.path), c.absolute) << shown;
        EXPECT_EQ(Pal::IO::IsRootPath(c.path), c.root) << shown;
        EXPECT_EQ(Pal::IO::HasInvalidPathCharacters(c.path), c.invalid) << shown;
    }
    // IsDriveAbsolute also takes a narrow string.
    EXPECT_TRUE(Pal::IO::IsDriveAbsolute(std::string("x:")));
    EXPECT_FALSE(Pal::IO::IsDriveAbsolute(std::string("x")));
}
