/*
 * Tests the ASCII-oriented text helpers: trimming, whitespace removal, case mapping, comparison,
 * prefix and suffix checks, splitting, replacing, joining, NUL checks, bounded C-string copying,
 * path character checks and slash conversion. Most cases are written once as narrow ASCII and
 * widened by the Wide helpers. Each narrow function and its wide overload or Wide-named twin must
 * therefore give the same answer. FailureText captures the message of a thrown
 * Pal::RuntimeException, so failures are compared by exact text.
 */
#include "Pal/Text/Text.h"

#include "Pal/RuntimeException.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    // Returns the RuntimeException message, or "no failure" if the action returns; other exception
    // types are not caught.
    template <typename Action>
    std::string FailureText(Action action)
    {
        try
        {
            action();
        }
        catch (const Pal::RuntimeException& error)
        {
            return error.what();
        }
        return "no failure";
    }

    // Widens char by char, one to one, which is a faithful conversion only for ASCII. The
    // Comparison test skips its wide checks when the left text starts with a byte above 0x7F.
    std::wstring Wide(const std::string& ascii)
    {
        return std::wstring(ascii.begin(), ascii.end());
    }

    std::vector<std::wstring> Wide(const std::vector<std::string>& ascii)
    {
        std::vector<std::wstring> result;
        for (const std::string& text : ascii)
            result.push_back(Wide(text));
        return result;
    }
}

TEST(Text, Constants)
{
    // The whitespace set is exactly blank, CR, tab and LF in that order, and is returned by
    // reference to one stored string.
    EXPECT_EQ(Pal::WhitespaceCharacters(), " \r\t\n");
    EXPECT_EQ(Pal::WhitespaceCharactersWide(), L" \r\t\n");
    EXPECT_EQ(&Pal::WhitespaceCharacters(), &Pal::WhitespaceCharacters());
    EXPECT_TRUE(Pal::EmptyString.empty());
    EXPECT_TRUE(Pal::EmptyWideString.empty());
}

TEST(Text, Trimming)
{
    struct Case
    {
        std::string text;
        std::string both;
        std::string left;
        std::string right;
    };
    const Case cases[] = {
        {"\t x y \n", "x y", "x y \n", "\t x y"},
        {" \r\n", "", "", ""},
        {"", "", "", ""},
        {"abc", "abc", "abc", "abc"},
        // Only blank, CR, tab and LF count.
        {"\f\va\xC2\xA0", "\f\va\xC2\xA0", "\f\va\xC2\xA0", "\f\va\xC2\xA0"},
        {"\n\na b\r", "a b", "a b\r", "\n\na b"},
    };
    // Every copy and in-place variant, narrow and wide, runs on each case, so all must agree with
    // the one expected result. A text of nothing but whitespace trims to empty from either side.
    for (const Case& c : cases)
    {
        EXPECT_EQ(Pal::Trim(c.text), c.both);
        EXPECT_EQ(Pal::TrimLeft(c.text), c.left);
        EXPECT_EQ(Pal::TrimRight(c.text), c.right);
        EXPECT_EQ(Pal::Trim(Wide(c.text)), Wide(c.both));
        EXPECT_EQ(Pal::TrimWideCopy(Wide(c.text)), Wide(c.both));
        EXPECT_EQ(Pal::TrimLeft(Wide(c.text)), Wide(c.left));
        EXPECT_EQ(Pal::TrimRight(Wide(c.text)), Wide(c.right));

        std::string narrow = c.text;
        Pal::TrimInPlace(narrow);
        EXPECT_EQ(narrow, c.both);
        std::wstring wide = Wide(c.text);
        Pal::TrimWide(wide);
        EXPECT_EQ(wide, Wide(c.both));
        wide = Wide(c.text);
        Pal::TrimInPlace(wide);
        EXPECT_EQ(wide, Wide(c.both));
        narrow = c.text;
        Pal::TrimLeftInPlace(narrow);
        EXPECT_EQ(narrow, c.left);
        narrow = c.text;
        Pal::TrimRightInPlace(narrow);
        EXPECT_EQ(narrow, c.right);
        wide = Wide(c.text);
        Pal::TrimLeftInPlace(wide);
        EXPECT_EQ(wide, Wide(c.left));
        wide = Wide(c.text);
        Pal::TrimRightInPlace(wide);
        EXPECT_EQ(wide, Wide(c.right));
    }
}

TEST(Text, RemoveWhitespace)
{
    // Removal uses the same four-character set, so the form feed stays in the middle.
    EXPECT_EQ(Pal::RemoveWhitespace(" a\tb\r\nc \fd"), "abc\fd");
    EXPECT_EQ(Pal::RemoveWhitespace(L" a\tb\r\nc \fd"), L"abc\fd");
    std::string narrow = "A B ";
    Pal::RemoveWhitespaceInPlace(narrow);
    EXPECT_EQ(narrow, "AB");
    std::wstring wide = L"\n";
    Pal::RemoveWhitespaceInPlace(wide);
    EXPECT_EQ(wide, L"");
}

TEST(Text, CaseMappingTouchesAsciiLettersOnly)
{
    // Only A-Z and a-z change. Bytes above 0x7F and the punctuation next to the letter ranges
    // ('@', '[', '`', '{') stay as they are.
    EXPECT_EQ(Pal::ToLower("AbC-12 Z\xC3\x84"), "abc-12 z\xC3\x84");
    EXPECT_EQ(Pal::ToUpper("AbC-12 z\xC3\xA4"), "ABC-12 Z\xC3\xA4");
    EXPECT_EQ(Pal::ToLower(L"C:\\Users\\ABC"), L"c:\\users\\abc");
    EXPECT_EQ(Pal::ToUpper(L"abc@[`{"), L"ABC@[`{");
    EXPECT_EQ(Pal::ToLower(""), "");
}

TEST(Text, Comparison)
{
    struct Case
    {
        std::string left;
        std::string right;
        int ordinal;
        int noCase;
    };
    // The ordinal comparison uses unsigned code units, while the no-case comparison folds ASCII
    // letters to lower case first. So "Zeta" sorts before "alpha" ordinally ('Z' is 0x5A, 'a' is
    // 0x61), but after it when case is ignored ('z' > 'a').
    const Case cases[] = {
        {"abc", "abc", 0, 0},
        {"abc", "ABC", 1, 0},
        {"abc", "abd", -1, -1},
        {"ab", "abc", -1, -1},
        {"", "", 0, 0},
        {"", "a", -1, -1},
        {"Zeta", "alpha", -1, 1},
        // Bytes above 0x7F compare as unsigned and are not folded.
        {"\xC3\xA4", "a", 1, 1},
        {"\xC3\x84", "\xC3\xA4", -1, -1},
        // "_" lies between the upper- and lower-case letters: folding to lower case puts it before them.
        {"_", "A", 1, -1},
    };
    for (const Case& c : cases)
    {
        // Only the sign of a comparison result is part of the expectation.
        const auto sign = [](int value) { return (value > 0) - (value < 0); };
        EXPECT_EQ(sign(Pal::Compare(c.left, c.right)), c.ordinal) << c.left << " " << c.right;
        EXPECT_EQ(sign(Pal::CompareNoCase(c.left, c.right)), c.noCase) << c.left << " " << c.right;
        EXPECT_EQ(Pal::Equals(c.left, c.right), c.ordinal == 0);
        EXPECT_EQ(Pal::EqualsNoCase(c.left, c.right), c.noCase == 0);
        // For an empty left text, c.left[0] is the terminating NUL, so the wide checks still run.
        if (static_cast<unsigned char>(c.left[0]) < 0x80)
        {
            EXPECT_EQ(sign(Pal::Compare(Wide(c.left), Wide(c.right))), c.ordinal);
            EXPECT_EQ(sign(Pal::CompareNoCase(Wide(c.left), Wide(c.right))), c.noCase);
            EXPECT_EQ(Pal::EqualsNoCase(Wide(c.left), Wide(c.right)), c.noCase == 0);
            EXPECT_EQ(Pal::Equals(Wide(c.left), Wide(c.right)), c.ordinal == 0);
        }
    }
    // The wide no-case equality does not fold non-ASCII letters either.
    EXPECT_FALSE(Pal::EqualsNoCase(L"\u00E4", L"\u00C4"));
}

TEST(Text, PrefixAndSuffix)
{
    // An empty prefix or suffix always matches, a longer one never does, and matching is
    // case-sensitive.
    EXPECT_TRUE(Pal::StartsWith("abc", "ab"));
    EXPECT_TRUE(Pal::StartsWith("abc", ""));
    EXPECT_TRUE(Pal::StartsWith("", ""));
    EXPECT_FALSE(Pal::StartsWith("ab", "abc"));
    EXPECT_FALSE(Pal::StartsWith("abc", "Ab"));
    EXPECT_TRUE(Pal::EndsWith("abc", "bc"));
    EXPECT_TRUE(Pal::EndsWith("abc", ""));
    EXPECT_FALSE(Pal::EndsWith("bc", "abc"));
    EXPECT_TRUE(Pal::StartsWith(L"abc", L"a"));
    EXPECT_TRUE(Pal::EndsWith(L"abc", L"abc"));
    EXPECT_FALSE(Pal::EndsWith(L"abc", L"ab"));

    EXPECT_TRUE(Pal::StartsWith("abc", 'a'));
    // The single-character forms return false on an empty text, even when asked for '\0'.
    EXPECT_FALSE(Pal::StartsWith("", 'a'));
    EXPECT_FALSE(Pal::StartsWith(std::string(), '\0'));
    EXPECT_TRUE(Pal::EndsWith("abc", 'c'));
    EXPECT_FALSE(Pal::EndsWith("", 'c'));
    EXPECT_TRUE(Pal::StartsWith(L"/x", L'/'));
    EXPECT_TRUE(Pal::EndsWith(L"x/", L'/'));
    EXPECT_FALSE(Pal::EndsWith(std::wstring(), L'/'));
}

TEST(Text, Split)
{
    struct Case
    {
        std::string text;
        std::string separators;
        std::vector<std::string> fields;
    };
    // Fields are trimmed, and consecutive separators give empty fields. The text after the last
    // separator becomes a field only if it is non-empty before trimming: "a, " ends in " ", which
    // trims to "", while "a, b,,c," ends at the comma and adds no field. Empty text gives no
    // fields, and an empty separator set leaves the text whole.
    const Case cases[] = {
        {"a, b,,c,", ",", {"a", "b", "", "c"}},
        {" x ", ",", {"x"}},
        {"a;b,c", ",;", {"a", "b", "c"}},
        {"", ",", {}},
        {",a", ",", {"", "a"}},
        {",", ",", {""}},
        {"a,  ,b", ",", {"a", "", "b"}},
        {"a, ", ",", {"a", ""}},
        {"a,b", "", {"a,b"}},
        {"2024-01-05", "-", {"2024", "01", "05"}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Pal::Split(c.text, c.separators), c.fields) << c.text;
        EXPECT_EQ(Pal::SplitWide(Wide(c.text), Wide(c.separators)), Wide(c.fields)) << c.text;
        EXPECT_EQ(Pal::Split(Wide(c.text), Wide(c.separators)), Wide(c.fields)) << c.text;
    }
}

TEST(Text, ReplaceAll)
{
    struct Case
    {
        std::string text;
        std::string search;
        std::string replacement;
        std::string result;
    };
    // Matches are found left to right without overlap, and the scan resumes after the inserted
    // replacement. So "aaa" with a→aa gives six a's instead of looping forever, and "aaaa" with
    // aa→a gives "aa". An empty search string leaves the text unchanged.
    const Case cases[] = {
        {"a.b.c", ".", "::", "a::b::c"},
        {"a.b.c", "x", "x", "a.b.c"},
        {"a.b.c", ".", ".", "a.b.c"},
        {"aaa", "a", "aa", "aaaaaa"},
        {"aaaa", "aa", "a", "aa"},
        {"", "a", "b", ""},
        {"abc", "", "x", "abc"},
        {"abcabc", "abc", "", ""},
        {"C:\\a\\b", "\\", "/", "C:/a/b"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Pal::ReplaceAll(c.text, c.search, c.replacement), c.result) << c.text;
        EXPECT_EQ(Pal::ReplaceAllWide(Wide(c.text), Wide(c.search), Wide(c.replacement)), Wide(c.result));
        EXPECT_EQ(Pal::ReplaceAll(Wide(c.text), Wide(c.search), Wide(c.replacement)), Wide(c.result));
    }
}

TEST(Text, Join)
{
    // Separators go only between items, so two empty items give one comma and no items give empty
    // text.
    EXPECT_EQ(Pal::Join({"a", "b", "c"}, ", "), "a, b, c");
    EXPECT_EQ(Pal::Join({"a"}, ","), "a");
    EXPECT_EQ(Pal::Join({"", ""}, ","), ",");
    EXPECT_EQ(Pal::Join(std::vector<std::string>{}, ","), "");
    EXPECT_EQ(Pal::Join(std::vector<std::wstring>{L"x", L"y"}, L"/"), L"x/y");
}

TEST(Text, NulCharacterCheck)
{
    // ContainsNul checks the whole length of the string, not just up to a first NUL; the URL
    // decoders are used here to build texts with an embedded NUL.
    EXPECT_FALSE(Pal::ContainsNul("name"));
    EXPECT_TRUE(Pal::ContainsNul(std::string("na\0me", 5)));
    EXPECT_TRUE(Pal::ContainsNul(Pal::UrlDecodeString("%00")));
    EXPECT_TRUE(Pal::ContainsNul(Pal::UrlDecodeToWide("a%00")));
    EXPECT_FALSE(Pal::ContainsNul(L""));

    EXPECT_NO_THROW(Pal::CheckNoNulCharacter(std::string("share"), "shareName"));
    // The failure message ends with the argument name passed in, so callers can tell which field
    // held the NUL.
    EXPECT_EQ(FailureText([] { Pal::CheckNoNulCharacter(Pal::UrlDecodeString("a%00b"), "userName"); }),
        "Text contains a NUL character: userName");
    EXPECT_EQ(FailureText([] { Pal::CheckNoNulCharacter(Pal::UrlDecodeToWide("dir%2F%00"), "relativePath"); }),
        "Text contains a NUL character: relativePath");
}

TEST(Text, CStrings)
{
    // A null pointer becomes an empty string instead of failing.
    EXPECT_EQ(Pal::ToStringOrEmpty(nullptr), "");
    EXPECT_EQ(Pal::ToStringOrEmpty("abc"), "abc");

    struct Case
    {
        const char* source;
        int length;
        int result;
        std::string copied;
    };
    // The length is the whole buffer size including the terminator. A length of 3 fits two
    // characters plus NUL, so "abc" becomes "ab" and SafeCopyTruncated is returned; a length of 1
    // leaves only the terminator.
    const Case cases[] = {
        {"abc", 4, 0, "abc"},
        {"abc", 10, 0, "abc"},
        {"abc", 3, Pal::SafeCopyTruncated, "ab"},
        {"abc", 1, Pal::SafeCopyTruncated, ""},
        {"", 1, 0, ""},
    };
    for (const Case& c : cases)
    {
        char buffer[16];
        // The 'X' fill lets the check below see whether the byte at index length was written.
        std::fill(std::begin(buffer), std::end(buffer), 'X');
        EXPECT_EQ(Pal::SafeCopy(c.source, buffer, c.length), c.result) << c.source << " " << c.length;
        EXPECT_EQ(std::string(buffer), c.copied);
        // Nothing is written past the buffer's end.
        EXPECT_EQ(buffer[c.length], 'X');
    }

    char buffer[4];
    // The arguments are checked in the order source, destination, length, so the first bad one
    // decides the message. A length of zero or less is refused.
    EXPECT_EQ(FailureText([&] { Pal::SafeCopy(nullptr, nullptr, 0); }), "Source string pointer cannot be null");
    EXPECT_EQ(FailureText([&] { Pal::SafeCopy("a", nullptr, 0); }), "Invalid destination buffer");
    EXPECT_EQ(FailureText([&] { Pal::SafeCopy("a", buffer, 0); }), "Invalid destination buffer length");
    EXPECT_EQ(FailureText([&] { Pal::SafeCopy("a", buffer, -1); }), "Invalid destination buffer length");
}

TEST(PathText, CheckPathCharacters)
{
    // Both separators, spaces, dots, an empty path and non-ASCII characters must pass, in wide and
    // in UTF-8 form.
    for (const std::wstring path : {L"C:\\Program Files/My.Folder\\a b.txt", L"/home/user/x", L"", L"\u00FC\U0001F600"})
    {
        EXPECT_NO_THROW(Pal::IO::CheckPathCharacters(path));
        EXPECT_NO_THROW(Pal::IO::CheckPathCharacters(Pal::ToUtf8(path)));
    }
    // Tab, |, quotes, < and >, NUL, other control characters and LF are each refused with the same
    // message in both forms.
    const std::wstring forbidden[] = {L"a\tb", L"a|b", L"\"a\"", L"a<b", L"a>b", std::wstring(1, L'\0'), L"a\x1F",
        L"line\n"};
    for (const std::wstring& path : forbidden)
    {
        EXPECT_EQ(FailureText([&] { Pal::IO::CheckPathCharacters(path); }), "Path has invalid characters");
        EXPECT_EQ(FailureText([&] { Pal::IO::CheckPathCharacters(Pal::ToUtf8(path)); }),
            "Path has invalid characters");
    }
}

TEST(PathText, ForwardSlashesAndSeparators)
{
    // Every backslash becomes a slash and existing slashes stay, so a UNC prefix becomes "//".
    EXPECT_EQ(Pal::IO::ToForwardSlashes(L"C:\\a\\b/c\\"), L"C:/a/b/c/");
    EXPECT_EQ(Pal::IO::WithForwardSlashes(L"\\\\server\\share"), L"//server/share");
    EXPECT_EQ(Pal::IO::ToForwardSlashes("a\\b"), "a/b");
    EXPECT_EQ(Pal::IO::WithForwardSlashes(""), "");

    EXPECT_EQ(std::string(Pal::IO::PathSeparators), "\\/");
    EXPECT_EQ(std::wstring(Pal::IO::PathSeparatorsWide), L"\\/");
    // The separator set holds both characters, so find_last_of finds whichever comes last: the '/'
    // at index 3 in "a\b/c".
    EXPECT_EQ(std::wstring(L"a\\b/c").find_last_of(Pal::IO::PathSeparatorsWide), 3u);
    EXPECT_EQ(Pal::IO::SlashSeparator, '/');
    EXPECT_EQ(Pal::IO::BackslashSeparatorWide, L'\\');
}
