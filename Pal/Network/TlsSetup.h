#pragma once

#include "Pal/Network/Socket.h"
#include "Pal/Network/SslContext.h"
#include "Pal/Network/SslStream.h"

#include <memory>
#include <string>

// Setting up TLS streams over TCP connections. Every failure of the three set-up functions,
// socket failures included, reaches the caller as SslStreamException with its original text.
namespace Pal::Network
{
    // The server side of an accepted connection, with the certificate and key of two PEM files.
    // The socket gets the receive time-out (which also bounds the handshake), the same time-out for
    // sending (a peer that takes nothing of what it is sent for that long fails the write, rather
    // than hold the server's thread and what it was sent for ever) and TCP_NODELAY; the stream takes
    // it over on success, otherwise it stays with the caller.
    std::unique_ptr<SslStream> AcceptTlsWithCertificateFiles(std::unique_ptr<Socket>& socket,
                                                             const std::wstring& certificatePath,
                                                             const std::wstring& keyPath,
                                                             int receiveTimeoutMilliseconds);

    // The same with the certificate and its RSA key (PKCS #1) as PEM text.
    std::unique_ptr<SslStream> AcceptTlsWithPemText(std::unique_ptr<Socket>& socket,
                                                    const std::string& certificateText,
                                                    const std::string& keyText,
                                                    int receiveTimeoutMilliseconds);

    // A server context with the certificate (and its chain) and private key of two PEM files, each
    // read once. The key file must be a regular file that neither group nor others may read or write;
    // otherwise, and when the files cannot be read or the key does not belong to the certificate, it
    // throws SslStreamException saying why.
    SslContext LoadServerContext(const std::wstring& certificatePath, const std::wstring& keyPath);

    // The server side of an accepted connection with a loaded server context (shared by the stream);
    // the socket is prepared as above.
    std::unique_ptr<SslStream> AcceptTls(std::unique_ptr<Socket>& socket, const SslContext& context,
                                         int receiveTimeoutMilliseconds);

    // Connects to the host and port (without connect time-out) and runs the client handshake, which
    // accepts any certificate. On failure the socket is closed.
    std::unique_ptr<SslStream> ConnectTls(const std::string& host, int port, int receiveTimeoutMilliseconds);

    // Both paths must name regular files.
    void CheckCertificateAndKeyFiles(const std::wstring& certificatePath, const std::wstring& keyPath);

    // The certificate text must begin exactly with the certificate's PEM begin line or end exactly
    // with its end line; the key text likewise with those of an RSA private key in PKCS #1 form.
    void CheckPemText(const std::string& certificateText, const std::string& keyText);
}
