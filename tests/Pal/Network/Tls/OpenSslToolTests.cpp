#include "Pal/Network/SslStream.h"
#include "Pal/Network/TlsSetup.h"

#include "support/ChildProcess.h"
#include "support/TlsTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

// Interoperation with OpenSSL's own client and server programs over loopback.
namespace
{
    using namespace TlsTests;

    constexpr std::chrono::seconds ToolWait(20);

    struct ProtocolCase
    {
        const char* name;
        std::vector<std::string> options;
        // The start of the cipher the server reports: a TLS 1.3 suite, or ECDHE under TLS 1.2.
        std::string cipher;
    };

    const std::vector<ProtocolCase> ProtocolCases = {
        {"newest protocol", {}, "CIPHER is TLS_"},
        {"TLS 1.2 only", {"-tls1_2"}, "CIPHER is ECDHE-"},
    };

    class OpenSslToolTest : public TlsTest
    {
    };

    TEST_F(OpenSslToolTest, OpenSslClientTalksToAStreamServer)
    {
        const TlsCredentials& credentials = GetCredentials();
        for (const ProtocolCase& protocol : ProtocolCases)
        {
            SCOPED_TRACE(protocol.name);
            auto listener = MakeListener();
            std::vector<std::string> arguments = {"openssl", "s_client", "-connect",
                                                  "127.0.0.1:" + std::to_string(PortOf(*listener)), "-quiet"};
            arguments.insert(arguments.end(), protocol.options.begin(), protocol.options.end());
            ChildProcess client(arguments);

            auto accepted = listener->Accept(AcceptTimeoutSeconds);
            auto server = Pal::Network::AcceptTlsWithPemText(accepted, credentials.certificateText,
                                                             credentials.keyText, PeerTimeoutMilliseconds);

            client.WriteInput("hello from s_client\n");
            EXPECT_EQ("hello from s_client\n", ReadUntil(*server, "\n"));
            server->Write("hello from the stream\n");
            EXPECT_TRUE(client.WaitForOutput("hello from the stream\n", ToolWait)) << client.Output();

            // Closing the stream ends the client's session.
            server->Close();
            EXPECT_TRUE(client.WaitForExit(ToolWait).has_value()) << client.Output();
        }
    }

    TEST_F(OpenSslToolTest, ConnectTlsTalksToOpenSslServerWithACertificateForAnotherName)
    {
        const TlsCredentials& credentials = GetCredentials();
        for (const ProtocolCase& protocol : ProtocolCases)
        {
            SCOPED_TRACE(protocol.name);
            std::vector<std::string> arguments = {"openssl", "s_server", "-accept", "127.0.0.1:0",
                                                  "-cert", NarrowPath(credentials.certificatePath),
                                                  "-key", NarrowPath(credentials.keyPath), "-naccept", "1"};
            arguments.insert(arguments.end(), protocol.options.begin(), protocol.options.end());
            ChildProcess server(arguments);

            const std::string announcement = "ACCEPT 127.0.0.1:";
            ASSERT_TRUE(server.WaitForOutput(announcement, ToolWait)) << server.Output();
            const std::size_t portStart = server.Output().find(announcement) + announcement.size();
            ASSERT_TRUE(server.WaitForOutput("\n", ToolWait));
            const int port = std::stoi(server.Output().substr(portStart));

            auto client = Pal::Network::ConnectTls("127.0.0.1", port, PeerTimeoutMilliseconds);
            ASSERT_TRUE(client->IsConnected());
            client->Write("hello from the stream\n");
            EXPECT_TRUE(server.WaitForOutput("hello from the stream\n", ToolWait)) << server.Output();
            server.WriteInput("hello from s_server\n");
            EXPECT_EQ("hello from s_server\n", ReadUntil(*client, "\n"));
            EXPECT_NE(std::string::npos, server.Output().find(protocol.cipher)) << server.Output();
        }
    }
}
