#pragma once

#include "Pal/Network/Endpoint.h"
#include "Pal/Network/NetworkError.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

struct sockaddr_in;

namespace Pal::Network
{
    class IOVector;

    enum SocketProtocol : std::int32_t
    {
        SocketProtocolTcp = 0,
        SocketProtocolUdp = 1,
        SocketProtocolOther = 2
    };

    enum PollMode : std::int32_t
    {
        PollRead = 0,
        PollWrite = 1
    };

    // A blocking IPv4 socket, always owned through std::unique_ptr (or std::shared_ptr, when the
    // threads that use it share it). Destroying it disconnects it and closes the descriptor it owns.
    //
    // Thread safety: one thread uses it at a time, except Shutdown, which may be called from any other
    // thread at any time to wake a blocked call. descriptorMutex_ serialises Shutdown against the
    // release of the descriptor (Close, Disconnect, destruction): a Shutdown never reaches a descriptor
    // number that was released and may already belong to another connection.
    class Socket
    {
    public:
        static std::unique_ptr<Socket> Create();
        static std::unique_ptr<Socket> CreateTcp();
        ~Socket();

        Socket(const Socket&) = delete;
        Socket& operator=(const Socket&) = delete;

        void SetProtocolTcp();
        // Opens a descriptor when there is none; connect and bind do it themselves.
        void Open();

        // One connect attempt to the host's first IPv4 address; it blocks until the system gives up.
        void Connect(const std::string& host, int port);
        void ConnectTo(const sockaddr_in& address);

        // Binds (with address reuse) and listens; the local endpoint becomes the one given.
        void BindAndListen(const Endpoint& endpoint);
        void BindAndListen(const std::string& host, int port);
        // The same on a port the system picks; the local endpoint holds that port.
        void BindAndListenOnAnyPort(const std::string& host);

        // Waits up to the time-out (negative: without limit) for a connection and accepts it.
        std::unique_ptr<Socket> Accept(std::int64_t timeoutSeconds);

        // One send or receive. With an error record a failure gives -1 and fills it; without one it
        // throws. A receive gives 0 when the peer has closed the connection.
        int Send(const void* buffer, int length, NetworkError* error);
        int Receive(void* buffer, int capacity, NetworkError* error);
        int SendOrThrow(const void* buffer, int length);
        int ReceiveOrThrow(void* buffer, int capacity);

        void WriteAll(const void* buffer, int length);
        // Receives exactly length bytes; throws when the peer closes the connection first.
        void ReadAll(void* buffer, int length);

        int SendVector(const IOVector& vector);
        int ReceiveVector(const IOVector& vector);
        int ReceiveFrom(void* buffer, int capacity, sockaddr_in& sender);

        bool Poll(int timeoutMilliseconds, PollMode mode);
        // Without waiting: whether the connection has failed or been reset, or is shut both ways, so
        // that nothing written reaches the peer any more. A peer that only ended its sending has not.
        bool HasBrokenOff() const;

        void SetNoDelay(bool noDelay);
        bool GetNoDelay() const { return noDelay; }
        // A negative time turns lingering off.
        void SetLinger(std::int64_t seconds);
        std::int64_t GetLinger() const { return lingerSeconds; }

        void SetReceiveTimeout(int milliseconds);
        void SetSendTimeout(int milliseconds);
        int GetReceiveTimeout() const;
        int GetSendTimeout() const;

        // A size of 0 or less sets nothing. The system may grant another size than the one asked for.
        bool SetReceiveBufferSize(int size, int& granted);
        bool SetSendBufferSize(int size, int& granted);
        int GetReceiveBufferSize() const;
        int GetSendBufferSize() const;

        bool GetCork() const { return cork; }
        // Only recorded; returns whether a descriptor is open.
        bool SetCork(bool value);
        void CheckCorkable() const;

        void CheckValid() const;
        void CheckTcp() const;
        bool IsValid() const { return descriptor.load() >= 0; }
        int GetDescriptor() const { return descriptor.load(); }
        bool IsConnected() const { return connected; }
        bool IsBound() const { return bound; }
        SocketProtocol GetProtocol() const { return protocol; }
        const Endpoint& GetLocalEndpoint() const { return localEndpoint; }
        const Endpoint& GetRemoteEndpoint() const { return remoteEndpoint; }
        std::string ToString() const;

        // Ends both directions so that a call blocked on the socket in another thread returns. Nothing
        // once the descriptor is released.
        void Shutdown();
        void Close();
        // Clears the connected and bound flags and closes an owned descriptor.
        void Disconnect();
        void ClearState();

    private:
        Socket() = default;

        std::unique_ptr<Socket> CreateAccepted(int acceptedDescriptor, const std::string& peerHost, int peerPort) const;
        void MarkConnected(const std::string& host, int port);
        void Listen(const std::string& endpointText);

        // Read by Shutdown on another thread; released under descriptorMutex_.
        std::atomic<int> descriptor{-1};
        std::mutex descriptorMutex_;
        bool ownsDescriptor = true;
        SocketProtocol protocol = SocketProtocolTcp;
        bool connected = false;
        bool bound = false;
        bool cork = false;
        std::int64_t lingerSeconds = 3;
        bool noDelay = false;
        Endpoint localEndpoint;
        Endpoint remoteEndpoint;
    };
}
