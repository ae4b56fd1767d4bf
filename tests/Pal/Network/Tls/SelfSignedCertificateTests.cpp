#include "Pal/Network/SelfSignedCertificate.h"
#include "Pal/Network/TlsSetup.h"

#include "support/TlsTestSupport.h"

#include <gtest/gtest.h>

#include <future>
#include <string>

namespace
{
    using namespace TlsTests;
    using Pal::Network::GenerateSelfSignedCertificate;
    using Pal::Network::PemCertificateAndKey;

    bool StartsWith(const std::string& text, const std::string& prefix)
    {
        return text.compare(0, prefix.size(), prefix) == 0;
    }

    class SelfSignedCertificate : public TlsTest
    {
    };

    TEST_F(SelfSignedCertificate, GivesAPkcs1KeyAndACertificateThatAServerHandshakeAccepts)
    {
        const PemCertificateAndKey pair = GenerateSelfSignedCertificate("Vantorel Server", 30);
        EXPECT_TRUE(StartsWith(pair.certificateText, "-----BEGIN CERTIFICATE-----")) << pair.certificateText;
        EXPECT_TRUE(StartsWith(pair.keyText, "-----BEGIN RSA PRIVATE KEY-----")) << "key in PKCS #1 form";
        EXPECT_NO_THROW(Pal::Network::CheckPemText(pair.certificateText, pair.keyText));

        auto listener = MakeListener();
        const int port = PortOf(*listener);
        auto client = std::async(std::launch::async, [port] {
            return Pal::Network::ConnectTls("127.0.0.1", port, PeerTimeoutMilliseconds);
        });
        auto accepted = listener->Accept(AcceptTimeoutSeconds);
        auto server = Pal::Network::AcceptTlsWithPemText(accepted, pair.certificateText, pair.keyText,
                                                         PeerTimeoutMilliseconds);
        auto clientStream = client.get();
        clientStream->Write("hello");
        EXPECT_EQ("hello", ReadUntil(*server, "hello"));
    }

    TEST_F(SelfSignedCertificate, MakesANewKeyEveryTime)
    {
        const PemCertificateAndKey first = GenerateSelfSignedCertificate("Vantorel Server", 1);
        const PemCertificateAndKey second = GenerateSelfSignedCertificate("Vantorel Server", 1);
        EXPECT_NE(first.keyText, second.keyText);
        EXPECT_NE(first.certificateText, second.certificateText);
    }

    TEST_F(SelfSignedCertificate, RefusesAnEmptyNameOrValidity)
    {
        EXPECT_THROW(GenerateSelfSignedCertificate("", 30), std::exception);
        EXPECT_THROW(GenerateSelfSignedCertificate("Vantorel Server", 0), std::exception);
    }
}
