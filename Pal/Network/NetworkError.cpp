/*
 * Turns system error codes into the kinds the data channels act on, and keeps the kind and code of
 * one failure together. FromLastError classifies errno through KindOfErrorCode, SetKind stores a
 * kind with no code, and Set stores both as given.
 */
#include "Pal/Network/NetworkError.h"

#include "Pal/SystemUtilities.h"

#include <cerrno>
#include <exception>

namespace Pal::Network
{
    namespace
    {
        NetworkErrorKind KindOfErrorCode(int code)
        {
            if (code == 0)
                return NetworkErrorNone;
            // Testing both covers systems where EAGAIN and EWOULDBLOCK are different values.
            if (code == EAGAIN || code == EWOULDBLOCK)
                return NetworkErrorTimedOut;
            if (code == EINTR)
                return NetworkErrorInterrupted;
            return NetworkErrorOther;
        }
    }

    void NetworkError::FromLastError()
    {
        code = errno;
        kind = KindOfErrorCode(code);
    }

    void NetworkError::SetKind(NetworkErrorKind value)
    {
        kind = value;
        code = 0;
    }

    void NetworkError::Set(NetworkErrorKind value, std::int32_t errorCode)
    {
        kind = value;
        code = errorCode;
    }

    std::string NetworkError::GetMessage() const
    {
        // Any std::exception from the lookup becomes an empty message.
        try
        {
            return GetSystemErrorMessage(code);
        }
        catch (const std::exception&)
        {
            return std::string();
        }
    }

    std::string GetLastSocketErrorMessage()
    {
        return GetSystemErrorMessage(errno);
    }
}
