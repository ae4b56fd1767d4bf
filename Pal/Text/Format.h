#pragma once

#include <cstdint>
#include <string>

// Numbers as text for the user and the stored files. Nothing here depends on the process locale.
namespace Pal
{
    // "1.5 KB": steps of 1024, prefixes K M G T P, one decimal, unit "B". A negative count keeps the
    // plain unit ("-2048.0 B").
    std::string FormatByteCount(std::int64_t count);
    std::wstring FormatByteCountWide(std::int64_t count);
    // "1.5 Mbit": the same with steps of 1000 and unit "bit".
    std::string FormatBitCount(std::int64_t count);
    std::wstring FormatBitCountWide(std::int64_t count);

    // A number, optionally followed by a unit whose first letter counts: K M G T P scale by powers of
    // the base, "B" or "b" leave it, anything else leaves it and logs the warning "Unknown unit value".
    // No number gives 0. The result is truncated toward zero and held within the signed 64-bit range.
    std::int64_t ParseByteCount(const std::string& text);
    std::int64_t ParseByteCount(const std::wstring& text);
    std::int64_t ParseBitCount(const std::string& text);
    std::int64_t ParseBitCount(const std::wstring& text);
    // Base 1024 when binary, else 1000.
    std::int64_t ParseCount(const std::string& text, bool binary);
    std::int64_t ParseCount(const std::wstring& text, bool binary);

    // Fixed notation with exactly that many decimals (a negative number counts as 0).
    std::string FormatFixed(double value, int decimals);
    std::string FormatFixed(float value, int decimals);

    // Reads a number the way std::stoi does (leading white space, an optional sign, decimal digits up to
    // the first other character), independent of the locale and with the same failure texts on every
    // platform: std::invalid_argument "invalid stoi argument", std::out_of_range "stoi argument out of range".
    std::int32_t StringToInt32(const std::string& text);

    // True only for exactly "true" or "1".
    bool ParseBool(const std::string& text);
    // "1" or "0".
    const std::string& BoolToString(bool value);

    // Two-digit binary-coded decimal; values are held to 0..99 both ways.
    std::uint8_t FromBcd(std::uint8_t bcd);
    std::uint8_t ToBcd(std::uint8_t value);
}
