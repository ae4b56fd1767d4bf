#pragma once

#include <memory>

namespace Pal::Network
{
    class Socket;
    class SslStream;
}

namespace Vantorel::Core::Server::Session
{
    // The certificate and key with which the server accepts control connections. An installed pair
    // ("vantorel.crt" and "vantorel.key" of the machine-wide data folder, both regular files) is used
    // whenever it is there, looked up for every connection. Without one the server never falls back
    // on a key that every installation would share: it uses a self-signed pair made in memory once
    // per process, the first time one is needed.
    class ServerTlsIdentity
    {
    public:
        // Whether both installed files are there.
        static bool HasInstalledPair();

        // For a server that opens: makes the generated pair now when no pair is installed, so that
        // the first client does not wait for it, and logs that the generated pair is in use.
        void PrepareForRun() const;

        // The TLS server handshake on an accepted control connection, with the installed pair or the
        // generated one; the stream takes the socket over. The receive time-out bounds the handshake
        // and every later read. Failures throw Pal::Network::SslStreamException.
        std::unique_ptr<Pal::Network::SslStream> Accept(std::unique_ptr<Pal::Network::Socket>& socket,
                                                        int receiveTimeoutMilliseconds) const;
    };
}
