#pragma once

#include <cstdint>
#include <vector>

#include "Pal/IO/Detail/PosixHandles.h"

namespace Pal::Network
{
    // What a connected socket has to read, looked at without reading it.
    enum class SocketArrival
    {
        Bytes,
        Ended, // the peer closed, or the socket failed
        Nothing
    };

    SocketArrival PeekSocketArrival(int descriptor);

    // Many sockets watched for their first bytes (or their end) by one thread, and an event that
    // wakes that thread from any other. Each watched socket carries an identifier chosen by the caller.
    // Add, Remove and Wake may be called from any thread while another waits.
    class ReadinessWatch
    {
    public:
        // Throws "Cannot watch waiting connections: " and the system's reason.
        ReadinessWatch();

        ReadinessWatch(const ReadinessWatch&) = delete;
        ReadinessWatch& operator=(const ReadinessWatch&) = delete;

        // False, with errno set, when the system refuses to watch the socket.
        bool Add(int descriptor, std::uint64_t id);
        void Remove(int descriptor);
        void Wake();

        // Waits up to the time-out (negative: without limit); the identifiers of the sockets that
        // became ready, none when woken or timed out.
        std::vector<std::uint64_t> Wait(int timeoutMilliseconds);

    private:
        Pal::IO::Detail::Descriptor poll_;
        Pal::IO::Detail::Descriptor wake_;
    };
}
