#pragma once

#include "Pal/Network/SslStream.h"
#include "Vantorel/Core/Common/Rpc/ControlChannelReader.h"

#include <memory>
#include <string>

// What the benchmarks that talk to a server's control port share.
namespace BenchSupport
{
    // A TLS control connection to 127.0.0.1:port from the given local address (any of 127.0.0.0/8),
    // whose reads give up after the time.
    std::unique_ptr<Pal::Network::SslStream> ConnectFrom(const std::string& fromAddress, int port,
                                                         int timeoutMilliseconds);

    // One control connection that logs in as an unattended client; a refused login keeps the server's
    // text. Used by one thread at a time.
    class ControlLogin
    {
    public:
        ControlLogin(int port, const std::string& fromAddress, const std::string& userName,
                     const std::string& password, int timeoutMilliseconds);
        ControlLogin(const ControlLogin&) = delete;
        ControlLogin& operator=(const ControlLogin&) = delete;

        // The server's text for a refused login; empty when logged in.
        const std::string& Refusal() const { return refusal_; }

        Pal::Network::SslStream& Stream() { return *stream_; }
        std::string ReadAnswer() { return reader_.ReadMessage(); }

        // Logs out when logged in, then closes the connection.
        void Close();

    private:
        std::unique_ptr<Pal::Network::SslStream> stream_;
        Vantorel::Core::Common::Rpc::ControlChannelReader reader_;
        std::string refusal_;
    };

    // Returns once the user logs in from 127.0.0.1; throws when the server has not let it in after
    // 100 tries 100 ms apart.
    void WaitForServer(int port, const std::string& userName, const std::string& password);
}
