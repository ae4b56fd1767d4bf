#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Pal::Network
{
    // One network interface of the machine as the server lists and picks them.
    class NetworkAdapter
    {
    public:
        static constexpr std::int32_t EthernetKind = 2;
        static constexpr std::int32_t LoopbackKind = 4;

        const std::string& GetName() const { return name; }
        void SetName(const std::string& value) { name = value; }

        // The dotted text and the value (network byte order) of the IPv4 address; empty and 0 for none.
        const std::string& GetAddressText() const { return addressText; }
        void SetAddressText(const std::string& value) { addressText = value; }
        std::uint32_t GetAddress() const { return address; }
        // Stores the value and its dotted text together.
        void SetAddress(std::uint32_t value);

        const std::vector<std::uint8_t>& GetPhysicalAddress() const { return physicalAddress; }
        void SetPhysicalAddress(const std::vector<std::uint8_t>& value) { physicalAddress = value; }

        std::int32_t GetKind() const { return kind; }
        void SetKind(std::int32_t value) { kind = value; }

        // Upper-case hexadecimal byte pairs joined by ":"; empty without a physical address.
        std::string GetMacAddressString() const;

    private:
        std::string name;
        std::string addressText;
        std::uint32_t address = 0;
        std::vector<std::uint8_t> physicalAddress;
        std::int32_t kind = EthernetKind;
    };

    // The interfaces that are up and have an IPv4 address, named "dev0", "dev1"... in the system's
    // interface order, returned sorted by name.
    std::vector<NetworkAdapter> GetNetworkAdapters();
    // The same list in the system's interface order.
    std::vector<NetworkAdapter> ReadNetworkAdapters();
}
