#pragma once

#include <cstdint>
#include <string>

namespace Vantorel::Core::Types
{
    // A major and a minor number; "7.7" as text. A third number is never part of it.
    class SoftwareVersion
    {
    public:
        constexpr SoftwareVersion() = default;
        constexpr SoftwareVersion(std::int32_t major, std::int32_t minor) : major_(major), minor_(minor) {}

        // The empty text is 5.2 (a peer that states no version). Otherwise the text is split at "."
        // with every field trimmed; the first field is the major number, the second (when present)
        // the minor number, else 0; further fields are ignored. A field that does not start with a
        // number throws std::invalid_argument "invalid stoi argument", one outside 32 bits
        // std::out_of_range "stoi argument out of range".
        static SoftwareVersion Parse(const std::string& text);
        // The same, but the empty text throws "Zero size not expected: versionString".
        static SoftwareVersion FromVersionString(const std::string& versionString);

        std::string ToString() const;

        constexpr std::int32_t GetMajor() const noexcept { return major_; }
        constexpr std::int32_t GetMinor() const noexcept { return minor_; }

        friend constexpr bool operator==(const SoftwareVersion& a, const SoftwareVersion& b) noexcept
        {
            return a.major_ == b.major_ && a.minor_ == b.minor_;
        }
        friend constexpr bool operator!=(const SoftwareVersion& a, const SoftwareVersion& b) noexcept { return !(a == b); }
        friend constexpr bool operator<(const SoftwareVersion& a, const SoftwareVersion& b) noexcept
        {
            return a.major_ < b.major_ || (a.major_ == b.major_ && a.minor_ < b.minor_);
        }
        friend constexpr bool operator>(const SoftwareVersion& a, const SoftwareVersion& b) noexcept { return b < a; }
        friend constexpr bool operator<=(const SoftwareVersion& a, const SoftwareVersion& b) noexcept { return !(b < a); }
        friend constexpr bool operator>=(const SoftwareVersion& a, const SoftwareVersion& b) noexcept { return !(a < b); }

    private:
        std::int32_t major_ = 0;
        std::int32_t minor_ = 0;
    };

    // The version every message states about its sender.
    constexpr SoftwareVersion SenderSoftwareVersion{7, 7};

    // The full version text, "7.7.0".
    const std::string& GetSoftwareVersionString();
    // GetSoftwareVersionString read as a version: 7.7.
    const SoftwareVersion& GetCurrentSoftwareVersion();

    // The name, the full version, the operating system and the architecture, for instance
    // "Vantorel 7.7.0, Linux/x86_64".
    std::string BuildVersionText(const std::string& name);
}
