/*
 * Tests NetworkAdapter's MAC text and the adapter list built from the machine's real interfaces,
 * with networking started by the fixture. Adapters are expected to be named "dev0" to "devN-1",
 * one name each, in strictly increasing text order. The adapter with the loopback address is
 * LoopbackKind and every other adapter is EthernetKind.
 */
#include "Pal/Network/Ipv4Address.h"
#include "Pal/Network/NetworkAdapter.h"
#include "Pal/Network/NetworkInitializer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <set>
#include <string>

namespace
{
    class NetworkAdapterListTest : public ::testing::Test
    {
    protected:
        Pal::Network::NetworkInitializer network;
    };
}

TEST(NetworkAdapterTest, MacAddressText)
{
    Pal::Network::NetworkAdapter adapter;
    EXPECT_EQ(adapter.GetMacAddressString(), "");
    adapter.SetPhysicalAddress({0, 26, 43, 60, 77, 94});
    // Each byte becomes two uppercase hex digits joined by colons, so 26 becomes "1A". There is no
    // fixed length: two bytes give "FF:0A" and none gives "".
    EXPECT_EQ(adapter.GetMacAddressString(), "00:1A:2B:3C:4D:5E");
    adapter.SetPhysicalAddress({0xFF, 0x0A});
    EXPECT_EQ(adapter.GetMacAddressString(), "FF:0A");
}

TEST_F(NetworkAdapterListTest, AdaptersListLoopbackAndAreSortedByName)
{
    const std::vector<Pal::Network::NetworkAdapter> adapters = Pal::Network::GetNetworkAdapters();
    ASSERT_FALSE(adapters.empty());

    std::set<std::string> expectedNames;
    // With N adapters, the expected names are dev0 to devN-1.
    for (std::size_t i = 0; i < adapters.size(); ++i)
        expectedNames.insert("dev" + std::to_string(i));
    std::set<std::string> names;
    bool sawLoopback = false;
    for (std::size_t i = 0; i < adapters.size(); ++i)
    {
        const Pal::Network::NetworkAdapter& adapter = adapters[i];
        SCOPED_TRACE(adapter.GetName());
        names.insert(adapter.GetName());
        if (i > 0)
        {
            // The check is strict text order, so duplicates fail. With eleven or more adapters,
            // "dev10" sorts before "dev2".
            EXPECT_LT(adapters[i - 1].GetName(), adapter.GetName()) << "textual order";
        }
        EXPECT_EQ(adapter.GetAddressText(), Pal::Network::FormatIpv4Address(adapter.GetAddress()));
        // Every listed adapter has an IPv4 address, and its text form matches FormatIpv4Address.
        EXPECT_NE(adapter.GetAddress(), 0u);
        // A MAC is either absent or six bytes long; loopback has none.
        EXPECT_TRUE(adapter.GetPhysicalAddress().empty() || adapter.GetPhysicalAddress().size() == 6);
        if (adapter.GetAddress() == htonl(INADDR_LOOPBACK))
        {
            sawLoopback = true;
            EXPECT_EQ(adapter.GetKind(), Pal::Network::NetworkAdapter::LoopbackKind);
            EXPECT_TRUE(adapter.GetPhysicalAddress().empty());
        }
        else
        {
            EXPECT_EQ(adapter.GetKind(), Pal::Network::NetworkAdapter::EthernetKind);
        }
    }
    EXPECT_EQ(names, expectedNames);
    EXPECT_TRUE(sawLoopback);

    // The same machine lists the same adapters under the same names.
    const std::vector<Pal::Network::NetworkAdapter> again = Pal::Network::GetNetworkAdapters();
    // A second call must give the same names and addresses in the same order.
    ASSERT_EQ(again.size(), adapters.size());
    for (std::size_t i = 0; i < adapters.size(); ++i)
    {
        EXPECT_EQ(again[i].GetName(), adapters[i].GetName());
        EXPECT_EQ(again[i].GetAddress(), adapters[i].GetAddress());
    }
}
