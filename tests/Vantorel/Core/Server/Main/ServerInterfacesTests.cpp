/*
 * Tests how the server picks the adapters it serves on, how a port of zero falls back to a
 * default, how it plans each interface's ports and how it logs them. Two helpers build adapters
 * and reduce results to names. Case tables drive SelectServerInterfaces and PlanServerPorts. A
 * mocked configuration callback supplies the configured interfaces and ports.
 */
#include "Vantorel/Core/Server/ServerInterfaces.h"

#include "Pal/Network/Ipv4Address.h"

#include "Vantorel/Core/Server/ServerTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{
    using namespace Vantorel::Core::Server;
    using Pal::Network::NetworkAdapter;
    using Testing::LogCapture;
    using Testing::MockConfigurationCallback;
    using ::testing::_;
    using ::testing::NiceMock;
    using ::testing::Return;

    // Only a non-loopback adapter gets a physical address, so the log shows "mac: loopback" for
    // the loopback and 00:1A:2B:3C:4D:5E for the others.
    NetworkAdapter MakeAdapter(const std::string& name, const std::string& address, bool loopback)
    {
        NetworkAdapter adapter;
        adapter.SetName(name);
        adapter.SetAddress(Pal::Network::ParseIpv4Address(address));
        adapter.SetKind(loopback ? NetworkAdapter::LoopbackKind : NetworkAdapter::EthernetKind);
        if (!loopback)
            adapter.SetPhysicalAddress({0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E});
        return adapter;
    }

    // Keeps adapter order, so comparing name vectors also checks the order the selection returned.
    std::vector<std::string> Names(const std::vector<NetworkAdapter>& adapters)
    {
        std::vector<std::string> names;
        for (const NetworkAdapter& adapter : adapters)
            names.push_back(adapter.GetName());
        return names;
    }

    TEST(ServerInterfaces, SelectsEveryAdapterOrTheLoopbackFollowedByTheConfiguredOnes)
    {
        const NetworkAdapter wired = MakeAdapter("dev0", "192.0.2.2", false);
        const NetworkAdapter loopback = MakeAdapter("dev1", "127.0.0.1", true);
        const NetworkAdapter wireless = MakeAdapter("dev2", "198.51.100.7", false);
        const std::vector<NetworkAdapter> adapters = {wired, loopback, wireless};

        struct Case
        {
            std::string name;
            std::vector<std::string> configured;
            std::vector<NetworkAdapter> adapters;
            std::vector<std::string> expected;
        };
        // Names, the empty string, a foreign address and a three-part address match no adapter,
        // leaving only the loopback. Without a loopback adapter only the matches remain.
        const std::vector<Case> cases = {
            {"nothing configured", {}, adapters, {"dev0", "dev1", "dev2"}},
            {"one configured address", {"198.51.100.7"}, adapters, {"dev1", "dev2"}},
            {"configuration order", {"198.51.100.7", "192.0.2.2"}, adapters, {"dev1", "dev2", "dev0"}},
            {"names and foreign addresses add nothing", {"localhost", "loopback", "", "10.9.9.9", "1.2.3"}, adapters,
             {"dev1"}},
            {"the loopback address is listed once", {"127.0.0.1"}, adapters, {"dev1"}},
            {"an address configured twice is listed once", {"192.0.2.2", "192.0.2.2"}, adapters, {"dev1", "dev0"}},
            {"no loopback adapter", {"192.0.2.2"}, {wired, wireless}, {"dev0"}},
        };
        // The case name is streamed into each failure message so a failing row can be identified.
        for (const Case& c : cases)
            EXPECT_EQ(c.expected, Names(SelectServerInterfaces(c.configured, c.adapters))) << c.name;
    }

    TEST(ServerInterfaces, ParsesOnlyDottedAddresses)
    {
        EXPECT_EQ(Pal::Network::ParseIpv4Address("192.168.1.20"), ParseInterfaceAddress("192.168.1.20"));
        for (const std::string text : {"", "localhost", "loopback", "192.168.1", "256.1.1.1", "host.example"})
            EXPECT_FALSE(ParseInterfaceAddress(text).has_value()) << text;
    }

    TEST(ServerInterfaces, APortOfZeroStandsForTheDefault)
    {
        NiceMock<MockConfigurationCallback> configuration;
        const NetworkAdapter loopback = MakeAdapter("dev1", "127.0.0.1", true);

        // Each getter must be called exactly twice, answering 0 and then a real port, so each pair
        // of checks below sees the default first (30303, 30304, 5001) and then the configured
        // value unchanged.
        EXPECT_CALL(configuration, GetControlPort(_)).WillOnce(Return(0)).WillOnce(Return(40000));
        EXPECT_CALL(configuration, GetTcpDataPort(_)).WillOnce(Return(0)).WillOnce(Return(40001));
        EXPECT_CALL(configuration, GetUdpDataPort()).WillOnce(Return(0)).WillOnce(Return(40002));

        EXPECT_EQ(30303, ControlPortOrDefault(configuration, loopback));
        EXPECT_EQ(40000, ControlPortOrDefault(configuration, loopback));
        EXPECT_EQ(30304, TcpDataPortOrDefault(configuration, loopback));
        EXPECT_EQ(40001, TcpDataPortOrDefault(configuration, loopback));
        EXPECT_EQ(5001, FirstUdtDataPortOrDefault(configuration));
        EXPECT_EQ(40002, FirstUdtDataPortOrDefault(configuration));
    }

    // UDT ports are numbered up from the first UDT port, one per distinct address in list order.
    // dev3 shares dev0's address, so it reuses 5001. With first port 6000 and the loopback first,
    // dev1 gets 6000 and dev2 gets 6001.
    TEST(ServerInterfaces, ThePlanOfPortsIsWhatTheServerOpensOnEachInterface)
    {
        const NetworkAdapter wired = MakeAdapter("dev0", "192.0.2.2", false);
        const NetworkAdapter loopback = MakeAdapter("dev1", "127.0.0.1", true);
        const NetworkAdapter wireless = MakeAdapter("dev2", "198.51.100.7", false);
        // A second device with the first one's address shares its UDT port: ports go by address.
        const NetworkAdapter alias = MakeAdapter("dev3", "192.0.2.2", false);
        struct Case
        {
            std::string name;
            std::vector<std::string> configured;
            std::int32_t udpDataPort;
            std::vector<std::string> expected; // name:control/tcp/udt
        };
        // The control port comes back as 0 and so becomes 30303. The TCP data port is 40001, which
        // is not zero and passes through.
        const std::vector<Case> cases = {
            {"every adapter, default ports", {}, 0,
             {"dev0:30303/40001/5001", "dev1:30303/40001/5002", "dev2:30303/40001/5003", "dev3:30303/40001/5001"}},
            {"the loopback first, a configured first UDT port", {"198.51.100.7", "10.9.9.9"}, 6000,
             {"dev1:30303/40001/6000", "dev2:30303/40001/6001"}},
        };
        for (const Case& c : cases)
        {
            NiceMock<MockConfigurationCallback> configuration;
            // GetInterfaces fills its out parameter, so the action assigns the case's configured
            // list to it.
            ON_CALL(configuration, GetInterfaces(_)).WillByDefault([&](std::vector<std::string>& interfaces) {
                interfaces = c.configured;
            });
            ON_CALL(configuration, GetControlPort(_)).WillByDefault(Return(0));
            ON_CALL(configuration, GetTcpDataPort(_)).WillByDefault(Return(40001));
            ON_CALL(configuration, GetUdpDataPort()).WillByDefault(Return(c.udpDataPort));
            std::vector<std::string> planned;
            for (const InterfacePorts& ports : PlanServerPorts(configuration, {wired, loopback, wireless, alias}))
                planned.push_back(ports.networkInterface.GetName() + ":" + std::to_string(ports.controlPort) + "/" +
                                  std::to_string(ports.tcpDataPort) + "/" + std::to_string(ports.udtDataPort));
            EXPECT_EQ(c.expected, planned) << c.name;
        }
    }

    // Interfaces are logged in the order given, here loopback first.
    TEST(ServerInterfaces, LogsEachInterfaceWithItsPortsInListOrder)
    {
        NiceMock<MockConfigurationCallback> configuration;
        ON_CALL(configuration, GetControlPort(_)).WillByDefault(Return(0));
        ON_CALL(configuration, GetTcpDataPort(_)).WillByDefault(Return(40001));
        std::map<std::string, std::int32_t> udtPorts = {{"127.0.0.1", 5001}, {"192.0.2.2", 5002}};
        std::vector<std::string> asked;

        LogCapture log;
        // The callback records each address it is asked for. at() would throw for an address
        // missing from the map, so the lookups also check that only listed addresses are asked.
        LogAvailableInterfaces({MakeAdapter("dev1", "127.0.0.1", true), MakeAdapter("dev0", "192.0.2.2", false)},
                               configuration, [&](const std::string& address) {
                                   asked.push_back(address);
                                   return udtPorts.at(address);
                               });

        // A header line comes first, then one line per interface indented by four spaces, all at
        // Info level.
        const std::vector<std::pair<Pal::Logging::LogLevel, std::string>> expected = {
            {Pal::Logging::Info, "Available interfaces..."},
            {Pal::Logging::Info, "    dev1, mac: loopback, control port: 30303, tcp data port: 40001, udp data port: "
                                 "5001, address: 127.0.0.1"},
            {Pal::Logging::Info, "    dev0, mac: 00:1A:2B:3C:4D:5E, control port: 30303, tcp data port: 40001, udp "
                                 "data port: 5002, address: 192.0.2.2"},
        };
        EXPECT_EQ(expected, log.Lines());
        // One lookup per interface, in list order.
        EXPECT_EQ((std::vector<std::string>{"127.0.0.1", "192.0.2.2"}), asked);
    }
}
