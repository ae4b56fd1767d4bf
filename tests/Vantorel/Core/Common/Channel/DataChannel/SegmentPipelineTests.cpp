/*
 * Tests SegmentPool and SegmentIO. SegmentPool is checked for refusing sizes not above zero,
 * adding eight buffers per allocation and numbering them by position in ToQueue. SegmentIO is
 * bound to a running check, a read step and a write step, then Run with a queue of buffers and a
 * segment count; each step takes a buffer and a done callback and returns a future of that buffer.
 * RecordingSteps runs both steps on worker threads, records what they received and how many
 * buffers are in flight, and can throw at a chosen segment.
 */
#include "Vantorel/Core/Common/Channel/SegmentIO.h"
#include "Vantorel/Core/Common/Channel/SegmentPool.h"

#include "Pal/TaskService/TaskService.h"
#include "Vantorel/Core/Common/Segments/SegmentBuffer.h"

#include "support/ExceptionText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace
{
    using Vantorel::Core::Common::Channel::SegmentIO;
    using Vantorel::Core::Common::Channel::SegmentPool;
    using Vantorel::Core::Common::Segments::SegmentBuffer;
    using BufferPointer = SegmentIO::BufferPointer;
    using BufferFuture = SegmentIO::BufferFuture;

    SegmentIO::BufferQueue MakeQueue(std::size_t count)
    {
        SegmentIO::BufferQueue queue;
        for (std::size_t index = 0; index < count; ++index)
        {
            // Each buffer holds 4096 bytes, which is the payload size the pipeline tests later
            // expect.
            auto buffer = std::make_shared<SegmentBuffer>(4096);
            // Deliberately not the position: the pipeline numbers the segments itself.
            buffer->SetSequenceNumber(100 + static_cast<std::int32_t>(index));
            queue.push_back(buffer);
        }
        return queue;
    }

    // Steps that run on workers of their own, the way the disk and network steps do, and record what
    // they were given.
    class RecordingSteps
    {
    public:
        SegmentIO::SegmentFunction Reader()
        {
            // Recorded on the calling thread before queuing, so reads holds the order the pipeline
            // requested segments.
            return [this](BufferPointer&& buffer, std::function<void()>&& done) {
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    reads.push_back(buffer->GetSequenceNumber());
                    inUse.push_back(buffer.get());
                    // A buffer stays in inUse from its read until its write finishes, so
                    // maximumInUse is the peak in flight; the pipeline tests require at most 2.
                    maximumInUse = std::max(maximumInUse, inUse.size());
                    // Kept free of duplicates so its size counts distinct buffers, not reads.
                    if (std::find(filled.begin(), filled.end(), buffer.get()) == filled.end())
                        filled.push_back(buffer.get());
                }
                return readWorker.Enqueue([this, buffer, done]() {
                    // Throwing inside the queued task models a failing disk step, and done is then
                    // never called; the default -1 never matches because the pipeline numbers
                    // segments from 0.
                    if (failReadAt == buffer->GetSequenceNumber())
                        throw std::runtime_error("disk read failed");
                    done();
                    return buffer;
                });
            };
        }

        SegmentIO::SegmentFunction Writer()
        {
            return [this](BufferPointer&& buffer, std::function<void()>&& done) {
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    writes.push_back(buffer->GetSequenceNumber());
                }
                return writeWorker.Enqueue([this, buffer, done]() {
                    if (failWriteAt == buffer->GetSequenceNumber())
                        throw std::runtime_error("network send failed");
                    {
                        std::lock_guard<std::mutex> lock(mutex);
                        // Relies on each written buffer having been read first; one entry is
                        // removed per write, matching the one added per read.
                        inUse.erase(std::find(inUse.begin(), inUse.end(), buffer.get()));
                    }
                    // Called after inUse shrinks, so the count is already lower if the pipeline
                    // reacts to done by refilling the buffer.
                    done();
                    return buffer;
                });
            };
        }

        std::mutex mutex;
        std::vector<std::int32_t> reads;
        std::vector<std::int32_t> writes;
        std::vector<const SegmentBuffer*> inUse;
        std::size_t maximumInUse = 0;
        // Every buffer ever handed to the read step.
        std::vector<const SegmentBuffer*> filled;
        std::int32_t failReadAt = -1;
        std::int32_t failWriteAt = -1;
        // The lambdas capture this and queue on these workers, so RecordingSteps must outlive any
        // pipeline bound to it; the tests declare it first so the pipeline is destroyed earlier.
        Pal::TaskService readWorker{1, "PipelineTestRead"};
        Pal::TaskService writeWorker{1, "PipelineTestWrite"};
    };

    // Returns 0 through count - 1, the order segments must be read and written; 0 gives an empty
    // list.
    std::vector<std::int32_t> Ascending(std::int32_t count)
    {
        std::vector<std::int32_t> numbers;
        for (std::int32_t number = 0; number < count; ++number)
            numbers.push_back(number);
        return numbers;
    }

    TEST(SegmentPoolTests, RefusesSizesNotAboveZeroWithTheFirstSizeCheckedFirst)
    {
        struct Case
        {
            std::int32_t withSlop;
            std::int32_t payload;
            const char* message;
        };
        // The second case has both sizes invalid and expects the payloadSizeWithSlop message, so
        // that size is checked first; zero is refused as well as negatives.
        const Case cases[] = {
            {0, 4096, "payloadSizeWithSlop cannot be negative."},
            {-1, -1, "payloadSizeWithSlop cannot be negative."},
            {4096, 0, "payloadSize cannot be negative."},
            {4096, -5, "payloadSize cannot be negative."},
        };
        for (const Case& c : cases)
        {
            SegmentPool pool;
            EXPECT_EQ(c.message, TestSupport::MessageOf([&] { pool.AllocateBuffers(c.withSlop, c.payload); }));
            EXPECT_TRUE(pool.GetBuffers().empty());
        }
    }

    TEST(SegmentPoolTests, EachAllocationAddsEightBuffersAndTheQueueNumbersThemByPosition)
    {
        SegmentPool pool;
        pool.AllocateBuffers(8192, 5000);
        ASSERT_EQ(8u, pool.GetBuffers().size());
        for (const auto& buffer : pool.GetBuffers())
        {
            EXPECT_EQ(8192, buffer->GetCapacity());
            EXPECT_EQ(5000, buffer->GetPayloadSize());
        }
        // A second allocation appends eight more buffers rather than replacing the first eight.
        pool.AllocateBuffers(4096, 4096);
        ASSERT_EQ(16u, pool.GetBuffers().size());
        // Overwritten so the check below shows that ToQueue renumbers each buffer itself.
        for (const auto& buffer : pool.GetBuffers())
            buffer->SetSequenceNumber(77);

        // Same buffers in the same order as GetBuffers, numbered 0 for the first through 15 for
        // the sixteenth.
        const SegmentPool::BufferQueue queue = pool.ToQueue();
        ASSERT_EQ(16u, queue.size());
        for (std::size_t index = 0; index < queue.size(); ++index)
        {
            EXPECT_EQ(pool.GetBuffers()[index], queue[index]);
            EXPECT_EQ(static_cast<std::int32_t>(index), queue[index]->GetSequenceNumber());
        }
    }

    TEST(SegmentPipelineTests, RefusesFewerThanTwoBuffers)
    {
        RecordingSteps steps;
        SegmentIO pipeline;
        pipeline.Bind([] { return true; }, steps.Reader(), steps.Writer());
        // Zero and one buffer are both refused before any read starts.
        for (std::size_t count : {0u, 1u})
        {
            EXPECT_EQ("Not enough segments to run the send/receive logic, 2 is preferred.",
                      TestSupport::MessageOf([&] { pipeline.Run(MakeQueue(count), 3); }));
        }
        EXPECT_TRUE(steps.reads.empty());
    }

    TEST(SegmentPipelineTests, FillsAndDrainsEverySegmentInAscendingOrderWithTheSameTwoBuffers)
    {
        for (const std::size_t bufferCount : {2u, 8u})
        {
            // Zero segments checks that nothing is read; 7 segments on 2 buffers forces each
            // buffer to be refilled several times.
            for (const std::int32_t segmentCount : {0, 1, 2, 7})
            {
                SCOPED_TRACE(std::to_string(bufferCount) + " buffers, " + std::to_string(segmentCount) + " segments");
                RecordingSteps steps;
                SegmentIO pipeline;
                pipeline.Bind([] { return true; }, steps.Reader(), steps.Writer());

                const SegmentIO::BufferQueue queue = MakeQueue(bufferCount);
                pipeline.Run(queue, segmentCount);

                // Held because the workers write these fields from their own threads.
                std::lock_guard<std::mutex> lock(steps.mutex);
                EXPECT_EQ(Ascending(segmentCount), steps.reads);
                EXPECT_EQ(Ascending(segmentCount), steps.writes);
                EXPECT_LE(steps.maximumInUse, 2u);
                // A drained buffer is filled next: the rest of a long queue is never touched.
                EXPECT_LE(steps.filled.size(), 2u);
                // Each filled buffer must come from the given queue and report WasUsed.
                for (const SegmentBuffer* buffer : steps.filled)
                {
                    const auto inQueue = std::find_if(queue.begin(), queue.end(), [buffer](const auto& queued) { return queued.get() == buffer; });
                    ASSERT_NE(queue.end(), inQueue);
                    EXPECT_TRUE((*inQueue)->WasUsed());
                }
                EXPECT_EQ(segmentCount, pipeline.GetReadsCompleted());
                EXPECT_EQ(segmentCount, pipeline.GetWritesCompleted());
                EXPECT_TRUE(pipeline.AllSegmentsWritten());
                EXPECT_EQ(4096, pipeline.GetSegmentPayloadSize());
            }
        }
    }

    TEST(SegmentPipelineTests, AFailedStepEndsTheRunWithItsException)
    {
        struct Case
        {
            std::int32_t failReadAt;
            std::int32_t failWriteAt;
            const char* message;
        };
        // Each step fails once at segment 0 and once later; with 8 buffers and 5 segments more
        // than one segment can be in flight at the failure.
        const Case cases[] = {
            {0, -1, "disk read failed"},
            {2, -1, "disk read failed"},
            {-1, 0, "network send failed"},
            {-1, 3, "network send failed"},
        };
        for (const Case& c : cases)
        {
            RecordingSteps steps;
            steps.failReadAt = c.failReadAt;
            steps.failWriteAt = c.failWriteAt;
            SegmentIO pipeline;
            pipeline.Bind([] { return true; }, steps.Reader(), steps.Writer());
            try
            {
                pipeline.Run(MakeQueue(8), 5);
                ADD_FAILURE() << "nothing thrown";
            }
            catch (const std::runtime_error& e)
            {
                EXPECT_EQ(c.message, std::string(e.what()));
            }
            EXPECT_FALSE(pipeline.AllSegmentsWritten());
            // The failure stops the run before all five segments are written.
            EXPECT_LT(pipeline.GetWritesCompleted(), 5);
        }
    }

    TEST(SegmentPipelineTests, LeavesWithoutWaitingForAStepThatNeverEndsOnceNoLongerRunning)
    {
        // Never set, so the steps' futures stay pending; both are declared before the pipeline so
        // they outlive it.
        std::promise<BufferPointer> neverFilled;
        std::promise<BufferPointer> neverDrained;
        std::atomic<int> runningChecks{0};
        SegmentIO pipeline;
        std::vector<std::int32_t> reads;
        std::vector<std::int32_t> writes;
        // True for the first four checks and false from the fifth, so Run must give up instead of
        // waiting on the pending futures; both steps ignore done, so neither ever reports
        // finishing.
        pipeline.Bind([&] { return ++runningChecks < 5; },
                      [&](BufferPointer&& buffer, std::function<void()>&&) {
                          reads.push_back(buffer->GetSequenceNumber());
                          return neverFilled.get_future();
                      },
                      [&](BufferPointer&& buffer, std::function<void()>&&) {
                          writes.push_back(buffer->GetSequenceNumber());
                          return neverDrained.get_future();
                      });
        pipeline.Run(MakeQueue(2), 4);
        EXPECT_EQ(std::vector<std::int32_t>{0}, reads);
        // The drain follows the fill at once, but the next fill waits for this one.
        EXPECT_EQ(std::vector<std::int32_t>{0}, writes);
        EXPECT_EQ(0, pipeline.GetWritesCompleted());
        EXPECT_FALSE(pipeline.AllSegmentsWritten());

        // Stop resets reads completed, segment count and payload size to zero.
        pipeline.Stop();
        EXPECT_EQ(0, pipeline.GetReadsCompleted());
        EXPECT_EQ(0, pipeline.GetSegmentCount());
        EXPECT_EQ(0, pipeline.GetSegmentPayloadSize());
    }

    TEST(SegmentPipelineTests, StartsNothingWhenNotRunningAtAll)
    {
        RecordingSteps steps;
        SegmentIO pipeline;
        pipeline.Bind([] { return false; }, steps.Reader(), steps.Writer());
        // With the running check false from the start, Run returns without calling either step.
        pipeline.Run(MakeQueue(2), 3);
        EXPECT_TRUE(steps.reads.empty());
        EXPECT_EQ(0, pipeline.GetWritesCompleted());
    }
}
