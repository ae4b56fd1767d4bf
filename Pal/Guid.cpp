/*
 * Implements the GUID value type over a 16-byte array in the mixed layout: Data1, Data2 and Data3
 * are stored little-endian and Data4 in text order. Text enters through a validator,
 * IsValidGuidText (a small state machine), and a parser, ParseGuidText; both are templates that
 * serve narrow and wide strings. The constructors, CheckString and TryParse validate before
 * parsing, while Parse alone does not. ToString undoes the same byte reordering. NewGuid fills the
 * bytes from getrandom and stamps the version and variant bits. operator<, SwapByteOrder and the
 * std::hash specialisation work on the raw bytes.
 */
#include "Pal/Guid.h"

#include "Pal/RuntimeException.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <ostream>
#include <system_error>
#include <type_traits>
#include <utility>

namespace Pal
{
    static_assert(std::is_trivially_copyable<Guid>::value, "a GUID is copied byte for byte");

    // Constant-initialised (constexpr constructor), so it is ready before any other static needs it.
    const Guid Guid::Empty{};

    namespace
    {
        // Only the ASCII digits and letters count, for narrow and wide text alike.
        template <typename Char>
        int HexValue(Char c) noexcept
        {
            if (c >= Char('0') && c <= Char('9'))
                return static_cast<int>(c - Char('0'));
            if (c >= Char('a') && c <= Char('f'))
                return static_cast<int>(c - Char('a')) + 10;
            if (c >= Char('A') && c <= Char('F'))
                return static_cast<int>(c - Char('A')) + 10;
            return -1;
        }

        template <typename Char>
        bool IsHexDigit(Char c) noexcept
        {
            return HexValue(c) >= 0;
        }

        // Exactly 8-4-4-4-12 hexadecimal digits, optionally the whole of it between "{" and "}".
        template <typename String>
        bool IsValidGuidText(const String& text) noexcept
        {
            using Char = typename String::value_type;
            // States: 0 is the start, 1 the eight digits of the first group, 2, 4, 6 and 8 a dash,
            // 3, 5 and 7 four digits, 9 the last twelve digits, 10 the closing brace, and 11
            // complete. Any character after state 11 fails.
            int state = 0;
            int digits = 0;
            bool braced = false;

            // Digits of one group; on reaching its length moves to the state after it.
            const auto countDigit = [&](int groupLength, int nextState) {
                ++digits;
                if (digits == groupLength)
                {
                    state = nextState;
                    digits = 0;
                }
            };

            for (const Char c : text)
            {
                switch (state)
                {
                case 0:
                    if (c == Char('{'))
                    {
                        // The brace uses up no digit, so state 1 starts counting from zero.
                        braced = true;
                        state = 1;
                    }
                    else if (IsHexDigit(c))
                    {
                        // An unbraced text starts with its first digit, which is already counted.
                        state = 1;
                        digits = 1;
                    }
                    else
                        return false;
                    break;
                case 1:
                    if (!IsHexDigit(c))
                        return false;
                    countDigit(8, 2);
                    break;
                case 2:
                case 4:
                case 6:
                case 8:
                    if (c != Char('-'))
                        return false;
                    ++state;
                    break;
                case 3:
                case 5:
                case 7:
                    if (!IsHexDigit(c))
                        return false;
                    countDigit(4, state + 1);
                    break;
                case 9:
                    if (!IsHexDigit(c))
                        return false;
                    // Only a text that opened with a brace must pass through state 10 and close
                    // with one; a bare text goes straight to 11 after its twelfth digit.
                    countDigit(12, braced ? 10 : 11);
                    break;
                case 10:
                    if (c != Char('}'))
                        return false;
                    state = 11;
                    break;
                default:
                    return false;
                }
            }
            // Text that ends inside a group or before its closing brace fails here, and so does
            // the empty string, which stays at state 0.
            return state == 11;
        }

        template <typename String>
        Guid ParseGuidText(const String& text)
        {
            using Char = typename String::value_type;
            std::uint8_t parsed[16] = {};
            std::size_t pairs = 0;
            bool haveHigh = false;
            int high = 0;

            for (const Char c : text)
            {
                // Separators are skipped wherever they stand and a non-hex character counts as
                // digit 0, so the format depends on the caller's validation; this loop itself
                // checks only the number of pairs.
                if (c == Char('-') || c == Char('{') || c == Char('}'))
                    continue;
                const int value = HexValue(c) < 0 ? 0 : HexValue(c);
                if (!haveHigh)
                {
                    high = value;
                    haveHigh = true;
                    continue;
                }
                haveHigh = false;
                // A seventeenth pair throws instead of writing past parsed.
                if (pairs == 16)
                    Throw("Unexpected GUID parse failure, too much data in the string?");
                parsed[pairs++] = static_cast<std::uint8_t>(high * 16 + value);
            }
            if (pairs < 16)
                Throw("Unexpected GUID parse failure, not enough data in the string?");

            // The text lists Data1 to Data3 most significant byte first; memory holds them little-endian.
            Guid::Bytes bytes{};
            // Example: text beginning "00112233-4455-6677" gives parsed bytes 00 11 22 33 44 55 66
            // 77, stored as 33 22 11 00 55 44 77 66.
            bytes[0] = parsed[3];
            bytes[1] = parsed[2];
            bytes[2] = parsed[1];
            bytes[3] = parsed[0];
            bytes[4] = parsed[5];
            bytes[5] = parsed[4];
            bytes[6] = parsed[7];
            bytes[7] = parsed[6];
            for (std::size_t i = 8; i < 16; ++i)
                bytes[i] = parsed[i];
            return Guid(bytes);
        }

        // Reads the index-th 32-bit word little-endian whatever the host byte order; bytes 01 02
        // 03 04 give 0x04030201.
        std::uint32_t Word(const Guid::Bytes& bytes, std::size_t index) noexcept
        {
            const std::size_t at = index * 4;
            return static_cast<std::uint32_t>(bytes[at]) | (static_cast<std::uint32_t>(bytes[at + 1]) << 8) |
                   (static_cast<std::uint32_t>(bytes[at + 2]) << 16) |
                   (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
        }

        // 0 when the buffer was filled, else the system's error number. getrandom does not return short
        // for 16 bytes once the pool is ready; the loop covers interruption by a signal and is bounded
        // all the same.
        int FillRandom(std::uint8_t* buffer, std::size_t size) noexcept
        {
            std::size_t filled = 0;
            // At most 100 calls are made; a call that returns 0 simply uses up an attempt.
            for (int attempt = 0; filled < size && attempt < 100; ++attempt)
            {
                const ssize_t result = getrandom(buffer + filled, size - filled, 0);
                if (result > 0)
                    filled += static_cast<std::size_t>(result);
                else if (result < 0 && errno != EINTR)
                    return errno;
            }
            // Running out of attempts is reported as EAGAIN.
            return filled < size ? EAGAIN : 0;
        }
    }

    Guid::Guid(const std::string& text)
    {
        // Validation comes first, so malformed text throws "Not a valid GUID string." instead of
        // reaching the lenient parser.
        CheckString(text);
        *this = Parse(text);
    }

    Guid::Guid(const std::wstring& text)
    {
        CheckString(text);
        *this = Parse(text);
    }

    // A null pointer becomes the empty string, which fails validation and throws.
    Guid::Guid(const char* text) : Guid(std::string(text == nullptr ? "" : text)) {}

    Guid::Guid(const wchar_t* text) : Guid(std::wstring(text == nullptr ? L"" : text)) {}

    Guid Guid::NewGuid()
    {
        Guid guid;
        // The noexcept overload does the work, and its error number becomes the system's message
        // in the exception.
        if (const std::int32_t result = NewGuid(guid); result != 0)
            Throw("Unable to create a new GUID: ", std::system_category().message(result));
        return guid;
    }

    std::int32_t Guid::NewGuid(Guid& guid) noexcept
    {
        Bytes bytes{};
        if (const int result = FillRandom(bytes.data(), bytes.size()); result != 0)
            return result;
        // Version 4 lives in the top nibble of Data3, whose high byte is byte 7 in this layout;
        // the RFC 4122 variant in the top two bits of byte 8.
        bytes[7] = static_cast<std::uint8_t>((bytes[7] & 0x0F) | 0x40);
        // For example, 0xFF in byte 7 becomes 0x4F and in byte 8 becomes 0xBF. In the text, the
        // third group then starts with 4 and the fourth group with 8, 9, a or b.
        bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
        guid = Guid(bytes);
        return 0;
    }

    bool Guid::IsValidString(const std::string& text) noexcept
    {
        return IsValidGuidText(text);
    }

    bool Guid::IsValidString(const std::wstring& text) noexcept
    {
        return IsValidGuidText(text);
    }

    void Guid::CheckString(const std::string& text)
    {
        if (!IsValidString(text))
            Throw("Not a valid GUID string.");
    }

    void Guid::CheckString(const std::wstring& text)
    {
        if (!IsValidString(text))
            Throw("Not a valid GUID string.");
    }

    Guid Guid::Parse(const std::string& text)
    {
        return ParseGuidText(text);
    }

    Guid Guid::Parse(const std::wstring& text)
    {
        return ParseGuidText(text);
    }

    bool Guid::TryParse(const std::string& text, Guid& output) noexcept
    {
        // The output is left unchanged when the text is invalid.
        if (!IsValidString(text))
            return false;
        // A valid text always holds exactly 16 pairs, so the parse cannot throw here.
        output = ParseGuidText(text);
        return true;
    }

    bool Guid::TryParse(const std::wstring& text, Guid& output) noexcept
    {
        if (!IsValidString(text))
            return false;
        output = ParseGuidText(text);
        return true;
    }

    std::string Guid::ToString() const
    {
        // The result always has 36 lower-case characters and no braces.
        static constexpr char digits[] = "0123456789abcdef";
        // Text order of the bytes: Data1, Data2 and Data3 most significant first, then Data4.
        static constexpr std::size_t order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
        std::string text;
        text.reserve(36);
        for (std::size_t i = 0; i < 16; ++i)
        {
            // Dashes before text bytes 4, 6, 8 and 10 give the 8-4-4-4-12 grouping.
            if (i == 4 || i == 6 || i == 8 || i == 10)
                text += '-';
            const std::uint8_t byte = bytes_[order[i]];
            // High nibble first, so byte 0x4F is written as "4f".
            text += digits[byte >> 4];
            text += digits[byte & 0x0F];
        }
        return text;
    }

    std::wstring Guid::ToWideString() const
    {
        const std::string text = ToString();
        // Each char is widened by value; the text is all ASCII, so no character changes.
        return std::wstring(text.begin(), text.end());
    }

    bool Guid::operator<(const Guid& other) const noexcept
    {
        // Words are compared first to last, each read little-endian. Word 0 is Data1 compared
        // numerically, but word 1 ranks Data3 above Data2, so the result need not follow the order
        // of the texts. Equal GUIDs give false.
        for (std::size_t i = 0; i < 4; ++i)
        {
            const std::uint32_t mine = Word(bytes_, i);
            const std::uint32_t theirs = Word(other.bytes_, i);
            if (mine != theirs)
                return mine < theirs;
        }
        return false;
    }

    Guid Guid::SwapByteOrder(const Guid& guid) noexcept
    {
        // Byte-reverses Data1, Data2 and Data3 and leaves Data4; applying it twice gives the
        // original back.
        Bytes bytes = guid.bytes_;
        std::swap(bytes[0], bytes[3]);
        std::swap(bytes[1], bytes[2]);
        std::swap(bytes[4], bytes[5]);
        std::swap(bytes[6], bytes[7]);
        return Guid(bytes);
    }

    std::ostream& operator<<(std::ostream& stream, const Guid& guid)
    {
        return stream << guid.ToString();
    }

    std::wostream& operator<<(std::wostream& stream, const Guid& guid)
    {
        return stream << guid.ToWideString();
    }
}

// Hashes the GUID as two 64-bit halves in host byte order.
std::size_t std::hash<Pal::Guid>::operator()(const Pal::Guid& guid) const noexcept
{
    const Pal::Guid::Bytes& bytes = guid.GetBytes();
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    std::memcpy(&low, bytes.data(), 8);
    std::memcpy(&high, bytes.data() + 8, 8);
    // The high half is multiplied before the XOR, unlike a plain XOR, where any two equal halves
    // would give 0.
    return std::hash<std::uint64_t>()(low ^ (high * 0x9E3779B97F4A7C15ULL));
}
