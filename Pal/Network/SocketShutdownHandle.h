#pragma once

namespace Pal::Network
{
    class Socket;

    // A second descriptor of a connected TCP socket, through which another thread may end the
    // connection (both directions) at any time. The connection stays open while either descriptor
    // does, so the number kept here never comes to name another socket, however the owner closes
    // its own; the connection is released when both are closed.
    class SocketShutdownHandle
    {
    public:
        // Throws "Cannot duplicate socket: " and the system's reason.
        explicit SocketShutdownHandle(const Socket& socket);
        ~SocketShutdownHandle();

        SocketShutdownHandle(const SocketShutdownHandle&) = delete;
        SocketShutdownHandle& operator=(const SocketShutdownHandle&) = delete;

        // Wakes every call blocked on the connection; its later calls fail at once.
        void Shutdown();

    private:
        int descriptor = -1;
    };
}
