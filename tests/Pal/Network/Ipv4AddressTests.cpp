/*
 * Tests IPv4 text conversion: the rules InetAton applies, the parse and format helpers, address
 * classes by leading byte, and GetHostNameForAddress. FromBytes copies four bytes in order into a
 * 32-bit value, so the result is in network byte order on any host. That makes it directly
 * comparable with the inet_addr and htonl values used as references.
 */
#include "Pal/Network/Ipv4Address.h"

#include "NetworkTestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <array>
#include <cstring>

namespace
{
    std::uint32_t FromBytes(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d)
    {
        const std::uint8_t bytes[4] = {a, b, c, d};
        std::uint32_t address = 0;
        std::memcpy(&address, bytes, sizeof(bytes));
        return address;
    }

    struct AtonCase
    {
        const char* text;
        bool valid;
        std::array<std::uint8_t, 4> bytes;
    };
}

TEST(InetAtonTest, ParsesOnlyFourDottedParts)
{
    // Accepted: a single trailing dot, leading zeros read as decimal ("001" is 1), and "1x.2.3.4"
    // read as 1.2.3.4. Refused: three or five parts, a doubled dot, a part above 255, an overlong
    // part, a sign, a leading space and empty text.
    const AtonCase cases[] = {
        {"10.0.0.1", true, {10, 0, 0, 1}},
        {"255.255.255.255", true, {255, 255, 255, 255}},
        {"1x.2.3.4", true, {1, 2, 3, 4}},
        {"1.2.3.4.", true, {1, 2, 3, 4}},
        {"001.002.003.004", true, {1, 2, 3, 4}},
        {"10.0.0", false, {}},
        {"10.0.0.1.2", false, {}},
        {"1.2.3.4..", false, {}},
        {"256.1.1.1", false, {}},
        {"1.2.3.99999999999", false, {}},
        {"1..2.3", false, {}},
        {"-1.2.3.4", false, {}},
        {" 1.2.3.4", false, {}},
        {"", false, {}},
    };
    for (const AtonCase& test : cases)
    {
        SCOPED_TRACE(test.text);
        // No case produces this sentinel value, so it shows whether a failed parse wrote to the
        // output.
        std::uint32_t address = 0xDEADBEEF;
        EXPECT_EQ(Pal::Network::InetAton(test.text, &address), test.valid);
        if (test.valid)
            EXPECT_EQ(address, FromBytes(test.bytes[0], test.bytes[1], test.bytes[2], test.bytes[3]));
        else
            EXPECT_EQ(address, 0xDEADBEEFu) << "the result is written only on success";
    }
}

TEST(InetAtonTest, NullArgumentsThrow)
{
    std::uint32_t address = 0;
    // A null text or a null result pointer makes the call fail, and the message names the
    // argument.
    EXPECT_EQ(NetworkTests::FailureText([&] { Pal::Network::InetAton(nullptr, &address); }), "Invalid inet_aton cp");
    EXPECT_EQ(NetworkTests::FailureText([&] { Pal::Network::InetAton("1.2.3.4", nullptr); }),
              "Invalid inet_aton inp");
}

TEST(Ipv4AddressTest, ParseAndFormat)
{
    const std::uint32_t address = FromBytes(192, 168, 1, 20);
    EXPECT_EQ(Pal::Network::FormatIpv4Address(address), "192.168.1.20");
    EXPECT_EQ(Pal::Network::ParseIpv4Address("192.168.1.20"), address);
    // The result agrees with the C library's inet_addr for the same text.
    EXPECT_EQ(Pal::Network::ParseIpv4Address("192.168.1.20"), inet_addr("192.168.1.20"));
    // A host name is not an address here, so parsing fails with this text.
    EXPECT_EQ(NetworkTests::FailureText([] { Pal::Network::ParseIpv4Address("host.example"); }),
              "Failed to convert address for host.example");

    std::uint32_t parsed = 7;
    // Unlike InetAton, TryParseIpv4Address sets the output to 0 on failure.
    EXPECT_FALSE(Pal::Network::TryParseIpv4Address("", parsed));
    EXPECT_EQ(parsed, 0u);
    parsed = 7;
    EXPECT_FALSE(Pal::Network::TryParseIpv4Address("1.2.3", parsed));
    EXPECT_EQ(parsed, 0u);
    EXPECT_TRUE(Pal::Network::TryParseIpv4Address("127.0.0.1", parsed));
    EXPECT_EQ(parsed, htonl(INADDR_LOOPBACK));

    in_addr loopback = {};
    loopback.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(Pal::Network::InetNtop(&loopback), "127.0.0.1");
}

TEST(Ipv4AddressTest, ClassesFollowTheLeadingByte)
{
    // The leading byte picks the class: 0–127 is 1, 128–191 is 2, 192–223 is 3, 224–239 is 4 and
    // 240–255 is 5. Both edges of each range are checked.
    const std::pair<std::uint8_t, std::int32_t> cases[] = {{0, 1},   {127, 1}, {128, 2}, {191, 2}, {192, 3},
                                                           {223, 3}, {224, 4}, {239, 4}, {240, 5}, {255, 5}};
    for (const auto& test : cases)
        EXPECT_EQ(Pal::Network::GetIpv4AddressClass(FromBytes(test.first, 1, 2, 3)), test.second)
            << static_cast<int>(test.first);
}

TEST(Ipv4AddressTest, HostNamesOnlyForSpecialAddresses)
{
    NetworkTests::LogCapture log;
    std::string name = "old";
    EXPECT_TRUE(Pal::Network::GetHostNameForAddress("0.0.0.0", name));
    EXPECT_EQ(name, "INADDR_ANY");
    EXPECT_TRUE(Pal::Network::GetHostNameForAddress("255.255.255.255", name));
    EXPECT_EQ(name, "INADDR_BROADCAST");
    EXPECT_TRUE(Pal::Network::GetHostNameForAddress("server.example", name));
    EXPECT_EQ(name, "server.example");
    EXPECT_TRUE(Pal::Network::GetHostNameForAddress("", name));
    EXPECT_EQ(name, "");

    name = "old";
    // Any other numeric address returns false, clears the name and logs a warning.
    EXPECT_FALSE(Pal::Network::GetHostNameForAddress("10.1.2.3", name));
    EXPECT_EQ(name, "");
    EXPECT_TRUE(log.Contains(Pal::Logging::Warning, "GetHostByIpv4Address NOT IMPLEMENTED on Windows"));
}
