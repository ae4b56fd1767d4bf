#pragma once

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

        // Does not start the worker.
        StreamTributary(std::function<void()> onFirstData, WriteFunction write, ReadFunction read,
                        const Types::Network::OptionalBandwidth& initialLimit);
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

        // A send that moves no byte for this long fails: a peer whose side never took the connection
        // up, or stopped reading, must not hold the sender (and its client's transfer) for ever.
        static constexpr std::chrono::milliseconds DefaultSendIdleLimit{60000};
        void SetSendIdleLimit(std::chrono::milliseconds limit);

        // "Tributary: " and the transfer identifier: the start of every failure message.
        std::string GetName() const;

    private:
        struct Impl;

        std::future<TributaryResult> Post(std::shared_ptr<Segments::SegmentBuffer> segment, bool send);

        std::shared_ptr<Impl> impl;
        std::thread worker;
    };
}
