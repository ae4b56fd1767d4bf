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

    // Sets both buffers of a TCP socket to the size (nothing for 0 or less) and logs each grant: at
    // debug level, or as a warning when the system granted less than the size.
    void SetTcpBufferSizes(Socket& socket, int size);
    // A receive time-out of 5000 ms when the number is below 2.
    void SetDefaultReceiveTimeout(Socket& socket, int number);
    void SetTcpBufferSizesAndTimeout(Socket& socket, int size, int number);
}
