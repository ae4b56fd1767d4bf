/*
 * Builds the TLS server context for control connections and uses it for handshakes. LoadContext
 * chooses the source: the installed certificate and key when both paths exist, an error when only
 * one does, and otherwise a self-signed pair made once per process. Load builds the context right
 * away and swaps it in under the mutex. LoadedContext builds it on first use when Load was never
 * called. Accept holds its own shared_ptr copy for each handshake.
 */
#include "Vantorel/Core/Server/Session/ServerTlsIdentity.h"

#include "Pal/IO/FileSystem.h"
#include "Pal/Logging/Logging.h"
#include "Pal/Network/SelfSignedCertificate.h"
#include "Pal/Network/SslContext.h"
#include "Pal/Network/SslStream.h"
#include "Pal/Network/SslStreamException.h"
#include "Pal/Network/TlsSetup.h"
#include "Pal/Text/Utf8.h"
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
            // A function-local static is initialised once, even when threads race. If generation
            // throws, the static stays uninitialised and the next call tries again.
            static const Pal::Network::PemCertificateAndKey pair =
                Pal::Network::GenerateSelfSignedCertificate(GeneratedCommonName, GeneratedValidDays);
            return pair;
        }

        // A path that exists in any form (a folder included) counts as installed, so that a broken
        // installation is reported instead of silently replaced by a generated pair.
        bool IsPresent(const std::wstring& path)
        {
            return Pal::IO::Exists(path);
        }

        std::shared_ptr<const Pal::Network::SslContext> LoadContext()
        {
            const std::wstring certificatePath = Paths::GetServerCertificateFilePath();
            const std::wstring keyPath = Paths::GetServerKeyFilePath();
            const bool hasCertificate = IsPresent(certificatePath);
            const bool hasKey = IsPresent(keyPath);
            if (hasCertificate && hasKey)
            {
                auto context = std::make_shared<const Pal::Network::SslContext>(
                    Pal::Network::LoadServerContext(certificatePath, keyPath));
                PAL_LOG(Pal::Logging::Info, "Control connections use the installed certificate "
                                                << Pal::ToUtf8(certificatePath));
                return context;
            }
            // Exactly one of the two files exists. The message names the one that is absent: with
            // only the certificate installed, it names keyPath.
            if (hasCertificate || hasKey)
                throw Pal::Network::SslStreamException(
                    "The server certificate and key are installed only in part: " +
                    Pal::ToUtf8(hasCertificate ? keyPath : certificatePath) + " is missing.");
            // Every call reuses the same process-wide pair, so a reload within one run keeps
            // presenting the same generated certificate.
            const Pal::Network::PemCertificateAndKey& pair = GeneratedPair();
            auto context = std::make_shared<const Pal::Network::SslContext>(
                Pal::Network::MakeServerContextFromText(pair.certificateText, pair.keyText));
            PAL_LOG(Pal::Logging::Info, "No server certificate and key are installed (vantorel.crt, vantorel.key): "
                                        "control connections use a self-signed certificate generated for this run");
            return context;
        }
    }

    void ServerTlsIdentity::Load()
    {
        // The context is built before the lock is taken. A throwing load therefore leaves the
        // previous context_ in place, and accepts are not blocked while files are read.
        std::shared_ptr<const Pal::Network::SslContext> context = LoadContext();
        std::lock_guard<std::mutex> lock(mutex_);
        context_ = std::move(context);
    }

    std::shared_ptr<const Pal::Network::SslContext> ServerTlsIdentity::LoadedContext() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The load runs under the lock, so threads that accept at once wait for a single load. If
        // it throws, context_ stays null and the next Accept tries again.
        if (context_ == nullptr)
            context_ = LoadContext();
        return context_;
    }

    std::unique_ptr<Pal::Network::SslStream> ServerTlsIdentity::Accept(std::unique_ptr<Pal::Network::Socket>& socket,
                                                                       int receiveTimeoutMilliseconds) const
    {
        // The local shared_ptr keeps this context alive for the whole handshake, even if Load
        // replaces context_ meanwhile.
        const std::shared_ptr<const Pal::Network::SslContext> context = LoadedContext();
        return Pal::Network::AcceptTls(socket, *context, receiveTimeoutMilliseconds);
    }
}
