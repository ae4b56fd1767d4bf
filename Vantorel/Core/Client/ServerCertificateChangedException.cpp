/*
 * Builds the exception for a certificate that no longer matches its pinned fingerprint, turning
 * its details into a readable message while keeping them for callers.
 */
#include "Vantorel/Core/Client/ServerCertificateChangedException.h"

#include <utility>

namespace Vantorel::Core::Client
{
    namespace
    {
        std::string MessageOf(const ServerCertificateChangedException::Details& details)
        {
            // The message gives both fingerprints and names the line to remove, using the server
            // as the file spells it.
            return "The certificate of server " + details.server + " has changed since the first connection (SHA-256 " +
                   details.fingerprint + ", expected " + details.pinnedFingerprint +
                   "). Someone may be intercepting the connection. If the server's certificate was rightly replaced, "
                   "remove the line for " +
                   details.pinnedServer + " from " + details.file + " and connect again.";
        }
    }

    // The base class is built first, so MessageOf reads details before they are moved into
    // details_.
    ServerCertificateChangedException::ServerCertificateChangedException(Details details)
        : Pal::RuntimeException(MessageOf(details)), details_(std::move(details))
    {
    }

    ServerCertificateChangedException::~ServerCertificateChangedException() = default;
}
