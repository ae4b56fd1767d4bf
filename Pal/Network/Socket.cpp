/*
 * Wraps one IPv4 POSIX descriptor in Socket. Open creates the descriptor lazily from the recorded
 * protocol, and for TCP pushes the linger and no-delay values that earlier setters recorded.
 * Connect, ConnectTo and the BindAndListen family call Open first and then record the endpoints,
 * and Accept returns a new Socket that copies this one's recorded settings. Send and Receive make
 * a single system call and either fill a NetworkError or throw, while WriteAll and ReadAll loop
 * until the whole length has moved. Shutdown and Close both take descriptorMutex_, so a shutdown
 * from another thread never reaches a descriptor number that has already been released.
 */
#include "Pal/Network/Socket.h"

#include "Pal/Logging/Logging.h"
#include "Pal/Network/IOVector.h"
#include "Pal/Network/Ipv4Address.h"
#include "Pal/Network/SocketBuffers.h"
#include "Pal/Network/SocketFunctions.h"
#include "Pal/Network/SocketSet.h"
#include "Pal/RuntimeException.h"
#include "Pal/SystemUtilities.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>

namespace Pal::Network
{
    namespace
    {
        // Gives the name of a known mode and the number of any other value, so a value cast into
        // PollMode still appears in Poll's error text.
        std::string PollModeText(PollMode mode)
        {
            switch (mode)
            {
            case PollRead:
                return "Read";
            case PollWrite:
                return "Write";
            }
            return std::to_string(static_cast<std::int32_t>(mode));
        }

        // Stores the code in errno just before FromLastError, so the record takes this code and
        // not whatever errno held; for a negative length no system call has set errno at all. The
        // -1 is the failure result of Send and Receive.
        int FailWith(NetworkError* error, int code)
        {
            errno = code;
            error->FromLastError();
            return -1;
        }

        // The iovec array belongs to the caller and must outlive the returned message, because
        // msg_iov points into it. msg_iovlen limits the kernel to the GetCount entries filled
        // here.
        msghdr MakeMessage(const IOVector& vector, iovec (&entries)[IOVector::MaximumEntries])
        {
            for (std::int32_t i = 0; i < vector.GetCount(); ++i)
            {
                entries[i].iov_base = vector.GetBuffer(i);
                entries[i].iov_len = vector.GetLength(i);
            }
            // Zeroing leaves msg_name, msg_control and msg_flags empty, so the call uses the
            // connected peer and carries no ancillary data.
            msghdr message = {};
            message.msg_iov = entries;
            message.msg_iovlen = static_cast<std::size_t>(vector.GetCount());
            return message;
        }

        [[noreturn]] void ThrowVectorFailure(int code)
        {
            Throw("WSA Socket read failed, error code: ", code, " (", GetSystemErrorMessage(code), ")");
        }
    }

    // The constructor is private, so std::make_unique could not reach it; a plain new inside a
    // member function can.
    std::unique_ptr<Socket> Socket::Create()
    {
        return std::unique_ptr<Socket>(new Socket());
    }

    std::unique_ptr<Socket> Socket::CreateTcp()
    {
        std::unique_ptr<Socket> socket = Create();
        socket->SetProtocolTcp();
        return socket;
    }

    // Disconnect returns at once when no descriptor is open, and it closes only an owned
    // descriptor.
    Socket::~Socket()
    {
        Disconnect();
    }

    // The protocol fixes the socket type only when Open runs, so changing it after that would
    // leave the field and the descriptor disagreeing.
    void Socket::SetProtocolTcp()
    {
        if (descriptor >= 0)
            Throw("Unable to set protocol on established socket");
        protocol = SocketProtocolTcp;
    }

    // An existing descriptor is kept, which lets Connect and the bind methods call Open
    // unconditionally.
    void Socket::Open()
    {
        if (descriptor >= 0)
            return;
        int family = AF_INET;
        int type = SOCK_STREAM;
        switch (protocol)
        {
        case SocketProtocolTcp:
            break;
        case SocketProtocolUdp:
            type = SOCK_DGRAM;
            // UDP has no linger, so the recorded value becomes -1, the value SetLinger treats as
            // off.
            lingerSeconds = -1;
            break;
        case SocketProtocolOther:
            family = 27;
            break;
        }
        descriptor = OpenSocket(family, type, lingerSeconds);
        if (descriptor < 0)
            Throw("Socket open failed.");
        // Only TCP gets the recorded settings here. The defaults are a linger of 3 seconds and
        // no-delay off, unless setters changed them before Open.
        if (protocol == SocketProtocolTcp)
        {
            SetLinger(lingerSeconds);
            SetNoDelay(noDelay);
        }
    }

    // A connected socket returns without comparing addresses. After Connect("a", 1), a call to
    // Connect("b", 2) keeps the first connection.
    void Socket::Connect(const std::string& host, int port)
    {
        if (bound)
            Throw("Unable to connect on bound socket");
        if (connected)
            return;
        Open();
        if (!ConnectSocket(descriptor, host, port))
        {
            // errno is copied at once, because building the message text may call functions that
            // overwrite it.
            const int error = errno;
            Throw("Connect to '", host, " :", port, " ' failed: ", GetSystemErrorMessage(error));
        }
        MarkConnected(host, port);
    }

    void Socket::ConnectTo(const sockaddr_in& address)
    {
        if (connected)
            return;
        Open();
        // The host text and port are taken from the address before connecting, so both the error
        // text and the endpoints can show them.
        const std::string host = InetNtop(&address.sin_addr);
        const int port = ntohs(address.sin_port);
        if (!ConnectDescriptor(descriptor, address))
        {
            const int error = errno;
            Throw("Connect to '", host, " :", port, " ' failed: ", GetSystemErrorMessage(error));
        }
        MarkConnected(host, port);
    }

    // The remote endpoint keeps the text the caller gave: a host name from Connect, the dotted
    // address from ConnectTo. The local endpoint holds the address and port read back with
    // getsockname. If that call fails, the local endpoint keeps its earlier value.
    void Socket::MarkConnected(const std::string& host, int port)
    {
        connected = true;
        remoteEndpoint = Endpoint(host, port);
        sockaddr_in local = MakeSockaddrIn();
        socklen_t length = sizeof(local);
        if (getsockname(descriptor, reinterpret_cast<sockaddr*>(&local), &length) == 0)
            localEndpoint = Endpoint(InetNtop(&local.sin_addr), ntohs(local.sin_port));
    }

    // Returns early when already bound, even if the endpoint differs. The flag and endpoint are
    // set only after listen succeeds, so a throw leaves the socket unbound with its descriptor
    // still open.
    void Socket::BindAndListen(const Endpoint& endpoint)
    {
        if (bound)
            return;
        Open();
        if (!BindSocketToHost(descriptor, endpoint.GetHost(), endpoint.GetPort()))
            Throw("Bind to '", endpoint.ToString(), "' failed.");
        Listen(endpoint.ToString());
        bound = true;
        localEndpoint = endpoint;
    }

    void Socket::BindAndListen(const std::string& host, int port)
    {
        BindAndListen(Endpoint(host, port));
    }

    void Socket::BindAndListenOnAnyPort(const std::string& host)
    {
        if (bound)
            return;
        Open();
        // sin_port is not set here, and after bind the port actually used is read back with
        // getsockname.
        sockaddr_in address = MakeSockaddrIn();
        address.sin_addr.s_addr = ResolveBindAddress(host);
        if (bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
            Throw("Bind to '", Endpoint(host, 0).ToString(), "' failed.");
        socklen_t length = sizeof(address);
        if (getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        {
            const int error = errno;
            Throw("Socket listen '", host, "' failed: ", GetSystemErrorMessage(error), ".");
        }
        // The endpoint keeps the caller's host text together with the port the system assigned.
        const Endpoint endpoint(host, ntohs(address.sin_port));
        Listen(endpoint.ToString());
        bound = true;
        localEndpoint = endpoint;
    }

    void Socket::Listen(const std::string& endpointText)
    {
        // Non-TCP sockets skip listen, so BindAndListen on UDP only binds and still marks the
        // socket bound. SOMAXCONN asks for the system's largest backlog.
        if (protocol != SocketProtocolTcp)
            return;
        if (listen(descriptor, SOMAXCONN) != 0)
        {
            const int error = errno;
            Throw("Socket listen '", endpointText, "' failed: ", GetSystemErrorMessage(error), ".");
        }
    }

    std::unique_ptr<Socket> Socket::Accept(std::int64_t timeoutSeconds)
    {
        // The checks run in this order: a descriptor exists, the socket is not connected, then it
        // is bound. Only then does it wait.
        CheckValid();
        if (connected)
            Throw("Unable to accept on connected socket");
        if (!bound)
            Throw("Socket not bound");

        SocketSet set;
        set.Add(this);
        // A false result from Select throws, so the caller gets an exception and never a null
        // socket.
        if (!Select(set, timeoutSeconds))
            Throw("Select on socket failed");

        sockaddr_in peer = MakeSockaddrIn();
        socklen_t length = sizeof(peer);
        // SOCK_CLOEXEC keeps the accepted descriptor from passing into programs started later with
        // exec.
        const int accepted = accept4(descriptor, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
        if (accepted < 0)
        {
            const int error = errno;
            Throw("Socket accept failed: ", GetSystemErrorMessage(error));
        }
        return CreateAccepted(accepted, InetNtop(&peer.sin_addr), ntohs(peer.sin_port));
    }

    std::unique_ptr<Socket> Socket::CreateAccepted(int acceptedDescriptor, const std::string& peerHost,
                                                   int peerPort) const
    {
        std::unique_ptr<Socket> socket = Create();
        socket->descriptor = acceptedDescriptor;
        socket->ownsDescriptor = true;
        socket->protocol = protocol;
        socket->cork = cork;
        socket->lingerSeconds = lingerSeconds;
        socket->noDelay = noDelay;
        socket->localEndpoint = localEndpoint;
        socket->connected = true;
        socket->bound = false;
        socket->remoteEndpoint = Endpoint(peerHost, peerPort);
        return socket;
    }

    int Socket::Send(const void* buffer, int length, NetworkError* error)
    {
        // A zero length returns 0 before the validity check, so even a socket without a descriptor
        // sends nothing without complaint.
        if (length == 0)
            return 0;
        CheckValid();
        int code = EINVAL;
        if (length > 0)
        {
            // MSG_NOSIGNAL makes a write to a closed peer fail with EPIPE instead of raising
            // SIGPIPE. A short send is returned as it is; WriteAll is the call that loops.
            const ssize_t sent = send(descriptor, buffer, static_cast<std::size_t>(length), MSG_NOSIGNAL);
            if (sent >= 0)
            {
                // A reused error record is reset, so it does not keep an earlier failure.
                if (error != nullptr)
                    error->SetKind(NetworkErrorNone);
                return static_cast<int>(sent);
            }
            code = errno;
        }
        if (error != nullptr)
            return FailWith(error, code);
        Throw("Socket write of ", length, " bytes failed, ", ToString(), ", ", GetSystemErrorMessage(code));
    }

    int Socket::Receive(void* buffer, int capacity, NetworkError* error)
    {
        CheckValid();
        int code = EINVAL;
        // Unlike Send, a zero capacity still reaches recv, which then returns 0: the same value as
        // a closed connection. EINTR is not retried here.
        if (capacity >= 0)
        {
            const ssize_t received = recv(descriptor, buffer, static_cast<std::size_t>(capacity), 0);
            if (received >= 0)
            {
                if (error != nullptr)
                    error->SetKind(NetworkErrorNone);
                return static_cast<int>(received);
            }
            code = errno;
        }
        if (error != nullptr)
            return FailWith(error, code);
        Throw("Socket read of ", capacity, " bytes failed, ", ToString(), ", ", GetSystemErrorMessage(code));
    }

    int Socket::SendOrThrow(const void* buffer, int length)
    {
        return Send(buffer, length, nullptr);
    }

    int Socket::ReceiveOrThrow(void* buffer, int capacity)
    {
        return Receive(buffer, capacity, nullptr);
    }

    // A zero or negative length skips the loop and sends nothing. For example, with 10000 bytes, a
    // first send of 6000 leads to a second send of 4000 starting at bytes + 6000.
    void Socket::WriteAll(const void* buffer, int length)
    {
        if (buffer == nullptr)
            Throw("Null buffer pointer passed.");
        const char* bytes = static_cast<const char*>(buffer);
        int sent = 0;
        while (sent < length)
        {
            const ssize_t result =
                send(descriptor, bytes + sent, static_cast<std::size_t>(length - sent), MSG_NOSIGNAL);
            if (result >= 0)
            {
                sent += static_cast<int>(result);
                continue;
            }
            const int error = errno;
            // A signal handled by another part of the process is no reason to give up the write.
            if (error == EINTR)
                continue;
            Throw("Socket write of ", length - sent, " bytes failed, ", ToString(), ", ", GetSystemErrorMessage(error));
        }
    }

    // For example, with a length of 100, recv first gives 60 and then 0. The loop then throws
    // "Socket read of 40 bytes failed", ending with "connection closed by peer".
    void Socket::ReadAll(void* buffer, int length)
    {
        if (buffer == nullptr)
            Throw("Null buffer pointer passed.");
        if (length < 0)
            Throw("Length cannot be zero");
        if (length == 0)
            return;
        CheckValid();
        char* bytes = static_cast<char*>(buffer);
        int received = 0;
        while (received < length)
        {
            const ssize_t result = recv(descriptor, bytes + received, static_cast<std::size_t>(length - received), 0);
            if (result > 0)
            {
                received += static_cast<int>(result);
                continue;
            }
            // The peer closed the connection before everything arrived: no more bytes will come.
            if (result == 0)
                Throw("Socket read of ", length - received, " bytes failed, ", ToString(),
                      ", connection closed by peer");
            const int error = errno;
            if (error == EINTR)
                continue;
            Throw("Socket read of ", length - received, " bytes failed, ", ToString(), ", ",
                  GetSystemErrorMessage(error));
        }
    }

    // A single sendmsg covers all entries. A partial count is returned, and the caller must send
    // the rest.
    int Socket::SendVector(const IOVector& vector)
    {
        CheckValid();
        iovec entries[IOVector::MaximumEntries] = {};
        const msghdr message = MakeMessage(vector, entries);
        const ssize_t sent = sendmsg(descriptor, &message, MSG_NOSIGNAL);
        if (sent < 0)
            ThrowVectorFailure(errno);
        return static_cast<int>(sent);
    }

    // The vector is const, but the buffers it points to are written: recvmsg fills the entries in
    // order until the data runs out.
    int Socket::ReceiveVector(const IOVector& vector)
    {
        CheckValid();
        iovec entries[IOVector::MaximumEntries] = {};
        msghdr message = MakeMessage(vector, entries);
        const ssize_t received = recvmsg(descriptor, &message, 0);
        if (received < 0)
            ThrowVectorFailure(errno);
        return static_cast<int>(received);
    }

    // sender is overwritten only on success. Both error texts carry the capacity but not the
    // system's reason.
    int Socket::ReceiveFrom(void* buffer, int capacity, sockaddr_in& sender)
    {
        CheckValid();
        if (capacity < 0)
            Throw("Socket read(", capacity, ") failed");
        sockaddr_in from = MakeSockaddrIn();
        socklen_t length = sizeof(from);
        const ssize_t received = recvfrom(descriptor, buffer, static_cast<std::size_t>(capacity), 0,
                                          reinterpret_cast<sockaddr*>(&from), &length);
        if (received < 0)
            Throw("Socket read(", capacity, ") failed");
        sender = from;
        return static_cast<int>(received);
    }

    bool Socket::Poll(int timeoutMilliseconds, PollMode mode)
    {
        short events = 0;
        if (mode == PollRead)
            events = POLLIN;
        else if (mode == PollWrite)
            events = POLLOUT;
        else
            Throw("Poll socket '", localEndpoint.ToString(), "' unsupported mode: ", PollModeText(mode));

        pollfd entry = {descriptor, events, 0};
        // A negative time-out waits without limit, and 0 returns at once. A time-out gives false.
        const int ready = poll(&entry, 1, timeoutMilliseconds);
        if (ready < 0)
        {
            const int error = errno;
            Throw("Poll socket '", localEndpoint.GetHost(), " :", localEndpoint.GetPort(), " ' failed: ",
                  GetSystemErrorMessage(error));
        }
        if (ready == 0)
            return false;
        // True only when every requested event is reported. A read poll that reports only POLLHUP,
        // with no POLLIN, gives false.
        return (entry.revents & events) == events;
    }

    bool Socket::HasBrokenOff() const
    {
        // The descriptor is loaded once, so the poll uses a single number even if another thread
        // closes it. With no events requested, poll still reports error and hang-up conditions.
        const int handle = descriptor.load();
        if (handle < 0)
            return true;
        // A reset or error shows as POLLERR, a connection shut both ways as POLLHUP; a peer's end of
        // sending (POLLRDHUP) leaves it waiting for the answer.
        pollfd entry = {handle, 0, 0};
        return poll(&entry, 1, 0) > 0 && (entry.revents & (POLLERR | POLLHUP)) != 0;
    }

    // The value is recorded even without a descriptor, so Open applies it later. A non-TCP socket
    // keeps its old value. A refused option is only logged.
    void Socket::SetNoDelay(bool value)
    {
        if (protocol != SocketProtocolTcp)
        {
            PAL_LOG(Logging::Info, "Unable to set TCP_NODELAY on non-TCP socket");
            return;
        }
        noDelay = value;
        if (descriptor < 0)
            return;
        const int option = value ? 1 : 0;
        if (setsockopt(descriptor, IPPROTO_TCP, TCP_NODELAY, &option, sizeof(option)) != 0)
            PAL_LOG(Logging::Warning, "setsockopt(TCP_NODELAY, " << option << ")");
    }

    // seconds >= 0 turns lingering on, with 0 meaning a close that resets the connection; a
    // negative value turns it off. Close reads the recorded value again.
    void Socket::SetLinger(std::int64_t seconds)
    {
        if (protocol != SocketProtocolTcp)
        {
            PAL_LOG(Logging::Info, "Unable to set linger timeout on non-TCP socket");
            return;
        }
        lingerSeconds = seconds;
        if (descriptor >= 0)
            SetSocketLinger(descriptor, seconds >= 0, seconds);
    }

    // Unlike no-delay and linger, the time-outs need an open descriptor and are not recorded for
    // later.
    void Socket::SetReceiveTimeout(int milliseconds)
    {
        if (descriptor < 0 || !SetSocketReceiveTimeout(descriptor, milliseconds))
            Throw("Cannot set socket receive timeout");
    }

    void Socket::SetSendTimeout(int milliseconds)
    {
        if (descriptor < 0 || !SetSocketSendTimeout(descriptor, milliseconds))
            Throw("Cannot set socket send timeout");
    }

    int Socket::GetReceiveTimeout() const
    {
        int milliseconds = 0;
        if (descriptor < 0 || !GetSocketReceiveTimeout(descriptor, &milliseconds))
            Throw("Cannot get socket receive timeout");
        return milliseconds;
    }

    int Socket::GetSendTimeout() const
    {
        int milliseconds = 0;
        if (descriptor < 0 || !GetSocketSendTimeout(descriptor, &milliseconds))
            Throw("Cannot get socket send timeout");
        return milliseconds;
    }

    // Returns true in every case and reports a failure by throwing. A size of 0 or less leaves
    // granted untouched, so callers should initialise it.
    bool Socket::SetReceiveBufferSize(int size, int& granted)
    {
        if (descriptor < 0)
            Throw("Cannot set receive buffer size on invalid socket");
        if (size <= 0)
            return true;
        if (!ResizeSocketBuffer(*this, SocketBuffer::Receive, size, granted))
            Throw("Set receive buffer size failed, size: ", size);
        return true;
    }

    bool Socket::SetSendBufferSize(int size, int& granted)
    {
        if (descriptor < 0)
            Throw("Set send buffers size on invalid socket");
        if (size <= 0)
            return true;
        if (!ResizeSocketBuffer(*this, SocketBuffer::Send, size, granted))
            Throw("Set send buffer size failed, size: ", size);
        return true;
    }

    int Socket::GetReceiveBufferSize() const
    {
        int size = 0;
        if (descriptor < 0 || !GetSocketBufferOption(*this, SocketBuffer::Receive, size))
        {
            // EBADF stands in when there is no descriptor, so the message does not report a stale
            // errno.
            const int error = descriptor < 0 ? EBADF : errno;
            Throw("Get Receive Buffer size failed: ", GetSystemErrorMessage(error));
        }
        return size;
    }

    int Socket::GetSendBufferSize() const
    {
        int size = 0;
        if (descriptor < 0 || !GetSocketBufferOption(*this, SocketBuffer::Send, size))
        {
            const int error = descriptor < 0 ? EBADF : errno;
            Throw("Get Send Buffer size failed: ", GetSystemErrorMessage(error));
        }
        return size;
    }

    // Only records the flag. The return value tells whether there is a descriptor the flag could
    // apply to.
    bool Socket::SetCork(bool value)
    {
        cork = value;
        return descriptor >= 0;
    }

    void Socket::CheckCorkable() const
    {
        if (descriptor < 0)
            Throw("Cannot set cork on invalid socket");
    }

    void Socket::CheckValid() const
    {
        if (descriptor < 0)
            Throw("Socket invalid");
    }

    void Socket::CheckTcp() const
    {
        if (protocol != SocketProtocolTcp)
            Throw("Must supply a TCP socket.");
    }

    std::string Socket::ToString() const
    {
        if (descriptor < 0)
            return "Invalid socket";
        return "Socket: " + std::to_string(descriptor.load()) + ", LocalAddress: " + localEndpoint.ToString() +
               ", RemoteAddress: " + remoteEndpoint.ToString();
    }

    void Socket::Shutdown()
    {
        // The lock stops Close from releasing the descriptor between the load and the shutdown.
        // Shutdown leaves the descriptor open, so blocked calls in other threads return without
        // the number being freed.
        const std::lock_guard<std::mutex> lock(descriptorMutex_);
        const int current = descriptor.load();
        if (current >= 0)
            shutdown(current, SHUT_RDWR);
    }

    void Socket::Close()
    {
        const std::lock_guard<std::mutex> lock(descriptorMutex_);
        // Swapping in -1 under the lock means any later Shutdown or Close sees no descriptor and
        // does nothing.
        const int old = descriptor.exchange(-1);
        if (old < 0)
            return;
        // A call blocked on the descriptor in another thread must return before it is released.
        shutdown(old, SHUT_RDWR);
        // The shutdown has begun the orderly close, which the system finishes on its own. A positive
        // linger time would only make close wait for the peer's acknowledgement: a peer that never
        // gives it would hold the closing thread, and even a prompt one costs a delayed acknowledgement.
        // A zero time (close with a reset) stays.
        if (protocol == SocketProtocolTcp && lingerSeconds > 0)
            SetSocketLinger(old, false, 0);
        // A close failure is only logged, because the object has already let go of the number.
        if (close(old) != 0)
            PAL_LOG(Logging::Error, "closesocket()");
    }

    // When ownsDescriptor is false, the descriptor stays open and only the flags are cleared.
    void Socket::Disconnect()
    {
        if (descriptor < 0)
            return;
        connected = false;
        bound = false;
        if (ownsDescriptor)
            Close();
    }

    // Same flags as Disconnect but it never closes. Without a descriptor, the flags keep their
    // values.
    void Socket::ClearState()
    {
        if (descriptor < 0)
            return;
        connected = false;
        bound = false;
    }
}
