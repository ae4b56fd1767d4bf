#pragma once

#include <cstdint>

namespace Pal::Network
{
    class Socket;
    class UdtSocket;

    // What a sending connection knows of its peer's room for more data.
    enum class PeerRoom
    {
        Unknown,          // the transport cannot say
        Open,             // the peer's window takes data: a send that moves nothing is the peer's or the path's stall
        FullButAnswering, // the peer's window is shut and the peer still answers: it reads slower than we send
                          // (its own disk, for one), which is no stall of the connection
    };

    // TCP: the peer's advertised window (TCP_INFO) is below one segment while at most one window probe is
    // unanswered; a peer that stops answering its probes, or an open window that takes nothing, is no
    // full peer. Unknown when the system does not report the window.
    PeerRoom TcpPeerRoom(int descriptor);
    // UDT: the flow window the peer advertised is at the floor the library sends for a full receive
    // buffer (2 packets). The library ends a connection whose peer falls silent, so a live connection's
    // report comes from a peer that answers.
    PeerRoom UdtPeerRoom(std::int32_t handle);

    PeerRoom PeerRoomOf(const Socket& socket);
    PeerRoom PeerRoomOf(const UdtSocket& socket);
}
