#pragma once

namespace Pal::Network
{
    class Socket;

    // Wakes a thread that waits for a socket to become readable, from any other thread: a closing
    // server sets it so that its accept loops end at once instead of at their next poll time-out.
    // The event stays set until it is cleared.
    class WakeupEvent
    {
    public:
        // Throws "Cannot create wake-up event: " and the system's reason.
        WakeupEvent();
        ~WakeupEvent();

        WakeupEvent(const WakeupEvent&) = delete;
        WakeupEvent& operator=(const WakeupEvent&) = delete;

        void Set();
        void Clear();
        bool IsSet() const;

        // Waits up to the time-out (negative: without limit) until the socket is readable or the event
        // is set. True when the socket is readable and the event is not set. Throws when the wait fails.
        bool WaitReadable(const Socket& socket, int timeoutMilliseconds) const;

    private:
        int descriptor = -1;
    };
}
