/*
 * Compares a listener's certificate fingerprint with the SHA-256 of the PEM certificate in a given
 * file, and builds the exception raised when they differ or the file cannot be read.
 * CheckLocalServerCertificate fills a Details record step by step. MessageOf turns it into one of
 * two messages, chosen by whether why is set.
 */
#include "Vantorel/Core/Client/LocalServerCertificateException.h"

#include "Pal/IO/File.h"
#include "Pal/IO/FileSystem.h"
#include "Pal/Network/CertificateFingerprint.h"
#include "Pal/Text/Utf8.h"

#include <cstdint>
#include <exception>
#include <utility>

namespace Vantorel::Core::Client
{
    namespace
    {
        // A certificate file is a few KiB; a larger one is no certificate of the server's.
        constexpr std::uint64_t LargestCertificateFile = 1024 * 1024;

        std::string MessageOf(const LocalServerCertificateException::Details& details)
        {
            if (!details.why.empty())
                return "Cannot check the server at " + details.server + " against this machine's server certificate " +
                       details.file + ": " + details.why + "; nothing was sent to it.";
            return "The program listening at " + details.server + " is not this machine's Vantorel server: its "
                   "certificate (SHA-256 " + details.fingerprint + ") is not the one in " + details.file +
                   " (SHA-256 " + details.expected + "); nothing was sent to it.";
        }
    }

    LocalServerCertificateException::LocalServerCertificateException(Details details)
        : Pal::RuntimeException(MessageOf(details)), details_(std::move(details))
    {
    }

    LocalServerCertificateException::~LocalServerCertificateException() = default;

    void CheckLocalServerCertificate(const std::string& server, const std::string& fingerprint,
                                     const std::wstring& certificateFile)
    {
        // expected and why start empty; expected is set only after a successful read, and why only
        // when reading or hashing failed.
        LocalServerCertificateException::Details details{server, Pal::ToUtf8(certificateFile), fingerprint, {}, {}};
        try
        {
            // The size is checked before reading so that an oversized file is never loaded; a
            // failing GetFileSize also ends in the catch below.
            if (Pal::IO::GetFileSize(certificateFile) > LargestCertificateFile)
                Pal::Throw("the file is too large for a certificate");
            details.expected = Pal::Network::PemCertificateSha256(Pal::IO::ReadAllText(certificateFile));
        }
        catch (const std::exception& e)
        {
            details.why = e.what();
            throw LocalServerCertificateException(std::move(details));
        }
        // Reached only after a successful read, so why is empty and MessageOf gives the mismatch
        // message with both fingerprints.
        if (details.expected != fingerprint)
            throw LocalServerCertificateException(std::move(details));
    }
}
