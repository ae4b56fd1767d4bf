#include "Pal/Network/UdtSocket.h"

#include "Pal/IO/Detail/PosixHandles.h"
#include "Pal/Logging/Logging.h"
#include "Pal/Network/Ipv4Address.h"
#include "Pal/Network/NameResolution.h"
#include "Pal/Network/NetworkError.h"
#include "Pal/Network/UdtAcceptsInFlight.h"
#include "Pal/Network/UdtAdmission.h"
#include "Pal/Network/UdtError.h"
#include "Pal/Network/UdtLibrary.h"
#include "Pal/Network/UdtPacketFilter.h"
#include "Pal/Network/UdtPeerLedger.h"
#include "Pal/Network/UdtRateControl.h"
#include "Pal/Network/UdtRequestSources.h"
#include "Pal/RuntimeException.h"

#include <fcntl.h>
#include <netdb.h>
#include <linux/filter.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cerrno>

#include <algorithm>
#include <chrono>
#include <climits>
#include <thread>
#include <utility>

namespace Pal::Network
{
    namespace
    {
        constexpr int ListenBacklog = 10;
        // How long closing a listening socket waits for the connections the library is still
        // accepting for it (each takes it a moment); the library deletes the socket a second after
        // its cleanup began at the soonest.
        constexpr std::chrono::milliseconds AcceptsInFlightWait{3000};
        // How long it waits for the library to read the requests that came before its port refused them.
        constexpr std::chrono::milliseconds QueuedRequestsWait{1000};
        constexpr std::uint16_t DisabledLingerSeconds = 180;

        // A connect attempt that fails faster than this (a refusal) is not repeated at once, so that
        // the retry loop never spins.
        constexpr auto MinimumAttemptDuration = std::chrono::milliseconds(100);

        // The options that a fresh socket for another connect attempt takes over, the segment size
        // first since the library keeps buffer sizes in segments.
        constexpr UDT::SOCKOPT InheritedIntegerOptions[] = {UDT_MSS,    UDT_SNDBUF,  UDT_RCVBUF,   UDP_SNDBUF,
                                                            UDP_RCVBUF, UDT_SNDTIMEO, UDT_RCVTIMEO};

        bool SetOptionBytes(std::int32_t handle, UDT::SOCKOPT option, const void* value, int length)
        {
            if (LoadedUdt().setsockopt(handle, 0, option, value, length) == UdtFailure)
            {
                LogUdtError("UDP::SetSocketOption");
                return false;
            }
            return true;
        }

        // The library reads linger, 64-bit and boolean options at their own size whatever length it is
        // given, so each number goes through the type its option expects.
        bool SetOptionOfType(std::int32_t handle, int value, UDT::SOCKOPT option)
        {
            switch (option)
            {
            case UDT_MAXBW:
            {
                const std::int64_t wide = value;
                return SetOptionBytes(handle, option, &wide, sizeof(wide));
            }
            case UDT_SNDSYN:
            case UDT_RCVSYN:
            case UDT_RENDEZVOUS:
            case UDT_REUSEADDR:
            {
                const bool flag = value != 0;
                return SetOptionBytes(handle, option, &flag, sizeof(flag));
            }
            default:
                return SetOptionBytes(handle, option, &value, sizeof(value));
            }
        }

        // The 32-bit linger record: on/off in the low 16 bits, seconds in the high 16 bits.
        UdtLinger DecodeLinger(int value)
        {
            const auto bits = static_cast<std::uint32_t>(value);
            UdtLinger linger;
            linger.onOff = static_cast<std::uint16_t>(bits & 0xFFFFu);
            linger.seconds = static_cast<std::uint16_t>(bits >> 16);
            return linger;
        }

        int MillisecondsOf(int seconds)
        {
            const std::int64_t milliseconds = static_cast<std::int64_t>(seconds) * 1000;
            return static_cast<int>(std::clamp<std::int64_t>(milliseconds, INT_MIN, INT_MAX));
        }

        void CopyOptions(std::int32_t from, std::int32_t to)
        {
            // Best effort: an option the library refuses keeps its default on the new socket.
            for (const UDT::SOCKOPT option : InheritedIntegerOptions)
            {
                int value = 0;
                int length = sizeof(value);
                if (LoadedUdt().getsockopt(from, 0, option, &value, &length) != UdtFailure)
                    LoadedUdt().setsockopt(to, 0, option, &value, sizeof(value));
            }
            linger lingerValue = {};
            int length = sizeof(lingerValue);
            if (LoadedUdt().getsockopt(from, 0, UDT_LINGER, &lingerValue, &length) != UdtFailure)
                LoadedUdt().setsockopt(to, 0, UDT_LINGER, &lingerValue, sizeof(lingerValue));
        }

        // The library sets its UDP buffers with SO_RCVBUF and SO_SNDBUF, which the system caps at
        // net.core.rmem_max and wmem_max (4 MiB on the machines measured, granted as 8): at 1 Gbit/s
        // about 40 ms of packets. A receiving thread descheduled for longer loses packets the path
        // delivered, and the sender must send them again. A process the system allows to
        // (CAP_NET_ADMIN, as a service started by it has) takes the size asked for past that cap; any
        // other keeps the capped one.
        void EnlargeUdpBuffer(int descriptor, std::int32_t handle, UDT::SOCKOPT requestOption, int option,
                              int forcedOption, const char* name)
        {
            int requested = 0;
            int length = sizeof(requested);
            if (LoadedUdt().getsockopt(handle, 0, requestOption, &requested, &length) == UdtFailure || requested <= 0)
                return;
            int granted = 0;
            socklen_t grantedLength = sizeof(granted);
            // Linux reports twice the size it grants, half of it for its own bookkeeping.
            if (::getsockopt(descriptor, SOL_SOCKET, option, &granted, &grantedLength) != 0 || granted / 2 >= requested)
                return;
            if (::setsockopt(descriptor, SOL_SOCKET, forcedOption, &requested, sizeof(requested)) != 0)
            {
                const int error = errno;
                PAL_LOG(Logging::Debug, "UDP " << name << " buffer size: " << requested << " requested, "
                                               << granted << " granted (raising it past the system's limit: errno "
                                               << error << ")");
                return;
            }
            PAL_LOG(Logging::Debug, "UDP " << name << " buffer size: " << requested << " set past the system's limit");
        }

        // Whether two descriptors are the same open socket (or file).
        bool SameFile(int first, int second)
        {
            struct stat firstStatus = {};
            struct stat secondStatus = {};
            return ::fstat(first, &firstStatus) == 0 && ::fstat(second, &secondStatus) == 0 &&
                   firstStatus.st_dev == secondStatus.st_dev && firstStatus.st_ino == secondStatus.st_ino;
        }

        // Binds the UDT socket to a UDP socket of this process's own at the address, with its buffers
        // at the sizes asked for even past the system's usual limit where the process may do so, and
        // the packet filter that keeps malformed connection requests (and, with an admission, the data
        // of connections not yet admitted) from the library; false when the address cannot be bound
        // (logged).
        bool BindUdpSocket(std::int32_t handle, const sockaddr* address, socklen_t length,
                           const std::shared_ptr<UdtAdmission>& admission)
        {
            // The library would otherwise run a replacing port on the multiplexer of the one it replaces,
            // found by its port number, and never read the new socket.
            const bool reuseMultiplexer = false;
            if (admission && !SetOptionBytes(handle, UDT_REUSEADDR, &reuseMultiplexer, sizeof(reuseMultiplexer)))
                return false;
            // The library would make the UDP socket itself and never show it; one of ours, handed
            // over, is one whose buffers can be sized after the library has set them, and filtered.
            IO::Detail::Descriptor udp(::socket(address->sa_family, SOCK_DGRAM | SOCK_CLOEXEC, 0));
            // A holding port is opened again on the same port while its old socket is still bound
            // (the library lets go of it seconds after its close): the two share the port, only
            // with a process of the same user, and the new one takes every datagram. The new one then
            // stops sharing, so that nothing else joins; a first bind never shares.
            const bool replaces = admission && admission->ReplacesAPort();
            const int shared = 1;
            const int alone = 0;
            if (!udp.IsOpen() ||
                (replaces && ::setsockopt(udp.Get(), SOL_SOCKET, SO_REUSEPORT, &shared, sizeof(shared)) != 0) ||
                ::bind(udp.Get(), address, length) != 0 || (replaces && !SteerUdpPortToItsReplacement(udp.Get())) ||
                (replaces && ::setsockopt(udp.Get(), SOL_SOCKET, SO_REUSEPORT, &alone, sizeof(alone)) != 0))
            {
                const int error = errno;
                PAL_LOG(Logging::Debug, "UDP socket for UDT: errno " << error);
                return false;
            }
            // Filtered before the library can read from it: nothing reaches it unchecked.
            const bool filtered =
                admission ? admission->Attach(udp.Get()) : AttachUdtPacketFilter(udp.Get(), BuildUdtPacketFilter());
            // On every failure from here the admission lets go of its copy, so that a socket nobody
            // listens on does not stay in the port's group taking its datagrams.
            if (!filtered)
            {
                const int error = errno;
                PAL_LOG(Logging::Error, "UDP packet filter for UDT: errno " << error);
                if (admission)
                    admission->Detach();
                return false;
            }
            // The library gets a copy: when bind2 fails it may have closed the copy already (a failure
            // after it took it) or not (one before), and that number may since be another thread's.
            IO::Detail::Descriptor handed(::fcntl(udp.Get(), F_DUPFD_CLOEXEC, 0));
            if (!handed.IsOpen())
            {
                if (admission)
                    admission->Detach();
                return false;
            }
            if (LoadedUdt().bind2(handle, handed.Get()) == UdtFailure)
            {
                if (!SameFile(handed.Get(), udp.Get()))
                    handed.Release();
                // Its copy would hold the port for as long as the library keeps the failed socket.
                if (admission)
                    admission->Detach();
                return false;
            }
            // The library owns and closes the copy from here on; ours goes at the end of this call.
            const int descriptor = handed.Release();
            EnlargeUdpBuffer(descriptor, handle, UDP_RCVBUF, SO_RCVBUF, SO_RCVBUFFORCE, "receive");
            EnlargeUdpBuffer(descriptor, handle, UDP_SNDBUF, SO_SNDBUF, SO_SNDBUFFORCE, "send");
            return true;
        }

        bool IsConnectionSetUpFailure(std::int32_t code)
        {
            return code / 1000 == 1;
        }

        // Send and receive share the outcome mapping. UDT 4.11 reports "nothing moved before the
        // time-out" as a failure with its time-out code; that is the would-block outcome, which WriteAll
        // rides out and ReadAll fails on.
        int Outcome(int count, int length, NetworkError* error, const char* label)
        {
            if (count == UdtFailure)
            {
                if (GetLastUdtErrorCode() == UdtTimeoutErrorCode)
                {
                    if (error != nullptr)
                        error->Set(NetworkErrorWouldBlock, 0);
                    return 0;
                }
                LogUdtError(label);
                if (error != nullptr)
                    error->Set(NetworkErrorOther, 0);
                return -1;
            }
            if (count == 0 && length > 0 && error != nullptr)
                error->Set(NetworkErrorWouldBlock, 0);
            return count;
        }
    }

    UdtSocket::UdtSocket() : handle(Create())
    {
    }

    UdtSocket::UdtSocket(std::int32_t acceptedHandle) : handle(acceptedHandle)
    {
    }

    UdtSocket::~UdtSocket()
    {
        Close();
    }

    UdtSocket::UdtSocket(UdtSocket&& other) noexcept
        : handle(std::exchange(other.handle, InvalidHandle)), usesRateControl(std::exchange(other.usesRateControl, false)),
          listening(std::exchange(other.listening, false)), admission(std::move(other.admission)),
          acceptsInFlight(std::move(other.acceptsInFlight))
    {
    }

    UdtSocket& UdtSocket::operator=(UdtSocket&& other) noexcept
    {
        std::swap(handle, other.handle);
        std::swap(usesRateControl, other.usesRateControl);
        std::swap(listening, other.listening);
        std::swap(admission, other.admission);
        std::swap(acceptsInFlight, other.acceptsInFlight);
        return *this;
    }

    std::int32_t UdtSocket::Create()
    {
        const UDTSOCKET created = StartedUdt().socket(AF_INET, SOCK_STREAM, 0);
        if (created == UdtInvalidSocket)
        {
            PAL_LOG(Logging::Debug, "UDT::socket error:"
                                        << " errorCode: " << GetLastUdtErrorCode() << " error: " << GetLastUdtErrorText());
            Throw("Cannot create UDP socket.");
        }
        return created;
    }

    void UdtSocket::CheckOpen() const
    {
        if (!IsOpen())
            Throw("Socket is currently closed.");
    }

    void UdtSocket::Close()
    {
        if (handle == InvalidHandle)
            return;
        // The library answers requests for a closed listening socket for a few more seconds, and
        // accepts into a queue nobody takes from: a port that can stops them reaching it first.
        const bool wasListening = std::exchange(listening, false);
        try
        {
            if (wasListening && admission && admission->RefuseConnections())
                admission->WaitUntilQueueRead(QueuedRequestsWait);
        }
        catch (const std::exception& exception)
        {
            PAL_LOG(Logging::Error, "UDT: closing a listening socket: " << exception.what());
        }
        LoadedUdt().close(handle);
        handle = InvalidHandle;
        // Only the accepts the library has begun by now are waited for: on a port without the
        // refusal it may begin more for a few seconds.
        try
        {
            if (wasListening && acceptsInFlight)
                acceptsInFlight->WaitUntilRegistered(AcceptsInFlightWait);
        }
        catch (const std::exception& exception)
        {
            PAL_LOG(Logging::Error, "UDT: closing a listening socket: " << exception.what());
        }
    }

    void UdtSocket::Connect(const std::string& host, int port, std::int64_t limitSeconds)
    {
        CheckOpen();
        const AddressList addresses = ResolveAddress(host, port);
        const addrinfo* address = addresses.get();
        // The library remembers each peer of a connection once it closes, and crashes the process when
        // it has met more than it can remember.
        if (address->ai_family == AF_INET &&
            !ProcessUdtPeerLedger().Enter(ntohl(reinterpret_cast<const sockaddr_in*>(address->ai_addr)->sin_addr.s_addr)))
        {
            PAL_LOG(Logging::Error, "UDP::connect to " << host << ": this process has met as many UDT peers as the "
                                                          "library can remember");
            Throw("UDP::connect failed");
        }
        if (LoadedUdt().getsockstate(handle) != OPENED)
        {
            // Any local address and port of the peer's family, bound here so that the UDP socket's
            // buffers can be sized; further attempts keep it.
            sockaddr_storage any = {};
            any.ss_family = static_cast<sa_family_t>(address->ai_family);
            if (!BindUdpSocket(handle, reinterpret_cast<const sockaddr*>(&any), address->ai_addrlen, admission))
            {
                LogUdtError("UDP::connect");
                Throw("UDP::connect failed");
            }
        }

        const auto start = std::chrono::steady_clock::now();
        for (;;)
        {
            const auto attemptStart = std::chrono::steady_clock::now();
            if (LoadedUdt().connect(handle, address->ai_addr, static_cast<int>(address->ai_addrlen)) != UdtFailure)
                return;
            // Only a failed connection set-up can go better on another attempt; a socket that cannot
            // connect at all (already connected, listening) fails the same way every time.
            const bool retryable = IsConnectionSetUpFailure(GetLastUdtErrorCode());
            const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(
                std::chrono::steady_clock::now() - start);
            if (!retryable || elapsed.count() >= limitSeconds)
                break;
            const auto attemptDuration = std::chrono::steady_clock::now() - attemptStart;
            if (attemptDuration < MinimumAttemptDuration)
                std::this_thread::sleep_for(MinimumAttemptDuration - attemptDuration);
            RenewForNextConnectAttempt();
        }
        LogUdtError("UDP::connect");
        Throw("UDP::connect failed");
    }

    void UdtSocket::RenewForNextConnectAttempt()
    {
        // The library leaves a socket whose connect failed in its connecting state for good.
        sockaddr_in local = {};
        int localLength = sizeof(local);
        const bool keepLocalAddress =
            LoadedUdt().getsockname(handle, reinterpret_cast<sockaddr*>(&local), &localLength) != UdtFailure;

        UdtSocket fresh;
        CopyOptions(handle, fresh.handle);
        if (usesRateControl)
            fresh.UseRateControl();
        // Bound before the old socket goes, the new one shares its UDP port.
        if (keepLocalAddress &&
            LoadedUdt().bind(fresh.handle, reinterpret_cast<const sockaddr*>(&local), localLength) == UdtFailure)
        {
            LogUdtError("UDP::connect");
            Throw("UDP::connect failed");
        }
        std::swap(handle, fresh.handle);
    }

    void UdtSocket::Bind(const std::string& host, int port)
    {
        CheckOpen();
        const AddressList addresses = ResolveAddress(host, port);
        const addrinfo* address = addresses.get();
        if (!BindUdpSocket(handle, address->ai_addr, address->ai_addrlen, admission))
        {
            LogUdtError("UDP::bind");
            Throw("Socket bind failed for ", host, ":", port);
        }
    }

    void UdtSocket::Listen(int backlog)
    {
        static_cast<void>(backlog);
        CheckOpen();
        if (!usesRateControl && LoadedUdt().getsockstate(handle) == OPENED)
            UseRateControl();
        if (LoadedUdt().listen(handle, ListenBacklog) == UdtFailure)
        {
            LogUdtError("UDP::listen");
            Throw("UDP::Listen failed");
        }
        listening = true;
    }

    UdtSocket UdtSocket::Accept()
    {
        CheckOpen();
        const UDTSOCKET accepted = LoadedUdt().accept(handle, nullptr, nullptr);
        if (accepted == UdtInvalidSocket)
        {
            LogUdtError("UDP::accept");
            Throw("Socket accept failed");
        }
        UdtSocket result(accepted);
        // The library remembers the peer once the connection ends: its address is learned here unless
        // LearnPeers learned it already.
        if (acceptsInFlight && acceptsInFlight->Resolve(accepted) && admission && admission->Sources())
        {
            std::string peer;
            try
            {
                peer = result.GetPeerHost();
            }
            catch (const std::exception&)
            {
            }
            TellPeer(peer);
        }
        return result;
    }

    std::size_t UdtSocket::LearnPeers()
    {
        if (!acceptsInFlight)
            return 0;
        if (admission && admission->Sources())
            for (const auto& [socketId, peer] : acceptsInFlight->LearnPeers())
                TellPeer(peer);
        return acceptsInFlight->CountUnresolved();
    }

    void UdtSocket::TellPeer(const std::string& peer) const
    {
        // A broken connection no longer tells its peer, whom the library remembers all the same.
        if (peer.empty())
            admission->Sources()->MetUnknownPeer();
        else
            admission->Sources()->Met(peer);
    }

    std::int32_t UdtSocket::PacketsNotAcknowledged() const
    {
        if (handle == InvalidHandle || LoadedUdt().getsockstate(handle) != CONNECTED)
            return 0;
        std::int32_t pending = 0;
        int length = sizeof(pending);
        if (LoadedUdt().getsockopt(handle, 0, UDT_SNDDATA, &pending, &length) == UdtFailure)
            return 0;
        return pending;
    }

    bool UdtSocket::HasSentEverything() const
    {
        return PacketsNotAcknowledged() == 0;
    }

    bool UdtSocket::AwaitSentAcknowledged(std::chrono::milliseconds idleLimit, const std::atomic<bool>& stop) const
    {
        constexpr auto PollInterval = std::chrono::milliseconds(20);
        std::int32_t left = PacketsNotAcknowledged();
        auto lastProgress = std::chrono::steady_clock::now();
        while (left != 0)
        {
            if (stop)
                return false;
            if (std::chrono::steady_clock::now() - lastProgress >= idleLimit)
            {
                PAL_LOG(Logging::Info, "UDT connection " << handle << ": the peer acknowledged nothing for "
                                                         << idleLimit.count() << " ms, " << left
                                                         << " packets are still unacknowledged");
                return false;
            }
            std::this_thread::sleep_for(PollInterval);
            const std::int32_t now = PacketsNotAcknowledged();
            if (now < left)
                lastProgress = std::chrono::steady_clock::now();
            left = now;
        }
        return true;
    }

    int UdtSocket::GetLocalPort() const
    {
        CheckOpen();
        sockaddr_in local = {};
        int length = sizeof(local);
        if (LoadedUdt().getsockname(handle, reinterpret_cast<sockaddr*>(&local), &length) == UdtFailure)
            return 0;
        return ntohs(local.sin_port);
    }

    std::string UdtSocket::GetPeerHost() const
    {
        CheckOpen();
        sockaddr_in peer = {};
        int length = sizeof(peer);
        if (LoadedUdt().getpeername(handle, reinterpret_cast<sockaddr*>(&peer), &length) == UdtFailure ||
            peer.sin_family != AF_INET)
            return std::string();
        return InetNtop(&peer.sin_addr);
    }

    int UdtSocket::Send(const void* buffer, int length, NetworkError* error)
    {
        CheckOpen();
        if (error != nullptr)
            error->Set(NetworkErrorNone, 0);
        const int sent = LoadedUdt().send(handle, static_cast<const char*>(buffer), length, 0);
        return Outcome(sent, length, error, "UDP::send");
    }

    int UdtSocket::Receive(void* buffer, int capacity, NetworkError* error)
    {
        CheckOpen();
        if (error != nullptr)
            error->Set(NetworkErrorNone, 0);
        const int received = LoadedUdt().recv(handle, static_cast<char*>(buffer), capacity, 0);
        return Outcome(received, capacity, error, "UDP::recv");
    }

    int UdtSocket::SendOrLog(const void* buffer, int length)
    {
        return Send(buffer, length, nullptr);
    }

    int UdtSocket::ReceiveOrLog(void* buffer, int capacity)
    {
        return Receive(buffer, capacity, nullptr);
    }

    void UdtSocket::WriteAll(const void* buffer, int length)
    {
        CheckOpen();
        const char* bytes = static_cast<const char*>(buffer);
        int done = 0;
        while (done < length)
        {
            const int sent = SendOrLog(bytes + done, length - done);
            if (sent < 0)
                Throw("Cannot write UDP data.");
            done += sent;
        }
    }

    void UdtSocket::ReadAll(void* buffer, int length)
    {
        CheckOpen();
        char* bytes = static_cast<char*>(buffer);
        int done = 0;
        while (done < length)
        {
            // A time-out fails too: a peer that sends nothing must not hold the reader for ever.
            const int received = ReceiveOrLog(bytes + done, length - done);
            if (received <= 0)
                Throw("Cannot read UDP data.");
            done += received;
        }
    }

    bool UdtSocket::SetOption(std::int32_t handle, int value, int option)
    {
        const auto udtOption = static_cast<UDT::SOCKOPT>(option);
        if (udtOption == UDT_LINGER)
            return SetLingerOption(handle, DecodeLinger(value));
        return SetOptionOfType(handle, value, udtOption);
    }

    bool UdtSocket::SetLingerOption(std::int32_t handle, UdtLinger linger)
    {
        struct linger value = {};
        value.l_onoff = linger.onOff;
        value.l_linger = linger.seconds;
        return SetOptionBytes(handle, UDT_LINGER, &value, sizeof(value));
    }

    bool UdtSocket::DisableLinger(bool unused)
    {
        static_cast<void>(unused);
        CheckOpen();
        UdtLinger linger;
        linger.onOff = 0;
        linger.seconds = DisabledLingerSeconds;
        return SetLingerOption(handle, linger);
    }

    bool UdtSocket::SetMaximumSegmentSize(int size)
    {
        CheckOpen();
        if (size <= 0)
            Throw("Maximum segment size must be greater than zero");
        return SetOption(handle, size, UdtOptionMaximumSegmentSize);
    }

    bool UdtSocket::SetBufferOption(int bytes, int option)
    {
        CheckOpen();
        if (bytes == 0)
            return true;
        return SetOption(handle, bytes, option);
    }

    bool UdtSocket::SetSendBufferSize(int bytes)
    {
        return SetBufferOption(bytes, UdtOptionSendBuffer);
    }

    bool UdtSocket::SetReceiveBufferSize(int bytes)
    {
        return SetBufferOption(bytes, UdtOptionReceiveBuffer);
    }

    bool UdtSocket::SetUdpSendBufferSize(int bytes)
    {
        return SetBufferOption(bytes, UdtOptionUdpSendBuffer);
    }

    bool UdtSocket::SetUdpReceiveBufferSize(int bytes)
    {
        return SetBufferOption(bytes, UdtOptionUdpReceiveBuffer);
    }

    bool UdtSocket::SetUdpBufferSizes(int bytes)
    {
        const bool sendSet = SetUdpSendBufferSize(bytes);
        const bool receiveSet = SetUdpReceiveBufferSize(bytes);
        return sendSet && receiveSet;
    }

    bool UdtSocket::SetMaximumFlowWindow(int packets)
    {
        CheckOpen();
        return SetOption(handle, packets, UdtOptionFlowWindow);
    }

    bool UdtSocket::SetSendTimeout(int seconds)
    {
        CheckOpen();
        return SetOption(handle, MillisecondsOf(seconds), UdtOptionSendTimeout);
    }

    bool UdtSocket::SetReceiveTimeout(int seconds)
    {
        CheckOpen();
        return SetOption(handle, MillisecondsOf(seconds), UdtOptionReceiveTimeout);
    }

    bool UdtSocket::UseRateControl()
    {
        CheckOpen();
        // The library keeps a copy of the factory (clone), which makes one control per connection.
        if (!acceptsInFlight)
            acceptsInFlight = std::make_shared<UdtAcceptsInFlight>();
        UdtRateControlFactory factory(admission, acceptsInFlight);
        usesRateControl = SetOptionBytes(handle, UDT_CC, &factory, sizeof(factory));
        return usesRateControl;
    }

    bool UdtSocket::HoldConnectionsUntilAdmitted(std::int32_t allowedBytes, std::shared_ptr<UdtRequestSources> sources,
                                                 UdtPortBind bind)
    {
        CheckOpen();
        if (LoadedUdt().getsockstate(handle) != INIT)
            return false;
        admission = std::make_shared<UdtAdmission>(allowedBytes, std::move(sources),
                                                   bind == UdtPortBind::BesideThePortItReplaces);
        return UseRateControl();
    }

    bool UdtSocket::Admit()
    {
        CheckOpen();
        return UdtAdmission::Admit(handle);
    }
}
