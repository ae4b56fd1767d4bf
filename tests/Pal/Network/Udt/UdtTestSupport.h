#pragma once

#include "Pal/Network/NetworkInitializer.h"
#include "Pal/Network/UdtAcceptor.h"
#include "Pal/Network/UdtSocket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <future>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace UdtTests
{
    // Every UDT test runs with the network layer started; members of a derived fixture go first.
    class UdtTest : public ::testing::Test
    {
    protected:
        Pal::Network::NetworkInitializer network;
    };

    // A socket bound to 127.0.0.1 on a port the system picks, listening.
    inline Pal::Network::UdtSocket MakeListeningSocket()
    {
        Pal::Network::UdtSocket listening;
        listening.Bind("127.0.0.1", 0);
        listening.Listen(10);
        return listening;
    }

    // Connects a client to the port on another thread; the caller accepts meanwhile. Its receives
    // time out after 5 seconds (the option can no longer be set once the peer has gone).
    inline std::future<Pal::Network::UdtSocket> ConnectLater(int port)
    {
        return std::async(std::launch::async, [port] {
            Pal::Network::UdtSocket client;
            client.SetReceiveTimeout(5);
            client.Connect("127.0.0.1", port, 5);
            return client;
        });
    }

    struct ConnectedPair
    {
        Pal::Network::UdtSocket client;
        Pal::Network::UdtSocket server;
    };

    // Accepts through an acceptor so that a client that never arrives cannot block the test.
    inline ConnectedPair MakeConnectedPair()
    {
        Pal::Network::UdtSocket listening = MakeListeningSocket();
        const int port = listening.GetLocalPort();
        // The library tells an acceptor only of connections that arrive after it is watching.
        Pal::Network::UdtAcceptor acceptor(std::move(listening));
        std::future<Pal::Network::UdtSocket> client = ConnectLater(port);
        ConnectedPair pair;
        pair.server.Close();
        const bool accepted = acceptor.WaitAndAccept(
            [&pair](Pal::Network::UdtSocket&& socket) { pair.server = std::move(socket); }, 10);
        EXPECT_TRUE(accepted);
        EXPECT_TRUE(pair.server.IsOpen());
        pair.client = client.get();
        return pair;
    }

    // A UDT peer made of a plain UDP socket on loopback, which sends the connection requests and data
    // packets it is told to, as a hostile peer would: the library's wire format, header and handshake
    // in 32-bit words in network order.
    class RawUdtPeer
    {
    public:
        struct Handshake
        {
            std::int32_t version = 4;
            std::int32_t socketType = 1;
            std::int32_t initialSequence = 1000;
            std::int32_t segmentSize = 1400;
            std::int32_t flightFlagSize = 8192;
            std::int32_t requestType = 1;
            std::int32_t socketId = 0x1234;
            std::int32_t cookie = 0;
        };

        // From 127.0.0.1, or from the loopback address given (in host order).
        explicit RawUdtPeer(int port, std::uint32_t source = INADDR_LOOPBACK) : descriptor(::socket(AF_INET, SOCK_DGRAM, 0))
        {
            server.sin_family = AF_INET;
            server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            server.sin_port = htons(static_cast<std::uint16_t>(port));
            EXPECT_GE(descriptor, 0);
            sockaddr_in local = {};
            local.sin_family = AF_INET;
            local.sin_addr.s_addr = htonl(source);
            EXPECT_EQ(0, ::bind(descriptor, reinterpret_cast<const sockaddr*>(&local), sizeof(local)));
        }
        ~RawUdtPeer() { ::close(descriptor); }
        RawUdtPeer(const RawUdtPeer&) = delete;
        RawUdtPeer& operator=(const RawUdtPeer&) = delete;

        // The 64-byte request, cut to length bytes.
        void Send(const Handshake& handshake, std::size_t length = 64) const
        {
            const std::array<std::int32_t, 16> words = {static_cast<std::int32_t>(0x80000000u), 0, 0, 0,
                                                        handshake.version, handshake.socketType,
                                                        handshake.initialSequence, handshake.segmentSize,
                                                        handshake.flightFlagSize, handshake.requestType,
                                                        handshake.socketId, handshake.cookie, 0x0100007F, 0, 0, 0};
            SendWords(words.data(), words.size(), length);
        }

        // The server's answer to a request, if one comes within the wait.
        std::optional<Handshake> Receive(std::chrono::milliseconds wait) const
        {
            pollfd ready = {descriptor, POLLIN, 0};
            std::array<std::uint32_t, 16> words = {};
            while (::poll(&ready, 1, static_cast<int>(wait.count())) == 1)
            {
                if (::recv(descriptor, words.data(), sizeof(words), 0) != 64 || ntohl(words[0]) != 0x80000000u)
                    continue;
                Handshake answer;
                std::int32_t* fields[] = {&answer.version,        &answer.socketType,  &answer.initialSequence,
                                          &answer.segmentSize,    &answer.flightFlagSize, &answer.requestType,
                                          &answer.socketId,       &answer.cookie};
                for (std::size_t index = 0; index < 8; ++index)
                    *fields[index] = static_cast<std::int32_t>(ntohl(words[4 + index]));
                return answer;
            }
            return std::nullopt;
        }

        // The whole connection set-up: a request, the server's cookie, the request with it; then the
        // server's socket (the answer's socket field), or nothing when a step goes unanswered.
        std::optional<std::int32_t> Connect(Handshake handshake, std::chrono::milliseconds wait) const
        {
            Send(handshake);
            const std::optional<Handshake> cookie = Receive(wait);
            if (!cookie)
                return std::nullopt;
            handshake.requestType = -1;
            handshake.cookie = cookie->cookie;
            Send(handshake);
            const std::optional<Handshake> answer = Receive(wait);
            if (!answer || answer->requestType != -1)
                return std::nullopt;
            return answer->socketId;
        }

        // One data packet of payload bytes to the server's socket.
        void SendData(std::int32_t serverSocket, std::int32_t sequence, std::size_t payload) const
        {
            std::vector<std::uint32_t> packet(4 + (payload + 3) / 4, 0xA5A5A5A5u);
            packet[0] = htonl(static_cast<std::uint32_t>(sequence) & 0x7FFFFFFFu);
            packet[1] = htonl(0xE0000001u); // a whole message, in order, number 1
            packet[2] = 0;
            packet[3] = htonl(static_cast<std::uint32_t>(serverSocket));
            ::sendto(descriptor, packet.data(), 16 + payload, 0, reinterpret_cast<const sockaddr*>(&server),
                     sizeof(server));
        }

        // Ends the connection with the server's socket as the library's own close does (its shutdown
        // message): the server's side breaks at once.
        void SendShutdown(std::int32_t serverSocket) const
        {
            const std::array<std::int32_t, 4> words = {static_cast<std::int32_t>(0x80050000u), 0, 0, serverSocket};
            SendWords(words.data(), words.size(), words.size() * 4);
        }

    private:
        void SendWords(const std::int32_t* words, std::size_t count, std::size_t length) const
        {
            std::vector<std::uint32_t> packet(count);
            for (std::size_t index = 0; index < count; ++index)
                packet[index] = htonl(static_cast<std::uint32_t>(words[index]));
            ::sendto(descriptor, packet.data(), std::min(length, count * 4), 0,
                     reinterpret_cast<const sockaddr*>(&server), sizeof(server));
        }

        int descriptor;
        sockaddr_in server = {};
    };

    // The process's resident memory in bytes, from the system's own count.
    inline std::int64_t ResidentBytes()
    {
        std::ifstream status("/proc/self/statm");
        std::int64_t size = 0;
        std::int64_t resident = 0;
        status >> size >> resident;
        return resident * ::sysconf(_SC_PAGESIZE);
    }

    inline double SecondsSince(std::chrono::steady_clock::time_point start)
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
}

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

namespace UdtTests
{
    // Gives the calling thread (and the threads it starts) a network with net.core.optmem_max at the
    // given value: a namespace of its own, with its loopback up, where the kernel keeps that setting
    // per namespace; else, where the setting is global and already at that value, the thread's own
    // network in place. The thread is back in the namespace it was in when this goes, whatever
    // happened (the namespace goes with its last socket). Ready() tells whether the test can run, and
    // SkipReason() why not.
    class OwnNetworkNamespace
    {
    public:
        explicit OwnNetworkNamespace(int optionMemoryLimit) : original(::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC))
        {
            const std::optional<int> global = ReadOptionMemoryLimit();
            if (original >= 0 && ::unshare(CLONE_NEWNET) == 0)
            {
                unshared = true;
                if (BringLoopbackUp() && SetOptionMemoryLimit(optionMemoryLimit))
                {
                    ownNamespace = true;
                    return;
                }
                // The kernel keeps the setting for all namespaces: this one cannot have its own.
                LeaveNamespace();
                if (global == optionMemoryLimit)
                    return;
                skipReason = "net.core.optmem_max is not kept per network namespace on this kernel, and is " +
                             Text(global) + " here, not " + std::to_string(optionMemoryLimit);
                return;
            }
            if (global == optionMemoryLimit)
                return;
            skipReason = "needs a network namespace of its own (CAP_SYS_ADMIN), since net.core.optmem_max is " +
                         Text(global) + " here, not " + std::to_string(optionMemoryLimit);
        }
        ~OwnNetworkNamespace()
        {
            LeaveNamespace();
            if (original >= 0)
                ::close(original);
        }
        OwnNetworkNamespace(const OwnNetworkNamespace&) = delete;
        OwnNetworkNamespace& operator=(const OwnNetworkNamespace&) = delete;

        bool Ready() const { return skipReason.empty(); }
        const std::string& SkipReason() const { return skipReason; }
        // Whether the setting may be changed here: only in a namespace of the test's own.
        bool OwnsNamespace() const { return ownNamespace; }

        // The namespace's net.core.optmem_max, read by the kernel at each filter it attaches.
        static bool SetOptionMemoryLimit(int bytes)
        {
            std::ofstream limit("/proc/sys/net/core/optmem_max");
            limit << bytes;
            limit.flush();
            return static_cast<bool>(limit);
        }

        static std::optional<int> ReadOptionMemoryLimit()
        {
            std::ifstream limit("/proc/sys/net/core/optmem_max");
            int bytes = 0;
            if (limit >> bytes)
                return bytes;
            return std::nullopt;
        }

    private:
        static std::string Text(const std::optional<int>& value)
        {
            return value ? std::to_string(*value) : std::string("unreadable");
        }

        // The loopback interface of a new namespace is down; 127.0.0.0/8 is its own once it is up.
        static bool BringLoopbackUp()
        {
            const int control = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            ifreq request = {};
            std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
            const bool up = control >= 0 && ::ioctl(control, SIOCGIFFLAGS, &request) == 0 &&
                            (request.ifr_flags |= IFF_UP, ::ioctl(control, SIOCSIFFLAGS, &request) == 0);
            if (control >= 0)
                ::close(control);
            return up;
        }

        void LeaveNamespace()
        {
            if (!std::exchange(unshared, false))
                return;
            // A thread that cannot go back would run every later test in a network of its own.
            if (::setns(original, CLONE_NEWNET) != 0)
                std::abort();
        }

        int original;
        bool unshared = false;
        bool ownNamespace = false;
        std::string skipReason;
    };
}
