#include "Pal/Network/PeerRoom.h"

#include "Pal/Network/Socket.h"
#include "Pal/Network/UdtLibrary.h"
#include "Pal/Network/UdtSocket.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <exception>

namespace Pal::Network
{
    namespace
    {
        // The kernel's struct tcp_info up to the peer's window, which the C library's copy lacks. The
        // kernel only ever appends to it, and says how much it filled.
        struct KernelTcpInfo
        {
            std::uint8_t state;
            std::uint8_t caState;
            std::uint8_t retransmits;
            std::uint8_t probes;
            std::uint8_t backoff;
            std::uint8_t options;
            std::uint8_t windowScales;
            std::uint8_t flags;
            std::uint32_t rto, ato, sendMss, receiveMss;
            std::uint32_t unacked, sacked, lost, retrans, fackets;
            std::uint32_t lastDataSent, lastAckSent, lastDataReceived, lastAckReceived;
            std::uint32_t pmtu, receiveSsthresh, rtt, rttvar, sendSsthresh, sendCwnd, advmss, reordering;
            std::uint32_t receiveRtt, receiveSpace;
            std::uint32_t totalRetrans;
            std::uint64_t pacingRate, maxPacingRate, bytesAcked, bytesReceived;
            std::uint32_t segsOut, segsIn;
            std::uint32_t notsentBytes, minRtt, dataSegsIn, dataSegsOut;
            std::uint64_t deliveryRate;
            std::uint64_t busyTime, receiveWindowLimited, sendBufferLimited;
            std::uint32_t delivered, deliveredCe;
            std::uint64_t bytesSent, bytesRetrans;
            std::uint32_t dsackDups, reordSeen;
            std::uint32_t receiveOutOfOrder;
            std::uint32_t sendWindow; // the peer's advertised receive window, scaled, in bytes
        };
        static_assert(offsetof(KernelTcpInfo, sendWindow) == 228, "the kernel's layout");

        // The floor of the flow window a UDT receiver advertises, also with a full buffer.
        constexpr int UdtFullFlowWindow = 2;
    }

    PeerRoom TcpPeerRoom(int descriptor)
    {
        KernelTcpInfo info{};
        socklen_t length = sizeof(info);
        if (::getsockopt(descriptor, IPPROTO_TCP, TCP_INFO, &info, &length) != 0 ||
            length < offsetof(KernelTcpInfo, sendWindow) + sizeof(info.sendWindow))
            return PeerRoom::Unknown;
        // One probe may be on its way; more unanswered ones mean the peer no longer answers.
        if (info.sendWindow < info.sendMss && info.probes <= 1)
            return PeerRoom::FullButAnswering;
        return PeerRoom::Open;
    }

    PeerRoom UdtPeerRoom(std::int32_t handle)
    {
        try
        {
            UDT::TRACEINFO info{};
            if (LoadedUdt().perfmon(handle, &info, false) == UdtFailure)
                return PeerRoom::Unknown;
            return info.pktFlowWindow <= UdtFullFlowWindow ? PeerRoom::FullButAnswering : PeerRoom::Open;
        }
        catch (const std::exception&)
        {
            return PeerRoom::Unknown;
        }
    }

    PeerRoom PeerRoomOf(const Socket& socket)
    {
        return TcpPeerRoom(socket.GetDescriptor());
    }

    PeerRoom PeerRoomOf(const UdtSocket& socket)
    {
        return UdtPeerRoom(socket.GetHandle());
    }
}
