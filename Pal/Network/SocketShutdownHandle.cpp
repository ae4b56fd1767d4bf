/*
 * Duplicates a socket's descriptor so another thread can shut the connection down through its own
 * number; the copy is closed on destruction.
 */
#include "Pal/Network/SocketShutdownHandle.h"

#include "Pal/Network/Socket.h"
#include "Pal/RuntimeException.h"
#include "Pal/SystemUtilities.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace Pal::Network
{
    SocketShutdownHandle::SocketShutdownHandle(const Socket& socket)
    {
        socket.CheckValid();
        // Takes the lowest free number and sets close-on-exec on the copy in one step.
        descriptor = fcntl(socket.GetDescriptor(), F_DUPFD_CLOEXEC, 0);
        if (descriptor < 0)
        {
            const int error = errno;
            Throw("Cannot duplicate socket: ", GetSystemErrorMessage(error));
        }
    }

    SocketShutdownHandle::~SocketShutdownHandle()
    {
        close(descriptor);
    }

    // The result is discarded, so calling this on a connection already shut down has no visible
    // effect.
    void SocketShutdownHandle::Shutdown()
    {
        shutdown(descriptor, SHUT_RDWR);
    }
}
