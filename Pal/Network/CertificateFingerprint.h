#pragma once

#include <string>

namespace Pal::Network
{
    // The SHA-256 fingerprint of the first certificate of PEM text, in the form that
    // SslStream::GetPeerCertificateSha256 gives a peer's. Throws SslStreamException "No certificate in
    // the PEM text." when the text holds none.
    std::string PemCertificateSha256(const std::string& pemText);
}
