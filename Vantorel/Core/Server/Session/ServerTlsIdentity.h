#pragma once

#include <memory>
#include <mutex>

namespace Pal::Network
{
    class Socket;
    class SslContext;
    class SslStream;
}

namespace Vantorel::Core::Server::Session
{
    // The certificate and key with which the server accepts control connections, loaded once per run:
    // the installed pair ("vantorel.crt" and "vantorel.key" of the machine-wide data folder, never of
    // the working directory) when it is there, else a self-signed pair made in memory for the process
    // (the server never falls back on a key that every installation would share). An installed key
    // that group or others may read is refused, as is a pair of which one file is missing.
    //
    // Thread-safe: mutex_ guards context_; the listeners' threads accept while Open may reload.
    class ServerTlsIdentity
    {
    public:
        // For a server that opens: loads the pair now (and logs which), so that the first client does
        // not wait for it and a refused installation fails the opening. Throws
        // Pal::Network::SslStreamException saying why the installed pair cannot be used.
        void Load();

        // The TLS server handshake on an accepted control connection with the loaded pair (loaded now
        // when Load was never called); the stream takes the socket over. The receive time-out bounds
        // the handshake and every later read. Failures throw Pal::Network::SslStreamException.
        std::unique_ptr<Pal::Network::SslStream> Accept(std::unique_ptr<Pal::Network::Socket>& socket,
                                                        int receiveTimeoutMilliseconds) const;

    private:
        std::shared_ptr<const Pal::Network::SslContext> LoadedContext() const;

        mutable std::mutex mutex_;
        mutable std::shared_ptr<const Pal::Network::SslContext> context_;
    };
}
