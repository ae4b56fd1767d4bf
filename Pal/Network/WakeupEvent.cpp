/*
 * Wraps a Linux eventfd as a flag that stays set: Set adds one to its counter, Clear reads the
 * counter back to zero, and IsSet polls it without waiting. WaitReadable polls a socket and the
 * event together, so a waiting thread returns as soon as either becomes readable, and the event
 * wins when both are. The descriptor is non-blocking, so Clear on an unset event returns at once.
 */
#include "Pal/Network/WakeupEvent.h"

#include "Pal/Network/Socket.h"
#include "Pal/RuntimeException.h"
#include "Pal/SystemUtilities.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace Pal::Network
{
    // EFD_NONBLOCK keeps Clear from blocking on a zero counter; EFD_CLOEXEC keeps the descriptor
    // out of child processes.
    WakeupEvent::WakeupEvent() : descriptor(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    {
        if (descriptor < 0)
        {
            // errno is copied before the message is built, since building it makes further calls
            // that may change errno.
            const int error = errno;
            Throw("Cannot create wake-up event: ", GetSystemErrorMessage(error));
        }
    }

    WakeupEvent::~WakeupEvent()
    {
        close(descriptor);
    }

    void WakeupEvent::Set()
    {
        const std::uint64_t one = 1;
        // Only a counter at its maximum refuses, and that is set already.
        static_cast<void>(write(descriptor, &one, sizeof(one)));
    }

    void WakeupEvent::Clear()
    {
        std::uint64_t count = 0;
        // Reading an eventfd returns the whole counter and resets it to zero, so one Clear undoes
        // any number of Sets.
        static_cast<void>(read(descriptor, &count, sizeof(count)));
    }

    bool WakeupEvent::IsSet() const
    {
        pollfd entry = {descriptor, POLLIN, 0};
        return poll(&entry, 1, 0) > 0 && (entry.revents & POLLIN) != 0;
    }

    bool WakeupEvent::WaitReadable(const Socket& socket, int timeoutMilliseconds) const
    {
        pollfd entries[2] = {{socket.GetDescriptor(), POLLIN, 0}, {descriptor, POLLIN, 0}};
        int ready = 0;
        // An interrupted poll restarts with the full time-out, so signals can lengthen the wait.
        do
            ready = poll(entries, 2, timeoutMilliseconds);
        while (ready < 0 && errno == EINTR);
        if (ready < 0)
        {
            const int error = errno;
            Throw("Poll socket '", socket.GetLocalEndpoint().ToString(), "' failed: ", GetSystemErrorMessage(error));
        }
        // A set event returns false even when the socket is also readable, so a closing server
        // stops accepting.
        if (ready == 0 || (entries[1].revents & POLLIN) != 0)
            return false;
        return (entries[0].revents & POLLIN) != 0;
    }
}
