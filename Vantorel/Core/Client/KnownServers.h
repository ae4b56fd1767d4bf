#pragma once

#include <cstdint>
#include <string>

namespace Vantorel::Core::Client
{
    // The certificates of the servers this user has connected to, each pinned at the first connection
    // to its host and port ("trust on first use"). They are kept in "vantorel.knownservers" of the
    // per-user data folder, one line per server: host, port and the SHA-256 fingerprint of its
    // certificate, separated by blanks; lines beginning with "#" are comments. The file is rewritten
    // as a whole (a temporary file renamed over it). A changed certificate is refused until its line
    // is removed from the file.
    //
    // Thread-safe: one process-wide lock serialises every read-modify-write of the file.
    class KnownServers
    {
    public:
        explicit KnownServers(std::wstring filePath);
        // "vantorel.knownservers" of the per-user data folder.
        static KnownServers ForCurrentUser();

        // Passes when the server's certificate is the pinned one; pins it (and logs that) when the
        // host and port are new; otherwise throws ServerCertificateChangedException, whose message
        // names the server, both fingerprints and how to accept the new certificate.
        void Check(const std::string& host, std::int32_t port, const std::string& certificateSha256) const;

        const std::wstring& GetFilePath() const { return filePath_; }

    private:
        std::wstring filePath_;
    };
}
