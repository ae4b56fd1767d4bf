#include "Pal/Network/SslContext.h"
#include "Pal/Network/SslStream.h"
#include "Pal/Network/TlsSetup.h"

#include "support/TemporaryFolder.h"
#include "support/TlsTestSupport.h"

#include <gtest/gtest.h>

#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>

// The server context loaded once from installed files, and the cipher suites it agrees to.
namespace
{
    using namespace TlsTests;
    namespace fs = std::filesystem;

    class ServerContextTest : public TlsTest
    {
    protected:
        ServerContextTest()
        {
            const TlsCredentials& credentials = GetCredentials();
            certificate_ = folder_.WriteFile("vantorel.crt", credentials.certificateText);
            key_ = folder_.WriteFile("vantorel.key", credentials.keyText);
            fs::permissions(key_, fs::perms::owner_read | fs::perms::owner_write);
        }

        Pal::Network::SslContext Load() const
        {
            return Pal::Network::LoadServerContext(certificate_.wstring(), key_.wstring());
        }

        // A raw OpenSSL client limited to TLS 1.2 and the cipher list; true when its handshake with a
        // server of the loaded context succeeds.
        bool Tls12HandshakeSucceeds(const char* cipherList) const
        {
            const Pal::Network::SslContext context = Load();
            auto listener = MakeListener();
            const int port = PortOf(*listener);
            auto serverSide = std::async(std::launch::async, [&] {
                auto accepted = listener->Accept(AcceptTimeoutSeconds);
                try
                {
                    return Pal::Network::AcceptTls(accepted, context, PeerTimeoutMilliseconds) != nullptr;
                }
                catch (const Pal::Network::SslStreamException&)
                {
                    return false;
                }
            });

            const int descriptor = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<std::uint16_t>(port));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            EXPECT_EQ(0, ::connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address));
            SSL_CTX* clientContext = SSL_CTX_new(TLS_client_method());
            SSL_CTX_set_min_proto_version(clientContext, TLS1_2_VERSION);
            SSL_CTX_set_max_proto_version(clientContext, TLS1_2_VERSION);
            SSL_CTX_set_security_level(clientContext, 0);
            const bool listAccepted = SSL_CTX_set_cipher_list(clientContext, cipherList) == 1;
            SSL* connection = SSL_new(clientContext);
            SSL_set_fd(connection, descriptor);
            const bool clientDone = listAccepted && SSL_connect(connection) == 1;
            ::shutdown(descriptor, SHUT_RDWR);
            const bool serverDone = serverSide.get();
            SSL_free(connection);
            SSL_CTX_free(clientContext);
            ::close(descriptor);
            return clientDone && serverDone;
        }

        TestSupport::TemporaryFolder folder_;
        fs::path certificate_;
        fs::path key_;
    };

    TEST_F(ServerContextTest, KeyThatOthersMayReadOrWriteIsRefused)
    {
        EXPECT_NO_THROW(Load());
        for (const fs::perms extra : {fs::perms::group_read, fs::perms::others_read, fs::perms::group_write,
                                      fs::perms::others_write})
        {
            fs::permissions(key_, fs::perms::owner_read | fs::perms::owner_write | extra);
            const std::string failure = StreamFailure([this] { Load(); });
            EXPECT_NE(std::string::npos, failure.find("may be read or written by other users")) << failure;
            EXPECT_NE(std::string::npos, failure.find(key_.string())) << failure;
        }
        // The certificate itself is public.
        fs::permissions(key_, fs::perms::owner_read);
        fs::permissions(certificate_, fs::perms::all);
        EXPECT_NO_THROW(Load());
    }

    TEST_F(ServerContextTest, MissingOrForeignFilesAreRefused)
    {
        EXPECT_NE(std::string::npos,
                  StreamFailure([this] {
                      Pal::Network::LoadServerContext(certificate_.wstring(), (folder_.Path() / "none").wstring());
                  }).find("Cannot open"));
        const fs::path otherKey = folder_.WriteFile("other.key", GetCredentials().otherKeyText);
        fs::permissions(otherKey, fs::perms::owner_read);
        EXPECT_EQ("Private key does not match the public certificate\n", StreamFailure([&] {
                      Pal::Network::LoadServerContext(certificate_.wstring(), otherKey.wstring());
                  }));
        const fs::path folderKey = folder_.Path() / "folder.key";
        fs::create_directory(folderKey);
        fs::permissions(folderKey, fs::perms::owner_all);
        EXPECT_NE(std::string::npos, StreamFailure([&] {
                                         Pal::Network::LoadServerContext(certificate_.wstring(), folderKey.wstring());
                                     }).find("is not a regular file"));
    }

    TEST_F(ServerContextTest, LoadedContextServesManyConnectionsAndGivesTheClientItsFingerprint)
    {
        const Pal::Network::SslContext context = Load();
        std::string first;
        for (int i = 0; i < 3; ++i)
        {
            auto listener = MakeListener();
            const int port = PortOf(*listener);
            auto client = std::async(std::launch::async,
                                     [port] { return Pal::Network::ConnectTls("127.0.0.1", port, PeerTimeoutMilliseconds); });
            auto accepted = listener->Accept(AcceptTimeoutSeconds);
            auto server = Pal::Network::AcceptTls(accepted, context, PeerTimeoutMilliseconds);
            auto stream = client.get();
            const std::string fingerprint = stream->GetPeerCertificateSha256();
            EXPECT_EQ(64u, fingerprint.size());
            if (i == 0)
                first = fingerprint;
            EXPECT_EQ(first, fingerprint);
            server->Write("ping");
            EXPECT_EQ("ping", stream->Read());
        }
    }

    // A client that reads nothing of a large answer makes the server's write fail once nothing has
    // gone for the time-out, instead of holding the server's thread (and the answer) for ever.
    TEST_F(ServerContextTest, AWriteToAPeerThatTakesNothingFailsAfterTheTimeOut)
    {
        const Pal::Network::SslContext context = Load();
        auto listener = MakeListener();
        const int port = PortOf(*listener);
        auto client = std::async(std::launch::async,
                                 [port] { return Pal::Network::ConnectTls("127.0.0.1", port, PeerTimeoutMilliseconds); });
        auto accepted = listener->Accept(AcceptTimeoutSeconds);
        auto server = Pal::Network::AcceptTls(accepted, context, 1000);
        auto stream = client.get();
        // Far more than the two sockets' buffers hold.
        const std::string answer(64 * 1024 * 1024, 'a');
        auto writing = std::async(std::launch::async, [&] { server->Write(answer); });
        // Only a failure bound: without the send time-out the write would wait for the reader for ever.
        const bool ended = writing.wait_for(std::chrono::seconds(AcceptTimeoutSeconds * 3)) == std::future_status::ready;
        if (!ended)
            stream.reset();
        ASSERT_TRUE(ended);
        EXPECT_THROW(writing.get(), Pal::Network::SslStreamException);
    }

    TEST_F(ServerContextTest, Tls12AgreesOnlyToForwardSecretAuthenticatedEncryption)
    {
        EXPECT_TRUE(Tls12HandshakeSucceeds("ECDHE-RSA-AES128-GCM-SHA256"));
        EXPECT_TRUE(Tls12HandshakeSucceeds("ECDHE-RSA-AES256-GCM-SHA384"));
        EXPECT_TRUE(Tls12HandshakeSucceeds("ECDHE-RSA-CHACHA20-POLY1305"));
        // No forward secrecy, or no authenticated encryption.
        EXPECT_FALSE(Tls12HandshakeSucceeds("AES128-GCM-SHA256"));
        EXPECT_FALSE(Tls12HandshakeSucceeds("AES256-SHA"));
        EXPECT_FALSE(Tls12HandshakeSucceeds("DHE-RSA-AES128-GCM-SHA256"));
        EXPECT_FALSE(Tls12HandshakeSucceeds("ECDHE-RSA-AES128-SHA"));
        EXPECT_FALSE(Tls12HandshakeSucceeds("ECDHE-RSA-AES256-SHA384"));
    }
}
