/*
 * Lists the machine's network interfaces as NetworkAdapter values. ReadInterfaces walks the
 * getifaddrs list, which has one entry per address, merges the entries by interface name into
 * InterfaceInfo records and orders those by interface index. ReadNetworkAdapters keeps the
 * interfaces that are up and have an IPv4 address and names them dev0, dev1 and so on in that
 * order, and GetNetworkAdapters then sorts the result by name.
 */
#include "Pal/Network/NetworkAdapter.h"

#include "Pal/Logging/Logging.h"
#include "Pal/Network/Ipv4Address.h"
#include "Pal/RuntimeException.h"
#include "Pal/SystemUtilities.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace Pal::Network
{
    namespace
    {
        struct InterfaceListDeleter
        {
            void operator()(ifaddrs* list) const { freeifaddrs(list); }
        };

        // What the system reports about one interface across its address entries.
        struct InterfaceInfo
        {
            std::string name;
            unsigned index = 0;
            unsigned flags = 0;
            bool hasIpv4 = false;
            in_addr ipv4 = {};
            bool hasLinkLayer = false;
            std::vector<std::uint8_t> hardwareAddress;
        };

        // An address label such as "eth0:1" belongs to the interface "eth0".
        std::string InterfaceName(const char* entryName)
        {
            const std::string name = entryName == nullptr ? std::string() : std::string(entryName);
            return name.substr(0, name.find(':'));
        }

        // The first entry seen for a name fixes its index and flags; later entries with that name
        // change neither.
        InterfaceInfo& FindOrAdd(std::vector<InterfaceInfo>& interfaces, const std::string& name, unsigned flags)
        {
            for (InterfaceInfo& info : interfaces)
            {
                if (info.name == name)
                    return info;
            }
            InterfaceInfo info;
            info.name = name;
            // if_nametoindex gives 0 for a name the system does not know, and the sort below moves
            // such interfaces to the end.
            info.index = if_nametoindex(name.c_str());
            info.flags = flags;
            interfaces.push_back(std::move(info));
            // The reference stays valid only until the next push_back; ReadInterfaces finishes
            // using it before it calls again.
            return interfaces.back();
        }

        std::vector<InterfaceInfo> ReadInterfaces()
        {
            ifaddrs* rawList = nullptr;
            if (getifaddrs(&rawList) != 0)
            {
                const int error = errno;
                // errno is saved first so that nothing called afterwards can change it.
                Throw("getifaddrs: ", GetSystemErrorMessage(error));
            }
            const std::unique_ptr<ifaddrs, InterfaceListDeleter> list(rawList);

            std::vector<InterfaceInfo> interfaces;
            for (const ifaddrs* entry = list.get(); entry != nullptr; entry = entry->ifa_next)
            {
                InterfaceInfo& info = FindOrAdd(interfaces, InterfaceName(entry->ifa_name), entry->ifa_flags);
                // An entry without an address has already created its interface above, so an
                // interface with no addresses keeps only its name, index and flags.
                if (entry->ifa_addr == nullptr)
                    continue;
                // Only the first IPv4 address per interface is kept; an alias such as "eth0:1"
                // counts only if it comes before any other eth0 address.
                if (entry->ifa_addr->sa_family == AF_INET && !info.hasIpv4)
                {
                    sockaddr_in address;
                    std::memcpy(&address, entry->ifa_addr, sizeof(address));
                    info.ipv4 = address.sin_addr;
                    info.hasIpv4 = true;
                }
                else if (entry->ifa_addr->sa_family == AF_PACKET && !info.hasLinkLayer)
                {
                    sockaddr_ll linkLayer;
                    std::memcpy(&linkLayer, entry->ifa_addr, sizeof(linkLayer));
                    // The length is capped at the eight-byte sll_addr array, so the copy never
                    // reads past it; Ethernet reports 6.
                    const std::size_t length = std::min<std::size_t>(linkLayer.sll_halen, sizeof(linkLayer.sll_addr));
                    info.hardwareAddress.assign(linkLayer.sll_addr, linkLayer.sll_addr + length);
                    info.hasLinkLayer = true;
                }
            }
            // The system's interface order, so that the "devN" names stay the same from run to run.
            std::stable_sort(interfaces.begin(), interfaces.end(),
                             [](const InterfaceInfo& left, const InterfaceInfo& right) {
                                 // Index 0 sorts after every known index, and two zeros compare
                                 // equal, so stable_sort keeps their listing order: indices 2, 0,
                                 // 1 come out as 1, 2, 0.
                                 if (left.index == 0 || right.index == 0)
                                     return left.index != 0 && right.index == 0;
                                 return left.index < right.index;
                             });
            return interfaces;
        }

        NetworkAdapter MakeAdapter(const InterfaceInfo& info, std::size_t position)
        {
            NetworkAdapter adapter;
            // position is the number of adapters already accepted, so skipped interfaces leave no
            // gap in the devN names.
            adapter.SetName("dev" + std::to_string(position));
            adapter.SetAddress(info.ipv4.s_addr);

            const bool loopback = (info.flags & IFF_LOOPBACK) != 0;
            adapter.SetKind(loopback ? NetworkAdapter::LoopbackKind : NetworkAdapter::EthernetKind);
            // The loopback interface reports an all-zero hardware address; it has none.
            if (!loopback)
            {
                const std::size_t length = info.hardwareAddress.size();
                // Six bytes is an Ethernet-style address; any other nonzero length is logged, and
                // the adapter keeps no physical address.
                if (length == 6)
                    adapter.SetPhysicalAddress(info.hardwareAddress);
                else if (length != 0)
                    PAL_LOG(Logging::Warning,
                            "Adapter '" << info.name << "' has unexpected physical address (" << length << " bytes)");
            }
            return adapter;
        }
    }

    void NetworkAdapter::SetAddress(std::uint32_t value)
    {
        address = value;
        // The dotted text is stored alongside the value, so it is built once per change.
        addressText = FormatIpv4Address(value);
    }

    std::string NetworkAdapter::GetMacAddressString() const
    {
        static const char digits[] = "0123456789ABCDEF";
        std::string text;
        for (std::size_t i = 0; i < physicalAddress.size(); ++i)
        {
            if (i > 0)
                text += ':';
            // Each byte gives two uppercase hex digits, so 0x1A gives "1A" and six bytes read like
            // "00:1A:2B:3C:4D:5E"; no physical address gives the empty text.
            text += digits[physicalAddress[i] >> 4];
            text += digits[physicalAddress[i] & 0x0F];
        }
        return text;
    }

    std::vector<NetworkAdapter> ReadNetworkAdapters()
    {
        std::vector<NetworkAdapter> adapters;
        for (const InterfaceInfo& info : ReadInterfaces())
        {
            if ((info.flags & IFF_UP) == 0 || !info.hasIpv4)
            {
                PAL_LOG(Logging::Debug, "Adapter '" << info.name << "' is down or non-IPv4");
                continue;
            }
            PAL_LOG(Logging::Debug, "Using adapter '" << info.name << "'");
            adapters.push_back(MakeAdapter(info, adapters.size()));
        }
        return adapters;
    }

    std::vector<NetworkAdapter> GetNetworkAdapters()
    {
        std::vector<NetworkAdapter> adapters = ReadNetworkAdapters();
        // The comparison is on text, so with eleven adapters dev10 sorts between dev1 and dev2.
        std::sort(adapters.begin(), adapters.end(), [](const NetworkAdapter& left, const NetworkAdapter& right) {
            return left.GetName() < right.GetName();
        });
        return adapters;
    }
}
