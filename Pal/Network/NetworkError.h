#pragma once

#include <cstdint>
#include <string>

namespace Pal::Network
{
    enum NetworkErrorKind : std::int32_t
    {
        NetworkErrorNone = 0,
        NetworkErrorTimedOut = 1,
        NetworkErrorInterrupted = 2,
        NetworkErrorWouldBlock = 3,
        NetworkErrorOther = 4
    };

    // How a non-throwing send or receive failed: a kind the data channels act on and the system
    // error code behind it.
    class NetworkError
    {
    public:
        // Takes the calling thread's errno. Every socket here is blocking, so EAGAIN can only mean
        // that SO_RCVTIMEO or SO_SNDTIMEO ran out: it is "timed out". ETIMEDOUT means a dead
        // connection and is "other", so that nothing retries on it.
        void FromLastError();
        void SetKind(NetworkErrorKind value);
        void Set(NetworkErrorKind value, std::int32_t errorCode);

        NetworkErrorKind GetKind() const { return kind; }
        // The call only waited (timed out, was interrupted or would have blocked): the connection is
        // fine and the same call may be made again.
        bool IsRetryable() const
        {
            return kind == NetworkErrorTimedOut || kind == NetworkErrorInterrupted || kind == NetworkErrorWouldBlock;
        }
        std::int32_t GetCode() const { return code; }
        // The system text of the code; empty for none.
        std::string GetMessage() const;

    private:
        NetworkErrorKind kind = NetworkErrorNone;
        std::int32_t code = 0;
    };

    // The system text of the calling thread's last socket error (errno).
    std::string GetLastSocketErrorMessage();
}
