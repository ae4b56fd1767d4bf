#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace Pal::Network
{
    class NetworkError;
    class UdtAcceptsInFlight;
    class UdtAdmission;
    class UdtRequestSources;

    // The UDT options the system sets, by their number in the library's option list.
    enum UdtOption : std::int32_t
    {
        UdtOptionMaximumSegmentSize = 0,
        UdtOptionFlowWindow = 4,
        UdtOptionSendBuffer = 5,
        UdtOptionReceiveBuffer = 6,
        UdtOptionLinger = 7,
        UdtOptionUdpSendBuffer = 8,
        UdtOptionUdpReceiveBuffer = 9,
        UdtOptionSendTimeout = 13,
        UdtOptionReceiveTimeout = 14
    };

    // How a port that holds its connections binds its UDP port: alone, so that no other socket can
    // share it, or beside the port it replaces, whose owner has let it be shared for that
    // (UdtAdmission::SharePortWithItsReplacement); once bound, the replacement lets no further socket in.
    enum class UdtPortBind
    {
        Exclusive,
        BesideThePortItReplaces
    };

    // Whether a closing socket waits for its unsent data, and for how many seconds at most.
    struct UdtLinger
    {
        std::uint16_t onOff = 0;
        std::uint16_t seconds = 0;
    };

    // One UDT (UDP-based data transfer) socket. Set-up failures are logged and thrown; Send and
    // Receive report through a NetworkError like the TCP socket. Every operation except Close throws
    // "Socket is currently closed." on a closed socket. One thread sends and one receives at a time.
    class UdtSocket
    {
    public:
        // Creates the UDT socket at once; throws "Cannot create UDP socket." when the library fails.
        UdtSocket();
        ~UdtSocket();

        UdtSocket(const UdtSocket&) = delete;
        UdtSocket& operator=(const UdtSocket&) = delete;
        // Takes the handle and leaves the other closed.
        UdtSocket(UdtSocket&& other) noexcept;
        // Swaps the handles (with their settings); the other's old socket goes when the other does.
        UdtSocket& operator=(UdtSocket&& other) noexcept;

        void CheckOpen() const;
        bool IsOpen() const { return handle != InvalidHandle; }
        std::int32_t GetHandle() const { return handle; }
        // A listening socket first stops answering connection requests where its port holds its
        // connections, and once closed waits (up to a few seconds) until the library has registered
        // every connection it was accepting for it (see UdtAcceptsInFlight).
        void Close();

        // Connects to the host's first address, trying again until limitSeconds whole seconds have
        // passed since the start (at least one attempt; each one waits for the library's own
        // connection time-out). Throws "UDP::connect failed" in the end. A failed attempt leaves the
        // UDT socket unusable, so each further attempt runs on a fresh one with the same options
        // (and the same local address when this one was bound): the handle may change. An IPv4 peer
        // must find its place in the process's UdtPeerLedger first, or the connect fails at once.
        void Connect(const std::string& host, int port, std::int64_t limitSeconds);
        // Port 0 lets the system pick one; GetLocalPort tells which.
        void Bind(const std::string& host, int port);
        // The library queues up to 10 pending connections, whatever the backlog asked for. A socket
        // that does not use the system's rate control yet takes it up, so that Close can tell which
        // connections are still being accepted.
        void Listen(int backlog);
        UdtSocket Accept();
        // The bound local port; 0 when the socket has no local address yet.
        int GetLocalPort() const;
        // The peer's IPv4 address as text; empty when the socket has no peer.
        std::string GetPeerHost() const;

        // One send or receive. Bytes moved: their count, kind none. Nothing moved before the time-out:
        // 0, kind would-block. Failure (also a connection the peer closed): -1, kind other. The
        // record's code is always 0.
        int Send(const void* buffer, int length, NetworkError* error);
        // The peer has acknowledged everything sent, or the connection has ended (so nothing more
        // will be).
        bool HasSentEverything() const;
        // Waits until HasSentEverything (true), or until the peer has acknowledged nothing more for
        // the idle limit, or stop is set (false), so that a peer that keeps the connection alive and
        // acknowledges nothing cannot hold the waiting thread. Polls every 20 ms.
        bool AwaitSentAcknowledged(std::chrono::milliseconds idleLimit, const std::atomic<bool>& stop) const;
        int Receive(void* buffer, int capacity, NetworkError* error);
        int SendOrLog(const void* buffer, int length);
        int ReceiveOrLog(void* buffer, int capacity);
        // Every byte, or "Cannot write UDP data." / "Cannot read UDP data.". Writing goes on across
        // send time-outs; reading fails at the first receive time-out, so a silent peer cannot hold it.
        void WriteAll(const void* buffer, int length);
        void ReadAll(void* buffer, int length);

        // A failed option is logged ("UDP::SetSocketOption") and gives false.
        static bool SetOption(std::int32_t handle, int value, int option);
        static bool SetLingerOption(std::int32_t handle, UdtLinger linger);
        bool DisableLinger(bool unused);
        // A size of 0 or less throws "Maximum segment size must be greater than zero".
        bool SetMaximumSegmentSize(int size);
        // A size of 0 sets nothing and gives true.
        bool SetSendBufferSize(int bytes);
        bool SetReceiveBufferSize(int bytes);
        bool SetUdpSendBufferSize(int bytes);
        bool SetUdpReceiveBufferSize(int bytes);
        bool SetUdpBufferSizes(int bytes);
        // The most packets the peer may have in flight (the library's flight-flag size, 25,600 unless
        // set), for a connection yet to be made; the library sizes each connection's list of lost
        // packets by it, and takes it no smaller than 32.
        bool SetMaximumFlowWindow(int packets);
        // Whole seconds; a negative time waits without limit.
        bool SetSendTimeout(int seconds);
        bool SetReceiveTimeout(int seconds);
        // The system's congestion control (UdtRateControl) instead of the library's, for a connection
        // yet to be made; a listening socket's connections take it over.
        bool UseRateControl();
        // For a listening socket, before Bind (it also sets the system's congestion control): each
        // connection it accepts may send only its first allowedBytes (rounded up to whole packets)
        // until Admit, so that a peer that has proved nothing cannot fill the buffers the port gives
        // its connections; one the port has no room for gets nothing through (see UdtAdmission).
        // Such a port may be bound again while this one is (by a process of the same user), to replace
        // it: the second socket of the port takes every datagram, so the caller lets no more than two
        // share it, and only while one replaces the other. With request sources, connection requests
        // reach the library only from the addresses listed there. False when the socket is bound already.
        bool HoldConnectionsUntilAdmitted(std::int32_t allowedBytes,
                                          std::shared_ptr<UdtRequestSources> sources = nullptr,
                                          UdtPortBind bind = UdtPortBind::Exclusive);
        // For an accepted connection: its data may fill the port's buffers from now on. False when it
        // was not held (a port without admission, or no room), is gone, or the kernel refused the
        // filter that admits it: it is still held then and should be closed.
        bool Admit();
        // For a listening socket whose port has request sources: tells them the peer of each connection
        // the library has registered for it since (or that it no longer tells one, for a connection
        // that broke first), whether or not it was accepted. The connections begun whose peer is
        // still to be learned, which a port must wait for before it gives rooms back.
        std::size_t LearnPeers();
        // The port's admission; empty unless HoldConnectionsUntilAdmitted was called.
        const std::shared_ptr<UdtAdmission>& Admission() const { return admission; }

    private:
        static constexpr std::int32_t InvalidHandle = -1;

        explicit UdtSocket(std::int32_t acceptedHandle);
        static std::int32_t Create();

        bool SetBufferOption(int bytes, int option);
        // Packets sent and not yet acknowledged; 0 when the connection has ended.
        std::int32_t PacketsNotAcknowledged() const;
        void RenewForNextConnectAttempt();
        // Tells the port's request sources of a connection's peer; empty when it could not be learned.
        void TellPeer(const std::string& peer) const;

        std::int32_t handle = InvalidHandle;
        // Whether UseRateControl was called, so that a fresh socket for another connect attempt gets it.
        bool usesRateControl = false;
        bool listening = false;
        std::shared_ptr<UdtAdmission> admission;
        // Made by UseRateControl; told of each connection by its rate control.
        std::shared_ptr<UdtAcceptsInFlight> acceptsInFlight;
    };
}
