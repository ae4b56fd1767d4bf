/*
 * Tests name resolution against the system resolver, with networking started by the fixture's
 * NetworkInitializer for each test. ResolveIpv4Addresses replaces the contents of its output
 * vector. On success it holds network-order addresses; on failure it is left empty and a resolver
 * error and message are recorded. ResolveAddress returns an AddressList, from which
 * FindIpv4AddrInfo picks the IPv4 entry.
 */
#include "Pal/Network/NameResolution.h"
#include "Pal/Network/NetworkInitializer.h"

#include "NetworkTestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstring>

namespace
{
    class NetworkLayerTest : public ::testing::Test
    {
    protected:
        Pal::Network::NetworkInitializer network;
    };
}

TEST_F(NetworkLayerTest, LocalhostResolvesToLoopback)
{
    // The vector is pre-filled to show that results replace its contents rather than being
    // appended.
    std::vector<std::uint32_t> addresses = {1, 2, 3};
    ASSERT_TRUE(Pal::Network::ResolveIpv4Addresses("localhost", addresses));
    EXPECT_NE(std::find(addresses.begin(), addresses.end(), htonl(INADDR_LOOPBACK)), addresses.end());
    EXPECT_EQ(Pal::Network::GetLastResolverError(), 0);

    ASSERT_TRUE(Pal::Network::ResolveIpv4Addresses("127.0.0.1", addresses));
    // Numeric text yields exactly the one address.
    EXPECT_EQ(addresses, std::vector<std::uint32_t>{htonl(INADDR_LOOPBACK)});
}

TEST_F(NetworkLayerTest, UnknownHostFailsWithResolverText)
{
    std::vector<std::uint32_t> addresses = {1};
    // The reserved .invalid domain never resolves, so this lookup always fails.
    EXPECT_FALSE(Pal::Network::ResolveIpv4Addresses("no-such-host.invalid", addresses));
    EXPECT_TRUE(addresses.empty());
    EXPECT_NE(Pal::Network::GetLastResolverError(), 0);
    EXPECT_FALSE(Pal::Network::GetLastResolverErrorMessage().empty());

    // An empty host name makes the call fail with this text instead of returning false.
    EXPECT_EQ(NetworkTests::FailureText([&] { Pal::Network::ResolveIpv4Addresses("", addresses); }),
              "Invalid hostname");
}

TEST_F(NetworkLayerTest, ResolveAddressGivesAPassiveStreamAddress)
{
    const Pal::Network::AddressList list = Pal::Network::ResolveAddress("127.0.0.1", 4711);
    const addrinfo* entry = Pal::Network::FindIpv4AddrInfo(list.get());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->ai_socktype, SOCK_STREAM);
    sockaddr_in address = {};
    // The length is checked so that the memcpy stays within the entry's address.
    ASSERT_GE(entry->ai_addrlen, sizeof(address));
    std::memcpy(&address, entry->ai_addr, sizeof(address));
    EXPECT_EQ(address.sin_addr.s_addr, htonl(INADDR_LOOPBACK));
    // The port is stored in network order; ntohs converts it back to 4711.
    EXPECT_EQ(ntohs(address.sin_port), 4711);

    // Without a host the passive address is the wildcard.
    const Pal::Network::AddressList any = Pal::Network::ResolveAddress("", 4711);
    const addrinfo* anyEntry = Pal::Network::FindIpv4AddrInfo(any.get());
    ASSERT_NE(anyEntry, nullptr);
    std::memcpy(&address, anyEntry->ai_addr, sizeof(address));
    EXPECT_EQ(address.sin_addr.s_addr, htonl(INADDR_ANY));

    EXPECT_EQ(NetworkTests::FailureText([] { Pal::Network::ResolveAddress("no-such-host.invalid", 1); }),
              "getaddrinfo failed for no-such-host.invalid:1");
}
