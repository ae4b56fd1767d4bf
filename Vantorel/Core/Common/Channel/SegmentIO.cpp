#include "Vantorel/Core/Common/Channel/SegmentIO.h"

#include "Pal/RuntimeException.h"
#include "Vantorel/Core/Common/Segments/SegmentBuffer.h"

#include <chrono>
#include <utility>

namespace Vantorel::Core::Common::Channel
{
    namespace
    {
        // The longest the loop sleeps: a wake-up that comes before the wait starts costs at most this.
        constexpr auto LoopWait = std::chrono::milliseconds(10);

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
        segmentCount = count;
        segmentPayloadSize = queue.front()->GetPayloadSize();

        BufferFuture pendingRead;
        BufferFuture pendingWrite;
        if (isRunning() && readsCompleted != segmentCount)
            StartRead(pendingRead);

        for (;;)
        {
            if (!isRunning() || writesCompleted == segmentCount)
                break;

            bool progressed = false;
            if (IsReady(pendingWrite))
            {
                CompleteWrite(pendingWrite);
                progressed = true;
            }
            else if (IsReady(pendingRead) && !pendingWrite.valid())
            {
                StartWrite(pendingRead, pendingWrite);
                if (readsCompleted != segmentCount)
                    StartRead(pendingRead);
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

    void SegmentIO::StartRead(BufferFuture& pendingRead)
    {
        if (freeBuffers.empty())
            Pal::Throw("No free segment buffer.");
        BufferPointer buffer = std::move(freeBuffers.front());
        freeBuffers.pop_front();
        buffer->SetSequenceNumber(readsCompleted);
        buffer->MarkUsed();
        pendingRead = readSegment(std::move(buffer), MakeDone());
    }

    void SegmentIO::StartWrite(BufferFuture& pendingRead, BufferFuture& pendingWrite)
    {
        BufferPointer buffer = CompleteRead(pendingRead);
        pendingWrite = writeSegment(std::move(buffer), MakeDone());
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
