#include "Pal/Network/SocketBuffers.h"

#include "Pal/Logging/Logging.h"
#include "Pal/Network/Socket.h"
#include "Pal/Network/SocketFunctions.h"

#include <sys/socket.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <memory>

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
        const char* NameOf(SocketBuffer which)
        {
            return which == SocketBuffer::Receive ? "receive" : "send";
        }

        // Through the socket's own setter, so that an invalid socket and a refused option fail with
        // its texts. Linux grants twice the size asked for (half of it for its own bookkeeping) up to
        // its maximum, and caps a larger request there without complaint. A grant is information for
        // whoever tunes the system, not a fault: a TCP buffer that is not set grows by itself.
        void SetAndLog(Socket& socket, SocketBuffer which, int size)
        {
            int granted = 0;
            if (which == SocketBuffer::Send)
                socket.SetSendBufferSize(size, granted);
            else
                socket.SetReceiveBufferSize(size, granted);
            PAL_LOG(Logging::Debug,
                    "Requested TCP " << NameOf(which) << " buffer size: " << size << ", allocated buffer size: " << granted);
        }

        // The setters' own check, with their text for an invalid socket (the send buffer comes first).
        void CheckSettable(Socket& socket)
        {
            int unused = 0;
            socket.SetSendBufferSize(0, unused);
        }
    }

    void SetTcpBufferSizes(Socket& socket, int size)
    {
        if (size <= 0)
            return;
        SetAndLog(socket, SocketBuffer::Send, size);
        SetAndLog(socket, SocketBuffer::Receive, size);
    }

    namespace
    {
        // What the system grants a TCP buffer: twice the request (half for its own bookkeeping),
        // within a floor and its maximum. Read once per process from a probe socket (the smallest
        // and the largest request), since a data connection is made or accepted for every transfer;
        // a system setting changed later takes effect at the next start.
        struct GrantLimits
        {
            int smallest = 0;
            int largest = 0;
        };

        GrantLimits ProbeGrantLimits(SocketBuffer which)
        {
            GrantLimits limits;
            const std::unique_ptr<Socket> probe = Socket::CreateTcp();
            probe->Open();
            if (!ResizeSocketBuffer(*probe, which, 1, limits.smallest) ||
                !ResizeSocketBuffer(*probe, which, std::numeric_limits<int>::max(), limits.largest))
                return GrantLimits();
            return limits;
        }

        const GrantLimits& GrantLimitsOf(SocketBuffer which)
        {
            static const GrantLimits receive = ProbeGrantLimits(SocketBuffer::Receive);
            static const GrantLimits send = ProbeGrantLimits(SocketBuffer::Send);
            return which == SocketBuffer::Receive ? receive : send;
        }

        int ReadAutotuningCeiling(SocketBuffer which)
        {
            std::ifstream limits(which == SocketBuffer::Receive ? "/proc/sys/net/ipv4/tcp_rmem"
                                                                : "/proc/sys/net/ipv4/tcp_wmem");
            long long minimum = 0;
            long long initial = 0;
            long long maximum = 0;
            if (!(limits >> minimum >> initial >> maximum) || maximum <= 0)
                return 0;
            return static_cast<int>(std::min<long long>(maximum, std::numeric_limits<int>::max()));
        }
    }

    int GrantedTcpBufferSize(SocketBuffer which, int request)
    {
        const GrantLimits& limits = GrantLimitsOf(which);
        if (limits.largest <= 0)
            return 0;
        const long long doubled = 2LL * std::max(request, 0);
        return static_cast<int>(std::clamp<long long>(doubled, limits.smallest, limits.largest));
    }

    int TcpAutotuningCeiling(SocketBuffer which)
    {
        static const int receive = ReadAutotuningCeiling(SocketBuffer::Receive);
        static const int send = ReadAutotuningCeiling(SocketBuffer::Send);
        return which == SocketBuffer::Receive ? receive : send;
    }

    void SizeTcpBuffersBeforeConnect(Socket& socket, int size)
    {
        if (size <= 0)
            return;
        CheckSettable(socket);
        for (const SocketBuffer which : {SocketBuffer::Send, SocketBuffer::Receive})
        {
            const int grant = GrantedTcpBufferSize(which, size);
            if (grant >= size)
            {
                SetAndLog(socket, which, size);
                continue;
            }
            const int ceiling = TcpAutotuningCeiling(which);
            if (grant > ceiling)
            {
                // The grant is in the system's doubled count: asking for half of it gets all of it.
                SetAndLog(socket, which, grant / 2);
                continue;
            }
            PAL_LOG(Logging::Debug, "Requested TCP " << NameOf(which) << " buffer size: " << size
                                                     << ", the system grants at most " << grant
                                                     << ": the kernel sizes the buffer to the path, up to " << ceiling);
        }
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
