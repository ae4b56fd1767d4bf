#pragma once

#include "Pal/RuntimeException.h"

#include <string>

namespace Vantorel::Core::Client
{
    // A server's certificate differs from the one pinned for its host and port (KnownServers). Only
    // this client's own check raises it, so its fields are the client's, never a server's words.
    class ServerCertificateChangedException : public Pal::RuntimeException
    {
    public:
        struct Details
        {
            std::string server;            // host ":" port as connected to
            std::string fingerprint;       // SHA-256 of the certificate now
            std::string pinnedFingerprint; // SHA-256 pinned at the first connection
            std::string pinnedServer;      // the server as its line in the file names it
            std::string file;              // the known-servers file
        };

        explicit ServerCertificateChangedException(Details details);
        ~ServerCertificateChangedException() override;

        const Details& GetDetails() const { return details_; }

    private:
        Details details_;
    };
}
