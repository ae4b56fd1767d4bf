#pragma once

namespace Pal::Network
{
    class Socket;

    enum class SocketBuffer
    {
        Receive,
        Send
    };

    // Plain get and set of SO_RCVBUF or SO_SNDBUF.
    bool GetSocketBufferOption(const Socket& socket, SocketBuffer which, int& value);
    bool SetSocketBufferOption(Socket& socket, SocketBuffer which, int value);

    // Asks for the size and reads back what the system granted. Linux caps an oversized request
    // (and reports twice the size it grants, for its own bookkeeping) instead of refusing it, so a
    // grant below the request is no failure; false only when the system refuses the option.
    bool ResizeSocketBuffer(Socket& socket, SocketBuffer which, int request, int& granted);

    // Sets both buffers of a TCP socket to the size (nothing for 0 or less), the send buffer first,
    // through Socket::SetSendBufferSize and Socket::SetReceiveBufferSize, whose failures (an invalid
    // socket, a refused option) propagate with their texts; each grant is logged at debug level. Set
    // on a connected socket, a buffer is pinned with the window the handshake left: see
    // SizeTcpBuffersBeforeConnect.
    void SetTcpBufferSizes(Socket& socket, int size);

    // The size the system grants a TCP socket's buffer asked for the request, in the system's own
    // doubled count; 0 when it refuses the option. The system's floor and maximum are read back from
    // a socket made for the purpose once per process, so a later change of the system's settings
    // counts from the next start.
    int GrantedTcpBufferSize(SocketBuffer which, int request);

    // The most the kernel's autotuning grows a TCP buffer to (the last of net.ipv4.tcp_rmem or
    // tcp_wmem, read once per process); 0 when the system does not say.
    int TcpAutotuningCeiling(SocketBuffer which);

    // For an open socket before connect or listen (an accepted connection takes its listener's sizes;
    // nothing for 0 or less). A buffer the system grants in full is set, so that the handshake offers
    // the window scale for it. A buffer asked larger than the system grants is left to the kernel,
    // which grows it with the path up to its autotuning ceiling, where setting it would pin it below
    // the request and switch that growth off for the life of the connection; only where the grant
    // lies above that ceiling (a stock kernel grows a send buffer to 4 MiB but grants 8) is the
    // buffer set to the grant. Either way is logged at debug level. Failures propagate as in
    // SetTcpBufferSizes, an invalid socket's also where nothing is set.
    void SizeTcpBuffersBeforeConnect(Socket& socket, int size);
    // A receive time-out of 5000 ms when the number is below 2.
    void SetDefaultReceiveTimeout(Socket& socket, int number);
    void SetTcpBufferSizesAndTimeout(Socket& socket, int size, int number);
}
