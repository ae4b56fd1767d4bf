#pragma once

#include <cstddef>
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

    // What a connected socket holds to read, looked at without reading it.
    struct SocketBacklog
    {
        std::size_t waiting = 0; // bytes there to read
        std::size_t copied = 0;  // of them, copied to the caller's buffer
        bool ended = false;      // the peer closed its side (every byte it sent is there), or the socket failed
    };

    // Copies up to length of the first bytes there to read into the buffer, without reading them.
    SocketBacklog PeekSocketBacklog(int descriptor, std::uint8_t* buffer, std::size_t length);

    // Many sockets watched for their first bytes (or their end) by one thread, and an event that
    // wakes that thread from any other. Each watched socket carries an identifier chosen by the caller.
    // Add, Remove and Wake may be called from any thread while another waits.
    class ReadinessWatch
    {
    public:
        enum class Reporting
        {
            WhileReadable, // at every wait while it has bytes (or has ended)
            OnEachArrival  // once when added with bytes there, then once for each arrival (or its end)
        };

        // Throws "Cannot watch waiting connections: " and the system's reason.
        ReadinessWatch();

        ReadinessWatch(const ReadinessWatch&) = delete;
        ReadinessWatch& operator=(const ReadinessWatch&) = delete;

        // False, with errno set, when the system refuses to watch the socket.
        bool Add(int descriptor, std::uint64_t id, Reporting reporting = Reporting::WhileReadable);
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
