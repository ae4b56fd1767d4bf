#include "Vantorel/Core/Common/Channel/StreamTributary.h"

#include "Pal/ArgumentChecks.h"
#include "Pal/Logging/Logging.h"
#include "Pal/Network/NetworkError.h"
#include "Pal/RuntimeException.h"
#include "Vantorel/Core/Common/Channel/SegmentSize.h"
#include "Vantorel/Core/Common/Channel/SendPacing.h"
#include "Vantorel/Core/Common/Channel/TransferRateMeter.h"
#include "Vantorel/Core/Common/Channel/WorkUnitList.h"
#include "Vantorel/Core/Common/Segments/SegmentBuffer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <utility>

namespace Vantorel::Core::Common::Channel
{
    namespace
    {
        constexpr auto IdleWait = std::chrono::seconds(5);
        // The chunk of a segment that streams between disk and network, and how long a wait for the
        // disk side lasts before the running flag is checked again.
        constexpr std::int64_t StreamingChunk = 256 * 1024;
        constexpr auto StreamWaitSlice = std::chrono::milliseconds(100);
        // A large file's window moves in wide chunks: UDT slows down markedly when it is called with
        // short ones.
        constexpr std::int64_t WideStreamingChunk = 4 * 1048576;

        std::int64_t ChunkFor(const Segments::SegmentBuffer& segment)
        {
            const std::int64_t window = segment.GetWindow();
            if (window == 0)
                return RoundDownToSegmentPage(segment.GetCapacity());
            return window > Segments::SegmentBuffer::WidestSmallFileWindow ? WideStreamingChunk : StreamingChunk;
        }

        std::int64_t LimitValue(const Types::Network::OptionalBandwidth& limit)
        {
            return limit ? limit->GetValue() : 0;
        }
    }

    struct StreamTributary::Impl
    {
        Impl(std::function<void()> firstData, WriteFunction writeFunction, ReadFunction readFunction, std::int64_t limit,
             PeerRoomFunction peerRoomFunction)
            : onFirstData(std::move(firstData)),
              write(std::move(writeFunction)),
              read(std::move(readFunction)),
              peerRoom(std::move(peerRoomFunction)),
              bandwidthLimit(limit),
              pacing(MakePacingClock())
        {
        }

        Impl(const Impl&) = delete;
        Impl& operator=(const Impl&) = delete;

        std::function<void()> onFirstData;
        WriteFunction write;
        ReadFunction read;
        PeerRoomFunction peerRoom;
        Clock idleClock = [] { return std::chrono::steady_clock::now(); };
        std::atomic<std::int64_t> bandwidthLimit;
        Pal::Guid identifier;
        const WorkUnitList* workUnits = nullptr;
        std::atomic<std::int32_t> segmentByteCounter{0};
        std::mutex mutex;
        std::condition_variable condition;
        std::packaged_task<TributaryResult()> pendingOperation;
        std::atomic<bool> running{false};
        TransferRateMeter rateMeter;
        SendPacing pacing;
        bool firstDataReported = false;
        bool threadStarted = false;
        std::atomic<std::int64_t> sendIdleLimitMilliseconds{StreamTributary::DefaultSendIdleLimit.count()};

        std::string GetName() const { return "Tributary: " + identifier.ToString(); }

        Pal::Network::PeerRoom AskPeerRoom() const
        {
            return peerRoom ? peerRoom() : Pal::Network::PeerRoom::Unknown;
        }

        Types::Network::OptionalBandwidth GetLimit() const
        {
            const std::int64_t value = bandwidthLimit.load();
            if (value <= 0)
                return std::nullopt;
            return Types::Network::BandwidthBitsPerSecond(value);
        }

        // Clears running under the mutex so that a waiter cannot miss the wake-up.
        void EndRun()
        {
            {
                std::lock_guard<std::mutex> lock(mutex);
                running.store(false);
            }
            condition.notify_all();
        }

        // Pacing sleeps end early when the run ends, so that stopping never waits for them.
        PacingClock MakePacingClock()
        {
            PacingClock clock;
            clock.nowMicroseconds = &GetPacingClockMicroseconds;
            clock.sleepMicroseconds = [this](std::int64_t microseconds) {
                std::unique_lock<std::mutex> lock(mutex);
                condition.wait_for(lock, std::chrono::microseconds(microseconds), [this] { return !running.load(); });
            };
            return clock;
        }

        void Run()
        {
            try
            {
                while (running.load())
                {
                    std::packaged_task<TributaryResult()> task;
                    {
                        std::unique_lock<std::mutex> lock(mutex);
                        while (!pendingOperation.valid() && running.load())
                            condition.wait_for(lock, IdleWait);
                        if (!running.load())
                            break;
                        task = std::move(pendingOperation);
                    }
                    task();
                }
            }
            catch (const std::exception&)
            {
            }
            running.store(false);
        }

        // The byte count of the segment on the wire, checked against the buffer.
        std::int64_t WireBytes(const Segments::SegmentBuffer& segment, const char* segmentLabel) const
        {
            if (workUnits == nullptr)
                Pal::Throw(GetName(), ", no work units for segment ", segment.GetSequenceNumber());
            const std::int64_t total = RoundUpToSegmentPage(workUnits->GetPastEndOffset(segment.GetSequenceNumber()));
            // A layout that does not fit the buffer would move bytes beyond its end.
            if (total > segment.GetCapacity())
                Pal::Throw(GetName(), segmentLabel, segment.GetSequenceNumber(), ", size ", total, " exceeds capacity ", segment.GetCapacity());
            return total;
        }

        // Moves the segment chunk by chunk; the result names the last chunk and the bytes it really moved.
        // The disk side may still be filling (sending) or draining (receiving) the segment: each chunk
        // waits for its bytes or its room, and is announced to the other step once moved. A segment
        // with a window moves in chunks, so the disk side can follow closely. A segment the end of
        // the run cuts short fails (shortMessage and the bytes left), also when the call in hand
        // still moved some: only a whole segment counts as moved.
        template <typename Prepare, typename MoveChunk, typename Moved>
        void MoveSegment(Segments::SegmentBuffer& segment, std::int64_t total, Prepare&& prepare, MoveChunk&& moveChunk,
                         Moved&& moved, const char* shortMessage, TributaryResult& result)
        {
            const std::int64_t chunk = ChunkFor(segment);
            for (std::int64_t offset = 0; offset < total; offset += chunk)
            {
                const auto count = static_cast<std::int32_t>(std::min(total - offset, chunk));
                if (!prepare(offset + count))
                    Pal::Throw(GetName(), " stopped while waiting for the disk, remaining bytes: ", total - offset);
                const std::int32_t done = moveChunk(segment.GetData() + offset, count);
                result = TributaryResult{false, offset, done};
                moved(offset + done);
                if (done < count)
                    Pal::Throw(GetName(), shortMessage, total - offset - done);
            }
        }

        // Waits until the disk side has read the segment up to end; false when the run ended first.
        // Throws when the reading ended short of it.
        bool WaitFilled(const Segments::SegmentBuffer& segment, std::int64_t end) const
        {
            while (running.load())
            {
                const Segments::SegmentFill fill = segment.WaitFilled(end, StreamWaitSlice);
                if (fill.filled >= end)
                    return true;
                if (fill.ended)
                {
                    Pal::Throw(GetName(), ", segment ", segment.GetSequenceNumber(), " was not read from disk",
                               fill.failed ? " (the read failed)" : "");
                }
            }
            return false;
        }

        // Waits until the disk side has written enough of the segment to take bytes up to end.
        bool WaitForRoom(const Segments::SegmentBuffer& segment, std::int64_t end) const
        {
            while (running.load())
            {
                if (segment.WaitForRoom(end, StreamWaitSlice))
                    return true;
            }
            return false;
        }

        TributaryResult WriteSegment(Segments::SegmentBuffer& segment)
        {
            if (segment.GetPayloadSize() > segment.GetCapacity())
            {
                Pal::Throw(GetName(), ", Segment ", segment.GetSequenceNumber(), ", size ", segment.GetPayloadSize(),
                           " exceeds capacity ", segment.GetCapacity());
            }
            TributaryResult result;
            segmentByteCounter.store(0);
            try
            {
                const std::int64_t total = WireBytes(segment, ", Segment ");
                MoveSegment(
                    segment, total, [&](std::int64_t end) { return WaitFilled(segment, end); },
                    [this](std::uint8_t* data, std::int32_t count) { return Send(data, count); },
                    [&](std::int64_t end) { segment.AddDrained(end); }, " did not send all data, remaining bytes: ", result);
            }
            catch (const std::exception& exception)
            {
                PAL_LOG(Pal::Logging::Debug, "Exception sending data in tributary: " << exception.what());
                throw;
            }
            return result;
        }

        TributaryResult ReadSegment(Segments::SegmentBuffer& segment)
        {
            if (segment.GetPayloadSize() > segment.GetCapacity())
            {
                Pal::Throw(GetName(), ", Segment ID", segment.GetSequenceNumber(), ", size ", segment.GetPayloadSize(),
                           " exceeds capacity ", segment.GetCapacity());
            }
            TributaryResult result;
            segmentByteCounter.store(0);
            try
            {
                const std::int64_t total = WireBytes(segment, ", Segment ID");
                MoveSegment(
                    segment, total, [&](std::int64_t end) { return WaitForRoom(segment, end); },
                    [this](std::uint8_t* data, std::int32_t count) { return Receive(data, count); },
                    [&](std::int64_t end) { segment.AddFilled(end); }, " did not receive all data, remaining bytes: ",
                    result);
            }
            catch (const std::exception& exception)
            {
                PAL_LOG(Pal::Logging::Debug, "Exception receiving data in tributary: " << exception.what());
                result.failed = true;
            }
            return result;
        }

        // Returns the bytes written: fewer than count only when the run ended during a write call (the
        // segment then fails, see MoveSegment).
        std::int32_t Send(const std::uint8_t* data, std::int32_t count)
        {
            const SendPacing::Query query = [this] {
                SendPacing::LimitAndRunning state;
                state.limit = GetLimit();
                state.running = running.load();
                return state;
            };
            std::int32_t remaining = count;
            auto lastLook = idleClock();
            std::chrono::steady_clock::duration idle{0};
            std::chrono::steady_clock::duration shut{0};
            // The peer is asked only after a write that moved nothing: a flowing send pays no query.
            bool lastWriteMoved = true;
            const std::chrono::milliseconds idleLimit(sendIdleLimitMilliseconds.load());
            // A peer that keeps its window shut for this long takes nothing at all, whatever it answers:
            // no busy disk is that slow, and such a peer must not hold the sender for ever either.
            const std::chrono::milliseconds shutLimit = idleLimit * ShutWindowFactor;
            while (true)
            {
                if (!running.load())
                {
                    if (remaining > 0)
                        Pal::Throw(GetName(), " did not send all data, remaining bytes: ", remaining);
                    break;
                }
                if (remaining == 0)
                    break;
                // A peer that could take data and takes nothing must not hold the sender for ever; one
                // whose window is shut while it answers is only slower than we are.
                const auto now = idleClock();
                if (!lastWriteMoved)
                {
                    if (AskPeerRoom() == Pal::Network::PeerRoom::FullButAnswering)
                        shut += now - lastLook;
                    else
                        idle += now - lastLook;
                }
                lastLook = now;
                if (idle >= idleLimit)
                    Pal::Throw(GetName(), " could send nothing for ", idleLimit.count(), " ms, remaining bytes: ",
                               remaining);
                if (shut >= shutLimit)
                    Pal::Throw(GetName(), " could send nothing for ", shutLimit.count(),
                               " ms while the peer's window stayed shut, remaining bytes: ", remaining);
                const std::int64_t start = pacing.NowMicroseconds();
                const std::int32_t n = SendPacing::NextChunk(GetLimit(), remaining);
                Pal::Network::NetworkError error;
                const int written = write(data, n, &error);
                const bool moved = !error.IsRetryable() && written > 0 && written <= n;
                if (!running.load())
                {
                    // The run ended during the call: what it moved is counted, and the segment
                    // fails if bytes remain.
                    if (moved)
                    {
                        remaining -= written;
                        segmentByteCounter.fetch_add(written);
                    }
                    break;
                }
                lastWriteMoved = moved;
                if (error.IsRetryable())
                    continue;
                if (written < 0 || written > n)
                    Pal::Throw(GetName(), ", write failure.");
                if (written == 0)
                {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    continue;
                }
                data += written;
                remaining -= written;
                segmentByteCounter.fetch_add(written);
                pacing.AfterWrite(query, written, start);
                idle = std::chrono::steady_clock::duration::zero();
                shut = std::chrono::steady_clock::duration::zero();
                lastLook = idleClock();
            }
            return count - remaining;
        }

        // Returns the bytes read: fewer than count only when the run ended during a read call (the
        // segment then fails, see MoveSegment).
        std::int32_t Receive(std::uint8_t* data, std::int32_t count)
        {
            std::int32_t remaining = count;
            while (true)
            {
                if (!running.load())
                {
                    if (remaining > 0)
                        Pal::Throw(GetName(), " did not receive all data, remaining bytes: ", remaining);
                    break;
                }
                if (remaining == 0)
                    break;
                Pal::Network::NetworkError error;
                const int received = read(data, remaining, &error);
                if (!running.load())
                {
                    if (!error.IsRetryable() && received > 0 && received <= remaining)
                    {
                        remaining -= received;
                        segmentByteCounter.fetch_add(received);
                    }
                    break;
                }
                if (error.IsRetryable())
                    continue;
                if (received < 0 || received > remaining)
                    Pal::Throw(GetName(), ", read failure.");
                // A stream socket reads nothing, without error, only once the peer has closed it:
                // every further call would do the same.
                if (received == 0)
                    Pal::Throw(GetName(), " connection closed by the peer, remaining bytes: ", remaining);
                data += received;
                remaining -= received;
                segmentByteCounter.fetch_add(received);
                if (!firstDataReported)
                {
                    if (onFirstData)
                        onFirstData();
                    firstDataReported = true;
                }
                rateMeter.AddBytes(received);
            }
            return count - remaining;
        }
    };

    StreamTributary::StreamTributary(std::function<void()> onFirstData, WriteFunction write, ReadFunction read,
                                     const Types::Network::OptionalBandwidth& initialLimit, PeerRoomFunction peerRoom)
        : impl(std::make_shared<Impl>(std::move(onFirstData), std::move(write), std::move(read), LimitValue(initialLimit),
                                      std::move(peerRoom)))
    {
    }

    StreamTributary::~StreamTributary()
    {
        try
        {
            Stop();
        }
        catch (const std::system_error&)
        {
            // Destroyed by its own worker: the worker keeps the state alive and ends by itself.
            if (worker.joinable())
                worker.detach();
        }
    }

    void StreamTributary::Start(const Pal::Guid& transferID, const Types::Network::OptionalBandwidth& limit,
                                const WorkUnitList* workUnits)
    {
        Stop();
        {
            std::lock_guard<std::mutex> lock(impl->mutex);
            // An operation posted to an earlier run was never run; its future reports a broken promise
            // rather than running against this transfer.
            impl->pendingOperation = std::packaged_task<TributaryResult()>();
        }
        impl->identifier = transferID;
        impl->bandwidthLimit.store(LimitValue(limit));
        impl->workUnits = workUnits;
        impl->firstDataReported = false;
        impl->running.store(true);
        worker = std::thread([state = impl] { state->Run(); });
        impl->threadStarted = true;
    }

    void StreamTributary::Stop()
    {
        if (!impl->threadStarted)
            return;
        impl->EndRun();
        if (worker.joinable())
        {
            worker.join();
            worker = std::thread();
        }
        impl->threadStarted = false;
        // An operation the worker never took will not run: its future reports a broken promise now,
        // so that nobody waits for it.
        std::packaged_task<TributaryResult()> abandoned;
        {
            std::lock_guard<std::mutex> lock(impl->mutex);
            abandoned = std::move(impl->pendingOperation);
        }
    }

    void StreamTributary::Interrupt()
    {
        impl->EndRun();
    }

    std::future<TributaryResult> StreamTributary::Post(std::shared_ptr<Segments::SegmentBuffer> segment, bool send)
    {
        Pal::CheckNotNull(segment, "segment");
        std::weak_ptr<Impl> weak = impl;
        std::packaged_task<TributaryResult()> task([weak, segment = std::move(segment), send] {
            const std::shared_ptr<Impl> state = weak.lock();
            if (!state)
                Pal::Throw("Cannot lock weak pointer");
            return send ? state->WriteSegment(*segment) : state->ReadSegment(*segment);
        });
        std::future<TributaryResult> result = task.get_future();
        {
            std::lock_guard<std::mutex> lock(impl->mutex);
            impl->pendingOperation = std::move(task);
        }
        impl->condition.notify_all();
        return result;
    }

    std::future<TributaryResult> StreamTributary::SendSegment(std::shared_ptr<Segments::SegmentBuffer> segment)
    {
        return Post(std::move(segment), true);
    }

    std::future<TributaryResult> StreamTributary::ReceiveSegment(std::shared_ptr<Segments::SegmentBuffer> segment)
    {
        return Post(std::move(segment), false);
    }

    double StreamTributary::GetTransferRate() const
    {
        return impl->rateMeter.GetRate();
    }

    void StreamTributary::SetBandwidthLimit(const Types::Network::OptionalBandwidth& limit)
    {
        impl->bandwidthLimit.store(LimitValue(limit));
    }

    std::int32_t StreamTributary::GetCounter() const
    {
        return impl->segmentByteCounter.load();
    }

    void StreamTributary::ResetStatistics()
    {
        impl->rateMeter.Reset();
    }

    void StreamTributary::SetSendIdleLimit(std::chrono::milliseconds limit)
    {
        impl->sendIdleLimitMilliseconds.store(limit.count());
    }

    void StreamTributary::SetSendIdleClock(Clock clock)
    {
        impl->idleClock = std::move(clock);
    }

    std::string StreamTributary::GetName() const
    {
        return impl->GetName();
    }
}
