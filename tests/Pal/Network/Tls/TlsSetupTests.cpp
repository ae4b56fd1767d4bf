#include "Pal/Network/SslConnection.h"
#include "Pal/Network/SslContext.h"
#include "Pal/Network/TlsSetup.h"

#include "support/TlsTestSupport.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    using namespace TlsTests;
    using Pal::Network::SslConnection;
    using Pal::Network::SslContext;
    using Pal::Network::SslStreamException;

    const char* const KeyMismatch = "Private key does not match the public certificate\n";

    TEST(TlsPemTextCheck, AcceptsATextFramedAtEitherEndAndNothingElse)
    {
        const std::string certificateBody = "MIIB\n";
        const std::string begin = "-----BEGIN CERTIFICATE-----";
        const std::string end = "-----END CERTIFICATE-----";
        const std::string keyBegin = "-----BEGIN RSA PRIVATE KEY-----";
        const std::string keyEnd = "-----END RSA PRIVATE KEY-----";
        const std::string goodKey = keyBegin + "\nMIIE\n" + keyEnd + "\n";
        const std::string goodCertificate = begin + "\n" + certificateBody + end + "\n";

        struct Case
        {
            std::string name;
            std::string certificate;
            std::string key;
            std::string failure;
        };
        const std::vector<Case> cases = {
            {"both framed, final line breaks", goodCertificate, goodKey, ""},
            {"certificate framed only at its end", "\n" + certificateBody + end, goodKey, ""},
            {"key framed only at its end", goodCertificate, "  \nMIIE\n" + keyEnd, ""},
            {"blank line before and line break after the certificate", "\n" + goodCertificate, goodKey,
             "Invalid certificate string."},
            {"empty certificate", "", goodKey, "Invalid certificate string."},
            {"key of another certificate form", goodCertificate, begin + "\nMIIE\n" + end,
             "Invalid key string."},
            {"PKCS #8 key", goodCertificate, "-----BEGIN PRIVATE KEY-----\nMIIE\n-----END PRIVATE KEY-----\n",
             "Invalid key string."},
            {"blank line before and line break after the key", goodCertificate, "\n" + goodKey, "Invalid key string."},
            {"both bad: the certificate is reported", "x", "y", "Invalid certificate string."},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            if (c.failure.empty())
                EXPECT_NO_THROW(Pal::Network::CheckPemText(c.certificate, c.key));
            else
                EXPECT_EQ(c.failure, StreamFailure([&] { Pal::Network::CheckPemText(c.certificate, c.key); }));
        }
    }

    TEST(TlsPemTextCheck, GeneratedCredentialsPass)
    {
        const TlsCredentials& credentials = GetCredentials();
        EXPECT_NO_THROW(Pal::Network::CheckPemText(credentials.certificateText, credentials.keyText));
    }

    class TlsServerContextTest : public TlsTest
    {
    };

    TEST_F(TlsServerContextTest, LoadsMatchingCertificateAndKeyFromFilesAndText)
    {
        const TlsCredentials& credentials = GetCredentials();
        SslContext fromFiles =
            Pal::Network::MakeServerContextFromFiles(credentials.certificatePath, credentials.keyPath);
        EXPECT_NE(nullptr, fromFiles.GetHandle());
        EXPECT_EQ(Pal::Network::SslModeServer, fromFiles.GetMode());
        SslContext fromText = Pal::Network::MakeServerContextFromText(credentials.certificateText, credentials.keyText);
        EXPECT_NE(nullptr, fromText.GetHandle());
    }

    TEST_F(TlsServerContextTest, KeyOfAnotherCertificateIsAMismatch)
    {
        const TlsCredentials& credentials = GetCredentials();
        EXPECT_EQ(KeyMismatch, StreamFailure([&] {
                      Pal::Network::MakeServerContextFromFiles(credentials.certificatePath, credentials.otherKeyPath);
                  }));
        EXPECT_EQ(KeyMismatch, StreamFailure([&] {
                      Pal::Network::MakeServerContextFromText(credentials.certificateText, credentials.otherKeyText);
                  }));
    }

    TEST_F(TlsServerContextTest, FileFailuresNameTheFileThatIsWrong)
    {
        const TlsCredentials& credentials = GetCredentials();
        TestSupport::TemporaryFolder folder;
        const std::wstring missing = folder.WidePath() + L"/missing.pem";
        const std::wstring garbage = folder.WriteFile("garbage.pem", "not a PEM file\n").wstring();

        struct Case
        {
            const char* name;
            std::wstring certificate;
            std::wstring key;
            const char* failure;
        };
        const std::vector<Case> cases = {
            {"missing certificate", missing, credentials.keyPath, "Server SSL certificate path invalid."},
            {"missing key", credentials.certificatePath, missing, "Private key path invalid."},
            {"certificate file without certificate", garbage, credentials.keyPath,
             "Could establish server SSL certificate."},
            {"key file without key", credentials.certificatePath, garbage, "Could establish the SSL private key."},
            {"the key given as certificate", credentials.keyPath, credentials.keyPath,
             "Could establish server SSL certificate."},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(c.failure, StreamFailure([&] { Pal::Network::MakeServerContextFromFiles(c.certificate, c.key); }));
        }
    }

    TEST_F(TlsServerContextTest, TextFailuresAreRuntimeExceptionsWithTheirStepTexts)
    {
        const TlsCredentials& credentials = GetCredentials();
        struct Case
        {
            const char* name;
            std::string certificate;
            std::string key;
            const char* failure;
        };
        const std::string encryptedKeyHeader = "-----BEGIN RSA PRIVATE KEY-----\nProc-Type: 4,ENCRYPTED\n"
                                               "DEK-Info: AES-128-CBC,00112233445566778899AABBCCDDEEFF\n\n";
        const std::vector<Case> cases = {
            {"certificate text without certificate", "-----BEGIN CERTIFICATE-----\n", credentials.keyText,
             "PEM_read_bio_X509 failed."},
            {"key text without key", credentials.certificateText, "-----BEGIN RSA PRIVATE KEY-----\n",
             "Failed to create key bio."},
            // Refused rather than prompting for a pass phrase on the terminal.
            {"encrypted key", credentials.certificateText, encryptedKeyHeader + "AAAA\n-----END RSA PRIVATE KEY-----\n",
             "Failed to create key bio."},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            try
            {
                Pal::Network::MakeServerContextFromText(c.certificate, c.key);
                ADD_FAILURE() << "nothing was thrown";
            }
            catch (const SslStreamException& exception)
            {
                ADD_FAILURE() << "a stream exception: " << exception.what();
            }
            catch (const Pal::RuntimeException& exception)
            {
                EXPECT_EQ(std::string(c.failure), exception.what());
            }
        }
    }

    TEST_F(TlsServerContextTest, ModeAndHandleChecks)
    {
        SslContext empty;
        EXPECT_EQ("Context is null.", StreamFailure([&] { empty.CheckServer(); }));
        EXPECT_EQ("Must supply a valid SSL context.", StreamFailure([&] { SslConnection::Create(empty); }));

        SslContext client = SslContext::Create(Pal::Network::SslModeClient);
        EXPECT_EQ(Pal::Network::SslModeClient, client.GetMode());
        EXPECT_EQ("Context is not set to 'server'.", StreamFailure([&] { client.EnableAutomaticEcdh(); }));
        EXPECT_EQ("Context is not set to 'server'.",
                  StreamFailure([&] { client.UseCertificateFile(GetCredentials().certificatePath); }));
        // Any mode other than the server's makes a client.
        EXPECT_EQ(Pal::Network::SslModeClient, SslContext::Create(7).GetMode());

        SslConnection clientConnection = SslConnection::Create(client);
        EXPECT_EQ("Context is not set to 'server'.", StreamFailure([&] { clientConnection.Accept(); }));
        SslContext server = SslContext::Create(Pal::Network::SslModeServer);
        SslConnection serverConnection = SslConnection::Create(server);
        EXPECT_EQ("Context is not set to 'client'.", StreamFailure([&] { serverConnection.Connect(); }));

        SslConnection none;
        EXPECT_EQ("SSL context is currently invalid.", StreamFailure([&] { none.CheckClient(); }));
        EXPECT_NO_THROW(none.Shutdown());
    }

    TEST_F(TlsServerContextTest, ConnectionReadAndWriteArgumentsAreCheckedBeforeAnyIo)
    {
        SslContext client = SslContext::Create(Pal::Network::SslModeClient);
        SslConnection connection = SslConnection::Create(client);
        char buffer[16] = {};
        const std::string big(16385, 'x');
        EXPECT_EQ("Null pointer.", StreamFailure([&] { connection.Read(nullptr, 16); }));
        EXPECT_EQ("Buffer size cannot be less than or equal to zero.", StreamFailure([&] { connection.Read(buffer, 0); }));
        EXPECT_EQ("Null pointer.", StreamFailure([&] { connection.Write(nullptr, 1); }));
        EXPECT_EQ("Cannot write more than 16K per call.", StreamFailure([&] { connection.Write(big.data(), 16385); }));
        EXPECT_EQ("Data length cannot be negative.", StreamFailure([&] { connection.Write(buffer, -1); }));
    }

    class TlsSetupTest : public TlsTest
    {
    };

    TEST_F(TlsSetupTest, ConnectTlsRefusesBadArgumentsAndReportsConnectFailures)
    {
        EXPECT_EQ("Must specify a hostname.", StreamFailure([] { Pal::Network::ConnectTls("", 443, 1000); }));
        EXPECT_EQ("Port value cannot be negative.", StreamFailure([] { Pal::Network::ConnectTls("127.0.0.1", 0, 1000); }));
        EXPECT_EQ("Port value cannot be negative.",
                  StreamFailure([] { Pal::Network::ConnectTls("127.0.0.1", -5, 1000); }));

        // A port that was listening a moment ago and is now closed refuses the connection.
        int closedPort = 0;
        {
            auto listener = MakeListener();
            closedPort = PortOf(*listener);
        }
        const std::string failure = StreamFailure([&] { Pal::Network::ConnectTls("127.0.0.1", closedPort, 1000); });
        EXPECT_EQ(0u, failure.rfind("Connect to '127.0.0.1 :" + std::to_string(closedPort) + " ' failed: ", 0))
            << failure;
    }

    TEST_F(TlsSetupTest, AcceptChecksItsArgumentsAndLeavesTheSocketWithTheCaller)
    {
        const TlsCredentials& credentials = GetCredentials();
        TestSupport::TemporaryFolder folder;
        const std::wstring missing = folder.WidePath() + L"/missing.pem";

        auto listener = MakeListener();
        auto client = Pal::Network::Socket::CreateTcp();
        client->Connect("127.0.0.1", PortOf(*listener));
        auto accepted = listener->Accept(AcceptTimeoutSeconds);

        EXPECT_EQ("Invalid certificate file path.", StreamFailure([&] {
                      Pal::Network::AcceptTlsWithCertificateFiles(accepted, missing, credentials.keyPath, 1000);
                  }));
        EXPECT_EQ("Invalid key file path.", StreamFailure([&] {
                      Pal::Network::AcceptTlsWithCertificateFiles(accepted, credentials.certificatePath,
                                                                  folder.WidePath(), 1000);
                  }));
        EXPECT_EQ("Invalid key string.", StreamFailure([&] {
                      Pal::Network::AcceptTlsWithPemText(accepted, credentials.certificateText, "", 1000);
                  }));
        EXPECT_EQ(KeyMismatch, StreamFailure([&] {
                      Pal::Network::AcceptTlsWithCertificateFiles(accepted, credentials.certificatePath,
                                                                  credentials.otherKeyPath, 1000);
                  }));
        std::unique_ptr<Pal::Network::Socket> none;
        EXPECT_EQ("Null pointer.", StreamFailure([&] {
                      Pal::Network::AcceptTlsWithPemText(none, credentials.certificateText, credentials.keyText, 1000);
                  }));
        ASSERT_NE(nullptr, accepted);
        EXPECT_TRUE(accepted->IsConnected());

        // A peer that speaks no TLS fails the handshake; the socket is still the caller's.
        const std::string notTls = "GET / HTTP/1.0\r\n\r\n";
        client->WriteAll(notTls.data(), static_cast<int>(notTls.size()));
        EXPECT_EQ("SSL server did not accept the connection.", StreamFailure([&] {
                      Pal::Network::AcceptTlsWithPemText(accepted, credentials.certificateText, credentials.keyText,
                                                         PeerTimeoutMilliseconds);
                  }));
        ASSERT_NE(nullptr, accepted);
        EXPECT_TRUE(accepted->IsValid());
    }

    TEST_F(TlsSetupTest, HandshakeWithASilentPeerEndsAtTheReceiveTimeOut)
    {
        const TlsCredentials& credentials = GetCredentials();
        auto listener = MakeListener();
        auto client = Pal::Network::Socket::CreateTcp();
        client->Connect("127.0.0.1", PortOf(*listener));
        auto accepted = listener->Accept(AcceptTimeoutSeconds);
        EXPECT_EQ("SSL server did not accept the connection.", StreamFailure([&] {
                      Pal::Network::AcceptTlsWithPemText(accepted, credentials.certificateText, credentials.keyText,
                                                         200);
                  }));
        EXPECT_NE(nullptr, accepted);
    }
}
