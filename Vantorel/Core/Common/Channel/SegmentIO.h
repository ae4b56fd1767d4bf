#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>

namespace Vantorel::Core::Common::Segments
{
    class SegmentBuffer;
}

namespace Vantorel::Core::Common::Channel
{
    // The pipeline of a data channel: it moves the transfer's segments, numbered from 0, from a source
    // (readSegment fills a buffer) to a sink (writeSegment drains it). A segment's drain starts as soon
    // as its fill has started and the previous drain is over, and follows the fill through the
    // buffer's fill and drain marks; the next fill starts once the previous one is over. So at most two
    // buffers are in use; segments are filled and drained in ascending order, one at a time on each
    // side. A drained buffer is the next one filled, so a run touches only the two buffers it works
    // with, whatever the length of the queue.
    class SegmentIO
    {
    public:
        using BufferPointer = std::shared_ptr<Segments::SegmentBuffer>;
        using BufferFuture = std::future<BufferPointer>;
        using BufferQueue = std::deque<BufferPointer>;
        // Starts one step on the buffer and returns at once; the future yields the same buffer. done is
        // called when the step is over (it wakes the pipeline) and may be called after the pipeline is gone.
        using SegmentFunction = std::function<BufferFuture(BufferPointer&& buffer, std::function<void()>&& done)>;
        using RunningFunction = std::function<bool()>;

        SegmentIO();
        SegmentIO(const SegmentIO&) = delete;
        SegmentIO& operator=(const SegmentIO&) = delete;

        void Bind(RunningFunction isRunning, SegmentFunction readSegment, SegmentFunction writeSegment);

        // Runs the pipeline to its end on the calling thread: every segment drained, or isRunning false
        // (a drain is counted only while isRunning holds, so a stopped run never looks complete).
        // Throws "Not enough segments to run the send/receive logic, 2 is preferred." for fewer than two
        // buffers, and passes on the failure of a step. A failed fill's segment is drained first (what
        // arrived is kept); other pending steps are left behind without waiting. Lets go of the
        // queue's buffers when it returns; only the steps left behind may still hold some.
        void Run(const BufferQueue& queue, std::int32_t segmentCount);
        // Back to idle: every counter 0 and no free buffer.
        void Stop();

        std::int32_t GetReadsCompleted() const { return readsCompleted.load(); }
        std::int32_t GetWritesCompleted() const { return writesCompleted.load(); }
        std::int32_t GetSegmentCount() const { return segmentCount.load(); }
        // Whether every segment of the run has been drained.
        bool AllSegmentsWritten() const { return writesCompleted.load() == segmentCount.load(); }
        std::int64_t GetSegmentPayloadSize() const { return segmentPayloadSize.load(); }
        // The segment the network is receiving now (receiving side).
        std::int32_t GetReceivingSequence() const { return receivingSequence.load(); }
        void SetReceivingSequence(std::int32_t sequenceNumber) { receivingSequence.store(sequenceNumber); }

    private:
        // Shared with the done functions, which may outlive the pipeline.
        struct Signal
        {
            std::mutex mutex;
            std::condition_variable condition;
        };

        std::function<void()> MakeDone() const;
        // Starts filling a free buffer as the segment sequenceNumber; the buffer.
        BufferPointer StartRead(BufferFuture& pendingRead, std::int32_t sequenceNumber);
        BufferPointer CompleteRead(BufferFuture& pendingRead);
        // After a failed fill: waits for the drain under way, then drains the buffer whose drain had
        // not started, while the pipeline runs; their failures are dropped.
        void FinishDrains(BufferFuture& pendingWrite, BufferPointer undrained);
        void CompleteWrite(BufferFuture& pendingWrite);

        RunningFunction isRunning;
        SegmentFunction readSegment;
        SegmentFunction writeSegment;
        std::shared_ptr<Signal> signal;
        std::atomic<std::int32_t> readsCompleted{0};
        std::atomic<std::int32_t> writesCompleted{0};
        std::atomic<std::int32_t> segmentCount{0};
        std::atomic<std::int32_t> receivingSequence{0};
        std::atomic<std::int64_t> segmentPayloadSize{0};
        BufferQueue freeBuffers;
    };
}
