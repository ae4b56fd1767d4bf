// One UDT connection with the product's socket options and nothing else: memory to memory, no disk,
// no segments. The UDT cases run it beside Vantorel, so that their ratio shows how much of the time
// the UDT library itself takes on this machine.
//
//   UdtPair listen PORT MIB up|down [HOST]    the server end (ListenUdpDataPort, as the server listens)
//   UdtPair connect PORT MIB up|down [HOST]   the client end (ConfigureUdtSocket, as the client connects)
//
// HOST (127.0.0.1 by default) is the server end's address, which it listens on and the client connects to.
//
// "up" sends from the client end to the server end, "down" the other way. The receiving end answers
// the last byte with one byte, so the sender's time covers the delivery. Prints seconds=S bytes=B.

#include "Pal/Network/NetworkAdapter.h"
#include "Pal/Network/NetworkError.h"
#include "Pal/Network/NetworkInitializer.h"
#include "Pal/Network/UdtSocket.h"
#include "Vantorel/Core/Client/DataChannelClient.h"
#include "Vantorel/Core/Server/ServerListeners.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
    // The size of the product's segments, which its tributaries send and receive in one call.
    constexpr int ChunkSize = 32 * 1024 * 1024;

    void Send(Pal::Network::UdtSocket& socket, std::int64_t total)
    {
        const std::vector<char> chunk(ChunkSize, 'v');
        for (std::int64_t done = 0; done < total;)
        {
            const int count = static_cast<int>(std::min<std::int64_t>(ChunkSize, total - done));
            socket.WriteAll(chunk.data(), count);
            done += count;
        }
        char answer = 0;
        socket.ReadAll(&answer, 1);
    }

    void Receive(Pal::Network::UdtSocket& socket, std::int64_t total)
    {
        std::vector<char> chunk(ChunkSize);
        for (std::int64_t done = 0; done < total;)
        {
            Pal::Network::NetworkError error;
            const int count = static_cast<int>(std::min<std::int64_t>(ChunkSize, total - done));
            const int received = socket.Receive(chunk.data(), count, &error);
            if (received < 0)
                throw std::runtime_error("the connection failed");
            done += received;
        }
        const char answer = 1;
        socket.WriteAll(&answer, 1);
        // Closing at once would drop the answer (linger is off): the sender closes first, once it has it.
        char none = 0;
        socket.Receive(&none, 1, nullptr);
    }
}

int main(int argc, char* argv[])
{
    try
    {
        if (argc != 5 && argc != 6)
            throw std::runtime_error("Usage: UdtPair listen|connect PORT MIB up|down [HOST]");
        const std::string host = argc == 6 ? argv[5] : "127.0.0.1";
        const std::string role = argv[1];
        const int port = std::stoi(argv[2]);
        const std::int64_t total = std::stoll(argv[3]) * 1024 * 1024;
        const bool up = std::string(argv[4]) == "up";
        Pal::Network::NetworkInitializer network;

        Pal::Network::UdtSocket socket;
        if (role == "listen")
        {
            Pal::Network::NetworkAdapter loopback;
            loopback.SetName("lo");
            loopback.SetAddressText(host);
            loopback.SetKind(Pal::Network::NetworkAdapter::LoopbackKind);
            using namespace Vantorel::Core::Server;
            Pal::Network::UdtSocket listening = ListenUdpDataPort(UdtDataListenerName, loopback, port);
            socket = listening.Accept();
            ConfigureAcceptedUdtSocket(socket);
            // Admitted at once, as the server admits a connection whose handshake named its transfer.
            socket.Admit();
        }
        else
        {
            using Vantorel::Core::Client::Detail::DataChannelClient;
            DataChannelClient::ConfigureUdtSocket(socket, std::nullopt, DataChannelClient::DefaultSocketBufferSize);
            socket.Connect(host, port, 10);
        }
        const bool sends = up == (role == "connect");
        const auto start = std::chrono::steady_clock::now();
        if (sends)
            Send(socket, total);
        else
            Receive(socket, total);
        const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
        std::printf("seconds=%.3f bytes=%lld\n", seconds.count(), static_cast<long long>(total));
        return 0;
    }
    catch (const std::exception& exception)
    {
        std::fprintf(stderr, "UdtPair: %s\n", exception.what());
        return 1;
    }
}
