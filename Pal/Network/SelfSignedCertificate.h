#pragma once

#include <string>

namespace Pal::Network
{
    // A certificate and its private key as PEM text: the certificate's "BEGIN CERTIFICATE" block and
    // the RSA key in PKCS #1 form ("BEGIN RSA PRIVATE KEY"), as AcceptTlsWithPemText takes them.
    struct PemCertificateAndKey
    {
        std::string certificateText;
        std::string keyText;
    };

    // A new 2048-bit RSA key and a certificate for it, signed by itself with SHA-256, issued to and by
    // the common name, valid from a day before now for the given number of days. Made in memory only.
    // Throws "Cannot generate a self-signed certificate: " followed by OpenSSL's reasons.
    PemCertificateAndKey GenerateSelfSignedCertificate(const std::string& commonName, int validDays);
}
