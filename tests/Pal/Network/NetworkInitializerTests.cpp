/*
 * Tests the reference-counted start and stop of the networking layer. Each NetworkInitializer
 * holds one reference. While any is held, the layer has CRYPTO_num_locks() OpenSSL locks and
 * SIGPIPE is ignored; after the last release the lock count is 0. The fixture checks that the
 * layer is stopped before and after each test, since the count is process-wide. TlsRoundTrip and
 * Sha256Hex use OpenSSL directly to show that hashing and TLS still work after a full stop and
 * restart. The deleter structs let unique_ptr free each OpenSSL handle on every return path.
 */
#include "Pal/Network/NetworkInitializer.h"

#include "NetworkTestSupport.h"

#include <gtest/gtest.h>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <csignal>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <unistd.h>

namespace
{
    using Pal::Network::IsNetworkingStarted;
    using Pal::Network::NetworkInitializer;

    std::string Sha256Hex(const std::string& text)
    {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        // This is a one-shot SHA-256. Each digest byte becomes two lowercase hex digits, high
        // nibble first, so 0xBA gives "ba". A failed digest returns empty text so that the
        // comparison fails.
        if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr) != 1)
            return std::string();
        static const char digits[] = "0123456789abcdef";
        std::string hex;
        for (unsigned int i = 0; i < length; ++i)
        {
            hex += digits[digest[i] >> 4];
            hex += digits[digest[i] & 0x0F];
        }
        return hex;
    }

    struct KeyDeleter
    {
        void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
    };
    struct CertificateDeleter
    {
        void operator()(X509* certificate) const { X509_free(certificate); }
    };
    struct ContextDeleter
    {
        void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
    };
    struct SslDeleter
    {
        void operator()(SSL* ssl) const { SSL_free(ssl); }
    };

    // A self-signed certificate for one handshake.
    std::unique_ptr<X509, CertificateDeleter> MakeCertificate(EVP_PKEY* key)
    {
        std::unique_ptr<X509, CertificateDeleter> certificate(X509_new());
        // OpenSSL counts versions from zero, so 2 selects an X.509 v3 certificate.
        X509_set_version(certificate.get(), 2);
        ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), 1);
        // The certificate is valid from now until 3600 seconds later.
        X509_gmtime_adj(X509_getm_notBefore(certificate.get()), 0);
        X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 3600);
        X509_set_pubkey(certificate.get(), key);
        X509_NAME* name = X509_get_subject_name(certificate.get());
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("test"), -1, -1, 0);
        // The issuer is set to the subject and the certificate is signed with its own key, which
        // makes it self-signed.
        X509_set_issuer_name(certificate.get(), name);
        X509_sign(certificate.get(), key, EVP_sha256());
        return certificate;
    }

    // Runs a TLS handshake between two ends of a socket pair and sends one message across.
    std::string TlsRoundTrip()
    {
        std::unique_ptr<EVP_PKEY, KeyDeleter> key(EVP_EC_gen("P-256"));
        if (!key)
            return "no key";
        auto certificate = MakeCertificate(key.get());

        std::unique_ptr<SSL_CTX, ContextDeleter> serverContext(SSL_CTX_new(TLS_server_method()));
        std::unique_ptr<SSL_CTX, ContextDeleter> clientContext(SSL_CTX_new(TLS_client_method()));
        // Only the server needs a certificate and key. The client context keeps OpenSSL's default
        // of not verifying the peer, so the self-signed certificate is accepted.
        if (!serverContext || !clientContext || SSL_CTX_use_certificate(serverContext.get(), certificate.get()) != 1 ||
            SSL_CTX_use_PrivateKey(serverContext.get(), key.get()) != 1)
            return "no context";

        int descriptors[2] = {-1, -1};
        // The two connected local stream sockets stand in for a network connection; SOCK_CLOEXEC
        // keeps them out of child processes.
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, descriptors) != 0)
            return "no socket pair";
        std::unique_ptr<SSL, SslDeleter> server(SSL_new(serverContext.get()));
        std::unique_ptr<SSL, SslDeleter> client(SSL_new(clientContext.get()));
        SSL_set_fd(server.get(), descriptors[0]);
        SSL_set_fd(client.get(), descriptors[1]);

        std::string received;
        // The server runs on its own thread because accept and connect each block until the other
        // side answers.
        std::thread serverThread([&] {
            char buffer[16] = {};
            if (SSL_accept(server.get()) == 1)
            {
                // The 16-byte buffer is enough for the 4-byte "ping".
                const int length = SSL_read(server.get(), buffer, sizeof(buffer));
                if (length > 0)
                    received.assign(buffer, static_cast<std::size_t>(length));
            }
        });
        const bool connected = SSL_connect(client.get()) == 1;
        if (connected)
            SSL_write(client.get(), "ping", 4);
        else
            shutdown(descriptors[1], SHUT_RDWR);
        serverThread.join();
        // SSL_set_fd does not close the descriptors, so they are closed here. The SSL objects are
        // freed when the function returns.
        close(descriptors[0]);
        close(descriptors[1]);
        // Any failure along the way leaves this empty instead of "ping".
        return received;
    }

    // The layer is stopped at the start and at the end of each test here.
    class NetworkInitializerTest : public ::testing::Test
    {
    protected:
        // An ASSERT in SetUp stops the test body from running if an earlier test left the layer
        // started.
        void SetUp() override { ASSERT_FALSE(IsNetworkingStarted()); }
        void TearDown() override { EXPECT_FALSE(IsNetworkingStarted()); }
    };
}

TEST_F(NetworkInitializerTest, NestedReferencesStartOnceAndStopWithTheLast)
{
    EXPECT_EQ(Pal::Network::GetOpenSslLockCount(), 0u);
    {
        NetworkInitializer outer;
        EXPECT_TRUE(IsNetworkingStarted());
        // The first holder starts the layer and creates one lock per CRYPTO_num_locks().
        EXPECT_EQ(Pal::Network::GetOpenSslLockCount(), static_cast<std::size_t>(CRYPTO_num_locks()));
        {
            NetworkInitializer inner;
            EXPECT_TRUE(IsNetworkingStarted());
            // A second start would have appended a second set of locks.
            EXPECT_EQ(Pal::Network::GetOpenSslLockCount(), static_cast<std::size_t>(CRYPTO_num_locks()));
        }
        EXPECT_TRUE(IsNetworkingStarted());
    }
    EXPECT_FALSE(IsNetworkingStarted());
    // When the last holder goes, the layer stops and its locks are freed.
    EXPECT_EQ(Pal::Network::GetOpenSslLockCount(), 0u);
}

TEST_F(NetworkInitializerTest, RestartAfterFullStopLeavesTlsAndDigestsWorking)
{
    {
        NetworkInitializer first;
        // The handshake runs while the first holder keeps the layer up.
        EXPECT_EQ(TlsRoundTrip(), "ping");
    }
    NetworkInitializer second;
    EXPECT_TRUE(IsNetworkingStarted());
    EXPECT_EQ(Pal::Network::GetOpenSslLockCount(), static_cast<std::size_t>(CRYPTO_num_locks()));
    // A fixed digest of "abc" shows that hashing works after the restart.
    EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(TlsRoundTrip(), "ping");
}

TEST_F(NetworkInitializerTest, ReleaseWithoutStartIsIgnoredAndLogged)
{
    NetworkTests::LogCapture log;
    // A release without any start only logs this warning; the count stays at zero.
    Pal::Network::ReleaseNetworking();
    EXPECT_TRUE(log.Contains(Pal::Logging::Warning, "Network layer released without a matching start"));

    // The count did not go below zero: one start and one release still pair up.
    {
        NetworkInitializer holder;
        EXPECT_TRUE(IsNetworkingStarted());
    }
    EXPECT_FALSE(IsNetworkingStarted());
}

TEST_F(NetworkInitializerTest, StartIgnoresBrokenPipeSignal)
{
    struct sigaction previous = {};
    struct sigaction defaultAction = {};
    defaultAction.sa_handler = SIG_DFL;
    // SIGPIPE is set to its default first, so that SIG_IGN below can only come from the start. The
    // old action is restored afterwards.
    sigaction(SIGPIPE, &defaultAction, &previous);
    {
        NetworkInitializer holder;
        struct sigaction current = {};
        sigaction(SIGPIPE, nullptr, &current);
        EXPECT_EQ(current.sa_handler, SIG_IGN);
    }
    sigaction(SIGPIPE, &previous, nullptr);
}

TEST_F(NetworkInitializerTest, ReferencesFromManyThreadsBalance)
{
    std::vector<std::thread> threads;
    // Eight threads each create and drop 25 holders. Every holder must see the layer started while
    // it holds its reference, even as other threads release theirs.
    for (int t = 0; t < 8; ++t)
    {
        threads.emplace_back([] {
            for (int i = 0; i < 25; ++i)
            {
                NetworkInitializer holder;
                if (!IsNetworkingStarted())
                    ADD_FAILURE() << "a holder saw the layer stopped";
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
}
