/*
 * Converts between UTF-8 narrow text and wide text that holds UTF-16 units or whole code points,
 * and measures and cuts such texts. The wide-to-UTF-8 path joins surrogate pairs, replaces values
 * past U+10FFFF with U+FFFD and writes through WriteUtf8 into a buffer sized for the longest form.
 * The UTF-8-to-wide paths read with ReadLeadByte and ReadSequence. Utf8ToUtf16 throws
 * std::range_error for bytes that form no sequence or for a value past U+10FFFF, and it joins
 * separately encoded surrogate halves. DecodeStrictUtf8 returns nothing for any malformed,
 * overlong or surrogate form. The public conversion functions are several names for these paths.
 */
#include "Pal/Text/Utf8.h"

#include <cstdint>
#include <stdexcept>

namespace Pal
{
    namespace
    {
        // A high surrogate followed by a low one is the UTF-16 form of a code point above U+FFFF;
        // each half carries 10 bits.
        constexpr std::uint32_t HighSurrogateFirst = 0xD800;
        constexpr std::uint32_t HighSurrogateLast = 0xDBFF;
        constexpr std::uint32_t LowSurrogateFirst = 0xDC00;
        constexpr std::uint32_t LowSurrogateLast = 0xDFFF;
        constexpr std::uint32_t LastCodePoint = 0x10FFFF;
        constexpr std::uint32_t ReplacementCharacter = 0xFFFD;

        bool IsHighSurrogate(std::uint32_t value)
        {
            return value >= HighSurrogateFirst && value <= HighSurrogateLast;
        }

        bool IsLowSurrogate(std::uint32_t value)
        {
            return value >= LowSurrogateFirst && value <= LowSurrogateLast;
        }

        std::uint32_t CombineSurrogates(std::uint32_t high, std::uint32_t low)
        {
            // The pair D83D, DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            return 0x10000 + ((high - HighSurrogateFirst) << 10) + (low - LowSurrogateFirst);
        }

        // Writes the value's UTF-8 form (1 to 4 bytes) and returns where it ends.
        char* WriteUtf8(char* output, std::uint32_t value)
        {
            // Below 0x80 takes one byte, below 0x800 two (U+00E9 gives C3 A9), below 0x10000 three
            // (U+20AC gives E2 82 AC), and four beyond that.
            if (value < 0x80)
            {
                *output++ = static_cast<char>(value);
            }
            else if (value < 0x800)
            {
                *output++ = static_cast<char>(0xC0 | (value >> 6));
                *output++ = static_cast<char>(0x80 | (value & 0x3F));
            }
            else if (value < 0x10000)
            {
                *output++ = static_cast<char>(0xE0 | (value >> 12));
                *output++ = static_cast<char>(0x80 | ((value >> 6) & 0x3F));
                *output++ = static_cast<char>(0x80 | (value & 0x3F));
            }
            else
            {
                *output++ = static_cast<char>(0xF0 | (value >> 18));
                *output++ = static_cast<char>(0x80 | ((value >> 12) & 0x3F));
                *output++ = static_cast<char>(0x80 | ((value >> 6) & 0x3F));
                *output++ = static_cast<char>(0x80 | (value & 0x3F));
            }
            return output;
        }

        [[noreturn]] void ThrowBadConversion()
        {
            throw std::range_error("bad conversion");
        }

        // Number of continuation bytes a lead byte announces, and the value bits it carries.
        bool ReadLeadByte(std::uint8_t byte, int& continuationBytes, std::uint32_t& value)
        {
            // Bytes from 0x80 to 0xBF are continuation bytes and cannot start a sequence; 0xC3,
            // for example, announces one continuation byte and carries the value bits 0x03.
            if (byte < 0x80)
            {
                continuationBytes = 0;
                value = byte;
            }
            else if (byte < 0xC0)
            {
                return false;
            }
            else if (byte < 0xE0)
            {
                continuationBytes = 1;
                value = byte & 0x1F;
            }
            else if (byte < 0xF0)
            {
                continuationBytes = 2;
                value = byte & 0x0F;
            }
            else if (byte < 0xF8)
            {
                continuationBytes = 3;
                value = byte & 0x07;
            }
            else if (byte < 0xFC)
            {
                continuationBytes = 4;
                value = byte & 0x03;
            }
            else
            {
                continuationBytes = 5;
                value = byte & 0x03;
            }
            return true;
        }

        // Reads the sequence at the position into the value and moves past it; false, with the
        // position anywhere, when the bytes there are no sequence at all (a stray or missing
        // continuation byte, a sequence cut off by the end).
        bool ReadSequence(const std::string& text, std::size_t& i, std::uint32_t& value, int& continuationBytes)
        {
            if (!ReadLeadByte(static_cast<std::uint8_t>(text[i]), continuationBytes, value))
                return false;
            ++i;
            // The index is already past the lead byte, so it is at most the size and the
            // subtraction cannot wrap; every announced continuation byte must be present before
            // any is read.
            if (text.size() - i < static_cast<std::size_t>(continuationBytes))
                return false;
            for (int k = 0; k < continuationBytes; ++k, ++i)
            {
                const auto byte = static_cast<std::uint8_t>(text[i]);
                if ((byte & 0xC0) != 0x80)
                    return false;
                // Each continuation byte adds six bits: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
                value = (value << 6) | (byte & 0x3F);
            }
            return true;
        }
    }

    namespace Detail
    {
        std::string Utf16ToUtf8(const std::wstring& text)
        {
            std::string output;
            output.reserve(text.size());
            AppendUtf16AsUtf8(text, output);
            return output;
        }

        void AppendUtf16AsUtf8(const std::wstring& text, std::string& output)
        {
            // Room for the longest form, four bytes a character, cut back to what was written.
            const std::size_t start = output.size();
            // Four bytes per wide character covers the worst case: a surrogate pair takes two
            // characters and four bytes, and a whole code point in a single wchar_t takes at most
            // four.
            output.resize(start + 4 * text.size());
            // The pointer is taken after the resize, because resizing may move the buffer.
            char* const first = &output[0] + start;
            char* end = first;
            for (std::size_t i = 0; i < text.size(); ++i)
            {
                std::uint32_t value = static_cast<std::uint32_t>(text[i]);
                // Two units join only when a low surrogate really follows; a lone surrogate is
                // written in its own three-byte form.
                if (IsHighSurrogate(value) && i + 1 < text.size()
                    && IsLowSurrogate(static_cast<std::uint32_t>(text[i + 1])))
                {
                    value = CombineSurrogates(value, static_cast<std::uint32_t>(text[i + 1]));
                    ++i;
                }
                else if (value > LastCodePoint)
                {
                    // Also catches negative wchar_t values.
                    value = ReplacementCharacter;
                }
                end = WriteUtf8(end, value);
            }
            // The buffer is cut back to the bytes actually written, keeping what was in the output
            // before start.
            output.resize(start + static_cast<std::size_t>(end - first));
        }

        std::wstring Utf8ToUtf16(const std::string& text)
        {
            // Room for one character a sequence, its lead byte counted: a name of characters of three
            // bytes kept in a string sized by its bytes would hold three times its room.
            std::size_t sequences = 0;
            for (const char c : text)
                sequences += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
            std::wstring output;
            output.reserve(sequences);
            // Whether the last character written was a high surrogate that a low one may still complete.
            bool pendingHighSurrogate = false;
            std::size_t i = 0;
            while (i < text.size())
            {
                int continuationBytes = 0;
                std::uint32_t value = 0;
                if (!ReadSequence(text, i, value, continuationBytes) || value > LastCodePoint)
                    ThrowBadConversion();

                // A high surrogate and a low surrogate encoded as separate three-byte sequences
                // are joined in place: ED A0 BD then ED B8 80 become the single value 0x1F600.
                if (pendingHighSurrogate && IsLowSurrogate(value))
                {
                    output.back() = static_cast<wchar_t>(
                        CombineSurrogates(static_cast<std::uint32_t>(output.back()), value));
                    pendingHighSurrogate = false;
                    continue;
                }
                output += static_cast<wchar_t>(value);
                // Any value that is not a high surrogate clears the pending flag, so a low
                // surrogate joins only with the character written just before it.
                pendingHighSurrogate = IsHighSurrogate(value);
            }
            return output;
        }
    }

    std::string ToUtf8(const std::wstring& text)
    {
        return Detail::Utf16ToUtf8(text);
    }

    std::string WideToUtf8(const std::wstring& text)
    {
        return Detail::Utf16ToUtf8(text);
    }

    std::wstring ToUtf16(const std::string& text)
    {
        return Detail::Utf8ToUtf16(text);
    }

    std::wstring Utf8ToWide(const std::string& text)
    {
        return Detail::Utf8ToUtf16(text);
    }

    std::wstring FromUtf8(const std::string& text)
    {
        return Detail::Utf8ToUtf16(text);
    }

    std::vector<std::wstring> ToUtf16List(const std::vector<std::string>& texts)
    {
        std::vector<std::wstring> output;
        output.reserve(texts.size());
        for (const std::string& text : texts)
            output.push_back(FromUtf8(text));
        return output;
    }

    std::optional<std::wstring> DecodeStrictUtf8(const std::string& text)
    {
        std::wstring output;
        output.reserve(text.size());
        std::size_t i = 0;
        while (i < text.size())
        {
            int continuationBytes = 0;
            std::uint32_t value = 0;
            if (!ReadSequence(text, i, value, continuationBytes))
                return std::nullopt;
            // The fewest continuation bytes that can hold the value; any more is an overlong form.
            const int shortest = value < 0x80 ? 0 : value < 0x800 ? 1 : value < 0x10000 ? 2 : 3;
            // Values from D800 to DFFF are surrogates and never stand as characters in well-formed
            // UTF-8.
            if (continuationBytes != shortest || value > LastCodePoint || (value >= HighSurrogateFirst &&
                                                                           value <= LowSurrogateLast))
                return std::nullopt;
            output += static_cast<wchar_t>(value);
        }
        return output;
    }

    bool IsStrictUtf8(const std::string& text)
    {
        return DecodeStrictUtf8(text).has_value();
    }

    std::wstring Widen(const std::string& text)
    {
        std::wstring output;
        output.reserve(text.size());
        for (const char c : text)
            output += static_cast<wchar_t>(static_cast<std::uint16_t>(static_cast<std::int8_t>(c)));
        return output;
    }

    std::string CutUtf8(std::string text, std::size_t bytes)
    {
        // A text that already fits is returned whole.
        if (text.size() <= bytes)
            return text;
        std::size_t end = bytes;
        // Steps back over continuation bytes so no sequence is split: "aé" (61 C3 A9) cut to 2
        // bytes finds A9 at index 2, backs up to the lead byte C3 at index 1 and keeps "a".
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;
        text.resize(end);
        return text;
    }

    std::size_t Utf16LengthOf(const std::wstring& text)
    {
        std::size_t length = 0;
        for (const wchar_t character : text)
            length += static_cast<std::uint32_t>(character) > 0xFFFF ? 2 : 1;
        return length;
    }

    std::size_t Utf16LengthOfUtf8(const std::string& text)
    {
        std::size_t length = 0;
        for (const char byte : text)
        {
            const auto value = static_cast<unsigned char>(byte);
            // Lead bytes of 0xF0 and above start four-byte sequences, which need two UTF-16 units;
            // continuation bytes count nothing, so "é€" plus one four-byte character gives 1 + 1 +
            // 2 = 4.
            length += (value & 0xC0) == 0x80 ? 0 : value >= 0xF0 ? 2 : 1;
        }
        return length;
    }
}
