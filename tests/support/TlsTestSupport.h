#pragma once

#include "Pal/Network/NetworkInitializer.h"
#include "Pal/Network/Socket.h"
#include "Pal/Network/SocketFunctions.h"
#include "Pal/Network/SslStream.h"
#include "Pal/Network/TlsSetup.h"

#include "support/TlsTestCredentials.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <utility>

namespace TlsTests
{
    // Generous: only a stuck peer ever waits this long.
    constexpr int PeerTimeoutMilliseconds = 20000;
    constexpr std::int64_t AcceptTimeoutSeconds = 20;

    class TlsTest : public ::testing::Test
    {
    protected:
        Pal::Network::NetworkInitializer network;
    };

    inline std::unique_ptr<Pal::Network::Socket> MakeListener()
    {
        auto listener = Pal::Network::Socket::CreateTcp();
        listener->BindAndListenOnAnyPort("127.0.0.1");
        return listener;
    }

    inline int PortOf(const Pal::Network::Socket& listener)
    {
        return listener.GetLocalEndpoint().GetPort();
    }

    // Both ends of one TLS connection over loopback: a server stream from the PEM text and a client
    // from ConnectTls.
    struct StreamPair
    {
        std::unique_ptr<Pal::Network::SslStream> server;
        std::unique_ptr<Pal::Network::SslStream> client;
    };

    // The handshakes run with the generous time-out; the receive time-outs asked for hold from then on,
    // so that a short one fails a silent peer's read, never a handshake on a busy machine.
    inline StreamPair MakeStreamPair(int serverTimeoutMilliseconds = PeerTimeoutMilliseconds,
                                     int clientTimeoutMilliseconds = PeerTimeoutMilliseconds)
    {
        const TlsCredentials& credentials = GetCredentials();
        auto listener = MakeListener();
        const int port = PortOf(*listener);
        // As ConnectTls does, keeping the descriptor, which the stream takes over.
        auto client = std::async(std::launch::async, [port] {
            auto socket = Pal::Network::Socket::CreateTcp();
            socket->Connect("127.0.0.1", port);
            socket->SetReceiveTimeout(PeerTimeoutMilliseconds);
            socket->SetNoDelay(true);
            const int descriptor = socket->GetDescriptor();
            return std::make_pair(Pal::Network::SslStream::CreateClient(socket), descriptor);
        });
        StreamPair pair;
        auto accepted = listener->Accept(AcceptTimeoutSeconds);
        const int serverDescriptor = accepted->GetDescriptor();
        pair.server = Pal::Network::AcceptTlsWithPemText(accepted, credentials.certificateText, credentials.keyText,
                                                         PeerTimeoutMilliseconds);
        auto [stream, clientDescriptor] = client.get();
        pair.client = std::move(stream);
        EXPECT_TRUE(Pal::Network::SetSocketReceiveTimeout(serverDescriptor, serverTimeoutMilliseconds));
        EXPECT_TRUE(Pal::Network::SetSocketReceiveTimeout(clientDescriptor, clientTimeoutMilliseconds));
        return pair;
    }

    // Reads until the text holds the expected text, the peer closes or the reads run out.
    inline std::string ReadUntil(Pal::Network::SslStream& stream, const std::string& expected, int maximumReads = 100)
    {
        std::string text;
        for (int i = 0; i < maximumReads && text.find(expected) == std::string::npos; ++i)
        {
            const std::string piece = stream.Read();
            if (piece.empty())
                break;
            text += piece;
        }
        return text;
    }

    // The text of the SslStreamException that the call must throw.
    template <typename Call>
    std::string StreamFailure(Call&& call)
    {
        try
        {
            call();
        }
        catch (const Pal::Network::SslStreamException& exception)
        {
            return exception.what();
        }
        catch (const std::exception& exception)
        {
            ADD_FAILURE() << "not an SslStreamException: " << exception.what();
            return std::string();
        }
        ADD_FAILURE() << "nothing was thrown";
        return std::string();
    }
}
