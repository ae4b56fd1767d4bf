/*
 * Parses, formats and classifies IPv4 addresses kept as 32-bit values in network byte order. Bytes
 * are read by copying the value's memory, so the first dotted number is always bytes[0] whatever
 * the host's byte order. Parsing is a hand-written dotted-decimal reader that ParseIpv4Address and
 * TryParseIpv4Address wrap.
 */
#include "Pal/Network/Ipv4Address.h"

#include "Pal/ArgumentChecks.h"
#include "Pal/Logging/Logging.h"
#include "Pal/RuntimeException.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>

namespace Pal::Network
{
    namespace
    {
        bool IsDigit(char c)
        {
            return c >= '0' && c <= '9';
        }

        void AddressToBytes(std::uint32_t address, std::uint8_t (&bytes)[4])
        {
            std::memcpy(bytes, &address, sizeof(bytes));
        }
    }

    bool InetAton(const char* text, std::uint32_t* address)
    {
        if (text == nullptr)
            Throw("Invalid inet_aton cp");
        if (address == nullptr)
            Throw("Invalid inet_aton inp");

        std::uint8_t bytes[4] = {};
        int parts = 0;
        const char* position = text;
        if (*position == '\0')
            return false;
        while (*position != '\0')
        {
            // A fifth part, or a part that does not start with a digit, fails: "1.2.3.4.5" stops
            // here at "5", and "1..2" stops at the second ".".
            if (parts == 4 || !IsDigit(*position))
                return false;
            unsigned value = 0;
            while (IsDigit(*position))
            {
                value = value * 10 + static_cast<unsigned>(*position - '0');
                // Checking after each digit rejects "256" as soon as it is read and keeps long
                // digit runs from overflowing value.
                if (value > 255)
                    return false;
                ++position;
            }
            while (*position != '\0' && *position != '.')
                ++position;
            bytes[parts++] = static_cast<std::uint8_t>(value);
            if (*position == '.')
                ++position;
        }
        // "1.2.3" ends with three parts and fails.
        if (parts != 4)
            return false;
        std::memcpy(address, bytes, sizeof(bytes));
        return true;
    }

    std::uint32_t ParseIpv4Address(const std::string& text)
    {
        std::uint32_t address = 0;
        if (!InetAton(text.c_str(), &address))
            Throw("Failed to convert address for ", text);
        return address;
    }

    bool TryParseIpv4Address(const std::string& text, std::uint32_t& address)
    {
        address = 0;
        if (text.empty())
            return false;
        return InetAton(text.c_str(), &address);
    }

    std::string FormatIpv4Address(std::uint32_t address)
    {
        std::uint8_t bytes[4];
        AddressToBytes(address, bytes);
        return std::to_string(bytes[0]) + "." + std::to_string(bytes[1]) + "." + std::to_string(bytes[2]) + "." +
               std::to_string(bytes[3]);
    }

    std::string InetNtop(const in_addr* address)
    {
        CheckNotNull(address, "address");
        char buffer[64] = {};
        // The 64-byte buffer is larger than any IPv4 text; a failure gives the empty text rather
        // than throwing.
        if (inet_ntop(AF_INET, address, buffer, sizeof(buffer)) == nullptr)
            return std::string();
        return buffer;
    }

    std::int32_t GetIpv4AddressClass(std::uint32_t address)
    {
        std::uint8_t bytes[4];
        AddressToBytes(address, bytes);
        const std::uint8_t leading = bytes[0];
        if (leading <= 127)
            return 1;
        if (leading <= 191)
            return 2;
        if (leading <= 223)
            return 3;
        if (leading <= 239)
            return 4;
        return 5;
    }

    bool GetHostNameForAddress(const std::string& addressText, std::string& name)
    {
        std::uint32_t address = 0;
        if (!TryParseIpv4Address(addressText, address))
        {
            name = addressText;
            return true;
        }
        // htonl puts the constants in the same network order as the parsed value before they are
        // compared.
        if (address == htonl(INADDR_ANY))
        {
            name = "INADDR_ANY";
            return true;
        }
        if (address == htonl(INADDR_BROADCAST))
        {
            name = "INADDR_BROADCAST";
            return true;
        }
        name.clear();
        PAL_LOG(Logging::Warning, "GetHostByIpv4Address NOT IMPLEMENTED on Windows");
        return false;
    }
}
