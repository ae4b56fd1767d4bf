#pragma once

#include "Pal/Network/PeerRoom.h"
#include "Vantorel/Core/Common/Channel/ITributary.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace Pal::Network
{
    class NetworkError;
}

namespace Vantorel::Core::Common::Channel
{
    // A tributary over any byte stream: it knows nothing of sockets and moves bytes through the
    // callbacks it is built with. Each segment is written from or read into the segment buffer
    // directly. While sending it keeps to the bandwidth limit; while receiving it measures the rate
    // and calls onFirstData once, when the first bytes arrive.
    class StreamTributary : public ITributary
    {
    public:
        // One send or receive call of at most count bytes: the bytes moved, or a negative value on
        // failure; a call may instead report a time-out, an interruption or would-block through the
        // error record, and is then simply repeated.
        using WriteFunction = std::function<int(const void* bytes, int count, Pal::Network::NetworkError* error)>;
        using ReadFunction = std::function<int(void* bytes, int count, Pal::Network::NetworkError* error)>;
        // Asked while a send moves nothing: whether the peer's side has room. None: Unknown.
        using PeerRoomFunction = std::function<Pal::Network::PeerRoom()>;
        using Clock = std::function<std::chrono::steady_clock::time_point()>;

        // Does not start the worker.
        StreamTributary(std::function<void()> onFirstData, WriteFunction write, ReadFunction read,
                        const Types::Network::OptionalBandwidth& initialLimit, PeerRoomFunction peerRoom = {});
        // Stops and joins the worker.
        ~StreamTributary() override;

        StreamTributary(const StreamTributary&) = delete;
        StreamTributary& operator=(const StreamTributary&) = delete;

        void Start(const Pal::Guid& transferID, const Types::Network::OptionalBandwidth& limit,
                   const WorkUnitList* workUnits) override;
        void Stop() override;
        void Interrupt() override;
        std::future<TributaryResult> SendSegment(std::shared_ptr<Segments::SegmentBuffer> segment) override;
        std::future<TributaryResult> ReceiveSegment(std::shared_ptr<Segments::SegmentBuffer> segment) override;
        double GetTransferRate() const override;
        void SetBandwidthLimit(const Types::Network::OptionalBandwidth& limit) override;
        std::int32_t GetCounter() const override;
        void ResetStatistics() override;

        // A send that moves no byte for this long, counting only the time in which the peer could take
        // data, fails: a peer that vanished, or a path that carries nothing, must not hold the sender
        // (and its client's transfer) for ever. Time in which the peer's window is shut while the peer
        // answers (PeerRoom::FullButAnswering) is not counted: that peer reads slower than we send, for
        // one because its own disk is busy, which only a slower transfer shows. The sender's own waits,
        // for its disk reader or its bandwidth limit, are never counted either: each send call of a
        // chunk starts afresh. A window that stays shut for ShutWindowFactor times the limit (10 minutes
        // by default) fails the send all the same: a peer that answers and never reads must not hold
        // the sender for ever.
        static constexpr std::chrono::milliseconds DefaultSendIdleLimit{60000};
        static constexpr int ShutWindowFactor = 10;
        void SetSendIdleLimit(std::chrono::milliseconds limit);
        // The clock of the idle limit; before Start. Tests set their own.
        void SetSendIdleClock(Clock clock);

        // "Tributary: " and the transfer identifier: the start of every failure message.
        std::string GetName() const;

    private:
        struct Impl;

        std::future<TributaryResult> Post(std::shared_ptr<Segments::SegmentBuffer> segment, bool send);

        std::shared_ptr<Impl> impl;
        std::thread worker;
    };
}
