#pragma once

#include <cstdint>
#include <string>

struct sockaddr_in;
struct timeval;

// System calls on a raw socket descriptor, shared by the socket object and the TLS and data
// channel code. Each starts by checking the descriptor ("Invalid socket" for a negative one).
// Functions that return false or -1 leave the system's error in errno.
namespace Pal::Network
{
    void CheckSocketDescriptor(int descriptor);

    // socket() with close-on-exec; with linger seconds above 0, SO_LINGER is turned on.
    // -1 (logged) when the system refuses.
    int OpenSocket(int family, int type, std::int64_t lingerSeconds);
    int OpenTcpSocket();

    bool SetSocketLinger(int descriptor, bool on, std::int64_t seconds);
    bool SetSocketNoDelay(int descriptor, bool noDelay);

    bool SetSocketReceiveTimeout(int descriptor, int milliseconds);
    bool SetSocketSendTimeout(int descriptor, int milliseconds);
    bool GetSocketReceiveTimeout(int descriptor, int* milliseconds);
    bool GetSocketSendTimeout(int descriptor, int* milliseconds);

    // A 4-byte SOL_SOCKET option.
    bool GetSocketIntOption(int descriptor, int option, int* value);
    bool SetSocketIntOption(int descriptor, int option, int value);

    // Set SO_RCVBUF or SO_SNDBUF and read back what the system granted (logged when it differs).
    bool SocketReceiveBuffer(int descriptor, int size);
    bool SocketSendBuffer(int descriptor, int size);

    // Resolves the host and connects to its first IPv4 address; false when the host or port is
    // invalid or the connect fails. A host that does not resolve throws.
    bool ConnectSocket(int descriptor, const std::string& host, int port);
    // Connects a blocking socket; false with errno set when the connect fails. A connect that a signal
    // cuts short goes on in the background, so it is waited for rather than given up.
    bool ConnectDescriptor(int descriptor, const sockaddr_in& address);

    // The address a listening socket binds to for a host text: 0.0.0.0 for "" and "INADDR_ANY",
    // 255.255.255.255 for "INADDR_BROADCAST", otherwise the host's first IPv4 address (throws when
    // it does not resolve).
    std::uint32_t ResolveBindAddress(const std::string& host);
    // A port outside 1 to 65535 throws "Invalid port"; false when the bind fails.
    bool BindSocketToHost(int descriptor, const std::string& host, int port);
    bool BindSocket(int descriptor, std::uint32_t address, int port);

    // Waits for a connection (negative seconds: without limit) and accepts it: the new descriptor,
    // 0 when none came in time, -1 on failure.
    int AcceptOnSocket(int descriptor, std::string& peerAddress, int& peerPort, std::int64_t timeoutSeconds);
    int AcceptOnSocket(int descriptor, std::string& peerAddress, int& peerPort);

    void MillisecondsToTimeval(int milliseconds, timeval* tval);
    void SecondsToTimeval(std::int64_t seconds, timeval* tval);
    int TimevalToMilliseconds(const timeval* tval);
    // A poll() time-out for a wait in whole seconds; negative waits without limit.
    int SecondsToPollTimeout(std::int64_t seconds);

    // Not supported: always false.
    bool GetSocketMaximumSegmentSize(int descriptor, int* maximumSegmentSize);

    sockaddr_in MakeSockaddrIn();
    bool IsValidSockaddrIn(const sockaddr_in& address);
}
