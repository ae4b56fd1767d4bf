#include "Vantorel/Core/Server/Session/ServerTlsIdentity.h"

#include "Pal/IO/FileSystem.h"
#include "Pal/Logging/Logging.h"
#include "Pal/Network/SelfSignedCertificate.h"
#include "Pal/Network/SslStream.h"
#include "Pal/Network/TlsSetup.h"
#include "Vantorel/Core/Paths.h"

namespace Vantorel::Core::Server::Session
{
    namespace
    {
        constexpr const char* GeneratedCommonName = "Vantorel Server";
        constexpr int GeneratedValidDays = 3650;

        // Made once per process, on first need, by whichever thread gets there first.
        const Pal::Network::PemCertificateAndKey& GeneratedPair()
        {
            static const Pal::Network::PemCertificateAndKey pair =
                Pal::Network::GenerateSelfSignedCertificate(GeneratedCommonName, GeneratedValidDays);
            return pair;
        }
    }

    bool ServerTlsIdentity::HasInstalledPair()
    {
        return Pal::IO::IsFile(Paths::GetServerCertificateFilePath()) && Pal::IO::IsFile(Paths::GetServerKeyFilePath());
    }

    void ServerTlsIdentity::PrepareForRun() const
    {
        if (HasInstalledPair())
            return;
        GeneratedPair();
        PAL_LOG(Pal::Logging::Info, "No server certificate and key are installed (vantorel.crt, vantorel.key): "
                                    "control connections use a self-signed certificate generated for this run");
    }

    std::unique_ptr<Pal::Network::SslStream> ServerTlsIdentity::Accept(std::unique_ptr<Pal::Network::Socket>& socket,
                                                                       int receiveTimeoutMilliseconds) const
    {
        const std::wstring certificatePath = Paths::GetServerCertificateFilePath();
        const std::wstring keyPath = Paths::GetServerKeyFilePath();
        if (Pal::IO::IsFile(certificatePath) && Pal::IO::IsFile(keyPath))
            return Pal::Network::AcceptTlsWithCertificateFiles(socket, certificatePath, keyPath,
                                                               receiveTimeoutMilliseconds);
        const Pal::Network::PemCertificateAndKey& pair = GeneratedPair();
        return Pal::Network::AcceptTlsWithPemText(socket, pair.certificateText, pair.keyText,
                                                  receiveTimeoutMilliseconds);
    }
}
