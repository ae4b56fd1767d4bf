/*
 * Wraps the socket system calls the network layer makes on raw descriptors: opening with
 * close-on-exec, options (linger, no-delay, time-outs, buffer sizes), IPv4 connect, bind and
 * accept, and conversions between milliseconds, seconds, timeval and poll time-outs. Every
 * function taking a descriptor except ConnectDescriptor first throws on a negative one. Failures
 * come back as false or -1 with errno left for the caller, and most logged failure paths log under
 * an ErrnoPreserver. Time-out and buffer helpers go through the shared timeval and int option
 * calls, and connect and bind build their addresses with MakeAddress on top of MakeSockaddrIn.
 */
#include "Pal/Network/SocketFunctions.h"

#include "Pal/ArgumentChecks.h"
#include "Pal/Logging/Logging.h"
#include "Pal/Network/Ipv4Address.h"
#include "Pal/Network/NameResolution.h"
#include "Pal/RuntimeException.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <cerrno>
#include <climits>
#include <vector>

namespace Pal::Network
{
    namespace
    {
        // Logging must not change the error a caller reads after a failed call.
        class ErrnoPreserver
        {
        public:
            // Saves errno on construction and writes it back on destruction, so it must be
            // declared after the failing call and before the log statement.
            ErrnoPreserver() : saved(errno) {}
            ~ErrnoPreserver() { errno = saved; }

            ErrnoPreserver(const ErrnoPreserver&) = delete;
            ErrnoPreserver& operator=(const ErrnoPreserver&) = delete;

        private:
            int saved;
        };

        // Splits the milliseconds into seconds and microseconds for SO_RCVTIMEO or SO_SNDTIMEO.
        bool SetTimeoutOption(int descriptor, int option, int milliseconds)
        {
            CheckSocketDescriptor(descriptor);
            timeval value = {};
            MillisecondsToTimeval(milliseconds, &value);
            return setsockopt(descriptor, SOL_SOCKET, option, &value, sizeof(value)) == 0;
        }

        // The output is written only when getsockopt succeeds; the value is clamped into int by
        // TimevalToMilliseconds.
        bool GetTimeoutOption(int descriptor, int option, int* milliseconds)
        {
            CheckSocketDescriptor(descriptor);
            CheckNotNull(milliseconds, "timeout");
            timeval value = {};
            socklen_t length = sizeof(value);
            if (getsockopt(descriptor, SOL_SOCKET, option, &value, &length) != 0)
                return false;
            *milliseconds = TimevalToMilliseconds(&value);
            return true;
        }

        // Shared by SocketReceiveBuffer and SocketSendBuffer. Only a refused set gives false; a
        // failed read-back is logged as a warning but still gives true, since the size was
        // accepted. A grant that differs from the request is logged at info level under the public
        // function's name, e.g. Linux reads back 131072 for a request of 65536.
        bool SetBufferAndReport(int descriptor, int option, int size, const char* optionName, const char* functionName)
        {
            CheckSocketDescriptor(descriptor);
            if (!SetSocketIntOption(descriptor, option, size))
            {
                const ErrnoPreserver preserver;
                PAL_LOG(Logging::Info, "setsockopt(" << optionName << ", " << size << ")");
                return false;
            }
            int granted = 0;
            if (!GetSocketIntOption(descriptor, option, &granted))
            {
                PAL_LOG(Logging::Warning, "getsockopt(" << optionName << ")");
                return true;
            }
            if (granted != size)
                PAL_LOG(Logging::Info, functionName << "(" << size << ") got " << granted);
            return true;
        }

        // The address is taken as already in network order; the port is cut to 16 bits before
        // htons, so callers check its range first.
        sockaddr_in MakeAddress(std::uint32_t address, int port)
        {
            sockaddr_in result = MakeSockaddrIn();
            result.sin_addr.s_addr = address;
            result.sin_port = htons(static_cast<std::uint16_t>(port));
            return result;
        }
    }

    void CheckSocketDescriptor(int descriptor)
    {
        if (descriptor < 0)
            Throw("Invalid socket");
    }

    // A failed linger setting is only logged by SetSocketLinger; the descriptor is still returned.
    int OpenSocket(int family, int type, std::int64_t lingerSeconds)
    {
        const int descriptor = socket(family, type | SOCK_CLOEXEC, 0);
        if (descriptor < 0)
        {
            const ErrnoPreserver preserver;
            PAL_LOG(Logging::Error, "socket()");
            return -1;
        }
        if (lingerSeconds > 0)
            SetSocketLinger(descriptor, true, lingerSeconds);
        return descriptor;
    }

    // An IPv4 stream socket that lingers up to 30 seconds on close.
    int OpenTcpSocket()
    {
        return OpenSocket(AF_INET, SOCK_STREAM, 30);
    }

    // Seconds above 65535 wrap, e.g. 65566 keeps 30.
    bool SetSocketLinger(int descriptor, bool on, std::int64_t seconds)
    {
        CheckSocketDescriptor(descriptor);
        linger value = {};
        value.l_onoff = on ? 1 : 0;
        // The time is a 16-bit field on other systems; the same low 16 bits are kept here.
        value.l_linger = static_cast<std::uint16_t>(seconds);
        if (setsockopt(descriptor, SOL_SOCKET, SO_LINGER, &value, sizeof(value)) != 0)
        {
            const ErrnoPreserver preserver;
            PAL_LOG(Logging::Warning, "setsockopt(SO_LINGER)");
            return false;
        }
        return true;
    }

    bool SetSocketNoDelay(int descriptor, bool noDelay)
    {
        CheckSocketDescriptor(descriptor);
        const int value = noDelay ? 1 : 0;
        if (setsockopt(descriptor, IPPROTO_TCP, TCP_NODELAY, &value, sizeof(value)) != 0)
        {
            const ErrnoPreserver preserver;
            PAL_LOG(Logging::Info, "setsockopt(TCP_NODELAY, " << noDelay << ")");
            return false;
        }
        return true;
    }

    bool SetSocketReceiveTimeout(int descriptor, int milliseconds)
    {
        return SetTimeoutOption(descriptor, SO_RCVTIMEO, milliseconds);
    }

    bool SetSocketSendTimeout(int descriptor, int milliseconds)
    {
        return SetTimeoutOption(descriptor, SO_SNDTIMEO, milliseconds);
    }

    bool GetSocketReceiveTimeout(int descriptor, int* milliseconds)
    {
        return GetTimeoutOption(descriptor, SO_RCVTIMEO, milliseconds);
    }

    bool GetSocketSendTimeout(int descriptor, int* milliseconds)
    {
        return GetTimeoutOption(descriptor, SO_SNDTIMEO, milliseconds);
    }

    // The output is left untouched when getsockopt fails.
    bool GetSocketIntOption(int descriptor, int option, int* value)
    {
        CheckSocketDescriptor(descriptor);
        CheckNotNull(value, "timeout");
        int result = 0;
        socklen_t length = sizeof(result);
        if (getsockopt(descriptor, SOL_SOCKET, option, &result, &length) != 0)
            return false;
        *value = result;
        return true;
    }

    bool SetSocketIntOption(int descriptor, int option, int value)
    {
        CheckSocketDescriptor(descriptor);
        return setsockopt(descriptor, SOL_SOCKET, option, &value, sizeof(value)) == 0;
    }

    bool SocketReceiveBuffer(int descriptor, int size)
    {
        return SetBufferAndReport(descriptor, SO_RCVBUF, size, "SO_RCVBUF", "SocketReceiveBuffer");
    }

    bool SocketSendBuffer(int descriptor, int size)
    {
        return SetBufferAndReport(descriptor, SO_SNDBUF, size, "SO_SNDBUF", "SocketSendBuffer");
    }

    // An empty host or out-of-range port sets errno to EINVAL and returns false without touching
    // the socket, while a host that fails to resolve throws instead.
    bool ConnectSocket(int descriptor, const std::string& host, int port)
    {
        CheckSocketDescriptor(descriptor);
        if (host.empty())
        {
            PAL_LOG(Logging::Warning, "Invalid hostname");
            errno = EINVAL;
            return false;
        }
        if (port < 1 || port > 65535)
        {
            PAL_LOG(Logging::Warning, "Invalid port");
            errno = EINVAL;
            return false;
        }
        std::vector<std::uint32_t> addresses;
        if (!ResolveIpv4Addresses(host, addresses))
            Throw("Unable to resolve hostname ", host, ": ", GetLastResolverErrorMessage());

        // Only the first address is tried, as callers expect one connect attempt.
        const sockaddr_in address = MakeAddress(addresses.front(), port);
        if (!ConnectDescriptor(descriptor, address))
        {
            const ErrnoPreserver preserver;
            PAL_LOG(Logging::Debug, "Connect error.");
            return false;
        }
        return true;
    }

    // After EINTR the connect goes on in the kernel, so the socket is polled for writability
    // without a time limit, with poll restarted after further signals, and SO_ERROR then gives the
    // outcome, copied into errno when nonzero.
    bool ConnectDescriptor(int descriptor, const sockaddr_in& address)
    {
        if (connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0)
            return true;
        // Any other failure is final, with errno as connect left it.
        if (errno != EINTR)
            return false;
        pollfd writable{descriptor, POLLOUT, 0};
        for (;;)
        {
            const int ready = poll(&writable, 1, -1);
            if (ready > 0)
                break;
            if (ready < 0 && errno != EINTR)
                return false;
        }
        int error = 0;
        socklen_t length = sizeof(error);
        if (getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
            return false;
        if (error != 0)
        {
            errno = error;
            return false;
        }
        return true;
    }

    // Returns network byte order; the two special names go through htonl.
    std::uint32_t ResolveBindAddress(const std::string& host)
    {
        if (host.empty() || host == "INADDR_ANY")
            return htonl(INADDR_ANY);
        if (host == "INADDR_BROADCAST")
            return htonl(INADDR_BROADCAST);
        std::vector<std::uint32_t> addresses;
        if (!ResolveIpv4Addresses(host, addresses))
            Throw("Unable to resolve hostname to IPV4 address '", host, "': ", GetLastResolverErrorMessage());
        return addresses.front();
    }

    // Only port 0 is rejected here; BindSocket enforces the full range.
    bool BindSocketToHost(int descriptor, const std::string& host, int port)
    {
        CheckSocketDescriptor(descriptor);
        if (port == 0)
            Throw("Invalid port");
        return BindSocket(descriptor, ResolveBindAddress(host), port);
    }

    bool BindSocket(int descriptor, std::uint32_t address, int port)
    {
        CheckSocketDescriptor(descriptor);
        // A port outside 16 bits would silently bind to another port.
        if (port <= 0 || port > 65535)
            Throw("Invalid port");
        // Lets a restarted listener bind a port still held by closing connections; a refusal is
        // only logged and the bind is still tried.
        if (!SetSocketIntOption(descriptor, SO_REUSEADDR, 1))
            PAL_LOG(Logging::Warning, "setsockopt(SO_REUSEADDR)");
        const sockaddr_in bindAddress = MakeAddress(address, port);
        if (bind(descriptor, reinterpret_cast<const sockaddr*>(&bindAddress), sizeof(bindAddress)) != 0)
        {
            const ErrnoPreserver preserver;
            PAL_LOG(Logging::Debug, "bind(" << std::hex << address << std::dec << ", " << port << ")");
            return false;
        }
        return true;
    }

    // On a listening socket POLLIN means a connection is pending. accept4 gives the new descriptor
    // close-on-exec, as OpenSocket does. The peer outputs are written only when a connection is
    // accepted.
    int AcceptOnSocket(int descriptor, std::string& peerAddress, int& peerPort, std::int64_t timeoutSeconds)
    {
        CheckSocketDescriptor(descriptor);
        pollfd entry = {descriptor, POLLIN, 0};
        const int ready = poll(&entry, 1, SecondsToPollTimeout(timeoutSeconds));
        if (ready < 0)
        {
            const ErrnoPreserver preserver;
            PAL_LOG(Logging::Error, "select(" << descriptor << ")");
            return -1;
        }
        if (ready == 0)
            return 0;

        sockaddr_in peer = MakeSockaddrIn();
        socklen_t length = sizeof(peer);
        const int accepted = accept4(descriptor, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
        if (accepted < 0)
        {
            const ErrnoPreserver preserver;
            PAL_LOG(Logging::Error, "accept(" << descriptor << ")");
            return -1;
        }
        peerAddress = InetNtop(&peer.sin_addr);
        peerPort = ntohs(peer.sin_port);
        return accepted;
    }

    int AcceptOnSocket(int descriptor, std::string& peerAddress, int& peerPort)
    {
        return AcceptOnSocket(descriptor, peerAddress, peerPort, -1);
    }

    // E.g. 2500 gives 2 seconds and 500000 microseconds.
    void MillisecondsToTimeval(int milliseconds, timeval* tval)
    {
        CheckNotNull(tval, "tval");
        tval->tv_sec = milliseconds / 1000;
        tval->tv_usec = (milliseconds % 1000) * 1000;
    }

    void SecondsToTimeval(std::int64_t seconds, timeval* tval)
    {
        CheckNotNull(tval, "tval");
        tval->tv_sec = static_cast<time_t>(seconds);
        tval->tv_usec = 0;
    }

    // Summed in 64 bits so a large tv_sec cannot overflow before the clamp; e.g. 3 s and 250999 us
    // give 3250, as sub-millisecond parts are dropped.
    int TimevalToMilliseconds(const timeval* tval)
    {
        CheckNotNull(tval, "tval");
        const std::int64_t milliseconds =
            static_cast<std::int64_t>(tval->tv_sec) * 1000 + static_cast<std::int64_t>(tval->tv_usec) / 1000;
        if (milliseconds > INT_MAX)
            return INT_MAX;
        if (milliseconds < INT_MIN)
            return INT_MIN;
        return static_cast<int>(milliseconds);
    }

    // INT_MAX / 1000 is 2147483, so 2147484 seconds or more become INT_MAX milliseconds rather
    // than overflowing; 5 gives 5000.
    int SecondsToPollTimeout(std::int64_t seconds)
    {
        if (seconds < 0)
            return -1;
        if (seconds > INT_MAX / 1000)
            return INT_MAX;
        return static_cast<int>(seconds * 1000);
    }

    // The arguments are still checked, so a negative descriptor or null output throws instead of
    // returning false.
    bool GetSocketMaximumSegmentSize(int descriptor, int* maximumSegmentSize)
    {
        CheckSocketDescriptor(descriptor);
        CheckNotNull(maximumSegmentSize, "maximumSegmentSize");
        return false;
    }

    // Zeroes the whole structure before setting the family; port and address stay 0.
    sockaddr_in MakeSockaddrIn()
    {
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        return address;
    }

    // A zero port counts as invalid, so a fresh MakeSockaddrIn result fails until a port is set.
    bool IsValidSockaddrIn(const sockaddr_in& address)
    {
        return address.sin_family == AF_INET && address.sin_port != 0;
    }
}
