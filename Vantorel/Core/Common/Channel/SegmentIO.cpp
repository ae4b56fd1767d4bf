#include "Vantorel/Core/Common/Channel/SegmentIO.h"

#include "Pal/RuntimeException.h"
#include "Vantorel/Core/Common/Segments/SegmentBuffer.h"

#include <chrono>
#include <utility>

namespace Vantorel::Core::Common::Channel
{
    namespace
    {
        // The longest the loop sleeps. A step wakes the loop just before its future is ready, so a
        // wake-up can come too early; the next look follows at most this much later.
        constexpr auto LoopWait = std::chrono::milliseconds(1);

        bool IsReady(const SegmentIO::BufferFuture& future)
        {
            return future.valid() && future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        }
    }

    SegmentIO::SegmentIO() : signal(std::make_shared<Signal>())
    {
    }

    void SegmentIO::Bind(RunningFunction running, SegmentFunction read, SegmentFunction write)
    {
        isRunning = std::move(running);
        readSegment = std::move(read);
        writeSegment = std::move(write);
    }

    void SegmentIO::Stop()
    {
        readsCompleted = 0;
        writesCompleted = 0;
        segmentCount = 0;
        receivingSequence = 0;
        segmentPayloadSize = 0;
        freeBuffers.clear();
    }

    std::function<void()> SegmentIO::MakeDone() const
    {
        return [signal = signal]() { signal->condition.notify_all(); };
    }

    void SegmentIO::Run(const BufferQueue& queue, std::int32_t count)
    {
        if (queue.size() < 2)
            Pal::Throw("Not enough segments to run the send/receive logic, 2 is preferred.");
        if (!isRunning || !readSegment || !writeSegment)
            Pal::Throw("Segment functions are not bound.");
        Stop();
        freeBuffers = queue;
        // The run lets go of the buffers it does not work with when it ends, however it ends.
        struct FreeBuffersRelease
        {
            BufferQueue& buffers;
            ~FreeBuffersRelease() { buffers.clear(); }
        } release{freeBuffers};
        segmentCount = count;
        segmentPayloadSize = queue.front()->GetPayloadSize();

        BufferFuture pendingRead;
        BufferFuture pendingWrite;
        // A buffer whose fill has started and whose drain has not.
        BufferPointer undrained;
        std::int32_t readsStarted = 0;
        for (;;)
        {
            if (!isRunning() || writesCompleted == segmentCount)
                break;

            bool progressed = false;
            if (IsReady(pendingRead))
            {
                try
                {
                    CompleteRead(pendingRead);
                }
                catch (...)
                {
                    // What the failed fill left is drained before the run ends (a cut-short receive
                    // keeps its whole pages for a resume), as long as the pipeline runs.
                    FinishDrains(pendingWrite, std::move(undrained));
                    throw;
                }
                progressed = true;
            }
            // A drain counts only once its segment's fill has succeeded: a drain that took what a
            // failed fill left (a cut-short receive) does not make the segment complete. Nor does
            // one collected after the channel stopped: the run then ends unfinished.
            if (IsReady(pendingWrite) && readsCompleted > writesCompleted)
            {
                if (!isRunning())
                    break;
                CompleteWrite(pendingWrite);
                progressed = true;
            }
            // A segment is drained while it is still being filled: the drain follows the fill
            // through the buffer's marks.
            if (!pendingWrite.valid() && undrained)
            {
                pendingWrite = writeSegment(std::move(undrained), MakeDone());
                undrained.reset();
                progressed = true;
            }
            if (!pendingRead.valid() && !undrained && readsStarted < segmentCount)
            {
                undrained = StartRead(pendingRead, readsStarted);
                ++readsStarted;
                progressed = true;
            }

            if (!progressed)
            {
                std::unique_lock<std::mutex> lock(signal->mutex);
                signal->condition.wait_for(lock, LoopWait);
            }
        }
        // The pending futures go here without being waited for.
    }

    void SegmentIO::FinishDrains(BufferFuture& pendingWrite, BufferPointer undrained)
    {
        const auto waitFor = [this](BufferFuture& future) {
            while (future.valid() && isRunning() && !IsReady(future))
            {
                std::unique_lock<std::mutex> lock(signal->mutex);
                signal->condition.wait_for(lock, LoopWait);
            }
            // Its own failure is not the run's: the fill's is.
            if (IsReady(future))
            {
                try
                {
                    future.get();
                }
                catch (...)
                {
                }
            }
        };
        waitFor(pendingWrite);
        if (undrained && isRunning())
        {
            BufferFuture last = writeSegment(std::move(undrained), MakeDone());
            waitFor(last);
        }
    }

    SegmentIO::BufferPointer SegmentIO::StartRead(BufferFuture& pendingRead, std::int32_t sequenceNumber)
    {
        if (freeBuffers.empty())
            Pal::Throw("No free segment buffer.");
        BufferPointer buffer = std::move(freeBuffers.front());
        freeBuffers.pop_front();
        buffer->SetSequenceNumber(sequenceNumber);
        buffer->MarkUsed();
        BufferPointer filled = buffer;
        pendingRead = readSegment(std::move(buffer), MakeDone());
        return filled;
    }

    SegmentIO::BufferPointer SegmentIO::CompleteRead(BufferFuture& pendingRead)
    {
        if (!pendingRead.valid())
            Pal::Throw("CompleteRead future invalid.");
        // get() leaves the future without state, so the slot is clear also when the step failed.
        BufferPointer buffer = pendingRead.get();
        ++readsCompleted;
        return buffer;
    }

    void SegmentIO::CompleteWrite(BufferFuture& pendingWrite)
    {
        if (!pendingWrite.valid())
            Pal::Throw("CompleteWrite future invalid.");
        BufferPointer buffer = pendingWrite.get();
        ++writesCompleted;
        // Last in, first out: the buffer whose memory was touched last is used again, and the rest of
        // the queue is never touched at all.
        freeBuffers.push_front(std::move(buffer));
    }
}
