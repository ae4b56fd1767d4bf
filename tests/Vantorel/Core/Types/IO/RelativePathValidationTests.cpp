/*
 * Checks ValidateReceivedRelativePath and its boolean twin. Plain relative paths, with either
 * separator, are accepted. Every way of reaching outside the root is refused with its own message,
 * as are control characters, names of partial files, and paths or names longer than the system's
 * limits counted in UTF-8 bytes. JoinRootAndRelativePath must validate before it joins.
 */
#include "Vantorel/Core/Types/IO/FileInformationConversions.h"
#include "Vantorel/Core/Types/IO/RelativePathValidation.h"

#include "Pal/IO/Path.h"
#include "Pal/RuntimeException.h"

#include <gtest/gtest.h>

#include <string>

namespace Vantorel::Core::Types::IO
{
    namespace
    {
        // An empty string means the path was accepted, which lets accepted and refused cases share
        // one comparison.
        std::string RefusalOf(const std::wstring& path)
        {
            try
            {
                ValidateReceivedRelativePath(path);
            }
            catch (const Pal::RuntimeException& e)
            {
                return e.what();
            }
            return std::string();
        }
    }

    TEST(RelativePathValidationTests, AcceptsPlainRelativePaths)
    {
        // Dots inside a name ("notes..txt", "..c") and the partial suffix anywhere but at the end
        // are allowed. Only a whole ".." component or a trailing suffix is refused.
        for (const std::wstring path : {L"a", L"in/d/s/g.txt", L"in\\d\\g.txt", L"name with blank.txt",
                                        L"caf\u00e9/\u00fc.txt", L".hidden/f", L"a.b/c.d",
                                        L"notes..txt", L"a..b/..c", L"x.vantorel_part/y", L"x.vantorel_partial"})
        {
            EXPECT_EQ(RefusalOf(path), "") << Pal::IO::QuotePath(path);
            EXPECT_TRUE(IsValidReceivedRelativePath(path)) << Pal::IO::QuotePath(path);
        }
    }

    TEST(RelativePathValidationTests, RefusesEveryWayOutOfTheRoot)
    {
        const std::string empty = "Relative path cannot be empty.";
        const std::string nul = "Relative path cannot contain a NUL character.";
        const std::string control = "Relative path cannot contain a control character.";
        const std::string drive = "Relative path cannot begin with a windows drive letter.";
        const std::string leading = "Relative path cannot begin with /";
        const std::string dots = "Cannot embed '..' in relative paths.";
        const std::string component = "Relative path cannot contain an empty or '.' component.";
        // The control cases include DEL (0x7f) as well as characters below 0x20. The
        // empty-component cases cover a doubled separator, mixed separators and a trailing
        // separator.
        const struct
        {
            std::wstring path;
            std::string message;
        } cases[] = {
            {L"", empty},
            {std::wstring(L"a\0b", 3), nul},
            {L"a\nb", control},
            {L"a\x1f", control},
            {L"a\x7f", control},
            {L"C:/x", drive},
            {L"c:x", drive},
            {L"/etc/passwd", leading},
            {L"\\etc\\passwd", leading},
            {L"..", dots},
            {L"a/../../b", dots},
            {L"a\\..\\..\\b", dots},
            {L"a//b", component},
            {L"a\\/b", component},
            {L"a/", component},
            {L".", component},
            {L"./a", component},
            {L"a/./b", component},
            {L"x.vantorel_part", "Relative path cannot name a partial file."},
            {L"a\\b.txt.vantorel_part", "Relative path cannot name a partial file."},
        };
        for (const auto& c : cases)
        {
            EXPECT_EQ(RefusalOf(c.path), c.message) << Pal::IO::QuotePath(c.path);
            EXPECT_FALSE(IsValidReceivedRelativePath(c.path)) << Pal::IO::QuotePath(c.path);
        }
    }

    TEST(RelativePathValidationTests, JoiningToARootValidatesFirst)
    {
        // Backslashes become slashes, and a root ending in a slash is not given a second one.
        EXPECT_EQ(JoinRootAndRelativePath(L"/srv/share", L"in\\d\\f.txt"), L"/srv/share/in/d/f.txt");
        EXPECT_EQ(JoinRootAndRelativePath(L"/srv/share/", L"f.txt"), L"/srv/share/f.txt");
        EXPECT_THROW(JoinRootAndRelativePath(L"/srv/share", L"../x"), Pal::RuntimeException);
        EXPECT_THROW(JoinRootAndRelativePath(L"/srv/share", L""), Pal::RuntimeException);
    }
}

namespace Vantorel::Core::Types::IO
{
    TEST(RelativePathValidationTests, PathsAndNamesAreHeldToTheSystemsLimitsInUtf8)
    {
        const std::string tooLong = "Relative path is longer than the system allows.";
        const std::string nameTooLong = "Relative path holds a name longer than the system allows.";
        // "é" takes two bytes in UTF-8, "€" three.
        const std::wstring longestName(255, L'n');
        const std::wstring longestWideName = std::wstring(85, L'\u20ac');
        std::wstring longestPath;
        while (longestPath.size() + 201 <= 4095)
            longestPath += std::wstring(200, L'd') + L"/";
        longestPath += std::wstring(4095 - longestPath.size(), L'f');
        const struct
        {
            std::wstring path;
            std::string refusal;
        } cases[] = {
            {longestName, ""},
            {L"a/" + longestWideName + L"/b", ""},
            {longestPath, ""},
            {longestName + L"n", nameTooLong},
            {L"a\\" + longestWideName + L"\u00e9", nameTooLong},
            {longestPath + L"f", tooLong},
            {longestPath.substr(0, 4020) + std::wstring(50, L'\u00e9'), tooLong},
            {std::wstring(1000000, L'a'), tooLong},
        };
        for (const auto& test : cases)
            EXPECT_EQ(test.refusal, RefusalOf(test.path)) << test.path.size();
    }
}
