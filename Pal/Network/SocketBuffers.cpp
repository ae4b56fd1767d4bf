#include "Pal/Network/SocketBuffers.h"

#include "Pal/Logging/Logging.h"
#include "Pal/Network/Socket.h"
#include "Pal/Network/SocketFunctions.h"

#include <sys/socket.h>

namespace Pal::Network
{
    namespace
    {
        int OptionOf(SocketBuffer which)
        {
            return which == SocketBuffer::Receive ? SO_RCVBUF : SO_SNDBUF;
        }
    }

    bool GetSocketBufferOption(const Socket& socket, SocketBuffer which, int& value)
    {
        return GetSocketIntOption(socket.GetDescriptor(), OptionOf(which), &value);
    }

    bool SetSocketBufferOption(Socket& socket, SocketBuffer which, int value)
    {
        return SetSocketIntOption(socket.GetDescriptor(), OptionOf(which), value);
    }

    bool ResizeSocketBuffer(Socket& socket, SocketBuffer which, int request, int& granted)
    {
        if (!SetSocketBufferOption(socket, which, request))
            return false;
        return GetSocketBufferOption(socket, which, granted);
    }

    namespace
    {
        // Linux grants twice the size asked for (half of it for its own bookkeeping), so a grant at
        // or above the request is the normal case; only a smaller one (the system's cap) is news.
        void LogGrant(const char* which, int requested, int granted)
        {
            PAL_LOG(granted < requested ? Logging::Warning : Logging::Debug,
                    "Requested TCP " << which << " buffer size: " << requested
                                     << ", allocated buffer size: " << granted);
        }
    }

    void SetTcpBufferSizes(Socket& socket, int size)
    {
        if (size <= 0)
            return;
        int granted = 0;
        socket.SetSendBufferSize(size, granted);
        LogGrant("send", size, granted);
        granted = 0;
        socket.SetReceiveBufferSize(size, granted);
        LogGrant("receive", size, granted);
    }

    void SetDefaultReceiveTimeout(Socket& socket, int number)
    {
        if (number < 2)
            socket.SetReceiveTimeout(5000);
    }

    void SetTcpBufferSizesAndTimeout(Socket& socket, int size, int number)
    {
        SetTcpBufferSizes(socket, size);
        SetDefaultReceiveTimeout(socket, number);
    }
}
