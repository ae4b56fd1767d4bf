#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

namespace Pal
{
    // A 16-byte identifier in the memory layout of the Windows GUID structure: Data1 (32-bit),
    // Data2 and Data3 (16-bit), each stored little-endian whatever the host, then Data4 (8 bytes).
    // Windows peers send these bytes as they are, so the layout is kept byte for byte.
    class Guid
    {
    public:
        using Bytes = std::array<std::uint8_t, 16>;

        // All bytes 0.
        static const Guid Empty;

        constexpr Guid() : bytes_{} {}
        // The bytes in memory order (byte 0 is the least significant byte of Data1).
        constexpr explicit Guid(const Bytes& bytes) : bytes_(bytes) {}
        // The text must pass IsValidString ("Not a valid GUID string." otherwise).
        explicit Guid(const std::string& text);
        explicit Guid(const std::wstring& text);
        explicit Guid(const char* text);
        explicit Guid(const wchar_t* text);

        // A new random (version 4) value from the kernel's CSPRNG; throws when no random bytes
        // can be had, so an identifier is never the empty or a predictable value.
        static Guid NewGuid();
        // Fills the given value the same way and returns the result code: 0 on success, else the
        // system's error number, the value then being left as it was. Never throws.
        static std::int32_t NewGuid(Guid& guid) noexcept;

        static bool IsValidString(const std::string& text) noexcept;
        static bool IsValidString(const std::wstring& text) noexcept;
        static void CheckString(const std::string& text);
        static void CheckString(const std::wstring& text);
        // Meant for text that passed IsValidString; throws when fewer or more than 16 digit pairs remain
        // once "-", "{" and "}" are skipped.
        static Guid Parse(const std::string& text);
        static Guid Parse(const std::wstring& text);
        // Leaves the output unchanged and returns false when the text is not a valid GUID.
        static bool TryParse(const std::string& text, Guid& output) noexcept;
        static bool TryParse(const std::wstring& text, Guid& output) noexcept;

        // Lower-case 8-4-4-4-12 without braces.
        std::string ToString() const;
        std::wstring ToWideString() const;

        bool IsEmpty() const noexcept { return *this == Empty; }

        const Bytes& GetBytes() const noexcept { return bytes_; }

        bool operator==(const Guid& other) const noexcept { return bytes_ == other.bytes_; }
        bool operator!=(const Guid& other) const noexcept { return !(*this == other); }
        // Compares four little-endian unsigned 32-bit words, first word first. This is the key order of
        // every map keyed by a GUID; it is not the order of the text forms.
        bool operator<(const Guid& other) const noexcept;

        // Reverses Data1 and exchanges the two bytes of Data2 and of Data3: converts between the Windows
        // layout and network byte order (the order of the text form). Its own inverse.
        static Guid SwapByteOrder(const Guid& guid) noexcept;
        static Guid ToNetworkByteOrder(const Guid& guid) noexcept { return SwapByteOrder(guid); }
        static Guid FromNetworkByteOrder(const Guid& guid) noexcept { return SwapByteOrder(guid); }

    private:
        Bytes bytes_;
    };

    static_assert(sizeof(Guid) == 16, "a GUID is exactly 16 bytes");

    std::ostream& operator<<(std::ostream& stream, const Guid& guid);
    std::wostream& operator<<(std::wostream& stream, const Guid& guid);
}

namespace std
{
    template <>
    struct hash<Pal::Guid>
    {
        std::size_t operator()(const Pal::Guid& guid) const noexcept;
    };
}
