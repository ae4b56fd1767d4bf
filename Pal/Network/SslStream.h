#pragma once

#include "Pal/Network/Endpoint.h"
#include "Pal/Network/Socket.h"
#include "Pal/Network/SslConnection.h"
#include "Pal/Network/SslContext.h"
#include "Pal/Network/SslStreamException.h"

#include <array>
#include <memory>
#include <optional>
#include <string>

namespace Pal::Network
{
    // One TLS connection over a connected TCP socket, server or client side, always held by
    // std::unique_ptr. It owns the socket, the context and the TLS connection; destroying it closes
    // the socket and frees all three. One thread at a time reads and writes it; another thread may only
    // Interrupt it. Failures throw SslStreamException.
    class SslStream
    {
    public:
        // A stream with a socket object without descriptor, no context and no TLS connection.
        static std::unique_ptr<SslStream> Create();

        // The handshakes. On success the stream takes over the caller's socket (the pointer becomes
        // empty); on failure the socket stays with the caller and everything else is freed.
        static std::unique_ptr<SslStream> CreateServer(std::unique_ptr<Socket>& socket,
                                                       const std::wstring& certificatePath,
                                                       const std::wstring& keyPath);
        static std::unique_ptr<SslStream> CreateServer(std::unique_ptr<Socket>& socket,
                                                       const std::string& certificateText,
                                                       const std::string& keyText);
        // The server side with a loaded server context, which the stream shares.
        static std::unique_ptr<SslStream> CreateServer(std::unique_ptr<Socket>& socket, const SslContext& context);
        // Accepts any server certificate and sends no server name: the caller checks the certificate
        // it got (GetPeerCertificateSha256).
        static std::unique_ptr<SslStream> CreateClient(std::unique_ptr<Socket>& socket);

        ~SslStream();
        SslStream(const SslStream&) = delete;
        SslStream& operator=(const SslStream&) = delete;

        void CheckValid() const;
        void CheckConnected() const;
        void CheckValidAndConnected() const;
        bool IsConnected() const;
        // The SHA-256 digest of the peer's certificate (DER), as upper-case hexadecimal digits.
        std::string GetPeerCertificateSha256() const;
        std::optional<Endpoint> GetRemoteEndpoint() const;
        std::optional<Endpoint> GetLocalEndpoint() const;

        // One TLS read of at most 16,384 bytes: exactly the bytes of (at most) one record, or the
        // empty string when the peer has ended the connection.
        std::string Read();
        int Read(void* buffer, int size);
        // The same one read, but nothing when the socket's receive time-out (SetReceiveTimeout) runs
        // out first: a caller that reads in short slices looks about between them.
        std::optional<std::string> ReadUnlessTimedOut();
        void SetReceiveTimeout(int milliseconds);

        // The whole text in consecutive TLS writes of at most 16,384 bytes each. An empty text
        // writes and checks nothing.
        void Write(const std::string& data);
        // One TLS write of at most 16,384 bytes.
        int Write(const void* data, int length);

        // Waits on the socket only: bytes already inside OpenSSL are not seen.
        bool Poll(int timeoutMilliseconds, PollMode mode);
        // Whether the connection is broken off (Socket::HasBrokenOff), or closed. Any thread may ask
        // while the stream lives, as it may Interrupt.
        bool HasBrokenOff() const;

        // Closes the socket without a close-notify alert; the peer sees the end of the TCP stream.
        // Every later read and write throws "Not currently connected.". May be called again.
        void Close();
        // Ends both directions of the connection so that a read or write in another thread returns;
        // the descriptor stays until Close or destruction, so that thread never reaches a descriptor
        // number the system has handed on. The one call that any thread may make at any time.
        void Interrupt();

    private:
        SslStream();

        static std::unique_ptr<SslStream> TakeOver(std::unique_ptr<Socket>& socket, SslContext context,
                                                   SslConnection connection);

        std::array<char, SslConnection::MaximumRecordPayload> readBuffer;
        std::unique_ptr<Socket> socket;
        SslContext context;
        SslConnection connection;
    };
}
