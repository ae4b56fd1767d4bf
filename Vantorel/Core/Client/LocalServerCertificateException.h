#pragma once

#include "Pal/RuntimeException.h"

#include <string>

namespace Vantorel::Core::Client
{
    // A listener on this machine's control port whose certificate is not the local server's, the one in
    // the machine-wide data folder that every local user can read; or that file could not be read. Only
    // this client's own check raises it, before anything is sent to the listener.
    class LocalServerCertificateException : public Pal::RuntimeException
    {
    public:
        struct Details
        {
            std::string server;      // host ":" port as connected to
            std::string file;        // the machine-wide certificate file
            std::string fingerprint; // SHA-256 of the listener's certificate
            std::string expected;    // SHA-256 of the file's certificate; empty when it could not be read
            std::string why;         // why the file could not be read; empty when it was
        };

        explicit LocalServerCertificateException(Details details);
        ~LocalServerCertificateException() override;

        const Details& GetDetails() const { return details_; }

    private:
        Details details_;
    };

    // Passes when fingerprint is the SHA-256 of the certificate in certificateFile; otherwise throws
    // LocalServerCertificateException.
    void CheckLocalServerCertificate(const std::string& server, const std::string& fingerprint,
                                     const std::wstring& certificateFile);
}
