/*
 * Computes the SHA-256 fingerprint of the first certificate in PEM text: the text is wrapped in a
 * read-only memory BIO, parsed into an X509, digested over its DER form and hex-encoded by ToHex.
 */
#include "Pal/Network/CertificateFingerprint.h"

#include "Pal/Network/OpenSslErrors.h"
#include "Pal/Network/OpenSslPointers.h"
#include "Pal/Network/SslStreamException.h"
#include "Pal/Text/Encoding.h"

#include <openssl/pem.h>

#include <climits>

namespace Pal::Network
{
    std::string PemCertificateSha256(const std::string& pemText)
    {
        // BIO_new_mem_buf takes an int length, so longer text is refused before the cast could
        // wrap.
        if (pemText.size() > static_cast<std::size_t>(INT_MAX))
            throw SslStreamException("No certificate in the PEM text.");
        const BioPointer bio(BIO_new_mem_buf(pemText.data(), static_cast<int>(pemText.size())));
        if (bio == nullptr)
            throw SslStreamException("No certificate in the PEM text.");
        const X509Pointer certificate(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
        if (certificate == nullptr)
        {
            // Left queued, the parser's errors would be taken for a later TLS failure's on this thread.
            ClearOpenSslErrors();
            throw SslStreamException("No certificate in the PEM text.");
        }
        // EVP_MAX_MD_SIZE fits any digest; for SHA-256, X509_digest sets length to 32.
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        if (X509_digest(certificate.get(), EVP_sha256(), digest, &length) != 1)
            throw SslStreamException("Cannot compute the certificate's fingerprint.");
        return ToHex(digest, length);
    }
}
