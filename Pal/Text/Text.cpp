/*
 * Text utilities for narrow and wide strings: trimming, whitespace removal, ASCII-only case
 * mapping, ordinal and case-folded comparison, prefix and suffix tests, splitting, replacing,
 * joining, NUL checks and a bounded C-string copy. Each public function is a thin per-width
 * wrapper over a template in the unnamed namespace. The templates find their whitespace set
 * through the WhitespaceOf overloads, which are chosen by the text's type. The case-folded
 * comparison jumps over exactly equal runs with MatchingLength and folds only the first pair that
 * differs. The only state is the two empty texts and the lazily built whitespace sets.
 */
#include "Pal/Text/Text.h"

#include "Pal/RuntimeException.h"

#include <algorithm>
#include <cstring>

namespace Pal
{
    // Empty texts defined once for the whole program and declared extern in Text.h.
    const std::string EmptyString;
    const std::wstring EmptyWideString;

    // A function-local static is built on its first call, so static initialisers in other files
    // can use it without depending on the order in which files are initialised.
    const std::string& WhitespaceCharacters()
    {
        static const std::string characters = " \r\t\n";
        return characters;
    }

    const std::wstring& WhitespaceCharactersWide()
    {
        static const std::wstring characters = L" \r\t\n";
        return characters;
    }

    namespace
    {
        // Overloaded on the text's type only, so each template below gets the whitespace set of
        // its own width; the argument itself is never read.
        const std::string& WhitespaceOf(const std::string&)
        {
            return WhitespaceCharacters();
        }

        const std::wstring& WhitespaceOf(const std::wstring&)
        {
            return WhitespaceCharactersWide();
        }

        template <typename Text>
        void TrimLeftOf(Text& text)
        {
            // For an empty or all-whitespace text, find gives npos and the whole text is erased;
            // otherwise everything before the first other character goes, so "  ab " becomes "ab
            // ".
            const auto first = text.find_first_not_of(WhitespaceOf(text));
            text.erase(0, first == Text::npos ? text.size() : first);
        }

        template <typename Text>
        void TrimRightOf(Text& text)
        {
            // An all-whitespace text has no last non-whitespace character, so npos turns into
            // erase(0), which empties it; otherwise everything after that character is cut, so "
            // ab  " becomes " ab".
            const auto last = text.find_last_not_of(WhitespaceOf(text));
            text.erase(last == Text::npos ? 0 : last + 1);
        }

        template <typename Text>
        void TrimOf(Text& text)
        {
            // The right side is trimmed first, so an all-whitespace text is already empty when the
            // left trim runs; the result is the same in either order.
            TrimRightOf(text);
            TrimLeftOf(text);
        }

        template <typename Text>
        void RemoveWhitespaceOf(Text& text)
        {
            // Erase-remove: remove_if packs the kept characters to the front in their order and
            // returns the new end, and erase drops the rest, so " a\tb\n" becomes "ab" in one
            // pass.
            const Text& whitespace = WhitespaceOf(text);
            text.erase(std::remove_if(text.begin(), text.end(),
                           [&whitespace](auto c) { return whitespace.find(c) != Text::npos; }),
                text.end());
        }

        template <typename Char>
        Char LowerAscii(Char c)
        {
            // Only 'A' to 'Z' move, by the same offset in both widths; the bytes of UTF-8
            // sequences and negative char values fail the range test and are returned unchanged.
            return c >= 'A' && c <= 'Z' ? static_cast<Char>(c - 'A' + 'a') : c;
        }

        template <typename Char>
        Char UpperAscii(Char c)
        {
            return c >= 'a' && c <= 'z' ? static_cast<Char>(c - 'a' + 'A') : c;
        }

        template <typename Text, typename Map>
        Text MapCharacters(Text text, Map map)
        {
            // The text arrives by value, so this copy is mapped in place and returned while the
            // caller's text is left alone.
            std::transform(text.begin(), text.end(), text.begin(), map);
            return text;
        }

        // Characters compare as unsigned values, as the C run-time's comparisons do.
        unsigned long UnsignedValue(char c)
        {
            // Going through unsigned char makes a byte of 0x80 or above order after ASCII instead
            // of as a negative number.
            return static_cast<unsigned char>(c);
        }

        unsigned long UnsignedValue(wchar_t c)
        {
            // The value passes through the unsigned type of wchar_t's own width before widening,
            // so a negative wchar_t is not sign-extended.
            return static_cast<unsigned long>(static_cast<std::make_unsigned_t<wchar_t>>(c));
        }

        // How many characters from the start match as they are. Sorted names mostly share a long
        // start (their folder, a common prefix): whole blocks of it are passed over by the library's
        // vectorised comparison.
        template <typename Char>
        std::size_t MatchingLength(const Char* left, const Char* right, std::size_t count)
        {
            // Each memcmp covers 64 bytes, that is 64 narrow characters or fewer wide ones; the
            // character loop then finishes the tail or finds the first difference inside the block
            // that differed.
            constexpr std::size_t Block = 64 / sizeof(Char);
            std::size_t i = 0;
            while (i + Block <= count && std::memcmp(left + i, right + i, Block * sizeof(Char)) == 0)
                i += Block;
            while (i < count && left[i] == right[i])
                ++i;
            return i;
        }

        template <typename Char>
        int CompareNoCaseOf(const Char* left, std::size_t leftLength, const Char* right, std::size_t rightLength)
        {
            const std::size_t common = std::min(leftLength, rightLength);
            // Each pass jumps over the characters that match exactly and folds only the first
            // differing pair; if that pair folds equal, the loop's ++i steps past it. For "Abc"
            // against "abD", 'A' and 'a' fold equal at 0, 'b' matches at 1, and 'c' against 'd'
            // gives -1.
            for (std::size_t i = 0; i < common; ++i)
            {
                i += MatchingLength(left + i, right + i, common - i);
                // The whole common part matched as it is.
                if (i == common)
                    break;
                const unsigned long a = UnsignedValue(LowerAscii(left[i]));
                const unsigned long b = UnsignedValue(LowerAscii(right[i]));
                if (a != b)
                    return a < b ? -1 : 1;
            }
            // The common part folds equal, so the shorter text orders first: "ab" against "ABC"
            // gives -1.
            if (leftLength == rightLength)
                return 0;
            return leftLength < rightLength ? -1 : 1;
        }

        template <typename Text>
        int CompareNoCaseOf(const Text& left, const Text& right)
        {
            return CompareNoCaseOf(left.data(), left.size(), right.data(), right.size());
        }

        int Sign(int value)
        {
            // Maps any negative or positive compare result to -1 or 1 (-5 gives -1), so Compare
            // returns exactly -1, 0 or 1.
            return (value > 0) - (value < 0);
        }

        template <typename Text>
        bool StartsWithOf(const Text& text, const Text& prefix)
        {
            // An empty prefix matches every text, the empty text included.
            return prefix.size() <= text.size() && text.compare(0, prefix.size(), prefix) == 0;
        }

        template <typename Text>
        bool EndsWithOf(const Text& text, const Text& suffix)
        {
            // The size test comes before the subtraction, which would wrap around in size_t if the
            // suffix were longer than the text.
            return suffix.size() <= text.size()
                && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
        }

        template <typename Text>
        std::vector<Text> SplitOf(const Text& text, const Text& separators)
        {
            std::vector<Text> fields;
            std::size_t position = 0;
            while (true)
            {
                // With an empty separator set nothing is cut, and a non-empty text becomes one
                // trimmed field.
                const std::size_t found = separators.empty() ? Text::npos : text.find_first_of(separators, position);
                if (found == Text::npos)
                {
                    // Text after the last separator makes a field only when some is left, so "a,"
                    // gives just "a" while "a, " gives "a" and an empty field.
                    if (position < text.size())
                    {
                        fields.push_back(text.substr(position));
                        TrimOf(fields.back());
                    }
                    return fields;
                }
                // For ",a, b," cut at ",", the cut at 0 gives an empty field, the cut at 2 gives
                // "a", and the cut at 5 gives " b", trimmed to "b"; position 6 then equals the
                // size, so nothing more is added.
                fields.push_back(text.substr(position, found - position));
                TrimOf(fields.back());
                position = found + 1;
            }
        }

        template <typename Text>
        Text ReplaceAllOf(const Text& text, const Text& search, const Text& replacement)
        {
            // An empty search would match at every position and never advance, and an identical
            // replacement would change nothing, so the text is returned as it is.
            if (text.empty() || search.empty() || search == replacement)
                return text;
            Text result = text;
            std::size_t position = result.find(search);
            while (position != Text::npos)
            {
                result.replace(position, search.size(), replacement);
                // The next search starts after the inserted text, so a replacement that contains
                // the search text is not scanned again: "aaa" with "a" replaced by "aa" gives
                // "aaaaaa".
                position = result.find(search, position + replacement.size());
            }
            return result;
        }

        template <typename Text>
        Text JoinOf(const std::vector<Text>& texts, const Text& separator)
        {
            Text result;
            for (std::size_t i = 0; i < texts.size(); ++i)
            {
                // The separator goes only between entries: {"a", "b", "c"} with ", " gives "a, b,
                // c", and an empty list gives an empty text.
                if (i > 0)
                    result += separator;
                result += texts[i];
            }
            return result;
        }

        template <typename Text>
        void CheckNoNulCharacterOf(const Text& text, const char* name)
        {
            // A null name gives the message with nothing after the colon.
            if (ContainsNul(text))
                Throw("Text contains a NUL character: ", name == nullptr ? "" : name);
        }
    }

    std::string Trim(const std::string& text)
    {
        std::string copy = text;
        TrimOf(copy);
        return copy;
    }

    std::wstring Trim(const std::wstring& text)
    {
        std::wstring copy = text;
        TrimOf(copy);
        return copy;
    }

    void TrimInPlace(std::string& text)
    {
        TrimOf(text);
    }

    void TrimInPlace(std::wstring& text)
    {
        TrimOf(text);
    }

    // The same as the wide TrimInPlace; TrimWideCopy below is the wide Trim.
    void TrimWide(std::wstring& text)
    {
        TrimOf(text);
    }

    std::wstring TrimWideCopy(const std::wstring& text)
    {
        return Trim(text);
    }

    std::string TrimLeft(const std::string& text)
    {
        std::string copy = text;
        TrimLeftOf(copy);
        return copy;
    }

    std::wstring TrimLeft(const std::wstring& text)
    {
        std::wstring copy = text;
        TrimLeftOf(copy);
        return copy;
    }

    std::string TrimRight(const std::string& text)
    {
        std::string copy = text;
        TrimRightOf(copy);
        return copy;
    }

    std::wstring TrimRight(const std::wstring& text)
    {
        std::wstring copy = text;
        TrimRightOf(copy);
        return copy;
    }

    void TrimLeftInPlace(std::string& text)
    {
        TrimLeftOf(text);
    }

    void TrimLeftInPlace(std::wstring& text)
    {
        TrimLeftOf(text);
    }

    void TrimRightInPlace(std::string& text)
    {
        TrimRightOf(text);
    }

    void TrimRightInPlace(std::wstring& text)
    {
        TrimRightOf(text);
    }

    std::string RemoveWhitespace(const std::string& text)
    {
        std::string copy = text;
        RemoveWhitespaceOf(copy);
        return copy;
    }

    std::wstring RemoveWhitespace(const std::wstring& text)
    {
        std::wstring copy = text;
        RemoveWhitespaceOf(copy);
        return copy;
    }

    void RemoveWhitespaceInPlace(std::string& text)
    {
        RemoveWhitespaceOf(text);
    }

    void RemoveWhitespaceInPlace(std::wstring& text)
    {
        RemoveWhitespaceOf(text);
    }

    std::string ToLower(const std::string& text)
    {
        return MapCharacters(text, LowerAscii<char>);
    }

    std::wstring ToLower(const std::wstring& text)
    {
        return MapCharacters(text, LowerAscii<wchar_t>);
    }

    std::string AccountKey(const std::string& account)
    {
        // Only ASCII letters fold, so two names that differ only in the case of a non-ASCII letter
        // get different keys.
        return ToLower(account);
    }

    std::string ToUpper(const std::string& text)
    {
        return MapCharacters(text, UpperAscii<char>);
    }

    std::wstring ToUpper(const std::wstring& text)
    {
        return MapCharacters(text, UpperAscii<wchar_t>);
    }

    int Compare(const std::string& left, const std::string& right)
    {
        // The sign of std::string::compare's result is what counts, not its size, so Sign
        // normalises it.
        return Sign(left.compare(right));
    }

    int Compare(const std::wstring& left, const std::wstring& right)
    {
        return Sign(left.compare(right));
    }

    bool Equals(const std::string& left, const std::string& right)
    {
        return left == right;
    }

    bool Equals(const std::wstring& left, const std::wstring& right)
    {
        return left == right;
    }

    int CompareNoCase(const std::string& left, const std::string& right)
    {
        return CompareNoCaseOf(left, right);
    }

    int CompareNoCase(const std::wstring& left, const std::wstring& right)
    {
        return CompareNoCaseOf(left, right);
    }

    int CompareNoCase(const wchar_t* left, std::size_t leftLength, const wchar_t* right, std::size_t rightLength)
    {
        return CompareNoCaseOf(left, leftLength, right, rightLength);
    }

    bool EqualsNoCase(const std::string& left, const std::string& right)
    {
        // Texts of different lengths never fold equal, so the size test saves the scan.
        return left.size() == right.size() && CompareNoCaseOf(left, right) == 0;
    }

    bool EqualsNoCase(const std::wstring& left, const std::wstring& right)
    {
        return left.size() == right.size() && CompareNoCaseOf(left, right) == 0;
    }

    bool StartsWith(const std::string& text, const std::string& prefix)
    {
        return StartsWithOf(text, prefix);
    }

    bool StartsWith(const std::wstring& text, const std::wstring& prefix)
    {
        return StartsWithOf(text, prefix);
    }

    bool StartsWith(const std::string& text, char first)
    {
        return !text.empty() && text.front() == first;
    }

    bool StartsWith(const std::wstring& text, wchar_t first)
    {
        return !text.empty() && text.front() == first;
    }

    bool EndsWith(const std::string& text, const std::string& suffix)
    {
        return EndsWithOf(text, suffix);
    }

    bool EndsWith(const std::wstring& text, const std::wstring& suffix)
    {
        return EndsWithOf(text, suffix);
    }

    bool EndsWith(const std::string& text, char last)
    {
        return !text.empty() && text.back() == last;
    }

    bool EndsWith(const std::wstring& text, wchar_t last)
    {
        return !text.empty() && text.back() == last;
    }

    std::vector<std::string> Split(const std::string& text, const std::string& separators)
    {
        return SplitOf(text, separators);
    }

    std::vector<std::wstring> Split(const std::wstring& text, const std::wstring& separators)
    {
        return SplitOf(text, separators);
    }

    std::vector<std::wstring> SplitWide(const std::wstring& text, const std::wstring& separators)
    {
        return SplitOf(text, separators);
    }

    std::string ReplaceAll(const std::string& text, const std::string& search, const std::string& replacement)
    {
        return ReplaceAllOf(text, search, replacement);
    }

    std::wstring ReplaceAll(const std::wstring& text, const std::wstring& search, const std::wstring& replacement)
    {
        return ReplaceAllOf(text, search, replacement);
    }

    std::wstring ReplaceAllWide(const std::wstring& text, const std::wstring& search, const std::wstring& replacement)
    {
        return ReplaceAllOf(text, search, replacement);
    }

    std::string Join(const std::vector<std::string>& texts, const std::string& separator)
    {
        return JoinOf(texts, separator);
    }

    std::wstring Join(const std::vector<std::wstring>& texts, const std::wstring& separator)
    {
        return JoinOf(texts, separator);
    }

    bool ContainsNul(const std::string& text)
    {
        // A std::string can hold NUL characters inside its size, which a C-string view of it would
        // stop at.
        return text.find('\0') != std::string::npos;
    }

    bool ContainsNul(const std::wstring& text)
    {
        return text.find(L'\0') != std::wstring::npos;
    }

    void CheckNoNulCharacter(const std::string& text, const char* name)
    {
        CheckNoNulCharacterOf(text, name);
    }

    void CheckNoNulCharacter(const std::wstring& text, const char* name)
    {
        CheckNoNulCharacterOf(text, name);
    }

    std::string ToStringOrEmpty(const char* text)
    {
        // Building a std::string from a null pointer is not allowed, hence the test.
        return text == nullptr ? std::string() : std::string(text);
    }

    int SafeCopy(const char* source, char* destination, std::ptrdiff_t length)
    {
        // The three checks run in the order the header documents, so with several bad arguments
        // the first failing one names the message.
        if (source == nullptr)
            Throw("Source string pointer cannot be null");
        if (destination == nullptr)
            Throw("Invalid destination buffer");
        if (length <= 0)
            Throw("Invalid destination buffer length");

        // One place is kept for the terminator: a length of 4 gives a capacity of 3.
        const auto capacity = static_cast<std::size_t>(length) - 1;
        // Reads no further than one character past what fits, so an unterminated source that is
        // longer than the buffer is never overread beyond that.
        const std::size_t available = strnlen(source, capacity + 1);
        // With length 4, "abcdef" stops strnlen at 4, copies "abc" and returns SafeCopyTruncated;
        // "abc" gives an available length of 3, which fits exactly, so the result is 0.
        const std::size_t copied = std::min(available, capacity);
        std::memcpy(destination, source, copied);
        destination[copied] = '\0';
        return available > capacity ? SafeCopyTruncated : 0;
    }
}
